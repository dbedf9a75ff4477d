// The content tests read the headings of pages and printouts by their keys.
#include "common/KeysAsTexts.h"

[[maybe_unused]] static ::testing::Environment* const g_keysAsTexts =
    ::testing::AddGlobalTestEnvironment(new KeysAsTextsEnvironment);
