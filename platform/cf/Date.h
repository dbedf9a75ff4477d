// The framework's Date: a point in time as seconds since 1 January 1904 (local time) and its GMT offset.
#pragma once

class Date {
public:
    // Seconds from 1 January 1904 to 1 January 1970.
    static constexpr double kSeconds1904To1970 = 2082844800.0;

    Date(); // now
    // The instant `posixSeconds` (seconds since 1970-01-01 00:00:00 UTC), told in the local zone.
    explicit Date(double posixSeconds);
    double TotalSeconds() const { return m_totalSeconds; }
    void SetTotalSeconds(double seconds) { m_totalSeconds = seconds; }
    double GMTOffset() const { return m_gmtOffsetHours; } // hours
    // Tells the same instant in another zone: the total seconds move with the offset.
    void SetGMTOffset(double hours);

private:
    double m_totalSeconds = 0;
    double m_gmtOffsetHours = 0;
};
