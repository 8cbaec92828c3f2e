// How the 3D scene controllers learn which records of another controller still exist:
// a getter, called on any thread, that copies that controller's table and keeps its keys.
#pragma once

#include <QSet>
#include <QUuid>

#include <functional>

template<typename Controller, typename Table>
std::function<QSet<QUuid>()> existingUids(Controller &controller,
                                          Table (Controller::*table)() const)
{
    return [&controller, table] {
        const Table copy = (controller.*table)();
        return QSet<QUuid>(copy.keyBegin(), copy.keyEnd());
    };
}
