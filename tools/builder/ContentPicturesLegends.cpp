// The legends of the frequency-zone overlay and the key to the point markers, in English and Spanish.
#include "ContentPicturesParts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace ContentPicturesParts {

namespace {

// Green shared by both legends for the heading text and for the rule drawn under the frequency
// legend's heading.
const QColor Heading(34, 119, 34);
const QColor Text(40, 40, 40);
// The ear drawings' skin colour as a QColor, so the swatches can blend each channel of a zone
// colour over it.
const QColor Skin = QColor::fromRgb(SkinColour);

// Sizes are set in pixels, not points, so each text height is fixed in image pixels and the
// measured layout matches what is painted.
QFont sans(int pixels, bool bold) {
    QFont font(sansFamily());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Picks one of two UTF-8 literals by language; unlike QObject::tr it does no lookup in translation
// files.
QString tr(bool spanish, const char* en, const char* es) { return QString::fromUtf8(spanish ? es : en); }

} // namespace

QImage frequencyLegend(LegendKind kind, bool spanish) {
    // Shown at the top of the narrow description pane, which scales a wider picture down to its own
    // width and the text with it; so the legend is about as narrow as the pane, one zone per row.
    constexpr int Width = 240;
    // With these constants the text column starts at 6 + 42 + 10 = 58 and is 240 - 58 - 6 = 176
    // wide.
    constexpr int Margin = 6;
    constexpr int SwatchWidth = 42;
    constexpr int SwatchHeight = 34;
    constexpr int TextLeft = Margin + SwatchWidth + 10;
    constexpr int TextWidth = Width - TextLeft - Margin;
    constexpr int DotSize = 14; // the colour of light, before its name
    constexpr int RowGap = 10;

    const QFont headingFont = sans(14, true);
    const QFont letterFont = sans(19, true);
    const QFont valueFont = sans(17, true);
    const QFont regionFont = sans(13, false);
    const QFont noteFont = sans(12, false);

    QString heading;
    switch (kind) {
    case LegendKind::Electrical:
        heading = tr(spanish, "Zone · frequency", "Zona · frecuencia");
        break;
    case LegendKind::Chromatic:
        heading = tr(spanish, "Zone · colour of light", "Zona · color de la luz");
        break;
    case LegendKind::Laser:
        heading = tr(spanish, "Zone · pulse frequency", "Zona · frecuencia de pulso");
        break;
    }
    const QString note = tr(spanish, "Zones are drawn on the front views. Use the setting of the point's zone.",
                            "Las zonas se ven en las vistas anteriores. Use el ajuste de la zona del punto.");

    // Each row's heights are computed once and kept, so the sizing pass and the drawing pass use
    // the same layout.
    struct Row {
        const FrequencyZone* zone;
        QString value;
        QString region;
        double valueHeight;
        double regionHeight;
        double height;
    };
    // Region names wrap, so the rows are measured before the picture's height is known.
    const QImage measure(1, 1, QImage::Format_RGB32);
    const QFontMetricsF valueMetrics(valueFont, &measure);
    const QFontMetricsF regionMetrics(regionFont, &measure);
    // The 1000-pixel height only bounds the wrap; boundingRect returns the height the wrapped text
    // actually needs.
    const QRectF column(0, 0, TextWidth, 1000);
    std::vector<Row> rows;
    for (const FrequencyZone& zone : frequencyZoneTable()) {
        // zone points into the static table, so the pointer stays valid while the rows are drawn.
        Row row{&zone, {}, QString::fromUtf8(spanish ? zone.regionEs : zone.regionEn), 0, 0, 0};
        switch (kind) {
        case LegendKind::Electrical:
            row.value = QString::fromLatin1(zone.electrical) + " Hz";
            break;
        case LegendKind::Laser:
            row.value = QString::fromLatin1(zone.laser) + " Hz";
            break;
        case LegendKind::Chromatic:
            row.value = QString::fromUtf8(spanish ? zone.treatmentEs : zone.treatmentEn);
            break;
        }
        row.valueHeight = valueMetrics.height();
        row.regionHeight = regionMetrics.boundingRect(column, Qt::AlignLeft | Qt::TextWordWrap, row.region).height();
        row.height = std::max<double>(SwatchHeight, row.valueHeight + row.regionHeight);
        rows.push_back(row);
    }
    const double headingHeight = QFontMetricsF(headingFont, &measure).height();
    const QRectF noteColumn(0, 0, Width - 2 * Margin, 1000);
    const double noteHeight =
        QFontMetricsF(noteFont, &measure).boundingRect(noteColumn, Qt::AlignLeft | Qt::TextWordWrap, note).height();

    // This sum mirrors the drawing steps below: 2 pixels under the heading, 4 under the rule, half
    // a RowGap before the first row, a full RowGap per row, then 4 before the note. Any change to
    // the drawing must be made here too, or the note is clipped or leaves a gap.
    double height = Margin + headingHeight + 6;
    for (const Row& row : rows)
        height += row.height + RowGap;
    height += 4 + noteHeight + Margin;

    // Rounding up keeps a fractional total from cutting off the note's last pixel row.
    QImage image(Width, int(std::ceil(height)), QImage::Format_RGB32);
    // An RGB32 image starts uninitialised, so it is filled before painting.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    double y = Margin;
    p.setFont(headingFont);
    p.setPen(Heading);
    p.drawText(QRectF(Margin, y, Width - 2 * Margin, headingHeight), Qt::AlignLeft | Qt::AlignVCenter, heading);
    y += headingHeight + 2;
    p.setPen(QPen(Heading, 1.5));
    p.drawLine(QPointF(Margin, y), QPointF(Width - Margin, y));
    y += 4 + RowGap / 2.0;

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const FrequencyZone& zone = *row.zone;
        // The swatch is the zone as the overlay shows it: its colour at the overlay's alpha over the skin.
        const auto over = [](int zoneValue, int skinValue) {
            // Integer per-channel blend at the overlay's alpha. For red 255 over the skin's 246:
            // (255·105 + 246·150) / 255 = 63675 / 255, which truncates to 249.
            return (zoneValue * ZoneFillAlpha + skinValue * (255 - ZoneFillAlpha)) / 255;
        };
        const QColor swatch(over(zone.colour.red(), Skin.red()), over(zone.colour.green(), Skin.green()),
                            over(zone.colour.blue(), Skin.blue()));
        // The swatch is centred vertically in its row.
        const QRectF swatchBox(Margin, y + (row.height - SwatchHeight) / 2, SwatchWidth, SwatchHeight);
        p.setPen(QPen(zone.colour.darker(130), 2));
        p.setBrush(swatch);
        p.drawRoundedRect(swatchBox, 5, 5);
        p.setFont(letterFont);
        p.setPen(zone.colour.darker(230));
        p.drawText(swatchBox, Qt::AlignCenter, QString(QChar(zone.letter)));

        // The value and its region stand as one block, centred on the swatch when the region is short.
        const double blockTop = y + (row.height - row.valueHeight - row.regionHeight) / 2;
        double valueLeft = TextLeft;
        // Only the colour-of-light legend shows a dot filled with the treatment colour; the value
        // then moves 20 pixels right, but the region text keeps the full column.
        if (kind == LegendKind::Chromatic) {
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(zone.treatment);
            p.drawEllipse(QRectF(TextLeft, blockTop + (row.valueHeight - DotSize) / 2, DotSize, DotSize));
            valueLeft += DotSize + 6;
        }
        p.setFont(valueFont);
        p.setPen(Text);
        p.drawText(QRectF(valueLeft, blockTop, Width - Margin - valueLeft, row.valueHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, row.value);
        p.setFont(regionFont);
        p.setPen(QColor(85, 85, 85));
        p.drawText(QRectF(TextLeft, blockTop + row.valueHeight, TextWidth, row.regionHeight),
                   Qt::AlignLeft | Qt::TextWordWrap, row.region);

        y += row.height + RowGap;
        // A separator sits halfway through each gap between rows and is left out after the last
        // row, so the note follows directly.
        if (i + 1 < rows.size()) {
            p.setPen(QPen(QColor(225, 225, 225), 1));
            p.drawLine(QPointF(Margin, y - RowGap / 2.0), QPointF(Width - Margin, y - RowGap / 2.0));
        }
    }
    p.setFont(noteFont);
    p.setPen(QColor(100, 100, 100));
    // The note starts 4 pixels under where the last separator would be, matching the 4 counted in
    // the height.
    p.drawText(QRectF(Margin, y - RowGap / 2.0 + 4, Width - 2 * Margin, noteHeight), Qt::AlignLeft | Qt::TextWordWrap,
               note);
    return image;
}

// A fixed layout with no measuring; the text sizes are chosen to fit the 1333-pixel width.
QImage markerLegend(bool spanish) {
    // As wide as a composed entry picture, so it is shown at the same scale.
    QImage image(1333, EarHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setFont(sans(52, true));
    p.setPen(Heading);
    p.drawText(QRectF(0, 60, 1333, 80), Qt::AlignCenter, tr(spanish, "Legend", "Leyenda"));

    struct Row {
        // Each shape value selects both the switch case below and, for 1 to 3, the fill colour in
        // fills.
        int shape; // 1 circle, 2 triangle, 3 square, 4 zone line
        bool secondary;
        const char* en;
        const char* es;
    };
    const Row rows[] = {
        {1, false, "Point of the Chinese system", "Punto del sistema chino"},
        {2, false, "Point of the European (Nogier) system", "Punto del sistema europeo (Nogier)"},
        {3, false, "Master point", "Punto maestro"},
        {1, true, "Secondary point of a protocol (white)", "Punto secundario de un protocolo (blanco)"},
        {4, false, "Zone or groove, shown as a shaded area", "Zona o surco, mostrado como área sombreada"},
    };
    // Indexed by shape - 1; a secondary row overrides the fill with white.
    const QColor fills[] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 113, 0)};
    // Rows fall at 250, 380, 510, 640 and 770, so the last row's text ends at 810, clear of the
    // footnote at 880.
    int y = 250;
    for (const Row& row : rows) {
        const QPointF c(330, y);
        p.setPen(QPen(Qt::black, 3));
        const QColor fill = row.secondary ? QColor(Qt::white) : (row.shape <= 3 ? fills[row.shape - 1] : QColor());
        p.setBrush(fill);
        switch (row.shape) {
        case 1:
            p.drawEllipse(c, 26, 26);
            break;
        case 2:
            p.drawPolygon(QPolygonF({c + QPointF(-32, 28), c + QPointF(0, -30), c + QPointF(32, 28)}));
            break;
        case 3:
            p.drawRect(QRectF(c.x() - 26, c.y() - 26, 52, 52));
            break;
        default:
            // A zone is shown as a wide translucent band with a dashed darker line drawn along the
            // same segment.
            p.setPen(QPen(QColor(200, 30, 40, 150), 18, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(-34, 20), c + QPointF(34, -20));
            p.setPen(QPen(QColor(150, 0, 20, 220), 4, Qt::DashLine, Qt::RoundCap));
            p.drawLine(c + QPointF(-34, 20), c + QPointF(34, -20));
            break;
        }
        p.setFont(sans(40, false));
        p.setPen(QColor(30, 30, 30));
        // The 80-pixel box is centred on the row's y, so the text lines up with its marker.
        p.drawText(QRectF(410, y - 40, 900, 80), Qt::AlignLeft | Qt::AlignVCenter, tr(spanish, row.en, row.es));
        y += 130;
    }
    p.setFont(sans(30, false));
    p.setPen(QColor(90, 90, 90));
    // 120 + 1093 + 120 = 1333, so the wrapped footnote is centred with equal side margins.
    p.drawText(QRectF(120, 880, 1093, 80), Qt::AlignCenter | Qt::TextWordWrap,
               tr(spanish, "Choose an entry in the list to see its points on the ear.",
                  "Elija una entrada de la lista para ver sus puntos en la oreja."));
    return image;
}

} // namespace ContentPicturesParts
