// The server instance's journal ("systemlog" database): entries written in the
// background on the instance's thread pool, read back by time range with the
// texts translated for the client's locale. Lives in the server instance's
// thread; the log operations and `get` may be called from any thread.
#pragma once

#include "model/logentry.h"
#include "model/userinfo.h"
#include "storage/clock.h"
#include "storage/dbmanager.h"
#include "storage/journalscope.h"
#include "storage/translator.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QWaitCondition>

#include <functional>
#include <optional>
#include <vector>

class QThreadPool;

class SystemLogDatabase : public QObject
{
    Q_OBJECT

public:
    // Entries waiting to be written at most: past that an entry is refused with a warning,
    // so that a journal that cannot keep up does not grow the server's memory.
    static constexpr qsizetype maxQueuedEntries = 10000;

    // Writes run on `pool`; without a pool they run on the caller's thread.
    SystemLogDatabase(const Translator &root, const QString &folder, QThreadPool *pool,
                      QObject *parent = nullptr, const Clock &clock = Clock::system());
    // Waits until every entry queued before it is written.
    ~SystemLogDatabase() override;

    // Deletes the entries older than two months by both the wall clock and the monotonic
    // count since the journal opened: a setting of the wall clock deletes nothing written
    // since. Done at opening and every two hours; in the thread that built the journal, whose
    // connection it writes through.
    void trimOldEntries();
    // The first time the journal still keeps at `now`: two calendar months before it.
    static QDateTime oldestKept(const QDateTime &now);

    SystemLogDatabase(const SystemLogDatabase &) = delete;
    SystemLogDatabase &operator=(const SystemLogDatabase &) = delete;

    // Queue one entry and return at once (refused while the queue is full). The text is a
    // source-language literal
    // with place markers (%1, %2, ...) that the parameters fill at read time. The scope says
    // what the entry is about, for the readers a zone whitelist limits: every writer says it.
    void asyncLog(Model::LogEntry::Cause cause, const QString &username, const QString &text,
                  const QStringList &parameters, const JournalScope &scope);
    void logSystem(const QString &text, const QStringList &parameters, const JournalScope &scope);
    void logUser(const QString &username, const QString &text, const QStringList &parameters,
                 const JournalScope &scope);
    void logSchedule(const QString &text, const QStringList &parameters, const JournalScope &scope);

    // The parameter an entry carries past those its text takes when one of them is a name of
    // the server's own (a shipped blueprint's, say), which reads in the reader's language.
    // Readers that know no mark take it for a surplus parameter and leave it out.
    static QString serverNameMark();
    // Entries of `text` (a source text) that carry the mark read their parameter
    // `parameter` (counted from 0) translated in `context`; the others read as written.
    void translateParameter(const char *text, int parameter, const char *context);

    // The parameter an entry carries past those its text takes when some of them were made by
    // localizedParameter: those read in the reader's language, the others as written. Readers
    // that know no mark take it for a surplus parameter and leave it out.
    static QString localizedMark();
    // A parameter that reads in the reader's language: `render` gives it for the source
    // language (an empty locale) and for each locale the translator has a catalogue for; a
    // reader of another locale reads the source language's.
    QString localizedParameter(const std::function<QString(const QString &locale)> &render) const;
    // A text of the server in the locale, as the journal's reader gets it (the source text for
    // an empty locale).
    QString translate(const QString &locale, const char *context, const char *sourceText) const;

    // Entries whose time lies in [from, to], texts translated for the locale; an
    // empty or absent user name reads the entries of every user. A `reader` that a zone
    // whitelist limits reads only the entries about what it may reach, their listings
    // naming only that (entries written before the journal kept their scope are about what
    // nobody can tell, and read by no such reader). None, and *ok false, when they could not
    // all be read.
    std::vector<Model::LogEntry> get(const QString &locale, const QDateTime &from,
                                     const QDateTime &to,
                                     std::optional<QString> username = std::nullopt,
                                     bool *ok = nullptr,
                                     const Model::UserInfo *reader = nullptr) const;
    // The same entries handed to `onEntry` one by one as they are read, so that the caller
    // keeps only what it makes of them; with a `rowLimit` of zero or more, no more than that
    // many are read (the entries a limited reader does not read count). False when they could
    // not all be read (`onEntry` may have had some).
    bool read(const QString &locale, const QDateTime &from, const QDateTime &to,
              const std::function<void(const Model::LogEntry &)> &onEntry, qint64 rowLimit = -1,
              std::optional<QString> username = std::nullopt,
              const Model::UserInfo *reader = nullptr) const;
    // How many of those entries there are, counted up to `rowLimit` when it is zero or more:
    // far cheaper than reading them. None when they could not be counted.
    std::optional<qint64> count(const QDateTime &from, const QDateTime &to, qint64 rowLimit = -1,
                                std::optional<QString> username = std::nullopt) const;
    // Size in bytes of the main database file.
    qint64 fileSize() const;

    // Blocks until every entry queued so far is in the database.
    void waitForWrites();

private:
    struct Pending
    {
        qint64 time; // milliseconds since the epoch, taken when the entry was queued
        Model::LogEntry::Cause cause;
        QString username;
        QString text;
        QStringList parameters;
        QByteArray scope;
    };

    void createOrUpgrade();
    void trimOnSchedule();
    void loadTextCache();
    void writePending();
    void writeBatch(DbManager::Client &client, const std::vector<Pending> &batch);
    bool insert(DbManager::Client &client, const Pending &entry, QStringList *newTexts);
    qint64 getEntryIndex(DbManager::Client &client, const QString &text, QStringList *newTexts);
    // None when the reader does not read it.
    std::optional<Model::LogEntry> readEntry(const QString &locale, qint64 time,
                                             const QString &cause, const QString &username,
                                             const QString &text, const QByteArray &parameters,
                                             const QVariant &scope,
                                             const Model::UserInfo *reader) const;

    struct TranslatedParameter
    {
        int parameter;
        QByteArray context;
    };
    // The parameter of `parameters` translated for the locale when the entry of `text`
    // carries the mark, which is taken off; without the mark `parameters` stays as it is.
    void translateMarkedParameter(const QString &locale, const QString &text,
                                  QStringList &parameters) const;
    // The parameters made by localizedParameter in the locale's language, when the entry of
    // `text` carries the mark, which is taken off; without the mark they stay as they are.
    static void localizeMarkedParameters(const QString &locale, const QString &text,
                                         QStringList &parameters);

    const Translator &root;
    const Clock &clock;
    const RetentionClock retentionClock;
    mutable QMutex translatedMutex;
    QHash<QString, TranslatedParameter> translatedParameters;
    QThreadPool *const pool;
    // Readers open their own connections from const operations.
    mutable DbManager manager;
    // Held for one group of inserts at a time and for the whole of a trim.
    QMutex writeMutex;
    // Upgrade, trim and cache load, all on the journal's own thread.
    DbManager::Client writer;
    QHash<QString, qint64> textIds;

    QMutex queueMutex;
    QWaitCondition queueDrained;
    std::vector<Pending> queue;
    bool writing = false;
    // Entries refused since the queue was last full; the first refusal is logged, the
    // number at the next entry taken.
    qint64 refused = 0;
    // False after a failed upgrade: entries are refused rather than written into a layout
    // this build does not know.
    bool writable = true;
    // Whether the entries keep their scope: a journal of a newer layout may not have the
    // column, and is read and written as it is, its entries about what nobody can tell.
    bool scoped = true;
};
