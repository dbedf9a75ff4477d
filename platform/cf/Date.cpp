#include "platform/cf/Date.h"

#include <chrono>
#include <ctime>

namespace {
// Seconds from 1 January 1904 to 1 January 1970.
constexpr double kSeconds1904To1970 = 2082844800.0;
} // namespace

Date::Date() {
    using namespace std::chrono;
    double now = duration<double>(system_clock::now().time_since_epoch()).count();
    std::time_t t = std::time_t(now);
    std::tm local{};
    ::localtime_r(&t, &local);
    m_gmtOffsetHours = double(local.tm_gmtoff) / 3600.0;
    m_totalSeconds = now + double(local.tm_gmtoff) + kSeconds1904To1970;
}
