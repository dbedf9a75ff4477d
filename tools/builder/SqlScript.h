// Running a file of SQL text statement by statement, so that an error names the line of the
// statement that caused it.
#pragma once

#include <string>

class SQLDatabase;

// Runs the statements of `script` on `db` in order, as the engine's parser cuts them. Empty when all
// ran; else "scriptName:line: reason in: statement" for the first that failed, with the 1-based line
// of its first character. With `skipTransactionControl` its BEGIN, COMMIT, END and ROLLBACK are
// passed over: the builder wraps each database in its own transaction, so content files that carry
// their own are loaded the same way.
std::string runSqlScript(SQLDatabase& db, const std::string& script, const std::string& scriptName,
                         bool skipTransactionControl);
