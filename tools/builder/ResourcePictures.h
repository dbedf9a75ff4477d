// The picture files of the resources folder: button states (English and Spanish), the window
// background, the splash picture, the clear-search and overlay-arrow pictures and the stimulator
// picture, all drawn here so that no binary picture lives in the repository.
#pragma once

#include <QImage>
#include <string>
#include <vector>

struct ResourcePicture {
    std::string fileName; // e.g. "print_icon_es.png", "pulsendaProSmall.jpg"
    QImage image;
};

std::vector<ResourcePicture> resourcePictures();

// Size of the main window's and the notes editor's icon buttons.
inline constexpr int kIconButtonWidth = 95;
inline constexpr int kIconButtonHeight = 55;
