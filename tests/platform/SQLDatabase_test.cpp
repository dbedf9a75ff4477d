/*
 * Checks SQLDatabase and RecordSet against real encrypted files in a temporary folder. It covers
 * connecting and creating with or without the right key, read-only connections, file modes, taking
 * over an unencrypted file, bound parameters, several statements in one call, transactions,
 * scripts run statement by statement, and reading fields by name or index. Each test gets its
 * database from database(), mostly on the picture table that makePictures() creates, and must call
 * CreateDatabaseFile, Connect or ConnectReadOnly before any statement runs. The last test checks
 * that pipes, sockets and folders are refused by their kind, with heldUpByPipe making a blocking
 * open fail the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace {

namespace fs = std::filesystem;

// The shared key for files made here; the cases meant to fail use a different key or the empty
// one.
const std::string kKey = "T3stK3y9";

// Returns a database object aimed at path with the given key, with nothing opened yet; the caller
// picks CreateDatabaseFile, Connect or ConnectReadOnly.
std::unique_ptr<SQLDatabase> database(const std::string& path, const std::string& key = kKey) {
    auto db = std::make_unique<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(path);
    db->EncryptionKey = key;
    return db;
}

// A database file with a table of pictures, made with the test key.
std::string makePictures(const TempDir& dir) {
    std::string path = dir.file("hinh.dat");
    auto db = database(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void and this one returns the path.
    EXPECT_TRUE(db->CreateDatabaseFile());
    db->SQLExecute("CREATE TABLE image (id integer PRIMARY KEY, file_name text, image text)");
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    return path;
}

} // namespace

TEST(SQLDatabase, ConnectNeedsTheFileAndTheRightKey) {
    TempDir dir;
    const std::string path = makePictures(dir);
    writeFile(dir.file("plain.txt"), std::string(4096, 'x'));
    writeFile(dir.file("empty"), "");

    struct Case {
        std::string file, key;
        bool opens;
    };
    // Each case pairs a file and a key with whether Connect should succeed; of these, only the
    // file made with kKey and the zero-length file open.
    const std::vector<Case> cases = {
        {path, kKey, true},
        {path, "WrongKey", false},
        {path, "", false}, // an encrypted file without a key
        {dir.file("missing.dat"), kKey, false},
        {dir.file("plain.txt"), kKey, false},
        {dir.path(), kKey, false},       // a folder
        {dir.file("empty"), kKey, true}, // an empty file is an empty database
    };
    for (const auto& c : cases) {
        auto db = database(c.file, c.key);
        // The failure message says "another key" instead of printing the key that was tried.
        EXPECT_EQ(db->Connect(), c.opens) << c.file << (c.key == kKey ? " with the key" : " with another key");
        EXPECT_EQ(db->IsConnected(), c.opens);
        if (!c.opens) {
            EXPECT_TRUE(db->Error());
            // The error text must not echo the key that was tried; the wrong-key case is what
            // gives this check its meaning.
            EXPECT_EQ(db->ErrorMessage().find("WrongKey"), std::string::npos);
        }
    }
    // Connect never creates a file.
    EXPECT_FALSE(FolderItem(dir.file("missing.dat")).Exists());

    // A database whose DatabaseFile was never set cannot connect either.
    auto noFile = std::make_unique<SQLDatabase>();
    EXPECT_FALSE(noFile->Connect());
}

// A database deep in a folder tree is made, changed through its journal and opened again, up to the
// longest path whose journal the system still accepts.
TEST(SQLDatabase, DeepPathsWorkUpToTheSystemsLimit) {
    // A moderate length, then the longest one whose journal still fits: sizeof("-journal") is 9
    // with its terminator, so with a PATH_MAX of 4096 the database path is 4086 characters and the
    // journal path is 4094, plus the terminator.
    for (size_t length : {size_t(600), size_t(PATH_MAX - 1 - sizeof("-journal"))}) {
        SCOPED_TRACE(length);
        TempDir dir;
        std::string folder = dir.path();
        // Adds 200-character folder levels while a further level, a slash and a name of at least
        // eight characters still fit, so the file name ends up between 9 and 209 characters and no
        // component grows long.
        while (folder.size() + 1 + 200 + 1 + 8 < length)
            folder += "/" + std::string(200, 'd');
        std::filesystem::create_directories(folder);
        // The file name takes whatever length remains, so the whole path is exactly length
        // characters.
        const std::string path = folder + "/" + std::string(length - folder.size() - 1, 'n');
        ASSERT_EQ(path.size(), length);
        {
            auto db = database(path);
            ASSERT_TRUE(db->CreateDatabaseFile()) << db->ErrorMessage();
            // Creating a table, then an explicit transaction with an insert, makes the journal at
            // the long name come into play.
            EXPECT_TRUE(db->Execute("CREATE TABLE notes (value text)", {}));
            EXPECT_TRUE(db->Execute("BEGIN TRANSACTION", {}));
            EXPECT_TRUE(db->Execute("INSERT INTO notes VALUES ('deep')", {}));
            EXPECT_TRUE(db->Execute("COMMIT", {}));
        }
        // Once the transaction has committed, no journal file is left beside the database.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
        auto again = database(path);
        // A fresh read-only connection shows that the committed row reached the file.
        ASSERT_TRUE(again->ConnectReadOnly()) << again->ErrorMessage();
        auto rs = again->Select("SELECT value FROM notes", {});
        ASSERT_TRUE(rs && !rs->IsEOF());
        EXPECT_EQ(rs->Field("value")->StringValue(), "deep");
    }
}

TEST(SQLDatabase, ReadOnlyConnectionReadsButNeverWrites) {
    TempDir dir;
    const std::string path = makePictures(dir);
    {
        auto db = database(path);
        ASSERT_TRUE(db->Connect());
        ASSERT_TRUE(db->Execute("INSERT INTO image (id, file_name) VALUES (1, 'Ant')", {}));
    }
    // The bytes after the writing connection has closed; the read-only session must leave them
    // exactly as they are.
    const std::string before = readFile(path);

    auto db = database(path);
    ASSERT_TRUE(db->ConnectReadOnly()) << db->ErrorMessage();
    auto rs = db->SQLSelect("SELECT file_name FROM image");
    ASSERT_NE(rs, nullptr);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Field("file_name")->StringValue(), "Ant");
    // Both a bound insert and a raw DROP fail on the read-only connection, and the DROP sets
    // Error().
    EXPECT_FALSE(db->Execute("INSERT INTO image (id, file_name) VALUES (2, 'Post')", {}));
    db->SQLExecute("DROP TABLE image");
    EXPECT_TRUE(db->Error());
    db->Close();
    EXPECT_EQ(readFile(path), before);

    // ConnectReadOnly applies the same checks as Connect: a wrong key fails, and a missing file
    // fails without being created.
    EXPECT_FALSE(database(path, "WrongKey")->ConnectReadOnly());
    EXPECT_FALSE(database(dir.file("missing.dat"))->ConnectReadOnly());
    EXPECT_FALSE(FolderItem(dir.file("missing.dat")).Exists());
}

TEST(SQLDatabase, FilesAreEncryptedOnDisk) {
    TempDir dir;
    const std::string path = makePictures(dir);
    auto db = database(path);
    ASSERT_TRUE(db->Connect());
    // The stored text is bound, so it can only reach the file as data; the checks below look for
    // it in the raw bytes.
    ASSERT_TRUE(db->Execute("INSERT INTO image (file_name, image) VALUES (?, ?)",
                            {std::string("Ant"), std::string("visible text")}));
    db->Close();

    const std::string bytes = readFile(path);
    ASSERT_GE(bytes.size(), 1024u);
    // The first 16 bytes are not SQLite's standard header for an unencrypted file, and neither the
    // stored value nor the schema text appears in clear.
    EXPECT_NE(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(bytes.find("visible text"), std::string::npos);
    EXPECT_EQ(bytes.find("CREATE TABLE"), std::string::npos);
}

TEST(SQLDatabase, CreateDatabaseFileMakesOrOpensTheFile) {
    TempDir dir;
    auto fresh = database(dir.file("notes.db"));
    EXPECT_TRUE(fresh->CreateDatabaseFile());
    // The file has content right after creation, before any table is made.
    EXPECT_GT(readFile(dir.file("notes.db")).size(), 0u); // on disk at once
    fresh->Close();

    EXPECT_TRUE(database(dir.file("notes.db"))->CreateDatabaseFile());              // an existing file opens
    // CreateDatabaseFile on an existing file behaves like connecting, so the wrong key fails it; a
    // missing parent folder is not created either.
    EXPECT_FALSE(database(dir.file("notes.db"), "Other123")->CreateDatabaseFile()); // but not with another key
    EXPECT_FALSE(database(dir.file("no/folder/notes.db"))->CreateDatabaseFile());
}

// Private from the first byte, whatever the umask, and so are the journals that take its mode.
TEST(SQLDatabase, ANewFileIsPrivateFromItsCreation) {
    TempDir dir;
    // A umask of 022 alone would leave a new file at 0644. The file must still come out 0600, so
    // its mode cannot depend on the umask. The old umask is restored before any ASSERT can return
    // early.
    const mode_t saved = ::umask(022);
    auto db = database(dir.file("notes.db"));
    const bool created = db->CreateDatabaseFile();
    ::umask(saved);
    ASSERT_TRUE(created);
    ASSERT_TRUE(std::filesystem::exists(dir.file("notes.db")));
    EXPECT_EQ(fileMode(dir.file("notes.db")), 0600u);
    // The journal is checked while the transaction is still open, before COMMIT ends it.
    ASSERT_TRUE(db->Execute("BEGIN", {}));
    ASSERT_TRUE(db->Execute("CREATE TABLE t (x)", {}));
    ASSERT_TRUE(std::filesystem::exists(dir.file("notes.db-journal")));
    EXPECT_EQ(fileMode(dir.file("notes.db-journal")), 0600u);
    ASSERT_TRUE(db->Execute("COMMIT", {}));
}

// A notes file written without a key (by a run whose settings could not be read) is taken over:
// encrypted in place, its rows kept. Anything else is left as it is.
TEST(SQLDatabase, APlainFileIsEncryptedInPlaceWithItsContent) {
    TempDir dir;
    {
        // An empty key makes an unencrypted file, as a run without readable settings would.
        auto plain = database(dir.file("notes.db"), "");
        ASSERT_TRUE(plain->CreateDatabaseFile());
        ASSERT_TRUE(plain->Execute("CREATE TABLE notes (id integer PRIMARY KEY AUTOINCREMENT, value text)", {}));
        ASSERT_TRUE(plain->Execute("INSERT INTO notes (value) VALUES ('kept note')", {}));
    }
    const FolderItem file(dir.file("notes.db"));
    ASSERT_TRUE(SQLDatabase::IsPlainFile(file));
    ASSERT_TRUE(SQLDatabase::EncryptPlainFile(file, kKey));

    // After the conversion the file is no longer seen as plain, its text is gone from the raw
    // bytes, and the key opens the old rows and accepts new ones.
    EXPECT_FALSE(SQLDatabase::IsPlainFile(file));
    EXPECT_EQ(readFile(dir.file("notes.db")).find("kept note"), std::string::npos);
    auto db = database(dir.file("notes.db"));
    ASSERT_TRUE(db->Connect());
    auto rs = db->Select("SELECT value FROM notes", {});
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->Field("value")->StringValue(), "kept note");
    EXPECT_TRUE(db->Execute("INSERT INTO notes (value) VALUES ('next')", {}));
    ASSERT_TRUE(std::filesystem::exists(dir.file("notes.db")));
    // The converted file is private too.
    EXPECT_EQ(fileMode(dir.file("notes.db")), 0600u);
    db->Close();

    // Already encrypted, not a database, or no key: nothing changes.
    const std::string encrypted = readFile(dir.file("notes.db"));
    // A second conversion is refused and leaves the bytes untouched.
    EXPECT_FALSE(SQLDatabase::EncryptPlainFile(file, kKey));
    EXPECT_EQ(readFile(dir.file("notes.db")), encrypted);
    // Text that starts like a database header but is not the plain SQLite one is refused as well.
    writeFile(dir.file("other"), "SQLite format 2 and then some");
    EXPECT_FALSE(SQLDatabase::EncryptPlainFile(FolderItem(dir.file("other")), kKey));
    EXPECT_EQ(readFile(dir.file("other")), "SQLite format 2 and then some");
    EXPECT_FALSE(SQLDatabase::EncryptPlainFile(file, ""));
    // Only these two files remain, so the conversion leaves no temporary or journal file behind.
    EXPECT_EQ(namesInFolder(dir.path()), (std::vector<std::string>{"notes.db", "other"}));
}

TEST(SQLDatabase, BinaryBytesPassThroughBoundTextUnchanged) {
    TempDir dir;
    auto db = database(makePictures(dir));
    ASSERT_TRUE(db->Connect());
    // The explicit length of 20 keeps the embedded zero bytes in the value instead of ending it at
    // the first one.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\x00\xda", 20);
    // The same bytes are bound three ways: a plain string is stored as text, while CAST(? AS BLOB)
    // and SQLBlob store a blob, as the typeof column shows. All three read back unchanged.
    ASSERT_TRUE(db->Execute("INSERT INTO image (id, file_name, image) VALUES (?1, ?2, ?3)",
                            {int64_t(12), std::string("Ant"), png}));
    ASSERT_TRUE(db->Execute("INSERT INTO image (id, file_name, image) VALUES (?, ?, CAST(? AS BLOB))",
                            {int64_t(13), std::string("Post"), png}));
    ASSERT_TRUE(db->Execute("INSERT INTO image (id, file_name, image) VALUES (?, ?, ?)",
                            {int64_t(14), std::string("Zones"), SQLBlob{png}}));

    auto rs = db->SQLSelect("SELECT image, typeof(image) AS type FROM image ORDER BY id");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->RecordCount(), 3);
    // Rows come in id order 12, 13, 14, so the expected types are listed in that order.
    for (const char* type : {"text", "blob", "blob"}) {
        EXPECT_EQ(rs->Field("type")->StringValue(), type);
        EXPECT_EQ(rs->Field("image")->StringValue(), png) << type;
        rs->MoveNext();
    }

    // An id compared as quoted text matches the integer column.
    rs = db->SQLSelect("SELECT file_name FROM image WHERE id = '12'");
    ASSERT_NE(rs, nullptr);
    ASSERT_FALSE(rs->IsEOF());
    EXPECT_EQ(rs->Field("file_name")->StringValue(), "Ant");
}

TEST(SQLDatabase, BoundTextIsNeverSQL) {
    TempDir dir;
    auto db = database(makePictures(dir));
    ASSERT_TRUE(db->Connect());
    const std::string tricky = "Bob's'); DROP TABLE image; --";
    // Text holding quotes, a statement separator and a comment mark is stored as one value because
    // it is bound, and the bound lookup finds exactly that one row.
    ASSERT_TRUE(db->Execute("INSERT INTO image (file_name) VALUES (?)", {tricky}));
    auto rs = db->Select("SELECT id, file_name FROM image WHERE file_name = ?", {tricky});
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field("file_name")->StringValue(), tricky);

    // The same text spliced into a statement is malformed: no record set, error kept.
    EXPECT_EQ(db->SQLSelect("SELECT image FROM image WHERE file_name = 'Bob's'"), nullptr);
    EXPECT_TRUE(db->Error());
    EXPECT_FALSE(db->ErrorMessage().empty());

    // A missing parameter and a surplus one are both errors: Execute returns false and Select
    // returns null.
    EXPECT_FALSE(db->Execute("INSERT INTO image (file_name) VALUES (?)", {})); // missing parameter
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->Select("SELECT ?", {int64_t(1), int64_t(2)}), nullptr); // one too many
}

TEST(SQLDatabase, ExecuteReportsErrorsAndAllowsSeveralStatements) {
    TempDir dir;
    auto db = database(makePictures(dir));
    ASSERT_TRUE(db->Connect());
    // One SQLExecute runs all three statements in order; the transaction opened by the first one
    // stays open until the COMMIT below.
    db->SQLExecute(
        "BEGIN TRANSACTION; INSERT INTO image (file_name) VALUES ('a'); INSERT INTO image (file_name) VALUES ('b')");
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    db->SQLExecute("COMMIT");
    EXPECT_FALSE(db->Error());
    db->SQLExecute("COMMIT"); // nothing to commit: reported, harmless
    EXPECT_TRUE(db->Error());
    db->SQLExecute("INSERT INTO nowhere VALUES (1)");
    EXPECT_TRUE(db->Error());
    EXPECT_NE(db->ErrorMessage().find("nowhere"), std::string::npos);

    // After Close, statements report an error and selects return null instead of reaching a closed
    // connection.
    db->Close();
    EXPECT_FALSE(db->IsConnected());
    db->SQLExecute("SELECT 1");
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->SQLSelect("SELECT 1"), nullptr);

    // Rows written with automatic commit survive a new connection.
    auto again = database(dir.file("hinh.dat"));
    ASSERT_TRUE(again->Connect());
    auto rs = again->SQLSelect("SELECT count(*) AS n FROM image");
    ASSERT_NE(rs, nullptr);
    // Two rows: both inserts from the multi-statement call, made durable by the COMMIT.
    EXPECT_EQ(rs->Field("n")->IntegerValue(), 2);
}

TEST(SQLDatabase, WithoutAutoCommitChangesWaitForCommit) {
    TempDir dir;
    auto db = database(makePictures(dir));
    ASSERT_TRUE(db->Connect());
    // With AutoCommit off, statements stay in an open transaction until COMMIT.
    db->AutoCommit = false;
    db->SQLExecute("INSERT INTO image (file_name) VALUES ('x')");
    EXPECT_FALSE(db->Error());
    db->Close(); // closing without a commit rolls back

    ASSERT_TRUE(db->Connect());
    // No rows, so the uncommitted insert was rolled back when the connection closed.
    EXPECT_EQ(db->SQLSelect("SELECT * FROM image")->RecordCount(), 0);
    db->SQLExecute("INSERT INTO image (file_name) VALUES ('y')");
    db->SQLExecute("COMMIT");
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    EXPECT_EQ(db->SQLSelect("SELECT * FROM image")->RecordCount(), 1);
}

TEST(SQLDatabase, ScriptsRunStatementByStatementAsTheParserCutsThem) {
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> statements;
    };
    // Each script is paired with the statements the callback should see: semicolons inside quotes
    // or comments do not split, comments and empty statements are dropped, and the last statement
    // may lack a semicolon.
    const std::vector<Case> cases = {
        {"plain", "CREATE TABLE a (x);\nINSERT INTO a VALUES (1);", {"CREATE TABLE a (x)", "INSERT INTO a VALUES (1)"}},
        {"last without semicolon", "SELECT 1;\nSELECT 2", {"SELECT 1", "SELECT 2"}},
        {"semicolon in text", "INSERT INTO t VALUES ('a;b&nbsp;c');", {"INSERT INTO t VALUES ('a;b&nbsp;c')"}},
        {"doubled quote", "INSERT INTO t VALUES ('it''s; fine');", {"INSERT INTO t VALUES ('it''s; fine')"}},
        {"double-quoted name", "SELECT \"a;b\" FROM t;", {"SELECT \"a;b\" FROM t"}},
        {"line comment", "-- a; comment\nSELECT 1; -- trailing; note\n", {"SELECT 1"}},
        {"block comment", "/* one; two */ SELECT 1;", {"SELECT 1"}},
        {"comment marks inside text",
         "INSERT INTO t VALUES ('--not /* a comment');",
         {"INSERT INTO t VALUES ('--not /* a comment')"}},
        {"empty statements", " ; ;\n;SELECT 1;;", {"SELECT 1"}},
        {"only comments", "-- nothing\n/* here */", {}},
        {"multi-line text",
         "INSERT INTO t VALUES ('<p>one;</p>\n<p>two</p>');",
         {"INSERT INTO t VALUES ('<p>one;</p>\n<p>two</p>')"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto db = database(dir.file("script.db"));
        ASSERT_TRUE(db->CreateDatabaseFile());
        // The table has a column literally named a;b, so the double-quoted-name case can run
        // without failing.
        db->SQLExecute("CREATE TABLE t (\"a;b\")");
        std::vector<std::string> seen;
        // The callback records each statement and checks that its text is the exact slice of the
        // script at its offset; returning true lets it run.
        EXPECT_TRUE(db->ExecuteScript(c.script,
                                      [&](const SQLScriptStatement& s) {
                                          seen.push_back(s.text);
                                          EXPECT_EQ(c.script.compare(s.offset, s.text.size(), s.text), 0) << c.name;
                                          return true;
                                      }))
            << c.name << ": " << db->ErrorMessage();
        EXPECT_EQ(seen, c.statements) << c.name;
    }

    // What was run is stored; a statement passed over is not; the first failure stops the script.
    TempDir dir;
    auto db = database(makePictures(dir));
    ASSERT_TRUE(db->Connect());
    const std::string script = "INSERT INTO image (file_name) VALUES ('a;b');\n"
                               "INSERT INTO image (file_name) VALUES ('skipped');\n"
                               "  INSERT INTO nowhere VALUES (1);\n"
                               "INSERT INTO image (file_name) VALUES ('never');";
    // Filled with the statement that failed.
    SQLScriptStatement failed;
    // A callback returning false passes over that statement without stopping the script; the
    // insert into the missing table fails, and the statement after it never runs.
    EXPECT_FALSE(db->ExecuteScript(
        script, [](const SQLScriptStatement& s) { return s.text.find("skipped") == std::string::npos; }, &failed));
    EXPECT_TRUE(db->Error());
    EXPECT_NE(db->ErrorMessage().find("nowhere"), std::string::npos);
    // The offset points past the two leading blanks, so the statement's text starts at its first
    // keyword.
    EXPECT_EQ(failed.offset, script.find("INSERT INTO nowhere"));
    EXPECT_EQ(failed.text.rfind("INSERT INTO nowhere", 0), 0u) << failed.text;
    auto rs = db->SQLSelect("SELECT file_name FROM image");
    ASSERT_NE(rs, nullptr);
    // One row, the first insert: the semicolon inside its quoted text did not cut it in two.
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field("file_name")->StringValue(), "a;b");
}

TEST(RecordSet, FieldsByNameValuesAndEnd) {
    TempDir dir;
    auto db = database(makePictures(dir));
    ASSERT_TRUE(db->Connect());
    db->SQLExecute("CREATE TABLE points (id integer, name text, x real, note text)");
    ASSERT_TRUE(
        db->Execute("INSERT INTO points VALUES (?, ?, ?, ?)", {int64_t(1), std::string("Shen Men"), 2.75, nullptr}));
    ASSERT_TRUE(
        db->Execute("INSERT INTO points VALUES (?, ?, ?, ?)", {int64_t(2), std::string("12"), -1.5, std::string("n")}));

    // The alias "pi.label" itself contains a dot, to test name lookup when the name carries what
    // looks like a table prefix.
    auto rs =
        db->SQLSelect("SELECT pi.id, pi.name, pi.x, pi.note, pi.name AS \"pi.label\" FROM points pi ORDER BY pi.id");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->FieldCount(), 5);
    ASSERT_FALSE(rs->IsEOF());

    // Field lookup ignores letter case and finds a column with or without its prefix, even a wrong
    // one such as "other.name"; "label" finds the column aliased "pi.label".
    for (const std::string name : {"name", "NAME", "pi.name", "PI.Name", "other.name", "label", "pi.label"})
        ASSERT_NE(rs->Field(name), nullptr) << name;
    EXPECT_EQ(rs->Field("pi.name")->StringValue(), "Shen Men");
    EXPECT_EQ(rs->Field("label")->StringValue(), "Shen Men");
    EXPECT_EQ(rs->Field("absent"), nullptr);

    EXPECT_EQ(rs->Field("id")->IntegerValue(), 1);
    EXPECT_EQ(rs->Field("id")->StringValue(), "1");
    EXPECT_DOUBLE_EQ(rs->Field("x")->DoubleValue(), 2.75);
    EXPECT_EQ(rs->Field("x")->IntegerValue(), 2); // truncated
    EXPECT_TRUE(rs->Field("note")->IsNull());
    EXPECT_EQ(rs->Field("note")->StringValue(), "");
    EXPECT_EQ(rs->Field("note")->IntegerValue(), 0);
    // IdxField counts from 1, so with five columns both 0 and 6 are out of range and give null.
    EXPECT_EQ(rs->IdxField(2)->StringValue(), "Shen Men");
    EXPECT_EQ(rs->IdxField(0), nullptr);
    EXPECT_EQ(rs->IdxField(6), nullptr);

    rs->MoveNext();
    EXPECT_EQ(rs->Field("name")->IntegerValue(), 12); // a text read as a number
    EXPECT_EQ(rs->Field("x")->IntegerValue(), -1);
    rs->MoveNext();
    // Past the last row, Field returns null and a further MoveNext stays at EOF.
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(rs->Field("name"), nullptr);
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());

    // A query with no matching rows still gives a record set, empty and already at EOF.
    auto none = db->SQLSelect("SELECT * FROM points WHERE id = 99");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->IsEOF());
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_EQ(none->Field("id"), nullptr);
}

namespace {
// Runs `step`. Should it wait on the pipe for a writer, which would hold the program up for good, a
// writer comes and goes after two seconds so that the test fails instead of hanging: true then.
bool heldUpByPipe(const std::string& pipe, const std::function<void()>& step) {
    // done ends the watchdog; released records whether the watchdog had to open the pipe to free
    // step.
    std::atomic<bool> done{false}, released{false};
    // Gives step two seconds. After that it keeps trying a non-blocking write open on the pipe,
    // which fails unless a reader has the pipe open; when it succeeds, a reader blocked in open is
    // released and released becomes true.
    std::thread watchdog([&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            if (const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                released = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // done is set once step returns, and the thread is joined before returning because it captures
    // these locals by reference.
    step();
    done = true;
    watchdog.join();
    return released;
}
} // namespace

// Whatever stands at a file's name that is no regular file, reached through a link too, is refused
// by what it is, without opening it for reading: a named pipe would keep the reader waiting for a
// writer. Making a database there is refused alike, and the item stays as it was.
TEST(SQLDatabase, WhatIsNoRegularFileIsRefusedByWhatItIs) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The link leads to the pipe, so a check that follows links must still see a pipe.
    fs::create_symlink(pipe, dir.file("link-to-pipe"));
    fs::create_directory(dir.file("folder"));
    // Binding a Unix socket leaves a socket file at socketPath.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("socket");
    // sun_path must hold the path and its terminator.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        const char* kind;
    };
    for (const Case& c : {Case{"pipe", "a named pipe"}, Case{"link-to-pipe", "a named pipe"},
                          Case{"socket", "a socket"}, Case{"folder", "a folder"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        const FolderItem item(path);
        // The exact message expected from both the file check and the database.
        const std::string why = std::string("not a regular file but ") + c.kind;
        EXPECT_EQ(item.WhyNotARegularFile(), why);
        std::optional<std::string> text;
        bool plain = true, connected = true;
        auto db = database(path);
        // Reading, the header check and connecting each run under the watchdog, so any of them
        // opening the pipe for reading would be caught.
        EXPECT_FALSE(heldUpByPipe(pipe, [&] { text = item.ReadAllText(); })) << "the read waited for a writer";
        EXPECT_FALSE(heldUpByPipe(pipe, [&] { plain = SQLDatabase::IsPlainFile(item); })) << "the header's read waited";
        EXPECT_FALSE(heldUpByPipe(pipe, [&] { connected = db->Connect(); })) << "the connection waited";
        // Each attempt fails, and the database reports the same reason for both Connect and
        // CreateDatabaseFile.
        EXPECT_EQ(text, std::nullopt);
        EXPECT_FALSE(plain);
        EXPECT_FALSE(connected);
        EXPECT_EQ(db->ErrorMessage(), why);
        EXPECT_FALSE(db->CreateDatabaseFile());
        EXPECT_EQ(db->ErrorMessage(), why);
    }
    struct stat st {};
    // lstat shows the pipe is still a pipe, not replaced by a database file.
    EXPECT_TRUE(::lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    // A missing path and a regular file both give an empty reason.
    EXPECT_EQ(FolderItem(dir.file("missing")).WhyNotARegularFile(), "") << "nothing there";
    writeFile(dir.file("file"), "x");
    EXPECT_EQ(FolderItem(dir.file("file")).WhyNotARegularFile(), "");
    ::close(listener);
}
