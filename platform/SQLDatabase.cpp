#include "platform/SQLDatabase.h"

#include "platform/FolderDescriptor.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLTextFunctions.h"
#include "platform/Text.h"
#include "platform/Thread.h"

#include <sqlite3.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kKdfIterations = "PRAGMA kdf_iter = " + std::to_string(SQLDatabase::KdfIterations);
const std::string kAttachedKdfIterations = "PRAGMA encrypted.kdf_iter = " + std::to_string(SQLDatabase::KdfIterations);
// How long a statement waits for a lock that another connection holds, and how often it tries
// again meanwhile: the wait ends within a few milliseconds of the lock's end.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kLockRetryMs = 5;

using Clock = std::chrono::steady_clock;

std::string errorText(sqlite3* db, int code) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg ? std::string(msg) : std::string(sqlite3_errstr(code));
}

// The statement's first word, upper-cased; a keyword is ASCII letters, so no toolkit is needed.
std::string firstKeyword(const std::string& statement) {
    const std::string t = LTrim(statement);
    std::string word;
    for (const char c : t) {
        if (c >= 'a' && c <= 'z')
            word += char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            word += c;
        else
            break;
    }
    return word;
}

bool isTransactionKeyword(const std::string& word) {
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK";
}

// Whether the statement ends a transaction: the one statement inside one that may be tried again.
bool endsTransaction(const std::string& statement) {
    const std::string word = firstKeyword(statement);
    return word == "COMMIT" || word == "END";
}

// With AutoCommit off, a changing statement outside a transaction opens one, which the program
// ends by executing "COMMIT".
void beginImplicitTransaction(sqlite3* db, const std::string& statement) {
    if (!sqlite3_get_autocommit(db))
        return;
    const std::string word = firstKeyword(statement);
    if (!isTransactionKeyword(word) && word != "SELECT")
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
}

bool bindAll(sqlite3_stmt* stmt, const std::vector<SQLValue>& params) {
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt))
        return false;
    for (size_t i = 0; i < params.size(); ++i) {
        int index = int(i) + 1;
        int rc = SQLITE_OK;
        const SQLValue& v = params[i];
        if (std::holds_alternative<std::nullptr_t>(v))
            rc = sqlite3_bind_null(stmt, index);
        else if (const auto* n = std::get_if<int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else if (const auto* d = std::get_if<double>(&v))
            rc = sqlite3_bind_double(stmt, index, *d);
        else if (const auto* b = std::get_if<SQLBlob>(&v))
            rc = sqlite3_bind_blob64(stmt, index, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
        else {
            // Bound with its byte length, so bytes such as NUL pass through unchanged.
            const auto& s = std::get<std::string>(v);
            rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// The engine's file layer keeps paths in 512-byte buffers, and past that cannot make a database's
// journal. A database deeper than that is reached through its folder's descriptor, held in `folder`
// for as long as the connection uses the path.
constexpr size_t kEnginePathLimit = 512 - sizeof("-journal");

std::string enginePath(const FolderItem& file, FolderDescriptor& folder) {
    folder.close();
    const std::string path = file.AbsolutePath();
    auto parent = file.Parent();
    if (path.size() < kEnginePathLimit || !parent || !folder.open(parent->AbsolutePath()))
        return path;
    return folder.path() + "/" + file.Name();
}

bool isSQLSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Where the next statement of a script begins at or after `at`: past the blanks, comments and empty
// statements (a lone ";") that the engine's parser skips before the statement it compiles.
size_t statementStart(const std::string& script, size_t at) {
    while (at < script.size()) {
        if (isSQLSpace(script[at]) || script[at] == ';') {
            ++at;
        } else if (script.compare(at, 2, "--") == 0) {
            const size_t eol = script.find('\n', at);
            at = eol == std::string::npos ? script.size() : eol + 1;
        } else if (script.compare(at, 2, "/*") == 0) {
            const size_t close = script.find("*/", at + 2);
            at = close == std::string::npos ? script.size() : close + 2;
        } else {
            break;
        }
    }
    return at;
}

// Makes an empty file 0600, never through a link; an empty file is an empty database to the engine.
bool createPrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    return ::close(fd) == 0;
}

} // namespace

bool SQLDatabase::isTransactionControl(const std::string& statement) {
    return isTransactionKeyword(firstKeyword(statement));
}

struct SQLDatabase::Impl {
    sqlite3* db = nullptr;
    FolderDescriptor folder; // held open while the engine reaches the file through it
    // Set while a statement is stepped on the GUI thread: a lock then gives up at once, and the
    // statement waits where the user can see it (see step).
    bool waitVisibly = false;
    Clock::time_point busySince;

    // The engine's busy handler: off the GUI thread (and for whole scripts on it) it sleeps in short
    // slices until the lock goes or the time is up.
    static int onBusy(void* data, int count) {
        auto* d = static_cast<Impl*>(data);
        if (d->waitVisibly)
            return 0;
        if (count == 0)
            d->busySince = Clock::now();
        if (Clock::now() - d->busySince >= std::chrono::milliseconds(kBusyTimeoutMs))
            return 0;
        sqlite3_sleep(kLockRetryMs);
        return 1;
    }
};

// On the GUI thread a lock held by another connection is waited for as the network is: the windows
// keep painting, show the wait cursor and take no input, and the statement is tried again every few
// milliseconds until the lock goes or the time is up.
int SQLDatabase::step(sqlite3_stmt* stmt, bool commits) {
    Impl& d = *m_impl;
    // Only a statement outside a transaction, or its COMMIT, may be tried again; inside one the
    // caller rolls back (taking the write lock at BEGIN IMMEDIATE keeps that case away).
    const bool visible = onGuiThread() && (sqlite3_get_autocommit(d.db) || commits);
    d.waitVisibly = visible;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_BUSY && visible) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
        sqlite3* const db = d.db;
        while (rc == SQLITE_BUSY && Clock::now() < deadline) {
            WaitForNetwork([] { return false; }, kLockRetryMs);
            // Closed by something that ran during the wait: the statement goes with it.
            if (d.db != db)
                break;
            d.waitVisibly = true;
            rc = sqlite3_step(stmt);
        }
    }
    d.waitVisibly = false;
    return rc;
}

SQLDatabase::SQLDatabase() : m_impl(std::make_unique<Impl>()) {}

SQLDatabase::~SQLDatabase() { Close(); }

void SQLDatabase::setError(int code, std::string message) {
    m_errorCode = code;
    m_errorMessage = std::move(message);
}

bool SQLDatabase::IsConnected() const { return m_impl->db != nullptr; }

bool SQLDatabase::IsDamaged() const { return m_errorCode == SQLITE_CORRUPT || m_errorCode == SQLITE_NOTADB; }

bool SQLDatabase::NotOpenedByKey() const { return m_errorCode == SQLITE_NOTADB; }

int64_t SQLDatabase::CacheBytes() const {
    int current = 0, highest = 0;
    if (!m_impl->db || sqlite3_db_status(m_impl->db, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0) != SQLITE_OK)
        return 0;
    return current;
}

int64_t SQLDatabase::EngineMemoryUsed() { return sqlite3_memory_used(); }

void SQLDatabase::Close() {
    if (m_impl->db) {
        sqlite3_close_v2(m_impl->db);
        m_impl->db = nullptr;
    }
    m_impl->folder.close();
}

bool SQLDatabase::Connect() { return open(false); }

bool SQLDatabase::ConnectReadOnly() { return open(false, true); }

bool SQLDatabase::CreateDatabaseFile() { return open(true); }

// The key is handed to the engine as bytes (never inside SQL text) so that no error message can
// carry it. A wrong key only shows at the first read, so the opening reads the schema to find out.
bool SQLDatabase::open(bool create, bool readOnly) {
    Close();
    setError(0, {});
    if (!DatabaseFile || DatabaseFile->AbsolutePath().empty()) {
        setError(SQLITE_CANTOPEN, "no database file");
        return false;
    }
    const std::string path = DatabaseFile->AbsolutePath();
    struct stat st;
    const bool existed = ::stat(path.c_str(), &st) == 0;
    // Never handed to the engine, whose reading would wait on a pipe for good.
    if (existed && !S_ISREG(st.st_mode)) {
        setError(SQLITE_CANTOPEN, DatabaseFile->WhyNotARegularFile());
        return false;
    }
    if (!existed && !create) {
        setError(SQLITE_CANTOPEN, "the database file does not exist");
        return false;
    }
    // A new file is private from its first byte (the engine would make it as the umask allows),
    // and its journals take its mode from it.
    if (!existed && !createPrivateFile(path)) {
        setError(SQLITE_CANTOPEN, std::string("cannot create the database file: ") + std::strerror(errno));
        return false;
    }

    sqlite3* db = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const std::string engine = enginePath(*DatabaseFile, m_impl->folder);
    int rc = sqlite3_open_v2(engine.c_str(), &db, flags, nullptr);
    // The engine hands back a connection even when the opening fails; Close releases it either way.
    m_impl->db = db;
    // Any failure from here on: the engine's reason kept, the connection closed, and a file that this
    // opening made (empty until the opening succeeds) removed again.
    auto fail = [&] {
        setError(rc, errorText(db, rc));
        Close();
        if (!existed)
            ::unlink(path.c_str());
        return false;
    };
    if (rc != SQLITE_OK)
        return fail();
    // Text compares and sorts by Unicode rules on every connection, not by the engine's ASCII ones.
    rc = SQLTextFunctions::install(db, SortLocale);
    if (rc != SQLITE_OK)
        return fail();
    sqlite3_busy_handler(db, &Impl::onBusy, m_impl.get());
    sqlite3_extended_result_codes(db, 0);

    if (!EncryptionKey.empty()) {
        rc = sqlite3_key(db, EncryptionKey.data(), int(EncryptionKey.size()));
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, kKdfIterations.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail();
    }

    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // A new file is written at once, so that a created database exists on disk even before its
    // first table.
    if (rc == SQLITE_OK && !existed)
        rc = sqlite3_exec(db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail();
    return true;
}

void SQLDatabase::SQLExecute(const std::string& statement) {
    setError(0, {});
    sqlite3* db = m_impl->db;
    if (!db) {
        setError(SQLITE_MISUSE, "the database is not connected");
        return;
    }
    if (!AutoCommit)
        beginImplicitTransaction(db, statement);
    char* msg = nullptr;
    int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK)
        setError(rc, msg ? std::string(msg) : errorText(db, rc));
    sqlite3_free(msg);
}

std::shared_ptr<RecordSet> SQLDatabase::SQLSelect(const std::string& statement) { return Select(statement, {}); }

sqlite3_stmt* SQLDatabase::prepareBound(const std::string& statement, const std::vector<SQLValue>& params) {
    sqlite3* db = m_impl->db;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, statement.c_str(), int(statement.size()), &stmt, nullptr);
    if (rc != SQLITE_OK || !stmt) {
        setError(rc == SQLITE_OK ? SQLITE_MISUSE : rc, rc == SQLITE_OK ? "empty statement" : errorText(db, rc));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!bindAll(stmt, params)) {
        setError(SQLITE_RANGE, "the parameters do not match the statement");
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

bool SQLDatabase::Execute(const std::string& statement, const std::vector<SQLValue>& params) {
    setError(0, {});
    sqlite3* db = m_impl->db;
    if (!db) {
        setError(SQLITE_MISUSE, "the database is not connected");
        return false;
    }
    if (!AutoCommit)
        beginImplicitTransaction(db, statement);
    sqlite3_stmt* stmt = prepareBound(statement, params);
    if (!stmt)
        return false;
    const bool commits = endsTransaction(statement);
    int rc;
    while ((rc = step(stmt, commits)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        setError(rc, errorText(db, rc));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

std::shared_ptr<RecordSet> SQLDatabase::Select(const std::string& statement, const std::vector<SQLValue>& params) {
    setError(0, {});
    sqlite3* db = m_impl->db;
    if (!db) {
        setError(SQLITE_MISUSE, "the database is not connected");
        return nullptr;
    }
    sqlite3_stmt* stmt = prepareBound(statement, params);
    if (!stmt)
        return nullptr;
    int rc;

    const int columnCount = sqlite3_column_count(stmt);
    std::vector<std::string> columns;
    for (int c = 0; c < columnCount; ++c) {
        const char* name = sqlite3_column_name(stmt, c);
        columns.emplace_back(name ? name : "");
    }
    std::vector<RecordSet::Row> rows;
    const bool commits = endsTransaction(statement);
    while ((rc = step(stmt, commits)) == SQLITE_ROW) {
        RecordSet::Row row;
        row.values.reserve(size_t(columnCount));
        for (int c = 0; c < columnCount; ++c) {
            int type = sqlite3_column_type(stmt, c);
            if (type == SQLITE_NULL) {
                row.values.emplace_back();
                row.nulls.push_back(true);
                row.integers.push_back(0);
                row.reals.push_back(0.0);
                continue;
            }
            std::string bytes;
            if (type == SQLITE_BLOB) {
                const void* data = sqlite3_column_blob(stmt, c);
                if (data)
                    bytes.assign(static_cast<const char*>(data), size_t(sqlite3_column_bytes(stmt, c)));
            } else {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                if (text)
                    bytes.assign(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(stmt, c)));
            }
            row.values.push_back(std::move(bytes));
            row.nulls.push_back(false);
            // A real becomes an integer by truncation, a text by its leading digits.
            row.integers.push_back(sqlite3_column_int64(stmt, c));
            row.reals.push_back(sqlite3_column_double(stmt, c));
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        setError(rc, errorText(db, rc));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return nullptr;
    return std::make_shared<RecordSet>(std::move(columns), std::move(rows));
}

bool SQLDatabase::ExecuteScript(const std::string& script, const std::function<bool(const SQLScriptStatement&)>& wanted,
                                SQLScriptStatement* failed) {
    setError(0, {});
    sqlite3* db = m_impl->db;
    if (!db) {
        setError(SQLITE_MISUSE, "the database is not connected");
        return false;
    }
    const char* const text = script.c_str();
    size_t at = 0;
    while ((at = statementStart(script, at)) < script.size()) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db, text + at, int(script.size() - at), &stmt, &tail);
        // A statement the parser refused runs, for the message, to where it stopped reading.
        const size_t end = tail && tail > text + at ? size_t(tail - text) : script.size();
        SQLScriptStatement statement{at, script.substr(at, end - at)};
        if (!statement.text.empty() && statement.text.back() == ';')
            statement.text.pop_back();
        while (!statement.text.empty() && isSQLSpace(statement.text.back()))
            statement.text.pop_back();

        if (rc == SQLITE_OK && stmt && (!wanted || wanted(statement))) {
            if (!AutoCommit)
                beginImplicitTransaction(db, statement.text);
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            setError(rc, errorText(db, rc));
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) {
            if (failed)
                *failed = std::move(statement);
            return false;
        }
        at = end;
    }
    return true;
}

std::shared_ptr<FolderItem> SQLDatabase::MoveAsideWithJournal(const FolderItem& file, const std::string& tag) {
    auto kept = file.MoveAside(tag);
    auto folder = kept ? file.Parent() : nullptr;
    // Under the kept file's name with the engine's suffix, where the engine looks for the file's journal.
    if (auto journal = folder ? folder->Child(file.Name() + "-journal") : nullptr; journal && journal->Exists())
        journal->Rename(kept->Name() + "-journal");
    return kept;
}

bool SQLDatabase::IsPlainFile(const FolderItem& file) {
    if (!file.WhyNotARegularFile().empty())
        return false;
    const int fd = file.OpenRegularFile(O_NOFOLLOW);
    if (fd < 0)
        return false;
    char header[sizeof PlainHeader] = {};
    const ssize_t got = ::read(fd, header, sizeof header);
    ::close(fd);
    return got == ssize_t(sizeof header) && std::memcmp(header, PlainHeader, sizeof header) == 0;
}

// The key goes to the engine as a bound value, never inside the statement's text.
bool SQLDatabase::EncryptPlainFile(const FolderItem& file, const std::string& key) {
    auto folder = file.Parent();
    if (key.empty() || !folder || !IsPlainFile(file))
        return false;
    const std::string path = file.AbsolutePath();
    const std::string temp = folder->AbsolutePath() + "/." + file.Name() + ".encrypting";
    ::unlink(temp.c_str()); // left by an attempt that was cut short
    if (!createPrivateFile(temp))
        return false;

    bool ok = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* attach = nullptr;
        if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS encrypted KEY ?2", -1, &attach, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(attach, 1, temp.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_blob(attach, 2, key.data(), int(key.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(attach) == SQLITE_DONE;
        }
        sqlite3_finalize(attach);
        ok = ok && sqlite3_exec(db, kAttachedKdfIterations.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
             sqlite3_exec(db, "SELECT sqlcipher_export('encrypted')", nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = sqlite3_exec(db, "DETACH DATABASE encrypted", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    sqlite3_close_v2(db);

    // The new file must open with the key as every other file of the program does before it
    // replaces the plain one.
    if (ok) {
        SQLDatabase check;
        check.DatabaseFile = std::make_shared<FolderItem>(temp);
        check.EncryptionKey = key;
        ok = check.Connect() && !IsPlainFile(FolderItem(temp));
        check.Close();
    }
    if (ok) {
        const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}
