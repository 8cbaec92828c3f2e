/*
 * Keeps image items in a hash by uid and in step with two stores: table rows and picture files. A
 * load fills the hash, and until one succeeds m_loaded makes every change refused. A change goes
 * to the stores first and to the hash only once the row is accepted, so a refusal leaves memory as
 * it was. Picture bytes stay on disk and are read when a single item is asked for.
 */
#include "state/imageitemscontroller.h"

#include "state/shoppartscontroller.h"
#include "storage/atomicfile.h"
#include "storage/filemanager.h"
#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>

ImageItemsController::ImageItemsController(ShopPartsController &shopParts,
                                           StorageDatabase &storage, SystemLogDatabase &journal,
                                           const QString &backendFolder, QObject *parent)
    : QObject(parent)
    , m_shopParts(shopParts)
    , m_journal(journal)
    , m_storage(storage.dbManager())
    , m_folder(backendFolder + QDir::separator() + QStringLiteral("imagelayers"))
{
    m_storage.createOrUpgrade();
    if (!m_folder.exists() && !m_folder.mkpath(QStringLiteral(".")))
        qWarning() << "Could not create the image folder" << m_folder.path();
    // When the signal comes from another thread, the default connection queues the cleanup to this
    // object's thread; from the same thread it runs inside the emit.
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &ImageItemsController::cleanupDanglingImageItems);
}

QString ImageItemsController::imageFileName(const Model::ImageItem &item)
{
    // The name needs both the uid and the picture's format, so an item whose picture was already
    // reset gets an empty name.
    if (item.uid.isNull() || !item.image)
        return {};
    return Model::imageFileName(item.uid, item.image->format);
}

bool ImageItemsController::load(const QHash<QUuid, Model::ImageItem> &legacy,
                                bool legacyDocumentsAside)
{
    bool handedOver = true;
    {
        QMutexLocker locker(&m_mutex);
        // Starting empty lets a later load replace what an earlier one left.
        m_entries.clear();
        bool read = false;
        for (const ImageItemsStorage::Row &row : m_storage.load(&read))
            m_entries.insert(row.first.uid, {row.first, row.second});
        // A store that can be read but not written counts as not loaded: its items can still be
        // listed, but changes are refused.
        bool loaded = read && m_storage.isWritable();
        for (const Model::ImageItem &item : legacy) {
            // Taken over at an earlier start whose hand-over did not complete.
            if (m_entries.contains(item.uid))
                continue;
            const std::optional<QString> file = takeOverLegacyPicture(item.uid);
            if (!file) {
                // This is kept apart from `loaded`: a picture that cannot be taken over makes the
                // load return false and spares the stray files, yet changes are still accepted.
                handedOver = false;
                continue;
            }
            if (file->isEmpty())
                continue;
            // One refused item does not stop the loop. The others are still stored, and a later
            // load skips those by their uid and tries only the rest.
            if (!m_storage.add(item, *file)) {
                loaded = false;
                continue;
            }
            m_entries.insert(item.uid, {item, *file});
        }
        m_loaded = loaded;
        if (!m_loaded)
            qWarning() << "Image items could not be loaded; changes to them are refused";
    }
    // Runs after the block because it locks m_mutex itself, and a QMutex locked twice by one
    // thread deadlocks. It also needs m_loaded set, or it would remove nothing.
    cleanupDanglingImageItems();
    // Without the stored items every picture would look stray, and a legacy picture that
    // could not be taken over is still the only copy of it. Documents kept aside may name
    // pictures that no stored item owns: whoever restores them needs those.
    if (isLoaded() && handedOver && !legacyDocumentsAside)
        removeStrayFiles();
    else if (legacyDocumentsAside)
        qInfo() << "Legacy documents are kept aside: no picture is removed as stray";
    return isLoaded() && handedOver;
}

std::optional<QString> ImageItemsController::takeOverLegacyPicture(const QUuid &uid)
{
    // The wildcard accepts any suffix, so one uid may give several files, such as "{uid}.png" and
    // "{uid}.BMP".
    const std::vector<QString> files = FileManager::findFiles(
            m_folder, {uid.toString(QUuid::WithBraces) + QStringLiteral(".*")});
    if (files.empty())
        return QString(); // no picture to take over: the item is left out
    // Only a plain picture name in the folder itself is ever stored as a file name.
    const auto plain = std::find_if(files.begin(), files.end(), &Model::isImageFileName);
    // A name that is already plain wins, and other files of the same uid are neither renamed nor
    // removed here.
    if (plain != files.end())
        return *plain;
    // Older programs wrote the suffix as it came, "PNG" as well as "png".
    for (const QString &file : files) {
        // Only the part from the last dot is lowered: "{uid}.PNG" splits into "{uid}" and ".PNG"
        // and becomes "{uid}.png". The pattern above guarantees a dot.
        const qsizetype dot = file.lastIndexOf(u'.');
        const QString lowered = file.left(dot) + file.mid(dot).toLower();
        if (!Model::isImageFileName(lowered))
            continue;
        // QDir does not rename onto an existing file, so nothing is overwritten; after a failure
        // the next file gets its turn.
        if (m_folder.rename(file, lowered))
            return lowered;
        qWarning() << "Could not rename the picture" << m_folder.filePath(file) << "to" << lowered;
    }
    qWarning().noquote() << QStringLiteral("The picture of image item %1 could not be taken over "
                                           "and is left in place: %2")
                                    .arg(uid.toString(), QStringList(files.begin(), files.end())
                                                                 .join(QStringLiteral(", ")));
    return std::nullopt;
}

bool ImageItemsController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

QUuid ImageItemsController::addImageItem(const Model::ImageItem &item)
{
    Model::ImageItem added = item;
    added.uid = QUuid::createUuid();
    {
        // The lock spans the file write and the insert. Otherwise removeStrayFiles could run in
        // between and delete a picture that no entry owns yet.
        QMutexLocker locker(&m_mutex);
        const QString fileName = imageFileName(added);
        if (fileName.isEmpty() || !m_loaded)
            return {};
        QString reason;
        if (!AtomicFile::write(m_folder.filePath(fileName), added.image->data, &reason)) {
            // An item stored without its picture would show an empty one for good.
            qWarning().noquote() << "Could not write the picture" << m_folder.filePath(fileName)
                                 << ":" << reason;
            return {};
        }
        // The file name had to be made before this, since it depends on the picture's format. From
        // here on the item goes to the store and memory without its bytes.
        added.image.reset();
        // The picture is already on disk, so a refused row takes its file away again.
        if (!m_storage.add(added, fileName)) {
            removeFile(fileName);
            return {};
        }
        m_entries.insert(added.uid, {added, fileName});
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлено изображение '%1'")),
            {added.name}, JournalScope::about(added.uid));
    emit imageItemsUpdated();
    return added.uid;
}

ChangeResult ImageItemsController::changeImageItem(const Model::ImageItem &item)
{
    QString oldName;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = m_entries.find(item.uid);
        // The lookup comes before the m_loaded check, so an unknown uid gives NotFound even while
        // changes are refused.
        if (found == m_entries.end())
            return ChangeResult::NotFound;
        Model::ImageItem changed = item;
        // A picture sent along by the caller is dropped; the entry's file name is left untouched,
        // so the item keeps its old picture.
        changed.image.reset();
        if (!m_loaded || !m_storage.change(changed))
            return ChangeResult::Refused;
        // Copied before the next line overwrites it, as the journal text below depends on whether
        // the name changed.
        oldName = found->item.name;
        found->item = changed;
    }
    if (oldName == item.name) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменено изображение '%1'")),
                {item.name}, JournalScope::about(item.uid));
    } else {
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                             "Изменено изображение '%1' -> '%2'")),
                            {oldName, item.name}, JournalScope::about(item.uid));
    }
    emit imageItemsUpdated();
    return ChangeResult::Done;
}

// Each uid is handled on its own, and a refusal does not undo earlier removals. For a stored A and
// an unknown B, the list A, A, B gives Done, NotFound, NotFound, because the first A is already
// erased when the second is looked up.
std::vector<ChangeResult> ImageItemsController::removeImageItems(const std::vector<QUuid> &uids)
{
    std::vector<ChangeResult> outcomes;
    outcomes.reserve(uids.size());
    std::vector<JournalScope::Named> names;
    {
        QMutexLocker locker(&m_mutex);
        for (const QUuid &uid : uids) {
            const auto found = m_entries.find(uid);
            if (found == m_entries.end()) {
                outcomes.push_back(ChangeResult::NotFound);
                continue;
            }
            if (!m_loaded || !m_storage.remove(uid)) {
                outcomes.push_back(ChangeResult::Refused);
                continue;
            }
            // Name and file name are read before the erase, which invalidates `found`.
            names.push_back({{uid}, found->item.name});
            // The file goes only after its row. If deleting it fails, the outcome is still Done
            // and the file is left as a stray for a later load to remove.
            removeFile(found->fileName);
            m_entries.erase(found);
            outcomes.push_back(ChangeResult::Done);
        }
    }
    journalRemoved(names);
    // Sent even when no uid was removed.
    emit imageItemsUpdated();
    return outcomes;
}

std::optional<Model::ImageItem> ImageItemsController::imageItem(const QUuid &uid) const
{
    QMutexLocker locker(&m_mutex);
    const auto found = m_entries.constFind(uid);
    if (found == m_entries.constEnd())
        return std::nullopt;
    Model::ImageItem item = found->item;
    // The file is read under the lock, so a removal through this controller cannot delete it
    // halfway. Other callers wait for the disk meanwhile.
    item.image = found->fileName.isEmpty()
                         ? Model::ImageItem::Image()
                         : Model::ImageItem::Image::fromFile(m_folder.absoluteFilePath(found->fileName));
    return item;
}

std::vector<Model::ImageItem> ImageItemsController::imageItems() const
{
    QMutexLocker locker(&m_mutex);
    std::vector<Model::ImageItem> items;
    // The items follow the hash's order, which is arbitrary and may differ between runs.
    items.reserve(std::size_t(m_entries.size()));
    for (const Entry &entry : m_entries)
        items.push_back(entry.item);
    return items;
}

void ImageItemsController::cleanupDanglingImageItems()
{
    std::vector<JournalScope::Named> names;
    // A plan parts table that could not be read says nothing about which parts are gone,
    // and items that could not be loaded are neither deleted nor have their files taken.
    if (!m_shopParts.isLoaded()) {
        emit imageItemsUpdated();
        return;
    }
    const QHash<QUuid, Model::ShopPart> parts = m_shopParts.parts();
    {
        QMutexLocker locker(&m_mutex);
        // With m_loaded false the loop ends before its first step. Erasing returns the next
        // position, so only the branches that keep an item advance `it` themselves.
        for (auto it = m_entries.begin(); m_loaded && it != m_entries.end();) {
            if (parts.contains(it->item.partUid)) {
                ++it;
                continue;
            }
            // A row that cannot be deleted keeps its item, so memory and store agree.
            if (!m_storage.remove(it.key())) {
                ++it;
                continue;
            }
            removeFile(it->fileName);
            names.push_back({{it.key()}, it->item.name});
            it = m_entries.erase(it);
        }
    }
    journalRemoved(names);
    emit imageItemsUpdated();
}

void ImageItemsController::removeStrayFiles()
{
    // Matches the braces and what is between them, so "{uid}.png" yields "{uid}", a form
    // QUuid::fromString reads.
    static const QRegularExpression bracedUid(QStringLiteral("\\{[^}]+\\}"));
    QMutexLocker locker(&m_mutex);
    for (const QString &path : FileManager::findFiles(m_folder, {QStringLiteral("*")})) {
        // A name this program never writes belongs to a picture the load could not take
        // over, still named by the legacy documents kept aside.
        if (!Model::isImageFileName(path))
            continue;
        const QRegularExpressionMatch match = bracedUid.match(path);
        if (!match.hasMatch())
            continue;
        // Only the uid is compared, not the suffix: a second file of an existing item, in another
        // format, stays.
        if (!m_entries.contains(QUuid::fromString(match.captured())))
            m_folder.remove(path);
    }
}

void ImageItemsController::removeFile(const QString &fileName)
{
    // Called with m_mutex held. A failure is only logged, since the callers do not depend on the
    // file being gone.
    if (!fileName.isEmpty() && !m_folder.remove(fileName))
        qWarning() << "Could not delete the picture" << m_folder.filePath(fileName);
}

void ImageItemsController::journalRemoved(const std::vector<JournalScope::Named> &names)
{
    // Cleanup runs at every load and usually finds nothing; without this check each run would
    // leave a journal entry with an empty list.
    if (names.empty())
        return;
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены изображения [%1]")),
            {JournalScope::joined(names)}, JournalScope::listing(0, names));
}
