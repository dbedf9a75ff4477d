#include "core/Strings.h"

#include <map>

#include "core/App.h"
#include "platform/Application.h"
#include "platform/Dictionary.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/Xml.h"

namespace Strings::detail {
const std::string& eulaDefaultText(); // generated from Resources/EULA.txt
} // namespace Strings::detail

namespace Strings {

namespace {
std::shared_ptr<Dictionary> g_en;
std::shared_ptr<Dictionary> g_es;

void writeCurrLang(const FolderItem& file, const std::string& language) {
    file.WriteAllText(createObfuscatedXMLDoc(language));
}
} // namespace

std::shared_ptr<const Dictionary> localizedDictEN() { return g_en; }
std::shared_ptr<const Dictionary> localizedDictES() { return g_es; }

bool isLanguageName(const std::string& name) { return name == kEnglish || name == kSpanish; }

std::string getLocalizedValue(const std::string& key, const std::string& language) {
    const Dictionary* table = nullptr;
    if (language == kEnglish)
        table = g_en.get();
    else if (language == kSpanish)
        table = g_es.get();
    if (table && table->HasKey(key))
        return table->Value(key);
    return WRONG_DICTIONARY;
}

std::string translate(const std::string& key) {
    std::string text = getLocalizedValue(key, App::get().currLang);
    if (text != WRONG_DICTIONARY)
        return text;
    text = getLocalizedValue(key, kEnglish);
    if (text != WRONG_DICTIONARY)
        return text;
    // A language file that cannot be read still gives plain English, never the key, to a message.
    const auto& builtIn = detail::builtInEnglish();
    if (auto it = builtIn.find(key); it != builtIn.end())
        return it->second;
    return key;
}

void loadLangTables(const std::string& langFileText) {
    g_en = std::make_shared<Dictionary>();
    g_es = std::make_shared<Dictionary>();
    XmlDocument doc;
    if (!doc.LoadXml(DecodeBase64(langFileText)))
        return;
    auto root = doc.FirstChild();
    if (!root)
        return;
    const int languages = root->ChildCount();
    for (int i = 0; i < languages; ++i) {
        auto language = root->Child(i);
        if (!language || language->NodeType() != XmlNode::Type::Element)
            continue;
        Dictionary* table = nullptr;
        if (language->Name() == kEnglish)
            table = g_en.get();
        else if (language->Name() == kSpanish)
            table = g_es.get();
        else
            continue; // an element that names no language holds nothing the program reads
        for (int j = 0; j < language->ChildCount(); ++j) {
            auto entry = language->Child(j);
            if (!entry || entry->NodeType() != XmlNode::Type::Element)
                continue; // blanks between entries are no keys
            auto text = entry->FirstChild();
            table->SetValue(entry->Name(), text ? text->Value() : std::string());
        }
    }
}

std::string languageOfCurrLangFile(const std::string& fileText) {
    std::string language = parseLangFromDiskXML(readObfuscatedXML(fileText));
    return isLanguageName(language) ? language : std::string();
}

std::string langFileText(const FolderItem& resourcesFolder) {
    return resourcesFolder.Child("lang.dat")->ReadAllText().value_or(std::string());
}

std::string storedLanguage(const FolderItem& perUserFolder) {
    auto text = perUserFolder.Child("currlang.dat")->ReadAllText();
    return text ? languageOfCurrLangFile(*text) : std::string();
}

std::string loadLangFiles(const std::shared_ptr<FolderItem>& resourcesFolder,
                          const std::shared_ptr<FolderItem>& perUserFolder,
                          const std::shared_ptr<FolderItem>& currLangBesideApp) {
    loadLangTables(resourcesFolder ? langFileText(*resourcesFolder) : std::string());

    if (!perUserFolder)
        return kEnglish;
    if (!perUserFolder->Directory())
        perUserFolder->CreateAsFolder();

    // A "currlang.dat" that is malformed or names neither language counts as missing.
    if (std::string stored = storedLanguage(*perUserFolder); !stored.empty())
        return stored;
    // Something else at the file's name (a named pipe, a folder), which the reading refused, is the
    // user's: it is not replaced either, and the run is in English.
    auto storedFile = perUserFolder->Child("currlang.dat");
    if (const std::string notAFile = storedFile->WhyNotARegularFile(); !notAFile.empty()) {
        Runtime::reportFailure(storedFile->AbsolutePath() + ": " + notAFile + "; the program starts in English");
        return kEnglish;
    }

    std::string language = kEnglish;
    if (currLangBesideApp && currLangBesideApp->Exists()) {
        if (auto text = currLangBesideApp->ReadAllText()) {
            std::string beside = languageOfCurrLangFile(*text);
            if (!beside.empty())
                language = beside;
        }
    }
    writeCurrLang(*storedFile, language);
    return language;
}

std::string loadLangFilesFromDisk() {
    return loadLangFiles(App::getResourcesFolder(), App::perUserFolder(), GetFolderItemBesideApp("currlang.dat"));
}

std::string createObfuscatedXMLDoc(const std::string& language) {
    XmlDocument doc;
    auto base = doc.CreateElement("Base");
    doc.AppendChild(base);
    base->AppendChild(doc.CreateTextNode(language));
    return hexForm(EncodeBase64(doc.ToString(), 76));
}

std::string hexForm(const std::string& text) {
    std::string result = "0";
    for (unsigned char c : text)
        result += Hex(c);
    return result;
}

std::string readObfuscatedXML(const std::string& fileText) {
    // A piece's leading hexadecimal digits as a number; 0 when it starts with none.
    auto hexValue = [](const std::string& piece) { return char(unsigned(Val("&h" + piece))); };
    std::string collected;
    if (!fileText.empty())
        collected += hexValue(fileText.substr(0, 1));
    for (size_t i = 1; i < fileText.size(); i += 2)
        collected += hexValue(fileText.substr(i, 2));
    return DecodeBase64(collected);
}

std::string parseLangFromDiskXML(const std::string& xml) {
    XmlDocument doc;
    if (!doc.LoadXml(xml))
        return {};
    auto base = doc.FirstChild();
    if (!base)
        return {};
    auto text = base->FirstChild();
    return text ? text->Value() : std::string();
}

std::string ENTER_OR_EDIT_YOUR_NOTES_BELOW__THEN_PRESS_SAVE() {
    return "Enter or edit your notes below, then press \"Save\".";
}

std::string EULA() { return detail::eulaDefaultText(); }

std::string SEARCH_DOT_DOT_DOT() { return "Search..."; }

std::string LICENSE_AGREEMENT() { return "Conchiva PC\xE2\x84\xA2 Licence"; }

} // namespace Strings
