#include "actions/suncalculator.h"

#include <QDateTime>

#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.141592653589793;
constexpr double julian2000 = 2451545;
constexpr double daysPerCentury = 36525;
// cos(90.833°): the sun's upper limb on the horizon, with refraction.
constexpr double officialCosZenith = -0.01453808050249674;

double radians(double degrees)
{
    return degrees * pi / 180;
}

double degrees(double radians)
{
    return radians * 180 / pi;
}

double sinDeg(double x)
{
    return std::sin(radians(x));
}

double cosDeg(double x)
{
    return std::cos(radians(x));
}

double tanDeg(double x)
{
    return std::tan(radians(x));
}

double meanLongitude(double t)
{
    return std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360);
}

double meanAnomaly(double t)
{
    return 357.52911 + t * (35999.05029 - 0.0001537 * t);
}

double eccentricity(double t)
{
    return 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
}

double omega(double t)
{
    return 125.04 - 1934.136 * t;
}

double obliquity(double t)
{
    const double mean = 23 + (26 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60) / 60;
    return mean + 0.00256 * cosDeg(omega(t));
}

// Radians; NaN when the sun stays on one side of the zenith angle all day.
double hourAngle(double latitude, double declination, double cosZenith)
{
    const double argument = cosZenith / (cosDeg(latitude) * cosDeg(declination))
                            - tanDeg(latitude) * tanDeg(declination);
    if (!(argument >= -1 && argument <= 1))
        return std::numeric_limits<double>::quiet_NaN();
    return std::acos(argument);
}

bool validOffset(double offset)
{
    return offset >= -12 && offset <= 14;
}

} // namespace

SunCalculator::SunCalculator(double latitude, double longitude, double utcOffset)
    : latitude(latitude)
    , longitude(longitude)
    , utcOffset(utcOffset)
{ }

SunCalculator::SunCalculator(double latitude, double longitude, int utcOffset)
    : SunCalculator(latitude, longitude, double(utcOffset))
{ }

void SunCalculator::setPosition(double latitude, double longitude, double utcOffset)
{
    this->latitude = latitude;
    this->longitude = longitude;
    setUtcOffset(utcOffset);
}

void SunCalculator::setPosition(double latitude, double longitude, int utcOffset)
{
    setPosition(latitude, longitude, double(utcOffset));
}

void SunCalculator::setUtcOffset(double utcOffset)
{
    this->utcOffset = validOffset(utcOffset) ? utcOffset : 0;
}

void SunCalculator::setUtcOffset(int utcOffset)
{
    setUtcOffset(double(utcOffset));
}

void SunCalculator::julianDay(int year, int month, int day)
{
    this->year = year;
    this->month = month;
    this->day = day;
    int yr = year;
    int mo = month;
    if (mo <= 2) {
        yr -= 1;
        mo += 12;
    }
    const int a = yr / 100;
    const int q = yr / 400;
    const int b = 2 - a + q;
    julianDate = std::floor(365.25 * (yr + 4716)) + std::floor(30.6001 * (mo + 1)) + day + b
                 - 1524.5;
}

double SunCalculator::sunDeclination(double t)
{
    const double m = meanAnomaly(t);
    const double centre = sinDeg(m) * (1.914602 - t * (0.004817 + 0.000014 * t))
                          + sinDeg(2 * m) * (0.019993 - 0.000101 * t) + sinDeg(3 * m) * 0.000289;
    const double apparent = meanLongitude(t) + centre - 0.00569 - 0.00478 * sinDeg(omega(t));
    return degrees(std::asin(sinDeg(obliquity(t)) * sinDeg(apparent)));
}

double SunCalculator::equationOfTime(double t)
{
    const double l0 = meanLongitude(t);
    const double e = eccentricity(t);
    const double m = meanAnomaly(t);
    double y = tanDeg(obliquity(t) / 2);
    y *= y;
    return 4
           * degrees(y * sinDeg(2 * l0) - 2 * e * sinDeg(m)
                     + 4 * e * y * sinDeg(m) * cosDeg(2 * l0) - 0.5 * y * y * sinDeg(4 * l0)
                     - 1.25 * e * e * sinDeg(2 * m));
}

double SunCalculator::eventUtc(double cosZenith, bool rising) const
{
    const auto eventTime = [&](double t) {
        double h = hourAngle(latitude, sunDeclination(t), cosZenith);
        if (!rising)
            h = -h;
        return 720 - 4 * (longitude + degrees(h)) - equationOfTime(t);
    };
    const double t0 = (julianDate - julian2000) / daysPerCentury;
    const double first = eventTime(t0);
    const double t1 = ((t0 * daysPerCentury + julian2000) + first / 1440 - julian2000)
                      / daysPerCentury;
    return eventTime(t1);
}

double SunCalculator::sunriseUtc(double zenith) const
{
    return eventUtc(std::cos(zenith * pi / 180), true);
}

double SunCalculator::sunsetUtc(double zenith) const
{
    return eventUtc(std::cos(zenith * pi / 180), false);
}

double SunCalculator::officialSunrise() const
{
    return eventUtc(officialCosZenith, true) + 60 * utcOffset;
}

double SunCalculator::officialSunset() const
{
    return eventUtc(officialCosZenith, false) + 60 * utcOffset;
}

double SunCalculator::civilSunrise() const
{
    return sunriseUtc(96) + 60 * utcOffset;
}

double SunCalculator::civilSunset() const
{
    return sunsetUtc(96) + 60 * utcOffset;
}

double SunCalculator::nauticalSunrise() const
{
    return sunriseUtc(102) + 60 * utcOffset;
}

double SunCalculator::nauticalSunset() const
{
    return sunsetUtc(102) + 60 * utcOffset;
}

double SunCalculator::astronomicalSunrise() const
{
    return sunriseUtc(108) + 60 * utcOffset;
}

double SunCalculator::astronomicalSunset() const
{
    return sunsetUtc(108) + 60 * utcOffset;
}

int SunCalculator::moonPhase(int unixSeconds)
{
    // 614100 s after the epoch lies near a new moon; 2551443 s is one synodic month.
    const int phase = int((qint64(unixSeconds) - 614100) % 2551443);
    const int day = phase / 86400 + 1;
    return day == 30 ? 0 : day;
}

int SunCalculator::moonPhase()
{
    return moonPhase(int(QDateTime::currentSecsSinceEpoch()));
}
