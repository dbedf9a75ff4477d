// The framework's GetFolderItem with a path mode.
#pragma once

#include <string>

#include "platform/FolderItem.h"

enum PathMode { PathModeNative = 0, PathModeShell = 1, PathModeURL = 2 };

// The item that the text names: in URL mode a "file:" URL (as FolderItem::URLPath gives it), none for
// any other URL; in the other modes an absolute path. None when the text names no item.
FolderItemPtr GetFolderItem(const std::string& path, int pathMode);
