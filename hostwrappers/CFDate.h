#pragma once

#include "hostwrappers/CFPropertyList.h"
#include "hostwrappers/CFType.h"
#include "platform/cf/Date.h"

namespace CoreFoundation {

// A point in time as absolute time: seconds since 1 January 2001 GMT. The framework's Date counts
// from 1 January 1904; the two are bridged by the host's interval constant alone (no GMT offset).
class CFDate : public CFType, public CFPropertyList {
public:
    CFDate(CFRef reference, bool owned) { Constructor(reference, owned); }
    CFDate();                            // now
    explicit CFDate(const ::Date* date); // nothing: now
    explicit CFDate(double absoluteTime);

    static CFTypeID ClassID();
    static double CurrentAbsoluteTime();
    virtual double AbsoluteTime() const; // 0 when the wrapper holds nothing
    operator ::Date() const;
    CFRef Reference() const override { return CFType::Reference(); }

protected:
    std::optional<CFTypeID> Event_ClassID() const override { return ClassID(); }

private:
    void ConstructAt(double absoluteTime);
    static double AbsoluteTimeIntervalSince1904();
};

} // namespace CoreFoundation
