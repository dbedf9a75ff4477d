// The frequency-zone overlay and the "Anatomical zones" chart, both cut from the anterior outlines so
// that they register with the "Ant" background.
#include "ContentPicturesParts.h"

#include <QFont>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

namespace ContentPicturesParts {

namespace {

struct BodyZone {
    QPainterPath area;
    QColor colour;
    const char* en;
    const char* es;
    QPointF labelAt; // where the caption stands, outside the ear on the left ear's picture
    QPointF anchor;  // where its leader line touches the zone
};

// The drawn regions leave slopes between them (the rim's inner edge, the walls of the concha and of
// the crura) that belong to none of them. A chart of zones covers the whole ear, so each zone in
// turn takes what is left within reach of it: the order decides which side gets a slope.
std::vector<QPainterPath> tiled(std::vector<QPainterPath> zones, const std::vector<size_t>& order,
                                const QPainterPath& ear) {
    constexpr double Reach = 40;
    QPainterPath leftover = ear;
    for (const QPainterPath& zone : zones)
        leftover = leftover.subtracted(zone);
    QPainterPathStroker stroker;
    stroker.setWidth(2 * Reach);
    stroker.setJoinStyle(Qt::RoundJoin);
    for (const size_t i : order) {
        const QPainterPath taken = leftover.intersected(stroker.createStroke(zones[i]));
        zones[i] = zones[i].united(taken);
        leftover = leftover.subtracted(taken);
    }
    return zones;
}

// Above this line lie the two crura, below it the body of the antihelix: a cut across the body
// where the inferior crus joins it.
QPainterPath aboveTheFork() {
    QPainterPath path;
    path.addPolygon(QPolygonF({{360, 20}, {840, 20}, {840, 290}, {700, 318}, {626, 348}, {560, 352}, {360, 340}}));
    path.closeSubpath();
    return path;
}

std::vector<BodyZone> makeBodyZones() {
    const AnteriorRegions r = anteriorRegions();
    std::vector<BodyZone> zones = {
        {r.lobe.united(r.antitragus), QColor(90, 140, 230), "Head and face", "Cabeza y cara", {40, 880}, {500, 880}},
        {r.antihelix.subtracted(aboveTheFork()),
         QColor(230, 150, 40),
         "Spine and trunk",
         "Columna y tronco",
         {840, 640},
         {660, 520}},
        {r.antihelix.intersected(aboveTheFork()).united(r.fossa),
         QColor(60, 170, 90),
         "Lower limb and pelvis",
         "Miembro inferior y pelvis",
         {40, 120},
         {470, 190}},
        {r.scapha, QColor(200, 90, 200), "Upper limb", "Miembro superior", {840, 300}, {724, 330}},
        {r.cavum, QColor(220, 70, 70), "Chest organs", "Órganos del tórax", {40, 600}, {500, 580}},
        {r.cymba, QColor(240, 200, 40), "Abdominal organs", "Órganos del abdomen", {840, 190}, {560, 360}},
        {r.crusOfHelix.subtracted(r.helix),
         QColor(150, 100, 60),
         "Digestive tract",
         "Tubo digestivo",
         {40, 400},
         {450, 420}},
        {r.tragus.united(r.notch),
         QColor(40, 180, 190),
         "Glands, nose and throat",
         "Glándulas, nariz y garganta",
         {40, 720},
         {330, 640}},
        {r.helix, QColor(150, 150, 150), "Helix: rim points", "Hélix: puntos del borde", {840, 860}, {718, 640}},
    };
    std::vector<QPainterPath> areas;
    for (const BodyZone& zone : zones)
        areas.push_back(zone.area);
    // The crura and the body of the antihelix take the slopes around them first, then the tragus and
    // the notch (so that no strip of the concha runs down between them), then the concha; the scapha
    // comes before the head, so the antitragus zone ends where the antitragus does.
    areas = tiled(areas, {2, 1, 5, 7, 4, 6, 3, 0, 8}, r.outline);
    // The slopes that the antihelix took are shared at the same cut as its ridge.
    const QPainterPath antihelix = areas[1].united(areas[2]);
    areas[1] = antihelix.subtracted(aboveTheFork());
    areas[2] = antihelix.intersected(aboveTheFork());
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i].area = areas[i];
    return zones;
}

const std::vector<BodyZone>& bodyZones() {
    static const std::vector<BodyZone> zones = makeBodyZones();
    return zones;
}

} // namespace

const std::vector<FrequencyZone>& frequencyZoneTable() {
    static const std::vector<FrequencyZone> table = {
        {'A', QColor(255, 150, 30), "Scapha", "Escafa", "2.28", "292", QColor(255, 140, 0), "Orange", "Naranja"},
        {'B', QColor(230, 40, 40), "Concha", "Concha", "4.56", "584", QColor(220, 20, 20), "Red", "Rojo"},
        {'C', QColor(240, 220, 30), "Antihelix and triangular fossa", "Antehélix y fosa triangular", "9.12", "1168",
         QColor(250, 230, 20), "Yellow", "Amarillo"},
        {'D', QColor(60, 190, 80), "Tragus and intertragic notch", "Trago y escotadura intertrágica", "18.25", "2336",
         QColor(40, 180, 60), "Green", "Verde"},
        {'E', QColor(60, 150, 240), "Helix", "Hélix", "36.5", "4672", QColor(40, 120, 230), "Blue", "Azul"},
        {'F', QColor(90, 70, 200), "Antitragus and back of the lobe", "Antitrago y parte posterior del lóbulo", "73",
         "9344", QColor(75, 0, 130), "Indigo", "Índigo"},
        {'G', QColor(180, 80, 210), "Front of the lobe", "Parte anterior del lóbulo", "146", "18688",
         QColor(150, 60, 200), "Violet", "Violeta"},
    };
    return table;
}

namespace {

QPainterPath drawnFrequencyZoneRegion(const AnteriorRegions& r, char letter) {
    // The lobe is split where a vertical line through the Eye area divides front from back.
    const QRectF lobeFront(0, 0, 530, EarHeight);
    QPainterPath front;
    front.addRect(lobeFront);
    switch (letter) {
    case 'A':
        return r.scapha;
    // The crus of helix rises out of the rim; where it lies on the rim, the rim's zone holds.
    case 'B':
        return r.cymba.united(r.cavum).united(r.crusOfHelix.subtracted(r.helix));
    case 'C':
        return r.antihelix.united(r.fossa);
    case 'D':
        return r.tragus.united(r.notch);
    case 'E':
        return r.helix;
    case 'F':
        return r.antitragus.united(r.lobe.subtracted(front));
    case 'G':
        return r.lobe.intersected(front).subtracted(r.antitragus);
    default:
        return {};
    }
}

} // namespace

QPainterPath frequencyZoneRegion(char letter) {
    // Built once: growing the zones into the slopes between them is slow work.
    static const std::vector<QPainterPath> zones = [] {
        const AnteriorRegions r = anteriorRegions();
        std::vector<QPainterPath> drawn;
        for (const FrequencyZone& zone : frequencyZoneTable())
            drawn.push_back(drawnFrequencyZoneRegion(r, zone.letter));
        // Antihelix and fossa take the slopes around them first, then the tragus and the notch, then the
        // concha, the scapha before the antitragus and the lobe; the rim comes last.
        return tiled(drawn, {2, 3, 1, 0, 5, 6, 4}, r.outline);
    }();
    const auto& table = frequencyZoneTable();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].letter == letter)
            return zones[i];
    }
    return {};
}

QImage frequencyZones() {
    QImage image = transparentSheet();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const FrequencyZone& zone : frequencyZoneTable()) {
        const QPainterPath area = frequencyZoneRegion(zone.letter);
        QColor fill = zone.colour;
        fill.setAlpha(ZoneFillAlpha);
        p.fillPath(area, fill);
        QColor edge = zone.colour.darker(130);
        edge.setAlpha(200);
        p.strokePath(area, QPen(edge, 2));
    }
    // No zone letters on the overlay: the right-ear views show it mirrored, and mirrored letters
    // read as a fault. The legend keys the zones by colour and region.
    return image;
}

QImage anatomicalZones(bool rightEar, bool spanish) {
    QImage image = transparentSheet();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<BodyZone>& zones = bodyZones();
    // The right ear is the mirror of the left; only the shapes are mirrored, never the captions.
    QTransform mirror;
    if (rightEar)
        mirror = QTransform(-1, 0, 0, 1, EarWidth - 1, 0);
    for (const BodyZone& zone : zones) {
        QColor fill = zone.colour;
        fill.setAlpha(120);
        const QPainterPath area = mirror.map(zone.area);
        p.fillPath(area, fill);
        p.strokePath(area, QPen(zone.colour.darker(140), 2.5));
    }
    QFont font(sansFamily());
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    // Captions stand in the free margins beside the ear, which differ once the ear is mirrored.
    const QRectF ear = mirror.mapRect(anteriorRegions().outline.boundingRect());
    const QRectF leftMargin(6, 0, ear.left() - 24, EarHeight);
    const QRectF rightMargin(ear.right() + 18, 0, EarWidth - ear.right() - 24, EarHeight);
    for (const BodyZone& zone : zones) {
        const QPointF anchor = mirror.map(zone.anchor);
        QPointF label = zone.labelAt;
        bool leftColumn = label.x() < EarWidth / 2;
        if (rightEar)
            leftColumn = !leftColumn;
        const QString text = QString::fromUtf8(spanish ? zone.es : zone.en);
        const QRectF& margin = leftColumn ? leftMargin : rightMargin;
        const QRectF box(margin.left(), label.y() - 40, margin.width(), 80);
        QRectF used;
        p.setPen(zone.colour.darker(170));
        p.drawText(box, (leftColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap, text,
                   &used);
        const QPointF start(leftColumn ? used.right() + 6 : used.left() - 6, label.y());
        p.setPen(QPen(zone.colour.darker(150), 2));
        p.drawLine(start, anchor);
        p.setBrush(zone.colour.darker(150));
        p.drawEllipse(anchor, 5, 5);
    }
    return image;
}

} // namespace ContentPicturesParts
