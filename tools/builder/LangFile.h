// The language file "lang.dat": every interface text by key, in English and Spanish, read from the
// readable sources in Resources/lang/ and written as Base64 text of an XML document.
//
// Source format (UTF-8, one file per language, named after the language: "English.txt",
// "Español.txt"):
//   # a comment line; blank lines are ignored
//   KEY = text                 the text after "=", blanks at both ends removed
//   KEY = "text "              quoted: blanks kept; \" \\ \n stand for a quote, a backslash, a line end
//   KEY <<END                  the lines up to a line that is exactly END, joined with line ends
//   ...
//   END
//   KEY < file.txt             the whole file, named relative to the source file's folder; its line
//                              ends become "\n" and line ends at its end are dropped
// Keys are upper-case letters, digits and "_", starting with a letter. A key may occur only once.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct LangTable {
    std::string language; // "English" or "Español"
    std::map<std::string, std::string> texts;
};

struct LangParseResult {
    std::optional<LangTable> table;
    std::string error; // file, line and reason when table is empty
};

// Parses one source text; `baseDir` resolves "KEY < file" lines, `sourceName` only names errors.
LangParseResult parseLangSource(const std::string& language, const std::string& source, const std::string& baseDir,
                                const std::string& sourceName);

// The XML document (languages in the given order, keys sorted) without any whitespace between
// elements, so every child node of a language element is an entry.
std::string langXml(const std::vector<LangTable>& tables);

// C++ source of Strings::detail::builtInEnglish(): the table's texts built into the program, so that
// a message reads in plain English even when the language file cannot be loaded.
std::string builtInTextsSource(const LangTable& table);

// Keys present in one table and absent in another, as "language: KEY" lines; empty when they agree.
std::vector<std::string> missingKeys(const std::vector<LangTable>& tables);
