// The content tests read the headings of pages and printouts by their keys.
#include <gtest/gtest.h>

#include "common/KeysAsTexts.h"

namespace {
class KeysAsTextsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { loadKeysAsTexts(); }
};

[[maybe_unused]] ::testing::Environment* const g_keysAsTexts =
    ::testing::AddGlobalTestEnvironment(new KeysAsTextsEnvironment);
} // namespace
