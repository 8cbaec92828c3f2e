/*
 * Guards one in-memory copy of the settings with a mutex and changes it only once the store has
 * accepted the same value. The journal entry and the signal come after the mutex is released, so a
 * directly connected slot can call settings() without deadlocking.
 */
#include "state/settingscontroller.h"

#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>

SettingsController::SettingsController(StorageDatabase &storage, SystemLogDatabase &journal)
    : m_journal(journal)
    , m_storage(storage.dbManager())
{ }

bool SettingsController::load(const std::optional<Model::Settings> &legacy)
{
    QMutexLocker locker(&m_mutex);
    if (legacy) {
        m_settings = *legacy;
        m_loaded = m_storage.save(*legacy);
    } else {
        bool read = false;
        m_settings = m_storage.load(&read);
        // A store that reads but cannot be written counts as not loaded: settings() still returns
        // what was read, while changes are refused.
        m_loaded = read && m_storage.isWritable();
    }
    if (!m_loaded)
        qWarning() << "Settings could not be loaded; changes are refused until they are";
    return m_loaded;
}

bool SettingsController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

Model::Settings SettingsController::settings() const
{
    QMutexLocker locker(&m_mutex);
    return m_settings;
}

ChangeResult SettingsController::setSettings(const Model::Settings &settings)
{
    {
        QMutexLocker locker(&m_mutex);
        // Saved before the assignment below, so a refusal leaves memory unchanged.
        if (!m_loaded || !m_storage.save(settings))
            return ChangeResult::Refused;
        m_settings = settings;
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Сохранены настройки")),
                        {}, JournalScope::everyone());
    emit settingsChanged();
    return ChangeResult::Done;
}
