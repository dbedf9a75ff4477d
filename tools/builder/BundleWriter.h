// Writes the generated part of the resources folder: the encrypted content databases, the language
// file, the licence text, the picture files and a copy of the settings file. Every file is written
// under a temporary name and then renamed, so an interrupted build never leaves half a file.
#pragma once

#include "ContentPictures.h"

#include <functional>
#include <string>
#include <vector>

struct BundleInputs {
    std::string sourceDir;  // the repository: data/ and Resources/ are read from here
    std::string outputDir;  // the bundle's Resources folder
    std::string configFile; // the settings file copied into the bundle (and the database key's source)
};

class BundleWriter {
public:
    BundleWriter(std::string outputDir, std::string databaseKey);

    // "tu.dat" / "tu-es.dat": the schema, then every *.sql of contentDir sorted by file name. A
    // missing or empty contentDir gives the empty tables.
    bool writeTextDatabase(const std::string& fileName, const std::string& schemaFile, const std::string& contentDir);
    // "hinh.dat", "hinh-en.dat", "hinh-es.dat": each picture into its database and table as PNG.
    bool writeImageDatabases(const std::string& schemaFile, const std::vector<StoredPicture>& pictures);
    // "lang.dat" from every *.txt of langDir (the file name, less ".txt", names the language).
    bool writeLangFile(const std::string& langDir);
    bool writeResourcePictures();
    bool copyFile(const std::string& from, const std::string& toName);

    const std::string& error() const { return m_error; }

private:
    bool runScript(class SQLDatabase& db, const std::string& script, const std::string& scriptName,
                   bool skipTransactionControl);
    bool createDatabase(const std::string& fileName, const std::string& schema,
                        const std::function<bool(class SQLDatabase&)>& fill);
    bool writeBytes(const std::string& fileName, const std::string& bytes);
    bool fail(std::string message);

    std::string m_outputDir;
    std::string m_key;
    std::string m_error;
};

// Runs the whole build; false with a message on stderr when any part fails.
bool buildBundle(const BundleInputs& inputs);
