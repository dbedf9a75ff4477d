#include "platform/Graphics.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "platform/GraphicsImpl.h"

namespace {
QColor toQColor(const Color& c) { return QColor(c.r, c.g, c.b, c.a); }

QString toQString(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// One drawing call's painter: begun on a picture's image for the call, or the surface's own painter
// with its state saved for the call. Coordinates are the program's units either way.
class PaintScope {
public:
    explicit PaintScope(Graphics::Impl& impl) {
        if (impl.image) {
            m_local.begin(impl.image);
            m_painter = &m_local;
        } else {
            m_painter = impl.painter;
            if (!m_painter->isActive() && !(impl.beginPainting && impl.beginPainting()))
                return;
            m_painter->save();
            m_saved = true;
        }
        if (impl.unitScale != 1.0)
            m_painter->scale(impl.unitScale, impl.unitScale);
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    ~PaintScope() {
        if (m_saved)
            m_painter->restore();
        else if (m_local.isActive())
            m_local.end();
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    QPainter& painter() { return *m_painter; }
    bool active() const { return m_painter && m_painter->isActive(); }

private:
    QPainter m_local;
    QPainter* m_painter = nullptr;
    bool m_saved = false;
};

int penOf(const Graphics& g) { return std::max(1, g.PenWidth); }

// Outlines follow the framework's pen: it hangs right of and below the path, so a line from (x, y)
// with pen width p covers the pixels x .. x + p - 1 across its direction.
QPen outlinePen(const Graphics& g) {
    return QPen(toQColor(g.ForeColor), penOf(g), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// Curves and slanted edges are antialiased: an outline in the pen, or a fill in the fore colour.
void setOutline(QPainter& p, const Graphics& g) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(outlinePen(g));
    p.setBrush(Qt::NoBrush);
}

void setFill(QPainter& p, const Graphics& g) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(g.ForeColor));
}

QPolygonF polygonOf(const std::vector<int>& points, double offset) {
    QPolygonF polygon;
    for (size_t i = 1; i + 1 < points.size(); i += 2)
        polygon << QPointF(points[i] + offset, points[i + 1] + offset);
    return polygon;
}

QImage sourceImage(const Graphics::Impl& impl, const Picture& picture) {
    const QImage& image = pictureImage(picture);
    // Drawing a picture onto itself reads from a copy taken before the painter writes.
    if (impl.image == &image)
        return image.copy();
    return image;
}
} // namespace

namespace GraphicsText {
QString familyFor(const std::string& name) {
    const QString key = toQString(name).trimmed().toLower();
    // Liberation's families are metric twins of the Mac fonts that the layouts were made with, so
    // measured texts wrap where they did there. "System" fonts take the same sans family.
    if (key.isEmpty() || key == u"system" || key == u"smallsystem" || key == u"helvetica" || key == u"helvetica neue" ||
        key == u"arial" || key == u"lucida grande")
        return QStringLiteral("Liberation Sans");
    if (key == u"times" || key == u"times new roman")
        return QStringLiteral("Liberation Serif");
    if (key == u"courier" || key == u"courier new" || key == u"monaco")
        return QStringLiteral("Liberation Mono");
    return toQString(name);
}

QFont fontOf(const Graphics& g) {
    QFont font(familyFor(g.TextFont));
    font.setStyleHint(QFont::SansSerif);
    // A text size of N is N pixels on a picture whatever the screen's resolution, so pictures,
    // offscreen tests and real screens measure alike.
    const double size = g.TextSize > 0 ? g.TextSize : 12.0;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setBold(g.Bold);
    font.setItalic(g.Italic);
    font.setUnderline(g.Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
    return font;
}

namespace {
QStringList paragraphs(const QString& text) {
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}
} // namespace

QStringList lines(const QString& text, double wrapWidth, const QFontMetricsF& metrics) {
    QStringList out;
    for (const QString& paragraph : paragraphs(text)) {
        if (wrapWidth <= 0) {
            out << paragraph;
            continue;
        }
        const QStringList words = paragraph.split(u' ');
        QString line = words.front();
        bool fresh = false; // a line begun by a break that holds no word yet
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString& word = words[i];
            if (fresh) {
                // The blanks at a break are consumed.
                if (word.isEmpty())
                    continue;
                line = word;
                fresh = false;
                continue;
            }
            const QString candidate = line + u' ' + word;
            if (metrics.horizontalAdvance(candidate) <= wrapWidth) {
                line = candidate;
            } else {
                out << line;
                line = word;
                fresh = word.isEmpty();
            }
        }
        if (fresh)
            continue;
        out << line;
    }
    return out;
}

// Whole pixels, so lines stand on whole-pixel baselines and heights add up exactly.
double ascent(const QFontMetricsF& metrics) { return std::round(metrics.ascent()); }

double lineHeight(const QFontMetricsF& metrics) { return std::round(metrics.lineSpacing()); }
} // namespace GraphicsText

Graphics::Graphics(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

namespace {
// The font of the Graphics' settings, made anew only when they changed since the last call.
const QFontMetricsF& currentMetrics(const Graphics& g, Graphics::Impl& impl) {
    Graphics::Impl::FontKey key{g.TextFont, g.TextSize, g.Bold, g.Italic, g.Underline};
    if (!impl.fontKey || !(*impl.fontKey == key) || !impl.metrics) {
        impl.font = GraphicsText::fontOf(g);
        impl.metrics.emplace(impl.font);
        impl.fontKey = std::move(key);
    }
    return *impl.metrics;
}
} // namespace

Graphics::~Graphics() = default;

int Graphics::Width() const { return m_impl->width; }
int Graphics::Height() const { return m_impl->height; }

namespace {
// Shaping is most of the cost of drawing a short line, and a list draws the same rows at every
// repaint, so the lines drawn on screen keep their shapes. Only where the glyphs land exactly as the
// toolkit's own text drawing puts them: the raster engine, moved but not scaled, no underline or
// strike-out (drawn by the text drawing), no tab or control character (laid out differently), and
// only a text that the toolkit's layout holds on one line: it breaks where its drawing of a line
// does not (at U+2028), and the line would lose the rest. A printer keeps drawing text as text.
class ShapedLines {
public:
    static bool suits(const QPainter& p, const QFont& font, const std::string& text) {
        if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster ||
            p.worldTransform().type() > QTransform::TxTranslate || font.underline() || font.strikeOut() ||
            font.overline() || text.empty())
            return false;
        return std::none_of(text.begin(), text.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    }

    void clear() { m_lines.clear(); }

    // The line's glyphs placed as the toolkit's layout places them, relative to the start of its
    // baseline; null when the layout does not hold the text on one line. The verdict is kept too.
    const QList<QGlyphRun>* of(const std::string& text, const QFont& font, Qt::LayoutDirection direction) {
        Key key{text, font, direction};
        if (auto found = m_lines.find(key); found != m_lines.end())
            return found->second ? &*found->second : nullptr;
        // Bounded by dropping them all: a list's rows come back by the next repaint.
        if (m_lines.size() >= kMostLines)
            m_lines.clear();
        const QString qtext = toQString(text);
        QTextLayout layout(qtext, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        // The painter's direction orders the runs; the line starts at the given point whatever it is.
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        bool whole = false;
        if (line.isValid()) {
            line.setLineWidth(1e6);
            line.setPosition(QPointF(0, -line.ascent()));
            whole = line.textStart() + line.textLength() == qtext.size();
        }
        layout.endLayout();
        std::optional<QList<QGlyphRun>>& kept = m_lines.emplace(std::move(key), std::nullopt).first->second;
        if (whole)
            kept = layout.glyphRuns();
        return kept ? &*kept : nullptr;
    }

private:
    static constexpr size_t kMostLines = 4096;
    struct Key {
        std::string text;
        QFont font;
        Qt::LayoutDirection direction;
        bool operator==(const Key& other) const {
            return text == other.text && font == other.font && direction == other.direction;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string>()(k.text) ^ qHash(k.font) ^ size_t(k.direction);
        }
    };
    std::unordered_map<Key, std::optional<QList<QGlyphRun>>, KeyHash> m_lines;
};

// Painting may run on more than one thread (pictures are made off the main thread too).
thread_local ShapedLines shapedLines;
} // namespace

void GraphicsText::forgetShapes() { shapedLines.clear(); }

void Graphics::DrawString(const std::string& text, double x, double y, double wrapWidth, bool condense) {
    const QFontMetricsF& metrics = currentMetrics(*this, *m_impl);
    const QFont font = m_impl->font;
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    p.setPen(toQColor(ForeColor));
    if (wrapWidth <= 0 && ShapedLines::suits(p, font, text)) {
        if (const QList<QGlyphRun>* runs = shapedLines.of(text, font, p.layoutDirection())) {
            for (const QGlyphRun& run : *runs)
                p.drawGlyphRun(QPointF(x, y), run);
            return;
        }
    }

    const QString all = toQString(text);
    QStringList lines;
    if (condense && wrapWidth > 0) {
        // Condensed text is not wrapped: each line is cut with an ellipsis to the width.
        for (const QString& line : GraphicsText::lines(all, 0, metrics))
            lines << metrics.elidedText(line, Qt::ElideRight, wrapWidth);
    } else {
        lines = GraphicsText::lines(all, wrapWidth, metrics);
    }
    const double step = GraphicsText::lineHeight(metrics);
    p.setFont(font);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            p.drawText(QPointF(x, y + double(i) * step), lines[i]);
    }
}

double Graphics::StringWidth(const std::string& text) {
    const QFontMetricsF& metrics = currentMetrics(*this, *m_impl);
    double widest = 0;
    for (const QString& line : GraphicsText::lines(toQString(text), 0, metrics))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

double Graphics::StringHeight(const std::string& text, double wrapWidth) {
    const QFontMetricsF& metrics = currentMetrics(*this, *m_impl);
    return double(GraphicsText::lines(toQString(text), wrapWidth, metrics).size()) * GraphicsText::lineHeight(metrics);
}

std::vector<std::string> Graphics::WrappedLines(const std::string& text, double wrapWidth) {
    std::vector<std::string> out;
    for (const QString& line : GraphicsText::lines(toQString(text), wrapWidth, currentMetrics(*this, *m_impl)))
        out.push_back(line.toStdString());
    return out;
}

double Graphics::TextAscent() { return GraphicsText::ascent(currentMetrics(*this, *m_impl)); }

double Graphics::TextHeight() { return GraphicsText::lineHeight(currentMetrics(*this, *m_impl)); }

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    const int pen = penOf(*this);
    if (x1 == x2 || y1 == y2) {
        // Straight lines are exact pixel runs.
        p.fillRect(
            QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1) + pen, std::abs(y2 - y1) + pen)),
            toQColor(ForeColor));
        return;
    }
    setOutline(p, *this);
    const double half = pen / 2.0;
    p.drawLine(QPointF(x1 + half, y1 + half), QPointF(x2 + half, y2 + half));
}

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    const int pen = penOf(*this);
    // The outline lies inside the rectangle; a pen that meets itself fills it.
    if (2 * pen >= width || 2 * pen >= height) {
        FillRect(x, y, width, height);
        return;
    }
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    const QColor color = toQColor(ForeColor);
    p.fillRect(QRect(x, y, width, pen), color);
    p.fillRect(QRect(x, y + height - pen, width, pen), color);
    p.fillRect(QRect(x, y + pen, pen, height - 2 * pen), color);
    p.fillRect(QRect(x + width - pen, y + pen, pen, height - 2 * pen), color);
}

void Graphics::FillRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    scope.painter().fillRect(QRect(x, y, width, height), toQColor(ForeColor));
}

void Graphics::ClearRect(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    const QPaintDevice* device = p.device();
    const bool transparent =
        device && device->devType() == QInternal::Image && static_cast<const QImage*>(device)->hasAlphaChannel();
    if (transparent) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(x, y, width, height), Qt::transparent);
    } else {
        // Surfaces without transparency (opaque pictures, pages) clear to white.
        p.fillRect(QRect(x, y, width, height), Qt::white);
    }
}

void Graphics::DrawOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    const int pen = penOf(*this);
    // The outline lies inside the box, like DrawRect's.
    if (2 * pen >= width || 2 * pen >= height) {
        FillOval(x, y, width, height);
        return;
    }
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    setOutline(p, *this);
    const double half = pen / 2.0;
    p.drawEllipse(QRectF(x + half, y + half, width - pen, height - pen));
}

void Graphics::FillOval(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    setFill(p, *this);
    p.drawEllipse(QRectF(x, y, width, height));
}

void Graphics::DrawPolygon(const std::vector<int>& points) {
    const double half = penOf(*this) / 2.0;
    const QPolygonF polygon = polygonOf(points, half);
    if (polygon.isEmpty())
        return;
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    setOutline(p, *this);
    p.drawPolygon(polygon);
}

void Graphics::FillPolygon(const std::vector<int>& points) {
    const QPolygonF polygon = polygonOf(points, 0);
    if (polygon.size() < 3)
        return;
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    setFill(p, *this);
    p.drawPolygon(polygon, Qt::OddEvenFill);
}

void Graphics::DrawPicture(const Picture& picture, int x, int y) {
    const QImage source = sourceImage(*m_impl, picture);
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_impl->unitScale != 1.0);
    p.drawImage(QPoint(x, y), source);
}

void Graphics::DrawPicture(const Picture& picture, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) {
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const QImage source = sourceImage(*m_impl, picture);
    // Only the part of the source rectangle inside the picture is drawn, at the rectangle's scale.
    const QRect inside = QRect(sx, sy, sw, sh) & source.rect();
    if (inside.isEmpty())
        return;
    const double kx = double(dw) / sw;
    const double ky = double(dh) / sh;
    const QRectF target(dx + (inside.x() - sx) * kx, dy + (inside.y() - sy) * ky, inside.width() * kx,
                        inside.height() * ky);
    PaintScope scope(*m_impl);
    if (!scope.active())
        return;
    QPainter& p = scope.painter();
    // Unscaled copies are exact: no pixel is blended with its neighbours.
    const bool scaled = dw != sw || dh != sh || m_impl->unitScale != 1.0;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled);
    p.drawImage(target, source, QRectF(inside));
}

void Graphics::NextPage() {
    if (m_impl->nextPage)
        m_impl->nextPage();
}

std::unique_ptr<Graphics> makeGraphics(QPaintDevice* device, double unitScale) {
    if (!device || unitScale <= 0)
        return nullptr;
    auto impl = std::make_unique<Graphics::Impl>();
    impl->ownedPainter = std::make_unique<QPainter>();
    QPainter* painter = impl->ownedPainter.get();
    impl->painter = painter;
    impl->unitScale = unitScale;
    impl->width = int(device->width() / unitScale);
    impl->height = int(device->height() / unitScale);
    impl->beginPainting = [painter, device] { return painter->isActive() || painter->begin(device); };
    return std::make_unique<Graphics>(std::move(impl));
}

std::unique_ptr<Graphics> makeGraphics(QPainter* painter, int width, int height, double unitScale) {
    if (!painter || !painter->isActive() || unitScale <= 0)
        return nullptr;
    auto impl = std::make_unique<Graphics::Impl>();
    impl->painter = painter;
    impl->unitScale = unitScale;
    impl->width = width;
    impl->height = height;
    return std::make_unique<Graphics>(std::move(impl));
}
