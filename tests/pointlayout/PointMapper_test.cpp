// The mapper's frame: pictures and text settings, adding and merging points, mirroring, the entry
// operation with its debug overlay, the radial mode and the random test points.
#include <gtest/gtest.h>

#include <cmath>

#include "PointMapperTestPeer.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

using Peer = PointMapperTestPeer;

namespace {

bool blank(const Picture& p) {
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            if (p.pixel(x, y) != 0u)
                return false;
    return true;
}

// Near a colour, allowing for smoothing at edges.
bool near(uint32_t argb, int r, int g, int b, int tolerance = 40) {
    const int pr = int((argb >> 16) & 0xFF), pg = int((argb >> 8) & 0xFF), pb = int(argb & 0xFF);
    return ((argb >> 24) & 0xFF) > 200 && std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance &&
           std::abs(pb - b) <= tolerance;
}

// A smoothed one-pixel line spreads over two rows: some pixel of the column near y holds it.
bool lineNear(const Picture& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
        const uint32_t argb = p.pixel(x, y + dy);
        if ((argb >> 24) >= 0x80 && (argb & 0xFFFFFF) == 0)
            return true;
    }
    return false;
}

} // namespace

TEST(AddPointInfo, MergesPointsWithinThreePixels) {
    PointMapper m;
    m.addPointInfo(std::make_shared<PointInfo>(103, 97, "A", 1, 2, 11));
    m.addPointInfo(std::make_shared<PointInfo>(100, 100, "B", 0, 3, 12)); // both bounds at 3: merges
    ASSERT_EQ(m.points.size(), 1u);
    EXPECT_EQ(m.points[0]->pointLabel, "A or B");

    m.addPointInfo(makePoint(104, 100, "C", 13)); // 4 px right of B, 1 px from A: merges into A
    ASSERT_EQ(m.points.size(), 1u);
    EXPECT_EQ(m.points[0]->pointLabel, "A or B or C");

    m.addPointInfo(makePoint(107, 100, "D", 14)); // 4 px from A
    ASSERT_EQ(m.points.size(), 2u);
    m.addPointInfo(makePoint(110, 102, "E", 15)); // near D only
    ASSERT_EQ(m.points.size(), 2u);
    EXPECT_EQ(m.points[1]->pointLabel, "D or E");

    // The first record keeps its own place and data however many labels it collects.
    const PointInfo& first = *m.points[0];
    EXPECT_EQ(first.x_coord, 103);
    EXPECT_EQ(first.y_coord, 97);
    EXPECT_EQ(first.ID, 11);
    EXPECT_EQ(first.pointType, 2);
    EXPECT_EQ(first.isSecondary, 1);
}

TEST(AddPointInfo, BoundsAreInclusiveInBothAxes) {
    struct Row {
        int32_t dx, dy;
        bool merges;
    };
    const std::vector<Row> rows = {{3, 3, true},   {-3, -3, true}, {3, -3, true}, {4, 0, false},
                                   {0, -4, false}, {-4, 3, false}, {0, 0, true}};
    for (const Row& r : rows) {
        PointMapper m;
        m.addPointInfo(makePoint(500, 500, "A"));
        m.addPointInfo(makePoint(500 + r.dx, 500 + r.dy, "B"));
        EXPECT_EQ(m.points.size(), r.merges ? 1u : 2u) << r.dx << "," << r.dy;
    }
}

TEST(FlipXCoords, MirrorsAboutThePictureWidth) {
    PointMapper m;
    m.setImage(Picture::New(1000, 50, 32));
    auto p = makePoint(300, 20);
    p->labelX = 40;
    m.points = {p, makePoint(0, 0)};
    m.flipXCoords();
    EXPECT_EQ(p->x_coord, 700);
    EXPECT_EQ(m.points[1]->x_coord, 1000);
    EXPECT_EQ(p->y_coord, 20);
    EXPECT_EQ(p->labelX, 40);
    m.flipXCoords();
    EXPECT_EQ(p->x_coord, 300);
}

TEST(FlipXCoords, WithoutAPictureLeavesThePoints) {
    PointMapper m;
    m.points = {makePoint(300, 20)};
    m.flipXCoords();
    EXPECT_EQ(m.points[0]->x_coord, 300);
}

TEST(SetImage, TextSettingsCarryOverToTheNextPicture) {
    int fontReads = 0;
    PointMapper m([&] {
        ++fontReads;
        return std::string("Liberation Sans");
    });
    auto first = Picture::New(100, 100, 32);
    m.setImage(first);
    EXPECT_EQ(m.myImage, first);
    EXPECT_EQ(first->graphics().TextSize, 16);
    EXPECT_TRUE(first->graphics().Bold);
    EXPECT_EQ(first->graphics().TextFont, "Liberation Sans");
    EXPECT_EQ(fontReads, 1);

    m.setFontSize(46);
    EXPECT_EQ(first->graphics().TextSize, 46);
    auto second = Picture::New(100, 100, 32);
    m.setImage(second);
    EXPECT_EQ(second->graphics().TextSize, 46);
    EXPECT_TRUE(second->graphics().Bold);
    EXPECT_EQ(fontReads, 3);
}

TEST(SetImage, DefaultFontIsHelveticaAndItalicIsLeftAlone) {
    PointMapper m;
    auto pic = Picture::New(10, 10, 32);
    pic->graphics().Italic = true;
    pic->graphics().ForeColor = RGB(1, 2, 3);
    m.setImage(pic);
    EXPECT_EQ(pic->graphics().TextFont, "Helvetica");
    EXPECT_TRUE(pic->graphics().Italic);
    EXPECT_EQ(pic->graphics().ForeColor, RGB(1, 2, 3));
}

TEST(MapPoints, WithoutPointsTouchesNothing) {
    PointMapper m;
    auto pic = Picture::New(120, 80, 32);
    pic->setPixel(5, 5, 0xFF123456u);
    m.setImage(pic);
    m.slopes = {1.5};
    m.mapPoints(2, true);
    EXPECT_EQ(pic->pixel(5, 5), 0xFF123456u);
    EXPECT_EQ(m.slopes, std::vector<double>{1.5});
    EXPECT_EQ(pic->graphics().ForeColor, RGB(0, 0, 0)); // untouched default
}

TEST(MapPoints, UnknownModeDrawsNothingAndLeavesBlack) {
    PointMapper m;
    auto pic = Picture::New(200, 160, 32);
    m.setImage(pic);
    pic->graphics().ForeColor = RGB(10, 200, 30);
    m.points = {makePoint(50, 50, "a"), makePoint(150, 120, "b")};
    m.slopes = {2.0};
    m.mapPoints(7, false);
    EXPECT_TRUE(blank(*pic));
    EXPECT_EQ(pic->graphics().ForeColor, RGB(0, 0, 0));
    EXPECT_TRUE(m.slopes.empty());

    // Mode 1 lays nothing out either.
    m.mapPoints(1, false);
    EXPECT_TRUE(blank(*pic));
}

TEST(MapPoints, DebugOverlayErasesAndDrawsGridBoxAndCentreLines) {
    PointMapper m;
    auto pic = Picture::New(1000, 800, 32);
    m.setImage(pic);
    for (int y = 0; y < 800; y += 7)
        for (int x = 0; x < 1000; x += 7)
            pic->setPixel(x, y, 0xFF00FF00u);
    m.points = {makePoint(10, 10)};
    m.mapPoints(1, true);                                   // no layout: the overlay alone
    EXPECT_EQ(pic->pixel(7, 14), 0u);                       // erased
    EXPECT_TRUE(near(pic->pixel(100, 37), 230, 230, 230));  // grid column
    EXPECT_TRUE(near(pic->pixel(37, 720), 230, 230, 230));  // grid row
    EXPECT_TRUE(near(pic->pixel(0, 37), 230, 230, 230));    // border
    EXPECT_TRUE(near(pic->pixel(250, 290), 255, 220, 220)); // box left edge
    EXPECT_TRUE(near(pic->pixel(630, 200), 255, 220, 220)); // box top edge
    EXPECT_TRUE(near(pic->pixel(500, 30), 255, 220, 220));  // centre column, 4 px wide
    EXPECT_TRUE(near(pic->pixel(501, 30), 255, 220, 220));
    EXPECT_TRUE(near(pic->pixel(30, 400), 255, 220, 220)); // centre row
    EXPECT_EQ(pic->pixel(150, 50), 0u);
    EXPECT_EQ(pic->graphics().PenWidth, 1);
    EXPECT_EQ(pic->graphics().ForeColor, RGB(0, 0, 0));
}

TEST(RadialMode, LinesRunFromTheCentreThroughEachPointToTheBox) {
    struct Row {
        int32_t x, y;
        double slope;
        int32_t endX, endY; // in picture coordinates
    };
    const std::vector<Row> rows = {
        {700, 300, 0.5, 750, 275},       // shallow, right side
        {550, 100, 6.0, 533, 200},       // steep, top
        {900, 500, -0.25, 750, 462},     // shallow, lower right
        {300, 300, -0.5, 250, 275},      // shallow, left side
        {200, 700, 1.0, 300, 600},       // 45 degrees counts as steep, bottom
        {500, 100, INFINITY, 500, 200},  // straight up
        {500, 700, -INFINITY, 500, 600}, // straight down
    };
    // The centre of a 1000 x 800 picture is (500, 400) and its box 250, 200, 500, 400.
    for (const Row& r : rows) {
        const auto end = Peer::radialEnd(r.x, r.y, 500, 400, 250, 200, 500, 400);
        EXPECT_EQ(end.slope, r.slope) << r.x << "," << r.y;
        EXPECT_EQ(500 + end.ex, r.endX) << r.x << "," << r.y;
        EXPECT_EQ(400 - end.ey, r.endY) << r.x << "," << r.y;
    }
    const auto centre = Peer::radialEnd(500, 400, 500, 400, 250, 200, 500, 400);
    EXPECT_EQ(centre.ex, 0);
    EXPECT_EQ(centre.ey, 0);
    EXPECT_EQ(centre.slope, 0.0);
}

TEST(RadialMode, StoresSlopesAndDrawsMarkersAndLines) {
    PointMapper m;
    auto pic = Picture::New(1000, 800, 32);
    m.setImage(pic);
    m.points = {makePoint(700, 300), makePoint(550, 100), makePoint(900, 500)};
    m.mapPoints(0, false);
    EXPECT_EQ(m.slopes, (std::vector<double>{0.5, 6.0, -0.25}));
    EXPECT_TRUE(near(pic->pixel(700, 300), 0, 0, 0)); // marker
    EXPECT_TRUE(lineNear(*pic, 726, 287));            // on the way out
    EXPECT_EQ(pic->pixel(760, 270), 0u);              // not past the box
    EXPECT_EQ(pic->pixel(650, 325), 0u);              // not from the point back to the centre
    EXPECT_EQ(m.points[0]->labelX, 0);                // no labels in this mode

    // Every call with points starts the slopes afresh.
    m.mapPoints(0, false);
    EXPECT_EQ(m.slopes.size(), 3u);
}

TEST(CreateRandomData, PointsInsideTheMiddleOfThePicture) {
    PointMapper m;
    m.createRandomData(3); // no picture: nothing
    EXPECT_TRUE(m.points.empty());

    m.setImage(Picture::New(1000, 800, 32));
    m.points = {makePoint(1, 1)};
    m.createRandomData(40);
    ASSERT_EQ(m.points.size(), 40u);
    for (const auto& p : m.points) {
        EXPECT_GE(p->x_coord, 300);
        EXPECT_LE(p->x_coord, 700);
        EXPECT_GE(p->y_coord, 250);
        EXPECT_LE(p->y_coord, 550);
        EXPECT_EQ(p->pointLabel, std::to_string(p->x_coord) + ", " + std::to_string(p->y_coord));
        EXPECT_EQ(p->ID, 1);
        EXPECT_EQ(p->pointType, 1);
        EXPECT_EQ(p->isSecondary, 0);
    }
    m.createRandomData(0);
    EXPECT_TRUE(m.points.empty());

    m.setImage(Picture::New(100, 100, 32)); // the range turns over on small pictures
    m.createRandomData(5);
    EXPECT_EQ(m.points.size(), 5u);
}
