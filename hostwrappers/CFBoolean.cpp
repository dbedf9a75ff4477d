#include "hostwrappers/CFBoolean.h"
#include "hostwrappers/CFBundle.h"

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

} // namespace CoreFoundation
