#include "devices/jstimers.h"

#include "model/timerinterval.h"

#include <QTimer>

#include <algorithm>

JsTimers::JsTimers(QObject *parent)
    : QObject(parent)
{ }

JsTimers::~JsTimers()
{
    while (!timers.empty())
        discard(timers.begin()->first);
}

qint64 JsTimers::setInterval(const QJSValue &callback, int interval)
{
    return start(callback, interval, false);
}

qint64 JsTimers::setTimeout(const QJSValue &callback, int interval)
{
    return start(callback, interval, true);
}

void JsTimers::clearInterval(qint64 id)
{
    discard(id);
}

void JsTimers::clearTimeout(qint64 id)
{
    discard(id);
}

void JsTimers::discard(qint64 id)
{
    const auto found = timers.find(id);
    if (found == timers.end())
        return;
    // A timer may be cleared from its own callback, inside its own signal: it stops and
    // loses its callback now and is deleted once that signal has returned.
    QTimer *timer = found->second.release();
    timers.erase(found);
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
}

qint64 JsTimers::start(const QJSValue &callback, int interval, bool singleShot)
{
    if (!callback.isCallable())
        return -1;
    const qint64 id = nextId++;
    auto timer = std::make_unique<QTimer>();
    // A repeating timer below the floor would run its script at every pass of the event
    // loop; a single shot of 0 is the usual "as soon as possible" and stays.
    timer->setInterval(singleShot ? std::max(interval, 0) : Model::boundedTimerMs(interval));
    timer->setSingleShot(singleShot);
    if (singleShot) {
        connect(timer.get(), &QTimer::timeout, this, [this, id, callback] {
            QJSValue(callback).call();
            // Looked up again: the callback may have cleared it already.
            discard(id);
        });
    } else {
        connect(
                timer.get(), &QTimer::timeout, timer.get(),
                [callback] { QJSValue(callback).call(); }, Qt::DirectConnection);
    }
    timer->start();
    timers.emplace(id, std::move(timer));
    return id;
}
