#include "platform/SQLTextFunctions.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace SQLTextFunctions {
namespace {

// The bytes of one UTF-8 character from its lead byte; a stray byte counts as one.
size_t charLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1;
}

// The search tests one column against several patterns in a row, so the last folding is kept and
// the same text is not folded again.
const std::string& foldCached(const char* s, size_t n, SearchFolding folding) {
    thread_local std::string lastInput, lastFolded;
    thread_local SearchFolding lastFolding = SearchFolding::None;
    thread_local bool filled = false;
    if (filled && lastFolding == folding && lastInput.size() == n &&
        (n == 0 || std::memcmp(lastInput.data(), s, n) == 0))
        return lastFolded;
    lastInput.assign(s, n);
    SearchFormInto(lastInput, folding, lastFolded);
    lastFolding = folding;
    filled = true;
    return lastFolded;
}

// How the connection's LIKE folds text, given to the function as its user data.
SearchFolding foldingOf(sqlite3_context* ctx) { return *static_cast<const SearchFolding*>(sqlite3_user_data(ctx)); }

void upperFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto n = size_t(sqlite3_value_bytes(argv[0]));
    const std::string& folded = foldCached(text ? text : "", text ? n : 0, SearchFolding::None);
    sqlite3_result_text64(ctx, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A LIKE pattern, folded and split once per statement: runs of literal bytes, "%" and "_".
struct Pattern {
    enum Kind { Any, One, Literal };
    struct Token {
        Kind kind;
        std::string text;
    };
    std::string source;
    std::string escape;
    std::vector<Token> tokens;
    // A trailing escape character matches nothing, as the engine's own LIKE has it.
    bool matchesNothing = false;

    void addLiteral(const char* s, size_t n) {
        if (tokens.empty() || tokens.back().kind != Literal)
            tokens.push_back({Literal, {}});
        tokens.back().text.append(s, n);
    }
};

Pattern* compile(const std::string& source, const std::string& escape, SearchFolding folding) {
    auto* p = new Pattern;
    p->source = source;
    p->escape = escape;
    const std::string folded = SearchForm(source, folding);
    const std::string foldedEscape = SearchForm(escape, folding);
    size_t i = 0;
    while (i < folded.size()) {
        const size_t len = std::min(charLength(static_cast<unsigned char>(folded[i])), folded.size() - i);
        // The escape character comes first: an escape of "%" or "_" takes that wildcard away.
        if (!foldedEscape.empty() && folded.compare(i, len, foldedEscape) == 0) {
            i += len;
            if (i >= folded.size()) {
                p->matchesNothing = true;
                break;
            }
            const size_t next = std::min(charLength(static_cast<unsigned char>(folded[i])), folded.size() - i);
            p->addLiteral(folded.data() + i, next);
            i += next;
            continue;
        }
        if (folded[i] == '%') {
            if (p->tokens.empty() || p->tokens.back().kind != Pattern::Any)
                p->tokens.push_back({Pattern::Any, {}});
        } else if (folded[i] == '_') {
            p->tokens.push_back({Pattern::One, {}});
        } else {
            p->addLiteral(folded.data() + i, len);
        }
        i += len;
    }
    return p;
}

bool matches(const Pattern& p, const std::string& text) {
    if (p.matchesNothing)
        return false;
    const auto& t = p.tokens;
    // The search's own shapes: "%text%" and plain equality.
    if (t.size() == 3 && t[0].kind == Pattern::Any && t[1].kind == Pattern::Literal && t[2].kind == Pattern::Any)
        return text.find(t[1].text) != std::string::npos;
    if (t.size() == 1 && t[0].kind == Pattern::Literal)
        return text == t[0].text;

    // Greedy with a return to the last "%": a literal run holds no choice, so resuming one character
    // further after the "%" finds every match.
    size_t ti = 0, pi = 0;
    size_t starPi = std::string::npos, starTi = 0;
    while (ti < text.size()) {
        if (pi < t.size()) {
            const auto& tok = t[pi];
            if (tok.kind == Pattern::Any) {
                starPi = pi++;
                starTi = ti;
                continue;
            }
            if (tok.kind == Pattern::One) {
                ti += std::min(charLength(static_cast<unsigned char>(text[ti])), text.size() - ti);
                ++pi;
                continue;
            }
            if (text.compare(ti, tok.text.size(), tok.text) == 0) {
                ti += tok.text.size();
                ++pi;
                continue;
            }
        }
        if (starPi == std::string::npos)
            return false;
        pi = starPi + 1;
        starTi += std::min(charLength(static_cast<unsigned char>(text[starTi])), text.size() - starTi);
        ti = starTi;
    }
    while (pi < t.size() && t[pi].kind == Pattern::Any)
        ++pi;
    return pi == t.size();
}

std::string textOf(sqlite3_value* v) {
    const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return s ? std::string(s, size_t(sqlite3_value_bytes(v))) : std::string();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    std::string escape;
    if (argc == 3) {
        escape = textOf(argv[2]);
        if (escape.empty() || charLength(static_cast<unsigned char>(escape[0])) != escape.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    const auto* source = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const size_t sourceLength = source ? size_t(sqlite3_value_bytes(argv[0])) : 0;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const SearchFolding folding = foldingOf(ctx);
    const std::string& folded = foldCached(text ? text : "", text ? size_t(sqlite3_value_bytes(argv[1])) : 0, folding);

    // The pattern is a bound value, the same for every row: it is compiled once per statement.
    const auto* cached = static_cast<const Pattern*>(sqlite3_get_auxdata(ctx, 0));
    if (cached && cached->escape == escape && cached->source.size() == sourceLength &&
        (sourceLength == 0 || std::memcmp(cached->source.data(), source, sourceLength) == 0)) {
        sqlite3_result_int(ctx, matches(*cached, folded) ? 1 : 0);
        return;
    }
    std::unique_ptr<Pattern> fresh(compile(std::string(source ? source : "", sourceLength), escape, folding));
    sqlite3_result_int(ctx, matches(*fresh, folded) ? 1 : 0);
    // The engine may free it at once, when the pattern is not the same for every row.
    sqlite3_set_auxdata(ctx, 0, fresh.release(), [](void* p) { delete static_cast<Pattern*>(p); });
}

int binaryOrder(int n1, const void* a, int n2, const void* b) {
    const int common = std::min(n1, n2);
    const int r = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
    return r != 0 ? r : n1 - n2;
}

// The alphabetical order of one language, by the toolkit's collator (ICU's rules, not a table of
// ours): in Spanish "ñ" is a letter after "n", so "Canal" comes before "Caña"; letter case and
// accents decide only between names that are otherwise equal. One collator per connection, which
// is used by one thread at a time.
struct LanguageOrder {
    explicit LanguageOrder(const std::string& locale)
        : collator(QLocale(QString::fromStdString(locale.empty() ? std::string("en") : locale))) {}
    QCollator collator;
};

int languageCollation(void* order, int n1, const void* a, int n2, const void* b) {
    if (n1 == n2 && (n1 == 0 || std::memcmp(a, b, size_t(n1)) == 0))
        return 0;
    auto text = [](const void* s, int n) {
        return QString::fromUtf8(static_cast<const char*>(s), n).normalized(QString::NormalizationForm_C);
    };
    const int r = static_cast<LanguageOrder*>(order)->collator.compare(text(a, n1), text(b, n2));
    // Names the collator holds equal still get one fixed order.
    return r != 0 ? (r < 0 ? -1 : 1) : binaryOrder(n1, a, n2, b);
}

} // namespace

int install(sqlite3* db, const std::string& locale) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    static SearchFolding blanks = SearchFolding::Blanks, blanksAndAccents = SearchFolding::BlanksAndAccents;
    SearchFolding* folding = SearchFoldingFor(locale) == SearchFolding::BlanksAndAccents ? &blanksAndAccents : &blanks;
    int rc = sqlite3_create_function_v2(db, "upper", 1, kFlags, nullptr, upperFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, kFlags, folding, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, kFlags, folding, likeFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "UNICODE", SQLITE_UTF8, new LanguageOrder(locale), languageCollation,
                                         [](void* order) { delete static_cast<LanguageOrder*>(order); });
    return rc;
}

} // namespace SQLTextFunctions
