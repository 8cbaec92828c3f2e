// An incubation controller for a QML engine that creates objects asynchronously: lets
// the engine incubate for at most 30 ms every 50 ms and reports when nothing is left to
// create. Lives in the engine's thread.
#pragma once

#include <QObject>
#include <QQmlIncubationController>

class DevicesIncubationController : public QObject, public QQmlIncubationController
{
    Q_OBJECT

public:
    DevicesIncubationController();

signals:
    void incubated() const;

protected:
    void timerEvent(QTimerEvent *event) override;
    void incubatingObjectCountChanged(int count) override;
};
