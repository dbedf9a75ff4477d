#include "hostwrappers/Carbon.h"

#include "hostwrappers/CFData.h"
#include "hostwrappers/CFDictionary.h"
#include "hostwrappers/CFString.h"
#include "hostwrappers/CFURL.h"
#include "platform/Text.h"
#include "platform/cf/Exceptions.h"
#include "platform/cf/Gestalt.h"

namespace Carbon {

using namespace CoreFoundation;

namespace {
SystemVersionState& runState() {
    static SystemVersionState state;
    return state;
}

// The framework's Format with the pattern "#": whole digits; a part of 0 is written "0".
std::string formatHash(double value) { return Str(int64_t(value)); }
} // namespace

std::string GetSystemVersionFromCoreServices() {
    auto url = CFURL::CreateFromPOSIXPath("/System/Library/CoreServices/SystemVersion.plist", false);
    if (!url || url->Operator_Compare(nullptr) == 0)
        return {};
    CFRef data = nullptr;
    int32_t errorCode = 0;
    if (!CARBON(CFURLCreateDataAndPropertiesFromResource)(nullptr, url->Reference(), &data, nullptr, nullptr,
                                                          &errorCode))
        return {};
    CFData contents(data, true);
    std::string errorText;
    auto list = NewCFPropertyList(&contents, 0, errorText);
    try {
        auto dictionary = TypeCast<CFDictionary>(list);
        if (!dictionary)
            throw NilObjectException();
        CFString key("ProductVersion");
        auto entry = TypeCast<CFString>(dictionary->Value(&key));
        if (!entry)
            throw NilObjectException();
        return entry->StringValue();
    } catch (const IllegalCastException&) {
        return {};
    }
}

std::string GetSystemVersionFromGestalt() {
    int32_t major = 0, minor = 0, patch = 0;
    System::Gestalt("sys1", major);
    System::Gestalt("sys2", minor);
    System::Gestalt("sys3", patch);
    if (major == 0)
        return {};
    return formatHash(major) + "." + formatHash(minor) + "." + formatHash(patch);
}

std::string SystemVersionAsString(SystemVersionState& state) {
    if (!state.fileRead) {
        // Marked first: a reading that ends in an exception is not repeated.
        state.fileRead = true;
        state.text = GetSystemVersionFromCoreServices();
    }
    if (state.text.empty())
        state.text = GetSystemVersionFromGestalt();
    return state.text;
}

int32_t SystemVersionAsInt(SystemVersionState& state) {
    if (state.number != 0)
        return state.number;
    std::vector<std::string> parts = Split(SystemVersionAsString(state), ".");
    if (parts.size() < 2)
        throw OutOfBoundsException();
    double sum = Val(parts[0]) * 10000 + Val(parts[1]) * 100;
    state.number = int32_t(sum);
    if (parts.size() >= 3)
        state.number = int32_t(state.number + Val(parts[2]));
    return state.number;
}

std::string SystemVersionAsString() { return SystemVersionAsString(runState()); }

int32_t SystemVersionAsInt() { return SystemVersionAsInt(runState()); }

} // namespace Carbon
