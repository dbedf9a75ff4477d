// Helpers for files and folder trees.
#pragma once

#include <functional>
#include <memory>
#include <string>

class FolderItem;

namespace Utilities {
// Deletes a file, or a folder with everything in it, each folder after its contents and the items
// of a folder from the last to the first. A link is deleted itself, never what it points to.
// Nothing happens for no item or a missing one.
void recursiveDelete(const std::shared_ptr<FolderItem>& item);

// Copies a file into `destination`, or a folder as a same-named folder of `destination` with all its
// contents. True when every file was copied.
bool recursiveCopy(const std::shared_ptr<FolderItem>& source, const std::shared_ptr<FolderItem>& destination);

// Moves `item` into `destination`: each file is deleted only after its copy succeeded, and a folder
// only once it is empty, so what cannot be copied stays where it was. True when nothing stayed.
bool moveInto(const std::shared_ptr<FolderItem>& item, const std::shared_ptr<FolderItem>& destination);

// Test seam: called with the absolute path of every item that recursiveDelete deletes, just before
// it is deleted. Empty to stop.
void setDeleteObserver(std::function<void(const std::string&)> observer);
} // namespace Utilities
