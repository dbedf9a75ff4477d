// Every user-visible text in English and Spanish, and the language the program starts in.
#pragma once

#include <map>
#include <memory>
#include <string>

class Dictionary;
class FolderItem;

namespace Strings {

inline const std::string kEnglish = "English";
inline const std::string kSpanish = "Espa\xC3\xB1ol";
// The language's two-letter code, as the toolkit and the search's folding take it: "es" for Spanish,
// else "en".
inline const char* codeOf(const std::string& language) { return language == kSpanish ? "es" : "en"; }

// What a table answers for a key it lacks. Two blanks after the full stop.
inline const std::string WRONG_DICTIONARY = "Yo, man... wrong dictionary.  Try English.";

// The text of a key in App.currLang, else in English, else in the English texts built into the
// program, else the key itself. An empty stored text is
// a hit; a stored text equal to WRONG_DICTIONARY counts as missing.
std::string translate(const std::string& key);
// The key's text in that language's table, or WRONG_DICTIONARY (also for an unknown language).
std::string getLocalizedValue(const std::string& key, const std::string& language);
// Marks a key that is kept (in a table, as a returned error) and translated later. The language
// files are checked against the keys the code names, in translate("...") or in key("...").
constexpr const char* key(const char* k) { return k; }

// Fills both tables from the resources' "lang.dat", makes sure the per-user folder holds a good
// "currlang.dat" and returns the language it names.
std::string loadLangFilesFromDisk();

// The same work with its places given: the resources folder, the per-user folder and the
// "currlang.dat" beside the application.
std::string loadLangFiles(const std::shared_ptr<FolderItem>& resourcesFolder,
                          const std::shared_ptr<FolderItem>& perUserFolder,
                          const std::shared_ptr<FolderItem>& currLangBesideApp);
// The text of the resources' "lang.dat"; empty when it cannot be read.
std::string langFileText(const FolderItem& resourcesFolder);
// The language named by the per-user folder's "currlang.dat"; empty when the file is missing or
// cannot be read, is malformed or names neither language.
std::string storedLanguage(const FolderItem& perUserFolder);
// Replaces both tables with the texts of a "lang.dat" (Base64 of the XML document). A text that
// does not decode to a well-formed document leaves both tables empty.
void loadLangTables(const std::string& langFileText);
// Both tables, none before the first load.
std::shared_ptr<const Dictionary> localizedDictEN();
std::shared_ptr<const Dictionary> localizedDictES();

bool isLanguageName(const std::string& name);
// The language named by the text of a "currlang.dat"; empty when the text is malformed or names
// neither language.
std::string languageOfCurrLangFile(const std::string& fileText);

// "0", then the character code of every character of `text` in upper-case hexadecimal without
// leading zeros ("YWJj" gives "059574A6A", a line break "DA").
std::string hexForm(const std::string& text);
// The "currlang.dat" codec: "0", then the character code of every character of the Base64 form
// (76-character lines) of the XML document, in upper-case hexadecimal without leading zeros.
std::string createObfuscatedXMLDoc(const std::string& language);
// The XML text carried by a "currlang.dat": read "0" alone, then pairs of hexadecimal digits, and
// Base64-decode the result. The "0" and a line break's "DA" give characters the decoding skips.
std::string readObfuscatedXML(const std::string& fileText);
// The text of the first node's first child; empty for a malformed document.
std::string parseLangFromDiskXML(const std::string& xml);

// The localisable constants, with their English defaults.
std::string ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE();
std::string EULA();
std::string SEARCH_DOT_DOT_DOT();
std::string LICENSE_AGREEMENT();

namespace detail {
// The English texts built into the program, by key (generated from Resources/lang/English.txt).
const std::map<std::string, std::string>& builtInEnglish();
} // namespace detail

} // namespace Strings
