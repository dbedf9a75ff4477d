#include "LangFile.h"

#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <set>

namespace {

bool isKey(const std::string& key) {
    if (key.empty() || key[0] < 'A' || key[0] > 'Z')
        return false;
    for (char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

std::string normaliseLineEnds(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::optional<std::string> unquote(const std::string& quoted) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '"')
            return std::nullopt; // an unescaped quote inside
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 2 >= quoted.size())
            return std::nullopt;
        const char e = quoted[++i];
        if (e == 'n')
            out += '\n';
        else if (e == '"' || e == '\\')
            out += e;
        else
            return std::nullopt;
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r')
                current.pop_back();
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

} // namespace

LangParseResult parseLangSource(const std::string& language, const std::string& source, const std::string& baseDir,
                                const std::string& sourceName) {
    LangTable table;
    table.language = language;
    const std::vector<std::string> lines = splitLines(source);

    auto fail = [&](size_t index, const std::string& why) {
        return LangParseResult{std::nullopt, sourceName + ":" + std::to_string(index + 1) + ": " + why};
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        if (line.empty() || line[0] == '#')
            continue;

        const size_t op = line.find_first_of("=<");
        if (op == std::string::npos)
            return fail(i, "expected KEY = text, KEY <<END or KEY < file");
        const std::string key = Trim(line.substr(0, op));
        if (!isKey(key))
            return fail(i, "not a key: \"" + key + "\"");
        if (table.texts.count(key))
            return fail(i, "key given twice: " + key);

        const size_t keyLine = i;
        std::string text;
        if (line[op] == '=') {
            const std::string value = Trim(line.substr(op + 1));
            if (!value.empty() && value.front() == '"') {
                const auto unquoted = unquote(value);
                if (!unquoted)
                    return fail(i, "badly quoted text");
                text = *unquoted;
            } else {
                text = value;
            }
        } else if (line.compare(op, 2, "<<") == 0) {
            const std::string marker = Trim(line.substr(op + 2));
            if (marker.empty())
                return fail(i, "a block needs an end marker: KEY <<END");
            std::string block;
            bool closed = false;
            bool first = true;
            while (++i < lines.size()) {
                if (Trim(lines[i]) == marker) {
                    closed = true;
                    break;
                }
                if (!first)
                    block += '\n';
                block += lines[i];
                first = false;
            }
            if (!closed)
                return fail(keyLine, "block of " + key + " has no end line " + marker);
            text = block;
        } else {
            const std::string name = Trim(line.substr(op + 1));
            if (name.empty())
                return fail(i, "KEY < needs a file name");
            const auto bytes = FolderItem(baseDir + "/" + name).ReadAllText();
            if (!bytes)
                return fail(i, "cannot read " + name);
            text = normaliseLineEnds(*bytes);
        }
        table.texts[key] = text;
    }
    return {table, {}};
}

std::string langXml(const std::vector<LangTable>& tables) {
    XmlDocument doc;
    const XmlNodePtr root = doc.AppendChild(doc.CreateElement("Languages"));
    for (const LangTable& table : tables) {
        const XmlNodePtr language = root->AppendChild(doc.CreateElement(table.language));
        for (const auto& [key, text] : table.texts) {
            const XmlNodePtr entry = language->AppendChild(doc.CreateElement(key));
            if (!text.empty())
                entry->AppendChild(doc.CreateTextNode(text));
        }
    }
    return doc.ToString();
}

std::vector<std::string> missingKeys(const std::vector<LangTable>& tables) {
    std::set<std::string> all;
    for (const LangTable& t : tables)
        for (const auto& entry : t.texts)
            all.insert(entry.first);
    std::vector<std::string> missing;
    for (const LangTable& t : tables)
        for (const std::string& key : all)
            if (!t.texts.count(key))
                missing.push_back(t.language + ": " + key);
    return missing;
}

namespace {
// A C++ string literal of any bytes: three-digit octal escapes end where they should, whatever follows.
std::string cppLiteral(const std::string& bytes) {
    static const char* digits = "01234567";
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_') {
            out += char(c);
        } else {
            out += '\\';
            out += digits[(c >> 6) & 7];
            out += digits[(c >> 3) & 7];
            out += digits[c & 7];
        }
    }
    return out + "\"";
}
} // namespace

std::string builtInTextsSource(const LangTable& table) {
    std::string out = "// Generated by conchiva-build from Resources/lang/" + table.language +
                      ".txt; do not edit.\n"
                      "#include <map>\n#include <string>\n\n"
                      "namespace Strings::detail {\n"
                      "const std::map<std::string, std::string>& builtInEnglish() {\n"
                      "    static const std::map<std::string, std::string> texts = {\n";
    for (const auto& [key, text] : table.texts)
        out += "        {" + cppLiteral(key) + ", std::string(" + cppLiteral(text) + ", " +
               std::to_string(text.size()) + ")},\n";
    out += "    };\n    return texts;\n}\n} // namespace Strings::detail\n";
    return out;
}
