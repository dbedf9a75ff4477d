// An encrypted single-file SQL database (SQLite dialect, SQLCipher encryption).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class FolderItem;
class RecordSet;

// Bytes bound as a blob (a picture's file data); a std::string is bound as text.
struct SQLBlob {
    std::string bytes;
};

// A value bound to a statement parameter.
struct sqlite3_stmt;

using SQLValue = std::variant<std::nullptr_t, int64_t, double, std::string, SQLBlob>;

// One statement of a script, as the engine's parser cut it.
struct SQLScriptStatement {
    size_t offset = 0; // byte offset of its first character in the script
    std::string text;  // from that character up to its closing ";"
};

class SQLDatabase {
public:
    SQLDatabase();
    ~SQLDatabase();
    SQLDatabase(const SQLDatabase&) = delete;
    SQLDatabase& operator=(const SQLDatabase&) = delete;

    std::shared_ptr<FolderItem> DatabaseFile;
    std::string EncryptionKey;
    bool AutoCommit = true;
    // The key-derivation count of every database file of the program, content and user files alike:
    // a file made with one value only opens with that value.
    static constexpr int KdfIterations = 4000;
    // The first 16 bytes of an unencrypted database file; an encrypted one keeps its salt there.
    static constexpr char PlainHeader[16] = "SQLite format 3";
    // The language of this connection's text, as a locale name ("es", "en"; English when empty):
    // "COLLATE UNICODE" follows its alphabetical order, and in Spanish LIKE takes a vowel with or
    // without its accent alike. Read when the connection opens.
    std::string SortLocale;

    // Opens DatabaseFile with EncryptionKey. True only when the file exists and the key opens it.
    bool Connect();
    // The same, read-only: for files the program only reads, so that nothing can change them.
    bool ConnectReadOnly();
    // Creates (or opens an existing) DatabaseFile with EncryptionKey; true on success.
    bool CreateDatabaseFile();
    void Close();

    // Runs a statement as text; the outcome is in Error/ErrorMessage.
    void SQLExecute(const std::string& statement);
    // Runs a select; none when the statement fails.
    std::shared_ptr<RecordSet> SQLSelect(const std::string& statement);

    // The same with bound parameters (?1, ?2, ... or ?); the form used wherever outside text goes in.
    bool Execute(const std::string& statement, const std::vector<SQLValue>& params);
    std::shared_ptr<RecordSet> Select(const std::string& statement, const std::vector<SQLValue>& params);

    // Runs a script's statements in order, each cut where the engine's own parser ends it. `wanted`,
    // when given, sees each statement first and may pass it over. Stops at the first failure: false,
    // the outcome in Error/ErrorMessage and the statement in `failed` when given.
    bool ExecuteScript(const std::string& script, const std::function<bool(const SQLScriptStatement&)>& wanted = {},
                       SQLScriptStatement* failed = nullptr);

    // Whether a statement begins or ends a transaction: BEGIN, COMMIT, END or ROLLBACK, of any case.
    static bool isTransactionControl(const std::string& statement);

    bool Error() const { return m_errorCode != 0; }
    std::string ErrorMessage() const { return m_errorMessage; }
    bool IsConnected() const;
    // True when the last call failed because the file's content is damaged (or is no database of
    // this key), not because it was busy, missing or unreadable.
    bool IsDamaged() const;
    // True when the last call failed because the key does not open the file: another key made it,
    // or its first page (which the key is checked on) cannot be read. Its other pages are unread.
    bool NotOpenedByKey() const;

    // A plain (unencrypted) SQLite file is encrypted in place with `key`: its content is exported
    // into a new private file beside it, which then replaces it. False, and the file left as it was,
    // when it is not a plain SQLite file or any step fails.
    static bool EncryptPlainFile(const FolderItem& file, const std::string& key);
    // Whether the file starts as a plain SQLite file does.
    static bool IsPlainFile(const FolderItem& file);
    // Keeps a database file under a dated name (FolderItem::MoveAside), and a journal of its own
    // beside it as the kept file's journal, so that no journal is left for a new file of the old name.
    // The file under its new name, or none when it could not be moved (its journal then stays too).
    static std::shared_ptr<FolderItem> MoveAsideWithJournal(const FolderItem& file, const std::string& tag);

    // Memory, in bytes: this connection's page cache, and the engine's in all (caches, statements).
    int64_t CacheBytes() const;
    static int64_t EngineMemoryUsed();

private:
    bool open(bool create, bool readOnly = false);
    void setError(int code, std::string message);
    // The statement prepared with its parameters bound, or null with the error set.
    sqlite3_stmt* prepareBound(const std::string& statement, const std::vector<SQLValue>& params);
    // sqlite3_step, waiting for another connection's lock as the user can see it; `commits` says
    // whether the statement ends a transaction, worked out once per statement.
    int step(sqlite3_stmt* stmt, bool commits);
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_errorCode = 0;
    std::string m_errorMessage;
};

using SQLDatabasePtr = std::shared_ptr<SQLDatabase>;
