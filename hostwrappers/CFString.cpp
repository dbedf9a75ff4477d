#include "hostwrappers/CFString.h"

namespace CoreFoundation {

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

} // namespace CoreFoundation
