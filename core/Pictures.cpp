#include "core/Pictures.h"

#include <algorithm>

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

std::vector<std::string> ofLanguage(bool spanish) {
    const auto& all = names();
    const auto has = [&](const std::string& name) { return std::find(all.begin(), all.end(), name) != all.end(); };
    std::vector<std::string> shown;
    for (const auto& name : all) {
        const bool isSpanish = name.ends_with("_es");
        if (spanish ? !isSpanish && has(name + "_es") : isSpanish)
            continue;
        shown.push_back(name);
    }
    return shown;
}

std::shared_ptr<Picture> byName(const std::string& accessorName) {
    const auto& all = names();
    if (std::find(all.begin(), all.end(), accessorName) == all.end())
        return nullptr;
    return resources().picture(fileName(accessorName));
}

std::string fileName(const std::string& accessorName) {
    return accessorName + (accessorName == "pulsendaProSmall" ? ".jpg" : ".png");
}

#define CONCHIVA_DEFINE_PICTURE(name) \
    std::shared_ptr<Picture> name() { return resources().picture(fileName(#name)); }
CONCHIVA_PICTURE_FILES(CONCHIVA_DEFINE_PICTURE)
#undef CONCHIVA_DEFINE_PICTURE

} // namespace Pictures
