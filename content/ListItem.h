// One entry of the main list: a group header (the information page is one) or one chart, protocol
// or point of the text database, with its picture in each view, its description page and its print
// sections.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Picture;

class ListItem {
public:
    ListItem();
    virtual ~ListItem() = default;

    // The list text: a header's group word, or two blanks and the row's name.
    std::string Name;
    bool IsBold = false;
    // "Header", "Charts", "Protocols" or "Points"; the notes table stores the same words.
    std::string ItemType;
    // The row id in the table of the item type; 0 for a header.
    int32_t ID = 0;
    // One image id per view (0 anterior left, 1 anterior right, 2 posterior left, 3 posterior
    // right); 0 where the entry has no such view.
    std::vector<int32_t> PictureIDs;
    // The current view; -1 while none is chosen.
    int32_t CurrPicture = -1;
    bool IsVisible = true;
    bool IsNameMatch = false;

    // The HTML description page of the entry in its current view.
    virtual std::string GetText();
    // Whether the frequency overlay and its legend go with this entry: a chart drawn from its own
    // zone pictures never takes them.
    bool OverlayShown();
    // The entry's picture in view CurrPicture; none for a group header other than the information
    // page. Every caller passes true.
    virtual std::shared_ptr<Picture> GetPicture(bool drawPoints);
    virtual bool HasAntLeft();
    virtual bool HasAntRight();
    virtual bool HasPostLeft();
    virtual bool HasPostRight();
    // Resets every field; the C++ constructor runs it once.
    virtual void Constructor();
    // The left-right mirror of a picture as a new 32-bit picture; none for none.
    virtual std::shared_ptr<Picture> FlipHorizontal(const std::shared_ptr<Picture>& source);
    // The description page without legend and note.
    virtual std::string GetNotes();
    // The print sections: headings ("<h2>" or "<h3>" and the heading text) and, one per heading,
    // the text printed under it.
    virtual std::vector<std::string> getHeadings();
    virtual std::vector<std::string> getSectionContents();
    // The same sections read once, each with whether it is the user's note.
    struct PrintSection {
        std::string heading;
        std::string content;
        bool isNote = false;
    };
    std::vector<PrintSection> getPrintSections();
};

using ListItemPtr = std::shared_ptr<ListItem>;
