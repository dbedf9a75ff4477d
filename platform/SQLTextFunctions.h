// The engine's text functions with the toolkit's Unicode rules, installed on every connection: its own
// upper() and LIKE fold ASCII letters only, and its BINARY order puts every accented letter after "z".
// Platform-internal: the database class installs them when it connects.
#pragma once

#include <string>

struct sqlite3;

namespace SQLTextFunctions {
// upper(X): X composed (NFC) and upper-cased with full Unicode case mapping, the program's Uppercase
// that also upper-cases the search text, so the two always agree. like(P, X[, E]): the LIKE
// operator, "%" any run and "_" one character, E the escape character; letters compare after the
// same upper-casing. Collation "UNICODE": the alphabetical order of the language `locale` names
// ("es", "en"; English when empty) by the toolkit's collator, ties broken by BINARY. Returns the
// engine's code of the first failure, else SQLITE_OK.
int install(sqlite3* db, const std::string& locale);
} // namespace SQLTextFunctions
