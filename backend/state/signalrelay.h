// Calls a function whenever a signal it is connected to by name arrives: the server
// state's link to signals of objects from libraries above it, whose headers it cannot
// include. Lives in the thread of its parent, where the function runs.
#pragma once

#include <QMetaMethod>
#include <QObject>

#include <functional>

class SignalRelay final : public QObject
{
    Q_OBJECT

public:
    SignalRelay(std::function<void()> function, QObject *parent)
        : QObject(parent)
        , m_function(std::move(function))
    { }

    // False when the sender has no such signal (the signature as for SIGNAL(), without
    // the macro: "activeActionsUpdated()").
    bool follow(QObject *sender, const char *signature)
    {
        const int index = sender->metaObject()->indexOfSignal(signature);
        if (index < 0)
            return false;
        return bool(connect(sender, sender->metaObject()->method(index), this,
                            staticMetaObject.method(staticMetaObject.indexOfSlot("relay()"))));
    }

public slots:
    void relay() { m_function(); }

private:
    std::function<void()> m_function;
};
