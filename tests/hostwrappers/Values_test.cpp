/*
 * Tests the scalar wrappers: strings, data, dates and numbers. Each test builds wrappers from
 * framework values, reads them back and checks what the host reports, such as retain counts,
 * copies in and out, the offset between the framework Date and the host's absolute time, and the
 * type code a number is stored under. Empty wrappers made with (nullptr, false) must answer zero,
 * empty or null. The bytesOf and blockOf helpers convert between text and a MemoryBlock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "common/TestSupport.h"
#include "hostwrappers/CFDate.h"
#include "hostwrappers/CFMutableData.h"
#include "hostwrappers/CFMutableString.h"
#include "hostwrappers/CFNumber.h"
#include "platform/cf/FunctionLookup.h"

using namespace CoreFoundation;

namespace {
std::string bytesOf(const CFData& d) {
    // Reads the whole block, so a block of Size 0 gives an empty string.
    auto block = d.Data();
    return block->StringValue(0, block->Size());
}
MemoryBlock blockOf(const std::string& s) {
    MemoryBlock b(int(s.size()));
    memcpy(b.Data(), s.data(), s.size());
    return b;
}
} // namespace

TEST(CFString, TextRoundTripsAndCountsAreKept) {
    // The texts include the empty string and multi-byte UTF-8 up to a four-byte sequence, and each
    // must survive the round trip unchanged.
    for (std::string t : {"", "plain", "Español ñ", "日本語", "emoji \xF0\x9F\x98\x80"})
        EXPECT_EQ(CFString(t).StringValue(), t);
    CFStringRef value("x");
    {
        // Wrapping an existing reference retains it, giving a count of 2 while w lives, and the
        // destructor releases it back to 1.
        CFString w(value);
        EXPECT_EQ(cfhost::CFGetRetainCount(value.get()), 2);
    }
    EXPECT_EQ(cfhost::CFGetRetainCount(value.get()), 1);
    // Converting an empty wrapper gives a null reference.
    EXPECT_TRUE(static_cast<CFStringRef>(CFString(nullptr, false)).isNull());
}

TEST(CFMutableString, AppendsAndChangesCase) {
    CFMutableString s("Hello");
    s.Append(", World");
    EXPECT_EQ(s.StringValue(), "Hello, World");
    s.ToUppercase();
    EXPECT_EQ(s.StringValue(), "HELLO, WORLD");
    s.ToLowercase();
    EXPECT_EQ(s.StringValue(), "hello, world");
    // A mutable string made with 0 starts empty.
    EXPECT_EQ(CFMutableString(0).StringValue(), "");
}

TEST(CFData, CopiesBytesInAndOut) {
    CFData none(static_cast<const MemoryBlock*>(nullptr));
    EXPECT_TRUE(none.IsNULL());
    // Even a NULL data wrapper hands out a block of size 0 rather than nullptr.
    EXPECT_EQ(none.Data()->Size(), 0);
    MemoryBlock zero(0);
    EXPECT_EQ(CFData(&zero).Data()->Size(), 0);
    char raw[4] = {};
    // A MemoryBlock made by FromAddress over a raw buffer is refused with TypeMismatchException.
    EXPECT_THROW(CFData(MemoryBlock::FromAddress(raw).get()), TypeMismatchException);

    MemoryBlock five = blockOf("abcde");
    CFData data(&five);
    // The constructor copies the bytes, so changing five afterwards leaves the data as "abcde".
    five.Data()[0] = 'X';
    auto out = data.Data();
    EXPECT_EQ(out->StringValue(0, 5), "abcde");
    // Data() hands out a fresh copy on each call, so writing into it changes nothing and two calls
    // give different blocks.
    out->Data()[1] = 'Y';
    EXPECT_EQ(bytesOf(data), "abcde");
    EXPECT_NE(data.Data(), data.Data());
}

TEST(CFMutableData, EditsInPlace) {
    struct Case {
        const char* name;
        std::function<void(CFMutableData&)> edit;
        std::string expected;
    };
    const std::string ins = "XYZ";
    // Offsets and lengths count bytes: Delete(1, 2) drops "bc" and Replace(2, 0, "XYZ", 3) inserts
    // at offset 2. A null source makes Replace a delete whatever length it is given, and appending
    // from a null address adds nothing.
    std::vector<Case> cases{
        {"append text", [](CFMutableData& d) { d.Append(std::string("fg")); }, "abcdefg"},
        {"append empty text", [](CFMutableData& d) { d.Append(std::string()); }, "abcde"},
        {"append null address", [](CFMutableData& d) { d.Append(nullptr, 5); }, "abcde"},
        {"delete", [](CFMutableData& d) { d.Delete(1, 2); }, "ade"},
        {"replace with null is delete", [](CFMutableData& d) { d.Replace(1, 2, nullptr, 99); }, "ade"},
        {"insert", [&](CFMutableData& d) { d.Replace(2, 0, ins.data(), 3); }, "abXYZcde"},
        {"empty", [](CFMutableData& d) { d.Replace(0, 5, "", 0); }, ""},
    };
    // Each case edits a fresh mutable copy of "abcde" and must leave the original data untouched.
    for (const Case& c : cases) {
        MemoryBlock source = blockOf("abcde");
        CFData original(&source);
        CFMutableData data(&original);
        c.edit(data);
        EXPECT_EQ(bytesOf(data), c.expected) << c.name;
        EXPECT_EQ(bytesOf(original), "abcde") << c.name;
    }
    // Unlike CFData from nullptr, CFMutableData from nullptr is not NULL but a real, empty object.
    CFMutableData fromNothing(static_cast<const CFData*>(nullptr));
    EXPECT_FALSE(fromNothing.IsNULL());
    EXPECT_EQ(fromNothing.Data()->Size(), 0);
}

TEST(CFDate, BridgesThe1904And2001Clocks) {
    ::Date d = CFDate(0.0);
    EXPECT_EQ(d.TotalSeconds(), 3061152000.0);
    ::Date at2001;
    at2001.SetTotalSeconds(3061152000.0);
    EXPECT_EQ(CFDate(&at2001).AbsoluteTime(), 0.0);
    ::Date in1990;
    in1990.SetTotalSeconds(2724000000.0);
    // A total below the offset, 2724000000, lies before absolute time 0 and must give a negative
    // value.
    EXPECT_LT(CFDate(&in1990).AbsoluteTime(), 0.0);
    ::Date whole;
    whole.SetTotalSeconds(3700000123.0);
    // A whole number of seconds survives the round trip exactly.
    EXPECT_EQ(::Date(CFDate(&whole)).TotalSeconds(), 3700000123.0);
    double before = CFDate::CurrentAbsoluteTime();
    // A null Date means the current time, which is compared with the host clock read just before.
    CFDate now(static_cast<const ::Date*>(nullptr));
    EXPECT_NEAR(now.AbsoluteTime(), before, 24 * 3600.0); // a framework Date counts local time
}

// The format's dates are UTC: one without a designator reads the same in every time zone.
TEST(CFDate, PropertyListDatesAreUTC) {
    struct Case {
        const char* text;
        double absoluteTime;
    };
    // The expected absolute times must hold under both zones, so parsing must not depend on the
    // local offset.
    for (const char* zone : {"UTC0", "EST5"}) {
        // The variable takes effect only after tzset, which is called right after it.
        const EnvVar timeZone("TZ", zone);
        ::tzset();
        for (const Case& c : {Case{"2001-01-01T00:00:10", 10}, Case{"2001-01-01T00:00:10Z", 10},
                              Case{"2001-01-01T05:00:10+05:00", 10}}) {
            std::string xml = std::string("<plist version=\"1.0\"><date>") + c.text + "</date></plist>";
            MemoryBlock block = blockOf(xml);
            CFData data(&block);
            std::string error;
            auto date = std::dynamic_pointer_cast<CFDate>(NewCFPropertyList(&data, 0, error));
            ASSERT_NE(date, nullptr) << error;
            EXPECT_EQ(date->AbsoluteTime(), c.absoluteTime) << zone << " " << c.text;
        }
    }
    ::tzset(); // the run's own zone again
}

TEST(CFNumber, StoresVariantsUnderTheMatchingType) {
    struct Case {
        Variant v;
        int32_t type;
    };
    for (const Case& c :
         {Case{Variant(int32_t(7)), 3}, Case{Variant(int64_t(7)), 4}, Case{Variant(1.5f), 5}, Case{Variant(2.5), 6}}) {
        CFNumber n(c.v);
        EXPECT_EQ(n.Type(), c.type);
        EXPECT_EQ(n.Value().DoubleValue(), c.v.DoubleValue());
    }
    // Text, boolean and null Variants are not numbers and throw.
    for (const Variant& v : {Variant("7"), Variant(true), Variant()})
        EXPECT_THROW(CFNumber{v}, TypeMismatchException);
}

TEST(CFNumber, ValueFollowsTheNumbersOwnType) {
    struct Case {
        cfhost::CFIndex type;
        double stored;
        int varType;
    };
    for (const Case& c : {Case{9, 5, Variant::TypeInt32}, Case{11, 5, Variant::TypeInt64},
                          Case{12, 1.25, Variant::TypeDouble}, Case{16, 1.25, Variant::TypeDouble}}) {
        // Eight aligned bytes hold any payload written below. The branches write a float for 12, a
        // double for 16, a 32-bit integer for 9 and a 64-bit integer for 11.
        alignas(8) unsigned char buffer[8] = {};
        if (c.type == 12) {
            float f = float(c.stored);
            memcpy(buffer, &f, sizeof f);
        } else if (c.type == 16) {
            memcpy(buffer, &c.stored, sizeof c.stored);
        } else if (c.type == 9) {
            int32_t i = int32_t(c.stored);
            memcpy(buffer, &i, sizeof i);
        } else {
            int64_t i = int64_t(c.stored);
            memcpy(buffer, &i, sizeof i);
        }
        // The wrapper is made from the host reference through NewObject, not through CFNumber's
        // Variant constructor, so Type reports the code the host number was created with.
        auto w = CFType::NewObject(cfhost::CFNumberCreate(nullptr, c.type, buffer), true, 0);
        auto n = std::dynamic_pointer_cast<CFNumber>(w);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Type(), c.type);
        // Value picks the Variant type from the stored code: 9 gives TypeInt32, 11 gives
        // TypeInt64, and 12 and 16 give TypeDouble.
        EXPECT_EQ(n->Value().VarType(), c.varType) << c.type;
        EXPECT_EQ(n->Value().DoubleValue(), c.stored) << c.type;
    }
}

TEST(CFNumber, InexactConversionsAndEmptyWrapper) {
    CFNumber n(Variant(2.5));
    // IntegerValue of 2.5 gives 2, while Value keeps 2.5.
    EXPECT_EQ(n.IntegerValue(), 2);
    EXPECT_EQ(n.Value().DoubleValue(), 2.5);
    EXPECT_TRUE(n.IsFloat());
    CFNumber big(Variant(int64_t(1) << 40));
    // 1 << 40 = 1099511627776 does not fit in 32 bits and still comes back exact through
    // Int64Value.
    EXPECT_EQ(big.Int64Value(), int64_t(1) << 40);

    CFNumber empty(nullptr, false);
    // An empty number reports type 0 and not float, gives zero for every numeric read, and returns
    // a null Variant.
    EXPECT_EQ(empty.Type(), 0);
    EXPECT_FALSE(empty.IsFloat());
    EXPECT_EQ(empty.DoubleValue(), 0);
    EXPECT_EQ(empty.Int64Value(), 0);
    EXPECT_EQ(empty.IntegerValue(), 0);
    EXPECT_TRUE(empty.Value().IsNull());
}

TEST(CFNumber, HostReportsWhetherADoubleFitsAnInteger) {
    struct Case {
        double value;
        cfhost::CFIndex code;
        bool exact;
    };
    // The host answers whether the conversion is exact. With code 3, 2147483647 and -2147483648
    // fit, but one past either end does not, and neither does 2.5. With code 4, -2^63 fits and
    // 2^63 does not. With code 1, 127 fits and 128 does not.
    for (const Case& c : {Case{2147483647.0, 3, true}, Case{2147483648.0, 3, false}, Case{-2147483648.0, 3, true},
                          Case{-2147483649.0, 3, false}, Case{2.5, 3, false}, Case{9223372036854775808.0, 4, false},
                          Case{-9223372036854775808.0, 4, true}, Case{127.0, 1, true}, Case{128.0, 1, false}}) {
        CFNumber n{Variant(c.value)};
        alignas(8) unsigned char out[8] = {};
        EXPECT_EQ(cfhost::CFNumberGetValue(n.Reference(), c.code, out), c.exact) << c.value << " as code " << c.code;
    }
    // The largest value that fits code 3 is still read back exactly by IntegerValue.
    EXPECT_EQ(CFNumber(Variant(2147483647.0)).IntegerValue(), 2147483647);
}

TEST(CFNumber, SpecialNumbersAreSharedForTheRun) {
    // Each accessor returns the same shared wrapper on every call, compared here as pointers.
    EXPECT_EQ(CFNumber::NaN(), CFNumber::NaN());
    EXPECT_EQ(CFNumber::PositiveInfinity(), CFNumber::PositiveInfinity());
    EXPECT_EQ(CFNumber::NegativeInfinity(), CFNumber::NegativeInfinity());
    EXPECT_TRUE(std::isnan(CFNumber::NaN()->DoubleValue()));
    EXPECT_EQ(CFNumber::PositiveInfinity()->DoubleValue(), INFINITY);
    EXPECT_EQ(CFNumber::NegativeInfinity()->DoubleValue(), -INFINITY);
    // Equals treats NaN as equal to itself, unlike an IEEE comparison of two doubles.
    EXPECT_TRUE(CFNumber::NaN()->Equals(CFNumber::NaN().get()));
}

TEST(CFNumber, MissingHostFunctionRaises) {
    // With CFNumberCreate gone from the lookup, constructing any number throws, and the lookup is
    // reset afterwards.
    SetLookupFunction("Carbon.framework", "CFNumberCreate", nullptr);
    EXPECT_THROW(CFNumber(Variant(int32_t(1))), FunctionNotFoundException);
    ResetLookupFunctions();
}
