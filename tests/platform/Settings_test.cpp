/*
 * Tests for reading settings from a key=value file chosen with setConfigFile, for CONCHIVA_
 * environment variables taking precedence over it, for a missing file giving empty values, and for
 * the shipped resource file holding every key. Each test makes a ConfigFile, which writes a
 * temporary file, points Settings at it and clears the four variables. Its destructor points
 * Settings at "" again.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/Settings.h"

#include <cstdlib>
#include <optional>

namespace {
// Points the settings at a file for the life of the object, with the CONCHIVA_ variables of the
// test unset meanwhile.
class ConfigFile {
public:
    explicit ConfigFile(const std::string& text) {
        // Members are built before this body runs, so the four variables are already unset when
        // Settings is pointed at the new file.
        writeFile(m_dir.file("conchiva.conf"), text);
        Settings::setConfigFile(m_dir.file("conchiva.conf"));
    }
    // The destructor body runs before the members are destroyed, so Settings lets go of the path
    // before m_dir removes the file.
    ~ConfigFile() { Settings::setConfigFile(""); }

private:
    TempDir m_dir;
    const EnvVar m_variables[4] = {{"CONCHIVA_DB_KEY", std::nullopt},
                                   {"CONCHIVA_WEB_HOST", std::nullopt},
                                   {"CONCHIVA_EXTRA_CA_FILE", std::nullopt},
                                   {"CONCHIVA_UPDATE_SCHEME", std::nullopt}};
};
} // namespace

TEST(Settings, ParsesKeyValueLines) {
    // The lines cover CRLF and LF endings, a blank line, blanks around key and value, a mixed-case
    // key, a line without "=", an indented comment, a repeated key and an empty value.
    ConfigFile conf("# comment line\r\n"
                    "db_key = Ab3dEf7h\r\n"
                    "\n"
                    "   web_host=www.example.test   \n"
                    "Support_Email = a=b@example.test\n"
                    "not a setting\n"
                    "  # indented comment = x\n"
                    "update_scheme = http\n"
                    "update_scheme = https\n"
                    "extra_ca_file =\n");
    // The "\r" of a CRLF line is not kept in the value.
    EXPECT_EQ(Settings::DatabaseKey(), "Ab3dEf7h");
    // Leading blanks before the key and trailing blanks after the value are trimmed.
    EXPECT_EQ(Settings::WebHost(), "www.example.test");
    EXPECT_EQ(Settings::SupportEmail(), "a=b@example.test"); // split at the first "="
    EXPECT_EQ(Settings::UpdateScheme(), "https");            // the later line wins
    EXPECT_EQ(Settings::ExtraCAFile(), "");
    // An absent key and an empty value ("extra_ca_file =") both read as "", so callers cannot tell
    // them apart.
    EXPECT_EQ(Settings::SupportPhone(), "");
    // A line whose first non-blank is "#" is skipped even when it holds "=", so nothing left of
    // the "=" becomes a key.
    EXPECT_EQ(Settings::value("# indented comment"), "");
    EXPECT_EQ(Settings::value("not a setting"), "");
}

TEST(Settings, EnvironmentOverridesTheFile) {
    ConfigFile conf("db_key = FromFile\nweb_host = file.example\nextra_ca_file = /ca.pem\n");
    ::setenv("CONCHIVA_WEB_HOST", "127.0.0.1:4443", 1);
    ::setenv("CONCHIVA_EXTRA_CA_FILE", "", 1); // set but empty still wins
    EXPECT_EQ(Settings::WebHost(), "127.0.0.1:4443");
    EXPECT_EQ(Settings::ExtraCAFile(), "");
    // A key with no variable set falls back to the file.
    EXPECT_EQ(Settings::DatabaseKey(), "FromFile");
    ::unsetenv("CONCHIVA_WEB_HOST");
    // The variable is read again on this call, not cached, so unsetting it brings back the file's
    // value.
    EXPECT_EQ(Settings::WebHost(), "file.example");
}

TEST(Settings, MissingFileGivesEmptyValues) {
    ConfigFile conf("");
    // Setting the path to a file that does not exist reports no error.
    Settings::setConfigFile("/nonexistent/conchiva.conf");
    EXPECT_EQ(Settings::DatabaseKey(), "");
    EXPECT_EQ(Settings::WebHost(), "");
}

TEST(Settings, ShippedFileHoldsEveryKey) {
    ConfigFile conf("");
    // CONCHIVA_SOURCE_DIR is a build-time macro naming the source tree.
    Settings::setConfigFile(std::string(CONCHIVA_SOURCE_DIR) + "/Resources/conchiva.conf");
    EXPECT_EQ(Settings::DatabaseKey().size(), 8u); // checked by length only: the key is never printed
    EXPECT_EQ(Settings::WebHost(), "www.conchiva.example");
    EXPECT_EQ(Settings::SecureHost(), "secure.conchiva.example");
    EXPECT_EQ(Settings::SupportEmail(), "support@conchiva.example");
    EXPECT_EQ(Settings::SupportPhone(), "+1 555 0100");
    EXPECT_EQ(Settings::UpdateScheme(), "https"); // the update service is asked over TLS
    EXPECT_EQ(Settings::ExtraCAFile(), "");
    EXPECT_EQ(Settings::SystemRoot(), "/");
}
