/*
 * Checks that Dictionary keeps keys in first-insertion order, replaces a repeated key's value in
 * place, falls back to Lookup's default and forgets removed keys.
 */
#include <gtest/gtest.h>

#include "platform/Dictionary.h"

TEST(Dictionary, KeepsFirstInsertionOrderAndReplacesValues) {
    Dictionary d;
    d.SetValue("b", "1");
    d.SetValue("a", "2");
    d.SetValue("b", "3");
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(d.Value("b"), "3");
    EXPECT_EQ(d.Lookup("zz", "dflt"), "dflt");
    EXPECT_FALSE(d.HasKey("zz"));
    d.Remove("b");
    EXPECT_EQ(d.Keys(), (std::vector<std::string>{"a"}));
}
