// The Boolean, null and string wrappers.
#include "hostwrappers/CFBoolean.h"
#include "hostwrappers/CFBundle.h"
#include "hostwrappers/CFMutableString.h"
#include "hostwrappers/CFNull.h"

namespace CoreFoundation {

CFTypeID CFBoolean::ClassID() {
    static const CFTypeID id(cfhost::CFBooleanGetTypeID());
    return id;
}

std::shared_ptr<CFBoolean> CFBoolean::Get(bool value) {
    void* address = CFBundle::CarbonFramework()->DataPointerNotRetained(value ? "kCFBooleanTrue" : "kCFBooleanFalse");
    if (!address)
        return std::make_shared<CFBoolean>(nullptr, false);
    return std::make_shared<CFBoolean>(*static_cast<CFRef*>(address), false);
}

std::shared_ptr<CFBoolean> CFBoolean::GetTrue() {
    static const std::shared_ptr<CFBoolean> instance = Get(true);
    return instance;
}

std::shared_ptr<CFBoolean> CFBoolean::GetFalse() {
    static const std::shared_ptr<CFBoolean> instance = Get(false);
    return instance;
}

CFBoolean::operator bool() const {
    CFRef r = Reference();
    return r && CARBON(CFBooleanGetValue)(r);
}

CFTypeID CFNull::ClassID() {
    static const CFTypeID id(cfhost::CFNullGetTypeID());
    return id;
}

CFRef CFNull::NewCFNullRef() {
    void* address = CFBundle::CarbonFramework()->DataPointerNotRetained("kCFNull");
    return address ? *static_cast<CFRef*>(address) : nullptr;
}

CFRef CFNull::CFNullRef() {
    static const CFRef ref = NewCFNullRef();
    return ref;
}

CFTypeID CFString::ClassID() {
    static const CFTypeID id(cfhost::CFStringGetTypeID());
    return id;
}

CFString::CFString(const std::string& text) { AdoptString(CFStringRef(text)); }

CFString::CFString(const CFStringRef& string) { AdoptString(string); }

void CFString::AdoptString(const CFStringRef& string) {
    if (string.isNull())
        return;
    CFRef retained = CARBON(CFRetain)(string.get());
    Constructor(retained, true);
}

CFString::operator CFStringRef() const {
    if (IsNULL())
        return {};
    return CFStringRef::Adopt(CARBON(CFRetain)(Reference()));
}

std::string CFString::StringValue() const { return static_cast<CFStringRef>(*this).ToString(); }

CFMutableString::CFMutableString(int32_t capacity) {
    Constructor(cfhost::CFStringCreateMutable(nullptr, capacity), true);
}

CFMutableString::CFMutableString(const std::string& text) : CFMutableString(0) { Append(text); }

void CFMutableString::Append(const std::string& text) {
    CFStringRef appended(text);
    cfhost::CFStringAppend(Reference(), appended.get());
}

void CFMutableString::ToLowercase() {
    CFRef locale = cfhost::CFLocaleGetSystem();
    if (locale)
        cfhost::CFStringLowercase(Reference(), locale);
}

void CFMutableString::ToUppercase() {
    CFRef locale = cfhost::CFLocaleGetSystem();
    if (locale)
        cfhost::CFStringUppercase(Reference(), locale);
}

} // namespace CoreFoundation
