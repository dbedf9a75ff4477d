// Reaches the mapper's private layout steps, so that each can be tested on its own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include "pointlayout/PointMapper.h"

// Each static member forwards to one PointMapper member that tests can't otherwise call. The
// mapper is taken by reference, so any state the call changes stays visible to the test. Where the
// mapper member takes arguments the tests never vary, the peer fills them in.
struct PointMapperTestPeer {
    using QuadList = PointMapper::QuadList;

    static QuadList sort(PointMapper& m, QuadList list, const std::string& direction) {
        return m.sortByYValue(std::move(list), direction);
    }
    static QuadList labelCoords(PointMapper& m, QuadList list, int32_t quadrant, int32_t boxX) {
        // Only the list, quadrant and box edge vary; the last argument is held at 0.
        return m.CalculateLabelCoords(std::move(list), quadrant, boxX, 0);
    }
    // slotY, leftLabelX and radialEnd are static on the mapper, so these forwarders need no
    // instance.
    static int32_t slotY(int32_t k, int32_t n, int32_t quadrant, int32_t originY, int32_t height) {
        return PointMapper::slotY(k, n, quadrant, originY, height);
    }
    // The labels in each quadrant of the layout being made, quadrant 1 first.
    static void setQuadrantSizes(PointMapper& m, std::array<int32_t, 4> sizes) { m.quadrantSizes = sizes; }
    static int32_t intersect(PointMapper& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                             int32_t x4, int32_t y4, int32_t& ix, int32_t& iy) {
        return m.DetectSegmentIntersection(x1, y1, x2, y2, x3, y3, x4, y4, ix, iy);
    }
    static bool nearMiss(PointMapper& m, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
        return m.DetectNearMiss(x1, y1, x2, y2, px, py);
    }
    static QuadList removeCrossings(PointMapper& m, QuadList list, int32_t quadrant, int32_t boxX) {
        // The colour is fixed to black and the last three arguments to zero.
        return m.attemptToRemoveIntersections(std::move(list), RGB(0, 0, 0), quadrant, boxX, 0, 0, 0);
    }
    // The four quadrant lists go by reference, so a test can inspect what the swap did to them;
    // the id list is moved in and whatever the swap returns comes back.
    static std::vector<int32_t> leftRight(PointMapper& m, std::vector<int32_t> moved, int32_t id, QuadList& ul,
                                          QuadList& ur, QuadList& ll, QuadList& lr) {
        return m.swapLeftRight(std::move(moved), id, ul, ur, ll, lr);
    }
    static std::vector<int32_t> topToBottom(PointMapper& m, std::vector<int32_t> moved, int32_t id, QuadList& ul,
                                            QuadList& ur, QuadList& ll, QuadList& lr) {
        return m.swapTopToBottom(std::move(moved), id, ul, ur, ll, lr);
    }
    static std::vector<int32_t> bottomToTop(PointMapper& m, std::vector<int32_t> moved, int32_t id, QuadList& ul,
                                            QuadList& ur, QuadList& ll, QuadList& lr) {
        return m.swapBottomToTop(std::move(moved), id, ul, ur, ll, lr);
    }
    static bool singleLabel(const PointMapper& m) { return m.singleLabel; }
    static PointMapper::TextPlacement textPlacement(PointMapper& m, const PointInfo& p, int32_t quadrant,
                                                    int32_t boxX) {
        return m.labelTextPlacement(p, quadrant, boxX);
    }
    static int32_t leftLabelX(int32_t lx, double width) { return PointMapper::leftLabelX(lx, width); }
    // The rows a label's text takes as drawn: its first line's top and its last line's bottom.
    static std::pair<double, double> textRows(PointMapper& m, const PointInfo& p, int32_t quadrant, int32_t boxX) {
        const PointMapper::TextPlacement place = m.labelTextPlacement(p, quadrant, boxX);
        // Font metrics come from the mapper's picture, so setImage must have been called first.
        Graphics& g = m.myImage->graphics();
        // A placement with no pre-split lines is drawn by wrapping at its wrap width, so the same
        // wrap gives the line count.
        const size_t lines =
            place.lines.empty() ? g.WrappedLines(p.pointLabel, place.wrapWidth).size() : place.lines.size();
        // The first line's top sits one ascent above the baseline, and the block spans one text
        // height per line: baseline 100, ascent 12, height 15 and two lines give rows 88 to 118.
        const double top = place.baseline - g.TextAscent();
        return {top, top + double(lines) * g.TextHeight()};
    }
    static PointMapper::RadialEnd radialEnd(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t boxX, int32_t boxY,
                                            int32_t boxW, int32_t boxH) {
        return PointMapper::radialEnd(x, y, cx, cy, boxX, boxY, boxW, boxH);
    }
};

// The id comes before type and secondary here, while PointInfo's constructor takes secondary,
// type, id; the defaults give type 1, secondary 0 and id 0.
inline PointInfoPtr makePoint(int32_t x, int32_t y, const std::string& label = "", int32_t id = 0, int32_t type = 1,
                              int32_t secondary = 0) {
    return std::make_shared<PointInfo>(x, y, label, secondary, type, id);
}

// The labels' font draws Latin letters, as the layouts' expected sizes assume; where it does not,
// the family it fell back to is said.
inline ::testing::AssertionResult labelFontDrawsLatin() {
    // The check covers both ends of the upper- and lower-case ranges.
    if (Fonts::hasGlyphs("Helvetica", "AZaz"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no Latin letters in " << Fonts::resolvedFamily("Helvetica");
}
