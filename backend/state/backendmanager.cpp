/*
 * Builds one server instance in dependency order and takes it down again, and holds the
 * process-wide set-up it needs: translation catalogues, the log message handler and the meta type
 * registration. The constructor loads the catalogues first, because the journal is handed this
 * object as its translator, then creates the databases, the authentication controller, the state
 * and the optional API provider before it starts the state. The destructor releases them so that
 * no part outlives one it refers to. Translation requests search the loaded catalogues in order
 * and fall back to the source text.
 */
#include "state/backendmanager.h"

#include "hardware/host_devices/abstracthostdevice.h"
#include "hardware/host_devices/packetdata.h"
#include "hardware/router_devices/gatewaycomponenttypes.h"
#include "model/backendmetatypes.h"
#include "model/button.h"
#include "model/indicator.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"
#include "state/authcontroller.h"
#include "state/backendstate.h"
#include "state/servertexts.h"
#include "storage/heartbeatdatabase.h"
#include "storage/journalscope.h"
#include "storage/statisticsdatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Where each library compiles its catalogue in, and the server's own catalogue.
const QString libraryCatalogueFolder = QStringLiteral(":/i18n");
const QString serverCatalogueFolder = QStringLiteral(":/translations");

// The catalogue files of one language: the server's, then every library's, in name order.
QStringList catalogueFiles(const QString &language)
{
    // The order decides which text wins, since translate() stops at the first hit: a server text
    // takes precedence over a library's. For "en" the list is backend_en.qm, if present, then
    // every file matching *_en.qm.
    QStringList files;
    const QString server = QStringLiteral("%1/backend_%2.qm").arg(serverCatalogueFolder, language);
    if (QFileInfo::exists(server))
        files.append(server);
    const QDir libraries(libraryCatalogueFolder);
    const QStringList names = libraries.entryList({QStringLiteral("*_%1.qm").arg(language)},
                                                  QDir::Files, QDir::Name);
    for (const QString &name : names)
        files.append(libraries.filePath(name));
    return files;
}

} // namespace

BackendManager::Translators::~Translators()
{
    // The application holds plain pointers to installed translators, so they are taken out before
    // the entries that own them are cleared.
    for (Entry &entry : entries) {
        if (entry.installed)
            QCoreApplication::removeTranslator(entry.translator.get());
    }
    entries.clear();
}

BackendManager::BackendManager(int runMode, const QString &dataFolder, quint16 port,
                               const ApiProviderFactory &apiProvider, const Clock &clock,
                               const BackendServices &services)
    : m_clock(clock)
{
    loadTranslations(runMode);
    // Set before the first database is created, because backendFolder() and dbFolder() are built
    // from it. Cleaning drops a trailing slash, so "/srv/data" and "/srv/data/" both become
    // "/srv/data/".
    m_dataFolder = QDir::cleanPath(dataFolder) + QLatin1Char('/');
    m_pool.setObjectName(QStringLiteral("BackendManager pool"));
    m_heartbeat = std::make_unique<HeartbeatDatabase>(backendFolder(), nullptr, clock);
    m_journal = std::make_unique<SystemLogDatabase>(*this, dbFolder(), &m_pool, nullptr, clock);
    m_statistics = std::make_unique<StatisticsDatabase>(dbFolder(), nullptr, clock);
    m_auth = std::make_unique<AuthController>(dbFolder(), SessionTtlSeconds, *m_journal, nullptr,
                                              clock);
    // The stored gateways are built from components whose roots are native types: every
    // root knows them before its devices controllers load, whoever builds the root.
    registerGatewayComponentQmlTypes();
    m_state = std::make_unique<BackendState>(*this, *m_heartbeat, *m_statistics, *m_journal,
                                             backendFolder(), dbFolder(), nullptr, services);
    if (apiProvider)
        m_apiProvider = apiProvider(*m_state, *m_statistics, *m_journal, *m_auth, port);
    // The catalogues and standard blueprints are compiled into the libraries' resources,
    // which are registered before main() runs and stay so for the process's lifetime.
    m_state->init();
    // Written last, so a start that throws earlier leaves no entry saying that the system runs.
    m_journal->logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Система запущена в '%1'")),
            {m_clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            JournalScope::everyone());
}

BackendManager::~BackendManager()
{
    // Done while the provider still exists, as subscribers receive the snapshots through it. After
    // that each part goes before those it was given references to: the provider before the state
    // and the authentication controller, and these before the journal they write to.
    m_state->publishPendingSnapshots();
    m_apiProvider.reset();
    m_state.reset();
    m_auth.reset();
    m_statistics.reset();
    // Waits for the entries queued so far.
    m_journal.reset();
    m_heartbeat.reset();
    m_pool.waitForDone();
}

QStringList BackendManager::catalogueLocales()
{
    return {QStringLiteral("en_GB")};
}

void BackendManager::loadTranslations(int runMode)
{
    const QLocale defaultLocale(serverLocale());
    for (const QString &name : catalogueLocales()) {
        // "en_GB" gives "en", which selects the files, while each entry keeps the full name that
        // translate() compares.
        const QString language = QLocale(name).name().left(2).toLower();
        for (const QString &file : catalogueFiles(language)) {
            auto translator = std::make_unique<QTranslator>();
            // A catalogue that fails to load is skipped; its texts then come from a later
            // catalogue or stay in the source language.
            if (translator->load(file))
                m_translators.entries.push_back({name, std::move(translator), false});
        }
    }
    if (runMode != EmbeddedRunMode) {
        qInstallMessageHandler(backendMessageHandler);
        // Later rules override earlier ones, so debug output is switched off everywhere and then
        // back on for the default and qml categories. A rule without a level, as for the SQL
        // category, silences all levels.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n"
                                                        "default.debug=true\n"
                                                        "tarvik.sql=false\n"
                                                        "qml.debug=true\n"
                                                        "debug_host_device.debug=false"));
        QLocale::setDefault(defaultLocale);
    }
    // The source language needs no catalogue, so this installs nothing as long as only
    // other languages have one: server texts are translated per call, never process-wide.
    for (Translators::Entry &entry : m_translators.entries) {
        // The flag records what the destructor of Translators must take out again; the other
        // entries serve translate() only.
        if (entry.locale == defaultLocale.name())
            entry.installed = QCoreApplication::installTranslator(entry.translator.get());
    }
    registerBackendMetaTypes();
}

QString BackendManager::translate(const QString &locale, const char *context,
                                  const char *sourceText, const char *disambiguation, int n) const
{
    // Read without a lock from any thread: the entries are filled during construction and not
    // changed until destruction.
    for (const Translators::Entry &entry : m_translators.entries) {
        if (entry.locale != locale)
            continue;
        const QString text = entry.translator->translate(context, sourceText, disambiguation, n);
        // Null means that this catalogue lacks the text, so the search goes on to the next one of
        // the same locale.
        if (!text.isNull())
            return text;
    }
    // Reached for the source locale too, which has no catalogue: the source texts are themselves
    // the Russian wording, stored as UTF-8.
    return QString::fromUtf8(sourceText);
}

void backendMessageHandler(QtMsgType type, const QMessageLogContext &context,
                           const QString &message)
{
    QString line = QStringLiteral("[%1]").arg(
            QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")));
    switch (type) {
    case QtDebugMsg:
        line += QLatin1String("[D]");
        break;
    case QtWarningMsg:
        line += QLatin1String("[W]");
        break;
    case QtCriticalMsg:
        line += QLatin1String("[C]");
        break;
    case QtFatalMsg:
        line += QLatin1String("[F]");
        break;
    case QtInfoMsg:
        line += QLatin1String("[I]");
        break;
    default:
        line += QLatin1String("[N]");
        break;
    }
    // Qt may leave the function name null, for example in release builds; it then reads as empty
    // and the short form below is used.
    const QString function = QString::fromUtf8(context.function);
    // Both values go into one arg() call, so a "%1" or "%2" inside the message is not taken for a
    // placeholder. The function name comes first and the message on the next line.
    if (!function.isEmpty() && type != QtDebugMsg)
        line += QStringLiteral(" %2:\n%1\n").arg(message, function);
    else
        line += QStringLiteral(" %1\n").arg(message);
    {
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::System);
        out << line;
        out.flush();
    }
    // Only after the flush above, since abort() does not promise to write out buffered output.
    if (type == QtFatalMsg)
        std::abort();
}

void registerBackendMetaTypes()
{
    static std::once_flag registered;
    // Several roots may start in different threads: the first one registers, and the others wait
    // here until it has finished, so none goes on with a partly registered set.
    std::call_once(registered, [] {
        Model::registerBackendTypes();
        registerHostDeviceMetaTypes();
        qRegisterMetaType<QList<Model::ButtonState>>();
        qRegisterMetaType<QHash<QUuid, Model::ButtonState>>();
        qRegisterMetaType<std::vector<QByteArray>>();
        qRegisterMetaType<QHash<QUuid, Model::IndicatorState>>();
        qRegisterMetaType<QHash<QUuid, Model::ZoneState>>();
        qRegisterMetaType<Model::View3DBundle>();
        qRegisterMetaType<QHash<QUuid, Model::View3DCameraPoint>>();
        // The host ports' older name of their packet unit.
        qRegisterMetaType<PacketData>("WirelessData");
    });
}
