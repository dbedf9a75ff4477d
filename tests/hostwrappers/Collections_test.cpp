/*
 * Exercises the immutable and mutable array and dictionary wrappers over host collections. The
 * tests cover building them from vectors of wrappers, the bounds and null checks, and the
 * references the collections keep for themselves. They also check that clones and copies are
 * snapshots, independent of their source. The str and text helpers make a CFString wrapper and
 * read one back. A test that removes a host function puts the lookup back with
 * ResetLookupFunctions before it ends.
 */
#include <gtest/gtest.h>

#include "hostwrappers/CFMutableArray.h"
#include "hostwrappers/CFMutableDictionary.h"
#include "hostwrappers/CFString.h"
#include "platform/cf/FunctionLookup.h"

using namespace CoreFoundation;

namespace {
CFTypePtr str(const std::string& s) { return std::make_shared<CFString>(s); }
std::string text(const CFTypePtr& w) { return std::dynamic_pointer_cast<CFString>(w)->StringValue(); }
} // namespace

TEST(CFArray, HoldsItsElementsAndHandsOutNewWrappers) {
    CFTypeArray values{str("a"), str("b"), str("c")};
    CFRef first = values[0]->Reference();
    CFArray array(&values);
    EXPECT_EQ(array.Count(), 3);
    // Each Value call builds a new wrapper, so v1 and v2 differ as pointers while both wrap the
    // same host reference as values[0].
    auto v1 = array.Value(0), v2 = array.Value(0);
    EXPECT_NE(v1, v2);
    EXPECT_EQ(v1->Reference(), first);
    EXPECT_NE(std::dynamic_pointer_cast<CFString>(v1), nullptr);
    // Dropping the source vector and both wrappers leaves the array as the only holder of its
    // elements, and reading "c" afterwards still works.
    values.clear();
    v1.reset();
    v2.reset();
    EXPECT_EQ(text(array.Value(2)), "c"); // the array kept its own counts
}

TEST(CFArray, IndexOutsideRaisesOutOfBounds) {
    CFTypeArray values{str("a")};
    CFArray array(&values);
    // A wrapper over no reference counts 0, so every index, 0 included, is outside it.
    CFArray empty(nullptr, false);
    struct Case {
        const CFArray* array;
        int32_t index;
    };
    // Indexes -1 and 1 sit on either side of the one-element array, whose valid range is 0 to
    // Count() - 1.
    for (const Case& c : {Case{&array, -1}, Case{&array, 1}, Case{&empty, 0}})
        EXPECT_THROW(c.array->Value(c.index), OutOfBoundsException) << c.index;
    EXPECT_EQ(empty.Count(), 0);
}

TEST(CFArray, EmptyAndNothingArguments) {
    CFTypeArray none;
    CFArray empty(&none);
    EXPECT_FALSE(empty.IsNULL());
    EXPECT_EQ(empty.Count(), 0);
    // A null vector pointer is refused, unlike a pointer to an empty vector, which gives a real,
    // empty array.
    EXPECT_THROW(CFArray(static_cast<const CFTypeArray*>(nullptr)), NilObjectException);
    auto kept = str("a");
    CFTypeArray withHole{kept, nullptr};
    // One null element rejects the whole vector, and the failed construction leaves the host count
    // of `kept` at 1.
    EXPECT_THROW(CFArray{&withHole}, NilObjectException);
    EXPECT_EQ(kept->RefCount(), 1); // no array was left holding it
}

TEST(CFMutableArray, GrowsOnlyByAppendAndClonesAreIndependent) {
    CFMutableArray array(0);
    auto a = str("a"), b = str("b");
    array.Append(a.get());
    // Value(index, item) only replaces: index 1 equals Count and throws, so the array grows only
    // through Append.
    EXPECT_THROW(array.Value(1, b.get()), OutOfBoundsException);
    EXPECT_THROW(array.Append(nullptr), NilObjectException);
    EXPECT_THROW(array.Value(0, nullptr), NilObjectException);
    array.Value(0, b.get());
    EXPECT_EQ(text(array.Value(0)), "b");
    // Clone gives an immutable CFArray copied at this point, so the Append that follows changes
    // only the original and the clone stays at 1 element.
    auto clone = array.Clone();
    EXPECT_EQ(typeid(*clone), typeid(CFArray));
    array.Append(a.get());
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(clone->Count(), 1);
}

TEST(CFMutableArray, MissingHostFunctionLeavesTheArrayUnchanged) {
    CFMutableArray array(0);
    auto a = str("a");
    array.Append(a.get());
    // With CFArrayGetCount removed from the lookup, Value(0) fails as well, so it depends on the
    // same function. After the reset, the single element is still there.
    SetLookupFunction("Carbon.framework", "CFArrayGetCount", nullptr);
    EXPECT_THROW(array.Count(), FunctionNotFoundException);
    EXPECT_THROW(array.Value(0), FunctionNotFoundException);
    ResetLookupFunctions();
    EXPECT_EQ(array.Count(), 1);
}

TEST(CFDictionary, BuildsFromKeyAndValueArrays) {
    std::vector<CFTypePtr> keys{str("k1"), str("k2")}, values{str("v1"), str("v2")};
    CFDictionary dict(&keys, &values);
    EXPECT_EQ(dict.Count(), 2);
    CFString k1("k1"), missing("zz");
    EXPECT_EQ(text(dict.Value(&k1)), "v1");
    // A key that is not in the dictionary and a null key both give nullptr rather than throwing.
    EXPECT_EQ(dict.Value(&missing), nullptr);
    EXPECT_EQ(dict.Value(nullptr), nullptr);
    EXPECT_TRUE(dict.HasKey(&k1));
    EXPECT_FALSE(dict.HasKey(nullptr));
    EXPECT_TRUE(dict.HasValue(values[1].get()));
    // Keys are expected in the order they were given, k1 then k2.
    auto dictKeys = dict.Keys();
    ASSERT_EQ(dictKeys.size(), 2u);
    EXPECT_EQ(text(dictKeys[0]), "k1");
    EXPECT_EQ(text(dictKeys[1]), "k2");

    std::vector<CFTypePtr> three{str("a"), str("b"), str("c")}, none;
    // Key and value arrays of different lengths (2 against 3) throw OutOfBounds, and a missing
    // values array throws NilObject.
    EXPECT_THROW(CFDictionary(&keys, &three), OutOfBoundsException);
    EXPECT_THROW(CFDictionary(&keys, nullptr), NilObjectException);
    CFDictionary empty(&none, &none);
    EXPECT_FALSE(empty.IsNULL());
    EXPECT_TRUE(empty.Keys().empty());
}

TEST(CFMutableDictionary, SetsReplacesRemovesAndIgnoresNothing) {
    CFMutableDictionary dict;
    auto key = str("k"), v1 = str("1"), v2 = str("2");
    // A null key or a null value makes Value(key, value) do nothing, so the count stays at the one
    // pair set first.
    dict.Value(key.get(), v1.get());
    dict.Value(nullptr, v1.get());
    dict.Value(key.get(), nullptr);
    EXPECT_EQ(dict.Count(), 1);
    CFString equalKey("k");
    // A different CFString with equal text counts as the same key: it replaces the value and the
    // count stays 1.
    dict.Value(&equalKey, v2.get());
    EXPECT_EQ(dict.Count(), 1);
    EXPECT_EQ(text(dict.Value(key.get())), "2");
    dict.Remove(v1.get()); // not a key
    EXPECT_EQ(dict.Count(), 1);
    dict.Remove(key.get());
    EXPECT_EQ(dict.Count(), 0);
    dict.Value(key.get(), v1.get());
    dict.Clear();
    EXPECT_EQ(dict.Count(), 0);
}

TEST(CFMutableDictionary, CopiesAreIndependentAndNestedComeBackImmutable) {
    CFMutableDictionary inner;
    auto k = str("k"), v = str("v");
    inner.Value(k.get(), v.get());
    CFMutableDictionary outer;
    // A mutable dictionary stored inside another comes back as a plain CFDictionary.
    outer.Value(k.get(), &inner);
    auto nested = outer.Value(k.get());
    EXPECT_EQ(typeid(*nested), typeid(CFDictionary));

    // Both constructors copy inner's contents. Clearing the mutable copy leaves inner at 1, and
    // removing from inner leaves the frozen copy at 1.
    CFMutableDictionary copy(&inner);
    copy.Clear();
    EXPECT_EQ(inner.Count(), 1);
    CFDictionary frozen(&inner);
    inner.Remove(k.get());
    EXPECT_EQ(frozen.Count(), 1);

    // Built from a null dictionary, the wrapper holds nothing: reads give 0 and edits are ignored.
    CFMutableDictionary fromNothing(static_cast<const CFDictionary*>(nullptr));
    EXPECT_TRUE(fromNothing.IsNULL());
    EXPECT_EQ(fromNothing.Count(), 0);
    fromNothing.Value(k.get(), v.get()); // does nothing
    EXPECT_EQ(fromNothing.Count(), 0);
}
