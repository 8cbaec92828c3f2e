// The server's settings record (power table and radio settings), in memory and in the
// configuration store. Owned by the backend state and built in the server instance's
// thread; every operation may be called from any thread.
#pragma once

#include "model/settings.h"
#include "state/changeresult.h"
#include "storage/settingsstorage.h"

#include <QMutex>
#include <QObject>

#include <optional>

class StorageDatabase;
class SystemLogDatabase;

class SettingsController : public QObject
{
    Q_OBJECT

public:
    SettingsController(StorageDatabase &storage, SystemLogDatabase &journal);

    // Once at start: settings handed over from a legacy project replace the stored ones;
    // without them the stored settings are read. False when the store could not be read
    // (or the handed-over settings not written): changes are then refused until a later
    // load succeeds, so that nothing unread is written over.
    bool load(const std::optional<Model::Settings> &legacy);
    bool isLoaded() const;

    Model::Settings settings() const;
    // Replaces the settings as a whole, also when they equal the current ones; journalled
    // and announced. Refused (nothing kept) when the store refuses them.
    ChangeResult setSettings(const Model::Settings &settings);

signals:
    void settingsChanged() const;

private:
    mutable QMutex m_mutex;
    SystemLogDatabase &m_journal;
    SettingsStorage m_storage;
    Model::Settings m_settings;
    bool m_loaded = false;
};
