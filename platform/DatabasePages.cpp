#include "platform/DatabasePages.h"

#include "platform/FolderItem.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <set>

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
constexpr char kPlainHeader[kSaltSize] = "SQLite format 3";

// Where the first page's header starts its b-tree page, and the engine's marks of page kinds.
constexpr size_t kFirstPageHeader = 100;
constexpr unsigned char kTableLeaf = 0x0D;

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
} // namespace

DatabasePages::DatabasePages(const FolderItem& file, const std::string& key)
    : m_bytes(file.ReadAllText().value_or(std::string())) {
    if (key.empty() || m_bytes.size() < kSaltSize)
        return;
    const auto* salt = reinterpret_cast<const unsigned char*>(m_bytes.data());
    m_key = derive(key, salt, SQLDatabase::KdfIterations);
    unsigned char macSalt[kSaltSize];
    for (size_t i = 0; i < kSaltSize; ++i)
        macSalt[i] = salt[i] ^ kMacSaltMask;
    m_macKey = m_key.empty() ? std::string() : derive(m_key, macSalt, kMacKeyIterations);
    if (m_macKey.empty())
        m_key.clear();
}

std::optional<std::string> DatabasePages::Page(int64_t number) const {
    if (m_key.empty() || number < 1 || number > Count())
        return std::nullopt;
    const auto* page = reinterpret_cast<const unsigned char*>(m_bytes.data()) + size_t(number - 1) * kPageSize;
    // The first page's salt takes the place of the plain header, and is not encrypted.
    const size_t start = number == 1 ? kSaltSize : 0;
    const unsigned char* iv = page + kUsable;
    std::string signedBytes(reinterpret_cast<const char*>(page + start), kUsable + kIvSize - start);
    for (int shift = 0; shift < 32; shift += 8)
        signedBytes += char((uint64_t(number) >> shift) & 0xff);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macSize = 0;
    if (!HMAC(EVP_sha1(), m_macKey.data(), int(m_macKey.size()),
              reinterpret_cast<const unsigned char*>(signedBytes.data()), signedBytes.size(), mac, &macSize) ||
        macSize != kMacSize || CRYPTO_memcmp(mac, iv + kIvSize, kMacSize) != 0)
        return std::nullopt;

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
        std::memcpy(plain.data(), kPlainHeader, kSaltSize);
    return plain;
}

bool DatabasePages::AnyPageOpens() const {
    for (int64_t number = 1; number <= Count(); ++number)
        if (Page(number))
            return true;
    return false;
}

std::vector<DatabasePages::Row> DatabasePages::LeafRows() const {
    std::set<int64_t> free;
    if (const auto first = Page(1)) {
        const auto* header = reinterpret_cast<const unsigned char*>(first->data());
        std::set<int64_t> trunks;
        for (int64_t trunk = be32(header + 32); trunk > 0 && trunk <= Count() && trunks.insert(trunk).second;) {
            const auto page = Page(trunk);
            if (!page)
                break;
            free.insert(trunk);
            const auto* p = reinterpret_cast<const unsigned char*>(page->data());
            const size_t leaves = std::min<size_t>(be32(p + 4), (kUsable - 8) / 4);
            for (size_t i = 0; i < leaves; ++i)
                free.insert(be32(p + 8 + 4 * i));
            trunk = be32(p);
        }
    }

    std::vector<Row> rows;
    for (int64_t number = 1; number <= Count(); ++number) {
        const auto page = free.count(number) ? std::nullopt : Page(number);
        if (!page)
            continue;
        const auto* p = reinterpret_cast<const unsigned char*>(page->data());
        const size_t header = number == 1 ? kFirstPageHeader : 0;
        if (p[header] != kTableLeaf)
            continue;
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
            std::set<int64_t> chain;
            for (int64_t next = overflowPointer ? be32(p + at + used + local) : 0; record.size() < payload;) {
                const auto overflow = next > 0 && chain.insert(next).second ? Page(next) : std::nullopt;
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
                rows.push_back({int64_t(rowid), std::move(*values)});
        }
    }
    return rows;
}
