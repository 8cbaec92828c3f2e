#include "api/resources/backupresources.h"

#include "api/resources/serverbackuparchive.h"
#include "model/jsonapientity.h"
#include "model/keyvaluemessage.h"
#include "state/backendstate.h"
#include "storage/atomicfile.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

JsonAPIDispatcher::Reply backupFailed(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    return dispatcher.errorReply(
            request.locale, u"backup_failed_error"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Не удалось создать резервную копию"));
}

// Restores are the controller device's updater's work: without it none can run here.
const char *const restoreUnavailable = QT_TRANSLATE_NOOP(
        "SystemMessage", "Резервную копию на этом сервере восстановить нельзя: восстановление "
                         "выполняет программа обновления контроллера, а её здесь нет");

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

// The updater where the controller device has one; elsewhere the server packs its own
// configuration, in the layout that the client's loads read.
PendingBackup::Maker backupMaker(const JsonAPIDispatcher &dispatcher)
{
    HardwareRPiController &hardware = dispatcher.host().hardware();
    if (!hardware.findUpdater().isEmpty())
        return [&hardware](const QString &file) { return hardware.makeBackup(file, false); };
    return [backendFolder = dispatcher.state().backendFolder()](const QString &file) {
        QString reason;
        if (ServerBackupArchive::write(backendFolder, file, &reason))
            return true;
        qWarning().noquote() << "The server's backup failed:" << reason;
        return false;
    };
}

// The whole archive or nothing: a short write leaves no file for the updater to restore.
bool writeArchive(const QString &path, const QByteArray &archive)
{
    QString reason;
    if (AtomicFile::write(path, archive, &reason))
        return true;
    qWarning().noquote() << "Cannot write the backup to restore:" << path << reason;
    return false;
}

} // namespace

namespace BackupResources {

JsonAPIDispatcher::Reply backup(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    HostSystem &host = dispatcher.host();
    const QString fileName = u"tarvik_backup_%1.tkb2"_s.arg(
            dispatcher.clock().now().toLocalTime().toString(u"yyyyMMdd_HHmmss"_s));
    const ProcessTimeouts &timeouts = host.processes().timeouts();
    // The request waits a few seconds at most; a backup that takes longer goes to the next.
    const PendingBackup::Outcome outcome
            = host.backups().take(host.temporaryFolder(), fileName, backupMaker(dispatcher),
                                  timeouts.backupReply, timeouts.backupKept);
    if (outcome.state == PendingBackup::Outcome::State::Pending) {
        return dispatcher.errorReply(
                request.locale, u"backup_in_progress"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Резервная копия ещё создаётся"),
                QT_TRANSLATE_NOOP("SystemMessage",
                                  "Повторите запрос через минуту: сервер отдаст готовую копию"));
    }
    if (outcome.state != PendingBackup::Outcome::State::Ready)
        return backupFailed(dispatcher, request);

    KeyValueMessage reply("system_backup");
    reply.add("filename", outcome.file.toUtf8());
    reply.add("data", outcome.archive);
    return {JsonAPIDispatcher::Reply::KeyValue, reply.toByteArray()};
}

JsonAPIDispatcher::Reply restore(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request)
{
    HostSystem &host = dispatcher.host();
    if (!host.hardware().hasUpdater()) {
        qWarning("Restore refused: the controller device's updater is not on this machine");
        return dispatcher.errorReply(request.locale, u"backup_restore_failed"_s, restoreUnavailable);
    }
    const QByteArray archive = uploadedArchive(request.entity());
    // Nothing to restore: the updater would only be started on an empty file.
    if (archive.isEmpty()) {
        return dispatcher.errorReply(
                request.locale, u"backup_restore_failed"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Не удалось восстановить резервную копию"),
                QT_TRANSLATE_NOOP("SystemMessage", "Запрос не содержит архива резервной копии"));
    }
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
    if (!host.hardware().restoreBackup(path)) {
        // Nobody will restore it: the archive does not stay behind.
        const QString handedOver = host.exchangeRestoreFile({});
        if (handedOver != path)
            host.exchangeRestoreFile(handedOver);
        if (!QFile::remove(path))
            qWarning().noquote() << "The refused backup stays at" << path;
        return restoreFailed(dispatcher, request);
    }
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"system_backup_restore"_s, {Model::Result()}));
}

JsonAPIDispatcher::Reply restoreState(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    const bool available = dispatcher.host().hardware().hasUpdater();
    JsonAPI::Entity state(u"system_backup_restore"_s, u"1"_s);
    state.setAttribute(u"available"_s, available);
    state.setAttribute(u"reason"_s, available
                                           ? QString()
                                           : dispatcher.systemMessage(request.locale,
                                                                      restoreUnavailable));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(state.toVariant()));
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
