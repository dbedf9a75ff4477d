#include "core/PictureResources.h"

#include <utility>

#include "platform/FolderItem.h"
#include "platform/Picture.h"

PictureResources::PictureResources(FolderSource folder) : m_folder(std::move(folder)) {}

std::shared_ptr<Picture> PictureResources::picture(const std::string& fileName) {
    auto& cached = m_cache[fileName];
    if (cached)
        return cached;
    auto folder = m_folder ? m_folder() : nullptr;
    if (!folder)
        return nullptr;
    cached = Picture::Open(*folder->Child(fileName));
    return cached;
}
