#include <gtest/gtest.h>

#include "hostwrappers/CFArray.h"
#include "hostwrappers/CFBoolean.h"
#include "hostwrappers/CFData.h"
#include "hostwrappers/CFDictionary.h"
#include "hostwrappers/CFMutableArray.h"
#include "hostwrappers/CFMutableString.h"
#include "hostwrappers/CFNull.h"
#include "platform/cf/FunctionLookup.h"

using namespace CoreFoundation;

namespace {
// A host string with one count owned by the test.
CFRef hostString(const char* text) { return cfhost::CFStringCreateWithUTF8(nullptr, text, long(strlen(text))); }
} // namespace

TEST(CFType, OwnedReferenceIsTakenOverAndUnownedIsRetained) {
    CFRef s = hostString("x");
    {
        auto owned = CFType::NewObject(cfhost::CFRetain(s), true, 0);
        EXPECT_EQ(cfhost::CFGetRetainCount(s), 2);
        auto retained = CFType::NewObject(s, false, 0);
        EXPECT_EQ(cfhost::CFGetRetainCount(s), 3);
        EXPECT_EQ(retained->RefCount(), 3);
    }
    EXPECT_EQ(cfhost::CFGetRetainCount(s), 1); // each wrapper gave its one count back
    cfhost::CFRelease(s);
}

TEST(CFType, WrongTypeRaisesTypeMismatchAndStillGivesTheCountBack) {
    CFRef s = hostString("x");
    EXPECT_THROW(CFArray(s, false), TypeMismatchException);
    EXPECT_THROW(CFType(s, false), TypeMismatchException); // a plain wrapper accepts only null
    EXPECT_EQ(cfhost::CFGetRetainCount(s), 1);
    CFType empty(nullptr, false);
    EXPECT_TRUE(empty.IsNULL());
    cfhost::CFRelease(s);
}

TEST(CFType, NullReferenceGivesAnEmptyWrapper) {
    for (auto w : {CFType::NewObject(nullptr, false, 0), CFType::FromHandle(0)}) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsNULL());
        EXPECT_EQ(w->TypeID().value, 0u);
        EXPECT_EQ(w->Hash(), 0u);
        EXPECT_EQ(w->RefCount(), 0);
        EXPECT_EQ(w->Description(), "");
        EXPECT_TRUE(w->Equals(nullptr));
        EXPECT_EQ(w->Operator_Compare(nullptr), 0);
    }
    EXPECT_EQ(CFType::TypeDescription(CFTypeID()), "");
}

TEST(CFType, FactoryPicksTheClassByTypeAndMutability) {
    CFRef array = cfhost::CFArrayCreate(nullptr, nullptr, 0, &cfhost::kCFTypeArrayCallBacks);
    CFRef string = hostString("s");
    struct Case {
        CFRef ref;
        int mutability;
        bool isMutable;
    };
    for (const Case& c : {Case{array, 0, false}, Case{array, 1, true}, Case{array, 2, true}, Case{string, 0, false},
                          Case{string, 1, false}, Case{string, 2, true}}) {
        auto w = CFType::NewObject(c.ref, false, c.mutability);
        bool isArray = c.ref == array;
        if (isArray) {
            EXPECT_NE(std::dynamic_pointer_cast<CFArray>(w), nullptr);
            EXPECT_EQ(std::dynamic_pointer_cast<CFMutableArray>(w) != nullptr, c.isMutable) << c.mutability;
        } else {
            EXPECT_NE(std::dynamic_pointer_cast<CFString>(w), nullptr);
            EXPECT_EQ(std::dynamic_pointer_cast<CFMutableString>(w) != nullptr, c.isMutable) << c.mutability;
        }
    }
    cfhost::CFRelease(array);
    cfhost::CFRelease(string);
}

TEST(CFType, FactoryGivesTheSharedBooleans) {
    auto a = CFType::NewObject(cfhost::kCFBooleanTrue, false, 0);
    auto b = CFType::NewObject(cfhost::kCFBooleanTrue, false, 0);
    EXPECT_EQ(a, CFBoolean::GetTrue());
    EXPECT_EQ(b, CFBoolean::GetTrue());
    EXPECT_EQ(CFType::NewObject(cfhost::kCFBooleanFalse, false, 0), CFBoolean::GetFalse());
    // The factory keeps no count of the constant for itself, whether it retained it or was given one.
    for (CFRef constant : {cfhost::kCFBooleanTrue, cfhost::kCFBooleanFalse}) {
        long before = cfhost::CFGetRetainCount(constant);
        for (int k = 0; k < 3; ++k) {
            CFType::NewObject(constant, false, 0);
            CFType::NewObject(cfhost::CFRetain(constant), true, 0);
        }
        EXPECT_EQ(cfhost::CFGetRetainCount(constant), before);
    }
    EXPECT_TRUE(bool(*CFBoolean::GetTrue()));
    EXPECT_FALSE(bool(*CFBoolean::GetFalse()));
    EXPECT_FALSE(bool(CFBoolean(nullptr, false)));
}

TEST(CFType, TypeWithoutOwnClassGivesPlainWrapperWithHostDescription) {
    CFRef locale = cfhost::CFLocaleGetSystem();
    auto w = CFType::NewObject(locale, false, 0);
    EXPECT_EQ(typeid(*w), typeid(CFType));
    EXPECT_EQ(w->TypeID().value, cfhost::CFLocaleGetTypeID());
    EXPECT_EQ(CFType::TypeDescription(w->TypeID()), "CFLocale");
    EXPECT_NE(w->Description().find("CFLocale"), std::string::npos);
}

TEST(CFType, EqualityIsByValueAndComparisonByIdentity) {
    CFString a("same"), b("same"), c("other");
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_EQ(a.Hash(), b.Hash());
    EXPECT_NE(a.Operator_Compare(&b), 0);
    EXPECT_EQ(a.Operator_Compare(&a), 0);
    EXPECT_FALSE(a.Equals(&c));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_EQ(a.Operator_Compare(nullptr), 1);
    CFString empty(nullptr, false);
    EXPECT_FALSE(a.Equals(&empty));
    EXPECT_EQ(a.Description(), "same");
}

TEST(CFType, RetainAndReleaseChangeTheHeldCount) {
    CFString s("x");
    EXPECT_EQ(s.RefCount(), 1);
    s.Retain();
    EXPECT_EQ(s.RefCount(), 2);
    s.Release();
    EXPECT_EQ(s.RefCount(), 1);
}

TEST(CFType, FunctionMissingFromTheHostRaisesAndIsNotCalled) {
    CFString s("x");
    CFString t("x");
    SetLookupFunction("Carbon.framework", "CFEqual", nullptr);
    SetLookupFunction("Carbon.framework", "CFGetRetainCount", nullptr);
    EXPECT_THROW(s.Equals(&t), FunctionNotFoundException);
    EXPECT_THROW(s.RefCount(), FunctionNotFoundException);
    ResetLookupFunctions();
    EXPECT_TRUE(s.Equals(&t));
    try {
        SetLookupFunction("Carbon.framework", "CFHash", nullptr);
        s.Hash();
        FAIL();
    } catch (const FunctionNotFoundException& e) {
        EXPECT_NE(std::string(e.what()).find("CFHash"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Carbon.framework"), std::string::npos);
    }
    ResetLookupFunctions();
}

TEST(CFType, TypeIDBytes) {
    CFTypeID id(0x41424344);
    EXPECT_EQ(id.StringValue(false), "ABCD");
    EXPECT_EQ(id.StringValue(true), "DCBA");
    id.EndianSwap();
    EXPECT_EQ(id.value, 0x44434241u);
    id.SetStringValue(true, "ABCD");
    EXPECT_EQ(id.value, 0x44434241u);
    id.SetStringValue(false, "AB");
    EXPECT_EQ(id.value, 0x41420000u);
}

TEST(CFType, NullWrappersShareTheHostNullObject) {
    CFNull a(cfhost::kCFNull, false), b(cfhost::kCFNull, false);
    EXPECT_EQ(a.Operator_Compare(&b), 0);
    EXPECT_EQ(a.Reference(), cfhost::kCFNull);
    EXPECT_THROW(CFNull(nullptr, false), TypeMismatchException);
    EXPECT_NE(std::dynamic_pointer_cast<CFNull>(CFType::NewObject(cfhost::kCFNull, false, 0)), nullptr);
}

TEST(CFPropertyList, ParsesAndReportsErrors) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><array><integer>1</integer>"
                      "<true/></array></dict></plist>";
    MemoryBlock block(int(xml.size()));
    memcpy(block.Data(), xml.data(), xml.size());
    CFData data(&block);
    std::string error = "stale";
    auto list = NewCFPropertyList(&data, 0, error);
    EXPECT_EQ(error, "");
    auto dict = std::dynamic_pointer_cast<CFDictionary>(list);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->Count(), 1);

    MemoryBlock junk(3);
    CFData bad(&junk);
    auto none = NewCFPropertyList(&bad, 0, error);
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(NewCFPropertyList(nullptr, 0, error), NilObjectException);
}

// Nesting is read up to a depth no real list comes near; deeper input is unreadable, not a crash.
TEST(CFPropertyList, DeepNestingIsUnreadable) {
    auto nested = [](int levels, const std::string& open, const std::string& close) {
        std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < levels; ++i)
            xml += open;
        xml += "<string>deep</string>";
        for (int i = 0; i < levels; ++i)
            xml += close;
        return xml + "</plist>";
    };
    struct Case {
        const char* name;
        std::string xml;
        bool readable;
    };
    const std::vector<Case> cases{
        {"arrays 200 deep", nested(200, "<array>", "</array>"), true},
        {"arrays 50,000 deep", nested(50000, "<array>", "</array>"), false},
        {"dictionaries 50,000 deep", nested(50000, "<dict><key>k</key>", "</dict>"), false},
        {"mixed 50,000 deep", nested(25000, "<array><dict><key>k</key>", "</dict></array>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBlock block(int(c.xml.size()));
        memcpy(block.Data(), c.xml.data(), c.xml.size());
        CFData data(&block);
        std::string error;
        auto list = NewCFPropertyList(&data, 0, error);
        EXPECT_EQ(list != nullptr, c.readable);
        EXPECT_EQ(error.empty(), c.readable);
    }
}
