#include "platform/cf/Date.h"

#include <chrono>
#include <cmath>
#include <ctime>

Date::Date() : Date(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) {}

Date::Date(double posixSeconds) {
    const auto t = std::time_t(std::floor(posixSeconds));
    std::tm local{};
    ::localtime_r(&t, &local);
    m_gmtOffsetHours = double(local.tm_gmtoff) / 3600.0;
    m_totalSeconds = posixSeconds + double(local.tm_gmtoff) + kSeconds1904To1970;
}

void Date::SetGMTOffset(double hours) {
    m_totalSeconds += (hours - m_gmtOffsetHours) * 3600.0;
    m_gmtOffsetHours = hours;
}
