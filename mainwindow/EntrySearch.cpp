#include "mainwindow/EntrySearch.h"

#include <algorithm>

#include "content/ListItem.h"
#include "platform/RecordSet.h"
#include "platform/Text.h"
#include "platform/Thread.h"

// The text goes in as bound parameters: ?1 to ?3 are the blank-bounded LIKE
// patterns, ?4 the text itself for equality, ?5 the contains pattern. Wildcards typed by the user are
// escaped, so "%" and "_" match themselves. LIKE compares both sides in their search form (the
// database class installs it: letters beyond ASCII upper-cased, blanks alike, and in Spanish accents
// too), so equality is a LIKE without wildcards; the list is read by id alone.

namespace EntrySearch {
namespace {
std::string blankBounded(const std::string& column) {
    return column + " LIKE ?1 ESCAPE '\\' OR " + column + " LIKE ?2 ESCAPE '\\' OR " + column +
           " LIKE ?3 ESCAPE '\\' OR " + column + " LIKE ?4 ESCAPE '\\'";
}

std::string contains(const std::vector<std::string>& columns) {
    std::string sql;
    for (const auto& c : columns) {
        if (!sql.empty())
            sql += " OR ";
        sql += c + " LIKE ?5 ESCAPE '\\'";
    }
    return sql;
}

// The blank-bounded statements use ?1 to ?4 only, and the engine refuses a value for a parameter
// that the statement does not have.
std::vector<SQLValue> params(const std::string& t, int breadth) {
    const std::string e = escapeLike(t);
    std::vector<SQLValue> p = {SQLValue("% " + e + " %"), SQLValue("%" + e + " %"), SQLValue("% " + e + "%"),
                               SQLValue(e), SQLValue(containsPattern(t))};
    if (breadth == 0)
        p.pop_back();
    return p;
}
} // namespace

std::string normalise(const std::string& s) { return Trim(SearchForm(s, SearchFolding::Blanks)); }

std::string escapeLike(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            out += '\\';
        out += c;
    }
    return out;
}

std::string containsPattern(const std::string& t) { return "%" + escapeLike(t) + "%"; }

namespace {
// Charts and protocols are searched alike: the name alone up to breadth 1, then `wide` too.
Query namedEntries(const std::string& table, const std::vector<std::string>& wide, const std::string& t, int breadth) {
    std::string where;
    if (breadth == 0)
        where = blankBounded("name");
    else if (breadth == 1)
        where = contains({"name"});
    else
        where = contains(wide);
    return {"SELECT id FROM " + table + " WHERE " + where, params(t, breadth)};
}
} // namespace

Query charts(const std::string& t, int breadth) {
    return namedEntries("chartinfo", {"name", "description"}, t, breadth);
}

Query protocols(const std::string& t, int breadth) {
    return namedEntries("protocolinfo", {"name", "description", "causes", "treatment", "complications"}, t, breadth);
}

Query points(const std::string& t, int breadth) {
    const std::vector<std::string> columns = {"name", "description", "tcm", "aka", "emotions"};
    std::string where;
    if (breadth == 0) {
        for (const auto& c : columns)
            where += (where.empty() ? "" : " OR ") + blankBounded(c);
    } else {
        where = contains(columns);
    }
    // The points whose name or description holds the text bring their protocols at breadth 3; only
    // the listed points are matched again for it, the description first, as the folded text the
    // engine holds is most often the description's.
    const std::string linking =
        breadth == 3 ? ", description LIKE ?5 ESCAPE '\\' OR name LIKE ?5 ESCAPE '\\' AS linking" : "";
    return {"SELECT id" + linking + " FROM pointinfo WHERE " + where, params(t, breadth)};
}

std::optional<ProtocolLinks> readProtocolLinks(SQLDatabase& db) {
    auto rs = db.SQLSelect("SELECT point_id, protocol_id FROM ProtocolToPoint");
    if (!rs)
        return std::nullopt;
    ProtocolLinks links;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        auto point = rs->IdxField(1), protocol = rs->IdxField(2);
        if (point && protocol && !point->IsNull() && !protocol->IsNull())
            links[point->IntegerValue()].push_back(protocol->IntegerValue());
    }
    return links;
}

std::vector<int64_t> protocolsOf(const ProtocolLinks& links, const std::vector<int64_t>& pointIDs) {
    std::vector<int64_t> protocols;
    for (int64_t point : pointIDs)
        if (auto found = links.find(point); found != links.end())
            protocols.insert(protocols.end(), found->second.begin(), found->second.end());
    std::sort(protocols.begin(), protocols.end());
    protocols.erase(std::unique(protocols.begin(), protocols.end()), protocols.end());
    return protocols;
}

namespace {
EntryIndex indexEntries(const std::vector<std::shared_ptr<ListItem>>& items) {
    EntryIndex index;
    index.reserve(items.size());
    for (const auto& item : items)
        index[{item->ItemType, item->ID}].push_back(item.get());
    return index;
}
} // namespace

const EntryIndex& SearchCache::index(const std::vector<std::shared_ptr<ListItem>>& items) {
    const bool same =
        m_indexed.size() == items.size() &&
        std::equal(items.begin(), items.end(), m_indexed.begin(),
                   [](const std::shared_ptr<ListItem>& item, const ListItem* kept) { return item.get() == kept; });
    if (!same) {
        m_index = indexEntries(items);
        m_indexed.clear();
        for (const auto& item : items)
            m_indexed.push_back(item.get());
    }
    return m_index;
}

std::vector<int64_t> SearchCache::protocolsOf(const std::shared_ptr<SQLDatabase>& db,
                                              const std::vector<int64_t>& pointIDs) {
    if (!db || pointIDs.empty())
        return {};
    const bool same = m_linksOf.lock() == db;
    if (!same) {
        // A database whose links cannot be read now is asked again by the next search.
        auto links = readProtocolLinks(*db);
        if (!links)
            return {};
        m_links = std::move(*links);
        m_linksOf = db;
    }
    return EntrySearch::protocolsOf(m_links, pointIDs);
}

void markVisible(const EntryIndex& index, const std::string& type, int64_t id) {
    if (auto found = index.find({type, id}); found != index.end())
        for (ListItem* item : found->second)
            item->IsVisible = true;
}

std::vector<int64_t> showMatches(const std::shared_ptr<RecordSet>& rs, const EntryIndex& index,
                                 const std::string& type) {
    std::vector<int64_t> linking;
    if (!rs)
        return linking;
    const int idColumn = rs->ColumnNumber("id");
    const int linkingColumn = rs->ColumnNumber("linking");
    for (; !rs->IsEOF(); rs->MoveNext()) {
        auto id = idColumn ? rs->IdxField(idColumn) : nullptr;
        markVisible(index, type, id ? id->IntegerValue() : 0);
        if (linkingColumn && id)
            if (auto link = rs->IdxField(linkingColumn); link && link->IntegerValue() != 0)
                linking.push_back(id->IntegerValue());
        YieldPoint();
    }
    return linking;
}
} // namespace EntrySearch
