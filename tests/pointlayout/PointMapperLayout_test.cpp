// The quadrant layout: label slots, the top-to-bottom sort, the two leader-line tests, the crossing
// removal, the split into quadrants and the fixed label moves.
#include <gtest/gtest.h>

#include <map>

#include "PointMapperTestPeer.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

using Peer = PointMapperTestPeer;
using QuadList = PointMapper::QuadList;

namespace {

// Each call builds a new mapper on its own new 32-bit picture, so no test shares layout state with
// another. The font size is not set here; the tests that measure text set it themselves.
std::unique_ptr<PointMapper> mapperOn(int w, int h) {
    auto m = std::make_unique<PointMapper>();
    m->setImage(Picture::New(w, h, 32));
    return m;
}

// Stacks n points on one spot, with IDs 1 to n and empty labels. Since every record has the same
// place and no text, slot placement can depend only on each record's position in the list.
QuadList listOf(int n) {
    QuadList list;
    for (int i = 0; i < n; ++i)
        list.push_back(makePoint(500, 500, "", i + 1));
    return list;
}

// Labels of these names, on points at one place.
QuadList named(const std::vector<std::string>& names) {
    // Every name is put on a point at (600, 600), so the only thing that differs between records
    // is how far each label's text wraps.
    QuadList list;
    for (const std::string& name : names)
        list.push_back(makePoint(600, 600, name));
    return list;
}

// Reads the anchor rows in list order. Tests compare them as a whole vector, so both the order and
// the values must match.
std::vector<int32_t> labelYs(const QuadList& list) {
    std::vector<int32_t> ys;
    for (const auto& p : list)
        ys.push_back(p->labelY);
    return ys;
}

// Label texts in list order; tests use this to see which record ended up in which position.
std::vector<std::string> labels(const QuadList& list) {
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p->pointLabel);
    return out;
}

} // namespace

TEST(LabelSlots, SpreadOverTheBandAboveOrBelowTheOrigin) {
    struct Row {
        int32_t quadrant;
        int n;
        std::vector<int32_t> ys;
    };
    // Worked from the table, with origin 600 and height 1000. The upper band [0, 600) gives 300
    // for one label and 200/400 for two, which is steps of 600/(n+1). For three or four labels it
    // uses the centres of n equal parts, so four gives 75, 225, 375, 525. The lower band [600,
    // 1000) gives 800 for one label and 733/866 for two, which is 400/3 steps truncated. Three or
    // more start on the origin: 600, 700, 800, 900.
    const std::vector<Row> rows = {
        {1, 1, {300}}, {2, 2, {200, 400}}, {1, 3, {100, 300, 500}}, {2, 4, {75, 225, 375, 525}},
        {4, 1, {800}}, {3, 2, {733, 866}}, {4, 3, {600, 733, 866}}, {3, 4, {600, 700, 800, 900}},
    };
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    for (const Row& row : rows) {
        SCOPED_TRACE("quadrant " + std::to_string(row.quadrant) + ", " + std::to_string(row.n) + " labels");
        // The column width passed is 250, so right-quadrant anchors land at 1000 − 250 = 750 and
        // left-quadrant anchors at 250.
        const QuadList list = Peer::labelCoords(*m, listOf(row.n), row.quadrant, 250);
        EXPECT_EQ(labelYs(list), row.ys);
        const int32_t column = (row.quadrant == 1 || row.quadrant == 4) ? 750 : 250;
        for (const auto& p : list)
            EXPECT_EQ(p->labelX, column);
    }
}

TEST(LabelSlots, UnknownQuadrantClearsTheAnchors) {
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    QuadList list = listOf(2);
    list[0]->labelX = 7;
    list[0]->labelY = 9;
    // Quadrant 5 is none of the four, so both anchors become 0, even on a record that came in with
    // (7, 9) set.
    list = Peer::labelCoords(*m, std::move(list), 5, 250);
    for (const auto& p : list) {
        EXPECT_EQ(p->labelX, 0);
        EXPECT_EQ(p->labelY, 0);
    }
}

// Where a quadrant holds a name that wraps, every label ends at least half a line above the next one
// and the quadrant's labels stay in its band; a quadrant of one-line names keeps its equal slots.
TEST(LabelSlots, WrappedNamesKeepHalfALineFromTheNextLabel) {
    ASSERT_TRUE(labelFontDrawsLatin());
    auto m = mapperOn(1333, 1000);
    m->setFontSize(46);
    m->originY = 600;
    Graphics& g = m->myImage->graphics();
    // One line's height is measured from a single character in the full picture width, so it
    // cannot wrap.
    const double line = g.StringHeight("A", 1333);
    const int32_t boxX = 333;
    const std::vector<std::string> names = {"Knee", "Small intestine", "Hip", "Pancreas and gall bladder"};
    // Every quadrant holds these four, so the lower quadrants' first labels stand at the origin.
    Peer::setQuadrantSizes(*m, {4, 4, 4, 4});
    for (int32_t quadrant : {1, 2, 3, 4}) {
        SCOPED_TRACE("quadrant " + std::to_string(quadrant));
        const QuadList list = Peer::labelCoords(*m, named(names), quadrant, boxX);
        const bool right = quadrant == 1 || quadrant == 4;
        // The left column also gives up the 5 px gap beside the leader line. The wrapped heights
        // below must use the same width the mapper wraps at, or the line counts would differ.
        const double width = right ? boxX - PointMapper::kLabelEdgeMargin : boxX - 5 - PointMapper::kLabelEdgeMargin;
        const bool upper = quadrant == 1 || quadrant == 2;
        // Upper quadrants may start at the picture's top. Lower ones may start with their first
        // label's top half a line above the origin, which puts that label's anchor on the origin.
        double end = upper ? 0 : 600 - line / 2;
        for (const auto& p : list) {
            // The anchor is taken as the middle of a label's first line. The 1 px tolerance
            // absorbs the truncation of anchors to whole pixels.
            const double top = p->labelY - line / 2;
            EXPECT_GE(top, end - 1) << p->pointLabel;
            // The next label may begin only after this label's full wrapped text plus a half-line
            // gap.
            end = top + g.StringHeight(p->pointLabel, width) + line / 2;
        }
        // Removing the trailing gap, the last text must end above the lower band's first text in
        // upper quadrants, or inside the 1000 px picture in lower ones.
        EXPECT_LE(end - line / 2, upper ? 600 - line / 2 : 1000);
    }
    // Four one-line names keep exactly the equal slots of the quadrant-3, four-label row of the
    // slot table.
    EXPECT_EQ(labelYs(Peer::labelCoords(*m, named({"Knee", "Hip", "Toes", "Heel"}), 3, boxX)),
              (std::vector<int32_t>{600, 700, 800, 900}));
}

// An upper quadrant's labels end half a line above the first label of the lower quadrant in their
// column, wherever that stands; labels that cannot end there keep their slots.
TEST(LabelSlots, AnUpperQuadrantEndsAboveTheLowerQuadrantsFirstLabel) {
    ASSERT_TRUE(labelFontDrawsLatin());
    struct Row {
        const char* what;
        int32_t originY;
        int32_t below; // labels in the lower right quadrant
        bool keepsSlots;
    };
    const std::vector<Row> rows = {
        {"nothing below: the band runs to the picture's bottom", 600, 0, true},
        {"one label below, two thirds of the way down", 600, 1, true},
        {"three below, the first on the origin", 600, 3, false},
        {"too little room above the origin", 200, 3, true},
    };
    // One mapper serves every row; each row resets the origin and the quadrant sizes before laying
    // out.
    auto m = mapperOn(1000, 1000);
    m->setFontSize(46);
    // The required gap is half of one text line, the same unit the mapper's spacing is checked in.
    const double gap = m->myImage->graphics().TextHeight() / 2;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m->originY = row.originY;
        // Two labels in quadrant 1 and none in 2 or 3. The last entry is the lower-right count, so
        // it decides whether quadrant 4 has a first label to stay above.
        Peer::setQuadrantSizes(*m, {2, 0, 0, row.below});
        const QuadList list = Peer::labelCoords(*m, named({"Knee", "Posterior groove of the antitragus"}), 1, 250);
        // Plain slots for two upper labels. Rows that keep their slots must match these exactly.
        const std::vector<int32_t> slots = {Peer::slotY(0, 2, 1, row.originY, 1000),
                                            Peer::slotY(1, 2, 1, row.originY, 1000)};
        if (row.keepsSlots) {
            EXPECT_EQ(labelYs(list), slots);
            continue;
        }
        // Only the second, four-line label moves. The first keeps its slot.
        EXPECT_EQ(list[0]->labelY, slots[0]);
        const auto firstBelow = makePoint(600, 700, "Knee");
        // The lower quadrant's first label is placed in its own plain slot. That label's text top,
        // less half a line, is the limit the upper text has to end at.
        firstBelow->labelY = Peer::slotY(0, row.below, 4, row.originY, 1000);
        const double end = Peer::textRows(*m, *firstBelow, 4, 250).first - gap;
        const double bottom = Peer::textRows(*m, *list[1], 1, 250).second;
        // The bottom must lie at the limit, within one pixel: the label is pulled up just far
        // enough and no further.
        EXPECT_LE(bottom, end);
        EXPECT_GT(bottom, end - 1);
    }
}

// Where a band holds its labels but not half a line between them, they share out the room there is:
// no two of them, nor the last and the lower quadrant's first label, run together.
TEST(LabelSlots, ATightBandSharesOutItsRoom) {
    ASSERT_TRUE(labelFontDrawsLatin());
    auto m = mapperOn(1000, 1000);
    m->setFontSize(46);
    const double line = m->myImage->graphics().TextHeight();
    // With the origin at 270, the upper band is too short for two wrapped "Small intestine" labels
    // plus full half-line gaps. The mapper has to share out the room it does have.
    m->originY = 270;
    Peer::setQuadrantSizes(*m, {2, 0, 0, 3});
    const QuadList list = Peer::labelCoords(*m, named({"Small intestine", "Small intestine"}), 1, 250);
    const auto firstBelow = makePoint(600, 700, "Knee");
    // The first of quadrant 4's three labels is taken at its plain slot; the last upper label must
    // end before its text.
    firstBelow->labelY = Peer::slotY(0, 3, 4, 270, 1000);
    const auto [top, end] = Peer::textRows(*m, *list[0], 1, 250);
    const auto [nextTop, nextEnd] = Peer::textRows(*m, *list[1], 1, 250);
    const double lowerTop = Peer::textRows(*m, *firstBelow, 4, 250).first;
    EXPECT_GE(top, 0);
    // Both gaps, between the two upper labels and between the last upper label and the lower
    // first, must be positive but under half a line. That shows the room was divided, not skipped.
    for (const double gap : {nextTop - end, lowerTop - nextEnd}) {
        EXPECT_GT(gap, 0);
        EXPECT_LT(gap, line / 2);
    }
}

// A lower quadrant, laid out after the upper one of its column, starts half a line below that
// quadrant's text; with no upper labels it may rise above the origin. A label that cannot fit keeps
// its slot.
TEST(LabelSlots, ALowerQuadrantStartsBelowTheUpperQuadrantsText) {
    ASSERT_TRUE(labelFontDrawsLatin());
    struct Row {
        const char* what;
        int32_t originY;
        std::vector<std::string> upper;
        bool keepsSlot;
    };
    const std::vector<Row> rows = {
        {"no upper labels", 800, {}, false},
        {"one-line upper labels", 800, {"Knee", "Hip", "Heel"}, false},
        {"an upper label that wraps, low down", 850, {"Knee", "Hip", "Anterior ear apex"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new mapper per row, so the upper labels from one row cannot affect the next.
        auto m = mapperOn(1000, 1000);
        m->setFontSize(46);
        const double gap = m->myImage->graphics().TextHeight() / 2;
        m->originY = row.originY;
        // The quadrant sizes say how many upper labels exist. With none, the lower label has
        // nothing above it to stay below.
        Peer::setQuadrantSizes(*m, {int32_t(row.upper.size()), 0, 0, 1});
        double upperEnd = 0;
        if (!row.upper.empty()) {
            const QuadList upper = Peer::labelCoords(*m, named(row.upper), 1, 250);
            // Where upper labels exist, the lower text may start only half a line below the bottom
            // of the last upper label's text.
            upperEnd = Peer::textRows(*m, *upper.back(), 1, 250).second + gap;
        }
        // Four lines whose slot, halfway down the band below the origin, runs off the picture.
        const QuadList lower = Peer::labelCoords(*m, named({"Posterior groove of the antitragus"}), 4, 250);
        // The four-line label's text rows after layout, compared below against the picture's
        // bottom and against upperEnd.
        const auto [top, bottom] = Peer::textRows(*m, *lower[0], 4, 250);
        if (row.keepsSlot) {
            EXPECT_EQ(lower[0]->labelY, Peer::slotY(0, 1, 4, row.originY, 1000));
            continue;
        }
        // The label is lifted just enough that its text ends within one pixel of the picture's
        // bottom, and not above that pixel.
        EXPECT_LE(bottom, 1000);
        EXPECT_GT(bottom, 999);
        // Lifting it must not take its top above the limit left by the upper quadrant.
        EXPECT_GE(top, upperEnd);
    }
}

TEST(SortByYValue, ExchangeSortIsNotStable) {
    struct Row {
        std::string direction;
        std::vector<std::pair<int32_t, std::string>> in;
        std::vector<std::string> out;
    };
    // In ascending order the equal pair A, B comes out reversed, as B then A. In descending order
    // the equal pair B, C keeps its order. An unrecognised direction such as "up" leaves the list
    // as it was. Empty lists and lists of one pass through unchanged.
    const std::vector<Row> rows = {
        {"asc", {{5, "A"}, {5, "B"}, {1, "C"}}, {"C", "B", "A"}},
        {"desc", {{1, "A"}, {5, "B"}, {5, "C"}}, {"B", "C", "A"}},
        {"asc", {{9, "A"}, {3, "B"}, {7, "C"}, {1, "D"}}, {"D", "B", "C", "A"}},
        {"up", {{5, "A"}, {1, "B"}}, {"A", "B"}},
        {"asc", {{5, "A"}}, {"A"}},
        {"asc", {}, {}},
    };
    PointMapper m;
    for (const Row& row : rows) {
        QuadList list;
        for (const auto& [y, label] : row.in)
            list.push_back(makePoint(0, y, label));
        // The mapper is default-constructed with no picture; sorting needs only the records' y
        // values.
        EXPECT_EQ(labels(Peer::sort(m, list, row.direction)), row.out) << row.direction;
    }
}

TEST(SortByYValue, KeepsTheSameRecords) {
    PointMapper m;
    QuadList list = {makePoint(0, 9), makePoint(0, 1)};
    const QuadList sorted = Peer::sort(m, list, "asc");
    // The sort returns the same shared records, reordered. The pointer checks hold only if no
    // record was copied.
    EXPECT_EQ(sorted[0].get(), list[1].get());
    EXPECT_EQ(sorted[1].get(), list[0].get());
}

TEST(SegmentIntersection, TouchingEndsMeetCollinearOverlapDoesNot) {
    struct Row {
        std::array<int32_t, 8> s;
        int32_t result;
        int32_t ix, iy;
    };
    // Each row gives two segments as x1, y1, x2, y2 and then the other four coordinates. A result
    // of 1 reports the meeting point as integers. A result of 0 leaves ix and iy as they were,
    // which is why they start at −1.
    const std::vector<Row> rows = {
        {{0, 0, 10, 0, 10, 0, 10, 10}, 1, 10, 0},  // touch at an end
        {{0, 0, 10, 0, 5, 0, 20, 0}, 0, -1, -1},   // collinear, overlapping
        {{0, 0, 10, 10, 0, 10, 10, 0}, 1, 5, 5},   // diagonals
        {{0, 0, 10, 0, 0, 5, 10, 5}, 0, -1, -1},   // parallel
        {{0, 0, 10, 0, 11, -5, 11, 5}, 0, -1, -1}, // would meet beyond the first one's end
        {{0, 0, 10, 0, 5, 1, 5, 10}, 0, -1, -1},   // would meet beyond the second one's end
        {{0, 0, 3, 3, 0, 1, 3, 1}, 1, 1, 1},       // meeting point truncated
    };
    PointMapper m;
    for (const Row& r : rows) {
        // The −1 start values are what a result of 0 has to leave behind.
        int32_t ix = -1, iy = -1;
        const auto& s = r.s;
        EXPECT_EQ(Peer::intersect(m, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], ix, iy), r.result)
            << s[0] << "," << s[1] << "-" << s[2] << "," << s[3] << " / " << s[4] << "," << s[5] << "-" << s[6] << ","
            << s[7];
        EXPECT_EQ(ix, r.ix);
        EXPECT_EQ(iy, r.iy);
    }
}

TEST(NearMiss, WithinThirteenPixelsOfTheSegmentItself) {
    struct Row {
        std::array<int32_t, 4> seg;
        int32_t px, py;
        bool near;
    };
    // The threshold is 13 px and inclusive, and the foot of the perpendicular has to fall on the
    // segment, end points included. Worked for the slanted segment (0,0)–(30,40), which is 50
    // long. For (25,13), |40·25 − 30·13| / 50 = 610/50 = 12.2, so it is near. For (26,11), 710/50
    // = 14.2, so it is not. A segment of length zero is never near anything, not even its own
    // point.
    const std::vector<Row> rows = {
        {{0, 0, 100, 0}, 50, 13, true}, // exactly 13 counts
        {{0, 0, 100, 0}, 50, -13, true}, {{0, 0, 100, 0}, 50, 14, false},
        {{0, 0, 100, 0}, 100, 13, true},                                 // foot on the end
        {{0, 0, 100, 0}, 105, 0, false},                                 // on the line, past the end
        {{0, 0, 100, 0}, -1, 0, false},  {{0, 0, 0, 0}, 0, 0, false},    // no length
        {{0, 0, 0, 0}, 3, 4, false},     {{0, 0, 30, 40}, 15, 20, true}, // on a slanted segment
        {{0, 0, 30, 40}, 25, 13, true},                                  // 12.2 off it
        {{0, 0, 30, 40}, 26, 11, false},                                 // 14.2 off it
    };
    PointMapper m;
    for (const Row& r : rows)
        EXPECT_EQ(Peer::nearMiss(m, r.seg[0], r.seg[1], r.seg[2], r.seg[3], r.px, r.py), r.near)
            << "(" << r.px << "," << r.py << ") against " << r.seg[0] << "," << r.seg[1] << "-" << r.seg[2] << ","
            << r.seg[3];
}

// This test shows the swap trades slots between two records while keeping the slot positions
// themselves fixed.
TEST(CrossingRemoval, TwoCrossingLeaderLinesTradeSlotsOnce) {
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    auto a = makePoint(300, 100, "a");
    auto b = makePoint(740, 150, "b");
    m->points = {a, b};

    // Before: a goes to the upper slot, b to the lower one, and their leader lines cross.
    QuadList before = Peer::labelCoords(*m, {a, b}, 1, 250);
    EXPECT_EQ(std::make_pair(a->labelX, a->labelY), std::make_pair(750, 200));
    EXPECT_EQ(std::make_pair(b->labelX, b->labelY), std::make_pair(750, 400));
    int32_t ix = 0, iy = 0;
    // This confirms that the starting order really does cross, so the swap checked below is
    // needed.
    ASSERT_EQ(Peer::intersect(*m, 300, 100, 750, 200, 740, 150, 750, 400, ix, iy), 1);

    // After removal, b holds the first position and the upper slot, and a holds the lower one.
    // Each crossing pair trades both its list positions and its anchors.
    const QuadList after = Peer::removeCrossings(*m, {a, b}, 1, 250);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].get(), b.get());
    EXPECT_EQ(after[1].get(), a.get());
    EXPECT_EQ(std::make_pair(b->labelX, b->labelY), std::make_pair(750, 200));
    EXPECT_EQ(std::make_pair(a->labelX, a->labelY), std::make_pair(750, 400));
}

TEST(CrossingRemoval, ShortListsOnlyGetTheirSlots) {
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    m->points = {makePoint(100, 100)};
    // An empty list comes back empty.
    EXPECT_TRUE(Peer::removeCrossings(*m, {}, 2, 250).empty());
    // A single point gets only its slot: in quadrant 2, the left column at 250 and the middle of
    // the upper band, 600/2 = 300.
    const QuadList one = Peer::removeCrossings(*m, m->points, 2, 250);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->labelX, 250);
    EXPECT_EQ(one[0]->labelY, 300);
}

TEST(CrossingRemoval, UntangledQuadrantHasNoConflictLeft) {
    // In this order b's and c's leader lines cross; the mapper's five points leave budget to untangle.
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    QuadList list = {makePoint(700, 100, "a"), makePoint(300, 150, "b"), makePoint(650, 200, "c")};
    m->points = list;
    // These two points lie outside the list being untangled. They only raise the mapper's own
    // point count.
    m->points.push_back(makePoint(100, 900));
    m->points.push_back(makePoint(120, 900));
    list = Peer::removeCrossings(*m, list, 1, 250);
    // Untangling settles on a, c, b. The loops below then require that no pair crosses and that no
    // marker lies within 13 px of another label's leader line.
    EXPECT_EQ(labels(list), (std::vector<std::string>{"a", "c", "b"}));
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = i + 1; j < list.size(); ++j) {
            const PointInfo& p = *list[i];
            const PointInfo& q = *list[j];
            int32_t ix = 0, iy = 0;
            EXPECT_EQ(Peer::intersect(*m, p.x_coord, p.y_coord, p.labelX, p.labelY, q.x_coord, q.y_coord, q.labelX,
                                      q.labelY, ix, iy),
                      0)
                << p.pointLabel << " / " << q.pointLabel;
            EXPECT_FALSE(Peer::nearMiss(*m, q.x_coord, q.y_coord, q.labelX, q.labelY, p.x_coord, p.y_coord));
            EXPECT_FALSE(Peer::nearMiss(*m, p.x_coord, p.y_coord, p.labelX, p.labelY, q.x_coord, q.y_coord));
        }
    }
}

TEST(CrossingRemoval, EndsWhenEveryOrderConflicts) {
    // All markers on one spot: every pair of leader lines touches there, whatever the order. The
    // restart budget ends the scan and the conflict stays.
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    QuadList list;
    // Six markers on one spot, named a to f.
    for (int i = 0; i < 6; ++i)
        list.push_back(makePoint(700, 300, std::string(1, char('a' + i))));
    m->points = list;
    const QuadList after = Peer::removeCrossings(*m, list, 1, 250);
    ASSERT_EQ(after.size(), list.size());
    std::vector<int32_t> ys = labelYs(after);
    // The slots are still the six equal parts of the 600 px upper band, centres 50 apart by 100.
    // Only the order of names may change, so the names are compared as a set.
    EXPECT_EQ(ys, (std::vector<int32_t>{50, 150, 250, 350, 450, 550}));
    std::vector<std::string> names = labels(after);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST(CrossingRemoval, ListHoldsTheMappersOwnRecords) {
    auto m = mapperOn(1000, 1000);
    m->originY = 600;
    // The same two points as in the crossing test, but held only in the mapper's own list and not
    // in local variables.
    m->points = {makePoint(300, 100), makePoint(740, 150)};
    Peer::removeCrossings(*m, m->points, 1, 250);
    // The swap shows up in the mapper's records: the first point now has 400 and the second 200.
    // The list passed in shares its records with the mapper.
    EXPECT_EQ(m->points[0]->labelY, 400);
    EXPECT_EQ(m->points[1]->labelY, 200);
}

TEST(LabelMoveOps, MoveOneEntryAndRecordItsId) {
    PointMapper m;
    auto p = makePoint(0, 0, "p", 7);
    auto twin = makePoint(0, 0, "twin", 7);
    // The four lists are passed in the order upper-left, upper-right, lower-left, lower-right,
    // matching the call below.
    QuadList ul = {p, twin}, ur, ll, lr;

    // Moving ID 7 across takes only the first matching entry, p. Its twin stays in the upper-left
    // list, and the returned list records 7 once.
    auto moved = Peer::leftRight(m, {}, 7, ul, ur, ll, lr);
    EXPECT_EQ(moved, (std::vector<int32_t>{7}));
    ASSERT_EQ(ur.size(), 1u);
    EXPECT_EQ(ur[0].get(), p.get()); // one entry per call, the first found
    EXPECT_EQ(ul.size(), 1u);

    // Marked: no second move.
    moved = Peer::leftRight(m, moved, 7, ul, ur, ll, lr);
    EXPECT_EQ(moved, (std::vector<int32_t>{7}));
    EXPECT_EQ(ur.size(), 1u);

    // Not found: nothing recorded.
    moved = Peer::leftRight(m, {}, 99, ul, ur, ll, lr);
    EXPECT_TRUE(moved.empty());
}

TEST(LabelMoveOps, EachOperationSearchesItsSourcesInOrder) {
    struct Row {
        const char* op;
        int from; // 1..4
        int to;   // 1..4, 0 = stays
    };
    // LR moves a record to the other column on its own side of the origin, in either direction. TB
    // moves an upper record down into its own column, and leaves lower ones in place. BT does the
    // opposite. A row with 0 expects no move.
    const std::vector<Row> rows = {
        {"LR", 2, 1}, {"LR", 3, 4}, {"LR", 1, 2}, {"LR", 4, 3}, {"TB", 1, 4}, {"TB", 2, 3},
        {"TB", 3, 0}, {"TB", 4, 0}, {"BT", 4, 1}, {"BT", 3, 2}, {"BT", 1, 0}, {"BT", 2, 0},
    };
    PointMapper m;
    for (const Row& row : rows) {
        // All four lists exist before each row, so indexing with q[k] never creates an entry the
        // checks did not expect.
        std::map<int, QuadList> q = {{1, {}}, {2, {}}, {3, {}}, {4, {}}};
        q[row.from].push_back(makePoint(0, 0, "", 5));
        q[row.to == 0 ? row.from : row.to].push_back(makePoint(0, 0, "", 6)); // the mover lands after it
        std::vector<int32_t> moved;
        const std::string op = row.op;
        // Each call passes q[2], q[1], q[3], q[4] as upper-left, upper-right, lower-left,
        // lower-right, so quadrant numbers keep the layout's meaning.
        if (op == "LR")
            moved = Peer::leftRight(m, {}, 5, q[2], q[1], q[3], q[4]);
        else if (op == "TB")
            moved = Peer::topToBottom(m, {}, 5, q[2], q[1], q[3], q[4]);
        else
            moved = Peer::bottomToTop(m, {}, 5, q[2], q[1], q[3], q[4]);
        const int expected = row.to == 0 ? row.from : row.to;
        SCOPED_TRACE(op + " from " + std::to_string(row.from));
        // The returned list is non-empty exactly when a record moved.
        EXPECT_EQ(moved.empty(), row.to == 0);
        for (int k = 1; k <= 4; ++k) {
            // Exactly one list, the expected one, may hold ID 5, so a move must also take the
            // record out of its source.
            const bool holds = std::any_of(q[k].begin(), q[k].end(), [](auto& p) { return p->ID == 5; });
            EXPECT_EQ(holds, k == expected) << "quadrant " << k;
        }
        if (row.to != 0) {
            EXPECT_EQ(q[row.to].back()->ID, 5);
        }
    }
}

namespace {

// Which quadrant's column and band a point's label ended up in.
int labelQuadrant(const PointMapper& m, const PointInfo& p) {
    // The column width is a quarter of the picture width, so right-column anchors sit at width −
    // width/4, for example 750 on a 1000 px picture.
    const int32_t boxX = m.myImage->Width() / 4;
    // A label counts as right only when its anchor sits exactly on the right column. Any other x
    // counts as left.
    const bool right = p.labelX == m.myImage->Width() - boxX;
    const bool upper = p.labelY < m.originY;
    if (right)
        return upper ? 1 : 4;
    return upper ? 2 : 3;
}

// A point's ID and its marker position on the 1000 × 1000 picture.
struct Placed {
    int32_t id, x, y;
};

// Lays points out on a 1000 x 1000 picture around four fixed corner points and reports each named
// point's label quadrant.
std::map<int32_t, int> layOut(int32_t protocolID, const std::vector<Placed>& pts) {
    // A new mapper for each call, so the result depends only on the protocol ID and the points.
    PointMapper m;
    m.setImage(Picture::New(1000, 1000, 32));
    m.protocolID = protocolID;
    // The four corners keep the origin near the picture's centre, so each test point's starting
    // quadrant is known.
    const Placed corners[] = {{1, 300, 300}, {2, 700, 300}, {3, 300, 700}, {4, 700, 700}};
    for (const Placed& c : corners)
        m.addPointInfo(makePoint(c.x, c.y, "corner", c.id));
    for (const Placed& p : pts)
        m.addPointInfo(makePoint(p.x, p.y, "point " + std::to_string(p.id), p.id));
    m.mapPoints(2, false);
    // The result is keyed by ID; an ID shared by two records would keep only the last one's
    // quadrant.
    std::map<int32_t, int> out;
    for (const auto& p : m.points)
        out[p->ID] = labelQuadrant(m, *p);
    return out;
}

} // namespace

TEST(QuadrantLayout, OriginIsTheTruncatedCentroid) {
    // The picture is 400 wide, so its columns are at 100 and 300.
    PointMapper m;
    m.setImage(Picture::New(400, 300, 32));
    // These origin values are set beforehand to show that mapPoints replaces them rather than
    // keeping them.
    m.originX = 585;
    m.originY = 759;
    m.points = {makePoint(100, 100, "a"), makePoint(201, 100, "b")};
    m.mapPoints(2, false);
    // The centroid x is (100 + 201) / 2 = 150.5, which truncates to 150; y is 100.
    EXPECT_EQ(m.originX, 150);
    EXPECT_EQ(m.originY, 100);
    EXPECT_EQ(m.points[0]->labelX, 100); // quadrant 2: left column
    EXPECT_EQ(m.points[1]->labelX, 300); // dy = 0 counts as upper: quadrant 1
    EXPECT_LT(m.points[1]->labelY, 100);

    // Here (0 + 1) / 2 = 0.5 truncates to 0 on both axes.
    m.points = {makePoint(0, 0, "a"), makePoint(1, 1, "b")};
    m.mapPoints(2, false);
    EXPECT_EQ(m.originX, 0);
    EXPECT_EQ(m.originY, 0);
}

TEST(QuadrantLayout, OriginColumnCountsAsRightAndOriginRowAsUpper) {
    PointMapper m;
    m.setImage(Picture::New(1000, 1000, 32));
    auto onOrigin = makePoint(500, 500, "on", 1);
    auto below = makePoint(500, 600, "below", 2);
    auto left = makePoint(400, 500, "left", 3);
    auto upperRight = makePoint(600, 400, "ur", 4);
    m.points = {onOrigin, below, left, upperRight};
    // The centroid works out as x = (500+500+400+600)/4 = 500 and y = (500+600+500+400)/4 = 500,
    // so two points lie on the origin's column or row.
    m.mapPoints(2, false);
    ASSERT_EQ(m.originX, 500);
    ASSERT_EQ(m.originY, 500);
    // dx = 0 and dy = 0 still count as right and upper, which puts the point in quadrant 1.
    EXPECT_EQ(labelQuadrant(m, *onOrigin), 1);
    // A point straight below the origin, with dx = 0, goes right, into quadrant 4.
    EXPECT_EQ(labelQuadrant(m, *below), 4);
    EXPECT_EQ(labelQuadrant(m, *left), 2);
    EXPECT_EQ(labelQuadrant(m, *upperRight), 1);
}

TEST(QuadrantLayout, SingleLabelOnlyForOneLonePoint) {
    struct Row {
        int points;
        int32_t protocolID;
        bool single;
    };
    // Only one point under protocol −1 gives the single-label mode. Either protocol 12 or a second
    // point turns it off.
    for (const Row& row : std::vector<Row>{{1, -1, true}, {1, 12, false}, {2, -1, false}}) {
        PointMapper m;
        m.setImage(Picture::New(200, 200, 32));
        m.protocolID = row.protocolID;
        for (int i = 0; i < row.points; ++i)
            m.points.push_back(makePoint(50 + 40 * i, 60, "p"));
        // The argument 2 matches every other mapPoints call in these tests.
        m.mapPoints(2, false);
        EXPECT_EQ(Peer::singleLabel(m), row.single) << row.points << " points, protocol " << row.protocolID;
    }
}

TEST(QuadrantLayout, FixedLabelMovesByChartOrProtocol) {
    // With the corners at (300|700, 300|700), a point at (400,400) lies in quadrant 2, (600,400) in 1,
    // (400,600) in 3 and (600,600) in 4.
    struct Row {
        const char* what;
        int32_t protocolID;
        std::vector<Placed> pts;
        std::map<int32_t, int> expected;
    };
    // Each row pairs a protocol ID with points placed in known quadrants, and lists the quadrant
    // each label should end in after mapPoints has applied its fixed moves.
    const std::vector<Row> rows = {
        {"21 moves 147 across, then step 6 finds it moved", 21, {{147, 400, 400}}, {{147, 1}}},
        {"any id moves 147 down (right column)", 7, {{147, 600, 400}}, {{147, 4}}},
        {"any id moves 147 down (left column)", 7, {{147, 400, 400}}, {{147, 3}}},
        {"147 already low stays", 7, {{147, 400, 600}}, {{147, 3}}},
        {"140 moves 31 across and back", 140, {{31, 400, 400}}, {{31, 2}}},
        {"86 moves 31 across and back", 86, {{31, 600, 600}}, {{31, 4}}},
        {"any other id moves 31 across", 5, {{31, 400, 400}}, {{31, 1}}},
        {"87 skips the move of 31", 87, {{31, 400, 400}}, {{31, 2}}},
        {"148 skips the move of 31", 148, {{31, 600, 400}}, {{31, 1}}},
        {"140 lifts 95", 140, {{95, 400, 600}}, {{95, 2}}},
        {"84 keeps 235, moves 67", 84, {{235, 400, 400}, {67, 600, 400}}, {{235, 2}, {67, 2}}},
        {"others move 235", 1, {{235, 400, 400}}, {{235, 1}}},
        {"50 moves 34 across, up and across again", 50, {{34, 400, 600}}, {{34, 2}}},
        {"136 moves 35 down then across", 136, {{35, 600, 400}}, {{35, 3}}},
        {"153 without 204 still moves 192 down", 153, {{192, 600, 400}}, {{192, 4}}},
        {"a chart id takes the same rows", 5, {{152, 600, 600}}, {{152, 3}}},
        {"unnamed points stay", 5, {{500, 600, 600}}, {{500, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The helper also adds the four corner points, which every row then checks.
        const std::map<int32_t, int> got = layOut(row.protocolID, row.pts);
        for (const auto& [id, quadrant] : row.expected)
            EXPECT_EQ(got.at(id), quadrant) << "point " << id;
        // The corners are never named by a move.
        EXPECT_EQ(got.at(1), 2);
        // Corners 1 and 4 are checked; if the layout ever moved them, the origin and quadrants the
        // rows rely on would be off.
        EXPECT_EQ(got.at(4), 4);
    }
}

TEST(QuadrantLayout, LabelsPassThroughUnchanged) {
    PointMapper m;
    m.setImage(Picture::New(600, 600, 32));
    m.protocolID = 3;
    // The text holds "(Posterior)" and a trailing blank. mapPoints must store both exactly as
    // given; any trimming is left to the drawing step.
    m.addPointInfo(makePoint(200, 200, "Shen-Men (Posterior) "));
    m.addPointInfo(makePoint(400, 400, "Zero"));
    m.mapPoints(2, false);
    EXPECT_EQ(m.points[0]->pointLabel, "Shen-Men (Posterior) ");
    EXPECT_EQ(m.points[1]->pointLabel, "Zero");
}
