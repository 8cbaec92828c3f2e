// Arbitrates the device writes of all running blueprint instances of a server instance:
// per property, device and mode the writers are kept in the order of their first write
// and only the first one's value reaches the device, and only while the device is in
// that mode; foreign writes of a held property are corrected, a mode change re-applies
// the new mode's values, and output-mode requests decide device modes in the same order.
// Lives in the actions controller's thread; write, release, writeMode and releaseMode
// may be called from any thread. Device writes and mode changes run after the mutex is
// released.
#pragma once

#include "model/devicestate.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <vector>

class ActionNode;
class Device;
class DevicesControllerBase;

class ActionsDevicePropertyQueue : public QObject
{
    Q_OBJECT

public:
    struct Writer
    {
        ActionNode *node = nullptr; // identity only
        QVariant value;
    };

    // The writers of one property of one device, per mode.
    struct Entry
    {
        std::vector<Writer> manualWriters;
        std::vector<Writer> automaticWriters;

        std::vector<Writer> &list(int mode) { return mode != 0 ? manualWriters : automaticWriters; }
        // Records the writer's value; true when it is the effective writer of that mode.
        bool set(int mode, const Writer &writer);
    };

    struct ModeRequest
    {
        ActionNode *node = nullptr; // identity only
        int mode = 0; // 1 manual, anything else automatic
    };

    struct PendingWrite
    {
        QVariant value;
        QByteArray name;
        Device *device = nullptr;
    };
    // Room for the writes of one output to a zone without a heap allocation per run.
    using PendingWrites = QVarLengthArray<PendingWrite, 16>;

    struct PendingMode
    {
        Device *device = nullptr;
        bool manual = false;
    };
    using PendingModes = QVarLengthArray<PendingMode, 16>;

    // Follows the controller's mode updates; a null controller is allowed.
    ActionsDevicePropertyQueue(DevicesControllerBase *devicesController, QObject *parent = nullptr);
    ~ActionsDevicePropertyQueue() override;

    void write(const QByteArray &name, const std::vector<Device *> &devices, ActionNode *node,
               int mode, const QVariant &value);
    void release(const QByteArray &name, const std::vector<Device *> &devices, ActionNode *node,
                 int mode);
    void writeMode(const std::vector<Device *> &devices, ActionNode *node, int mode);
    void releaseMode(const std::vector<Device *> &devices, ActionNode *node);

public slots:
    void onModesChanged(const std::vector<Model::DeviceMode> &modes);
    void onStatePropertyWritten(Device *device, const QString &name, const QVariant &value);

private:
    static bool applyToDevice(Device *device, const QByteArray &name, const QVariant &value);
    static bool modeMatches(const Device *device, int mode);
    static void applyAll(const PendingWrites &writes);
    static void applyModes(const PendingModes &modes);

    QMutex mutex;
    DevicesControllerBase *devicesController;
    QHash<QByteArray, QHash<Device *, Entry>> propertyWriters;
    QHash<Device *, std::vector<ModeRequest>> modeRequests;
};
