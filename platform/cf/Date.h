// The framework's Date: a point in time as seconds since 1 January 1904 (local time) and its GMT offset.
#pragma once

class Date {
public:
    Date(); // now
    double TotalSeconds() const { return m_totalSeconds; }
    void SetTotalSeconds(double seconds) { m_totalSeconds = seconds; }
    double GMTOffset() const { return m_gmtOffsetHours; } // hours

private:
    double m_totalSeconds = 0;
    double m_gmtOffsetHours = 0;
};
