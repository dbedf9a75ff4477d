// The legends of the frequency-zone overlay and the key to the point markers, in English and Spanish.
#include "ContentPicturesParts.h"

#include <QFont>
#include <QPainter>
#include <QPolygonF>

namespace ContentPicturesParts {

namespace {

const QColor Heading(34, 119, 34);
const QColor Text(40, 40, 40);

QFont sans(int pixels, bool bold)
{
    QFont font(sansFamily());
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString tr(bool spanish, const char* en, const char* es) { return QString::fromUtf8(spanish ? es : en); }

} // namespace

QImage frequencyLegend(LegendKind kind, bool spanish)
{
    const auto& zones = frequencyZoneTable();
    const int rowHeight = 44;
    const int top = 64;
    QImage image(640, top + rowHeight * int(zones.size()) + 56, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.setFont(sans(22, true));
    p.setPen(Heading);
    QString title;
    QString valueHeading;
    switch (kind) {
    case LegendKind::Electrical:
        title = tr(spanish, "Frequency zones: electrical stimulation", "Zonas de frecuencia: estimulación eléctrica");
        valueHeading = tr(spanish, "Frequency", "Frecuencia");
        break;
    case LegendKind::Chromatic:
        title = tr(spanish, "Frequency zones: treatment colours", "Zonas de frecuencia: colores de tratamiento");
        valueHeading = tr(spanish, "Colour", "Color");
        break;
    case LegendKind::Laser:
        title = tr(spanish, "Frequency zones: laser pulse frequencies", "Zonas de frecuencia: frecuencias del láser");
        valueHeading = tr(spanish, "Pulse frequency", "Frecuencia de pulso");
        break;
    }
    p.drawText(QRectF(16, 8, 608, 32), Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(sans(15, true));
    p.setPen(Text);
    p.drawText(QRectF(16, 40, 120, 20), Qt::AlignLeft, tr(spanish, "Zone", "Zona"));
    p.drawText(QRectF(110, 40, 300, 20), Qt::AlignLeft, tr(spanish, "Area of the ear", "Región de la oreja"));
    p.drawText(QRectF(430, 40, 200, 20), Qt::AlignLeft, valueHeading);

    int y = top;
    for (const FrequencyZone& zone : zones) {
        QColor swatch = zone.colour;
        // The swatch shows the zone as the overlay shows it over the skin colour of the ear.
        swatch = QColor((swatch.red() * 105 + 0xF6 * 150) / 255, (swatch.green() * 105 + 0xDF * 150) / 255,
            (swatch.blue() * 105 + 0xCC * 150) / 255);
        p.setPen(QPen(zone.colour.darker(130), 2));
        p.setBrush(swatch);
        p.drawRoundedRect(QRectF(16, y + 6, 56, 30), 5, 5);
        p.setFont(sans(18, true));
        p.setPen(zone.colour.darker(180));
        p.drawText(QRectF(16, y + 6, 56, 30), Qt::AlignCenter, QString(QChar(zone.letter)));
        p.setFont(sans(17, false));
        p.setPen(Text);
        p.drawText(QRectF(110, y, 310, rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
            QString::fromUtf8(spanish ? zone.regionEs : zone.regionEn));
        QString value;
        switch (kind) {
        case LegendKind::Electrical: value = QString::fromLatin1(zone.electrical) + " Hz"; break;
        case LegendKind::Laser: value = QString::fromLatin1(zone.laser) + " Hz"; break;
        case LegendKind::Chromatic:
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(zone.treatment);
            p.drawEllipse(QRectF(430, y + 10, 24, 24));
            p.setPen(Text);
            value = QString::fromUtf8(spanish ? zone.treatmentEs : zone.treatmentEn);
            break;
        }
        const double valueX = kind == LegendKind::Chromatic ? 464 : 430;
        p.setFont(sans(17, true));
        p.drawText(QRectF(valueX, y, 620 - valueX, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, value);
        y += rowHeight;
    }
    p.setFont(sans(13, false));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(16, y + 8, 608, 40), Qt::AlignLeft | Qt::TextWordWrap,
        tr(spanish, "Zones are shown on the anterior views. Choose the setting for the zone of the point treated.",
            "Las zonas se muestran en las vistas anteriores. Elija el ajuste de la zona del punto tratado."));
    return image;
}

QImage markerLegend(bool spanish)
{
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
    const QColor fills[] = {QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 113, 0)};
    int y = 250;
    for (const Row& row : rows) {
        const QPointF c(330, y);
        p.setPen(QPen(Qt::black, 3));
        const QColor fill = row.secondary ? QColor(Qt::white) : (row.shape <= 3 ? fills[row.shape - 1] : QColor());
        p.setBrush(fill);
        switch (row.shape) {
        case 1: p.drawEllipse(c, 26, 26); break;
        case 2: p.drawPolygon(QPolygonF({c + QPointF(-32, 28), c + QPointF(0, -30), c + QPointF(32, 28)})); break;
        case 3: p.drawRect(QRectF(c.x() - 26, c.y() - 26, 52, 52)); break;
        default:
            p.setPen(QPen(QColor(200, 30, 40, 150), 18, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(c + QPointF(-34, 20), c + QPointF(34, -20));
            p.setPen(QPen(QColor(150, 0, 20, 220), 4, Qt::DashLine, Qt::RoundCap));
            p.drawLine(c + QPointF(-34, 20), c + QPointF(34, -20));
            break;
        }
        p.setFont(sans(40, false));
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRectF(410, y - 40, 900, 80), Qt::AlignLeft | Qt::AlignVCenter, tr(spanish, row.en, row.es));
        y += 130;
    }
    p.setFont(sans(30, false));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRectF(120, 880, 1093, 80), Qt::AlignCenter | Qt::TextWordWrap,
        tr(spanish, "Choose an entry in the list to see its points on the ear.",
            "Elija una entrada de la lista para ver sus puntos en la oreja."));
    return image;
}

} // namespace ContentPicturesParts
