// For tests that tell the texts a page or window chose by their keys: loads language tables in which
// every key the program knows reads as itself, in English and in Spanish.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/Strings.h"
#include "platform/Text.h"

inline void loadKeysAsTexts() {
    std::string entries;
    for (const auto& [key, text] : Strings::detail::builtInEnglish())
        entries += "<" + key + ">" + key + "</" + key + ">";
    Strings::loadLangTables(EncodeBase64("<Languages><English>" + entries + "</English><Espa\xC3\xB1ol>" + entries +
                                             "</Espa\xC3\xB1ol></Languages>",
                                         76));
}

// The same for a whole test binary, before its first test.
class KeysAsTextsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { loadKeysAsTexts(); }
};
