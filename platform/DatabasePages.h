// The pages of an encrypted database file read one by one, without the engine: for a file whose
// damage keeps the engine from reading what its intact pages still hold. Each page is taken only when
// its authentication code matches, so a damaged page, or one made with another key, gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/SQLDatabase.h"

class FolderItem;

class DatabasePages {
public:
    // Reads the whole file; a file that cannot be read has no pages.
    DatabasePages(const FolderItem& file, const std::string& key);

    // The pages the file holds in full.
    int64_t Count() const { return int64_t(m_bytes.size() / kPageSize); }
    // The page's content as the engine sees it, or none when it does not open with the key.
    std::optional<std::string> Page(int64_t number) const;
    // Whether the key opens any page of the file. The key is checked on each page's own code, so a
    // page that opens proves the file was made with this key (whatever happened to its first page);
    // a file of which no page opens was made with another key, or lost the salt at its start that
    // every page's key comes from: the two look the same.
    bool AnyPageOpens() const;

    // One row of a table as a leaf page stores it. The values are as they were stored, the
    // overflowing part of a long one included.
    struct Row {
        int64_t rowid = 0;
        std::vector<SQLValue> values;
    };
    // The rows on every table leaf page that opens, in page order, leaving out the pages that the free
    // list (when the first page opens) holds: a free page may still hold rows that were moved or
    // deleted. A row whose overflow pages do not all open is left out.
    std::vector<Row> LeafRows() const;

    // The layout of every database file of the program: the engine's default page size and room at the
    // end of each page for its initialisation vector and code.
    static constexpr size_t kPageSize = 1024;

private:
    std::string m_bytes;
    std::string m_key, m_macKey; // empty when the file is too short to hold its salt
};
