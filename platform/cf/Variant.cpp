#include "platform/cf/Variant.h"

#include <cmath>
#include <limits>

#include "platform/Text.h"

namespace {
template <class I>
I truncate(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= double(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    if (d <= double(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    return I(d);
}
} // namespace

int Variant::VarType() const {
    switch (m_value.index()) {
    case 1:
        return TypeInt32;
    case 2:
        return TypeInt64;
    case 3:
        return TypeSingle;
    case 4:
        return TypeDouble;
    case 5:
        return TypeString;
    case 6:
        return TypeBoolean;
    default:
        return TypeNil;
    }
}

double Variant::DoubleValue() const {
    switch (m_value.index()) {
    case 1:
        return std::get<int32_t>(m_value);
    case 2:
        return double(std::get<int64_t>(m_value));
    case 3:
        return std::get<float>(m_value);
    case 4:
        return std::get<double>(m_value);
    case 5:
        return Val(std::get<std::string>(m_value));
    case 6:
        return std::get<bool>(m_value) ? 1 : 0;
    default:
        return 0;
    }
}

int64_t Variant::Int64Value() const {
    if (m_value.index() == 1)
        return std::get<int32_t>(m_value);
    if (m_value.index() == 2)
        return std::get<int64_t>(m_value);
    return truncate<int64_t>(DoubleValue());
}

int32_t Variant::Int32Value() const {
    if (m_value.index() == 1)
        return std::get<int32_t>(m_value);
    if (m_value.index() == 2)
        return int32_t(std::get<int64_t>(m_value)); // wraps, as the framework's integer conversion does
    return truncate<int32_t>(DoubleValue());
}

std::string Variant::StringValue() const {
    switch (m_value.index()) {
    case 1:
        return Str(int64_t(std::get<int32_t>(m_value)));
    case 2:
        return Str(std::get<int64_t>(m_value));
    case 3:
        return Str(double(std::get<float>(m_value)));
    case 4:
        return Str(std::get<double>(m_value));
    case 5:
        return std::get<std::string>(m_value);
    case 6:
        return std::get<bool>(m_value) ? "True" : "False";
    default:
        return {};
    }
}
