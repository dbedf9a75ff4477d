/*
 * Builds the bundle's output folder from the repository's sources. buildBundle creates the folder,
 * reads the database key from the settings, and drives one BundleWriter through the text
 * databases, the three image databases, the language file, the licence, the resource pictures and
 * the optional settings copy, stopping at the first step that fails. Each step reports failure
 * through fail, which stores the message that buildBundle prints. Databases go through
 * createDatabase, which builds an encrypted file under a hidden temporary name inside one
 * transaction, rejects it if it starts with the plain SQLite header, and only then renames it to
 * the final name.
 */
#include "BundleWriter.h"

#include "LangFile.h"
#include "ResourcePictures.h"
#include "SqlScript.h"

#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

// Callers treat an empty optional as an unreadable file and turn it into an error that names the
// path.
std::optional<std::string> readBytes(const std::string& path) { return FolderItem(path).ReadAllText(); }

// Files of a folder with the given suffix, sorted by name; none when the folder is missing.
std::vector<std::string> filesIn(const std::string& dir, const QString& suffix) {
    QDir folder(QString::fromStdString(dir));
    std::vector<std::string> out;
    if (!folder.exists())
        return out;
    // Only regular files matching "*" plus the suffix are listed, in name order, so "01.sql" runs
    // before "02.sql" whatever order the directory returns.
    const QStringList names = folder.entryList({"*" + suffix}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        out.push_back(folder.filePath(name).toStdString());
    return out;
}

// Encodes the image as PNG in memory and returns an empty string when encoding fails, which
// callers can test for because a real PNG is never empty.
std::string pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// The bundle is read by every user of the machine, whoever built it and whatever their umask:
// files 0644, folders 0755. Only the user's own data is private.
bool makeReadableByAll(const std::string& path, bool folder = false) {
    using std::filesystem::perms;
    const perms mode = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read |
                       (folder ? perms::owner_exec | perms::group_exec | perms::others_exec : perms::none);
    std::error_code ec;
    // perm_options::replace sets exactly these bits, whatever the umask left, and the error_code
    // overload reports failure instead of throwing.
    std::filesystem::permissions(path, mode, std::filesystem::perm_options::replace, ec);
    return !ec;
}

// sizeof header is 16, so the comparison covers the fifteen visible characters plus the
// terminating NUL, which is the full 16-byte header of an unencrypted SQLite file; a file that is
// shorter or unreadable does not match.
bool hasPlainSQLiteHeader(const std::string& path) {
    static const char header[] = "SQLite format 3";
    const auto bytes = readBytes(path);
    return bytes && bytes->compare(0, sizeof header, std::string(header, sizeof header)) == 0;
}

} // namespace

BundleWriter::BundleWriter(std::string outputDir, std::string databaseKey)
    : m_outputDir(std::move(outputDir)), m_key(std::move(databaseKey)) {}

// Always returns false, so a step can end with "return fail(...)"; only the latest message is
// kept, and buildBundle prints it.
bool BundleWriter::fail(std::string message) {
    m_error = std::move(message);
    return false;
}

bool BundleWriter::writeBytes(const std::string& fileName, const std::string& bytes) {
    const std::string path = m_outputDir + "/" + fileName;
    // fail runs only when the write or the permission change fails, and its false becomes the
    // result.
    return (FolderItem(path).WriteAllText(bytes) && makeReadableByAll(path)) || fail("cannot write " + fileName);
}

bool BundleWriter::copyFile(const std::string& from, const std::string& toName) {
    const auto bytes = readBytes(from);
    if (!bytes)
        return fail("cannot read " + from);
    return writeBytes(toName, *bytes);
}

bool BundleWriter::runScript(SQLDatabase& db, const std::string& script, const std::string& scriptName,
                             bool skipTransactionControl) {
    const std::string error = runSqlScript(db, script, scriptName, skipTransactionControl);
    return error.empty() || fail(error);
}

bool BundleWriter::createDatabase(const std::string& fileName, const std::string& schema,
                                  const std::function<bool(SQLDatabase&)>& fill) {
    // Checked before anything touches the disk, so a missing key never produces even a temporary
    // file.
    if (m_key.empty())
        return fail("no database key is configured; refusing to write " + fileName + " unencrypted");

    const std::string finalPath = m_outputDir + "/" + fileName;
    // The hidden working name sits in the output folder, so "tu.dat" is built as
    // ".tu.dat.building" and the final rename never leaves that folder.
    const std::string tempPath = m_outputDir + "/." + fileName + ".building";
    std::error_code ec;
    // Removes a temporary left by an earlier interrupted build; the error_code overload keeps a
    // missing file from throwing.
    std::filesystem::remove(tempPath, ec);

    bool ok = false;
    {
        // The inner block ends the database object's life before the file is inspected and
        // renamed.
        SQLDatabase db;
        db.DatabaseFile = std::make_shared<FolderItem>(tempPath);
        db.EncryptionKey = m_key;
        if (!db.CreateDatabaseFile()) {
            fail("cannot create " + fileName + ": " + db.ErrorMessage());
        } else {
            // The schema and the content run in one transaction; when either fails, COMMIT is
            // skipped, the database is only closed, and the temporary file is removed below.
            db.SQLExecute("BEGIN TRANSACTION");
            // The schema passes false for skipTransactionControl, while the content scripts in
            // writeTextDatabase pass true.
            ok = runScript(db, schema, fileName + " schema", false) && fill(db);
            if (ok) {
                db.SQLExecute("COMMIT");
                if (db.Error())
                    ok = fail("cannot commit " + fileName + ": " + db.ErrorMessage());
            }
            db.Close();
        }
    }
    // A file that anyone can read as plain SQLite means the key did not take: never ship it.
    if (ok && hasPlainSQLiteHeader(tempPath))
        ok = fail(fileName + " came out unencrypted");
    if (ok && !makeReadableByAll(tempPath))
        ok = fail("cannot make " + fileName + " readable");
    if (ok) {
        // This rename is the only write to the final name, so a failed build leaves any earlier
        // copy of the file as it was.
        std::filesystem::rename(tempPath, finalPath, ec);
        if (ec)
            ok = fail("cannot move " + fileName + " into place: " + ec.message());
    }
    // Every failure, from creation through the rename, ends here and deletes the temporary.
    if (!ok)
        std::filesystem::remove(tempPath, ec);
    return ok;
}

bool BundleWriter::writeTextDatabase(const std::string& fileName, const std::string& schemaFile,
                                     const std::string& contentDir) {
    const auto schema = readBytes(schemaFile);
    if (!schema)
        return fail("cannot read " + schemaFile);
    // The lambda runs inside createDatabase's open transaction; a missing content folder yields no
    // scripts and leaves only the schema's tables.
    return createDatabase(fileName, *schema, [&](SQLDatabase& db) {
        for (const std::string& path : filesIn(contentDir, QStringLiteral(".sql"))) {
            const auto script = readBytes(path);
            if (!script)
                return fail("cannot read " + path);
            // The first failing script stops the lambda, and runScript has already stored its
            // message.
            if (!runScript(db, *script, path, true))
                return false;
        }
        return true;
    });
}

bool BundleWriter::writeImageDatabases(const std::string& schemaFile, const std::vector<StoredPicture>& pictures) {
    const auto schema = readBytes(schemaFile);
    if (!schema)
        return fail("cannot read " + schemaFile);

    // std::set iterates in sorted order, so the databases are written as "hinh", "hinh-en", then
    // "hinh-es".
    static const std::set<std::string> databases = {"hinh", "hinh-en", "hinh-es"};
    std::map<std::string, std::vector<const StoredPicture*>> byDatabase;
    std::set<std::string> seenIds;
    // Every picture is checked before any database is written, so one bad entry leaves all three
    // image databases untouched.
    for (const StoredPicture& picture : pictures) {
        const std::string what = "picture \"" + picture.fileName + "\" (id " + std::to_string(picture.id) + ")";
        if (!databases.count(picture.database))
            return fail(what + ": unknown image database \"" + picture.database + "\"");
        if (picture.table != "background" && picture.table != "image")
            return fail(what + ": unknown table \"" + picture.table + "\"");
        // The program looks a picture up by id when the name reads as a number, and puts names
        // between quotes in its statements.
        if (IsNumeric(picture.fileName) || picture.fileName.find('\'') != std::string::npos)
            return fail(what + ": a picture name may not look like a number or hold an apostrophe");
        // The key joins database, table and id, as in "hinh/image/120"; the same id in another
        // table or database passes this check.
        if (!seenIds.insert(picture.database + "/" + picture.table + "/" + std::to_string(picture.id)).second)
            return fail(what + ": id used twice in " + picture.database + "." + picture.table);
        if (picture.image.isNull())
            return fail(what + ": empty image");
        byDatabase[picture.database].push_back(&picture);
    }

    // byDatabase[database] inserts an empty list for a database with no pictures, so all three
    // files are still created with the schema's empty tables. If a later database fails, the
    // earlier ones stay written.
    for (const std::string& database : databases) {
        const auto& list = byDatabase[database];
        const bool ok = createDatabase(database + ".dat", *schema, [&](SQLDatabase& db) {
            for (const StoredPicture* picture : list) {
                const std::string png = pngBytes(picture->image);
                if (png.empty())
                    return fail("cannot encode picture " + picture->fileName);
                // The table name goes straight into the statement text, and the loop above allows
                // only "background" and "image"; the id, name and PNG are bound as parameters.
                const std::string insert =
                    "INSERT INTO " + picture->table + " (id, file_name, image) VALUES (?1, ?2, ?3)";
                if (!db.Execute(insert, {int64_t(picture->id), picture->fileName, SQLBlob{png}}))
                    return fail("cannot store picture " + picture->fileName + ": " + db.ErrorMessage());
            }
            return true;
        });
        if (!ok)
            return false;
    }
    return true;
}

bool BundleWriter::writeLangFile(const std::string& langDir) {
    std::vector<LangTable> tables;
    for (const std::string& path : filesIn(langDir, QStringLiteral(".txt"))) {
        const auto source = readBytes(path);
        if (!source)
            return fail("cannot read " + path);
        // completeBaseName drops only the last suffix, so "English.txt" names the language
        // "English", and "pt.BR.txt" would name it "pt.BR".
        const std::string language = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
        LangParseResult parsed = parseLangSource(language, *source, langDir, path);
        if (!parsed.table)
            return fail(parsed.error);
        tables.push_back(std::move(*parsed.table));
    }
    if (tables.empty())
        return fail("no language sources in " + langDir);
    // English first: it is the language every lookup falls back to.
    std::stable_partition(tables.begin(), tables.end(), [](const LangTable& t) { return t.language == "English"; });

    // Every missing key is gathered into one message, each on its own indented line, rather than
    // stopping at the first.
    const std::vector<std::string> missing = missingKeys(tables);
    if (!missing.empty()) {
        std::string message = "keys missing from a language:";
        for (const std::string& m : missing)
            message += "\n  " + m;
        return fail(message);
    }
    return writeBytes("lang.dat", EncodeBase64(langXml(tables), 76));
}

bool BundleWriter::writeResourcePictures() {
    for (const ResourcePicture& picture : resourcePictures()) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // save leaves the previous picture in place.
        QSaveFile file(QString::fromStdString(m_outputDir + "/" + picture.fileName));
        const bool jpeg = picture.fileName.ends_with(".jpg");
        // Names ending in ".jpg" are saved as JPEG at quality 90, and all others as PNG with Qt's
        // default setting of -1.
        if (!file.open(QIODevice::WriteOnly) || !picture.image.save(&file, jpeg ? "JPEG" : "PNG", jpeg ? 90 : -1) ||
            !file.commit() || !makeReadableByAll(m_outputDir + "/" + picture.fileName))
            return fail("cannot write " + picture.fileName);
    }
    return true;
}

bool buildBundle(const BundleInputs& inputs) {
    // The folder itself gets 0755 so other users can list and enter it.
    if (!QDir().mkpath(QString::fromStdString(inputs.outputDir)) || !makeReadableByAll(inputs.outputDir, true)) {
        std::fprintf(stderr, "conchiva-build: cannot create %s\n", inputs.outputDir.c_str());
        return false;
    }
    if (!inputs.configFile.empty())
        Settings::setConfigFile(inputs.configFile);

    // The key is read after setConfigFile, so when a settings file is given the key comes from
    // that file.
    BundleWriter writer(inputs.outputDir, Settings::DatabaseKey());
    const std::string data = inputs.sourceDir + "/data";
    const std::string resources = inputs.sourceDir + "/Resources";

    // The && chain stops at the first failing step, and files written by earlier steps stay in the
    // output folder. The last step copies the settings into the bundle as "conchiva.conf", and
    // only when a settings file was given.
    const bool ok = writer.writeTextDatabase("tu.dat", data + "/schema.sql", data + "/content/en") &&
                    writer.writeTextDatabase("tu-es.dat", data + "/schema.sql", data + "/content/es") &&
                    writer.writeImageDatabases(data + "/image-schema.sql", contentPictures()) &&
                    writer.writeLangFile(resources + "/lang") && writer.copyFile(resources + "/EULA.txt", "EULA.txt") &&
                    writer.writeResourcePictures() &&
                    (inputs.configFile.empty() || writer.copyFile(inputs.configFile, "conchiva.conf"));
    if (!ok)
        std::fprintf(stderr, "conchiva-build: %s\n", writer.error().c_str());
    return ok;
}
