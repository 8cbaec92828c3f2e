// Runs part of a test in a chosen local time zone: sets TZ for the process while the
// object lives and restores the zone the test started in afterwards. Only for tests that
// do not run other threads reading local time meanwhile.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <time.h>

class LocalZone
{
public:
    explicit LocalZone(const QByteArray &zone)
        : previous(qgetenv("TZ"))
        , hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    QByteArray previous;
    bool hadZone;
};
