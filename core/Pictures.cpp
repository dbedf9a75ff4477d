#include "core/Pictures.h"

#include "core/App.h"
#include "core/PictureResources.h"

namespace Pictures {

namespace {
PictureResources& resources() {
    static PictureResources r([] { return App::getResourcesFolder(); });
    return r;
}
} // namespace

const std::vector<std::string>& names() {
#define CONCHIVA_NAME_OF_PICTURE(name) #name,
    static const std::vector<std::string> all = {CONCHIVA_PICTURE_FILES(CONCHIVA_NAME_OF_PICTURE)};
#undef CONCHIVA_NAME_OF_PICTURE
    return all;
}

std::string fileName(const std::string& accessorName) {
    return accessorName + (accessorName == "pulsendaProSmall" ? ".jpg" : ".png");
}

#define CONCHIVA_DEFINE_PICTURE(name) \
    std::shared_ptr<Picture> name() { return resources().picture(fileName(#name)); }
CONCHIVA_PICTURE_FILES(CONCHIVA_DEFINE_PICTURE)
#undef CONCHIVA_DEFINE_PICTURE

} // namespace Pictures
