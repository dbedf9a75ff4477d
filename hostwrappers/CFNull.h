#pragma once

#include "hostwrappers/CFType.h"

namespace CoreFoundation {

// Every CFNull answers the host's one null object as its reference; it still counts its own.
class CFNull : public CFType {
public:
    CFNull(CFRef reference, bool owned) { Constructor(reference, owned); }
    static CFTypeID ClassID();
    CFRef Reference() const override { return CFNullRef(); }

protected:
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }

private:
    static CFRef NewCFNullRef();
    static CFRef CFNullRef();
};

} // namespace CoreFoundation
