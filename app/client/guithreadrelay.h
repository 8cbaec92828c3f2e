// Carries results of pool tasks back to an object of the GUI thread. The object detaches
// the relay when it is destroyed; a result posted after that is dropped, and one posted
// before is removed with the object's pending events. Shared by the object and its tasks.
#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <utility>

class GuiThreadRelay
{
public:
    explicit GuiThreadRelay(QObject *receiver)
        : m_receiver(receiver)
    { }

    // Called from the receiver's destructor, before its QObject part goes.
    void detach()
    {
        QMutexLocker locker(&m_mutex);
        m_receiver = nullptr;
    }

    // Runs `function` in the receiver's thread, unless the receiver is gone by then.
    template<typename Function>
    void post(Function &&function)
    {
        QMutexLocker locker(&m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(m_receiver, std::forward<Function>(function),
                                      Qt::QueuedConnection);
    }

private:
    QMutex m_mutex;
    QObject *m_receiver;
};
