#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/TestSupport.h"
#include "hostwrappers/Carbon.h"
#include "platform/Settings.h"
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
// A version dictionary at the bottom of `levels` arrays.
std::string deepArrays(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<array>";
        close += "</array>";
    }
    return open + "<dict><key>ProductVersion</key><string>10.6.8</string></dict>" + close;
}
std::string versionDict(const std::string& value) {
    return plist("<dict><key>ProductName</key><string>Mac OS X</string><key>ProductVersion</key>" + value + "</dict>");
}

// A private system root with an optional version file, and Gestalt answering what the test says.
class SystemVersion : public ::testing::Test {
protected:
    void SetUp() override { System::SetSystemRoot(m_root.path()); }
    void TearDown() override {
        System::SetSystemRoot("");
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

// Whatever the version file holds, or when the host cannot read it, the answer is a version or
// unknown ("" and 0), never an exception; an unknown file lets Gestalt answer.
TEST_F(SystemVersion, AnyFailureCountsAsUnknownAndFallsBackToGestalt) {
    struct Case {
        const char* name;
        std::optional<std::string> file; // nullopt: no version file
        bool withoutReadFunction;
        std::string text; // the file's answer; "" falls back to Gestalt
        int32_t number;
    };
    const std::string valid = versionDict("<string>10.6.8</string>");
    const std::vector<Case> cases{
        {"missing file", std::nullopt, false, "", 0},
        {"empty file", std::string(), false, "", 0},
        {"garbage", std::string("garbage \x01\xff"), false, "", 0},
        {"truncated", valid.substr(0, valid.size() / 2), false, "", 0},
        {"no ProductVersion", plist("<dict><key>Other</key><string>10.6.8</string></dict>"), false, "", 0},
        {"top is an array", plist("<array><string>10.6.8</string></array>"), false, "", 0},
        {"version is no string", versionDict("<integer>10</integer>"), false, "", 0},
        {"nested 50,000 levels", plist(deepArrays(50000)), false, "", 0},
        {"one part", versionDict("<string>11</string>"), false, "11", 110000},
        {"three parts", valid, false, "10.6.8", 100608},
        {"host without the reading function", valid, true, "", 0},
    };
    for (const Case& c : cases) {
        for (bool gestaltAnswers : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (gestaltAnswers ? ", Gestalt 10.5.8" : ", no Gestalt"));
            std::filesystem::remove_all(m_root.file("System"));
            if (c.file)
                writeVersionFile(*c.file);
            if (c.withoutReadFunction)
                SetLookupFunction("Carbon.framework", "CFURLCreateDataAndPropertiesFromResource", nullptr);
            if (gestaltAnswers)
                gestalt(10, 5, 8);
            else
                gestalt(std::nullopt, std::nullopt, std::nullopt);
            bool fromFile = !c.text.empty();
            std::string text = fromFile ? c.text : gestaltAnswers ? "10.5.8" : "";
            int32_t number = fromFile ? c.number : gestaltAnswers ? 100508 : 0;

            Carbon::SystemVersionState state;
            std::string fileText, readText;
            int32_t readNumber = -1;
            EXPECT_NO_THROW(fileText = Carbon::GetSystemVersionFromCoreServices());
            EXPECT_NO_THROW(readText = Carbon::SystemVersionAsString(state));
            EXPECT_NO_THROW(readNumber = Carbon::SystemVersionAsInt(state));
            EXPECT_EQ(fileText, c.text);
            EXPECT_EQ(readText, text);
            EXPECT_EQ(readNumber, number);
            EXPECT_EQ(Carbon::SystemVersionAsInt(state), number); // asked again: the same
            ResetLookupFunctions();
        }
    }
}

TEST_F(SystemVersion, FileIsReadOnceEvenWhenItGaveNothing) {
    writeVersionFile("garbage");
    gestalt(10, 4, 0);
    EXPECT_EQ(Carbon::SystemVersionAsString(m_state), "10.4.0");
    writeVersionFile(versionDict("<string>10.6.8</string>"));
    EXPECT_EQ(Carbon::SystemVersionAsString(m_state), "10.4.0");
    EXPECT_EQ(Carbon::SystemVersionAsInt(m_state), 100400);
}

TEST_F(SystemVersion, SystemRootIsASettingWithItsEnvironmentOverride) {
    writeVersionFile(versionDict("<string>10.6.8</string>"));
    System::SetSystemRoot("");
    TempDir conf;
    writeFile(conf.file("conchiva.conf"), "system_root = " + m_root.path() + "\n");
    Settings::setConfigFile(conf.file("conchiva.conf"));
    EXPECT_EQ(System::SystemRoot(), m_root.path());
    EXPECT_EQ(Carbon::GetSystemVersionFromCoreServices(), "10.6.8");
    TempDir other;
    const EnvVar systemRoot("CONCHIVA_SYSTEM_ROOT", other.path());
    EXPECT_EQ(System::SystemRoot(), other.path());
    EXPECT_EQ(Carbon::GetSystemVersionFromCoreServices(), "");
    Settings::setConfigFile("");
}

TEST_F(SystemVersion, VersionNumbers) {
    struct Case {
        const char* text;
        int32_t number;
    };
    for (const Case& c :
         {Case{"10.6.8", 100608}, Case{"10.4", 100400}, Case{"10.10.5", 101005}, Case{"10.6.8.1", 100608},
          Case{"10.x.3", 100003}, Case{"11", 110000}, Case{"x", 0}, Case{"99999999999.1", INT32_MAX}}) {
        writeVersionFile(versionDict(std::string("<string>") + c.text + "</string>"));
        Carbon::SystemVersionState state;
        EXPECT_EQ(Carbon::SystemVersionAsInt(state), c.number) << c.text;
    }
}
