// Kept apart from FolderItem.cpp so that a program using files alone does not pull in the picture code.
#include "platform/FolderItem.h"
#include "platform/Picture.h"

std::shared_ptr<Picture> FolderItem::OpenAsPicture() const { return Picture::Open(*this); }
