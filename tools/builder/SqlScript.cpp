#include "SqlScript.h"

#include <cctype>

namespace {

std::string trimmed(const std::string& s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string firstWordUpper(const std::string& s)
{
    std::string word;
    for (char c : s) {
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        word += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return word;
}

} // namespace

std::vector<SqlStatement> splitSqlScript(const std::string& script)
{
    std::vector<SqlStatement> out;
    std::string current;
    int line = 1;
    int startLine = 0;

    auto flush = [&] {
        std::string text = trimmed(current);
        if (!text.empty())
            out.push_back({text, startLine});
        current.clear();
        startLine = 0;
    };
    auto put = [&](char c) {
        if (startLine == 0 && !std::isspace(static_cast<unsigned char>(c)))
            startLine = line;
        current += c;
    };

    const size_t n = script.size();
    size_t i = 0;
    while (i < n) {
        const char c = script[i];
        if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            while (i < n && script[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            i += 2;
            while (i < n && !(script[i] == '*' && i + 1 < n && script[i + 1] == '/')) {
                if (script[i] == '\n')
                    ++line;
                ++i;
            }
            i = (i < n) ? i + 2 : n;
            put(' ');
            continue;
        }
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = (c == '[') ? ']' : c;
            put(c);
            ++i;
            while (i < n) {
                const char d = script[i];
                if (d == '\n')
                    ++line;
                current += d;
                ++i;
                if (d == close) {
                    // A doubled quote is an escaped quote, not the end of the literal.
                    if (close != ']' && i < n && script[i] == close) {
                        current += script[i];
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        if (c == ';') {
            flush();
            ++i;
            continue;
        }
        if (c == '\n')
            ++line;
        put(c);
        ++i;
    }
    flush();
    return out;
}

bool isTransactionControl(const std::string& statement)
{
    const std::string word = firstWordUpper(trimmed(statement));
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK";
}
