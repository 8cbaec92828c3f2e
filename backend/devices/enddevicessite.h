// What the end devices controller needs of the server instance around it: the radio
// settings (read once at load, and written back once the legacy gateway rows have become
// gateway records) and the zones (to remove devices whose zone is gone). The server's
// state implements it; called from the server instance's thread.
#pragma once

#include "model/settings.h"

#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

class EndDevicesSite : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual Model::Settings radioSettings() const = 0;
    // True when the settings were stored.
    virtual bool storeRadioSettings(const Model::Settings &settings) = 0;
    // The uids of the existing zones; nothing while the zones have not loaded
    // successfully, so that no device is removed on a failed zone load.
    virtual std::optional<QSet<QUuid>> zoneUids() const = 0;

signals:
    // After zones were removed.
    void zonesRemoved();
};
