/*
 * Checks the pixels that the Graphics drawing calls leave on in-memory Pictures. The calls covered
 * are rectangles, lines, ovals, polygons, drawing one picture onto another with scaling and
 * clipping, blending colours that carry alpha, and the page calls. Each test makes a fresh
 * Picture, draws through its graphics() object, and then reads exact pixels with pixel() or takes
 * the bounding box of inked pixels from inkBox. Pixels are 32-bit values with alpha in the top
 * byte. Wherever nothing was drawn on a new picture, the tests expect kClear.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Picture.h"

namespace {
// These are pixel values in the layout pixel() returns: alpha in the top byte, then red, green and
// blue. The tests pair them with RGB(255,0,0) giving kRed and RGB(0,0,255) giving kBlue.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// The top byte of a pixel is its alpha. The tests treat anything above 0 as ink, and above 100 as
// clearly drawn, which leaves room for soft edges.
uint8_t alphaAt(const Picture& p, int x, int y) { return uint8_t(p.pixel(x, y) >> 24); }

// The bounding box of every pixel with some ink (alpha > 0); empty when there is none.
struct Box {
    // The sentinels make the first inked pixel set all four edges through min and max. right stays
    // -1 only when nothing was found, so a default Box also equals the box of an empty picture.
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Scans the half-open region from x0,y0 up to x1,y1, where -1 means up to the picture's edge, and
// returns inclusive edges. For example, inkBox(p, 32, 32) on a 60 x 60 picture scans 32..59 on
// both axes.
Box inkBox(const Picture& p, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0)
        x1 = p.Width();
    if (y1 < 0)
        y1 = p.Height();
    Box b;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (alphaAt(p, x, y) > 0) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Returns a new picture covered entirely in c, by filling its full size once.
std::shared_ptr<Picture> solid(int w, int h, Color c) {
    auto p = Picture::New(w, h);
    p->graphics().ForeColor = c;
    p->graphics().FillRect(0, 0, w, h);
    return p;
}
} // namespace

// For pen widths 1 and 3, DrawRect(10, 5, 20, 15) must ink exactly x 10..29 and y 5..19. This
// means the stroke grows inward from the box, never outside it.
TEST(Graphics, RectanglesFillOutlineInsideAndClear) {
    for (int pen : {1, 3}) {
        auto pic = Picture::New(40, 30);
        Graphics& g = pic->graphics();
        g.ForeColor = RGB(255, 0, 0);
        g.PenWidth = pen;
        g.DrawRect(10, 5, 20, 15); // covers x 10..29, y 5..19
        EXPECT_EQ(inkBox(*pic).left, 10) << pen;
        EXPECT_EQ(inkBox(*pic).right, 29) << pen;
        EXPECT_EQ(inkBox(*pic).top, 5) << pen;
        EXPECT_EQ(inkBox(*pic).bottom, 19) << pen;
        // For pen 3, i runs 0..2, so the left band is x 10..12 and the right band is x 29..27;
        // each must be solid red.
        for (int i = 0; i < pen; ++i) {
            EXPECT_EQ(pic->pixel(10 + i, 12), kRed) << "left edge, pen " << pen;
            EXPECT_EQ(pic->pixel(29 - i, 12), kRed) << "right edge, pen " << pen;
            EXPECT_EQ(pic->pixel(20, 5 + i), kRed) << "top edge, pen " << pen;
            EXPECT_EQ(pic->pixel(20, 19 - i), kRed) << "bottom edge, pen " << pen;
        }
        // This is the first pixel past the band, x 13 for pen 3, and it must still be transparent.
        EXPECT_EQ(pic->pixel(10 + pen, 12), kClear) << "inside, pen " << pen;
        EXPECT_EQ(pic->pixel(20, 5 + pen), kClear) << "inside, pen " << pen;
    }

    auto pic = Picture::New(10, 10);
    Graphics& g = pic->graphics();
    g.ForeColor = RGB(0, 0, 255);
    g.FillRect(2, 2, 6, 6);
    EXPECT_EQ(pic->pixel(2, 2), kBlue);
    EXPECT_EQ(pic->pixel(7, 7), kBlue);
    // FillRect(2, 2, 6, 6) covers 2..7, so 8,8 lies just outside it.
    EXPECT_EQ(pic->pixel(8, 8), kClear);
    g.ClearRect(4, 4, 2, 2);
    EXPECT_EQ(pic->pixel(4, 4), kClear);
    EXPECT_EQ(pic->pixel(5, 5), kClear);
    EXPECT_EQ(pic->pixel(3, 3), kBlue);
    // A zero width and a negative height must each be a no-op, not a fill of some other area.
    g.FillRect(0, 0, 0, 5); // empty rectangles draw nothing
    g.DrawRect(0, 0, 5, -1);
    EXPECT_EQ(pic->pixel(0, 0), kClear);

    // The third argument gives a picture the test treats as opaque. On it, ClearRect must leave
    // opaque white instead of transparency.
    auto opaque = Picture::New(4, 4, 24);
    opaque->graphics().ForeColor = RGB(0, 0, 0);
    opaque->graphics().FillRect(0, 0, 4, 4);
    opaque->graphics().ClearRect(0, 0, 2, 2);
    EXPECT_EQ(opaque->pixel(0, 0), 0xFFFFFFFFu) << "an opaque picture clears to white";
    EXPECT_EQ(opaque->pixel(3, 3), kBlack);
}

// A line's pen hangs right and below the ideal line by pen-1 pixels. With pen 4, the vertical line
// at x 50 from y 0 to 79 inks x 50..53 and y 0..82.
TEST(Graphics, StraightLinesHangRightAndBelowByThePenWidth) {
    struct Case {
        int pen;
        int x1, y1, x2, y2;
        Box expected;
    };
    // In the last case the pen of 2 draws right to left, from 60 to 30. It still covers x 30..61,
    // because the hang is added at the larger x.
    const std::vector<Case> cases = {
        {1, 50, 0, 50, 79, {50, 0, 50, 79}},   {4, 50, 0, 50, 79, {50, 0, 53, 82}},
        {1, 0, 40, 99, 40, {0, 40, 99, 40}},   {4, 0, 40, 99, 40, {0, 40, 102, 43}},
        {1, 20, 30, 20, 30, {20, 30, 20, 30}}, // a point
        {2, 60, 10, 30, 10, {30, 10, 61, 11}}, // drawn right to left
    };
    for (const Case& c : cases) {
        auto pic = Picture::New(110, 90);
        Graphics& g = pic->graphics();
        g.PenWidth = c.pen;
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        const Box b = inkBox(*pic);
        EXPECT_EQ(b.left, c.expected.left) << c.pen << " " << c.x1 << "," << c.y1;
        EXPECT_EQ(b.top, c.expected.top) << c.pen << " " << c.x1 << "," << c.y1;
        EXPECT_EQ(b.right, c.expected.right) << c.pen << " " << c.x1 << "," << c.y1;
        EXPECT_EQ(b.bottom, c.expected.bottom) << c.pen << " " << c.x1 << "," << c.y1;
        // No ForeColor is set, so these corners being opaque black shows the default colour and
        // that line ends are square and not softened.
        EXPECT_EQ(pic->pixel(c.expected.left, c.expected.top), kBlack);
        EXPECT_EQ(pic->pixel(c.expected.right, c.expected.bottom), kBlack);
    }
}

// DrawLine(10, 10, 50, 50) must ink the diagonal without straying. Points 12, 18, ... 48 along it
// must be clearly drawn, 40,20 must stay empty, and the ink must lie within x 9..52.
TEST(Graphics, DiagonalLineRunsBetweenItsEnds) {
    auto pic = Picture::New(60, 60);
    pic->graphics().DrawLine(10, 10, 50, 50);
    // t runs 12, 18, 24, 30, 36, 42, 48, sampling the line without touching its end pixels.
    for (int t = 12; t <= 48; t += 6)
        EXPECT_GT(alphaAt(*pic, t, t), 100) << t;
    EXPECT_EQ(alphaAt(*pic, 40, 20), 0);
    const Box b = inkBox(*pic);
    EXPECT_GE(b.left, 9);
    EXPECT_LE(b.right, 52);
}

// FillOval and DrawOval must stay inside their box, 10..29 and 35..54 here. The filled shape
// leaves the box's corners empty, and the outline leaves the middle empty.
TEST(Graphics, OvalsFillAndOutlineTheirBox) {
    auto pic = Picture::New(60, 60);
    Graphics& g = pic->graphics();
    g.ForeColor = RGB(0, 0, 255);
    g.FillOval(10, 10, 20, 20);
    EXPECT_EQ(pic->pixel(20, 20), kBlue);
    EXPECT_EQ(alphaAt(*pic, 10, 10), 0) << "the box's corner is outside the circle";
    const Box filled = inkBox(*pic);
    EXPECT_GE(filled.left, 10);
    EXPECT_LE(filled.right, 29);
    EXPECT_GE(filled.top, 10);
    EXPECT_LE(filled.bottom, 29);

    g.ForeColor = RGB(0, 0, 0);
    g.DrawOval(35, 35, 20, 20);
    EXPECT_EQ(alphaAt(*pic, 45, 45), 0) << "an outline leaves the middle empty";
    EXPECT_GT(alphaAt(*pic, 45, 35), 100) << "top of the outline";
    EXPECT_GT(alphaAt(*pic, 35, 45), 100) << "left of the outline";
    // The scan starts at 32, which leaves out the filled circle ending at 29 so that only the
    // outline is measured.
    const Box outline = inkBox(*pic, 32, 32);
    EXPECT_GE(outline.left, 35);
    EXPECT_LE(outline.right, 54);
    EXPECT_GE(outline.top, 35);
    EXPECT_LE(outline.bottom, 54);
}

// An outline whose pen reaches the middle of the box covers all of it: the shape is drawn filled.
TEST(Graphics, OutlinesWithAPenAsWideAsHalfTheBoxFillIt) {
    struct Case {
        const char* shape;
        int pen, width, height;
    };
    // In each case the pen equals half the box's shorter side: 5 for 10 x 20 and 9 for 30 x 18.
    // That is the point where the outline must match the filled shape.
    for (const Case& c :
         {Case{"rect", 5, 10, 20}, Case{"rect", 9, 30, 18}, Case{"oval", 5, 10, 20}, Case{"oval", 9, 30, 18}}) {
        auto drawn = Picture::New(40, 30);
        auto filled = Picture::New(40, 30);
        for (auto* pic : {drawn.get(), filled.get()})
            pic->graphics().ForeColor = RGB(0, 0, 255);
        drawn->graphics().PenWidth = c.pen;
        if (std::string(c.shape) == "rect") {
            drawn->graphics().DrawRect(4, 5, c.width, c.height);
            filled->graphics().FillRect(4, 5, c.width, c.height);
        } else {
            drawn->graphics().DrawOval(4, 5, c.width, c.height);
            filled->graphics().FillOval(4, 5, c.width, c.height);
        }
        // Equal PNG data means the drawn and filled pictures match pixel for pixel.
        EXPECT_EQ(drawn->toPNGData(), filled->toPNGData()) << c.shape << " pen " << c.pen;
    }
}

// A polygon is a flat vector of ints: element 0, then x,y pairs. With x 30 and y 30, the
// triangle's apex is 30,17 and its base runs along y 43 from x 17 to 43.
TEST(Graphics, PolygonsIgnoreElementZero) {
    // The marker triangle: element 0, then (x-13, y+13), (x, y-13), (x+13, y+13), closing on the first.
    auto triangle = [](int first, int x, int y) {
        // The last pair repeats the first point, which closes the triangle.
        return std::vector<int>{first, x - 13, y + 13, x, y - 13, x + 13, y + 13, x - 13, y + 13};
    };
    auto a = Picture::New(60, 60);
    auto b = Picture::New(60, 60);
    a->graphics().ForeColor = RGB(0, 255, 0);
    b->graphics().ForeColor = RGB(0, 255, 0);
    // The two fills differ only in element 0 (0 versus 4711), so equal pixels show that element 0
    // takes no part in the shape.
    a->graphics().FillPolygon(triangle(0, 30, 30));
    b->graphics().FillPolygon(triangle(4711, 30, 30));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(a->pixel(x, y), b->pixel(x, y)) << x << "," << y;
    EXPECT_EQ(a->pixel(30, 35), 0xFF00FF00u) << "inside";
    EXPECT_EQ(alphaAt(*a, 20, 20), 0) << "outside, beside the apex";
    const Box box = inkBox(*a);
    EXPECT_GE(box.left, 17);
    EXPECT_LE(box.right, 43);
    EXPECT_GE(box.top, 17);
    EXPECT_LE(box.bottom, 43);

    auto outline = Picture::New(60, 60);
    outline->graphics().DrawPolygon(triangle(-1, 30, 30));
    EXPECT_EQ(alphaAt(*outline, 30, 35), 0) << "an outline leaves the inside empty";
    EXPECT_GT(alphaAt(*outline, 30, 43), 100) << "the base";

    // Too few points, or a lone trailing value, draw nothing and do not fail.
    auto none = Picture::New(20, 20);
    // The empty vector and {0} hold no points, the five-element vector holds only two points, and
    // {0, 5} holds a lone coordinate. None of them may draw or fail.
    none->graphics().FillPolygon({});
    none->graphics().FillPolygon({0});
    none->graphics().FillPolygon({0, 1, 1, 10, 10});
    none->graphics().DrawPolygon({0, 5});
    EXPECT_TRUE(inkBox(*none).empty());
    // After element 0, the coordinates are the triangle's eight plus one extra 59. The unpaired
    // value is dropped and the triangle is still filled.
    auto odd = Picture::New(60, 60);
    std::vector<int> withTrailing = triangle(0, 30, 30);
    withTrailing.push_back(59);
    odd->graphics().ForeColor = RGB(0, 255, 0);
    odd->graphics().FillPolygon(withTrailing);
    EXPECT_EQ(odd->pixel(30, 35), 0xFF00FF00u);
}

// DrawPicture composites the source over the canvas by its alpha. A transparent source pixel keeps
// the red ground, and an opaque one replaces it.
TEST(Graphics, DrawPictureCompositesTransparency) {
    auto canvas = solid(10, 10, RGB(255, 0, 0));
    auto over = Picture::New(4, 4); // transparent, with one opaque and one half-transparent pixel
    over->setPixel(1, 1, kBlue);
    // Blue at half alpha over red should give roughly 127 red and 128 blue at full alpha, which
    // the checks below allow within 2.
    over->setPixel(2, 2, 0x800000FF);
    canvas->graphics().DrawPicture(*over, 3, 3);
    EXPECT_EQ(canvas->pixel(3, 3), kRed) << "transparent source leaves the ground";
    EXPECT_EQ(canvas->pixel(4, 4), kBlue);
    const uint32_t mixed = canvas->pixel(5, 5);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_NEAR(int((mixed >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(int(mixed & 0xFF), 128, 2);
}

// DrawPicture takes a destination rectangle and then a source rectangle, and scales the source to
// the destination. Parts of the source rectangle outside the source picture are dropped, and the
// scale of the rest is kept.
TEST(Graphics, DrawPictureScalesAndClipsTheSourceRectangle) {
    // A 10 x 6 source: left half red, right half blue.
    auto source = solid(10, 6, RGB(255, 0, 0));
    source->graphics().ForeColor = RGB(0, 0, 255);
    source->graphics().FillRect(5, 0, 5, 6);

    struct Case {
        const char* name;
        int dx, dy, dw, dh, sx, sy, sw, sh;
        std::vector<std::tuple<int, int, uint32_t>> expected; // x, y, pixel
        Box ink;
    };
    // In "part of the source", source x 4..5 and y 1..2 give one red and one blue column, doubled
    // to 0..1 red and 2..3 blue. In "starts before", source x -5..4 maps 1:1, so only source
    // columns 0..4 land, at x 5..9. The last two cases expect an empty Box, matching the sentinel
    // edges.
    const std::vector<Case> cases = {
        {"natural size",
         2,
         1,
         10,
         6,
         0,
         0,
         10,
         6,
         {{2, 1, kRed}, {6, 6, kRed}, {7, 1, kBlue}, {11, 6, kBlue}},
         {2, 1, 11, 6}},
        {"doubled",
         0,
         0,
         20,
         12,
         0,
         0,
         10,
         6,
         {{0, 0, kRed}, {8, 11, kRed}, {11, 0, kBlue}, {19, 11, kBlue}},
         {0, 0, 19, 11}},
        {"part of the source",
         0,
         0,
         4,
         4,
         4,
         1,
         2,
         2,
         {{0, 0, kRed}, {0, 3, kRed}, {3, 0, kBlue}, {3, 3, kBlue}},
         {0, 0, 3, 3}},
        // Unscaled, beyond the right and bottom edges: the part inside is copied 1:1, the rest left alone.
        {"beyond, unscaled",
         5,
         2,
         30,
         20,
         0,
         0,
         30,
         20,
         {{5, 2, kRed}, {14, 7, kBlue}, {15, 7, kClear}, {5, 8, kClear}},
         {5, 2, 14, 7}},
        // Beyond, at twice the scale: the inside part is drawn at that scale.
        {"beyond, doubled",
         0,
         0,
         60,
         40,
         0,
         0,
         30,
         20,
         {{0, 0, kRed}, {19, 11, kBlue}, {20, 0, kClear}, {0, 12, kClear}},
         {0, 0, 19, 11}},
        // A rectangle that starts before the picture.
        {"starts before", 0, 0, 10, 6, -5, 0, 10, 6, {{4, 0, kClear}, {5, 0, kRed}, {9, 5, kRed}}, {5, 0, 9, 5}},
        {"outside entirely", 0, 0, 10, 6, 20, 20, 5, 5, {}, {}},
        {"empty source", 0, 0, 10, 6, 0, 0, 0, 6, {}, {}},
    };
    for (const Case& c : cases) {
        auto canvas = Picture::New(40, 30);
        canvas->graphics().DrawPicture(*source, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh);
        for (const auto& [x, y, want] : c.expected)
            EXPECT_EQ(canvas->pixel(x, y), want) << c.name << " at " << x << "," << y;
        const Box b = inkBox(*canvas);
        // An empty expected Box compares as INT32_MAX and -1 on each side, which is exactly what
        // inkBox returns for an untouched canvas.
        EXPECT_EQ(b.left, c.ink.left) << c.name;
        EXPECT_EQ(b.top, c.ink.top) << c.name;
        EXPECT_EQ(b.right, c.ink.right) << c.name;
        EXPECT_EQ(b.bottom, c.ink.bottom) << c.name;
    }
}

// Copying columns one pixel at a time, unscaled, must reproduce each exactly with no mixing of red
// and blue neighbours.
TEST(Graphics, UnscaledCopiesDoNotBlendNeighbours) {
    // Alternating columns: any smoothing of a one-pixel copy would mix them.
    auto stripes = Picture::New(6, 3);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            stripes->setPixel(x, y, x % 2 ? kBlue : kRed);
    auto canvas = Picture::New(6, 3);
    for (int x = 0; x < 6; ++x)
        canvas->graphics().DrawPicture(*stripes, x, 0, 1, 3, x, 0, 1, 3);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(canvas->pixel(x, 1), x % 2 ? kBlue : kRed) << x;
}

// The same picture is both source and target. Columns 0..1 must arrive at 2..3 as red and blue.
TEST(Graphics, DrawingAPictureOntoItselfReadsTheOldPixels) {
    auto pic = Picture::New(4, 1);
    pic->setPixel(0, 0, kRed);
    pic->setPixel(1, 0, kBlue);
    pic->graphics().DrawPicture(*pic, 2, 0, 2, 1, 0, 0, 2, 1);
    EXPECT_EQ(pic->pixel(2, 0), kRed);
    EXPECT_EQ(pic->pixel(3, 0), kBlue);
}

// Color's fourth argument is alpha. Black at 128 over white must blend to about 127 per channel
// and stay fully opaque, and pixels outside the rectangle stay white.
TEST(Graphics, ColoursWithAlphaBlendOverTheGround) {
    auto pic = solid(4, 4, RGB(255, 255, 255));
    pic->graphics().ForeColor = Color(0, 0, 0, 128);
    pic->graphics().FillRect(0, 0, 2, 2);
    const uint32_t p = pic->pixel(0, 0);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);
    EXPECT_EQ(pic->pixel(3, 3), 0xFFFFFFFFu);
}

// A picture reports a single page (first and last are 1), and NextPage must leave its pixels as
// they were.
TEST(Graphics, PagesDoNothingOnAPicture) {
    auto pic = solid(3, 3, RGB(255, 0, 0));
    Graphics& g = pic->graphics();
    EXPECT_EQ(g.FirstPage, 1);
    EXPECT_EQ(g.LastPage, 1);
    g.NextPage();
    EXPECT_EQ(pic->pixel(1, 1), kRed);
}
