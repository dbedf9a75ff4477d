/*
 * Tests ListItem's defaults, its per-view tests, its horizontal mirror, and the entries
 * EntryList::addListItems builds from info-table rows. The mirror is checked three ways: pixel by
 * pixel against the source reversed in x, against a reference made of one-column DrawPicture
 * copies, and for source depth and null input. The list test builds a text database, feeds record
 * sets of charts, points and a reduced protocol query into one vector, and compares each entry's
 * name, type, id, four picture ids, starting view and boldness.
 */
#include <gtest/gtest.h>

#include <random>

#include "content/EntryList.h"
#include "content/ListItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "tests/content/ContentFixture.h"

using namespace contenttest;

TEST(ListItem, NewEntryHasNoViewAndIsVisible) {
    ListItem item;
    EXPECT_EQ(item.Name, "");
    EXPECT_EQ(item.ItemType, "");
    EXPECT_EQ(item.ID, 0);
    EXPECT_FALSE(item.IsBold);
    // −1 means no view is chosen; PictureIDs holds one id per view, 0 meaning none.
    EXPECT_EQ(item.CurrPicture, -1);
    EXPECT_TRUE(item.IsVisible);
    EXPECT_FALSE(item.IsNameMatch);
    EXPECT_EQ(item.PictureIDs, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_FALSE(item.HasAntLeft() || item.HasAntRight() || item.HasPostLeft() || item.HasPostRight());
}

TEST(ListItem, ViewTestsFollowPictureIds) {
    ListItem item;
    // One nonzero id at a time must make exactly the matching test true, in the order ant left,
    // ant right, post left, post right.
    for (int view = 0; view < 4; ++view) {
        SCOPED_TRACE(view);
        item.PictureIDs = {0, 0, 0, 0};
        item.PictureIDs[size_t(view)] = 7;
        const bool has[4] = {item.HasAntLeft(), item.HasAntRight(), item.HasPostLeft(), item.HasPostRight()};
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(has[v], v == view);
    }
}

namespace {
// Alpha is forced to 0xFF and the colour comes from a Mersenne Twister seeded with seed, so equal
// seeds give equal pictures.
PicturePtr noisy(int w, int h, unsigned seed) {
    auto p = Picture::New(w, h, 32);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return p;
}
} // namespace

TEST(ListItem, MirrorIsExactAndUndoesItself) {
    ListItem item;
    // Widths 1 and 2 cover a lone column and a single swap.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 5}, {2, 3}, {37, 11}}) {
        SCOPED_TRACE(w);
        auto source = noisy(w, h, unsigned(w));
        // mirror(x, y) must equal source(w − 1 − x, y); for w 37, column 0 takes column 36.
        auto mirror = item.FlipHorizontal(source);
        ASSERT_TRUE(mirror);
        ASSERT_EQ(mirror->Width(), w);
        ASSERT_EQ(mirror->Height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(mirror->pixel(x, y), source->pixel(w - 1 - x, y)) << x << "," << y;
        // Mirroring twice must restore every pixel.
        auto back = item.FlipHorizontal(mirror);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(back->pixel(x, y), source->pixel(x, y)) << x << "," << y;
        // The source is left as it was.
        EXPECT_EQ(source->pixel(0, 0), noisy(w, h, unsigned(w))->pixel(0, 0));
    }
}

namespace {
// The mirror as it was first drawn: one unscaled copy per pixel column onto a new transparent
// picture. The one-call mirror must give exactly these pixels.
PicturePtr columnCopy(const Picture& source) {
    // Column i of the source is drawn, unscaled, into column w − 1 − i of a new 32-bit picture;
    // for w 23, column 0 goes to 22.
    const int w = source.Width();
    const int h = source.Height();
    auto mirror = Picture::New(w, h, 32);
    Graphics& g = mirror->graphics();
    for (int i = 0; i < w; ++i)
        g.DrawPicture(source, i, 0, 1, h, w - 1 - i, 0, 1, h);
    return mirror;
}

// Unlike noisy, all 32 bits are random, so alpha takes any value and blending is exercised.
PicturePtr translucent(int w, int h, unsigned seed) {
    auto p = Picture::New(w, h, 32);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->setPixel(x, y, uint32_t(random()));
    return p;
}
} // namespace

TEST(ListItem, MirrorGivesThePixelsOfTheColumnCopy) {
    ListItem item;
    struct Case {
        const char* what;
        PicturePtr source;
    };
    // A 24-bit picture with a five-column stripe covers a source without alpha.
    auto opaque = Picture::New(23, 7, 24);
    opaque->graphics().ForeColor = Color(200, 30, 90);
    opaque->graphics().FillRect(0, 0, 5, 7);
    const std::vector<Case> cases = {
        {"noisy opaque", noisy(64, 9, 3)},    {"translucent, every alpha", translucent(31, 17, 4)},
        {"one column", translucent(1, 6, 5)}, {"opaque depth", opaque},
        {"entry-sized", noisy(700, 40, 6)},
    };
    // Width, height, depth and every pixel must match the reference, partly transparent pixels
    // included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto expected = columnCopy(*c.source);
        auto mirror = item.FlipHorizontal(c.source);
        ASSERT_TRUE(mirror && expected);
        ASSERT_EQ(mirror->Width(), expected->Width());
        ASSERT_EQ(mirror->Height(), expected->Height());
        EXPECT_EQ(mirror->Depth(), expected->Depth());
        for (int y = 0; y < mirror->Height(); ++y)
            for (int x = 0; x < mirror->Width(); ++x)
                ASSERT_EQ(mirror->pixel(x, y), expected->pixel(x, y)) << x << "," << y;
    }
}

TEST(ListItem, MirrorGivesA32BitPictureOfAnyDepthAndNoneForNone) {
    ListItem item;
    // Sources of 8, 24 and 32 bits all give a 32-bit mirror of the same size.
    for (int depth : {8, 24, 32}) {
        SCOPED_TRACE(depth);
        auto source = Picture::New(9, 4, depth);
        auto mirror = item.FlipHorizontal(source);
        ASSERT_TRUE(mirror);
        EXPECT_EQ(mirror->Depth(), 32);
        EXPECT_EQ(mirror->Width(), 9);
        EXPECT_EQ(mirror->Height(), 4);
    }
    EXPECT_EQ(item.FlipHorizontal(nullptr), nullptr);
}

// The list's entries as the main window builds them from the info tables.
TEST(EntryList, RowsGiveTheirViewsAndStartingView) {
    // The charts cover every mix of view ids: both anterior, both posterior, none, and mixed; the
    // points vary image_id and background_id.
    TempDir dir;
    auto db = makeTextDatabase(
        dir.file("tu.dat"),
        "INSERT INTO ChartInfo (id, name, ant_left_image_id, ant_right_image_id, post_left_image_id,"
        " post_right_image_id) VALUES (1, 'A', 11, 12, 0, 0), (2, 'B', 0, 0, 13, 14), (3, 'C', 0, 0, 0, 0),"
        " (4, 'D', 21, 0, 0, 24), (5, 'E', 0, 0, 0, 25);"
        "INSERT INTO PointInfo (id, name, image_id, background_id) VALUES"
        " (1, 'P1', 57, 1), (2, 'P2', 57, 2), (3, 'P3', 57, 0), (4, 'P4', 0, 1);");
    ASSERT_TRUE(db);

    std::vector<ListItemPtr> items;
    // A null record set adds only the group's header.
    EntryList::addListItems(items, nullptr, "Information");
    EntryList::addListItems(items, db->SQLSelect("SELECT * FROM ChartInfo ORDER BY name"), "Charts");
    EntryList::addListItems(items, db->SQLSelect("SELECT * FROM PointInfo ORDER BY name"), "Points");
    // Posterior columns alone: the first posterior view.
    EntryList::addListItems(items,
                            db->SQLSelect("SELECT id, name, post_left_image_id, post_right_image_id FROM ChartInfo"
                                          " WHERE id = 2"),
                            "Protocols");

    struct Expected {
        std::string name, type;
        int32_t id;
        std::vector<int32_t> ids;
        int32_t view;
        bool bold;
    };
    // Each group starts with a bold header of id 0 and no ids, followed by its rows named with two
    // leading blanks.
    const std::vector<Expected> expected = {
        {"Information", "Header", 0, {0, 0, 0, 0}, -1, true},
        {"Charts", "Header", 0, {0, 0, 0, 0}, -1, true},
        {"  A", "Charts", 1, {11, 12, 0, 0}, 1, false},
        // A chart starts on a view it has: view 1 when it has it, else the first one it has.
        {"  B", "Charts", 2, {0, 0, 13, 14}, 2, false},
        {"  C", "Charts", 3, {0, 0, 0, 0}, -1, false},
        {"  D", "Charts", 4, {21, 0, 0, 24}, 0, false},
        {"  E", "Charts", 5, {0, 0, 0, 25}, 3, false},
        {"Points", "Header", 0, {0, 0, 0, 0}, -1, true},
        {"  P1", "Points", 1, {57, 57, 0, 0}, 1, false},
        {"  P2", "Points", 2, {0, 0, 57, 57}, 3, false},
        {"  P3", "Points", 3, {0, 0, 0, 0}, -1, false},
        {"  P4", "Points", 4, {0, 0, 0, 0}, 1, false},
        {"Protocols", "Header", 0, {0, 0, 0, 0}, -1, true},
        {"  B", "Protocols", 2, {0, 0, 13, 14}, 2, false},
    };
    ASSERT_EQ(items.size(), expected.size());
    // A point's image_id fills views 0 and 1 for background 1, starting on view 1, and views 2 and
    // 3 for background 2, starting on view 3; any other background fills none. P4, with no image
    // but background 1, still starts on view 1.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(items[i]->Name, expected[i].name);
        EXPECT_EQ(items[i]->ItemType, expected[i].type);
        EXPECT_EQ(items[i]->ID, expected[i].id);
        EXPECT_EQ(items[i]->PictureIDs, expected[i].ids);
        EXPECT_EQ(items[i]->CurrPicture, expected[i].view);
        EXPECT_EQ(items[i]->IsBold, expected[i].bold);
    }
    // A point without an image id has no view at all.
    EXPECT_FALSE(items[11]->HasAntLeft() || items[11]->HasAntRight() || items[11]->HasPostLeft() ||
                 items[11]->HasPostRight());
    // Items 8 and 9 are P1 and P2, after two headers, five charts and the Points header.
    EXPECT_TRUE(items[8]->HasAntLeft() && items[8]->HasAntRight() && !items[8]->HasPostLeft() &&
                !items[8]->HasPostRight());
    EXPECT_TRUE(!items[9]->HasAntLeft() && !items[9]->HasAntRight() && items[9]->HasPostLeft() &&
                items[9]->HasPostRight());
}
