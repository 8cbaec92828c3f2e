// The "input" node: reads one named state property and the manual-mode flag of every
// device of the instance's zones as two lists, and can start a run of the instance 20 ms
// after the last of a burst of writes or mode changes. Lives in its instance's thread.
#pragma once

#include "actions/actionzonereadingnode.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>


class Device;

class ActionInputNode : public ActionZoneReadingNode
{
    Q_OBJECT

public:
    explicit ActionInputNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

    void postInit() override;

protected:
    void evaluate() override;
    void refreshOutputs() override;

private:
    // Empty: every device counts.
    QSet<QUuid> zoneFilter();
    void updateValuesOutput();
    void updateManualOutput();
    void onStatePropertyWritten(Device *device, const QString &name);

    QString propertyName;
};
