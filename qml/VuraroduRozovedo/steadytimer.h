// QML's Timer on the steady clock: the same interval, running, repeat, triggered and
// start/stop/restart, but counted by a precise QTimer rather than by the animation clock,
// which a render loop lets fall behind and then jumps forward, so that a Timer synced to it can
// end a message's time at once. GUI thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class SteadyTimer
    : public QObject
    , public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool repeat READ repeats WRITE setRepeat NOTIFY repeatChanged)

public:
    explicit SteadyTimer(QObject *parent = nullptr);

    int interval() const { return m_interval; }
    // Negative intervals count as 0; a running count starts again.
    void setInterval(int interval);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool repeats() const { return m_repeat; }
    void setRepeat(bool repeat);

    Q_INVOKABLE void start() { setRunning(true); }
    Q_INVOKABLE void stop() { setRunning(false); }
    // Counts the interval anew from now, running or not.
    Q_INVOKABLE void restart();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void triggered();
    void intervalChanged();
    void runningChanged();
    void repeatChanged();

private:
    void fire();
    void apply();

    QTimer m_timer;
    int m_interval = 1000;
    bool m_running = false;
    bool m_repeat = false;
    // Bindings settle before the count starts, as QML's Timer waits for its component.
    bool m_complete = false;
};
