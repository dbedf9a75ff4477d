#include "SqlScript.h"

#include "platform/SQLDatabase.h"
#include "platform/Text.h"

#include <algorithm>

std::string runSqlScript(SQLDatabase& db, const std::string& script, const std::string& scriptName,
                         bool skipTransactionControl) {
    SQLScriptStatement failed;
    const bool ok = db.ExecuteScript(
        script,
        [&](const SQLScriptStatement& statement) {
            return !(skipTransactionControl && SQLDatabase::isTransactionControl(statement.text));
        },
        &failed);
    if (ok)
        return {};
    const auto line = 1 + std::count(script.begin(), script.begin() + long(failed.offset), '\n');
    return scriptName + ":" + std::to_string(line) + ": " + db.ErrorMessage() + " in: " + failed.text.substr(0, 120);
}
