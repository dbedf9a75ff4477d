#include "content/EntryList.h"

#include "content/ListItem.h"
#include "platform/RecordSet.h"
#include "platform/Thread.h"

namespace EntryList {

std::shared_ptr<ListItem> header(const std::string& group) {
    auto item = std::make_shared<ListItem>();
    item->Name = group;
    item->ItemType = "Header";
    item->IsBold = true;
    return item;
}

std::shared_ptr<ListItem> fromRecord(const RecordSet& rs, const std::string& group) {
    auto item = std::make_shared<ListItem>();
    const auto integer = [&](const char* column) {
        auto field = rs.Field(column);
        return field ? static_cast<int32_t>(field->IntegerValue()) : 0;
    };
    item->ID = integer("id");
    auto name = rs.Field("name");
    item->Name = "  " + (name ? name->StringValue() : std::string());
    item->ItemType = group;
    if (group != "Points") {
        // Whether the column is there decides, not its value: a chart or protocol row starts in
        // view 1 whatever its ids, and a posterior view is chosen only without anterior columns.
        if (rs.Field("ant_left_image_id")) {
            item->PictureIDs[0] = integer("ant_left_image_id");
            item->CurrPicture = 0;
        }
        if (rs.Field("ant_right_image_id")) {
            item->PictureIDs[1] = integer("ant_right_image_id");
            item->CurrPicture = 1;
        }
        if (rs.Field("post_left_image_id")) {
            item->PictureIDs[2] = integer("post_left_image_id");
            if (item->CurrPicture == -1)
                item->CurrPicture = 2;
        }
        if (rs.Field("post_right_image_id")) {
            item->PictureIDs[3] = integer("post_right_image_id");
            if (item->CurrPicture == -1)
                item->CurrPicture = 3;
        }
    } else {
        // A point shows its own picture id on both ears of its side.
        if (integer("background_id") == 1) {
            item->PictureIDs[0] = item->PictureIDs[1] = integer("image_id");
            item->CurrPicture = 1;
        }
        if (integer("background_id") == 2) {
            item->PictureIDs[2] = item->PictureIDs[3] = integer("image_id");
            if (item->CurrPicture == -1)
                item->CurrPicture = 3;
        }
    }
    return item;
}

void addListItems(std::vector<std::shared_ptr<ListItem>>& items, const std::shared_ptr<RecordSet>& rs,
                  const std::string& group) {
    items.push_back(header(group));
    while (rs && !rs->IsEOF()) {
        items.push_back(fromRecord(*rs, group));
        rs->MoveNext();
        YieldPoint();
    }
}

} // namespace EntryList
