// Platform-internal side of Picture and Graphics: the toolkit objects behind them, for other platform
// code (canvas painting, printing, grabs) and the tools. Not for program folders.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Graphics.h"
#include "platform/Picture.h"

struct Picture::Impl {
    // ARGB32 premultiplied for 32-bit pictures, RGB32 for the others.
    QImage image;
    int depth = 32;
};

struct Graphics::Impl {
    // A picture's Graphics paints its image with a painter begun for each call, so the pixels can be
    // read and saved between calls. Any other surface (printer, widget) keeps one painter for the
    // Graphics' life; each call saves and restores its state.
    QImage* image = nullptr;
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> ownedPainter;
    int width = 0; // in the program's units
    int height = 0;
    // Device pixels per unit of the program (1 on pictures; a printer's dpi / 72 on its pages).
    double unitScale = 1.0;
    // The printer's page break; nothing on a picture.
    std::function<void()> nextPage;
    // A device's painter is begun by the first drawing (or a printer's page break), so that a print
    // job in which nothing is drawn sends no sheet at all; true when the painter is (now) active.
    std::function<bool()> beginPainting;

    // The toolkit font of the last settings used, and its metrics: making them is the dearest part
    // of drawing a short text, and a list paints row after row with the same settings.
    struct FontKey {
        std::string name;
        double size = 0;
        bool bold = false, italic = false, underline = false;
        bool operator==(const FontKey&) const = default;
    };
    std::optional<FontKey> fontKey;
    QFont font;
    std::optional<QFontMetricsF> metrics;
};

// A Graphics over any paint device; a painter is begun on it by the first drawing and ended when the
// Graphics goes. Width and height are the device's divided by unitScale.
std::unique_ptr<Graphics> makeGraphics(QPaintDevice* device, double unitScale = 1.0);
// A Graphics over a painter that its owner keeps begun (a widget's paint event).
std::unique_ptr<Graphics> makeGraphics(QPainter* painter, int width, int height, double unitScale = 1.0);

QImage& pictureImage(Picture& picture);
const QImage& pictureImage(const Picture& picture);
// A picture holding a copy of the image (converted to the 32-bit format).
std::shared_ptr<Picture> pictureFromImage(const QImage& image);

namespace GraphicsText {
// The family that a framework font name stands for ("Helvetica", "Arial", "System", ...).
QString familyFor(const std::string& name);
// The toolkit font of the settings: family, pixel size, weight, no hinting, antialiased.
QFont fontOf(const Graphics& g);
// The one line-breaking rule behind DrawString, StringWidth and StringHeight: explicit breaks (CR,
// LF, CRLF) always end a line; with a wrap width > 0 the words (split at blanks) fill each line
// greedily while the line is at most the wrap width wide, and a word wider than that stands alone.
QStringList lines(const QString& text, double wrapWidth, const QFontMetricsF& metrics);
double lineHeight(const QFontMetricsF& metrics);
double ascent(const QFontMetricsF& metrics);
// Drops the shapes this thread kept of the lines it drew: they hold the toolkit's fonts, which must
// go before the toolkit does.
void forgetShapes();
} // namespace GraphicsText
