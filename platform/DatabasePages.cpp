#include "platform/DatabasePages.h"

#include "platform/FolderItem.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// The engine's encryption as the program sets it up: the first bytes of the file are the salt of
// the key derivation; each page is encrypted on its own (AES-256 in CBC mode), its initialisation
// vector and its code (HMAC-SHA1 of the encrypted bytes, the vector and the page number) kept in the
// room reserved at its end. The code's key comes from the page key through a salt of its own.
constexpr size_t kSaltSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kIvSize = 16;
constexpr size_t kMacSize = 20;
constexpr size_t kReserved = 48; // vector and code, rounded up to whole cipher blocks
constexpr size_t kUsable = DatabasePages::kPageSize - kReserved;
constexpr unsigned char kMacSaltMask = 0x3a;
constexpr int kMacKeyIterations = 2;

// Where the first page's header starts its b-tree page, and the engine's marks of page kinds.
constexpr size_t kFirstPageHeader = 100;
constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kTableLeaf = 0x0D;
// Pages read at once where every page is read in turn.
constexpr int64_t kPagesPerRead = 256;

std::string derive(const std::string& secret, const unsigned char* salt, int iterations) {
    std::string key(kKeySize, '\0');
    if (PKCS5_PBKDF2_HMAC_SHA1(secret.data(), int(secret.size()), salt, int(kSaltSize), iterations, int(kKeySize),
                               reinterpret_cast<unsigned char*>(key.data())) != 1)
        return {};
    return key;
}

uint32_t be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The engine's variable-length integer at p (at most 9 bytes, none past end); its length, 0 when cut.
size_t varint(const unsigned char* p, const unsigned char* end, uint64_t& value) {
    value = 0;
    for (size_t i = 0; i < 9 && p + i < end; ++i) {
        if (i == 8) {
            value = value << 8 | p[i];
            return 9;
        }
        value = value << 7 | (p[i] & 0x7f);
        if (!(p[i] & 0x80))
            return i + 1;
    }
    return 0;
}

// A record's values in the engine's format: a header of serial types, then their bytes.
std::optional<std::vector<SQLValue>> decodeRecord(const std::string& record) {
    const auto* begin = reinterpret_cast<const unsigned char*>(record.data());
    const auto* end = begin + record.size();
    uint64_t headerSize = 0;
    size_t at = varint(begin, end, headerSize);
    if (!at || headerSize > record.size() || headerSize < at)
        return std::nullopt;
    const unsigned char* body = begin + headerSize;
    std::vector<SQLValue> values;
    while (at < headerSize) {
        uint64_t type = 0;
        const size_t length = varint(begin + at, begin + headerSize, type);
        if (!length)
            return std::nullopt;
        at += length;
        static constexpr size_t kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8, 8};
        const size_t size = type >= 12 ? size_t((type - 12) / 2) : type < 8 ? kIntegerBytes[type] : 0;
        if (size > size_t(end - body))
            return std::nullopt;
        if (type == 0) {
            values.emplace_back(nullptr);
        } else if (type <= 6) {
            // Big-endian two's complement of 1 to 8 bytes.
            uint64_t bits = body[0] & 0x80 ? ~uint64_t(0) : 0;
            for (size_t i = 0; i < size; ++i)
                bits = bits << 8 | body[i];
            values.emplace_back(int64_t(bits));
        } else if (type == 7) {
            uint64_t bits = 0;
            for (size_t i = 0; i < size; ++i)
                bits = bits << 8 | body[i];
            double real;
            std::memcpy(&real, &bits, sizeof real);
            values.emplace_back(real);
        } else if (type == 8 || type == 9) {
            values.emplace_back(int64_t(type - 8));
        } else if (type < 12) {
            return std::nullopt; // kept back by the engine: never in a sound record
        } else if (type % 2 == 0) {
            values.emplace_back(SQLBlob{std::string(reinterpret_cast<const char*>(body), size)});
        } else {
            values.emplace_back(std::string(reinterpret_cast<const char*>(body), size));
        }
        body += size;
    }
    return values;
}

// Reads `bytes` bytes of the file from `at`; false when the file ends first or a read fails.
bool readAt(int fd, unsigned char* into, size_t bytes, int64_t at) {
    for (size_t got = 0; got < bytes;) {
        const ssize_t n = ::pread(fd, into + got, bytes - got, off_t(at + int64_t(got)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}
} // namespace

// The code's key set once, so that each page costs only its own bytes.
struct DatabasePages::Mac {
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* ctx = nullptr;
    ~Mac() {
        EVP_MAC_CTX_free(ctx);
        EVP_MAC_free(mac);
    }
};

DatabasePages::DatabasePages(const FolderItem& file, const std::string& key) {
    // Only a regular file has pages.
    int64_t size = 0;
    m_fd = file.OpenRegularFile(0, &size);
    if (m_fd < 0)
        return;
    m_pages = size / int64_t(kPageSize);
    m_partialPage = size % int64_t(kPageSize) != 0;
    unsigned char salt[kSaltSize];
    if (key.empty() || !readAt(m_fd, salt, kSaltSize, 0))
        return;
    m_key = derive(key, salt, SQLDatabase::KdfIterations);
    unsigned char macSalt[kSaltSize];
    for (size_t i = 0; i < kSaltSize; ++i)
        macSalt[i] = salt[i] ^ kMacSaltMask;
    const std::string macKey = m_key.empty() ? std::string() : derive(m_key, macSalt, kMacKeyIterations);
    auto mac = std::make_unique<Mac>();
    mac->mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    mac->ctx = mac->mac ? EVP_MAC_CTX_new(mac->mac) : nullptr;
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (macKey.empty() || !mac->ctx ||
        EVP_MAC_init(mac->ctx, reinterpret_cast<const unsigned char*>(macKey.data()), macKey.size(), params) != 1) {
        m_key.clear();
        return;
    }
    m_mac = std::move(mac);
}

DatabasePages::~DatabasePages() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DatabasePages::read(int64_t number, unsigned char* page) const {
    return m_fd >= 0 && number >= 1 && number <= m_pages &&
           readAt(m_fd, page, kPageSize, (number - 1) * int64_t(kPageSize));
}

bool DatabasePages::passes(const unsigned char* page, int64_t number) const {
    if (!m_mac)
        return false;
    // The first page's salt takes the place of the plain header, and is not signed.
    const size_t start = number == 1 ? kSaltSize : 0;
    unsigned char pageNumber[4];
    for (int i = 0; i < 4; ++i)
        pageNumber[i] = (uint64_t(number) >> (8 * i)) & 0xff;
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t macSize = 0;
    // Initialised again with the key it holds.
    return EVP_MAC_init(m_mac->ctx, nullptr, 0, nullptr) == 1 &&
           EVP_MAC_update(m_mac->ctx, page + start, kUsable + kIvSize - start) == 1 &&
           EVP_MAC_update(m_mac->ctx, pageNumber, sizeof pageNumber) == 1 &&
           EVP_MAC_final(m_mac->ctx, mac, &macSize, sizeof mac) == 1 && macSize == kMacSize &&
           CRYPTO_memcmp(mac, page + kUsable + kIvSize, kMacSize) == 0;
}

std::optional<std::string> DatabasePages::Page(int64_t number) const {
    unsigned char page[kPageSize];
    if (m_key.empty() || !read(number, page) || !passes(page, number))
        return std::nullopt;
    const size_t start = number == 1 ? kSaltSize : 0;
    const unsigned char* iv = page + kUsable;
    std::string plain(kPageSize, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    const bool ok =
        ctx &&
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(m_key.data()), iv) ==
            1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()) + start, &written, page + start,
                          int(kUsable - start)) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + start + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok || size_t(written + last) != kUsable - start)
        return std::nullopt;
    if (number == 1)
        std::memcpy(plain.data(), SQLDatabase::PlainHeader, kSaltSize);
    return plain;
}

namespace {
// Reads the file's pages in order, a batch at a time, handing each with its number to `visit` until it
// answers false; false when a read fails.
template <typename Visit>
bool eachPage(int fd, int64_t pages, Visit visit) {
    std::vector<unsigned char> batch(size_t(kPagesPerRead) * DatabasePages::kPageSize);
    for (int64_t first = 1; first <= pages; first += kPagesPerRead) {
        const size_t bytes = size_t(std::min(kPagesPerRead, pages - first + 1)) * DatabasePages::kPageSize;
        if (!readAt(fd, batch.data(), bytes, (first - 1) * int64_t(DatabasePages::kPageSize)))
            return false;
        for (size_t at = 0; at < bytes; at += DatabasePages::kPageSize)
            if (!visit(batch.data() + at, first + int64_t(at / DatabasePages::kPageSize)))
                return true;
    }
    return true;
}
} // namespace

bool DatabasePages::AnyPageOpens() const {
    bool opens = false;
    if (!m_key.empty())
        eachPage(m_fd, m_pages,
                 [&](const unsigned char* page, int64_t number) { return !(opens = passes(page, number)); });
    return opens;
}

int64_t DatabasePages::FirstFailingPage() const {
    // An empty file is an empty database to the engine: it has no page to fail.
    if (m_fd < 0 || (m_pages == 0 && !m_partialPage))
        return 0;
    int64_t failing = 0;
    int64_t checked = 0;
    const bool read = !m_key.empty() && eachPage(m_fd, m_pages, [&](const unsigned char* page, int64_t number) {
        checked = number;
        if (!passes(page, number))
            failing = number;
        return failing == 0;
    });
    if (failing)
        return failing;
    // A page that could not be read fails too, and so does the part of one at the end.
    if (!read || m_key.empty())
        return checked + 1;
    return m_partialPage ? m_pages + 1 : 0;
}

void DatabasePages::leafRows(const std::string& page, int64_t number, const TakeRow& take) const {
    const auto* p = reinterpret_cast<const unsigned char*>(page.data());
    const size_t header = number == 1 ? kFirstPageHeader : 0;
    const size_t cells = size_t(p[header + 3]) << 8 | p[header + 4];
    const size_t pointers = header + 8;
    for (size_t cell = 0; cell < cells && pointers + 2 * cell + 2 <= kUsable; ++cell) {
        const size_t at = size_t(p[pointers + 2 * cell]) << 8 | p[pointers + 2 * cell + 1];
        if (at < pointers + 2 * cells || at >= kUsable)
            continue;
        const unsigned char* end = p + kUsable;
        uint64_t payload = 0, rowid = 0;
        size_t used = varint(p + at, end, payload);
        const size_t rowidLength = used ? varint(p + at + used, end, rowid) : 0;
        if (!rowidLength)
            continue;
        used += rowidLength;
        // How much of the payload stays on the page, as the engine splits it.
        constexpr uint64_t most = kUsable - 35, least = (kUsable - 12) * 32 / 255 - 23;
        uint64_t local = payload;
        if (payload > most) {
            local = least + (payload - least) % (kUsable - 4);
            if (local > most)
                local = least;
        }
        const size_t overflowPointer = payload > local ? 4 : 0;
        if (at + used + local + overflowPointer > kUsable)
            continue;
        std::string record(reinterpret_cast<const char*>(p + at + used), size_t(local));
        bool whole = true;
        // A chain is never longer than the pages the file holds.
        int64_t followed = 0;
        for (int64_t next = overflowPointer ? be32(p + at + used + local) : 0; record.size() < payload;) {
            const auto overflow = next > 0 && ++followed <= m_pages ? Page(next) : std::nullopt;
            if (!overflow) {
                whole = false;
                break;
            }
            const auto* o = reinterpret_cast<const unsigned char*>(overflow->data());
            record.append(reinterpret_cast<const char*>(o + 4),
                          size_t(std::min<uint64_t>(payload - record.size(), kUsable - 4)));
            next = be32(o);
        }
        auto values = whole ? decodeRecord(record) : std::nullopt;
        if (values)
            take({int64_t(rowid), std::move(*values)});
    }
}

bool DatabasePages::TableRows(int64_t root, const TakeRow& take, std::vector<bool>& reached) const {
    reached.assign(size_t(m_pages + 1), false);
    bool whole = true;
    // Children are taken from the end, so that the rows come in the tree's order.
    std::vector<int64_t> toRead = {root};
    while (!toRead.empty()) {
        const int64_t number = toRead.back();
        toRead.pop_back();
        if (number < 1 || number > m_pages || reached[size_t(number)]) {
            whole = false;
            continue;
        }
        reached[size_t(number)] = true;
        const auto page = Page(number);
        const auto* p = page ? reinterpret_cast<const unsigned char*>(page->data()) : nullptr;
        const size_t header = number == 1 ? kFirstPageHeader : 0;
        if (p && p[header] == kTableLeaf) {
            leafRows(*page, number, take);
        } else if (p && p[header] == kTableInterior) {
            const size_t cells = size_t(p[header + 3]) << 8 | p[header + 4];
            const size_t pointers = header + 12;
            toRead.push_back(be32(p + header + 8));
            for (size_t cell = cells; cell-- > 0;) {
                const size_t at = pointers + 2 * cell + 2 <= kUsable
                                      ? size_t(p[pointers + 2 * cell]) << 8 | p[pointers + 2 * cell + 1]
                                      : kUsable;
                if (at + 4 <= kUsable)
                    toRead.push_back(be32(p + at));
                else
                    whole = false;
            }
        } else {
            whole = false;
        }
    }
    return whole;
}

int64_t DatabasePages::TableRoot(const std::string& name) const {
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    };
    int64_t root = 0;
    std::vector<bool> reached;
    // The schema's table starts on the first page: its rows are a kind, a name, the table's name, a
    // root page and a statement.
    TableRows(
        1,
        [&](Row&& row) {
            const auto* kind = row.values.size() == 5 ? std::get_if<std::string>(&row.values[0]) : nullptr;
            const auto* named = kind ? std::get_if<std::string>(&row.values[1]) : nullptr;
            const auto* page = named ? std::get_if<int64_t>(&row.values[3]) : nullptr;
            if (page && *kind == "table" && lower(*named) == lower(name))
                root = *page;
        },
        reached);
    return root;
}

void DatabasePages::LeafRows(const TakeRow& take, const std::vector<bool>& skip) const {
    std::vector<bool> free(size_t(m_pages + 1), false);
    if (const auto first = Page(1)) {
        const auto* header = reinterpret_cast<const unsigned char*>(first->data());
        for (int64_t trunk = be32(header + 32); trunk > 0 && trunk <= m_pages && !free[size_t(trunk)];) {
            const auto page = Page(trunk);
            if (!page)
                break;
            free[size_t(trunk)] = true;
            const auto* p = reinterpret_cast<const unsigned char*>(page->data());
            const size_t leaves = std::min<size_t>(be32(p + 4), (kUsable - 8) / 4);
            for (size_t i = 0; i < leaves; ++i)
                if (const int64_t leaf = be32(p + 8 + 4 * i); leaf > 0 && leaf <= m_pages)
                    free[size_t(leaf)] = true;
            trunk = be32(p);
        }
    }
    for (int64_t number = 1; number <= m_pages; ++number) {
        if (free[size_t(number)] || (size_t(number) < skip.size() && skip[size_t(number)]))
            continue;
        const auto page = Page(number);
        const size_t header = number == 1 ? kFirstPageHeader : 0;
        if (page && static_cast<unsigned char>((*page)[header]) == kTableLeaf)
            leafRows(*page, number, take);
    }
}
