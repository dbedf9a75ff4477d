#include "platform/cf/MemoryBlock.h"

MemoryBlock::MemoryBlock(int size) : m_size(size < 0 ? 0 : size), m_bytes(size_t(m_size), 0) {}

std::shared_ptr<MemoryBlock> MemoryBlock::FromAddress(void* address) {
    std::shared_ptr<MemoryBlock> block(new MemoryBlock());
    block->m_size = -1;
    block->m_external = static_cast<uint8_t*>(address);
    return block;
}

void MemoryBlock::SetSize(int size) {
    if (m_external || size < 0)
        return;
    m_bytes.resize(size_t(size), 0);
    m_size = size;
}

std::string MemoryBlock::StringValue(int offset, int length) const {
    return std::string(reinterpret_cast<const char*>(Data()) + offset, size_t(length));
}

std::string MemoryBlock::CString(int offset) const {
    const char* start = reinterpret_cast<const char*>(Data()) + offset;
    if (m_size < 0)
        return std::string(start);
    size_t n = 0;
    while (offset + int(n) < m_size && start[n] != 0)
        ++n;
    return std::string(start, n);
}
