#include "content/EntryList.h"

#include "content/EntrySections.h"
#include "content/ListItem.h"
#include "platform/RecordSet.h"

namespace EntryList {

int32_t firstView(const std::vector<int32_t>& pictureIDs) {
    if (pictureIDs.size() > 1 && pictureIDs[1] != 0)
        return 1;
    for (size_t v = 0; v < pictureIDs.size() && v < 4; ++v)
        if (pictureIDs[v] != 0)
            return int32_t(v);
    return -1;
}

std::shared_ptr<ListItem> header(const std::string& group) {
    auto item = std::make_shared<ListItem>();
    item->Name = group;
    item->ItemType = "Header";
    item->IsBold = true;
    return item;
}

std::shared_ptr<ListItem> fromRecord(const RecordSet& rs, const std::string& group) {
    using EntrySections::integer;
    auto item = std::make_shared<ListItem>();
    item->ID = integer(rs, "id");
    item->Name = "  " + EntrySections::text(rs, "name");
    item->ItemType = group;
    if (group != "Points") {
        for (const auto& [column, view] : {std::pair{"ant_left_image_id", 0}, std::pair{"ant_right_image_id", 1},
                                           std::pair{"post_left_image_id", 2}, std::pair{"post_right_image_id", 3}})
            item->PictureIDs[size_t(view)] = integer(rs, column);
        // A chart or protocol starts on a view it has, so one with posterior pictures only starts on
        // the back of the ear.
        item->CurrPicture = firstView(item->PictureIDs);
    } else {
        // A point shows its own picture id on both ears of its side.
        if (integer(rs, "background_id") == 1) {
            item->PictureIDs[0] = item->PictureIDs[1] = integer(rs, "image_id");
            item->CurrPicture = 1;
        }
        if (integer(rs, "background_id") == 2) {
            item->PictureIDs[2] = item->PictureIDs[3] = integer(rs, "image_id");
            if (item->CurrPicture == -1)
                item->CurrPicture = 3;
        }
    }
    return item;
}

void addListItems(std::vector<std::shared_ptr<ListItem>>& items, const std::shared_ptr<RecordSet>& rs,
                  const std::string& group) {
    items.push_back(header(group));
    EntrySections::forEachRow(rs, [&](RecordSet& row) {
        items.push_back(fromRecord(row, group));
        return true;
    });
}

} // namespace EntryList
