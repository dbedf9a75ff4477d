// Pieces of the content pictures shared by ContentPictures*.cpp: the ear outlines and the drawings
// made from them.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <vector>

namespace ContentPicturesParts {

// Every ear picture, overlay and point picture is this size, so that pictures drawn over a
// background line up pixel for pixel.
constexpr int EarWidth = 1000;
constexpr int EarHeight = 1000;
// The picture background outside the ear: plain white, so a pixel that differs from it is on the ear.
constexpr QRgb PaperColour = 0xFFFFFFFF;
// The skin of the ear drawings, under the translucent zones of the frequency overlay.
constexpr QRgb SkinColour = 0xFFF6DFCC;
// How opaque the overlay's zones are; the legends' swatches show a zone over the skin at this alpha.
constexpr int ZoneFillAlpha = 105;

// Closed regions of the anterior surface of the left ear (tragus on the left of the picture).
struct AnteriorRegions {
    QPainterPath outline;     // the whole auricle
    QPainterPath helix;       // the rim, from its root above the tragus to its tail above the lobe
    QPainterPath scapha;      // the groove between helix and antihelix
    QPainterPath antihelix;   // body, superior crus and inferior crus
    QPainterPath fossa;       // triangular fossa between the two crura
    QPainterPath cymba;       // concha above the crus of helix
    QPainterPath cavum;       // concha below the crus of helix
    QPainterPath crusOfHelix; // the ridge that divides the concha
    QPainterPath tragus;
    QPainterPath antitragus;
    QPainterPath notch; // intertragic notch
    QPainterPath lobe;
    // Where the charts' sub-areas are measured from: the superior crus meets the rim between
    // crusTopFront and crusTopBack; the crura part at fork (fossa side), across from forkBack (scapha
    // side); the body ends on the antitragus between footFront and footBack.
    QPointF crusTopFront, crusTopBack, fork, forkBack, footFront, footBack;
};
AnteriorRegions anteriorRegions();

// Closed regions of the posterior surface of the right ear seen from behind (root on the left).
struct PosteriorRegions {
    QPainterPath outline;
    QPainterPath helix;          // back of the rim
    QPainterPath scaphaEminence; // the bulge behind the scapha
    QPainterPath fossaEminence;
    QPainterPath cymbaEminence;
    QPainterPath cavumEminence;
    QPainterPath lobe;
    QPainterPath antihelixGroove; // the posterior groove of the antihelix and its crura, as a line
    QPainterPath helixCrusGroove; // the groove behind the crus of helix, as a line
    QPainterPath root;            // the line along which the ear joins the head
};
PosteriorRegions posteriorRegions();

// A clear picture of the ear's size, for what is drawn over a background.
QImage transparentSheet();

QImage anteriorEar();
QImage posteriorEar();
QImage frequencyZones();
// The "Anatomical zones" chart in one language: left ear, or its mirror for the right ear.
QImage anatomicalZones(bool rightEar, bool spanish);
// The groove for lowering blood pressure, drawn over the posterior ear.
QImage bloodPressureGroove();
// The spine zone along the antihelix ridge, drawn over the anterior ear.
QImage spineZone();

// One frequency zone of the overlay.
struct FrequencyZone {
    char letter;
    QColor colour;        // as drawn on the overlay (opaque; the overlay applies the translucency)
    const char* regionEn; // which part of the ear it covers
    const char* regionEs;
    const char* electrical; // Hz
    const char* laser;      // Hz
    QColor treatment;       // the colour of light used for the zone
    const char* treatmentEn;
    const char* treatmentEs;
};
const std::vector<FrequencyZone>& frequencyZoneTable();
QPainterPath frequencyZoneRegion(char letter);

enum class LegendKind { Electrical, Chromatic, Laser };
QImage frequencyLegend(LegendKind kind, bool spanish);
QImage markerLegend(bool spanish);

// Text drawing needs a font with glyphs; the bundle's fonts are Liberation and DejaVu.
QString sansFamily();

} // namespace ContentPicturesParts
