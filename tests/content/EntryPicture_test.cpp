/*
 * Checks how ListItem::GetPicture composes an entry's picture: a 1000 by 600 background centred on
 * a canvas a third wider, markers for the entry's points shifted by the same offset, a point's or
 * chart's own picture in the ear region, and a frequency-zone overlay on anterior views, with
 * views 1 and 2 mirroring the whole canvas. The fixture loads a small text database and two image
 * databases whose backgrounds carry a coloured left strip, so a test can tell where and which way
 * each was drawn. Pictures are probed by single pixels whose coordinates follow from the canvas
 * offset of 166 and the mirror that maps x to 1332 minus x.
 */
#include <gtest/gtest.h>

#include "content/EntryPicture.h"
#include "content/ListItem.h"
#include "tests/content/ContentFixture.h"

using namespace contenttest;

namespace {

// The anterior and posterior backgrounds differ in both fill and edge, so one probed pixel tells
// which background was drawn.
const Color kAntFill(230, 200, 200);
const Color kAntEdge(120, 0, 0); // the background's first ten columns, to see where it stands
const Color kPostFill(200, 200, 230);
const Color kPostEdge(0, 0, 120);
const Color kZone(255, 255, 0);
const Color kPointPicture(255, 0, 255);
const Color kChartLeft(0, 255, 255);
const Color kChartRight(128, 0, 128);
// Exact 32-bit ARGB values compared against pixel() results; kBlack is also the colour expected of
// the guide drawn while Shift is down.
const uint32_t kWhite = 0xFFFFFFFFu;
const uint32_t kBlack = 0xFF000000u;
const uint32_t kCircle = 0xFF0000FFu; // marker fills of point types 1 and 3
const uint32_t kSquare = 0xFFFF7100u;

// The edge strip covers x 0 to 9 of the 1000 columns; after centring it sits at canvas x 166 to
// 175, and mirroring moves it to 1157 to 1166.
PicturePtr background(const Color& fill, const Color& edge) {
    auto p = solid(1000, 600, fill);
    p->graphics().ForeColor = edge;
    p->graphics().FillRect(0, 0, 10, 600);
    return p;
}

// Point 1 is anterior on background 1, point 2 posterior on background 2, point 3 carries picture
// 50. Chart 1 names pictures 70 to 73, which neither image database holds, so it is drawn from
// background and points; chart 2 names 60 and 61, which exist. Protocol 2 holds point 1 as a
// secondary point.
const char* const kContent = R"SQL(
INSERT INTO PointInfo (id, name, x_coord, y_coord, point_type, image_id, is_posterior, background_id) VALUES
    (1, 'Front', 100, 300, 1, 0, 0, 1),
    (2, 'Back (Posterior)', 200, 300, 3, 0, 1, 2),
    (3, 'Pictured', 500, 300, 4, 50, 0, 1);
INSERT INTO ChartInfo (id, name, ant_left_image_id, ant_right_image_id, post_left_image_id, post_right_image_id) VALUES
    (1, 'Both sides', 70, 71, 72, 73),
    (2, 'Own pictures', 60, 61, 0, 0);
INSERT INTO ChartToPoint (chart_id, point_id) VALUES (1, 1), (1, 2), (2, 1), (2, 2);
INSERT INTO ProtocolInfo (id, name) VALUES (1, 'Both sides'), (2, 'Secondary');
INSERT INTO ProtocolToPoint (protocol_id, point_id, isSecondary) VALUES (1, 1, 0), (1, 2, 0), (2, 1, 1);
)SQL";

class EntryPictureTest : public ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        useText(kContent);
        // The first list goes to the background table and the second to the image table, as the
        // UPDATE statements further down show; background 3 is the zone overlay with a 50 by 50
        // block at 400, 300.
        app.imgDB = makeImageDatabase(dir.file("hinh.dat"),
                                      {{1, "Ant", background(kAntFill, kAntEdge)},
                                       {2, "Post", background(kPostFill, kPostEdge)},
                                       {3, "Frequency Zones", block(1000, 600, 400, 300, 50, 50, kZone)}},
                                      {{50, "point50", block(10, 6, 0, 0, 1, 1, kPointPicture)},
                                       {61, "chart61", block(10, 6, 0, 0, 1, 1, kChartRight)}});
        // The left picture of the own-picture chart is a localised one.
        app.imgDBLocalized = makeImageDatabase(dir.file("hinh-en.dat"), {{4, "Legend", solid(20, 10, kZone)}},
                                               {{60, "chart60", block(10, 6, 0, 0, 1, 1, kChartLeft)}});
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without both
        // databases.
        ASSERT_TRUE(app.imgDB && app.imgDBLocalized);
    }

    // Builds a throwaway entry on the given view and returns its composed picture; only headers
    // are bold, as the list builder makes them.
    PicturePtr picture(const std::string& type, int32_t id, int32_t view, const std::string& name = "  Entry") {
        ListItem item;
        item.Name = name;
        item.ItemType = type;
        item.ID = id;
        item.IsBold = type == "Header";
        item.CurrPicture = view;
        auto p = item.GetPicture(true);
        // The composer never changes the entry.
        EXPECT_EQ(item.CurrPicture, view);
        EXPECT_EQ(item.Name, name);
        return p;
    }
    // Scaled pictures are smoothed: a channel may be off by a little.
    static bool near(uint32_t actual, const Color& c) {
        // All four bytes, alpha included, must lie within 8 of the expected; a byte 9 away fails.
        const uint32_t expected = argb(c);
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
            if (a - e > 8 || e - a > 8)
                return false;
        }
        return true;
    }
    // False for a null picture or differing sizes; otherwise compares every column of every third
    // row, starting at row 0.
    static bool samePixels(const PicturePtr& a, const PicturePtr& b) {
        if (!a || !b || a->Width() != b->Width() || a->Height() != b->Height())
            return false;
        for (int y = 0; y < a->Height(); y += 3)
            for (int x = 0; x < a->Width(); ++x)
                if (a->pixel(x, y) != b->pixel(x, y))
                    return false;
        return true;
    }
};

} // namespace

TEST(EntryPicture, GeometryOfTheWidenedCanvas) {
    // The values match truncation: 1000 times 1.3333 is 1333.3, giving 1333, and the offset is
    // (1333 − 1000) / 2 = 166 in integer division.
    EXPECT_EQ(EntryPicture::canvasWidth(1000), 1333);
    EXPECT_EQ(EntryPicture::xOffset(1333, 1000), 166);
    // 1.3333, not 4/3: 3000 gives 3999, not 4000.
    EXPECT_EQ(EntryPicture::canvasWidth(3000), 3999);
    // Width 1 gives 1.3333, truncated to 1, and with no spare room the offset is 0.
    EXPECT_EQ(EntryPicture::canvasWidth(1), 1);
    EXPECT_EQ(EntryPicture::xOffset(1, 1), 0);
}

TEST(EntryPicture, LabelLeavesOutPosteriorAndKeepsTheBlank) {
    // The parenthesised word goes whatever its case and wherever it stands, while the blank before
    // it is kept.
    EXPECT_EQ(EntryPicture::labelOf("Shen Men (Posterior)"), "Shen Men ");
    EXPECT_EQ(EntryPicture::labelOf("(posterior)Kidney"), "Kidney");
    EXPECT_EQ(EntryPicture::labelOf("Heart"), "Heart");
}

TEST_F(EntryPictureTest, BackgroundCentredAndPointsShiftedByTheOffset) {
    auto p = picture("Points", 1, 0);
    ASSERT_TRUE(p);
    // Only the width grows; the canvas keeps the background's height of 600.
    EXPECT_EQ(p->Width(), 1333);
    EXPECT_EQ(p->Height(), 600);
    EXPECT_EQ(p->Depth(), 32);
    // Column 165 is the last one left of the background, 166 its first (the edge strip), 1165 its
    // last and 1166 the first beyond it.
    EXPECT_EQ(p->pixel(165, 10), kWhite);
    EXPECT_EQ(p->pixel(166, 10), argb(kAntEdge));
    EXPECT_EQ(p->pixel(1165, 10), argb(kAntFill));
    EXPECT_EQ(p->pixel(1166, 10), kWhite);
    // Point 1 stands at x 100, y 300 in background coordinates, so its marker is at 100 + 166 =
    // 266.
    EXPECT_EQ(p->pixel(266, 300), kCircle);

    // View 3: the posterior background unmirrored, the point at its x plus the offset.
    p = picture("Points", 2, 3);
    EXPECT_EQ(p->pixel(166, 10), argb(kPostEdge));
    // Point 2's x of 200 plus the offset of 166 gives 366.
    EXPECT_EQ(p->pixel(366, 300), kSquare);

    // The other ears are mirrors, the points' x mirrored with them.
    p = picture("Points", 1, 1);
    // Mirroring maps x to 1332 − x: the background's columns 166 to 1165 move to 167 to 1166, so
    // 166 turns white.
    EXPECT_EQ(p->pixel(1166, 10), argb(kAntEdge));
    EXPECT_EQ(p->pixel(167, 10), argb(kAntFill));
    EXPECT_EQ(p->pixel(166, 10), kWhite);
    // The marker drawn at 266 unmirrored is found at 1067, that is 1333 − 266; likewise 366
    // becomes 967 below.
    EXPECT_EQ(p->pixel(1067, 300), kCircle);
    p = picture("Points", 2, 2);
    EXPECT_EQ(p->pixel(1166, 10), argb(kPostEdge));
    EXPECT_EQ(p->pixel(967, 300), kSquare);
}

TEST_F(EntryPictureTest, MirroredViewIsTheMirrorOfTheBackgroundAndOverlay) {
    app.overlay.overlayFreqZones = true;
    ListItem item;
    auto left = picture("Charts", 99, 0); // no ChartInfo row: background and overlay only
    auto right = picture("Charts", 99, 1);
    // The item is used only for FlipHorizontal; view 1 must equal view 0 flipped and view 2 view 3
    // flipped, overlay included.
    EXPECT_TRUE(samePixels(item.FlipHorizontal(left), right));
    auto postRight = picture("Charts", 99, 3);
    auto postLeft = picture("Charts", 99, 2);
    EXPECT_TRUE(samePixels(item.FlipHorizontal(postRight), postLeft));
}

TEST_F(EntryPictureTest, OverlayOnlyOnAnteriorViewsWhateverItsType) {
    app.overlay.overlayFreqZones = true;
    struct Case {
        std::string type;
        int32_t id;
        int32_t view;
        int zoneX; // -1: no zone anywhere
    };
    // The zone block at background x 400 to 449, shifted by 166, covers 566 to 615, so 586 falls
    // in it; 746 = 1332 − 586 is the same spot after mirroring.
    const std::vector<Case> cases = {
        {"Points", 1, 0, 586},
        {"Points", 1, 1, 746},
        {"Points", 2, 2, -1},
        {"Points", 2, 3, -1},
        {"Charts", 1, 0, 586},
        {"Charts", 1, 1, 746},
        {"Charts", 1, 2, -1},
        {"Charts", 1, 3, -1},
        {"Protocols", 1, 0, 586},
        {"Protocols", 1, 3, -1},
        // A chart drawn from its own pictures shows its own zones, never the overlay's.
        {"Charts", 2, 0, -1},
        {"Charts", 2, 1, -1},
        {"Charts", 99, 0, 586},
        // No view chosen yet: the posterior background, unmirrored, with the overlay.
        {"Protocols", 1, -1, 586},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.id) + " view " + std::to_string(c.view));
        auto p = picture(c.type, c.id, c.view);
        ASSERT_TRUE(p);
        // Each probe must be zone-coloured exactly when the case names that column, so a zone in
        // the wrong place or on a posterior view fails.
        EXPECT_EQ(p->pixel(586, 320) == argb(kZone), c.zoneX == 586);
        EXPECT_EQ(p->pixel(746, 320) == argb(kZone), c.zoneX == 746);
    }
    // Its page leaves out the overlay's legend too.
    for (const auto& [id, legend] : std::vector<std::pair<int32_t, bool>>{{1, true}, {2, false}}) {
        // entry() from the fixture gives the page, and its text is searched for the FREQUENCIES
        // key: chart 1 has it, chart 2, drawn from its own pictures, does not.
        EXPECT_EQ(entry("Charts", id, 0).GetText().find("FREQUENCIES") != std::string::npos, legend) << id;
    }
    // With the frequency zones on, chart 1's picture under overlay type 2 must equal its picture
    // under type 0.
    app.overlay.currOverlayType = 2;
    auto laser = picture("Charts", 1, 0);
    app.overlay.currOverlayType = 0;
    EXPECT_TRUE(samePixels(laser, picture("Charts", 1, 0)));
    // With the zones off, the zone's spot shows the anterior fill.
    app.overlay.overlayFreqZones = false;
    EXPECT_EQ(picture("Points", 1, 0)->pixel(586, 320), argb(kAntFill));
}

TEST_F(EntryPictureTest, ProtocolShowsThePointsOfItsViewsSide) {
    struct Case {
        int32_t view;
        int frontX, backX; // where each point's marker stands, -1 when it is not drawn
    };
    // Views 0 and 1 show only the anterior point 1, views 2 and 3 only the posterior point 2, and
    // view −1 places the front marker as view 0 does.
    const std::vector<Case> cases = {{0, 266, -1}, {1, 1067, -1}, {2, -1, 967}, {3, -1, 366}, {-1, 266, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        auto p = picture("Protocols", 1, c.view);
        ASSERT_TRUE(p);
        for (int x : {266, 1067})
            EXPECT_EQ(p->pixel(x, 300) == kCircle, x == c.frontX) << x;
        for (int x : {366, 967})
            EXPECT_EQ(p->pixel(x, 300) == kSquare, x == c.backX) << x;
    }
}

TEST_F(EntryPictureTest, ChartShowsAllItsPointsInEveryView) {
    // Chart 1 holds both points, so both markers appear in every view: at 266 and 366 in views 0
    // and 3, at their mirrored places 1067 and 967 in views 1 and 2.
    const std::vector<std::tuple<int32_t, int, int>> cases = {
        {0, 266, 366}, {1, 1067, 967}, {2, 1067, 967}, {3, 266, 366}};
    for (const auto& [view, frontX, backX] : cases) {
        SCOPED_TRACE(view);
        auto p = picture("Charts", 1, view);
        EXPECT_EQ(p->pixel(frontX, 300), kCircle);
        EXPECT_EQ(p->pixel(backX, 300), kSquare);
    }
}

TEST_F(EntryPictureTest, SecondaryPointIsWhiteOnItsProtocolOnly) {
    // Point 1 is secondary on protocol 2 only, so there its marker is white instead of the type-1
    // fill.
    EXPECT_EQ(picture("Protocols", 2, 0)->pixel(266, 300), kWhite);
    EXPECT_EQ(picture("Protocols", 1, 0)->pixel(266, 300), kCircle);
}

TEST_F(EntryPictureTest, PointPictureFillsTheEarRegionWithoutMarker) {
    auto p = picture("Points", 3, 0);
    // The 10 x 6 picture's first pixel scaled into the 1001 x 600 region: about 100 x 100.
    EXPECT_TRUE(near(p->pixel(200, 50), kPointPicture));
    // (200, 50) lies inside the first scaled pixel, the ear region starting right of column 100;
    // (300, 150) lies past it, where the background fill still shows.
    EXPECT_EQ(p->pixel(300, 150), argb(kAntFill));
    // Point 3 has its own picture, so no marker stands at its place, 500 + 166 = 666.
    EXPECT_EQ(p->pixel(666, 300), argb(kAntFill));
    // Mirrored with the canvas in view 1.
    p = picture("Points", 3, 1);
    // 1332 − 200 = 1132 is the mirror of the probe above.
    EXPECT_TRUE(near(p->pixel(1332 - 200, 50), kPointPicture));
}

TEST_F(EntryPictureTest, ChartWithItsOwnPictures) {
    // Chart 2 names its own pictures, 60 from the localised database and 61 from the main one, so
    // its points get no markers.
    auto p = picture("Charts", 2, 0);
    EXPECT_TRUE(near(p->pixel(200, 50), kChartLeft));
    EXPECT_NE(p->pixel(266, 300), kCircle);
    // View 1: its own picture, unmirrored, over the mirrored background.
    p = picture("Charts", 2, 1);
    EXPECT_TRUE(near(p->pixel(200, 50), kChartRight));
    // 1160 lies in the mirrored edge strip, 1157 to 1166, so the background was mirrored beneath
    // the unmirrored picture.
    EXPECT_EQ(p->pixel(1160, 300), argb(kAntEdge));
    EXPECT_NE(p->pixel(1067, 300), kCircle);
    // Posterior views: the background alone.
    for (int32_t view : {2, 3}) {
        SCOPED_TRACE(view);
        p = picture("Charts", 2, view);
        // Chart 2 has no posterior picture ids, so these views show the posterior fill at the spot
        // its own picture takes in the anterior views.
        EXPECT_EQ(p->pixel(200, 50), argb(kPostFill));
        EXPECT_NE(p->pixel(366, 300), kSquare);
        EXPECT_NE(p->pixel(967, 300), kSquare);
    }
}

TEST_F(EntryPictureTest, HeadersAndTheInformationPage) {
    // Whatever the view and overlay, the Information header gets the 20-pixel-wide Legend picture
    // from the localised database, and any other header gets no picture.
    for (int32_t view : {-1, 0, 1, 2, 3}) {
        for (bool overlay : {false, true}) {
            SCOPED_TRACE(std::to_string(view) + (overlay ? " overlay" : ""));
            app.overlay.overlayFreqZones = overlay;
            auto legend = picture("Header", 0, view, "Information");
            ASSERT_TRUE(legend);
            EXPECT_EQ(legend->Width(), 20);
            EXPECT_EQ(picture("Header", 0, view, "Charts"), nullptr);
        }
    }
}

// A picture that the content names but whose bytes do not decode stands as a plain frame: a point's
// own picture in the ear region, a background or the information page's picture as a whole.
TEST_F(EntryPictureTest, PicturesThatDoNotDecodeAreDrawnAsAMissingFrame) {
    // The light grey that a picture whose bytes do not decode is drawn as.
    const uint32_t frame = argb(Color(245, 245, 245));
    // Only point 3's own picture is damaged; its background still decodes.
    ASSERT_TRUE(app.imgDB->Execute("UPDATE image SET image = 'not a picture' WHERE id = 50", {}));
    auto p = picture("Points", 3, 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixel(200, 50), frame);
    EXPECT_EQ(p->pixel(100, 50), kWhite); // beside the ear region, as always

    // A PNG signature and nothing after it.
    ASSERT_TRUE(app.imgDB->Execute("UPDATE background SET image = ?1 WHERE file_name = 'Ant'",
                                   {SQLBlob{std::string("\x89PNG\r\n\x1a\n", 8)}}));
    app.AnteriorBGImage = nullptr; // kept from the point above
    for (const auto& [type, id] :
         std::vector<std::pair<std::string, int32_t>>{{"Charts", 1}, {"Protocols", 1}, {"Points", 1}}) {
        SCOPED_TRACE(type);
        p = picture(type, id, 0);
        ASSERT_TRUE(p);
        // (20, 20) is left of the background's place at 166, so the frame spans the whole canvas,
        // top to bottom.
        EXPECT_EQ(p->pixel(20, 20), frame);
        EXPECT_EQ(p->pixel(p->Width() / 2, p->Height() - 20), frame);
    }
    EXPECT_EQ(picture("Charts", 1, 2)->pixel(200, 50), argb(kPostFill)); // the other background is sound

    ASSERT_TRUE(
        app.imgDBLocalized->Execute("UPDATE background SET image = 'not a picture' WHERE file_name = 'Legend'", {}));
    // The Information header's picture is the localised Legend background, now undecodable.
    p = picture("Header", 0, -1, "Information");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->pixel(20, 20), frame);
}

TEST_F(EntryPictureTest, ShiftDrawsTheGuideOnChartsAndProtocolsOnly) {
    // The Shift state is shared by every test, so it is set back to 0 at the end.
    Desktop::setShiftKeyDown(1);
    for (const auto& [type, id] :
         std::vector<std::pair<std::string, int32_t>>{{"Charts", 1}, {"Protocols", 1}, {"Charts", 2}}) {
        SCOPED_TRACE(type + std::to_string(id));
        auto p = picture(type, id, 0);
        // The guide draws black along the canvas's right and bottom edges, 1332 and 599 being its
        // last column and row.
        EXPECT_EQ(p->pixel(1332, 599), kBlack);
        EXPECT_EQ(p->pixel(1332, 450), kBlack);
        EXPECT_EQ(p->pixel(600, 599), kBlack);
    }
    // Without a layout the origin stays at 0, 0: the grey lines run along the top and left edges.
    auto own = picture("Charts", 2, 0);
    EXPECT_EQ(own->pixel(0, 300), 0xFF646464u);
    EXPECT_EQ(own->pixel(600, 0), 0xFF646464u);
    // Points get no guide even with Shift down.
    EXPECT_EQ(picture("Points", 1, 0)->pixel(0, 0), kWhite);
    Desktop::setShiftKeyDown(0);
    // With Shift up again, the chart's corner is plain white.
    EXPECT_EQ(picture("Charts", 1, 0)->pixel(0, 0), kWhite);
}
