// The picture files of the resources folder, one accessor per file, named after the file without
// its extension (Pictures::BkgFade() reads "BkgFade.png"). Each is read on first use and kept; a
// missing file gives none and is looked for again at the next call. A missing "_es" file gives none,
// never the English picture.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Picture;

// Every accessor name; all files are PNG except pulsendaProSmall, a JPEG. One row per button.
// clang-format off
#define CONCHIVA_PICTURE_FILES(X)                                                                    \
    X(pulsenda_icon) X(pulsenda_over)                                                                \
    X(show_text_icon) X(show_text_over) X(show_text_icon_es) X(show_text_over_es)                    \
    X(hide_text_icon) X(hide_text_over) X(hide_text_icon_es) X(hide_text_over_es)                    \
    X(anterior_icon) X(anterior_over) X(anterior_icon_es) X(anterior_over_es)                        \
    X(posterior_icon) X(posterior_over) X(posterior_icon_es) X(posterior_over_es)                    \
    X(flip_image_icon) X(flip_image_over) X(flip_image_icon_es) X(flip_image_over_es)                \
    X(print_icon) X(print_over) X(print_icon_grey) X(print_icon_es) X(print_over_es)                 \
    X(print_icon_grey_es)                                                                            \
    X(notes_icon) X(notes_icon_over) X(notes_icon_grey) X(notes_icon_es) X(notes_icon_over_es)       \
    X(notes_icon_grey_es)                                                                            \
    X(zones_show) X(zones_show_over) X(zones_show_es) X(zones_show_over_es)                          \
    X(zones_hide) X(zones_hide_over) X(zones_hide_es) X(zones_hide_over_es)                          \
    X(FrequencyModeSelectorNext) X(FrequencyModeSelectorNext_over)                                   \
    X(FrequencyModeSelectorPrev) X(FrequencyModeSelectorPrev_over)                                   \
    X(clear_search_light) X(clear_search_dark)                                                       \
    X(save_icon) X(save_over) X(save_icon_es) X(save_over_es)                                        \
    X(cancel_icon) X(cancel_over) X(cancel_icon_es) X(cancel_over_es)                                \
    X(BkgFade) X(Default) X(pulsendaProSmall)
// clang-format on

namespace Pictures {
#define CONCHIVA_DECLARE_PICTURE(name) std::shared_ptr<Picture> name();
CONCHIVA_PICTURE_FILES(CONCHIVA_DECLARE_PICTURE)
#undef CONCHIVA_DECLARE_PICTURE

// The accessor names in the order above, and the file that each reads.
const std::vector<std::string>& names();
// The accessor names of the pictures shown in one language: all but the other language's (in
// Spanish the English twin of every Spanish picture, in English the Spanish pictures).
std::vector<std::string> ofLanguage(bool spanish);
// The picture of an accessor name, as that accessor gives it (none for an unknown name).
std::shared_ptr<Picture> byName(const std::string& accessorName);
std::string fileName(const std::string& accessorName);
} // namespace Pictures
