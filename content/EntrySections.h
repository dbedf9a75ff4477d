// The texts of an entry as a run of sections (a heading and the text under it), read from the text
// and notes databases. The description pages and the print sections are both made from this run,
// so they always choose the same texts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordSet;
class SQLDatabase;

namespace EntrySections {

enum class Kind {
    Note,                // the user's note
    ChartDescription,    // a chart's own description
    PointDescriptions,   // heading of a chart's point list
    ChartPoint,          // one point of a chart: its name and description
    ProtocolInformation, // heading of a protocol's fields
    Field,               // one non-empty field of a protocol or point, under its translated key
    ProtocolPoints,      // heading of a protocol's point list
    ProtocolPoint,       // one point of a protocol with a name and a description
    PointInformation,    // heading of a point's fields
};

struct Section {
    Kind kind;
    std::string heading; // translated caption, or a point's name
    std::string content; // the stored text; empty for a heading of its own
};

// Group headings print as "<h2>", the fields and points under them as "<h3>".
bool isGroupHeading(Kind kind);

enum class PointOrder { ByName, AsStored };

// The sections of a chart, protocol or point; none for any other item type. A chart shows either
// its own description or the list of its points, never both.
std::vector<Section> typeSections(const std::shared_ptr<SQLDatabase>& txtDB, const std::string& itemType, int32_t id,
                                  PointOrder order);
// The note section (when there is a note) followed by the type's sections.
std::vector<Section> allSections(const std::shared_ptr<SQLDatabase>& txtDB, const std::shared_ptr<SQLDatabase>& notesDB,
                                 const std::string& itemType, int32_t id, PointOrder order);

// Runs `visit` on every row of a record set (none counts as no rows), with a yield point after each.
// `visit` returns false to stop early.
void forEachRow(const std::shared_ptr<RecordSet>& rs, const std::function<bool(RecordSet&)>& visit);
// The text of a field of the current row; empty when the field is absent or NULL.
std::string text(const RecordSet& rs, const std::string& column);
// The integer of a field of the current row; 0 when the field is absent or NULL.
int32_t integer(const RecordSet& rs, const std::string& column);

} // namespace EntrySections
