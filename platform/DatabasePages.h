// The pages of an encrypted database file read one by one, without the engine: to find a page that
// fails its check (which the engine reads as zeros and reads on), and to read what the intact pages
// of a damaged file still hold. Each page is taken only when its authentication code matches, so a
// damaged page, or one made with another key, gives nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SQLDatabase.h"

class FolderItem;

class DatabasePages {
public:
    // Opens the file to read its pages one by one, never the whole file at once; a file that cannot
    // be read (or is not a regular file) has no pages.
    DatabasePages(const FolderItem& file, const std::string& key);
    ~DatabasePages();
    DatabasePages(const DatabasePages&) = delete;
    DatabasePages& operator=(const DatabasePages&) = delete;

    // The pages the file holds in full.
    int64_t Count() const { return m_pages; }
    // The page's content as the engine sees it, or none when it does not open with the key.
    std::optional<std::string> Page(int64_t number) const;
    // Whether the key opens any page of the file. The key is checked on each page's own code, so a
    // page that opens proves the file was made with this key (whatever happened to its first page);
    // a file of which no page opens was made with another key, or lost the salt at its start that
    // every page's key comes from: the two look the same.
    bool AnyPageOpens() const;
    // The first page whose code does not match (a damaged page, or one of zeros: the engine writes
    // no page without its code), or the part of a page that a file cut short ends with; 0 when every
    // page passes. Only the codes are computed, a page at a time.
    int64_t FirstFailingPage() const;

    // One row of a table as a leaf page stores it. The values are as they were stored, the
    // overflowing part of a long one included.
    struct Row {
        int64_t rowid = 0;
        std::vector<SQLValue> values;
    };
    using TakeRow = std::function<void(Row&&)>;
    // The root page of the table `name` (in any letter case) as the file's schema names it; 0 when
    // the schema cannot be read or has no such table.
    int64_t TableRoot(const std::string& name) const;
    // The rows of the table whose tree starts at `root`, in the tree's order, each handed to `take`
    // as it is read. A row comes only when its leaf and every page of its overflow pass their check.
    // The pages the tree reached are marked in `reached` (one flag per page number). True when every
    // page of the tree passed, so that no row of it can be missing but for a damaged overflow.
    bool TableRows(int64_t root, const TakeRow& take, std::vector<bool>& reached) const;
    // The rows on every table leaf page that opens, in page order, leaving out the pages marked in
    // `skip` and those that the free list (when the first page opens) holds: a free page may still
    // hold rows that were moved or deleted. A row whose overflow pages do not all open is left out.
    void LeafRows(const TakeRow& take, const std::vector<bool>& skip = {}) const;

    // The layout of every database file of the program: the engine's default page size and room at the
    // end of each page for its initialisation vector and code.
    static constexpr size_t kPageSize = 1024;

private:
    // Reads page `number` in full into `page` (kPageSize bytes); false past the end or on a failure.
    bool read(int64_t number, unsigned char* page) const;
    // Whether the page's code matches its bytes and number.
    bool passes(const unsigned char* page, int64_t number) const;
    // The rows of one table leaf page, as `take` wants them.
    void leafRows(const std::string& page, int64_t number, const TakeRow& take) const;

    int m_fd = -1;
    int64_t m_pages = 0;
    bool m_partialPage = false; // the file ends with part of a page
    std::string m_key;          // empty when the file is too short to hold its salt
    struct Mac;
    std::unique_ptr<Mac> m_mac; // the code's key, set once
};
