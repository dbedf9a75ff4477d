/*
 * Keeps text pairs in a vector in the order keys were first added, finding each key by a linear
 * scan for an exact match. SetValue overwrites a present key in place, so keys stay unique and an
 * updated key keeps its position.
 */
#include "platform/Dictionary.h"

#include <algorithm>

namespace {
template <class Entries>
auto findKey(Entries& entries, const std::string& key) {
    // The template takes both const and non-const vectors, giving an iterator SetValue and Remove
    // can write through.
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
}
} // namespace

bool Dictionary::HasKey(const std::string& key) const { return findKey(m_entries, key) != m_entries.end(); }

std::string Dictionary::Value(const std::string& key) const { return Lookup(key, {}); }

std::string Dictionary::Lookup(const std::string& key, const std::string& defaultValue) const {
    auto it = findKey(m_entries, key);
    return it == m_entries.end() ? defaultValue : it->second;
}

void Dictionary::SetValue(const std::string& key, const std::string& value) {
    auto it = findKey(m_entries, key);
    if (it == m_entries.end())
        m_entries.emplace_back(key, value);
    else
        it->second = value;
}

// An absent key leaves the dictionary unchanged; erasing keeps the order of the remaining keys.
void Dictionary::Remove(const std::string& key) {
    auto it = findKey(m_entries, key);
    if (it != m_entries.end())
        m_entries.erase(it);
}

void Dictionary::Clear() { m_entries.clear(); }

std::vector<std::string> Dictionary::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const auto& e : m_entries)
        keys.push_back(e.first);
    return keys;
}
