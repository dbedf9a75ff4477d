#include "core/PictureResources.h"

#include <utility>

#include "platform/FolderItem.h"
#include "platform/Picture.h"

PictureResources::PictureResources(FolderSource folder) : m_folder(std::move(folder)) {}

std::shared_ptr<Picture> PictureResources::picture(const std::string& fileName) {
    std::shared_future<std::shared_ptr<Picture>> known;
    std::promise<std::shared_ptr<Picture>> reading;
    {
        std::lock_guard lock(m_mutex);
        auto [entry, isNew] = m_cache.try_emplace(fileName);
        if (isNew)
            entry->second = reading.get_future().share();
        else
            known = entry->second;
    }
    // Read already, or being read by another thread.
    if (known.valid())
        return known.get();
    auto folder = m_folder ? m_folder() : nullptr;
    auto picture = folder ? Picture::Open(*folder->Child(fileName)) : nullptr;
    reading.set_value(picture);
    if (!picture) {
        std::lock_guard lock(m_mutex);
        m_cache.erase(fileName);
    }
    return picture;
}
