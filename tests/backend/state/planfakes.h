// Stand-ins for the buttons and indicators controllers in the 3D scene tests: a table
// whose keys are the existing uids, and the change signal the scene controllers follow.
// Used on the test's thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>

class FakeButtons : public QObject
{
    Q_OBJECT

public:
    QHash<QUuid, int> buttons() const { return table; }
    QHash<QUuid, int> table;

signals:
    void buttonsUpdated();
};

class FakeIndicators : public QObject
{
    Q_OBJECT

public:
    QHash<QUuid, int> indicators() const { return table; }
    QHash<QUuid, int> table;

signals:
    void indicatorsUpdated();
};
