// The connected server's clock for the status line and the server time screen: the time
// last received, advanced here once a second until the next one arrives, and the server's
// time zone, NTP switch and zone list; the server's date, time, zone and NTP are set through
// the communicator. GUI thread, like the communicator.
#pragma once

#include "model/timeinfo.h"

#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

class AbstractBackendCommunicator;

class ServerTimeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY timeStringChanged)
    Q_PROPERTY(QVariant timeInfo READ timeInfo NOTIFY timeInfoChanged)
    Q_PROPERTY(bool timeInfoReceived READ timeInfoReceived NOTIFY timeInfoChanged)

public:
    static constexpr int TickIntervalMs = 1000;

    // The communicator is not owned and must outlive the controller.
    explicit ServerTimeController(AbstractBackendCommunicator *communicator,
                                  QObject *parent = nullptr);

    // Invalid until the server's first time arrives.
    QDateTime time() const { return m_time; }
    // "HH:mm dd.MM.yyyy"; empty until the first time.
    QString timeString() const { return m_timeString; }
    // "time", "timezone", "ntp", "timezonesList".
    QVariant timeInfo() const { return m_timeInfo; }
    // Whether timeInfo is what the server told since the client connected, rather than the
    // stand-in it holds before (or kept from an earlier connection): only then is it the
    // server's state to save.
    bool timeInfoReceived() const { return m_timeInfoReceived; }

    // `callback` is called without arguments once the server has accepted the change,
    // `refused` once it refused it or did not answer in time.
    Q_INVOKABLE void setTime(const QDateTime &time, const QString &timezone, bool ntp,
                             const QJSValue &callback, const QJSValue &refused = QJSValue());
    // Asks the server; `timeInfoChanged` follows its answer.
    Q_INVOKABLE void refreshTimeInfo();

signals:
    void timeChanged();
    void timeStringChanged();
    void timeInfoChanged();

private:
    void onTimeReceived(const QDateTime &time);
    void onSystemTimeReceived(const Model::TimeInfo &info);
    void takeTimeInfo(const Model::TimeInfo &info, bool received);
    void tick();
    void updateTimeString();

    AbstractBackendCommunicator *const m_communicator;
    QDateTime m_time;
    QString m_timeString;
    QTimer m_timer;
    QVariant m_timeInfo;
    bool m_timeInfoReceived = false;
};
