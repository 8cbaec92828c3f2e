// The client's application shell: one per process, built by the program's entry before the
// event loop and destroyed after it. Its constructor performs the whole start-up: the
// backend communicator, the client's controllers and models, the embedded server instances
// (or those of demonstration mode), the message handler, the locale and its translation,
// the QML exposure, and the main window. Members are built in declaration order and torn
// down in reverse. GUI thread; the message handler runs in any thread.
#pragma once

#include "app/client/clientmodels.h"
#include "app/client/clientoptions.h"
#include "app/client/embedded/embeddedbackendserver.h"
#include "app/client/servertimecontroller.h"
#include "app/client/settingsmodel.h"
#include "app/client/versioncontroller.h"
#include "communicator/connectionslistmodel.h"
#include "communicator/jsonbackendcommunicator.h"
#include "qmlhelpers/applicationidleeventfilter.h"
#include "system/configuratorconnection.h"
#include "system/runtimepermissionsmanager.h"
#include "system/systemroot.h"

#include <QDir>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QQmlApplicationEngine>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>

#include <atomic>
#include <memory>
#include <vector>

class Clock;
class CommandRunner;
class QTranslator;

class FrontendManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultEmbeddedPort = ClientOptions::DefaultEmbeddedPort;

    // What the program's entry hands over, and the seams of the tests.
    struct Options
    {
        QString appDirPath;
        bool kiosk = false;
        bool keyboard = false;
        bool fullscreen = false;
        bool ignoreCompat = false;
        // Non-empty: demonstration mode on these archives.
        QStringList demoFiles;
        bool noServer = false;
        // The instance "embedded" listens here; demonstration instances from two above on,
        // two apart.
        int firstEmbeddedPort = DefaultEmbeddedPort;
        // The host programs of the embedded instances; this machine's when null. Must
        // outlive the shell.
        CommandRunner *commands = nullptr;
        // Where the host's fixed files are looked for (the display switch's tools); this
        // machine's own root unless a test gives another.
        SystemRoot systemRoot;
        // The clock of the server connection's waits and time-outs; the system's when null.
        // Must outlive the shell.
        const Clock *communicatorClock = nullptr;
    };

    // What the program's command line and environment ask for, in the shell's terms.
    static Options entryOptions(const QString &appDirPath, const ClientOptions &program);

    explicit FrontendManager(const Options &options, QObject *parent = nullptr);
    ~FrontendManager() override;

    // The registered shell; null before the first registers and after it is destroyed.
    static FrontendManager *instance() { return s_instance.load(); }

    // Installs `translator` (none: the source texts show) and hands the previous one back
    // through the same argument; a connected communicator reconnects, so that the server's
    // locale-dependent data come again in the new language.
    // Replaces the installed catalogues with these (taken over; the argument is left empty).
    void setTranslators(std::vector<std::unique_ptr<QTranslator>> &translators);

    // The client's Qt message handler: a two-line record on standard output, and the text
    // forwarded to the registered shell's `logMessage` by a queued call.
    static void messageHandler(QtMsgType type, const QMessageLogContext &context,
                               const QString &message);
    // The record the handler prints for a message logged at `time`.
    static QString logRecord(QtMsgType type, const QMessageLogContext &context,
                             const QString &message, const QTime &time);

    AbstractBackendCommunicator *communicator() const { return m_communicator.get(); }
    SettingsModel *settingsModel() { return &m_settingsModel; }
    ServerTimeController *serverTimeController() { return &m_serverTimeController; }
    // The runner of the host programs the options named; null: this machine's.
    CommandRunner *commandRunner() const { return m_commands; }
    const SystemRoot &systemRoot() const { return m_systemRoot; }
    QQmlApplicationEngine *engine() { return &m_engine; }
    EmbeddedBackendServer *embeddedServers() { return &m_embeddedServers; }
    VersionController *versionController() { return &m_versionController; }
    ConnectionsListModel *connectionsListModel() const { return m_connections.get(); }
    RuntimePermissionsManager *permissionsManager() { return &m_permissions; }
    // The published list models; null in a second shell, which never starts.
    ClientModels *models() { return m_models.get(); }
    // The two configurator connections, made on first use (by QML's singletons): the local
    // one asks this computer's configurator service at once, the remote one follows the
    // server connection.
    ConfiguratorConnection *localhostConfigurator();
    ConfiguratorConnection *remoteConfigurator();
    QDir frontendFolder() const { return m_frontendFolder; }
    bool kioskModeEnabled() const { return m_kiosk; }
    bool virtualKeyboardEnabled() const { return m_keyboard; }
    bool fullscreen() const { return m_fullscreen; }
    // The folders of demonstration mode, removed with the shell.
    QStringList temporaryFolders() const;
    // The names of the demonstration instances, in the order of their archives.
    QStringList demoInstances() const { return m_demoInstances; }
    // False when the main window did not load (its errors are logged): the program ends.
    bool mainWindowLoaded() const { return m_mainWindowLoaded; }

signals:
    void logMessage(int type, const QString &message);

private:
    void start(const Options &options);
    void setUpDemonstration(const Options &options);
    // Adds the saved connection of a demonstration instance that has started (once).
    void addDemoConnection(const QString &instance);
    void chooseLocale();
    void registerQmlTypes();
    void setContextProperties();
    void loadMainWindow();
    void followServerWithConfigurator();
    void handServerToRemoteConfigurator();

    static std::atomic<FrontendManager *> s_instance;

    const QString m_appDirPath;
    const bool m_kiosk;
    const bool m_keyboard;
    const bool m_fullscreen;
    CommandRunner *const m_commands;
    const SystemRoot m_systemRoot;
    std::vector<std::unique_ptr<QTemporaryDir>> m_temporaryFolders;
    std::unique_ptr<JsonBackendCommunicator> m_communicator;
    SettingsModel m_settingsModel;
    VersionController m_versionController;
    ServerTimeController m_serverTimeController;
    RuntimePermissionsManager m_permissions;
    std::unique_ptr<ConnectionsListModel> m_connections;
    std::unique_ptr<ClientModels> m_models;
    EmbeddedBackendServer m_embeddedServers;
    QDir m_frontendFolder;
    // The configurator connections share one network manager and are destroyed before it.
    QNetworkAccessManager m_networkManager;
    std::unique_ptr<ConfiguratorConnection> m_localhostConfigurator;
    std::unique_ptr<ConfiguratorConnection> m_remoteConfigurator;
    // Published to QML as "idleController": declared before the engine, which goes first.
    ApplicationIdleEventFilter m_idleController;
    QQmlApplicationEngine m_engine;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    QStringList m_demoInstances;
    // The saved connections of the demonstration instances not yet started, by instance.
    struct DemoConnection
    {
        QString name;
        QString address;
        QString login;
        QString password;
        QVariantMap storage;
    };
    QHash<QString, DemoConnection> m_demoConnections;
    bool m_mainWindowLoaded = false;
    std::atomic<bool> m_firstFrameLogged = false;
};
