// The framework's Variant: one value of any of a few types, with its VarType code.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

class Variant {
public:
    // The framework's VarType codes of the types a Variant can hold here.
    enum Type {
        TypeNil = 0,
        TypeInt32 = 2,
        TypeInt64 = 3,
        TypeSingle = 4,
        TypeDouble = 5,
        TypeString = 8,
        TypeBoolean = 11
    };

    Variant() = default;
    Variant(int32_t v) : m_value(v) {}
    Variant(int64_t v) : m_value(v) {}
    Variant(float v) : m_value(v) {}
    Variant(double v) : m_value(v) {}
    Variant(bool v) : m_value(v) {}
    Variant(std::string v) : m_value(std::move(v)) {}
    Variant(const char* v) : m_value(std::string(v)) {}

    int VarType() const;
    bool IsNull() const { return m_value.index() == 0; }

    // Numbers convert between each other (a double becomes an integer by truncation); a text converts
    // through its leading number, a Boolean as 1 or 0, nothing as 0.
    double DoubleValue() const;
    int32_t Int32Value() const;
    int64_t Int64Value() const;
    std::string StringValue() const;

    bool operator==(const Variant& other) const { return m_value == other.m_value; }

private:
    std::variant<std::monostate, int32_t, int64_t, float, double, std::string, bool> m_value;
};
