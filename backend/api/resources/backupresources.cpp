#include "api/resources/backupresources.h"

#include "model/keyvaluemessage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

JsonAPIDispatcher::Reply backupFailed(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    return dispatcher.errorReply(
            request.locale, u"backup_failed_error"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Не удалось создать резервную копию"));
}

JsonAPIDispatcher::Reply restoreFailed(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request)
{
    return dispatcher.errorReply(
            request.locale, u"backup_restore_failed"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Не удалось восстановить резервную копию"));
}

// Raw uploads arrive as bytes; a client that sent JSON text gets its UTF-8 bytes.
QByteArray uploadedArchive(const JsonAPI::Entity &entity)
{
    const QVariant data = entity.attributes.value(u"data"_s);
    if (data.typeId() == QMetaType::QByteArray)
        return data.toByteArray();
    return data.toString().toUtf8();
}

// The whole archive or nothing: a short write leaves no file for the updater to restore.
bool writeArchive(const QString &path, const QByteArray &archive)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Cannot write the backup to restore:" << path << file.errorString();
        return false;
    }
    if (file.write(archive) != archive.size() || !file.commit()) {
        qWarning().noquote() << "Cannot write the backup to restore:" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace BackupResources {

JsonAPIDispatcher::Reply backup(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    HostSystem &host = dispatcher.host();
    // Removed with whatever is in it when the request ends.
    QTemporaryDir folder(QDir(host.temporaryFolder()).filePath(u"tarvik_backup_XXXXXX"_s));
    if (!folder.isValid()) {
        qWarning().noquote() << "No folder for a backup:" << folder.errorString();
        return backupFailed(dispatcher, request);
    }
    const QString path = folder.filePath(u"tarvik_backup_%1.tkb2"_s.arg(
            dispatcher.clock().now().toLocalTime().toString(u"yyyyMMdd_HHmmss"_s)));
    // A file that the updater left behind when it failed is no backup to hand out.
    if (!host.hardware().makeBackup(path, false))
        return backupFailed(dispatcher, request);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return backupFailed(dispatcher, request);
    const QByteArray archive = file.readAll();
    file.close();
    file.remove();

    KeyValueMessage reply("system_backup");
    reply.add("filename", path.toUtf8());
    reply.add("data", archive);
    return {JsonAPIDispatcher::Reply::KeyValue, reply.toByteArray()};
}

JsonAPIDispatcher::Reply restore(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request)
{
    HostSystem &host = dispatcher.host();
    const QByteArray archive = uploadedArchive(request.entity());
    const QString path = QDir(host.temporaryFolder())
                                 .filePath(u"backup_restore_%1.tkb2"_s.arg(
                                         dispatcher.clock().now().toUTC().toString(Qt::ISODate)));
    // Only the file this server handed to the updater before; other programs' archives in
    // the temporary folder are theirs.
    const QString previous = host.exchangeRestoreFile(path);
    if (!previous.isEmpty() && previous != path)
        QFile::remove(previous);
    if (!writeArchive(path, archive)) {
        host.exchangeRestoreFile({});
        return restoreFailed(dispatcher, request);
    }
    if (!host.hardware().restoreBackup(path))
        return restoreFailed(dispatcher, request);
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"system_backup_restore"_s, {Model::Result()}));
}

JsonAPIDispatcher::Reply factoryReset(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    // The network connections stay as they are: the server hands over no network manager.
    if (!dispatcher.host().hardware().removeConfiguration()) {
        return dispatcher.errorReply(request.locale, u"factory_reset_failed"_s,
                                     QT_TRANSLATE_NOOP("SystemMessage",
                                                       "Не удалось сбросить систему к заводским "
                                                       "настройкам"));
    }
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"system_factory_reset"_s, {Model::Result()}));
}

} // namespace BackupResources
