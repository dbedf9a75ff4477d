#pragma once

#include <cstdint>
#include <memory>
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
// The statements for a normalised text T; breadth as the slider gives it.
Query charts(const std::string& t, int breadth);
Query protocols(const std::string& t, int breadth);
Query points(const std::string& t, int breadth);
// The protocols linked to these points, in statements of at most 500 points each. At breadth 3 the
// points statement tells in its column "linking" which of its points have the text in their name or
// description, the points whose protocols the list shows too.
std::vector<Query> linkedProtocols(const std::vector<int64_t>& pointIDs);

// The entries of each (item type, ID), so that a record of a search finds its entries at once.
struct EntryKeyHash {
    size_t operator()(const std::pair<std::string, int64_t>& k) const {
        return std::hash<std::string>()(k.first) ^ (std::hash<int64_t>()(k.second) * 31);
    }
};
using EntryIndex = std::unordered_map<std::pair<std::string, int64_t>, std::vector<ListItem*>, EntryKeyHash>;

EntryIndex indexEntries(const std::vector<std::shared_ptr<ListItem>>& items);
// Marks visible the entries of one item type and ID.
void markVisible(const EntryIndex& index, const std::string& type, int64_t id);
// Marks visible the points of the points statement's records; returns those that bring their
// protocols (see linkedProtocols).
std::vector<int64_t> showPointMatches(const std::shared_ptr<RecordSet>& rs, const EntryIndex& index);
// Marks visible every entry of `type` whose ID is the integer of `field` in each record.
void showMatches(const std::shared_ptr<RecordSet>& rs, const EntryIndex& index, const std::string& type,
                 const std::string& field);
} // namespace EntrySearch
