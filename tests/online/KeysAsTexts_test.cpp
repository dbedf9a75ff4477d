// The online tests read the update window's texts by their keys.
#include "common/KeysAsTexts.h"

[[maybe_unused]] static ::testing::Environment* const g_keysAsTexts =
    ::testing::AddGlobalTestEnvironment(new KeysAsTextsEnvironment);
