#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/SQLDatabase.h"

// The search statements: the list filling's SQL with its parameters, kept apart so that a test can
// read what goes to the database.
namespace EntrySearch {
struct Query {
    std::string sql;
    std::vector<SQLValue> params;
};
// The normalised search text: composed (NFC), upper-cased and trimmed of every Unicode blank, the
// form in which the database's upper() and LIKE meet the stored text.
std::string normalise(const std::string& s);
// `text` with the LIKE wildcards and the escape character itself escaped by a backslash.
std::string escapeLike(const std::string& text);
// The statements for a normalised text T; breadth as the slider gives it.
Query charts(const std::string& t, int breadth);
Query protocols(const std::string& t, int breadth);
Query points(const std::string& t, int breadth);
// The protocols linked to a point whose name or description contains T. Every such point is among
// the points that breadth 3 lists, so one statement serves them all.
Query linkedProtocols(const std::string& t);
} // namespace EntrySearch
