// Drawing: where label text goes beside its anchor, the markers, and a whole layout on a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>

#include "PointMapperTestPeer.h"
#include "common/TestSupport.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

using Peer = PointMapperTestPeer;

namespace {

bool near(uint32_t argb, int r, int g, int b, int tolerance = 40) {
    const int pr = int((argb >> 16) & 0xFF), pg = int((argb >> 8) & 0xFF), pb = int(argb & 0xFF);
    return ((argb >> 24) & 0xFF) > 200 && std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
           std::abs(pb - b) <= tolerance;
}

// Ink of black text or lines, including their smoothed edges.
bool dark(uint32_t argb) {
    const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
    return (argb >> 24) >= 0x80 && r <= 110 && g <= 110 && b <= 110;
}

// A mapper on a fresh picture with the label font the program uses.
std::unique_ptr<PointMapper> labelMapper(int w, int h, int textSize, int depth = 32) {
    auto m = std::make_unique<PointMapper>();
    m->setImage(Picture::New(w, h, depth));
    m->setFontSize(textSize);
    return m;
}

void requireFont(Graphics& g) {
    // A missing font would draw boxes silently; a real one gives words different widths.
    ASSERT_GT(g.StringWidth("Shen Men"), g.StringWidth("Shen"));
    ASSERT_GT(g.StringWidth("W"), g.StringWidth("i"));
}

// Columns of the band [top, bottom) that hold ink.
std::pair<int, int> inkColumns(const Picture& p, int left, int right, int top, int bottom) {
    int first = -1, last = -1;
    for (int x = std::max(0, left); x < std::min(p.Width(), right); ++x)
        for (int y = std::max(0, top); y < std::min(p.Height(), bottom); ++y)
            if (dark(p.pixel(x, y))) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

} // namespace

TEST(LabelText, OneLineLeftLabelEndsFivePixelsShortOfItsAnchor) {
    EXPECT_EQ(Peer::leftLabelX(300, 80.6), 214);
    EXPECT_EQ(Peer::leftLabelX(300, 80.0), 215);

    auto m = labelMapper(1333, 1000, 46);
    Graphics& g = m->myImage->graphics();
    requireFont(g);
    PointInfo p(600, 200, "Shen Men", 0, 1, 1);
    p.labelX = 333;
    p.labelY = 150;
    const auto place = Peer::textPlacement(*m, p, 2, 333);
    EXPECT_EQ(place.x, std::trunc(333 - g.StringWidth("Shen Men") - 5.0));
    // The column less the 5 px beside the leader line and the 12 px margin at the picture's edge.
    EXPECT_EQ(place.wrapWidth, 316);
    EXPECT_TRUE(place.lines.empty());
    EXPECT_EQ(place.baseline, 150 + int(int(g.StringHeight("TEST", 333)) / 3.0));
    EXPECT_EQ(Peer::textPlacement(*m, p, 3, 333).x, place.x);
}

// Every line of a wrapped left label is right-aligned on its own, 5 px short of the anchor, so a later
// line wider than the first does not run past the leader line into the ear. A word wider than the
// column still starts at the picture's edge rather than outside it.
TEST(LabelText, WrappedLeftLabelEndsEveryLineShortOfItsAnchor) {
    auto m = labelMapper(1333, 1000, 46);
    Graphics& g = m->myImage->graphics();
    requireFont(g);
    const int32_t lx = 333;
    const double wrap = lx - 5 - 12;
    auto endsAtAnchor = [&](const std::string& line) {
        return std::max(0.0, std::trunc(lx - g.StringWidth(line) - 5.0));
    };
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string wide = "Hypothalamus-Pituitary";
    ASSERT_GT(g.StringWidth(wide), wrap);
    const std::vector<Case> cases = {
        {"Lung Heart Kidney", {"Lung Heart", "Kidney"}},
        // The second line is the wider one.
        {"Eye Sympathetic", {"Eye", "Sympathetic"}},
        // Fits the column less its gap (328 px), not the wrap width that also leaves the marker's room.
        {"Large intestine", {"Large", "intestine"}},
        {wide + " axis", {wide, "axis"}},
        {"Lung  Heart   Kidney Spleen ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PointInfo p(600, 200, c.text, 0, 1, 1);
        p.labelX = lx;
        p.labelY = 150;
        const auto place = Peer::textPlacement(*m, p, 3, 333);
        ASSERT_FALSE(place.lines.empty()) << "the label wraps";
        EXPECT_EQ(place.wrapWidth, wrap);
        EXPECT_EQ(place.lineHeight, g.TextHeight());
        EXPECT_EQ(place.x, place.lines.front().x);
        std::vector<std::string> texts;
        for (const auto& line : place.lines) {
            texts.push_back(line.text);
            EXPECT_EQ(line.x, endsAtAnchor(line.text)) << line.text;
            EXPECT_TRUE(line.text.empty() || line.text.back() != ' ') << "\"" << line.text << "\"";
        }
        if (!c.lines.empty()) {
            EXPECT_EQ(texts, c.lines);
        }
        EXPECT_EQ(double(place.lines.size()) * g.TextHeight(), g.StringHeight(c.text, wrap));
    }
    PointInfo p(600, 200, "Eye Sympathetic", 0, 1, 1);
    p.labelX = lx;
    const auto place = Peer::textPlacement(*m, p, 2, 333);
    ASSERT_EQ(place.lines.size(), 2u);
    EXPECT_LT(place.lines[1].x, place.lines[0].x);
    p.pointLabel = wide + " axis";
    EXPECT_EQ(Peer::textPlacement(*m, p, 2, 333).lines.front().x, 0);
}

// A posterior point's label is its name with "(Posterior)" cut out, which leaves a blank at the end.
// The blank takes no room: the label still ends 5 px short of its anchor, and a label that just fits
// its column starts at the margin from the picture's edge.
TEST(LabelText, TrailingBlanksOfALeftLabelTakeNoRoom) {
    auto m = labelMapper(1333, 1000, 46);
    Graphics& g = m->myImage->graphics();
    requireFont(g);
    const double width = g.StringWidth("Shen Men");
    ASSERT_GT(g.StringWidth("Shen Men "), width + 5) << "a blank is wider than a few pixels at this size";
    struct Case {
        const char* label;
        int32_t lx;
        double x;
    };
    const int32_t full = int32_t(std::ceil(width)) + 5 + 12;
    const std::vector<Case> cases = {
        {"Shen Men ", 333, std::trunc(333 - width - 5.0)},
        {"Shen Men  \t", 333, std::trunc(333 - width - 5.0)},
        {"Shen Men ", full, 12},
        {"Shen Men", full, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.label + "\" at " + std::to_string(c.lx));
        PointInfo p(600, 200, c.label, 0, 1, 1);
        p.labelX = c.lx;
        for (int32_t quadrant : {2, 3}) {
            const auto place = Peer::textPlacement(*m, p, quadrant, 333);
            EXPECT_EQ(place.x, c.x);
            EXPECT_TRUE(place.lines.empty()) << "one line";
        }
    }
}

// Many short words: the lines are found in one pass over the label.
TEST(LabelText, LongWrappedLeftLabel) {
    auto m = labelMapper(1333, 1000, 46);
    Graphics& g = m->myImage->graphics();
    requireFont(g);
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += (i ? " " : "") + std::string(i % 3 ? "Yin" : "AVTang");
    PointInfo p(600, 200, many, 0, 1, 1);
    p.labelX = 333;
    const auto place = Peer::textPlacement(*m, p, 2, 333);
    ASSERT_GT(place.lines.size(), 20u);
    std::string joined;
    for (const auto& line : place.lines) {
        joined += (joined.empty() ? "" : " ") + line.text;
        EXPECT_LE(g.StringWidth(line.text), 316);
        EXPECT_GE(line.x, 12);
    }
    EXPECT_EQ(joined, many);
}

TEST(LabelText, RightLabelStartsAtItsAnchorAndWrapsAtTheMargin) {
    auto m = labelMapper(1333, 1000, 46);
    PointInfo p(600, 200, "Shen Men or Lung or Heart", 0, 1, 1);
    p.labelX = 1000;
    p.labelY = 321;
    for (int32_t quadrant : {1, 4}) {
        const auto place = Peer::textPlacement(*m, p, quadrant, 333);
        EXPECT_EQ(place.x, 1000);
        EXPECT_EQ(place.wrapWidth, 1333 - 1000 - 12);
        EXPECT_TRUE(place.lines.empty());
    }
    const auto other = Peer::textPlacement(*m, p, 0, 333);
    EXPECT_EQ(other.x, 1000);
    EXPECT_EQ(other.wrapWidth, 0);
}

TEST(Markers, ShapeAndColourByTypeWhiteForSecondaryPoints) {
    struct Row {
        int32_t type;
        int32_t secondary;
        uint32_t centre;    // expected colour at the point, 0 for nothing drawn
        int32_t inX, inY;   // a pixel this far right and down is still filled
        int32_t outX, outY; // and this far is clear
    };
    // Circles and squares are 20 px across, triangles 26 px.
    const std::vector<Row> rows = {
        {1, 0, 0x0000FF, 5, 5, 11, 11}, {1, 1, 0xFFFFFF, 5, 5, 11, 11}, {1, 2, 0x0000FF, 5, 5, 11, 11},
        {2, 0, 0x00FF00, 5, 8, 14, 14}, {2, 1, 0xFFFFFF, 5, 8, 14, 14}, {2, 0, 0x00FF00, -8, 10, -14, 0},
        {3, 0, 0xFF7100, 7, 7, 12, 12}, {3, 1, 0xFFFFFF, 7, 7, 12, 12}, {4, 0, 0, 0, 0, 0, 0},
        {9, 1, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("type " + std::to_string(r.type) + ", secondary " + std::to_string(r.secondary));
        PointMapper m; // one lone point of no chart: marker only
        auto pic = Picture::New(200, 200, 32);
        m.setImage(pic);
        m.points = {makePoint(100, 100, "unused", 1, r.type, r.secondary)};
        m.mapPoints(2, false);
        ASSERT_TRUE(Peer::singleLabel(m));
        if (r.centre == 0) {
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    ASSERT_EQ(pic->pixel(x, y), 0u) << x << "," << y;
            continue;
        }
        const int cr = int(r.centre >> 16), cg = int((r.centre >> 8) & 0xFF), cb = int(r.centre & 0xFF);
        EXPECT_TRUE(near(pic->pixel(100, 100), cr, cg, cb, 10));
        EXPECT_TRUE(near(pic->pixel(100 + r.inX, 100 + r.inY), cr, cg, cb, 10));
        EXPECT_EQ(pic->pixel(100 + r.outX, 100 + r.outY), 0u);
        EXPECT_TRUE(dark(pic->pixel(100, 90)) || dark(pic->pixel(100, 89)) || dark(pic->pixel(100, 87)) ||
                    dark(pic->pixel(100, 88)))
            << "outline at the top";
        // No label text and no leader line for a lone point.
        EXPECT_EQ(pic->pixel(150, 40), 0u);
        EXPECT_EQ(pic->pixel(30, 60), 0u);
    }
}

TEST(Markers, TypeFourStillGetsLabelAndLeaderLine) {
    auto m = labelMapper(600, 600, 20);
    m->protocolID = 9;
    m->points = {makePoint(400, 200, "Zero", 1, 4), makePoint(200, 400, "Hunger", 2, 1)};
    m->mapPoints(2, false);
    const PointInfo& p = *m->points[0];
    EXPECT_EQ(p.labelX, 450);
    // The leader line, halfway between point and anchor.
    const int mx = (p.x_coord + p.labelX) / 2, my = (p.y_coord + p.labelY) / 2;
    EXPECT_TRUE(dark(m->myImage->pixel(mx, my)) || dark(m->myImage->pixel(mx, my + 1)) ||
                dark(m->myImage->pixel(mx, my - 1)));
    EXPECT_EQ(m->myImage->pixel(p.x_coord + 5, p.y_coord + 5), 0u);                                // no marker
    EXPECT_NE(inkColumns(*m->myImage, p.labelX + 1, 600, p.labelY - 10, p.labelY + 10).first, -1); // text
}

namespace {

struct Sample {
    int32_t x, y, type, secondary;
    const char* label;
};

// Which column and half a label stands in.
int labelQuadrant(const PointMapper& m, const PointInfo& p) {
    const bool right = p.labelX > m.myImage->Width() / 2;
    const bool upper = p.labelY < m.originY;
    return right ? (upper ? 1 : 4) : (upper ? 2 : 3);
}

} // namespace

TEST(LayoutPicture, ProtocolOnABlankPicture) {
    // Points spread over an ear-sized area of a canvas 1333 wide, as the picture composer makes it.
    const std::vector<Sample> samples = {
        {560, 180, 1, 0, "Shen Men"},
        {640, 260, 2, 0, "Sympathetic"},
        {720, 210, 1, 1, "Uterus"},
        {610, 420, 3, 0, "Kidney"},
        {540, 330, 1, 0, "Hip and large intestine"},
        {780, 400, 1, 0, "Liver"},
        {500, 560, 2, 1, "Lung"},
        {690, 620, 1, 0, "Heart"},
        {760, 700, 3, 0, "Spleen"},
        {560, 760, 1, 0, "Mouth"},
        {640, 840, 1, 0, "Eye"},
        {470, 880, 1, 0, "Point Zero"},
        {598, 502, 4, 0, "Endocrine"},
        {600, 500, 1, 0, "Thalamus"},
    };
    auto m = labelMapper(1333, 1000, 46, 24); // opaque white canvas
    requireFont(m->myImage->graphics());
    m->protocolID = 999; // no fixed moves name these points
    int32_t id = 1000;
    for (const Sample& s : samples)
        m->addPointInfo(std::make_shared<PointInfo>(s.x, s.y, s.label, s.secondary, s.type, id++));
    ASSERT_EQ(m->points.size(), samples.size() - 1); // Endocrine and Thalamus share a marker
    EXPECT_EQ(m->points[12]->pointLabel, "Endocrine or Thalamus");
    m->mapPoints(2, false);

    const std::string out = std::string(CONCHIVA_BUNDLE_DIR) + "/../pointlayout-sample.png";
    writeFile(out, m->myImage->toPNGData());
    std::cout << "layout sample: " << std::filesystem::weakly_canonical(out).string() << std::endl;

    // Both columns are used and no two leader lines of one quadrant cross or nearly touch.
    std::map<int, std::vector<const PointInfo*>> byQuadrant;
    for (const auto& p : m->points)
        byQuadrant[labelQuadrant(*m, *p)].push_back(p.get());
    EXPECT_EQ(byQuadrant.size(), 4u);
    PointMapper tests;
    for (const auto& [quadrant, list] : byQuadrant) {
        for (size_t i = 0; i < list.size(); ++i) {
            const PointInfo& a = *list[i];
            EXPECT_EQ(a.labelX, (quadrant == 1 || quadrant == 4) ? 1000 : 333);
            for (size_t j = i + 1; j < list.size(); ++j) {
                const PointInfo& b = *list[j];
                int32_t ix = 0, iy = 0;
                EXPECT_EQ(Peer::intersect(tests, a.x_coord, a.y_coord, a.labelX, a.labelY, b.x_coord, b.y_coord,
                                          b.labelX, b.labelY, ix, iy),
                          0)
                    << a.pointLabel << " / " << b.pointLabel;
                EXPECT_FALSE(Peer::nearMiss(tests, b.x_coord, b.y_coord, b.labelX, b.labelY, a.x_coord, a.y_coord))
                    << a.pointLabel << " near " << b.pointLabel << "'s line";
                EXPECT_FALSE(Peer::nearMiss(tests, a.x_coord, a.y_coord, a.labelX, a.labelY, b.x_coord, b.y_coord))
                    << b.pointLabel << " near " << a.pointLabel << "'s line";
            }
        }
    }

    const Picture& pic = *m->myImage;
    Graphics& g = m->myImage->graphics();
    const int lineHeight = int(g.StringHeight("TEST", 333));
    bool wrapped = false;
    for (const auto& p : m->points) {
        SCOPED_TRACE(p->pointLabel);
        const int top = p->labelY + lineHeight / 3 - lineHeight / 2, bottom = p->labelY + lineHeight / 3 + 4;
        if (p->labelX < 666) {
            // Left labels: the ink of every line ends within a few pixels of 5 px short of the anchor,
            // none in the gap.
            const int lines = int(g.StringHeight(p->pointLabel, p->labelX - 5 - 12) / g.TextHeight());
            wrapped = wrapped || lines > 1;
            for (int i = 0; i < lines; ++i) {
                SCOPED_TRACE("line " + std::to_string(i));
                const int step = i * int(g.TextHeight());
                const auto [first, last] = inkColumns(pic, 0, p->labelX - 1, top + step, bottom + step);
                ASSERT_NE(last, -1);
                EXPECT_LE(last, p->labelX - 5);
                EXPECT_GE(last, p->labelX - 12);
            }
        } else {
            const auto [first, last] = inkColumns(pic, p->labelX + 1, 1333, top, bottom);
            ASSERT_NE(first, -1);
            EXPECT_LE(first, p->labelX + 8);
        }
        // The marker sits on top of its leader line.
        if (p->pointType != 4) {
            EXPECT_FALSE(dark(pic.pixel(p->x_coord, p->y_coord)));
        }
    }
    EXPECT_TRUE(wrapped) << "a left label of several lines is drawn";
    // Labels keep a margin from the picture's left and right edges.
    EXPECT_EQ(inkColumns(pic, 0, 12, 0, 1000).first, -1);
    EXPECT_EQ(inkColumns(pic, 1333 - 12, 1333, 0, 1000).first, -1);
}
