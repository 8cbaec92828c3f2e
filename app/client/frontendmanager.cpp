/*
 * Turns the options into a running client and later takes it down again. The order in `start`
 * carries the design: embedded servers and their folders first, then the message handler and the
 * locale, then the models, and once those exist the shell registers itself in `s_instance`,
 * through which the QML factories and the message handler find it. The main window loads last,
 * since its documents use all of that. In demonstration mode the saved connections wait in a hash
 * until `instanceStarted` names their server. Log messages from any thread reach `logMessage` by a
 * queued call to the registered shell.
 */
#include "app/client/frontendmanager.h"

#include "app/client/languagecontroller.h"
#include "communicator/clientcontext.h"
#include "storage/appdirectory.h"
#include "storage/clock.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

// Atomic because the message handler reads it in whichever thread logs. It is set in `start` once
// the models exist, and cleared by the destructor of the shell that set it.
std::atomic<FrontendManager *> FrontendManager::s_instance = nullptr;

namespace {

QDir userFolder(const QString &name)
{
    return AppDirectory(name).dataDir();
}

// Only debug messages carry their category: "net" gives "[D][net]: ", a null category "[D][]: ". A
// type outside the five cases falls through to "[N]: ".
QString levelMark(QtMsgType type, const char *category)
{
    switch (type) {
    case QtDebugMsg:
        return u"[D][%1]: "_s.arg(QString::fromUtf8(category ? category : ""));
    case QtWarningMsg:
        return u"[W]: "_s;
    case QtCriticalMsg:
        return u"[C]: "_s;
    case QtFatalMsg:
        return u"[F]: "_s;
    case QtInfoMsg:
        return u"[I]: "_s;
    }
    return u"[N]: "_s;
}

} // namespace

// Leaves `commands`, `systemRoot` and `communicatorClock` at their defaults, so the program runs
// on this machine's own tools, root and clock.
FrontendManager::Options FrontendManager::entryOptions(const QString &appDirPath,
                                                       const ClientOptions &program)
{
    Options options;
    options.appDirPath = appDirPath;
    options.kiosk = program.kiosk;
    options.keyboard = program.keyboard;
    options.fullscreen = program.fullscreen;
    options.ignoreCompat = program.ignoreCompat;
    options.demoFiles = program.demoFiles;
    options.noServer = program.noServer;
    options.firstEmbeddedPort = program.firstEmbeddedPort;
    return options;
}

// The initialisers follow the declaration order, which matters here: the communicator is built
// before the models that take its pointer, and `m_permissions` before the connections list. They
// run for a second shell too; it is turned away only in the body, and so has no models, no
// instances and no window.
FrontendManager::FrontendManager(const Options &options, QObject *parent)
    : QObject(parent)
    , m_appDirPath(options.appDirPath)
    , m_kiosk(options.kiosk)
    , m_keyboard(options.keyboard)
    , m_fullscreen(options.fullscreen)
    , m_commands(options.commands)
    , m_systemRoot(options.systemRoot)
    , m_communicator(std::make_unique<JsonBackendCommunicator>(
              this, options.ignoreCompat,
              options.communicatorClock ? *options.communicatorClock : Clock::system()))
    , m_settingsModel(m_communicator.get(), this)
    , m_serverTimeController(m_communicator.get(), this)
    , m_connections(std::make_unique<ConnectionsListModel>(m_communicator.get(), &m_permissions,
                                                           userFolder(u"db"_s), this))
    , m_embeddedServers(options.appDirPath, this)
    , m_frontendFolder(userFolder(u"frontend"_s))
{
    if (s_instance.load()) {
        qCritical() << "Can not have more than one FrontendManager instance!";
        return;
    }
    start(options);
}

FrontendManager::~FrontendManager()
{
    // Unregisters only the shell that is registered, so destroying a second one leaves the first
    // and its `ClientContext` in place. The local copy is needed because a failed exchange writes
    // the value it found into it. Messages logged while the members are being destroyed then go to
    // standard output alone.
    FrontendManager *self = this;
    if (s_instance.compare_exchange_strong(self, nullptr))
        ClientContext::clear();
    for (const std::unique_ptr<QTranslator> &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

void FrontendManager::start(const Options &options)
{
    // Ahead of any start, because the runner applies to instances started from then on.
    m_embeddedServers.setCommandRunner(options.commands);
    // Without a server the demonstration archives are ignored as well.
    if (!options.noServer) {
        if (options.demoFiles.isEmpty()) {
            m_embeddedServers.addInstance(u"embedded"_s, userFolder(u"embedded_backend"_s),
                                          options.firstEmbeddedPort);
        } else {
            setUpDemonstration(options);
        }
    }
    // After the demonstration set-up, which may have put another folder in `m_frontendFolder`.
    ensureDirExists(m_frontendFolder);
    qInstallMessageHandler(&FrontendManager::messageHandler);
    chooseLocale();

    m_models = std::make_unique<ClientModels>(m_communicator.get());
    // From here on the factories may call `models()` on the registered shell, so the models have
    // to exist already.
    s_instance.store(this);
    ClientContext::set({m_communicator.get(), &m_engine, m_connections.get(), &m_models->devices,
                        &m_models->actions, &m_models->zones, &m_models->shopParts,
                        &m_models->buttons, &m_models->users});
    followServerWithConfigurator();
    registerQmlTypes();
    setContextProperties();
    // The engine turns the database name into the path where QML's local storage would keep it.
    m_connections->importDeprecatedDatabase(
            m_engine.offlineStorageDatabaseFilePath(u"TarvikFrontendSettings"_s));
    loadMainWindow();
}

// Runs before `start` hands out any pointer to the connections list, which it replaces with one on
// a temporary folder.
void FrontendManager::setUpDemonstration(const Options &options)
{
    // Nothing this run stores in client settings outlives it.
    auto settingsFolder = std::make_unique<QTemporaryDir>();
    m_frontendFolder = QDir(settingsFolder->path());
    m_connections = std::make_unique<ConnectionsListModel>(m_communicator.get(), &m_permissions,
                                                           m_frontendFolder, this);
    // Each `QTemporaryDir` deletes its folder when destroyed. The vector is declared ahead of the
    // connections and the servers, so the folders go after the objects that use them.
    m_temporaryFolders.push_back(std::move(settingsFolder));
    const QString login = m_embeddedServers.adminLogin();
    const QString password = m_embeddedServers.initialAdminPassword();
    m_embeddedServers.setDemonstration(true);

    // With a first port of 23150 the archives get 23152, 23154 and so on; the step of two leaves
    // each instance the update port after its own.
    int port = options.firstEmbeddedPort + 2;
    for (const QString &file : options.demoFiles) {
        auto dataFolder = std::make_unique<QTemporaryDir>();
        // The port keeps the names apart when the same archive is given twice; `addInstance`
        // refuses a taken name.
        const QString name = u"%1#%2"_s.arg(file).arg(port);
        m_demoInstances.append(name);
        m_embeddedServers.addInstance(name, QDir(dataFolder->path()), port);
        m_temporaryFolders.push_back(std::move(dataFolder));
        // In place before the instance starts: loaded in the background, the archive would
        // stop a started instance under a client that had just sent it its login, and the
        // client would wait for a reply that never comes.
        m_embeddedServers.loadFromFileNow(name, file);
        // "/demos/house.3d.zip" gives the connection name "house", and the ".3d" in the path turns
        // the 3D view on.
        const QString baseName = QFileInfo(file).fileName().section(u'.', 0, 0);
        const QVariantMap storage{{u"view3DEnabled"_s, file.contains(u".3d"_s)}};
        m_demoConnections.insert(name, {baseName, u"127.0.0.1:%1"_s.arg(port), login, password,
                                        storage});
        port += 2;
    }
    // A connection is added once its server listens: while the port is another program's,
    // a connection to it would log in there and show that program's site as this one.
    connect(&m_embeddedServers, &EmbeddedBackendServer::instanceStarted, this,
            &FrontendManager::addDemoConnection);
    // In the background, one after the other in this order: the window loads while the
    // servers are built.
    for (const QString &name : std::as_const(m_demoInstances))
        m_embeddedServers.startInBackground(name);
}

// The signal comes from a pool thread, so the automatic connection queues this call into the GUI
// thread and the hash is used there alone. Restarts signal again; the entry is gone by then, so
// they add nothing.
void FrontendManager::addDemoConnection(const QString &instance)
{
    const auto found = m_demoConnections.constFind(instance);
    if (found == m_demoConnections.cend())
        return;
    // A copy, because erasing the entry invalidates the iterator. The entry goes before the
    // attempt to add, so a failed one is not repeated.
    const DemoConnection connection = *found;
    m_demoConnections.erase(found);
    if (!m_connections->add(connection.name, connection.address, connection.login,
                            connection.password, connection.storage)) {
        qWarning().noquote() << "The demonstration connection" << connection.name
                             << "could not be added";
        return;
    }
    // The first server up is the one shown, unless the operator has chosen one meanwhile.
    if (m_connections->currentIndex() < 0)
        m_connections->activate(m_connections->count() - 1);
}

// Sets the default locale before `setTranslators`, which reads it for the engine's language.
void FrontendManager::chooseLocale()
{
    QLocale locale;
    {
        const LanguageController stored(m_frontendFolder);
        locale = QLocale(stored.locale());
    }
    // `QLocale` falls back to "C" for an empty or unknown name, so this also covers a client with
    // no stored choice.
    if (locale.name() == u"C"_s)
        locale = readDefaultLocale(m_appDirPath);
    QLocale::setDefault(locale);
    std::vector<std::unique_ptr<QTranslator>> translators = loadClientTranslators(locale);
    setTranslators(translators);
}

// The old catalogues are removed while they still exist, since the move assignment below destroys
// them. Qt asks the catalogue installed last first, so the order of the vector decides which text
// wins.
void FrontendManager::setTranslators(std::vector<std::unique_ptr<QTranslator>> &translators)
{
    for (const std::unique_ptr<QTranslator> &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    for (const std::unique_ptr<QTranslator> &translator : translators)
        QCoreApplication::installTranslator(translator.get());
    m_translators = std::move(translators);
    // A moved-from vector has no promised content; clearing it keeps the promise of an empty
    // argument.
    translators.clear();
    // Qt.uiLanguage tells the screens' locale bindings (dates, month and day names) to read
    // the default locale again; the catalogues' texts follow the retranslation.
    m_engine.setUiLanguage(QLocale().name());
    m_engine.retranslate();
    if (m_communicator && m_communicator->status() == AbstractBackendCommunicator::Connected)
        m_communicator->reconnect();
}

void FrontendManager::loadMainWindow()
{
    QList<QQmlError> errors;
    // The lambda holds a reference to the local list, so the connection must be cut before this
    // method returns.
    const QMetaObject::Connection collect = connect(
            &m_engine, &QQmlEngine::warnings, this,
            [&errors](const QList<QQmlError> &warnings) { errors.append(warnings); });
    m_engine.load(QUrl(u"qrc:/Frontend/Main.qml"_s));
    disconnect(collect);
    m_mainWindowLoaded = !m_engine.rootObjects().isEmpty();
    // Only now: the main window registers its time-outs while it loads.
    if (m_mainWindowLoaded)
        QCoreApplication::instance()->installEventFilter(&m_idleController);
    // `value(0)` gives null for an empty list, so a failed load skips this block.
    if (auto *window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0))) {
        // In the render thread: the start-up benchmark times the process up to this line.
        connect(
                window, &QQuickWindow::frameSwapped, this,
                [this] {
                    // The signal comes with every frame; the exchange lets only the first one log.
                    if (!m_firstFrameLogged.exchange(true))
                        qDebug() << "First frame";
                },
                Qt::DirectConnection);
    }
    if (!m_mainWindowLoaded) {
        qCritical() << "The main window could not be loaded";
        for (const QQmlError &error : std::as_const(errors))
            qCritical().noquote() << error.toString();
    }
}

// The client settings folder comes first, then one folder for each archive; empty outside
// demonstration mode.
QStringList FrontendManager::temporaryFolders() const
{
    QStringList paths;
    for (const std::unique_ptr<QTemporaryDir> &folder : m_temporaryFolders)
        paths.append(folder->path());
    return paths;
}

QString FrontendManager::logRecord(QtMsgType type, const QMessageLogContext &context,
                                   const QString &message, const QTime &time)
{
    const QString stamp = u"[%1]"_s.arg(time.toString(u"HH:mm:ss.zzz"_s));
    const QString file = context.file ? QFileInfo(QString::fromUtf8(context.file)).fileName()
                                      : QString();
    // One pass: text inside the message or the file name that looks like a placeholder
    // stays as it is.
    return u"%2:%3:\n%4%5 %1\n"_s.arg(message, file, QString::number(context.line), stamp,
                                      levelMark(type, context.category));
}

void FrontendManager::messageHandler(QtMsgType type, const QMessageLogContext &context,
                                     const QString &message)
{
    const QTime now = QTime::currentTime();
    if (FrontendManager *shell = s_instance.load()) {
        const int messageType = int(type);
        // Queued, so receivers run in the shell's thread, and a receiver that logs does not
        // re-enter this call.
        QMetaObject::invokeMethod(
                shell, [shell, messageType, message] { emit shell->logMessage(messageType, message); },
                Qt::QueuedConnection);
    }
    const QString record = logRecord(type, context, message, now);
    {
        QTextStream out(stdout);
        out << record;
        out.flush();
    }
    // The record is flushed by now; the queued `logMessage` of a fatal message is not delivered.
    if (type == QtFatalMsg)
        std::abort();
}

ConfiguratorConnection *FrontendManager::localhostConfigurator()
{
    if (!m_localhostConfigurator)
        m_localhostConfigurator.reset(ConfiguratorConnection::createLocalhost(&m_networkManager));
    return m_localhostConfigurator.get();
}

// A connection made after the server came up has missed the status change, so it gets the server's
// values at once; later ones arrive through `followServerWithConfigurator`.
ConfiguratorConnection *FrontendManager::remoteConfigurator()
{
    if (!m_remoteConfigurator) {
        m_remoteConfigurator.reset(ConfiguratorConnection::createRemote(&m_networkManager));
        handServerToRemoteConfigurator();
    }
    return m_remoteConfigurator.get();
}

void FrontendManager::followServerWithConfigurator()
{
    // The device's configurator service runs on the server's host and takes the server's
    // login: each connection that comes up hands the remote configurator its values.
    connect(m_communicator.get(), &AbstractBackendCommunicator::statusChanged, this,
            [this](AbstractBackendCommunicator::Status status) {
                qDebug() << "Backend status trigger for RemoteConn" << status;
                // Nothing is done before the first use, nor on a disconnect: the configurator
                // keeps the last values it was given.
                if (status == AbstractBackendCommunicator::Connected && m_remoteConfigurator)
                    handServerToRemoteConfigurator();
            });
}

// Needs an existing `m_remoteConfigurator`; both callers see to that.
void FrontendManager::handServerToRemoteConfigurator()
{
    m_remoteConfigurator->setServer(AbstractBackendCommunicator::hostOf(m_communicator->address()),
                                    m_communicator->getCurrentLogin(),
                                    m_communicator->getCurrentPassword());
}
