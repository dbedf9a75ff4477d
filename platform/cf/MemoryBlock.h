// The framework's MemoryBlock: a block of bytes with typed reads and writes in native byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class MemoryBlock {
public:
    explicit MemoryBlock(int size);
    // A block over memory that the framework did not allocate: its size is unknown (-1).
    static std::shared_ptr<MemoryBlock> FromAddress(void* address);

    int Size() const { return m_size; }
    // Grows or shrinks a block of known size, keeping the bytes that both sizes cover.
    void SetSize(int size);
    uint8_t* Data() { return m_external ? m_external : m_bytes.data(); }
    const uint8_t* Data() const { return m_external ? m_external : m_bytes.data(); }

    template <class T>
    T Read(int offset) const {
        T v;
        std::memcpy(&v, Data() + offset, sizeof v);
        return v;
    }
    template <class T>
    void Write(int offset, T v) {
        std::memcpy(Data() + offset, &v, sizeof v);
    }
    std::string StringValue(int offset, int length) const;
    // The bytes from the offset up to the first zero byte, or to the end of a block of known size.
    std::string CString(int offset) const;

private:
    MemoryBlock() = default;
    int m_size = 0;
    std::vector<uint8_t> m_bytes;
    uint8_t* m_external = nullptr;
};

using MemoryBlockPtr = std::shared_ptr<MemoryBlock>;
