// The "output" node: hands one value, under one device property name chosen in the
// editor, to the device property queue for every device of the instance's zones whose
// type declares that property writable, and withdraws it when destroyed. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

class Device;

class ActionOutputNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionOutputNode(ActionInstance *instance);
    ~ActionOutputNode() override;

    static Model::NodeDescription nodeDescription();

    // Fixes the property name, the zone filter and the devices for this build.
    void postInit() override;

protected:
    void evaluate() override;

private:
    std::vector<std::shared_ptr<Device>> selectDevices() const;

    QString propertyName;
    QSet<QUuid> zoneFilterSet;
    std::vector<std::shared_ptr<Device>> devices;
    // What every run hands to the queue, made once per build: no temporaries per run.
    QByteArray propertyKey; // propertyName in UTF-8
    std::vector<Device *> targets; // devices, unowned
};
