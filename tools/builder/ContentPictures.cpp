#include "ContentPictures.h"

std::vector<StoredPicture> contentPictures() { return {}; }
