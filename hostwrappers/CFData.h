#pragma once

#include "hostwrappers/CFPropertyList.h"
#include "hostwrappers/CFType.h"
#include "platform/cf/MemoryBlock.h"

namespace CoreFoundation {

class CFData : public CFType, public CFPropertyList {
public:
    CFData(CFRef reference, bool owned) { Constructor(reference, owned); }
    // A copy of the block's bytes; nothing gives a wrapper over nothing, a block of unknown size
    // raises TypeMismatchException.
    explicit CFData(const MemoryBlock* source);

    static CFTypeID ClassID();
    MemoryBlockPtr Data() const; // a new block at each read, never nothing
    CFRef Reference() const override { return CFType::Reference(); }

protected:
    CFData() = default;
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }
};

using CFDataPtr = std::shared_ptr<CFData>;

} // namespace CoreFoundation
