// setInterval, setTimeout, clearInterval and clearTimeout for scripts, with numeric ids
// that are never reused (-1 is never an id). Lives and fires in its owner's thread.
#pragma once

#include <QJSValue>
#include <QObject>

#include <map>
#include <memory>

class QTimer;

class JsTimers : public QObject
{
    Q_OBJECT

public:
    explicit JsTimers(QObject *parent = nullptr);
    ~JsTimers() override;

    // -1, creating nothing, when callback is not callable. Script errors of the
    // callback are dropped; an interval keeps running, at least 10 ms apart.
    Q_INVOKABLE qint64 setInterval(const QJSValue &callback, int interval);
    Q_INVOKABLE qint64 setTimeout(const QJSValue &callback, int interval);
    // Either clears either kind; an unknown id does nothing.
    Q_INVOKABLE void clearInterval(qint64 id);
    Q_INVOKABLE void clearTimeout(qint64 id);

private:
    qint64 start(const QJSValue &callback, int interval, bool singleShot);
    void discard(qint64 id);

    qint64 nextId = 0;
    std::map<qint64, std::unique_ptr<QTimer>> timers;
};
