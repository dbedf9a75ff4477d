// Text keys to text values, keeping the order in which keys were first added.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Dictionary {
public:
    bool HasKey(const std::string& key) const;
    // The value of a key; empty text when absent.
    std::string Value(const std::string& key) const;
    std::string Lookup(const std::string& key, const std::string& defaultValue) const;
    void SetValue(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    void Clear();
    int Count() const { return int(m_entries.size()); }
    std::vector<std::string> Keys() const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

using DictionaryPtr = std::shared_ptr<Dictionary>;
