// Deleter for shared pointers to objects that must die in their own thread (device
// objects in their engine's thread, network managers in theirs): deleted at once when
// the last holder lets go in that thread, handed to deleteLater there otherwise.
#pragma once

#include <QObject>
#include <QThread>

inline void deleteInOwnThread(QObject *object)
{
    if (!object)
        return;
    // A thread that has finished never runs its deferred deletions again, so its objects
    // would leak; nobody can still be using them there.
    QThread *owner = object->thread();
    if (!owner || owner == QThread::currentThread() || owner->isFinished())
        delete object;
    else
        object->deleteLater();
}
