#include "content/EntrySections.h"

#include "core/NotesStore.h"
#include "core/Strings.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Thread.h"

namespace EntrySections {

namespace {

struct FieldKey {
    const char* column;
    const char* key;
};

using Strings::key;
constexpr FieldKey kProtocolFields[] = {{"description", key("DESCRIPTION")},
                                        {"causes", key("CAUSES")},
                                        {"treatment", key("TREATMENT")},
                                        {"complications", key("COMPLICATIONS")}};
constexpr FieldKey kPointFields[] = {
    {"description", key("DESCRIPTION")}, {"tcm", key("TCM")}, {"aka", key("A_K_A")}, {"emotions", key("EMOTIONS")}};

std::shared_ptr<RecordSet> selectById(const std::shared_ptr<SQLDatabase>& db, const std::string& statement,
                                      int32_t id) {
    if (!db)
        return nullptr;
    return db->Select(statement, {int64_t(id)});
}

std::string orderClause(PointOrder order) { return order == PointOrder::ByName ? " order by pi.name asc" : ""; }

// Only a field that differs from the empty text is shown: blanks alone count as a value.
template <size_t N>
void addFields(std::vector<Section>& out, const RecordSet& rs, const FieldKey (&fields)[N]) {
    for (const FieldKey& f : fields) {
        std::string value = text(rs, f.column);
        if (!value.empty())
            out.push_back({Kind::Field, Strings::translate(f.key), std::move(value)});
    }
}

void chartSections(std::vector<Section>& out, const std::shared_ptr<SQLDatabase>& txtDB, int32_t id, PointOrder order) {
    auto chart = selectById(txtDB, "SELECT description FROM chartInfo WHERE id = ?1", id);
    forEachRow(chart, [&](RecordSet& row) {
        std::string description = text(row, "description");
        if (!description.empty()) {
            out.push_back({Kind::ChartDescription, Strings::translate("DESCRIPTION"), std::move(description)});
            return true;
        }
        out.push_back({Kind::PointDescriptions, Strings::translate("POINT_DESCRIPTIONS"), ""});
        auto points =
            selectById(txtDB,
                       "SELECT pi.name, pi.description FROM ChartToPoint ctp, PointInfo pi WHERE ctp.chart_id = ?1"
                       " AND pi.id = ctp.point_id" +
                           orderClause(order),
                       id);
        // Every point is listed, also one without a name or description.
        forEachRow(points, [&](RecordSet& point) {
            out.push_back({Kind::ChartPoint, text(point, "name"), text(point, "description")});
            return true;
        });
        // The point list ends the chart: a chart never shows its description and its points both.
        return false;
    });
}

void protocolSections(std::vector<Section>& out, const std::shared_ptr<SQLDatabase>& txtDB, int32_t id,
                      PointOrder order) {
    out.push_back({Kind::ProtocolInformation, Strings::translate("PROTOCOL_INFORMATION"), ""});
    forEachRow(
        selectById(txtDB, "SELECT description, causes, treatment, complications FROM ProtocolInfo WHERE id = ?1", id),
        [&](RecordSet& row) {
            addFields(out, row, kProtocolFields);
            return true;
        });
    auto points =
        selectById(txtDB,
                   "SELECT pi.name, pi.description FROM ProtocolToPoint ptp, PointInfo pi WHERE ptp.protocol_id = ?1"
                   " AND pi.id = ptp.point_id" +
                       orderClause(order),
                   id);
    // The heading stands whenever the select worked, even for a protocol without points.
    if (points)
        out.push_back({Kind::ProtocolPoints, Strings::translate("POINT_INFORMATION"), ""});
    forEachRow(points, [&](RecordSet& point) {
        std::string name = text(point, "name");
        std::string description = text(point, "description");
        if (!name.empty() && !description.empty())
            out.push_back({Kind::ProtocolPoint, std::move(name), std::move(description)});
        return true;
    });
}

void pointSections(std::vector<Section>& out, const std::shared_ptr<SQLDatabase>& txtDB, int32_t id) {
    out.push_back({Kind::PointInformation, Strings::translate("POINT_INFORMATION"), ""});
    forEachRow(selectById(txtDB, "SELECT description, tcm, aka, emotions FROM PointInfo WHERE id = ?1", id),
               [&](RecordSet& row) {
                   addFields(out, row, kPointFields);
                   return true;
               });
}

} // namespace

bool isGroupHeading(Kind kind) {
    switch (kind) {
    case Kind::Field:
    case Kind::ChartPoint:
    case Kind::ProtocolPoint:
        return false;
    default:
        return true;
    }
}

void forEachRow(const std::shared_ptr<RecordSet>& rs, const std::function<bool(RecordSet&)>& visit) {
    while (rs && !rs->IsEOF()) {
        const bool more = visit(*rs);
        rs->MoveNext();
        YieldPoint();
        if (!more)
            return;
    }
}

std::string text(const RecordSet& rs, const std::string& column) {
    auto field = rs.Field(column);
    return field ? field->StringValue() : std::string();
}

int32_t integer(const RecordSet& rs, const std::string& column) {
    auto field = rs.Field(column);
    return field ? static_cast<int32_t>(field->IntegerValue()) : 0;
}

std::vector<Section> typeSections(const std::shared_ptr<SQLDatabase>& txtDB, const std::string& itemType, int32_t id,
                                  PointOrder order) {
    std::vector<Section> out;
    if (itemType == "Charts")
        chartSections(out, txtDB, id, order);
    else if (itemType == "Protocols")
        protocolSections(out, txtDB, id, order);
    else if (itemType == "Points")
        pointSections(out, txtDB, id);
    return out;
}

std::vector<Section> allSections(const std::shared_ptr<SQLDatabase>& txtDB, const std::shared_ptr<SQLDatabase>& notesDB,
                                 const std::string& itemType, int32_t id, PointOrder order) {
    std::vector<Section> out;
    if (auto note = NotesStore::noteToShow(notesDB, itemType, id))
        out.push_back({Kind::Note, Strings::translate("NOTES"), std::move(*note)});
    auto rest = typeSections(txtDB, itemType, id, order);
    out.insert(out.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return out;
}

} // namespace EntrySections
