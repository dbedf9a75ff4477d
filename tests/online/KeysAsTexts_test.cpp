// The online tests read the update window's texts by their keys: each key's English text is the key
// itself, so that an expectation names the text the window chose.
#include <gtest/gtest.h>

#include <string>

#include "core/Strings.h"
#include "platform/Text.h"

namespace {
class KeysAsTextsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string xml = "<Languages><English>";
        for (const char* key : {"CHECKING_FOR_UPDATES__PLEASE_WAIT", "THE_UPDATE_CHECK_FAILED",
                                "NO_ANSWER_CAME_FROM_THE_UPDATE_SERVICE__PLEASE_TRY_AGAIN_LATER",
                                "NEW_VERSION_AVAILABLE", "UPDATE_NOW", "YOU_ARE_USING_THE_LATEST_VERSION_OF_CONCHIVA",
                                "YOU_ARE_USING_VERSION", "IS_NOW_AVAILABLE_WOULD_YOU_LIKE_TO_UPGRADE_NOW"})
            xml += std::string("<") + key + ">" + key + "</" + key + ">";
        xml += "</English></Languages>";
        Strings::loadLangTables(EncodeBase64(xml, 76));
    }
};

[[maybe_unused]] ::testing::Environment* const g_keysAsTexts =
    ::testing::AddGlobalTestEnvironment(new KeysAsTextsEnvironment);
} // namespace
