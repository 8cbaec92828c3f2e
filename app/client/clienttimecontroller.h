// The clock of the computer the client runs on, for the client's time screen: a clock that
// ticks each second, whether `timedatectl` is there, the local time information gathered in
// the background, and time, zone and NTP set through timedatectl. Programs run in tasks of a
// pool of this class's own, never of Qt's global pool, whose threads the window's painting
// waits for: a hung one holds neither the GUI thread nor the painting. Results are
// applied and signalled in the GUI thread, where the object lives.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <chrono>
#include <memory>

class CommandRunner;
class QThreadPool;

class ClientTimeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime time READ time NOTIFY timeChanged)
    Q_PROPERTY(QString timeString READ timeString NOTIFY timeStringChanged)
    Q_PROPERTY(QVariant timeInfo READ timeInfo NOTIFY timeInfoChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    // The time information is timedatectl's, not the stand-in the controller starts with.
    Q_PROPERTY(bool timeInfoReceived READ timeInfoReceived NOTIFY timeInfoChanged)

public:
    // Lets the availability check, started first, finish before a refresh reads it.
    static constexpr std::chrono::milliseconds RefreshDelay{500};
    static constexpr int TickIntervalMs = 1000;

    // Without a runner the programs of this machine run.
    explicit ClientTimeController(QObject *parent = nullptr,
                                  std::shared_ptr<CommandRunner> commands = {});
    ~ClientTimeController() override;

    QDateTime time() const { return m_time; }
    QString timeString() const;
    QVariant timeInfo() const { return m_timeInfo; }
    bool available() const { return m_available; }
    bool timeInfoReceived() const { return m_timeInfoReceived; }

    // Sets the time, the zone and NTP in the background; `callback`, when callable, is called
    // without arguments once the commands have all succeeded. When one failed, the others
    // still run and `setTimeFailed` follows instead.
    Q_INVOKABLE void setTime(const QDateTime &time, const QString &timezone, bool ntp,
                             const QJSValue &callback);
    // After the refresh delay: the clock from the system, and the map from timedatectl when
    // it is available; `timeInfoChanged` follows.
    Q_INVOKABLE void refreshTimeInfo();

    // The map before timedatectl has told anything: the local time, date and zone, the
    // whole-hour offset.
    static QVariantMap localTimeInfo(const QDateTime &now);

    // The pool the programs run in, shared by every controller; the application object owns
    // it, so a controller's destruction waits for none of its tasks.
    static QThreadPool *pool();

signals:
    void timeChanged();
    void timeStringChanged();
    void timeInfoChanged();
    void availableChanged();
    // What a `setTime` left undone, in words ("часовой пояс не установлен"), "; " between.
    void setTimeFailed(const QString &steps);

private:
    struct Host;

    void startRefresh();
    void tick();

    bool m_available = false;
    bool m_timeInfoReceived = false;
    // Shared with the tasks, which may outlive this object.
    const std::shared_ptr<Host> m_host;
    QVariant m_timeInfo;
    QDateTime m_time;
    QTimer m_tickTimer;
    // Script values stay in the GUI thread: tasks carry only their keys.
    QHash<quint64, QJSValue> m_callbacks;
    quint64 m_nextCallback = 0;
};
