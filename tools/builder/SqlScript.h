// Cutting a file of SQL text into single statements, so that each goes to the database on its own
// and an error can name the statement that caused it.
#pragma once

#include <string>
#include <vector>

struct SqlStatement {
    std::string text; // without the closing ";" and without comments around it
    int line = 0;     // 1-based line of the statement's first character
};

// Splits at every ";" outside quotes ('...', "...", `...`, [...]) and comments (-- and /* */).
// Statements that hold nothing but blanks are dropped; a last statement without ";" is kept.
std::vector<SqlStatement> splitSqlScript(const std::string& script);

// BEGIN, COMMIT, END and ROLLBACK: the builder wraps each database in its own transaction, so
// content files that carry their own are loaded the same way.
bool isTransactionControl(const std::string& statement);
