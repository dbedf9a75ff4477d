#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Fonts.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Picture.h"
#include "platform/RuntimeInternal.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace {
uint8_t alphaAt(const Picture& p, int x, int y) { return uint8_t(p.pixel(x, y) >> 24); }

bool rowHasInk(const Picture& p, int y) {
    for (int x = 0; x < p.Width(); ++x)
        if (alphaAt(p, x, y) > 0)
            return true;
    return false;
}

// Runs of rows with ink, top to bottom: the drawn lines of a text without ascenders or descenders.
struct Band {
    int top, bottom, right;
};
std::vector<Band> inkBands(const Picture& p) {
    std::vector<Band> bands;
    bool in = false;
    for (int y = 0; y < p.Height(); ++y) {
        const bool ink = rowHasInk(p, y);
        if (ink && !in)
            bands.push_back({y, y, -1});
        if (ink) {
            bands.back().bottom = y;
            for (int x = 0; x < p.Width(); ++x)
                if (alphaAt(p, x, y) > 0)
                    bands.back().right = std::max(bands.back().right, x);
        }
        in = ink;
    }
    return bands;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The first line as the label layout measures it: the longest run of leading words, joined by
// single blanks, that is no wider than the width.
std::string firstLineByWords(Graphics& g, const std::string& text, double width) {
    std::vector<std::string> ws = words(text);
    while (ws.size() > 1) {
        std::string joined;
        for (size_t i = 0; i < ws.size(); ++i)
            joined += (i ? " " : "") + ws[i];
        if (g.StringWidth(joined) <= width)
            return joined;
        ws.pop_back();
    }
    return ws.empty() ? std::string() : ws.front();
}

// Text drawing relies on the label font being there: check it first, so a missing font fails here
// with its name instead of as odd measurements.
class LabelText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Fonts::resolvedFamily("Helvetica"), "Liberation Sans") << "install fonts-liberation2";
        ASSERT_TRUE(Fonts::hasGlyphs("Helvetica", "AZaz09 ñÑáéíóúü¿¡"));
    }
};

const std::string kNine = "mane mane mane mane mane mane mane mane mane";
} // namespace

TEST(Fonts, FrameworkNamesResolveToInstalledFamilies) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Helvetica", "Liberation Sans"},   {"Arial", "Liberation Sans"}, {"System", "Liberation Sans"},
        {"SmallSystem", "Liberation Sans"}, {"", "Liberation Sans"},      {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const auto& [name, family] : cases)
        EXPECT_EQ(Fonts::resolvedFamily(name), family) << name;
    EXPECT_FALSE(Fonts::hasGlyphs("Helvetica", "\xEF\xBF\xBF")) << "U+FFFF has no glyph anywhere";
}

TEST_F(LabelText, TheLabelFontDrawsRealGlyphs) {
    auto drawn = [](const char* text) {
        auto pic = Picture::New(80, 70);
        Graphics& g = pic->graphics();
        g.TextFont = "Helvetica";
        g.TextSize = 46;
        g.Bold = true;
        g.DrawString(text, 10, 55);
        return pic;
    };
    auto a = drawn("A");
    auto b = drawn("B");
    const std::vector<Band> bands = inkBands(*a);
    ASSERT_EQ(bands.size(), 1u);
    // A capital stands on the baseline and is about 0.69 of the size high.
    EXPECT_NEAR(bands[0].bottom, 54, 1);
    EXPECT_NEAR(bands[0].bottom - bands[0].top + 1, 33, 3);
    int differing = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x)
            differing += a->pixel(x, y) != b->pixel(x, y);
    EXPECT_GT(differing, 100) << "A and B must be different glyphs, not the same missing-glyph box";
}

TEST_F(LabelText, SizesArePixelsAndSettingsApplyToEveryCall) {
    auto pic = Picture::New(10, 10);
    Graphics& g = pic->graphics();
    g.TextFont = "Helvetica";
    g.TextSize = 12;
    const double height12 = g.TextHeight(), width12 = g.StringWidth("Hello World");
    g.TextSize = 0; // the default size
    EXPECT_EQ(g.TextHeight(), height12);
    EXPECT_EQ(g.StringWidth("Hello World"), width12);

    g.TextSize = 46;
    EXPECT_NEAR(g.TextAscent(), 46 * 0.905, 1.0);
    EXPECT_NEAR(g.TextHeight(), 46 * 1.149, 1.0);
    EXPECT_EQ(g.TextHeight(), double(int(g.TextHeight()))) << "whole-pixel lines";
    EXPECT_NEAR(g.StringWidth("Hello World") / width12, 46.0 / 12.0, 0.1);
    const double plain = g.StringWidth("Hello World");
    g.Bold = true;
    EXPECT_GT(g.StringWidth("Hello World"), plain);

    // The same settings measure the same on another picture of another size and depth.
    auto other = Picture::New(500, 20, 24);
    Graphics& h = other->graphics();
    h.TextFont = "Arial";
    h.TextSize = 46;
    h.Bold = true;
    EXPECT_EQ(h.StringWidth("Hello World"), g.StringWidth("Hello World"));
    EXPECT_EQ(h.TextHeight(), g.TextHeight());
}

TEST_F(LabelText, OneWrapRuleForHeightsAndWidths) {
    auto pic = Picture::New(10, 10);
    Graphics& g = pic->graphics();
    g.TextFont = "Helvetica";
    g.TextSize = 20;
    const double three = g.StringWidth("mane mane mane");
    const double aB = g.StringWidth("a b");
    struct Case {
        const char* name;
        std::string text;
        double wrap;
        int lines;
    };
    const std::vector<Case> cases = {
        {"no wrapping", kNine, 0, 1},
        {"three words a line", kNine, three + 0.5, 3},
        {"a line exactly as wide as the width fits", kNine, three, 3},
        {"just too narrow for three", kNine, three - 0.01, 5},
        {"a word wider than the width stands alone", "a extraordinarily b", aB + 1, 3},
        {"a lone word wider than the width", "extraordinarily", 5, 1},
        {"LF", "one\ntwo", 0, 2},
        {"CR", "one\rtwo", 0, 2},
        {"CRLF is one break", "one\r\ntwo", 0, 2},
        {"an empty line counts", "one\n\ntwo", 0, 3},
        {"breaks start a fresh wrap", "mane mane\n" + kNine, three + 0.5, 4},
        {"blanks at a break are consumed", "mane mane  mane", g.StringWidth("mane mane") + 0.5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.StringHeight(c.text, c.wrap), c.lines * g.TextHeight()) << c.name;

    // StringWidth never wraps; for several lines it is the widest.
    EXPECT_EQ(g.StringWidth("mane\nmane mane\rmane"), g.StringWidth("mane mane"));
    EXPECT_EQ(g.StringWidth(kNine), g.StringWidth(kNine + "\n" + "mane"));
    EXPECT_EQ(g.StringWidth(""), 0);
}

TEST_F(LabelText, DrawnLinesMatchTheMeasuredWrap) {
    auto pic = Picture::New(400, 200);
    Graphics& g = pic->graphics();
    g.TextFont = "Helvetica";
    g.TextSize = 20;
    g.Bold = true;
    // Letters without ascenders or descenders, so each drawn line is a separate band of ink.
    const std::string text = "ocean manner cove name were summer sour crew";
    const double width = g.StringWidth("ocean manner cove") + 0.5;
    const double lineHeight = g.TextHeight();
    ASSERT_EQ(g.StringHeight(text, width), 3 * lineHeight) << "the text must wrap into three lines";

    const int x = 10, baseline = 30;
    g.DrawString(text, x, baseline, width);
    const std::vector<Band> bands = inkBands(*pic);
    ASSERT_EQ(bands.size(), 3u);

    std::string rest = text;
    for (int i = 0; i < 3; ++i) {
        const double lineBaseline = baseline + i * lineHeight;
        // The ink of line i sits on its baseline, within one line's ascent above it.
        EXPECT_NEAR(bands[i].bottom, lineBaseline - 1, 1) << "line " << i;
        EXPECT_GE(bands[i].top, lineBaseline - g.TextAscent()) << "line " << i;
        // It is the run of words that the label layout measures, and no wider than the wrap width.
        const std::string line = firstLineByWords(g, rest, width);
        EXPECT_LE(g.StringWidth(line), width) << line;
        EXPECT_NEAR(bands[i].right, x + g.StringWidth(line), 2.5) << "line " << i << ": " << line;
        EXPECT_LE(bands[i].right, x + width + 1) << "line " << i;
        rest = rest.substr(std::min(rest.size(), line.size() + 1));
    }
    EXPECT_TRUE(rest.empty()) << rest;
}

TEST_F(LabelText, TextTakesTheForegroundColourAndCondenseKeepsOneLine) {
    auto pic = Picture::New(300, 60);
    Graphics& g = pic->graphics();
    g.TextFont = "Helvetica";
    g.TextSize = 30;
    g.Bold = true;
    g.ForeColor = RGB(255, 0, 0);
    g.DrawString("IIII", 5, 40);
    bool opaqueRed = false;
    for (int y = 0; y < 60 && !opaqueRed; ++y)
        for (int x = 0; x < 300; ++x)
            if (pic->pixel(x, y) == 0xFFFF0000u)
                opaqueRed = true;
    EXPECT_TRUE(opaqueRed);

    auto condensed = Picture::New(300, 120);
    Graphics& c = condensed->graphics();
    c.TextFont = "Helvetica";
    c.TextSize = 20;
    c.DrawString(kNine, 10, 30, 100, true);
    const std::vector<Band> bands = inkBands(*condensed);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_LE(bands[0].right, 10 + 100);
}

// A line drawn again (a list row at each repaint) is drawn from the shape kept the first time; it
// must give the very pixels the toolkit's own text drawing gives, whatever the text, font, position
// and the painter's direction, the first time and every time after.
TEST_F(LabelText, ALineDrawnAgainHasTheToolkitsOwnPixels) {
    struct Case {
        std::string text, font;
        double size;
        bool bold, italic;
    };
    const std::vector<Case> cases = {
        {"  Anatomical zones", "System", 13, false, false},
        {"Corazón, riñón y estómago ¿Ñandú?", "Helvetica", 17, true, false},
        {"Shen Men (Spirit Gate)", "Times", 15, false, true},
        {"Arrows → and hearts ♥ from another font", "System", 14, false, false},
        {"שלום עולם and back", "DejaVu Sans", 13, false, false},
        {"مرحبا 123 abc", "DejaVu Sans", 16, true, false},
        {"  blanks at both ends  ", "Courier", 12, false, false},
        // Separators at which a layout may break a line; the toolkit draws a single line whole.
        {"Before\u2028after a line separator", "System", 14, false, false},
        {"Before\u2029after a paragraph separator", "System", 14, false, false},
        // One line at one size, then at another and bold, as a title drawn again after a resize.
        {"Frequency zones", "Helvetica", 12, false, false},
        {"Frequency zones", "Helvetica", 18, false, false},
        {"Frequency zones", "Helvetica", 18, true, false},
    };
    constexpr int kWidth = 360, kHeight = 40;
    for (const Case& c : cases)
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LayoutDirectionAuto})
            for (const QPointF at : {QPointF(4, 26), QPointF(7.25, 25.5), QPointF(0.6, 30)}) {
                const std::string what = c.text + " in " + c.font + " " + std::to_string(int(c.size)) +
                                         (c.bold ? " bold" : "") + " at " + std::to_string(at.x()) + "," +
                                         std::to_string(at.y()) + ", direction " + std::to_string(int(direction));
                auto settings = Picture::New(1, 1);
                Graphics& s = settings->graphics();
                s.TextFont = c.font;
                s.TextSize = c.size;
                s.Bold = c.bold;
                s.Italic = c.italic;
                QImage expected(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
                expected.fill(Qt::transparent);
                {
                    QPainter p(&expected);
                    p.setLayoutDirection(direction);
                    p.setRenderHint(QPainter::TextAntialiasing, true);
                    p.setFont(GraphicsText::fontOf(s));
                    p.setPen(QColor(20, 40, 200));
                    p.drawText(at, QString::fromStdString(c.text));
                }
                // Through a painter moved as a list moves it to each row's cell, twice.
                for (int time = 1; time <= 2; ++time) {
                    QImage drawn(kWidth, kHeight + 100, QImage::Format_ARGB32_Premultiplied);
                    drawn.fill(Qt::transparent);
                    {
                        QPainter p(&drawn);
                        p.setLayoutDirection(direction);
                        p.translate(0, 100);
                        auto g = makeGraphics(&p, kWidth, kHeight);
                        g->TextFont = c.font;
                        g->TextSize = c.size;
                        g->Bold = c.bold;
                        g->Italic = c.italic;
                        g->ForeColor = RGB(20, 40, 200);
                        g->DrawString(c.text, at.x(), at.y());
                    }
                    EXPECT_EQ(drawn.copy(0, 100, kWidth, kHeight), expected) << what << ", time " << time;
                }
            }
}

// The program's desktop font keeps its family and its 13 pixels, unless the user's desktop font
// is larger: then its size reaches the program (a point is 4/3 of a pixel at 96 per inch).
TEST(Fonts, ALargerDesktopFontSizeReachesTheProgram) {
    struct Case {
        double points;
        int pixels; // 0: given in points
        int expected;
    };
    const std::vector<Case> cases = {{9, 0, 13}, {10, 0, 13}, {12, 0, 16}, {14, 0, 19}, {0, 11, 13}, {0, 20, 20}};
    const QFont laidOut = RuntimeInternal::programFont(QFont());
    for (const Case& c : cases) {
        QFont desktop("DejaVu Serif");
        if (c.pixels > 0)
            desktop.setPixelSize(c.pixels);
        else
            desktop.setPointSizeF(c.points);
        SCOPED_TRACE(desktop.toString().toStdString());
        const QFont font = RuntimeInternal::programFont(desktop);
        EXPECT_EQ(font.pixelSize(), c.expected);
        EXPECT_EQ(font.family(), laidOut.family());
    }
}
