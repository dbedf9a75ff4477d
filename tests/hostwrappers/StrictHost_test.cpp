// Every test of the wrappers runs against a host that records the calls a real host would crash on:
// a null reference, a reference of another type than the function takes, an edit of an immutable
// object. A test that leaves such a call behind fails.
#include <gtest/gtest.h>

#include "platform/cf/CFHost.h"

namespace {
// Wraps every test. At the start it discards what was recorded earlier and turns checking on. At
// the end it turns checking off, takes the recorded function names and fails the test if there are
// any.
class StrictHostChecker : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // Draining before enabling means nothing recorded before this test starts is charged to
        // it.
        cfhost::CFTakeStrictFaults();
        cfhost::CFSetStrictChecking(true);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        cfhost::CFSetStrictChecking(false);
        std::string calls;
        for (const std::string& name : cfhost::CFTakeStrictFaults())
            calls += " " + name;
        EXPECT_TRUE(calls.empty()) << "calls that a real host would crash on:" << calls;
    }
};

// Runs during static initialisation, so the listener is in place before any test runs. The
// listener list that Append adds to owns the object from then on.
const bool g_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StrictHostChecker);
    return true;
}();
} // namespace

#include <functional>
#include <vector>

#include "hostwrappers/CFBundle.h"
#include "hostwrappers/CFDate.h"
#include "hostwrappers/CFMutableArray.h"
#include "hostwrappers/CFMutableData.h"
#include "hostwrappers/CFMutableDictionary.h"
#include "hostwrappers/CFMutableString.h"
#include "hostwrappers/CFURL.h"

using namespace CoreFoundation;

TEST(StrictHost, RecordsWhatARealHostWouldCrashOn) {
    CFString text("x");
    // Each call breaks one rule: a null array, a string passed to a date function, and an append
    // to an immutable string. Taking the faults checks their order and also empties the record, so
    // the listener's end check passes.
    cfhost::CFArrayAppendValue(nullptr, text.Reference());
    cfhost::CFDateGetAbsoluteTime(text.Reference());
    cfhost::CFStringAppend(text.Reference(), text.Reference()); // an immutable string
    EXPECT_EQ(cfhost::CFTakeStrictFaults(),
              (std::vector<std::string>{"CFArrayAppendValue", "CFDateGetAbsoluteTime", "CFStringAppend"}));
}

// What a wrapper that holds nothing answers, without handing the host its null reference.
TEST(StrictHost, OperationsOnEmptyWrappersDoNothingOrGiveTheEmptyValue) {
    CFString element("e");
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Each case runs in turn and must leave no recorded fault; the case name labels any failure.
    const std::vector<Case> cases{
        {"CFArray.Clone",
         [] {
             // Cloning an empty array must give a non-null wrapper that is itself empty, not
             // nullptr.
             auto clone = CFArray(nullptr, false).Clone();
             ASSERT_NE(clone, nullptr);
             EXPECT_TRUE(clone->IsNULL());
             EXPECT_EQ(clone->Count(), 0);
         }},
        {"CFMutableArray.Append",
         [&] {
             CFMutableArray array(nullptr, false);
             // Append on an empty wrapper is ignored and the count stays 0, yet a null item is
             // still rejected with NilObjectException.
             array.Append(&element);
             EXPECT_EQ(array.Count(), 0);
             EXPECT_THROW(array.Append(nullptr), NilObjectException);
         }},
        {"CFDictionary copies",
         [] {
             CFDictionary empty(nullptr, false);
             EXPECT_TRUE(CFDictionary(&empty).IsNULL());
             EXPECT_TRUE(CFMutableDictionary(&empty).IsNULL());
         }},
        {"CFMutableData copy",
         [] {
             CFData empty(nullptr, false);
             // Unlike the dictionary copies above, a mutable copy of empty data is a real object:
             // appending two bytes gives size 2.
             CFMutableData copy(&empty);
             EXPECT_FALSE(copy.IsNULL());
             copy.Append(std::string("ab"));
             EXPECT_EQ(copy.Data()->Size(), 2);
         }},
        {"CFDate.AbsoluteTime",
         [] {
             CFDate empty(nullptr, false);
             EXPECT_EQ(empty.AbsoluteTime(), 0.0);
             // An empty date reads as absolute time 0, which the framework Date shows as
             // 3061152000 seconds, the same value CFDate(0.0) gives.
             EXPECT_EQ(::Date(empty).TotalSeconds(), 3061152000.0);
         }},
        {"CFMutableString edits",
         [] {
             CFMutableString empty(nullptr, false);
             empty.Append("more");
             empty.ToUppercase();
             empty.ToLowercase();
             EXPECT_EQ(empty.StringValue(), "");
         }},
        {"CFBundle from an empty URL",
         [] {
             // The URL made from this text is expected to hold no reference. Both bundle factories
             // must return nullptr without handing it to the host.
             CFURL empty("not a url");
             EXPECT_EQ(CFBundle::NewCFBundleFromURL(&empty), nullptr);
             EXPECT_EQ(CFBundle::NewCFBundlesFromFolder(&empty), nullptr);
         }},
        {"CFBundle symbol that holds no reference",
         [] {
             auto carbon = CFBundle::CarbonFramework();
             CFRef stored = nullptr;
             // Registers a symbol whose data is a null reference, and reading it must give a null
             // reference. The registration points at the local `stored`, so it is set back to
             // nullptr before the lambda returns.
             cfhost::CFBundleSetDataPointerForName(carbon->Reference(), "kTestNothing", &stored);
             EXPECT_TRUE(carbon->StringPointerRetained("kTestNothing").isNull());
             cfhost::CFBundleSetDataPointerForName(carbon->Reference(), "kTestNothing", nullptr);
         }},
        {"NewCFPropertyList of empty data",
         [] {
             CFData empty(nullptr, false);
             std::string error;
             // Empty data is not parsed: the result is nullptr and error holds a message.
             EXPECT_EQ(NewCFPropertyList(&empty, 0, error), nullptr);
             EXPECT_NE(error, "");
         }},
        {"edits of parsed mutable lists",
         [] {
             MemoryBlock xml(0);
             std::string text = "<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>";
             xml.SetSize(int(text.size()));
             memcpy(xml.Data(), text.data(), text.size());
             CFData data(&xml);
             std::string error;
             // With option 1, the parsed dictionary comes back as a CFMutableDictionary. Adding a
             // second key must then go through without a fault, so the host object behind it
             // accepts edits.
             auto dictionary = std::dynamic_pointer_cast<CFMutableDictionary>(NewCFPropertyList(&data, 1, error));
             ASSERT_NE(dictionary, nullptr);
             CFString key("k2");
             dictionary->Value(&key, &key);
             EXPECT_EQ(dictionary->Count(), 2);
         }},
    };
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(cfhost::CFTakeStrictFaults(), std::vector<std::string>{}) << c.name;
    }
}
