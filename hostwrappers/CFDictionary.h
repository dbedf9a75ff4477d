#pragma once

#include <string>
#include <vector>

#include "hostwrappers/CFPropertyList.h"
#include "hostwrappers/CFType.h"

namespace CoreFoundation {

class CFDictionary : public CFType, public CFPropertyList {
public:
    CFDictionary(CFRef reference, bool owned) { Constructor(reference, owned); }
    // A copy of the given dictionary; nothing given, or a dictionary that holds nothing: the wrapper
    // holds nothing.
    explicit CFDictionary(const CFDictionary* source);
    // The i-th key paired with the i-th value; arrays of different lengths raise OutOfBoundsException,
    // nothing (an array, a key or a value) NilObjectException.
    CFDictionary(const std::vector<CFTypePtr>* keys, const std::vector<CFTypePtr>* values);

    static CFTypeID ClassID();
    virtual bool HasKey(const CFType* key) const;
    virtual bool HasValue(const CFType* value) const;
    virtual std::vector<CFTypePtr> Keys() const;      // in the dictionary's own order
    virtual CFTypePtr Value(const CFType* key) const; // nothing when absent
    int32_t Count() const;
    CFRef Reference() const override { return CFType::Reference(); }

protected:
    CFDictionary() = default;
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }
    static const void* DefaultCallbacks(const std::string& tableName);
};

using CFDictionaryPtr = std::shared_ptr<CFDictionary>;

} // namespace CoreFoundation
