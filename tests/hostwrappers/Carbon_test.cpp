#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "hostwrappers/Carbon.h"
#include "platform/cf/Exceptions.h"
#include "platform/cf/FunctionLookup.h"
#include "platform/cf/Gestalt.h"

namespace {
// Writes the file, making its folders first.
void writeFileIn(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, bytes);
}

std::string plist(const std::string& top) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + top + "</plist>\n";
}
std::string versionDict(const std::string& value) {
    return plist("<dict><key>ProductName</key><string>Mac OS X</string><key>ProductVersion</key>" + value +
                 "</dict>");
}

// A private system root with an optional version file, and Gestalt answering what the test says.
class SystemVersion : public ::testing::Test {
protected:
    void SetUp() override { System::SetSystemRoot(m_root.path()); }
    void TearDown() override {
        System::SetSystemRoot("/");
        System::ClearGestaltAnswers();
        ResetLookupFunctions();
    }
    void writeVersionFile(const std::string& content) {
        writeFileIn(m_root.file("System/Library/CoreServices/SystemVersion.plist"), content);
    }
    void gestalt(std::optional<int32_t> major, std::optional<int32_t> minor, std::optional<int32_t> patch) {
        System::SetGestaltAnswer("sys1", major);
        System::SetGestaltAnswer("sys2", minor);
        System::SetGestaltAnswer("sys3", patch);
    }
    TempDir m_root;
    Carbon::SystemVersionState m_state;
};
} // namespace

TEST_F(SystemVersion, ReadFromTheVersionFileOncePerRun) {
    writeVersionFile(versionDict("<string>10.6.8</string>"));
    gestalt(10, 5, 8);
    EXPECT_EQ(Carbon::SystemVersionAsString(m_state), "10.6.8");
    EXPECT_EQ(Carbon::SystemVersionAsInt(m_state), 100608);
    writeVersionFile(versionDict("<string>10.9.1</string>"));
    EXPECT_EQ(Carbon::SystemVersionAsString(m_state), "10.6.8");
    EXPECT_EQ(Carbon::SystemVersionAsInt(m_state), 100608);
}

TEST_F(SystemVersion, FallsBackToGestaltWhenTheFileGivesNothing) {
    // The top that is no dictionary and the version that is no string are caught casts.
    for (std::string content : {std::string(), plist("<array><string>10.6.8</string></array>"),
                                versionDict("<integer>10</integer>")}) {
        if (!content.empty())
            writeVersionFile(content);
        gestalt(10, 5, 8);
        Carbon::SystemVersionState state;
        EXPECT_EQ(Carbon::GetSystemVersionFromCoreServices(), "") << content;
        EXPECT_EQ(Carbon::SystemVersionAsString(state), "10.5.8") << content;
        EXPECT_EQ(Carbon::SystemVersionAsInt(state), 100508) << content;
    }
}

TEST_F(SystemVersion, UnparsableFileOrMissingEntryPassesNilObjectToTheCaller) {
    for (std::string content : {std::string("garbage"), plist("<dict><key>Other</key><string>x</string></dict>")}) {
        writeVersionFile(content);
        gestalt(10, 4, 0);
        Carbon::SystemVersionState state;
        EXPECT_THROW(Carbon::SystemVersionAsString(state), NilObjectException) << content;
        EXPECT_EQ(Carbon::SystemVersionAsString(state), "10.4.0") << content; // the file is not read again
    }
}

TEST_F(SystemVersion, NeitherSourceGivesAVersion) {
    gestalt(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(Carbon::GetSystemVersionFromGestalt(), "");
    EXPECT_EQ(Carbon::SystemVersionAsString(m_state), "");
    EXPECT_THROW(Carbon::SystemVersionAsInt(m_state), OutOfBoundsException);
    EXPECT_THROW(Carbon::SystemVersionAsInt(m_state), OutOfBoundsException);
}

TEST_F(SystemVersion, VersionNumbers) {
    struct Case {
        const char* text;
        int32_t number;
    };
    for (const Case& c : {Case{"10.6.8", 100608}, Case{"10.4", 100400}, Case{"10.10.5", 101005},
                          Case{"10.6.8.1", 100608}, Case{"10.x.3", 100003}}) {
        writeVersionFile(versionDict(std::string("<string>") + c.text + "</string>"));
        Carbon::SystemVersionState state;
        EXPECT_EQ(Carbon::SystemVersionAsInt(state), c.number) << c.text;
    }
}

TEST_F(SystemVersion, MissingResourceFunctionPassesToTheCaller) {
    writeVersionFile(versionDict("<string>10.6.8</string>"));
    SetLookupFunction("Carbon.framework", "CFURLCreateDataAndPropertiesFromResource", nullptr);
    EXPECT_THROW(Carbon::SystemVersionAsString(m_state), FunctionNotFoundException);
}
