#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/SQLDatabase.h"

class ListItem;
class RecordSet;

// The search statements: the list filling's SQL with its parameters, kept apart so that a test can
// read what goes to the database.
namespace EntrySearch {
struct Query {
    std::string sql;
    std::vector<SQLValue> params;
};
// The normalised search text: composed (NFC), upper-cased, every Unicode blank a plain space and
// none at either end. The database's LIKE folds accents too where the language asks for it.
std::string normalise(const std::string& s);
// `text` with the LIKE wildcards and the escape character itself escaped by a backslash.
std::string escapeLike(const std::string& text);
// The LIKE pattern that finds the text T anywhere in a value, escaped as escapeLike does.
std::string containsPattern(const std::string& t);
// The statements for a normalised text T; breadth as the slider gives it.
Query charts(const std::string& t, int breadth);
Query protocols(const std::string& t, int breadth);
Query points(const std::string& t, int breadth);
// Which protocols each point belongs to, as the content links them. At breadth 3 the points
// statement tells in its column "linking" which of its points have the text in their name or
// description, the points whose protocols the list shows too.
using ProtocolLinks = std::unordered_map<int64_t, std::vector<int64_t>>;
// The links of a content database; none when they cannot be read.
std::optional<ProtocolLinks> readProtocolLinks(SQLDatabase& db);
// The protocols of these points, each once.
std::vector<int64_t> protocolsOf(const ProtocolLinks& links, const std::vector<int64_t>& pointIDs);

// The entries of each (item type, ID), so that a record of a search finds its entries at once.
struct EntryKeyHash {
    size_t operator()(const std::pair<std::string, int64_t>& k) const {
        return std::hash<std::string>()(k.first) ^ (std::hash<int64_t>()(k.second) * 31);
    }
};
using EntryIndex = std::unordered_map<std::pair<std::string, int64_t>, std::vector<ListItem*>, EntryKeyHash>;

// What every search needs besides its statements, kept from one search to the next: the entries'
// index, made anew when the list's entries are others, and the protocol links, read once from each
// content database.
class SearchCache {
public:
    const EntryIndex& index(const std::vector<std::shared_ptr<ListItem>>& items);
    // The protocols of these points in the content of `db`; none when its links cannot be read.
    std::vector<int64_t> protocolsOf(const std::shared_ptr<SQLDatabase>& db, const std::vector<int64_t>& pointIDs);

private:
    std::vector<const ListItem*> m_indexed;
    EntryIndex m_index;
    std::weak_ptr<SQLDatabase> m_linksOf;
    ProtocolLinks m_links;
};

// Marks visible the entries of one item type and ID.
void markVisible(const EntryIndex& index, const std::string& type, int64_t id);
// Marks visible every entry of `type` whose ID is the "id" of a record of the statement; returns the
// IDs of the records whose "linking" is not 0, the points that bring their protocols (see
// ProtocolLinks), none when the statement has no such column.
std::vector<int64_t> showMatches(const std::shared_ptr<RecordSet>& rs, const EntryIndex& index,
                                 const std::string& type);
} // namespace EntrySearch
