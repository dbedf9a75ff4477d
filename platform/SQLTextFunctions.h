// The engine's text functions with the toolkit's Unicode rules, installed on every connection: its own
// upper() and LIKE fold ASCII letters only, and its BINARY order puts every accented letter after "z".
// Platform-internal: the database class installs them when it connects.
#pragma once

#include <string>

struct sqlite3;

namespace SQLTextFunctions {
// upper(X): X composed (NFC) and upper-cased with full Unicode case mapping, as the program's
// Uppercase does. like(P, X[, E]): the LIKE operator, "%" any run and "_" one character, E the
// escape character; both sides compare in their SearchForm, the form the search text is given in:
// upper-cased, every Unicode blank a plain space, and for Spanish (`locale` "es") a vowel with or
// without its accent alike. Collation "UNICODE": the alphabetical order of the language `locale`
// names ("es", "en"; English when empty) by the toolkit's collator, ties broken by BINARY. Returns
// the engine's code of the first failure, else SQLITE_OK.
int install(sqlite3* db, const std::string& locale);
} // namespace SQLTextFunctions
