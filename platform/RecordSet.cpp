#include "platform/RecordSet.h"

#include "platform/Text.h"

namespace {
// The column part of a name: what follows its last ".", so "pi.name" and "name" meet.
std::string columnPart(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}
} // namespace

DatabaseField::DatabaseField(std::string name, std::string value, bool isNull, int64_t integer, double real)
    : m_name(std::move(name)), m_value(std::move(value)), m_isNull(isNull), m_integer(integer), m_real(real) {}

RecordSet::RecordSet(std::vector<std::string> columns, std::vector<Row> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

void RecordSet::MoveNext() {
    if (!IsEOF())
        ++m_index;
}

std::shared_ptr<DatabaseField> RecordSet::Field(const std::string& name) const {
    const int column = IsEOF() ? 0 : ColumnNumber(name);
    return column ? IdxField(column) : nullptr;
}

// A column whose whole name matches wins over one that matches by its column part only.
int RecordSet::ColumnNumber(const std::string& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (EqualsText(m_columns[i], name))
            return int(i) + 1;
    const std::string wanted = columnPart(name);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (EqualsText(columnPart(m_columns[i]), wanted))
            return int(i) + 1;
    return 0;
}

std::shared_ptr<DatabaseField> RecordSet::IdxField(int index) const {
    if (IsEOF() || index < 1 || size_t(index) > m_columns.size())
        return nullptr;
    const Row& row = m_rows[m_index];
    size_t c = size_t(index) - 1;
    if (c >= row.values.size())
        return nullptr;
    bool isNull = c < row.nulls.size() && row.nulls[c];
    int64_t integer = c < row.integers.size() ? row.integers[c] : 0;
    double real = c < row.reals.size() ? row.reals[c] : 0.0;
    return std::make_shared<DatabaseField>(m_columns[c], row.values[c], isNull, integer, real);
}
