#include "ContentPictures.h"

#include "ContentPicturesParts.h"

using namespace ContentPicturesParts;

// Ids are unique over all tables of all three databases, so an id names one picture whichever
// database a lookup tries first. The text database refers to 1 and 2 as the views of an ordinary
// entry; those two ids must never appear in a table "image", where they would mark a chart as
// drawn from its own pictures.
std::vector<StoredPicture> contentPictures() {
    std::vector<StoredPicture> out;
    out.push_back({"hinh", "background", 1, "Ant", anteriorEar()});
    out.push_back({"hinh", "background", 2, "Post", posteriorEar()});
    out.push_back({"hinh", "background", 3, "Frequency Zones", frequencyZones()});
    out.push_back({"hinh", "image", 120, "BloodPressureGroove", bloodPressureGroove()});
    out.push_back({"hinh", "image", 121, "SpineZone", spineZone()});
    for (const bool spanish : {false, true}) {
        const std::string db = spanish ? "hinh-es" : "hinh-en";
        out.push_back({db, "image", 110, "AnatomicalZonesLeft", anatomicalZones(false, spanish)});
        out.push_back({db, "image", 111, "AnatomicalZonesRight", anatomicalZones(true, spanish)});
        out.push_back(
            {db, "image", 130, "ElectricalFrequencyLegend", frequencyLegend(LegendKind::Electrical, spanish)});
        out.push_back({db, "image", 131, "ChromaticFrequencyLegend", frequencyLegend(LegendKind::Chromatic, spanish)});
        out.push_back({db, "image", 132, "LaserFrequencyLegend", frequencyLegend(LegendKind::Laser, spanish)});
        out.push_back({db, "image", 133, "Legend", markerLegend(spanish)});
    }
    return out;
}
