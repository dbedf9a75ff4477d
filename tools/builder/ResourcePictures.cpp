#include "ResourcePictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace {

enum class State { Normal, Over, Grey };

const QColor kInk(38, 84, 110);
const QColor kInkOver(0, 122, 170);
const QColor kGreyInk(168, 172, 177);
const QColor kCaption(35, 40, 45);
const QString kFontFamily = QStringLiteral("Liberation Sans");

// A symbol is drawn into a 30 x 30 box at the painter's origin.
using Symbol = std::function<void(QPainter&, const QColor& ink, bool grey)>;

QImage transparentImage(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

QPen strokePen(const QColor& ink, qreal width = 2.0) {
    QPen pen(ink, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QColor faded(const QColor& c, int alpha) {
    QColor out = c;
    out.setAlpha(alpha);
    return out;
}

QPainterPath earOutline() {
    QPainterPath ear;
    ear.moveTo(18, 2);
    ear.cubicTo(8, 1, 4, 11, 7, 18);
    ear.cubicTo(9, 23, 11, 27, 15, 28.5);
    ear.cubicTo(18.5, 29.5, 20, 26, 19, 22.5);
    ear.cubicTo(18, 19, 23, 16, 24.5, 11);
    ear.cubicTo(25.5, 5.5, 23, 2, 18, 2);
    return ear;
}

QPainterPath earInner() {
    QPainterPath inner;
    inner.moveTo(19, 7);
    inner.cubicTo(12.5, 6, 11, 13, 14.5, 17);
    inner.moveTo(14.5, 17);
    inner.cubicTo(16, 19, 15, 21, 13.5, 22);
    return inner;
}

void drawEar(QPainter& p, const QColor& ink, bool posterior) {
    p.save();
    if (posterior) {
        // The back of the ear: the same outline seen from behind, so mirrored and shaded.
        p.translate(30, 0);
        p.scale(-1, 1);
        p.setPen(strokePen(ink));
        p.setBrush(faded(ink, 70));
        p.drawPath(earOutline());
    } else {
        p.setPen(strokePen(ink));
        p.setBrush(Qt::NoBrush);
        p.drawPath(earOutline());
        p.setPen(strokePen(ink, 1.5));
        p.drawPath(earInner());
    }
    p.restore();
}

void drawStrike(QPainter& p, const QColor& ink) {
    p.setPen(strokePen(ink, 2.5));
    p.drawLine(QPointF(4, 26), QPointF(26, 4));
}

void drawPage(QPainter& p, const QColor& ink) {
    QPainterPath page;
    page.moveTo(7, 3);
    page.lineTo(19, 3);
    page.lineTo(24, 8);
    page.lineTo(24, 27);
    page.lineTo(7, 27);
    page.closeSubpath();
    p.setPen(strokePen(ink, 1.8));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(page);
    p.drawLine(QPointF(19, 3), QPointF(19, 8));
    p.drawLine(QPointF(19, 8), QPointF(24, 8));
    p.setPen(strokePen(ink, 1.4));
    for (int y : {12, 16, 20, 24})
        p.drawLine(QPointF(10, y), QPointF(y == 24 ? 17 : 21, y));
}

void drawArrow(QPainter& p, QPointF from, QPointF to, const QColor& ink) {
    p.setPen(strokePen(ink, 2.2));
    p.drawLine(from, to);
    const qreal dir = (to.x() > from.x()) ? -1 : 1;
    p.drawLine(to, QPointF(to.x() + dir * 5, to.y() - 4));
    p.drawLine(to, QPointF(to.x() + dir * 5, to.y() + 4));
}

void drawZoneBands(QPainter& p, const QColor& ink, bool grey) {
    drawEar(p, ink, false);
    const QColor bands[3] = {grey ? kGreyInk : QColor(220, 60, 50), grey ? kGreyInk : QColor(60, 170, 80),
                             grey ? kGreyInk : QColor(60, 100, 210)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(strokePen(faded(bands[i], 200), 2.6));
        p.drawArc(QRectF(9 + i * 2.5, 8 + i * 2.5, 12 - i * 5, 14 - i * 5).adjusted(-3, -3, 3, 3), 30 * 16, 200 * 16);
    }
}

QImage iconButton(const Symbol& symbol, const QString& caption, State state) {
    QImage img = transparentImage(kIconButtonWidth, kIconButtonHeight);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    if (state == State::Over) {
        p.setPen(QPen(faded(kInkOver, 150), 1));
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawRoundedRect(QRectF(1.5, 1.5, kIconButtonWidth - 3, kIconButtonHeight - 3), 7, 7);
    }
    const QColor ink = state == State::Normal ? kInk : state == State::Over ? kInkOver : kGreyInk;
    const QColor text = state == State::Grey ? kGreyInk : state == State::Over ? kInkOver.darker(125) : kCaption;

    p.save();
    p.translate((kIconButtonWidth - 30) / 2.0, 4);
    symbol(p, ink, state == State::Grey);
    p.restore();

    // Spanish captions run longer: shrink until the caption fits the button.
    QFont font(kFontFamily);
    font.setBold(true);
    int px = 11;
    font.setPixelSize(px);
    while (QFontMetrics(font).horizontalAdvance(caption) > kIconButtonWidth - 6 && px > 8)
        font.setPixelSize(--px);
    p.setFont(font);
    p.setPen(text);
    p.drawText(QRect(0, 36, kIconButtonWidth, 16), Qt::AlignHCenter | Qt::AlignVCenter, caption);
    return img;
}

struct ButtonRecipe {
    std::string name;     // file name stem of the normal state
    std::string overName; // stem of the hover state
    std::string greyName; // stem of the disabled state, empty for none
    bool hasSpanish;
    QString caption;
    QString captionEs;
    Symbol symbol;
};

std::vector<ButtonRecipe> buttonRecipes() {
    auto ear = [](bool posterior) {
        return [posterior](QPainter& p, const QColor& ink, bool) {
            drawEar(p, ink, posterior);
            if (!posterior) {
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawEllipse(QPointF(15, 12), 2.2, 2.2);
            }
        };
    };
    return {
        {"pulsenda_icon",
         "pulsenda_over",
         "",
         false,
         QStringLiteral("Pulsenda Pro"),
         {},
         [](QPainter& p, const QColor& ink, bool) {
             p.setPen(strokePen(ink, 1.8));
             p.setBrush(faded(ink, 45));
             p.drawRoundedRect(QRectF(8, 2, 12, 20), 3, 3);
             p.setBrush(QColor(255, 255, 255, 210));
             p.drawRect(QRectF(10.5, 5, 7, 5));
             p.setBrush(ink);
             p.drawEllipse(QPointF(12, 15), 1.4, 1.4);
             p.drawEllipse(QPointF(16, 15), 1.4, 1.4);
             p.setBrush(Qt::NoBrush);
             QPainterPath cable;
             cable.moveTo(14, 22);
             cable.cubicTo(14, 29, 22, 28, 23, 21);
             p.drawPath(cable);
             p.setPen(strokePen(ink, 2.6));
             p.drawLine(QPointF(23, 21), QPointF(26, 12));
         }},
        // The text button shows what a click does: while the text is shown (its "show_text" set) it
        // offers to hide it, and the other way round.
        {"show_text_icon", "show_text_over", "", true, QStringLiteral("Hide Text"), QStringLiteral("Ocultar texto"),
         [](QPainter& p, const QColor& ink, bool) {
             drawPage(p, ink);
             drawStrike(p, ink);
         }},
        {"hide_text_icon", "hide_text_over", "", true, QStringLiteral("Show Text"), QStringLiteral("Mostrar texto"),
         [](QPainter& p, const QColor& ink, bool) { drawPage(p, ink); }},
        {"anterior_icon", "anterior_over", "", true, QStringLiteral("Anterior View"), QStringLiteral("Vista anterior"),
         ear(false)},
        {"posterior_icon", "posterior_over", "", true, QStringLiteral("Posterior View"),
         QStringLiteral("Vista posterior"), ear(true)},
        {"flip_image_icon", "flip_image_over", "", true, QStringLiteral("Flip Image"), QStringLiteral("Voltear imagen"),
         [](QPainter& p, const QColor& ink, bool) {
             drawArrow(p, QPointF(5, 10), QPointF(25, 10), ink);
             drawArrow(p, QPointF(25, 20), QPointF(5, 20), ink);
         }},
        {"print_icon", "print_over", "print_icon_grey", true, QStringLiteral("Print"), QStringLiteral("Imprimir"),
         [](QPainter& p, const QColor& ink, bool) {
             p.setPen(strokePen(ink, 1.8));
             p.setBrush(QColor(255, 255, 255, 200));
             p.drawRect(QRectF(9, 3, 12, 8));
             p.setBrush(faded(ink, 60));
             p.drawRoundedRect(QRectF(3, 11, 24, 11), 2, 2);
             p.setBrush(QColor(255, 255, 255, 230));
             p.drawRect(QRectF(9, 18, 12, 9));
             p.setPen(strokePen(ink, 1.2));
             p.drawLine(QPointF(11, 21.5), QPointF(19, 21.5));
             p.drawLine(QPointF(11, 24.5), QPointF(17, 24.5));
         }},
        {"notes_icon", "notes_icon_over", "notes_icon_grey", true, QStringLiteral("Notes"), QStringLiteral("Notas"),
         [](QPainter& p, const QColor& ink, bool) {
             p.setPen(strokePen(ink, 1.8));
             p.setBrush(QColor(255, 248, 200, 220));
             p.drawRect(QRectF(5, 5, 16, 22));
             p.setPen(strokePen(ink, 1.2));
             for (int y : {11, 15, 19, 23})
                 p.drawLine(QPointF(8, y), QPointF(18, y));
             p.setPen(strokePen(ink, 3.2));
             p.drawLine(QPointF(15, 22), QPointF(26, 6));
             p.setPen(strokePen(QColor(255, 255, 255, 220), 1.2));
             p.drawLine(QPointF(16.5, 19.8), QPointF(25.2, 7.2));
         }},
        {"zones_show", "zones_show_over", "", true, QStringLiteral("Show Zones"), QStringLiteral("Mostrar zonas"),
         [](QPainter& p, const QColor& ink, bool grey) { drawZoneBands(p, ink, grey); }},
        {"zones_hide", "zones_hide_over", "", true, QStringLiteral("Hide Zones"), QStringLiteral("Ocultar zonas"),
         [](QPainter& p, const QColor& ink, bool grey) {
             drawZoneBands(p, ink, grey);
             drawStrike(p, ink);
         }},
        {"save_icon", "save_over", "", true, QStringLiteral("Save"), QStringLiteral("Guardar"),
         [](QPainter& p, const QColor& ink, bool) {
             p.setPen(strokePen(ink, 3.2));
             p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(12, 23), QPointF(25, 7)}));
         }},
        {"cancel_icon", "cancel_over", "", true, QStringLiteral("Cancel"), QStringLiteral("Cancelar"),
         [](QPainter& p, const QColor& ink, bool) {
             p.setPen(strokePen(ink, 2.0));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(15, 15), 12, 12);
             p.setPen(strokePen(ink, 2.8));
             p.drawLine(QPointF(10, 10), QPointF(20, 20));
             p.drawLine(QPointF(20, 10), QPointF(10, 20));
         }},
    };
}

QImage overlayArrow(bool next, bool over) {
    QImage img = transparentImage(30, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(over ? kInkOver : QColor(95, 108, 120));
    QPolygonF triangle = next ? QPolygonF({QPointF(10, 2), QPointF(22, 8), QPointF(10, 14)})
                              : QPolygonF({QPointF(20, 2), QPointF(8, 8), QPointF(20, 14)});
    p.drawPolygon(triangle);
    return img;
}

QImage clearSearch(bool dark) {
    QImage img = transparentImage(22, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? QColor(105, 110, 115) : QColor(192, 196, 200));
    p.drawEllipse(QPointF(11, 11), 8, 8);
    p.setPen(strokePen(Qt::white, 2.0));
    p.drawLine(QPointF(7.8, 7.8), QPointF(14.2, 14.2));
    p.drawLine(QPointF(14.2, 7.8), QPointF(7.8, 14.2));
    return img;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor(int(a.red() + (b.red() - a.red()) * t + 0.5), int(a.green() + (b.green() - a.green()) * t + 0.5),
                  int(a.blue() + (b.blue() - a.blue()) * t + 0.5));
}

// Every row is one colour: the picture is stretched over the window and each icon button draws
// its own slice of it, which only lines up when nothing varies across a row.
QImage backgroundFade() {
    const int w = 200;
    const int h = 1000;
    QImage img(w, h, QImage::Format_RGB32);
    const QColor top(243, 246, 249);
    const QColor bottom(199, 210, 221);
    for (int y = 0; y < h; ++y) {
        const QRgb rgb = mix(top, bottom, double(y) / (h - 1)).rgb();
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = rgb;
    }
    return img;
}

// The splash and About picture, 320 x 460. The lower band stays plain: the windows put the version,
// telephone and link labels over it.
QImage splashPicture() {
    const int w = 320;
    const int h = 460;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 385);
    sky.setColorAt(0, QColor(252, 253, 254));
    sky.setColorAt(1, QColor(214, 226, 236));
    p.fillRect(QRect(0, 0, w, 385), sky);
    p.fillRect(QRect(0, 385, w, h - 385), QColor(246, 247, 249));
    p.setPen(QPen(QColor(180, 195, 208), 1));
    p.drawLine(20, 385, w - 20, 385);

    // The ear motif: the button ear, scaled up, with a few marked points.
    p.save();
    p.translate(62, 22);
    p.scale(6.4, 8.6);
    QRadialGradient skin(QPointF(14, 14), 16);
    skin.setColorAt(0, QColor(250, 222, 200));
    skin.setColorAt(1, QColor(228, 180, 150));
    p.setBrush(skin);
    p.setPen(QPen(QColor(150, 95, 70), 0.35));
    p.drawPath(earOutline());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 115, 90), 0.3));
    p.drawPath(earInner());
    p.restore();

    const QPointF points[] = {{156, 100}, {190, 118}, {183, 150}, {136, 172}, {172, 205}, {160, 242}};
    const QColor colours[] = {QColor(200, 40, 40), QColor(30, 120, 200), QColor(40, 150, 70)};
    for (size_t i = 0; i < std::size(points); ++i) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(colours[i % 3]);
        p.drawEllipse(points[i], 5, 5);
    }

    QFont title(kFontFamily);
    title.setBold(true);
    title.setPixelSize(36);
    p.setFont(title);
    p.setPen(kInk);
    p.drawText(QRect(0, 318, w, 44), Qt::AlignCenter, QStringLiteral("Conchiva PC"));
    return img;
}

// A small handheld stimulator: a body with a display and two keys, and a probe on a cable.
QImage stimulatorPicture() {
    const int w = 240;
    const int h = 180;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient body(70, 0, 140, 0);
    body.setColorAt(0, QColor(70, 78, 90));
    body.setColorAt(0.5, QColor(104, 114, 128));
    body.setColorAt(1, QColor(60, 66, 78));
    p.setPen(QPen(QColor(40, 44, 52), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(70, 14, 70, 150), 18, 18);

    p.setBrush(QColor(190, 222, 190));
    p.setPen(QPen(QColor(30, 34, 40), 2));
    p.drawRoundedRect(QRectF(80, 32, 50, 34), 4, 4);
    QFont lcd(kFontFamily);
    lcd.setBold(true);
    lcd.setPixelSize(14);
    p.setFont(lcd);
    p.setPen(QColor(30, 60, 30));
    p.drawText(QRectF(80, 32, 50, 34), Qt::AlignCenter, QStringLiteral("10 Hz"));

    p.setPen(QPen(QColor(30, 34, 40), 1.5));
    p.setBrush(QColor(220, 80, 60));
    p.drawEllipse(QPointF(92, 88), 8, 8);
    p.setBrush(QColor(80, 170, 90));
    p.drawEllipse(QPointF(118, 88), 8, 8);
    p.setBrush(QColor(200, 205, 212));
    p.drawEllipse(QPointF(105, 124), 14, 14);
    p.setPen(QPen(QColor(60, 66, 78), 2));
    p.drawLine(QPointF(105, 124), QPointF(105, 113));

    p.setPen(QPen(QColor(40, 44, 52), 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable;
    cable.moveTo(105, 164);
    cable.cubicTo(110, 178, 180, 178, 185, 140);
    p.drawPath(cable);
    p.setPen(QPen(QColor(40, 44, 52), 1.5));
    p.setBrush(QColor(225, 228, 232));
    QPainterPath probe;
    probe.moveTo(180, 142);
    probe.lineTo(198, 58);
    probe.lineTo(206, 60);
    probe.lineTo(190, 144);
    probe.closeSubpath();
    p.drawPath(probe);
    p.setPen(QPen(QColor(150, 155, 160), 2));
    p.drawLine(QPointF(202, 59), QPointF(206, 40));

    QFont brand(kFontFamily);
    brand.setPixelSize(10);
    brand.setBold(true);
    p.setFont(brand);
    p.setPen(QColor(230, 232, 236));
    p.drawText(QRectF(70, 140, 70, 14), Qt::AlignCenter, QStringLiteral("PULSENDA"));
    return img;
}

} // namespace

std::vector<ResourcePicture> resourcePictures() {
    std::vector<ResourcePicture> out;
    auto add = [&](const std::string& stem, QImage image) { out.push_back({stem + ".png", std::move(image)}); };

    for (const ButtonRecipe& r : buttonRecipes()) {
        add(r.name, iconButton(r.symbol, r.caption, State::Normal));
        add(r.overName, iconButton(r.symbol, r.caption, State::Over));
        if (!r.greyName.empty())
            add(r.greyName, iconButton(r.symbol, r.caption, State::Grey));
        if (r.hasSpanish) {
            add(r.name + "_es", iconButton(r.symbol, r.captionEs, State::Normal));
            add(r.overName + "_es", iconButton(r.symbol, r.captionEs, State::Over));
            if (!r.greyName.empty())
                add(r.greyName + "_es", iconButton(r.symbol, r.captionEs, State::Grey));
        }
    }
    add("FrequencyModeSelectorNext", overlayArrow(true, false));
    add("FrequencyModeSelectorNext_over", overlayArrow(true, true));
    add("FrequencyModeSelectorPrev", overlayArrow(false, false));
    add("FrequencyModeSelectorPrev_over", overlayArrow(false, true));
    add("clear_search_light", clearSearch(false));
    add("clear_search_dark", clearSearch(true));
    add("BkgFade", backgroundFade());
    add("Default", splashPicture());
    out.push_back({"pulsendaProSmall.jpg", stimulatorPicture()});
    return out;
}
