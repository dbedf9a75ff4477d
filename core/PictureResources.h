// Picture files of a folder, each read on first use and then kept for the rest of the run. A file
// that is missing or unreadable is looked for again at the next request. Any thread may ask: a
// picture being read for one thread is waited for by the others, never read twice.
#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class FolderItem;
class Picture;

class PictureResources {
public:
    using FolderSource = std::function<std::shared_ptr<FolderItem>()>;
    // `folder` is asked each time a picture is not cached yet.
    explicit PictureResources(FolderSource folder);

    // The picture of the file `fileName`, or none.
    std::shared_ptr<Picture> picture(const std::string& fileName);

private:
    FolderSource m_folder;
    std::mutex m_mutex;
    std::map<std::string, std::shared_future<std::shared_ptr<Picture>>> m_cache;
};
