// The rows of a select, read in full when the select runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DatabaseField {
public:
    DatabaseField(std::string name, std::string value, bool isNull, int64_t integer, double real);
    std::string Name() const { return m_name; }
    // The stored bytes unchanged (binary safe); NULL reads empty.
    std::string StringValue() const { return m_value; }
    int64_t IntegerValue() const { return m_integer; }
    double DoubleValue() const { return m_real; }
    bool IsNull() const { return m_isNull; }

private:
    std::string m_name;
    std::string m_value;
    bool m_isNull;
    int64_t m_integer;
    double m_real;
};

class RecordSet {
public:
    struct Row {
        std::vector<std::string> values;
        std::vector<bool> nulls;
        std::vector<int64_t> integers;
        std::vector<double> reals;
    };
    RecordSet(std::vector<std::string> columns, std::vector<Row> rows);

    bool IsEOF() const { return m_index >= m_rows.size(); }
    void MoveNext();
    int RecordCount() const { return int(m_rows.size()); }
    int FieldCount() const { return int(m_columns.size()); }

    // The field of the current record by column name, letter case ignored; a name written with a
    // table prefix ("pi.name") is found by its column part. None when absent or past the end.
    std::shared_ptr<DatabaseField> Field(const std::string& name) const;
    // The 1-based number of the column that Field(name) reads, found once for a whole statement; 0
    // when there is none.
    int ColumnNumber(const std::string& name) const;
    // 1-based, as the framework numbers columns.
    std::shared_ptr<DatabaseField> IdxField(int index) const;

private:
    std::vector<std::string> m_columns;
    std::vector<Row> m_rows;
    size_t m_index = 0;
};

using RecordSetPtr = std::shared_ptr<RecordSet>;
