// The interface of the wrappers whose kind a property list can hold.
#pragma once

#include "hostwrappers/CoreFoundation.h"

namespace CoreFoundation {

class CFPropertyList {
public:
    virtual ~CFPropertyList() = default;
    virtual CFRef Reference() const = 0;
};

} // namespace CoreFoundation
