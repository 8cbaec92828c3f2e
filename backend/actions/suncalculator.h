// Local times of sunrise, sunset and the three twilights for a date and a place, by the
// low-accuracy solar equations of Meeus in the NOAA calculator's form, refined in two
// passes; also a counter of the day of the lunar cycle. A plain value, usable on any
// thread.
#pragma once

class SunCalculator
{
public:
    SunCalculator() = default;
    // Stored unchecked.
    SunCalculator(double latitude, double longitude, double utcOffset);
    SunCalculator(double latitude, double longitude, int utcOffset);

    // An offset outside -12 to 14 hours (or NaN) is taken as 0.
    void setPosition(double latitude, double longitude, double utcOffset);
    void setPosition(double latitude, double longitude, int utcOffset);
    void setUtcOffset(double utcOffset);
    void setUtcOffset(int utcOffset);
    // Sets the date: the Julian day of its 0 h UT.
    void julianDay(int year, int month, int day);

    // Minutes after midnight; NaN when the sun does not reach the zenith angle that day.
    // The local forms add the UTC offset and are not reduced to one day.
    double sunriseUtc(double zenith) const;
    double sunsetUtc(double zenith) const;
    double officialSunrise() const;
    double officialSunset() const;
    double civilSunrise() const;
    double civilSunset() const;
    double nauticalSunrise() const;
    double nauticalSunset() const;
    double astronomicalSunrise() const;
    double astronomicalSunset() const;

    static double sunDeclination(double t);
    static double equationOfTime(double t);

    // Day of the lunar cycle, 0 to 29, for a Unix time in seconds (from 614100 on).
    static int moonPhase(int unixSeconds);
    static int moonPhase();

    double latitude = 0;
    double longitude = 0;
    double julianDate = 0;
    double utcOffset = 0;
    int year = 0;
    int month = 0;
    int day = 0;

private:
    double eventUtc(double cosZenith, bool rising) const;
};
