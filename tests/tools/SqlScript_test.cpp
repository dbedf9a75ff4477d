/*
 * Tests runSqlScript, which runs a script's statements one by one on an SQLDatabase and returns ""
 * on success or an error that begins with "name:line: ". The fixture creates a fresh encrypted
 * database file in a temporary directory holding a one-column table t; rows() counts that table's
 * rows. The last test checks SQLDatabase::isTransactionControl, which decides which statements the
 * runner may skip.
 */
#include "SqlScript.h"

#include "common/TestSupport.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

#include <gtest/gtest.h>

namespace {

class SqlScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.DatabaseFile = std::make_shared<FolderItem>(dir.file("script.db"));
        db.EncryptionKey = "k3y-T3st";
        ASSERT_TRUE(db.CreateDatabaseFile());
        db.SQLExecute("CREATE TABLE t (x)");
    }
    int rows() {
        const RecordSetPtr rs = db.SQLSelect("SELECT COUNT(*) FROM t");
        // -1 tells a failed count query apart from an empty table.
        return rs && !rs->IsEOF() ? int(rs->IdxField(1)->IntegerValue()) : -1;
    }
    TempDir dir;
    SQLDatabase db;
};

TEST_F(SqlScriptTest, NamesTheLineWhereTheFailingStatementStarts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-- header\n\nINSERT INTO nowhere VALUES (1);", "x.sql:3: "},
        {"SELECT 1;\nINSERT INTO t VALUES ('a\nb');\n\n  SELECT nope FROM t;", "x.sql:5: "},
        {"/* a\n; b */ INSERT INTO t VALUES ('c;\n'); INSERT INTO t VALUES (1, 2);", "x.sql:3: "},
        {"INSERT INTO t VALUES (1);\nINSERT INTO t VALUES ('unclosed);", "x.sql:2: "},
    };
    for (const auto& [script, where] : cases) {
        const std::string error = runSqlScript(db, script, "x.sql", false);
        EXPECT_EQ(error.rfind(where, 0), 0u) << script << " -> " << error;
    }
    // Besides the location, the error carries the database's own message and, after " in: ", the
    // failing statement.
    const std::string error = runSqlScript(db, "\n\nINSERT INTO NoSuchTable VALUES (1);", "b.sql", false);
    EXPECT_NE(error.find("no such table: NoSuchTable"), std::string::npos) << error;
    EXPECT_NE(error.find(" in: INSERT INTO NoSuchTable"), std::string::npos) << error;
}

TEST_F(SqlScriptTest, PassesOverTransactionControlWhenAsked) {
    const std::string script = "BEGIN TRANSACTION;\nINSERT INTO t VALUES ('Begin');\ncommit;";
    db.SQLExecute("BEGIN");
    // With true, the script's BEGIN and COMMIT are skipped, so its insert joins the transaction
    // opened just before.
    EXPECT_EQ(runSqlScript(db, script, "x.sql", true), "");
    db.SQLExecute("ROLLBACK"); // the script's COMMIT was not run: its row goes with the outer transaction
    EXPECT_EQ(rows(), 0);

    // With false, the script's own BEGIN and commit run, so the row is kept and the count is 1.
    EXPECT_EQ(runSqlScript(db, script, "x.sql", false), "");
    EXPECT_EQ(rows(), 1);
}

TEST(SqlScript, RecognisesTransactionControl) {
    for (const char* s : {"BEGIN", "begin transaction", "  COMMIT", "END TRANSACTION", "rollback"})
        EXPECT_TRUE(SQLDatabase::isTransactionControl(s)) << s;
    // Only a leading keyword counts; "Begin" inside a value or "commit" inside a table name does
    // not.
    for (const char* s : {"INSERT INTO ChartInfo VALUES (1, 'Begin')", "CREATE TABLE commit_log (x)", "SELECT 1"})
        EXPECT_FALSE(SQLDatabase::isTransactionControl(s)) << s;
}

} // namespace
