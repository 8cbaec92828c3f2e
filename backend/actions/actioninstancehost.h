// What a running blueprint instance needs of the actions controller that owns it: the
// devices of its zones, the stored blueprints (nested actions) and the one device
// property queue of the server instance. The actions controller implements it; it is
// called in the controller's thread, from the instance's builds and runs.
#pragma once

#include "model/actionblueprint.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class ActionsDevicePropertyQueue;
class Clock;
class Device;
class SystemLogDatabase;

class ActionInstanceHost
{
public:
    virtual ~ActionInstanceHost();

    // Live devices whose zone is in the set, in the devices controller's order.
    virtual std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &zones) const = 0;
    // A copy of the stored blueprint, or an empty one (null uid, no nodes).
    virtual Model::ActionBlueprint blueprint(const QUuid &uid) const = 0;
    // Arbitrates every instance's device writes; null while there is none.
    virtual ActionsDevicePropertyQueue *propertyQueue() = 0;
    // The server's journal, which blueprints write entries to; null (the default) while
    // there is none, and the entries are then dropped.
    virtual SystemLogDatabase *systemLog() const;
    // The server's clock, which the time nodes read and their timers count on; the wall
    // clock by default.
    virtual const Clock &clock() const;

    // True the first time that `subject` (a node of the blueprint, say) is to be warned
    // about, false ever after: a fault of a stored blueprint is told once in the server's
    // log, not at every run, rebuild or instance of it. Any thread.
    bool firstWarning(const QUuid &blueprint, const QString &subject);

private:
    QMutex m_warningsMutex;
    QSet<QString> m_warned;
};
