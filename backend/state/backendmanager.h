// The root of one server instance: the catalogues of the server's texts, the data folder,
// the heartbeat, journal and statistics databases, the authentication controller, the
// backend state with every controller and the JSON API. Built and destroyed in the
// instance's own thread; stopping joins the instance's thread pool and closes every
// database, so the next root on the same folder starts cleanly. `translate` may be called
// from any thread.
#pragma once

#include "state/apiprovider.h"
#include "state/backendstate.h"
#include "storage/clock.h"
#include "storage/translator.h"

#include <QString>
#include <QThreadPool>
#include <QtGlobal>

#include <memory>
#include <vector>

class AuthController;
class HeartbeatDatabase;
class QTranslator;
class StatisticsDatabase;
class SystemLogDatabase;

class BackendManager final : public Translator
{
public:
    // Run mode 1: the process configures logging and the locale itself (the client's
    // embedded servers). Any other value is the stand-alone server, which installs
    // backendMessageHandler, the logging rules and the "ru_RU" default locale.
    static constexpr int EmbeddedRunMode = 1;
    static constexpr quint32 SessionTtlSeconds = 360;

    // Without an API factory the instance answers no requests (tests of the state alone);
    // `services` names the parts from libraries above the state (none: left out).
    BackendManager(int runMode, const QString &dataFolder, quint16 port,
                   const ApiProviderFactory &apiProvider = {},
                   const Clock &clock = Clock::system(), const BackendServices &services = {});
    ~BackendManager() override;

    BackendManager(const BackendManager &) = delete;
    BackendManager &operator=(const BackendManager &) = delete;

    // Exact locale names only ("en_GB"; "en_US" gets the source text). Every catalogue of
    // the locale is asked in load order; the first translation found wins.
    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    QStringList translatedLocales() const override { return catalogueLocales(); }

    // The cleaned data folder, ending in "/".
    QString dataFolder() const { return m_dataFolder; }
    QString backendFolder() const { return m_dataFolder + QStringLiteral("backend"); }
    QString dbFolder() const { return m_dataFolder + QStringLiteral("db"); }

    HeartbeatDatabase &heartbeat() { return *m_heartbeat; }
    SystemLogDatabase &journal() { return *m_journal; }
    StatisticsDatabase &statistics() { return *m_statistics; }
    AuthController &auth() { return *m_auth; }
    BackendState &state() { return *m_state; }
    // Null without an API factory.
    ApiProvider *apiProvider() { return m_apiProvider.get(); }
    // The pool on which the instance's background work runs (journal writes among it).
    QThreadPool &threadPool() { return m_pool; }
    // The clock of the instance's timed work (statistics grid, journal stamps).
    const Clock &clock() const { return m_clock; }

    // The locales that have server catalogues, besides the source locale "ru_RU".
    static QStringList catalogueLocales();

private:
    // Owns the loaded catalogues; destroyed last, so that a constructor that throws still
    // takes them out of the application.
    struct Translators
    {
        struct Entry
        {
            QString locale;
            std::unique_ptr<QTranslator> translator;
            bool installed = false;
        };
        Translators() = default;
        Translators(const Translators &) = delete;
        Translators &operator=(const Translators &) = delete;
        ~Translators();
        std::vector<Entry> entries;
    };

    void loadTranslations(int runMode);

    Translators m_translators;
    QString m_dataFolder;
    const Clock &m_clock;
    // Before the databases: it is drained (and its threads, with their connections, end)
    // only after they are gone.
    QThreadPool m_pool;
    std::unique_ptr<HeartbeatDatabase> m_heartbeat;
    std::unique_ptr<SystemLogDatabase> m_journal;
    std::unique_ptr<StatisticsDatabase> m_statistics;
    std::unique_ptr<AuthController> m_auth;
    std::unique_ptr<BackendState> m_state;
    std::unique_ptr<ApiProvider> m_apiProvider;
};

// Stand-alone run mode: each line "[dd.MM.yyyy HH:mm:ss.zzz][X] text" on standard output,
// flushed; a fatal message aborts the process after it is written.
void backendMessageHandler(QtMsgType type, const QMessageLogContext &context,
                           const QString &message);
// The record types that cross threads in queued signals of the server, by name; effective
// once per process, safe from any thread.
void registerBackendMetaTypes();
