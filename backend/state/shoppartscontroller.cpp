/*
 * Applies each change of the part table to the store first and to the in-memory hash second, both
 * under one mutex, so a refused write leaves the hash as it was. The names needed for the journal
 * are copied out under the lock. Journal entries and signals follow after unlocking, so a directly
 * connected slot may read the table again.
 */
#include "state/shoppartscontroller.h"

#include "state/plantable.h"
#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>

ShopPartsController::ShopPartsController(StorageDatabase &storage, SystemLogDatabase &journal)
    : m_journal(journal)
    , m_storage(storage.dbManager())
{ }

bool ShopPartsController::load(const QHash<QUuid, Model::ShopPart> &legacy)
{
    QMutexLocker locker(&m_mutex);
    m_loaded = PlanTable::load(m_storage, legacy, m_parts);
    if (!m_loaded)
        qWarning() << "Plan parts could not be loaded; changes are refused until they are";
    return m_loaded;
}

bool ShopPartsController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

bool ShopPartsController::contains(const QUuid &uid) const
{
    QMutexLocker locker(&m_mutex);
    return m_parts.contains(uid);
}

QHash<QUuid, Model::ShopPart> ShopPartsController::parts() const
{
    QMutexLocker locker(&m_mutex);
    return m_parts;
}

QUuid ShopPartsController::addParts(const Model::ShopPart &part)
{
    Model::ShopPart added = part;
    // The stored row, the hash key and the returned value all have to carry this same uid, hence
    // the copy of the argument.
    added.uid = QUuid::createUuid();
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded || !m_storage.add(added))
            return {};
        m_parts.insert(added.uid, added);
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлен объект '%1'")),
                        {added.name}, JournalScope::about(added.uid));
    emit partsAdded();
    return added.uid;
}

ChangeResult ShopPartsController::changeParts(const Model::ShopPart &part)
{
    QString oldName;
    {
        QMutexLocker locker(&m_mutex);
        // Looked up before m_loaded is tested: an unknown uid gives NotFound even while changes
        // are refused.
        const auto it = m_parts.find(part.uid);
        if (it == m_parts.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.change(part))
            return ChangeResult::Refused;
        // Read before the assignment overwrites the entry; the comparison below needs the old name
        // to tell a rename from another change.
        oldName = it->name;
        *it = part;
    }
    if (oldName == part.name) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменен объект '%1'")),
                {part.name}, JournalScope::about(part.uid));
    } else {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменен объект '%1' -> '%2'")),
                {oldName, part.name}, JournalScope::about(part.uid));
    }
    emit partsChanged();
    return ChangeResult::Done;
}

ChangeResult ShopPartsController::removeParts(const QUuid &uid)
{
    QString name;
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_parts.find(uid);
        if (it == m_parts.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.remove(uid))
            return ChangeResult::Refused;
        // Copied while the entry exists: erase invalidates the iterator, and the journal text
        // still needs the name.
        name = it->name;
        m_parts.erase(it);
    }
    m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удален объект '%1'")),
                        {name}, JournalScope::about(uid));
    emit partsRemoved();
    return ChangeResult::Done;
}
