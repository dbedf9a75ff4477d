#include "hostwrappers/CFNull.h"
#include "hostwrappers/CFBundle.h"

namespace CoreFoundation {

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

} // namespace CoreFoundation
