// The ear backgrounds, drawn from outlines given as points through which smooth cubic curves pass.
// Coordinates are pixels of the 1000 x 1000 background; the content's point positions use the same.
#include "ContentPicturesParts.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRadialGradient>
#include <initializer_list>

namespace ContentPicturesParts {

namespace {

// A Catmull-Rom spline through the points, written as cubic Bezier segments.
QPainterPath smoothPath(std::initializer_list<QPointF> list, bool closed) {
    // Copies the points into a vector so they can be indexed; fewer than two points give an empty
    // path.
    std::vector<QPointF> p(list);
    QPainterPath path;
    const size_t n = p.size();
    if (n < 2)
        return path;
    // Looks up neighbours. A closed curve wraps around, so with 4 points at(-1) is ((-1 % 4) + 4)
    // % 4 = 3, the last point. An open curve clamps, so at(-1) is the first point and at(n) the
    // last, which makes each end's tangent run along its first or last segment.
    auto at = [&](long i) {
        if (closed)
            return p[size_t((i % long(n) + long(n)) % long(n))];
        return p[size_t(std::clamp(i, 0L, long(n) - 1))];
    };
    path.moveTo(p[0]);
    // A closed curve needs n segments, the last running from the final point back to the first; an
    // open curve needs n - 1.
    const long segments = closed ? long(n) : long(n) - 1;
    for (long i = 0; i < segments; ++i) {
        const QPointF p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // Each segment from p1 to p2 uses the control points p1 + (p2 - p0) / 6 and p2 - (p3 - p1)
        // / 6, which are the Catmull-Rom tangents divided by three. For the open points (0,0),
        // (10,0), (20,10), the first segment has p0 = p1 = (0,0), p2 = (10,0) and p3 = (20,10),
        // which gives the controls (1.67, 0) and (6.67, -1.67).
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    // The last cubic of a closed curve already ends at p[0], so closeSubpath only marks the
    // subpath as closed.
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath closedCurve(std::initializer_list<QPointF> list) { return smoothPath(list, true); }
QPainterPath openCurve(std::initializer_list<QPointF> list) { return smoothPath(list, false); }

// These colours are shared by both ear pictures. SkinLight fills the raised parts (helix,
// antihelix, tragus), Groove fills the scapha and fossa, Hollow fills the cavum, cymba and notch,
// and Ink and SoftInk draw the lines.
const QColor Skin = QColor::fromRgb(SkinColour);
const QColor SkinLight(0xFB, 0xEB, 0xDD);
const QColor Groove(0xEC, 0xCB, 0xB3);
const QColor Hollow(0xE2, 0xB8, 0x9C);
const QColor Ink(0x5A, 0x40, 0x32);
const QColor SoftInk(0x94, 0x72, 0x5E);

// The ear's lines are drawn with round ends and corners, so no stroke ends in a spike.
QPen inkPen(const QColor& colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    return QPen(colour, width, style, Qt::RoundCap, Qt::RoundJoin);
}

// Fills before stroking, so the line lies on top of the fill and is not half covered by it.
void fillAndStroke(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& line, double width) {
    p.fillPath(path, fill);
    p.strokePath(path, inkPen(line, width));
}

// Builds the background sheet at the same size as transparentSheet, so backgrounds and overlays
// line up pixel for pixel; fromRgba keeps the alpha part of PaperColour.
QImage paper() {
    QImage image(EarWidth, EarHeight, QImage::Format_ARGB32);
    image.fill(QColor::fromRgba(PaperColour));
    return image;
}

// A course on the ear, drawn over a background: a wide translucent band with a dashed line along it.
QImage markedCourse(const QPainterPath& course, const QColor& band, double bandWidth, const QColor& line) {
    // Draws on a transparent sheet, so only the band and the line cover the background beneath.
    QImage image = transparentSheet();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The wide band is stroked first and the 4-pixel dashed line on top of it, so the line stays
    // visible over the band.
    p.strokePath(course, QPen(band, bandWidth, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(course, QPen(line, 4, Qt::DashLine, Qt::RoundCap));
    return image;
}

} // namespace

// Same size as paper(), so an overlay drawn in background coordinates lands on the same pixels.
QImage transparentSheet() {
    QImage image(EarWidth, EarHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Returns the first listed family that is installed, checked in order, so a given machine always
// picks the same face; when none is installed, the generic name "Sans" is returned.
QString sansFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* wanted : {"Liberation Sans", "DejaVu Sans", "Arial", "Helvetica"}) {
        if (families.contains(QString::fromLatin1(wanted)))
            return QString::fromLatin1(wanted);
    }
    return QStringLiteral("Sans");
}

// Builds each region of the front view from hand-placed curves combined by path intersection and
// subtraction, so most regions are cut to the shapes around them instead of being drawn to meet by
// eye.
AnteriorRegions anteriorRegions() {
    AnteriorRegions r;
    // The 32 points of the closed spline include a run from {404, 764} round to {354, 430} that
    // forms the front edge, and the tragus below reuses part of it.
    r.outline =
        closedCurve({{350, 262}, {372, 172}, {428, 92},  {508, 46},  {596, 38},  {678, 70},  {742, 134}, {782, 214},
                     {800, 310}, {800, 412}, {784, 512}, {756, 604}, {722, 684}, {692, 752}, {678, 822}, {662, 890},
                     {624, 946}, {562, 974}, {500, 962}, {456, 922}, {432, 864}, {420, 806}, {404, 764}, {370, 726},
                     {334, 690}, {311, 628}, {305, 560}, {314, 496}, {336, 456}, {354, 430}, {344, 378}, {340, 318}});

    // Everything inside the rim; the rim is what is left of the outline above the lobe. Its lower
    // edge runs below the lobe line, so the rim ends in a tail at the back and never passes under
    // the antitragus or the notch.
    const QPainterPath insideRim = closedCurve(
        {{392, 350}, {396, 268}, {424, 182}, {474, 120}, {545, 88},  {622, 92},  {684, 128}, {728, 186}, {752, 258},
         {760, 340}, {756, 430}, {738, 522}, {708, 606}, {676, 672}, {666, 720}, {648, 754}, {600, 772}, {530, 784},
         {470, 788}, {420, 798}, {380, 760}, {366, 700}, {388, 630}, {382, 560}, {388, 490}, {398, 440}, {396, 396}});

    // The lobe is the part of the outline below a wavy line. The clipping shape reaches x = 900
    // and y = 1000, beyond every outline point, so it only supplies the upper edge.
    r.lobe = r.outline.intersected(closedCurve({{300, 800},
                                                {420, 790},
                                                {470, 772},
                                                {530, 770},
                                                {600, 758},
                                                {690, 730},
                                                {900, 720},
                                                {900, 1000},
                                                {300, 1000}}));

    // The tragus's back points repeat the outline's, from {334, 690} to {336, 456}, so its back
    // edge lies on the ear's edge.
    r.tragus = closedCurve({{356, 432},
                            {396, 446},
                            {390, 500},
                            {384, 566},
                            {392, 634},
                            {410, 690},
                            {424, 722},
                            {396, 730},
                            {366, 722},
                            {334, 690},
                            {311, 628},
                            {305, 560},
                            {314, 496},
                            {336, 456}});

    // The antitragus is left whole; the notch and the antihelix subtract it, so it keeps the
    // overlap wherever they meet it.
    r.antitragus = closedCurve({{478, 742},
                                {506, 716},
                                {546, 696},
                                {592, 690},
                                {632, 700},
                                {652, 722},
                                {630, 748},
                                {586, 762},
                                {536, 770},
                                {494, 768}});

    // The notch is a hollow between tragus and antitragus that stops short of the lobe line.
    r.notch = closedCurve({{424, 724}, {448, 730}, {474, 742}, {486, 758}, {472, 768}, {446, 768}, {428, 752}})
                  .subtracted(r.antitragus);

    // These points are stored in r and also serve as corners of the antihelix outline, so that
    // outline passes exactly through them.
    r.crusTopFront = {566, 136};
    r.crusTopBack = {590, 122};
    r.fork = {620, 274};
    r.forkBack = {690, 300};
    r.footFront = {604, 690};
    r.footBack = {640, 704};
    // The body ends on the antitragus, which lies over its foot.
    r.antihelix = closedCurve({// scapha side of the body, up the superior crus to where it meets the rim
                               r.footBack,
                               {668, 636},
                               {690, 552},
                               {702, 460},
                               {702, 380},
                               r.forkBack,
                               {664, 228},
                               {628, 166},
                               r.crusTopBack,
                               // down the fossa side of the superior crus to the fork
                               r.crusTopFront,
                               {590, 186},
                               {612, 246},
                               r.fork,
                               // along the top of the inferior crus to its end under the rim
                               {578, 262},
                               {520, 250},
                               {462, 246},
                               {418, 248},
                               {400, 268},
                               // back along its lower edge and down the concha side of the body
                               {412, 294},
                               {468, 292},
                               {532, 302},
                               {590, 318},
                               {628, 350},
                               {644, 420},
                               {642, 510},
                               {624, 592},
                               {596, 660},
                               r.footFront})
                      .subtracted(r.antitragus);

    // Clipping to insideRim keeps the fossa off the rim, and subtracting the antihelix keeps it
    // off that ridge.
    r.fossa = closedCurve({{406, 244},
                           {414, 200},
                           {446, 156},
                           {496, 126},
                           {552, 122},
                           {580, 156},
                           {604, 210},
                           {612, 254},
                           {572, 250},
                           {516, 240},
                           {460, 236}})
                  .intersected(insideRim)
                  .subtracted(r.antihelix);

    // The concha is not stored: it exists only to be split into cymba and cavum and to be cut out
    // of the scapha.
    const QPainterPath concha = closedCurve({{404, 306},
                                             {466, 302},
                                             {530, 312},
                                             {586, 328},
                                             {620, 358},
                                             {634, 420},
                                             {632, 510},
                                             {614, 590},
                                             {588, 652},
                                             {556, 684},
                                             {508, 700},
                                             {470, 724},
                                             {432, 712},
                                             {408, 676},
                                             {394, 620},
                                             {390, 560},
                                             {396, 494},
                                             {404, 446},
                                             {400, 392}});

    r.crusOfHelix = closedCurve({{372, 362},
                                 {430, 380},
                                 {476, 396},
                                 {524, 416},
                                 {560, 436},
                                 {566, 448},
                                 {548, 452},
                                 {504, 446},
                                 {458, 440},
                                 {418, 434},
                                 {390, 420}});

    // The dividing shape's lower edge follows the crus of the helix and ends at {566, 448}, a
    // point that is also on crusOfHelix. The concha above it becomes the cymba, the rest becomes
    // the cavum, and both lose the crus itself.
    const QPainterPath aboveCrus =
        closedCurve({{380, 280}, {700, 280}, {700, 446}, {566, 448}, {520, 432}, {470, 414}, {430, 402}, {380, 392}});
    r.cymba = concha.intersected(aboveCrus).subtracted(r.crusOfHelix);
    r.cavum = concha.subtracted(aboveCrus).subtracted(r.crusOfHelix);

    // The helix is what remains of the outline outside insideRim once the lobe, tragus, antitragus
    // and notch are taken away, so none of those is painted over with the rim colour.
    r.helix = r.outline.subtracted(insideRim)
                  .subtracted(r.lobe)
                  .subtracted(r.tragus)
                  .subtracted(r.antitragus)
                  .subtracted(r.notch);
    // Starts from everything inside the rim and removes each other region, so the scapha is only
    // what no other part claims.
    r.scapha = insideRim.subtracted(r.antihelix)
                   .subtracted(r.fossa)
                   .subtracted(concha)
                   .subtracted(r.antitragus)
                   .subtracted(r.notch)
                   .subtracted(r.tragus)
                   .subtracted(r.crusOfHelix)
                   .subtracted(r.lobe);
    // Keep only the groove behind the antihelix: what is left in front of it is the concha's rim.
    r.scapha = r.scapha.intersected(closedCurve(
        {{560, 60}, {800, 120}, {800, 740}, {640, 740}, {660, 600}, {700, 420}, {680, 260}, {600, 140}, {540, 110}}));
    return r;
}

// Builds the back view: an outline closed along the root, plus raised areas given as separate
// curves that are not cut against one another.
PosteriorRegions posteriorRegions() {
    PosteriorRegions r;
    // The rim and lobe as in front, closed along the root where the ear joins the head.
    r.outline = closedCurve({{368, 262}, {382, 172}, {432, 92},  {508, 46},  {596, 38},  {678, 70},  {742, 134},
                             {782, 214}, {800, 310}, {800, 412}, {784, 512}, {756, 604}, {722, 684}, {692, 752},
                             {678, 822}, {662, 890}, {624, 946}, {562, 974}, {500, 962}, {456, 922}, {436, 864},
                             {428, 806}, {420, 740}, {404, 660}, {390, 560}, {380, 460}, {372, 360}});

    // Here insideRim is used only to cut the helix out of the outline.
    const QPainterPath insideRim =
        closedCurve({{400, 250}, {430, 178}, {480, 118}, {548, 88},  {622, 92},  {684, 128}, {728, 186},
                     {752, 258}, {760, 340}, {756, 430}, {738, 522}, {708, 606}, {676, 672}, {650, 740},
                     {560, 770}, {470, 776}, {440, 740}, {424, 660}, {410, 560}, {400, 460}, {394, 360}});
    // As in the front view, the clipping shape reaches past every outline point, so only its wavy
    // upper edge bounds the lobe.
    r.lobe = r.outline.intersected(closedCurve(
        {{300, 800}, {430, 786}, {530, 784}, {620, 770}, {690, 740}, {900, 720}, {900, 1000}, {300, 1000}}));
    // Unlike the front view, the lobe is the only part removed from the rim.
    r.helix = r.outline.subtracted(insideRim).subtracted(r.lobe);

    r.fossaEminence = closedCurve(
        {{420, 250}, {450, 180}, {510, 136}, {570, 140}, {600, 200}, {612, 262}, {560, 286}, {490, 290}, {438, 286}});
    r.cymbaEminence = closedCurve(
        {{410, 330}, {470, 316}, {548, 322}, {618, 346}, {640, 400}, {600, 436}, {520, 440}, {450, 432}, {414, 400}});
    r.cavumEminence = closedCurve({{420, 488},
                                   {490, 472},
                                   {570, 478},
                                   {626, 506},
                                   {640, 576},
                                   {620, 650},
                                   {570, 706},
                                   {500, 726},
                                   {446, 704},
                                   {424, 620}});
    r.scaphaEminence = closedCurve({{596, 132},
                                    {650, 214},
                                    {688, 322},
                                    {700, 440},
                                    {690, 560},
                                    {664, 660},
                                    {646, 704},
                                    {690, 640},
                                    {722, 540},
                                    {740, 440},
                                    {742, 330},
                                    {722, 226},
                                    {672, 150},
                                    {624, 112}});
    // Open curves are stroked, not filled; addPath below adds the inferior crus branch as a second
    // subpath, so one strokePath call draws both.
    r.antihelixGroove =
        openCurve({{640, 716}, {660, 640}, {676, 540}, {680, 440}, {670, 350}, {646, 268}, {610, 196}, {566, 140}});
    // The groove of the inferior crus branches off towards the root between fossa and cymba.
    r.antihelixGroove.addPath(openCurve({{650, 300}, {590, 302}, {510, 306}, {440, 308}, {400, 300}}));
    r.helixCrusGroove = openCurve({{404, 462}, {470, 456}, {540, 458}, {610, 468}, {648, 480}});
    // The root repeats the outline's front points one for one, from {368, 262} down to {428, 806},
    // so the dashed line drawn on it lies exactly on that edge.
    r.root = openCurve({{368, 262}, {372, 360}, {380, 460}, {390, 560}, {404, 660}, {420, 740}, {428, 806}});
    return r;
}

// Paint order matters: each later fill covers earlier ones, the strokes come after every fill so
// no fill hides a line, and the outline is stroked last of all.
QImage anteriorEar() {
    const AnteriorRegions r = anteriorRegions();
    QImage image = paper();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // A faint shadow behind the ear lifts it from the page.
    p.fillPath(r.outline.translated(6, 8), QColor(0, 0, 0, 22));
    // The whole ear gets the skin fill and edge first, and the region fills then paint over its
    // inside.
    fillAndStroke(p, r.outline, Skin, Ink, 4);

    p.fillPath(r.helix, SkinLight);
    p.fillPath(r.scapha, Groove);
    p.fillPath(r.fossa, Groove);
    p.fillPath(r.antihelix, SkinLight);

    // The cavum darkens towards {470, 560}. At the centre the colour is Hollow.darker(112), about
    // 100/112 of its brightness, and it fades to plain Hollow at 190 pixels.
    QRadialGradient hollow(QPointF(470, 560), 190);
    hollow.setColorAt(0.0, Hollow.darker(112));
    hollow.setColorAt(1.0, Hollow);
    p.fillPath(r.cavum, hollow);
    p.fillPath(r.cymba, Hollow);
    p.fillPath(r.notch, Hollow);

    // The ear canal opens behind the tragus and is half hidden by it.
    QRadialGradient canal(QPointF(420, 548), 48);
    // The gradient fades from dark brown to fully transparent at 48 pixels, so the canal has no
    // hard edge; the ellipse's taller ends, beyond that radius, take the transparent end colour.
    canal.setColorAt(0.0, QColor(0x4A, 0x30, 0x24));
    canal.setColorAt(1.0, QColor(0x9A, 0x70, 0x5C, 0));
    // save and restore keep the cavum clip and the gradient brush from reaching the strokes drawn
    // afterwards.
    p.save();
    // The clip keeps the ellipse inside the cavum, and the tragus, filled afterwards, paints over
    // anything beneath it.
    p.setClipPath(r.cavum);
    p.setBrush(canal);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(420, 548), 48, 70);
    p.restore();

    // The raised parts are filled after the hollows and the canal, so they sit on top of them.
    fillAndStroke(p, r.crusOfHelix, SkinLight, SoftInk, 2.5);
    fillAndStroke(p, r.tragus, SkinLight, Ink, 3);
    fillAndStroke(p, r.antitragus, SkinLight, Ink, 3);
    p.strokePath(r.antihelix, inkPen(SoftInk, 2.5));
    p.strokePath(r.fossa, inkPen(Ink, 3));
    // The cymba and the cavum are stroked together in one call.
    p.strokePath(r.cymba.united(r.cavum), inkPen(Ink, 3));
    p.strokePath(r.helix, inkPen(SoftInk, 2));
    p.strokePath(r.outline, inkPen(Ink, 4));
    return image;
}

// Draws the back view in the same order as the front; the shadow is offset by (-6, 8), to the
// other side from the front view's (6, 8).
QImage posteriorEar() {
    const PosteriorRegions r = posteriorRegions();
    QImage image = paper();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    p.fillPath(r.outline.translated(-6, 8), QColor(0, 0, 0, 22));
    fillAndStroke(p, r.outline, Skin, Ink, 4);
    p.fillPath(r.helix, SkinLight);

    for (const QPainterPath* bulge : {&r.fossaEminence, &r.cymbaEminence, &r.cavumEminence, &r.scaphaEminence}) {
        const QRectF box = bulge->boundingRect();
        // Each bulge is lit from a point up and to the left of its box centre. For a 200 x 300 box
        // centred on (500, 500), the light sits at (470, 440) with a radius of 210, fading from a
        // pale tone to slightly darkened skin.
        QRadialGradient light(box.center() - QPointF(box.width() * 0.15, box.height() * 0.2),
                              std::max(box.width(), box.height()) * 0.7);
        light.setColorAt(0.0, QColor(0xFD, 0xF1, 0xE6));
        light.setColorAt(1.0, Skin.darker(104));
        p.fillPath(*bulge, light);
        p.strokePath(*bulge, inkPen(SoftInk, 2));
    }
    p.strokePath(r.antihelixGroove, inkPen(Ink, 3.5));
    p.strokePath(r.helixCrusGroove, inkPen(Ink, 3));
    // The root is dashed, while the grooves are solid.
    p.strokePath(r.root, inkPen(Ink, 3, Qt::DashLine));
    p.strokePath(r.lobe, inkPen(SoftInk, 2));
    p.strokePath(r.helix, inkPen(SoftInk, 2));
    p.strokePath(r.outline, inkPen(Ink, 4));
    return image;
}

// The course is given in the ear backgrounds' pixel coordinates; an 18-pixel translucent band is
// drawn under a nearly opaque dashed line.
QImage bloodPressureGroove() {
    // The upper groove behind the superior crus and the antihelix, where the groove is bled or pressed.
    return markedCourse(openCurve({{574, 148}, {612, 200}, {644, 268}, {668, 350}, {678, 440}}),
                        QColor(200, 30, 40, 150), 18, QColor(150, 0, 20, 220));
}

// Same construction as the groove overlay, with a wider 24-pixel band that is more translucent
// (alpha 110 against 150).
QImage spineZone() {
    // The ridge of the antihelix body from the antitragus up to the fork, where the spine is palpated.
    return markedCourse(openCurve({{652, 660}, {668, 600}, {682, 530}, {688, 460}, {688, 390}, {678, 326}}),
                        QColor(20, 120, 140, 110), 24, QColor(10, 80, 100, 220));
}

} // namespace ContentPicturesParts
