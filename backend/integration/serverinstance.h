// A complete server instance as both programs run it: the root with its JSON API, the
// action engine and the Modbus and BACnet servers, guarded by a lock file in the data
// folder so that no second server, in this process or another, opens the same databases.
// Built, run and destroyed in the instance's own thread.
#pragma once

#include "state/backendmanager.h"

#include <QLockFile>
#include <QString>
#include <QtGlobal>

#include <future>
#include <memory>
#include <stdexcept>

class CommandRunner;

struct ServerInstanceSettings
{
    // BackendManager::EmbeddedRunMode for the client's instances; any other value is the
    // stand-alone server, which installs its own log handler and locale.
    int runMode = BackendManager::EmbeddedRunMode;
    QString dataFolder;
    // Requests on this port, updates on the next one.
    quint16 port = 0;
    // "*" for every interface; the client's instances stay on the loopback interface.
    QString bindAddress = QStringLiteral("127.0.0.1");
    // The host programs the server runs (its API's and its clock changes); this machine's when
    // null. Must outlive the instance.
    CommandRunner *commands = nullptr;
};

// Why an instance could not be built; `what` is a sentence for the log.
class ServerInstanceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ServerInstance
{
public:
    // The file in the data folder that marks it as in use; removed when the instance goes.
    static constexpr const char *LockFileName = "tarvik-server.lock";

    ServerInstance(const ServerInstance &) = delete;
    ServerInstance &operator=(const ServerInstance &) = delete;
    // The root goes first, then the lock.
    ~ServerInstance();

    BackendManager &root() { return *m_root; }

private:
    friend std::unique_ptr<ServerInstance> assembleServerInstance(const ServerInstanceSettings &);
    explicit ServerInstance(const QString &lockFile);

    QLockFile m_lock;
    std::unique_ptr<BackendManager> m_root;
    // The initial-password check, running on the root's pool; waited for before the root goes.
    std::future<void> m_initialPasswordCheck;
};

// Builds the instance on the folder (created when missing) and the port, and warns in the
// log and the journal while the built-in administrator still has the initial password (checked
// on the instance's pool after the instance is built: the check derives a key, which takes
// longer than the rest of a start).
// Throws ServerInstanceError when the folder is in use by another server or cannot be
// locked, and passes on whatever the root throws while it is built: in the embedded run mode
// `ApiPortBusyError` when a port of the API is taken (the stand-alone server waits for it).
std::unique_ptr<ServerInstance> assembleServerInstance(const ServerInstanceSettings &settings);
