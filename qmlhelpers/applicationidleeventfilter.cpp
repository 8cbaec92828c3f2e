#include "qmlhelpers/applicationidleeventfilter.h"

#include <QEvent>

#include <algorithm>

ApplicationIdleEventFilter::ApplicationIdleEventFilter(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(false);
    // A coarse timer may fire a few per cent early: the display would go off before its time.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ApplicationIdleEventFilter::onTimeout);
}

void ApplicationIdleEventFilter::restartFromFirst()
{
    m_current = 0;
    if (!m_entries.isEmpty())
        m_timer.start(m_entries.constFirst().interval);
}

void ApplicationIdleEventFilter::setTimeout(const QString &id, int interval)
{
    m_entries.removeIf([&id](const IdleTimeout &entry) { return entry.id == id; });
    m_entries.append({id, interval});
    std::sort(m_entries.begin(), m_entries.end(),
              [](const IdleTimeout &a, const IdleTimeout &b) { return a.interval < b.interval; });
    restartFromFirst();
}

void ApplicationIdleEventFilter::removeTimeout(const QString &id)
{
    m_entries.removeIf([&id](const IdleTimeout &entry) { return entry.id == id; });
    restartFromFirst();
}

void ApplicationIdleEventFilter::setDisplayDark(bool dark)
{
    if (dark == m_displayDark)
        return;
    m_displayDark = dark;
    emit displayDarkChanged();
}

bool ApplicationIdleEventFilter::eventFilter(QObject *, QEvent *event)
{
    bool press = false;
    bool end = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        press = true;
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        end = true;
        break;
    case QEvent::MouseMove:
    case QEvent::TouchUpdate:
        break;
    default:
        return false;
    }
    // A move lights the display but leaves the next press to be the wake: a touch panel
    // seen as a pointer moves it there before it presses. A touch the window does not take
    // comes again as mouse events: those of the waking touch are consumed too, up to its end.
    bool consume = m_swallowing;
    if (m_displayDark && press) {
        consume = true;
        m_swallowing = true;
        setDisplayDark(false);
    } else if (m_swallowing && end) {
        m_swallowing = false;
    }
    emit active();
    restartFromFirst();
    return consume;
}

void ApplicationIdleEventFilter::onTimeout()
{
    if (m_current >= m_entries.size())
        return;
    const QString id = m_entries.at(m_current).id;
    emit idle(id);
    // A receiver may have added or removed entries (and restarted the sequence): whatever
    // position it left, the next one is taken from there and never from past the end.
    if (m_current >= m_entries.size())
        return;
    ++m_current;
    if (m_current < m_entries.size())
        m_timer.start(m_entries.at(m_current).interval);
}
