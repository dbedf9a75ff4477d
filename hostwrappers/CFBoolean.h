#pragma once

#include "hostwrappers/CFPropertyList.h"
#include "hostwrappers/CFType.h"

namespace CoreFoundation {

// The two Boolean constants, each offered as one shared instance for the run.
class CFBoolean : public CFType, public CFPropertyList {
public:
    CFBoolean(CFRef reference, bool owned) { Constructor(reference, owned); }
    static CFTypeID ClassID();
    static std::shared_ptr<CFBoolean> GetTrue();
    static std::shared_ptr<CFBoolean> GetFalse();
    explicit operator bool() const; // false for a wrapper without reference
    CFRef Reference() const override { return CFType::Reference(); }

protected:
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }

private:
    static std::shared_ptr<CFBoolean> Get(bool value);
};

} // namespace CoreFoundation
