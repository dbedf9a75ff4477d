#include "SqlScript.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    const char* name;
    std::string script;
    std::vector<std::string> statements;
};

TEST(SqlScript, SplitsOnlyAtSemicolonsOutsideQuotesAndComments)
{
    const std::vector<SplitCase> cases = {
        {"plain", "CREATE TABLE a (x);\nINSERT INTO a VALUES (1);", {"CREATE TABLE a (x)", "INSERT INTO a VALUES (1)"}},
        {"last without semicolon", "SELECT 1;\nSELECT 2", {"SELECT 1", "SELECT 2"}},
        {"semicolon in text", "INSERT INTO t VALUES ('a;b&nbsp;c');", {"INSERT INTO t VALUES ('a;b&nbsp;c')"}},
        {"doubled quote", "INSERT INTO t VALUES ('it''s; fine');", {"INSERT INTO t VALUES ('it''s; fine')"}},
        {"double-quoted name", "SELECT \"a;b\" FROM t;", {"SELECT \"a;b\" FROM t"}},
        {"line comment", "-- a; comment\nSELECT 1; -- trailing; note\n", {"SELECT 1"}},
        {"block comment", "/* one; two */ SELECT 1;", {"SELECT 1"}},
        {"comment marks inside text", "INSERT INTO t VALUES ('--not /* a comment');",
         {"INSERT INTO t VALUES ('--not /* a comment')"}},
        {"empty statements", " ; ;\n;SELECT 1;;", {"SELECT 1"}},
        {"only comments", "-- nothing\n/* here */", {}},
        {"multi-line text", "INSERT INTO t VALUES ('<p>one;</p>\n<p>two</p>');",
         {"INSERT INTO t VALUES ('<p>one;</p>\n<p>two</p>')"}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> got;
        for (const SqlStatement& s : splitSqlScript(c.script))
            got.push_back(s.text);
        EXPECT_EQ(got, c.statements) << c.name;
    }
}

TEST(SqlScript, NamesTheLineWhereEachStatementStarts)
{
    const auto statements = splitSqlScript("-- header\n\nSELECT 1;\nINSERT INTO t VALUES ('a\nb');\n\n  SELECT 3;");
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].line, 3);
    EXPECT_EQ(statements[1].line, 4);
    EXPECT_EQ(statements[2].line, 7);
}

TEST(SqlScript, RecognisesTransactionControl)
{
    for (const char* s : {"BEGIN", "begin transaction", "  COMMIT", "END TRANSACTION", "rollback"})
        EXPECT_TRUE(isTransactionControl(s)) << s;
    for (const char* s : {"INSERT INTO ChartInfo VALUES (1, 'Begin')", "CREATE TABLE commit_log (x)", "SELECT 1"})
        EXPECT_FALSE(isTransactionControl(s)) << s;
}

} // namespace
