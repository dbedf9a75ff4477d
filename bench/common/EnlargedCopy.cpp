/*
 * Builds the enlarged resources folder. makeEnlargedCopy walks the bundle's folder, copies only
 * the two text databases and links every other entry back to the bundle. enlargeTextDatabase then
 * opens each copied database with the program's key and, inside one transaction, appends factor−1
 * copies of the rows of the five tables.
 */
#include "EnlargedCopy.h"

#include "BenchSession.h"

#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"

#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

namespace {

bool enlargeTextDatabase(const fs::path& file, int factor) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(file.string());
    db->EncryptionKey = Settings::DatabaseKey();
    // Only a failed connect returns false; the results of the later statements are not checked.
    if (!db->Connect())
        return false;
    static const char* const kTables[] = {"ChartInfo", "ProtocolInfo", "PointInfo", "ChartToPoint", "ProtocolToPoint"};
    db->SQLExecute("BEGIN TRANSACTION");
    for (const char* table : kTables) {
        std::vector<std::string> columns;
        if (auto rs = db->SQLSelect(std::string("PRAGMA table_info(") + table + ")"))
            for (; !rs->IsEOF(); rs->MoveNext())
                columns.push_back(rs->Field("name")->StringValue());
        // The last rowid is taken before any copy is made, so each INSERT copies only the original
        // rows. With 500 rows and a factor of 3, the copies for k=1 and k=2 add 500 rows each, for
        // 1500 in all.
        const std::string last = std::to_string(firstIntegerOf(*db, std::string("SELECT max(rowid) FROM ") + table));
        for (int k = 1; k < factor; ++k) {
            std::string names, values;
            for (const auto& c : columns) {
                names += (names.empty() ? "" : ", ") + c;
                std::string v = c;
                // For copy k=2, id 42 becomes 200042 and a name gets " 3" appended, since the
                // original counts as copy 1.
                if (c == "id" || c == "chart_id" || c == "protocol_id" || c == "point_id")
                    v = c + " + " + std::to_string(k * kCopyOffset);
                else if (c == "name")
                    v = "name || ' " + std::to_string(k + 1) + "'";
                values += (values.empty() ? "" : ", ") + v;
            }
            db->SQLExecute(std::string("INSERT INTO ") + table + " (" + names + ") SELECT " + values + " FROM " +
                           table + " WHERE rowid <= " + last);
        }
    }
    db->SQLExecute("COMMIT");
    db->Close();
    return true;
}

} // namespace

bool makeEnlargedCopy(const fs::path& bundle, const fs::path& out, int factor) {
    std::error_code ec;
    fs::create_directories(out, ec);
    // The bundle is made canonical so that the links point at real paths.
    for (const auto& entry : fs::directory_iterator(fs::canonical(bundle), ec)) {
        const auto name = entry.path().filename();
        // Clearing any earlier entry lets copy_file and create_symlink succeed on a repeated run.
        fs::remove_all(out / name, ec);
        if (name == "tu.dat" || name == "tu-es.dat") {
            fs::copy_file(entry.path(), out / name, ec);
            if (ec || !enlargeTextDatabase(out / name, factor))
                return false;
        } else {
            fs::create_symlink(entry.path(), out / name, ec);
        }
    }
    return !ec;
}

} // namespace bench
