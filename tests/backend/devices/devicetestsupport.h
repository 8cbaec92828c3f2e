// Shared pieces of the device tests: a faults register, a journal and a configuration
// database over a temporary folder, as a server instance has them, and type folders
// written on the fly.
#pragma once

#include "devices/devicescontrollerbase.h"
#include "devices/faultscontroller.h"
#include "storage/heartbeatdatabase.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <type_traits>
#include <vector>

// Texts stay as written in the source.
class SourceTextTranslator final : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

class FaultsRegister
{
public:
    explicit FaultsRegister(const Clock &clock = Clock::system())
        : heartbeat(folder.path(), nullptr, clock)
        , faults(translator, QDir(folder.path()), heartbeat, nullptr, clock)
        , journal(translator, folder.path(), nullptr, nullptr, clock)
        , storage(folder.path())
    { }

    // A plain devices controller of the table "Devices" over this register's databases.
    std::unique_ptr<DevicesControllerBase> controller(const QList<QString> &typeFolders)
    {
        return std::make_unique<DevicesControllerBase>(QStringLiteral("Devices"), typeFolders,
                                                       journal, storage, nullptr, faults);
    }

    QTemporaryDir folder;
    SourceTextTranslator translator;
    HeartbeatDatabase heartbeat;
    FaultsController faults;
    // Without a pool entries are written at once, on the caller's thread.
    SystemLogDatabase journal;
    StorageDatabase storage;
};

// Writes a file below root, creating its folders.
inline bool writeFile(const QDir &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = root.filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A worker thread standing in for a server instance's thread. Work is handed to it as
// blocking calls, the way the server's owner reaches its instance.
class ServerThread
{
public:
    ServerThread()
    {
        thread.setObjectName(QStringLiteral("server"));
        context.moveToThread(&thread);
        thread.start();
    }

    ~ServerThread()
    {
        thread.quit();
        thread.wait();
    }

    template<typename Function>
    auto call(Function function)
    {
        using Result = std::invoke_result_t<Function>;
        if constexpr (std::is_void_v<Result>) {
            QMetaObject::invokeMethod(&context, function, Qt::BlockingQueuedConnection);
        } else {
            Result result{};
            QMetaObject::invokeMethod(
                    &context, [&] { result = function(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

    QThread thread;

private:
    QObject context;
};
