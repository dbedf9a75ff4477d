#include "platform/cf/GetFolderItem.h"

#include "platform/cf/CFHostObjects.h"

FolderItemPtr GetFolderItem(const std::string& path, int pathMode) {
    if (pathMode == PathModeURL) {
        auto p = cfhost::detail::pathOfFileURL(path);
        return p ? std::make_shared<FolderItem>(*p) : nullptr;
    }
    if (path.empty() || path[0] != '/')
        return nullptr;
    return std::make_shared<FolderItem>(path);
}
