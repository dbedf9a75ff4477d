/*
 * Tests Picture: creation with a size and depth, per-pixel get and set, its one persistent
 * Graphics, PNG and JPEG encoding in memory and on disk, refusal of bad input and of unwritable
 * targets, and drawing one picture onto another. Pixels are 32-bit values with alpha in the top
 * byte, as the colour constants and patterned build them. Each test that touches files works
 * inside its own TempDir and reads files back with readFile.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

namespace {
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// The length is given explicitly so the string holds exactly these eight bytes.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A small picture whose pixels all differ, with a transparent corner.
std::shared_ptr<Picture> patterned(int w, int h) {
    // Red grows by 20 per column and green by 20 per row, with blue fixed, so pixels differ for
    // sizes up to 12 in each direction; pixel (0,0) is then made fully transparent.
    auto pic = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pic->setPixel(x, y, 0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 0x40u);
    pic->setPixel(0, 0, 0x00000000);
    return pic;
}

// An ASSERT inside this void helper returns from the helper only, and the first mismatch is
// reported with its coordinates.
void expectSamePixels(const Picture& a, const Picture& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << "at " << x << "," << y;
}

// Channels of a lossy (JPEG) pixel within a tolerance.
bool near(uint32_t a, uint32_t b, int tolerance = 12) {
    // Checks each 8-bit channel, alpha included. For example, 0xFFFE0300 is near kRed with the
    // default tolerance of 12.
    for (int shift : {0, 8, 16, 24}) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}
} // namespace

TEST(Picture, NewPictureSizeDepthAndInitialPixels) {
    struct Case {
        int w, h, depth;
        uint32_t initial;
    };
    const std::vector<Case> cases = {
        {1, 1, 32, 0x00000000}, // 32-bit: fully transparent
        {1333, 1000, 32, 0x00000000},
        {7, 3, 24, 0xFFFFFFFF}, // other depths: opaque white
        {5, 5, 8, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        auto pic = Picture::New(c.w, c.h, c.depth);
        ASSERT_TRUE(pic) << c.w << "x" << c.h;
        EXPECT_EQ(pic->Width(), c.w);
        EXPECT_EQ(pic->Height(), c.h);
        EXPECT_EQ(pic->Depth(), c.depth);
        EXPECT_EQ(pic->pixel(0, 0), c.initial);
        EXPECT_EQ(pic->pixel(c.w - 1, c.h - 1), c.initial);
        EXPECT_EQ(pic->graphics().Width(), c.w);
        EXPECT_EQ(pic->graphics().Height(), c.h);
    }
    // A zero or negative size gives no picture.
    EXPECT_FALSE(Picture::New(0, 10));
    EXPECT_FALSE(Picture::New(10, -1));
}

TEST(Picture, PixelAccessRoundTripsAndIgnoresOutside) {
    auto pic = Picture::New(4, 4);
    pic->setPixel(1, 2, kRed);
    pic->setPixel(3, 3, 0xFF123456);
    EXPECT_EQ(pic->pixel(1, 2), kRed);
    EXPECT_EQ(pic->pixel(3, 3), 0xFF123456u);
    // Writes outside 0..3 are ignored, and reads outside give 0.
    pic->setPixel(-1, 0, kRed);
    pic->setPixel(4, 0, kRed);
    EXPECT_EQ(pic->pixel(-1, 0), 0u);
    EXPECT_EQ(pic->pixel(0, 4), 0u);
}

TEST(Picture, OneGraphicsWhoseSettingsPersist) {
    auto pic = Picture::New(10, 10);
    Graphics& g = pic->graphics();
    g.TextSize = 46;
    g.TextFont = "Helvetica";
    g.Bold = true;
    g.ForeColor = RGB(1, 2, 3);
    g.PenWidth = 4;
    Graphics& again = pic->graphics();
    // graphics() returns the same object every time, so settings made once carry over to later
    // drawing.
    EXPECT_EQ(&g, &again);
    EXPECT_EQ(again.TextSize, 46);
    EXPECT_EQ(again.TextFont, "Helvetica");
    EXPECT_TRUE(again.Bold);
    EXPECT_EQ(again.ForeColor, RGB(1, 2, 3));
    EXPECT_EQ(again.PenWidth, 4);
}

TEST(Picture, PngDataRoundTripKeepsEveryPixel) {
    auto pic = patterned(6, 4);
    const std::string png = pic->toPNGData();
    ASSERT_EQ(png.substr(0, 8), kPngSignature);
    auto back = Picture::FromPNGData(png);
    ASSERT_TRUE(back);
    // The decoded picture comes back at depth 32, so the transparent corner survives.
    EXPECT_EQ(back->Depth(), 32);
    expectSamePixels(*pic, *back);
}

TEST(Picture, FromPngDataRefusesWhatIsNotPng) {
    TempDir dir;
    auto pic = patterned(4, 4);
    FolderItem jpeg(dir.file("p.jpg"));
    ASSERT_TRUE(pic->SaveAsJPEG(jpeg));
    const std::string png = pic->toPNGData();
    // A BMP and a GIF header: formats the toolkit would decode if it were let to guess.
    std::string bmp = "BM";
    bmp.resize(64, '\0');
    // Every case must give no picture, including data that starts like a PNG but is cut short, and
    // a PNG whose signature is missing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"text", "not a picture"},
        {"jpeg", readFile(dir.file("p.jpg"))},
        {"bmp", bmp},
        {"gif", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13)},
        {"signature only", kPngSignature},
        {"truncated png", png.substr(0, png.size() / 2)},
        {"png without signature", png.substr(8)},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(Picture::FromPNGData(bytes)) << name;
}

TEST(Picture, SaveAndOpenPngAndJpeg) {
    TempDir dir;
    auto pic = Picture::New(20, 10);
    Graphics& g = pic->graphics();
    g.ForeColor = RGB(255, 0, 0);
    g.FillRect(0, 0, 10, 10);
    g.ForeColor = RGB(0, 0, 255);
    g.FillRect(10, 0, 10, 5); // the rest stays transparent

    FolderItem png(dir.file("pic.png"));
    ASSERT_TRUE(pic->SaveAsPNG(png));
    // The saved file starts with the PNG signature, and opening it gives back the same pixels,
    // transparent ones included.
    EXPECT_EQ(readFile(png.AbsolutePath()).substr(0, 8), kPngSignature);
    auto openedPng = Picture::Open(png);
    ASSERT_TRUE(openedPng);
    expectSamePixels(*pic, *openedPng);

    FolderItem jpeg(dir.file("pic.jpg"));
    // JPEG is lossy, so pixels are compared with near rather than exactly.
    ASSERT_TRUE(pic->SaveAsJPEG(jpeg, 95));
    auto openedJpeg = Picture::Open(jpeg);
    ASSERT_TRUE(openedJpeg);
    EXPECT_EQ(openedJpeg->Width(), 20);
    EXPECT_EQ(openedJpeg->Height(), 10);
    EXPECT_TRUE(near(openedJpeg->pixel(3, 5), kRed)) << std::hex << openedJpeg->pixel(3, 5);
    EXPECT_TRUE(near(openedJpeg->pixel(16, 1), kBlue)) << std::hex << openedJpeg->pixel(16, 1);
    // JPEG holds no transparency: a transparent pixel is saved white.
    EXPECT_TRUE(near(openedJpeg->pixel(16, 8), 0xFFFFFFFF)) << std::hex << openedJpeg->pixel(16, 8);
}

TEST(Picture, OpenGivesNoneForMissingOrUnreadableFiles) {
    TempDir dir;
    writeFile(dir.file("text.png"), "hello, not a picture");
    std::string bmp = "BM";
    bmp.resize(80, '\0');
    writeFile(dir.file("picture.bmp"), bmp);
    writeFile(dir.file("empty.jpg"), "");
    // A file named .jpg whose contents do not decode.
    writeFile(dir.file("broken.jpg"), std::string("\xFF\xD8\xFF\xE0garbage", 11));
    for (const char* name : {"missing.png", "text.png", "picture.bmp", "empty.jpg", "broken.jpg"})
        EXPECT_FALSE(Picture::Open(FolderItem(dir.file(name)))) << name;
    // A folder cannot be opened as a picture.
    EXPECT_FALSE(Picture::Open(FolderItem(dir.path()))) << "a folder";
}

TEST(Picture, SaveToUnwritablePlaceFails) {
    TempDir dir;
    auto pic = Picture::New(2, 2);
    // Saving into a folder that does not exist fails for both formats.
    EXPECT_FALSE(pic->SaveAsPNG(FolderItem(dir.file("no-such-folder/pic.png"))));
    EXPECT_FALSE(pic->SaveAsJPEG(FolderItem(dir.file("no-such-folder/pic.jpg"))));

    // Nor is a picture written through a link at its name.
    writeFile(dir.file("target"), "untouched");
    // pic.jpg is a symbolic link to target; both saves must fail and leave target's contents as
    // they were.
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("pic.jpg").c_str()), 0);
    EXPECT_FALSE(pic->SaveAsJPEG(FolderItem(dir.file("pic.jpg"))));
    EXPECT_FALSE(pic->SaveAsPNG(FolderItem(dir.file("pic.jpg"))));
    EXPECT_EQ(readFile(dir.file("target")), "untouched");
}

TEST(Picture, MirrorByOnePixelColumnsIsExact) {
    // The mirror that the entry pictures use: one unscaled one-pixel column copy per column.
    auto mirror = [](const Picture& source) {
        const int w = source.Width(), h = source.Height();
        // Each pass copies source column i, one pixel wide and full height, unscaled to column
        // w-1-i. For w=9, column 0 goes to 8 and column 4 stays at 4.
        auto out = Picture::New(w, h, 32);
        for (int i = 0; i < w; ++i)
            out->graphics().DrawPicture(source, i, 0, 1, h, w - 1 - i, 0, 1, h);
        return out;
    };
    auto source = patterned(9, 5);
    // A half-transparent pixel must come through the copy unchanged, alpha and all.
    source->setPixel(4, 2, 0x80FF8040); // half transparent
    auto once = mirror(*source);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(once->pixel(x, y), source->pixel(8 - x, y)) << x << "," << y;
    // Mirroring twice gives back the source, and a one-column picture mirrors to itself.
    expectSamePixels(*mirror(*once), *source);

    auto narrow = patterned(1, 4);
    expectSamePixels(*mirror(*narrow), *narrow);
}

TEST(Picture, OpaquePicturesOfAnyDepthDrawOntoA32BitPicture) {
    // A 24-bit picture starts opaque white; after drawing, the canvas holds opaque white and one
    // green pixel where it was fully transparent before.
    auto opaque = Picture::New(3, 3, 24);
    opaque->graphics().ForeColor = RGB(0, 255, 0);
    opaque->graphics().FillRect(1, 1, 1, 1);
    auto canvas = Picture::New(3, 3);
    canvas->graphics().DrawPicture(*opaque, 0, 0);
    EXPECT_EQ(canvas->pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas->pixel(1, 1), kGreen);
}
