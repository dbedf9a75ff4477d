// The pictures of the content databases, drawn by the builder: ear backgrounds, the frequency-zone
// overlay, the legends, the information page's key, charts' own pictures and point pictures.
#pragma once

#include <QImage>
#include <string>
#include <vector>

struct StoredPicture {
    std::string database; // "hinh" (both languages), "hinh-en" or "hinh-es"
    std::string table;    // "background" or "image"
    int id = 0;
    std::string fileName; // never looks like a number, never holds an apostrophe
    QImage image;         // stored as PNG
};

std::vector<StoredPicture> contentPictures();
