#pragma once

#include <string>

#include "hostwrappers/CFPropertyList.h"
#include "hostwrappers/CFType.h"
#include "platform/cf/CFStringRef.h"

namespace CoreFoundation {

class CFString : public CFType, public CFPropertyList {
public:
    CFString(CFRef reference, bool owned) { Constructor(reference, owned); }
    explicit CFString(const std::string& text);
    // Retains the string: the value keeps its own count. A null value gives a wrapper over nothing.
    explicit CFString(const CFStringRef& string);
    static CFTypeID ClassID();

    // A new count of the string for the value; a null value when the wrapper holds nothing.
    operator CFStringRef() const;
    std::string StringValue() const;
    CFRef Reference() const override { return CFType::Reference(); }

protected:
    CFString() = default;
    void AdoptString(const CFStringRef& string);
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }
};

using CFStringPtr = std::shared_ptr<CFString>;

} // namespace CoreFoundation
