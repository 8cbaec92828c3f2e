/*
 * Exercises the journal of server events through its public calls and, beside them, through direct
 * SQL on its SQLite file. A test opens a journal in a temporary directory, logs entries that pool
 * threads store, waits for them, then reads them back with a locale, a time range and sometimes a
 * reader whose zone whitelist limits what comes back. Time comes from a manual clock, so entries
 * share one known instant unless a test moves it. Where queueing matters, a test blocks the pool's
 * single thread first, which makes the entries pile up predictably. Reopening the journal on the
 * same directory stands for a restart: it waits for queued writes, upgrades an older file and
 * trims old entries.
 */
#include "storage/systemlogdatabase.h"

#include "model/userinfo.h"
#include "storage/journalscope.h"

#include "agedentries.h"
#include "clocksteps.h"
#include "manualclock.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

using namespace std::chrono_literals;
using Cause = Model::LogEntry::Cause;

// Lets a scope travel as a column of the data-driven tests: addColumn and QFETCH carry values
// through QVariant, which needs the type known to the meta-type system.
Q_DECLARE_METATYPE(JournalScope)

namespace {

// English catalogue of a few journal texts, as the server root would load it.
class EnglishTexts final : public Translator
{
public:
    // Looks a text up by locale, context and source text together. Disambiguation and count are
    // ignored.
    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *, int) const override
    {
        // The sources are Cyrillic in UTF-8, so they are decoded before being compared with the
        // QString literals.
        const QString source = QString::fromUtf8(sourceText);
        if (locale == QLatin1String("en_GB") && qstrcmp(context, "SystemMessage") == 0) {
            if (source == QStringLiteral("Добавлена зона '%1'"))
                return QStringLiteral("Zone added '%1'");
            if (source == QStringLiteral("Изменена зона '%1' -> '%2'"))
                return QStringLiteral("Zone changed '%1' -> '%2'");
            // The English text quotes the name with single quotes and the Russian one with double
            // quotes, so an expected string shows which of the two texts was used.
            if (source == QStringLiteral("Выполнение действия \"%1\" с зонами [%2]"))
                return QStringLiteral("Action '%1' with zones [%2] executed");
        }
        // The name of an action is found under a context of its own. Looked up as a SystemMessage
        // it would stay Russian, so a translated name proves that the context given to
        // translateParameter was used.
        if (locale == QLatin1String("en_GB") && qstrcmp(context, "Names") == 0
            && source == QStringLiteral("Перевести в ручной режим"))
            return QStringLiteral("Set manual mode");
        // A text without a translation comes back as its source, for known and unknown locales
        // alike. That is why a de_DE reader is expected to see Russian.
        return source;
    }
    // The journal asks for this list when it renders a localized parameter: one locale here means
    // two renderings, one for the source language and one for en_GB.
    QStringList translatedLocales() const override { return {QStringLiteral("en_GB")}; }
};

// A local time on a whole second, the time most entries are stamped with. Reading from start to
// start finds them because both ends of a range are included.
const QDateTime start(QDate(2025, 3, 1), QTime(9, 30));

// Keeps the pool's only thread busy until let go, so that queued entries wait meanwhile;
// the pool gets its threads back at the end of the scope.
class HeldPool
{
public:
    // Returns only once the blocking task is running. Without that wait, work started right after
    // could take the single thread first and entries would be written before the test lets them.
    explicit HeldPool(QThreadPool &pool)
        : m_pool(pool)
    {
        m_pool.setMaxThreadCount(1);
        // The task captures this and uses both semaphores, so the object has to stay where it is
        // until the task has ended.
        m_pool.start([this] {
            m_held.release();
            m_gate.acquire();
        });
        m_held.acquire();
    }
    // Opens the gate before waiting. In the other order waitForDone would block forever whenever a
    // test leaves the scope early, for instance through a failed check before its own letGo.
    ~HeldPool()
    {
        letGo();
        // The held task still touches the semaphores as it ends.
        m_pool.waitForDone();
        // Goes back to the default size of a QThreadPool, not to a remembered one. The pool is
        // shared by the tests, so a limit of one thread would otherwise carry over into the next.
        m_pool.setMaxThreadCount(QThread::idealThreadCount());
    }
    // May be called more than once: exchange returns the former value, so the gate is released by
    // the first call and the destructor's call then does nothing. The flag is plain, as test and
    // destructor run on the same thread.
    void letGo()
    {
        if (!std::exchange(m_letGo, true))
            m_gate.release();
    }

private:
    QThreadPool &m_pool;
    // Released by the task to tell that it has the thread; m_gate goes the other way and tells the
    // task to end.
    QSemaphore m_held;
    QSemaphore m_gate;
    bool m_letGo = false;
};

} // namespace

// Holds the fixture. Directory and clock are new for each test and each data row, while translator
// and pool live as long as the object. The journal is not opened in init, because the upgrade
// tests must first put an older file in its place.
class tst_SystemLogDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDatabaseLayout();
    void upgradeDiscardsOlderJournals_data();
    void upgradeDiscardsOlderJournals();
    void failedUpgradeLeavesTheFileAsItWas();

    void entriesReadBackTranslated_data();
    void entriesReadBackTranslated();
    void serverNamesReadInTheLocale_data();
    void serverNamesReadInTheLocale();
    void localizedParametersReadInTheLocale_data();
    void localizedParametersReadInTheLocale();
    void sameTextIsStoredOnce();
    void timeRange_data();
    void timeRange();
    void userFilter();
    void entriesReadByWhatTheReaderReaches_data();
    void entriesReadByWhatTheReaderReaches();
    void listingsNameWhatTheReaderReachesInItsLanguage();
    void unreadableScopeIsReadByNoLimitedReader();
    void scopeStoredAndReadBack();
    void readStopsAtItsLimit_data();
    void readStopsAtItsLimit();
    void unreadableJournalIsReported_data();
    void unreadableJournalIsReported();
    void unknownCauseReadsAsSystem();
    void placeMarkers_data();
    void placeMarkers();
    void writesFromSeveralThreads();
    void closingWaitsForQueuedWrites();
    void oneFailingEntryDoesNotLoseTheOthers();
    void fullQueueRefusesEntries();
    void trimRemovesOnlyEntriesOlderThanTwoMonths();
    void trimDeletesOnlyWhatBothClocksCallOld_data();
    void trimDeletesOnlyWhatBothClocksCallOld();
    void entriesCarryTheTimeOfTheirCall();

private:
    void open();
    void write(Cause cause, const QString &user, const QString &text,
               const QStringList &parameters = {});
    // Has to be the name the journal itself uses in its directory: the upgrade tests create this
    // file beforehand and expect the journal to pick it up.
    QString filePath() const { return dir->filePath(QStringLiteral("systemlog.sqlite")); }
    // Reaches the stored rows without the journal, so a test can check what was written, damage
    // it, or look at the file after the journal has closed.
    SqliteFile file() const { return SqliteFile(filePath()); }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    EnglishTexts translator;
    QThreadPool pool;
    // Declared last so that it is destroyed first. It is given the translator, the pool and the
    // clock and works with them while it closes, and members are destroyed in reverse order of
    // declaration.
    std::unique_ptr<SystemLogDatabase> journal;
};

// Assigning the new directory deletes the one of the test before, and the clock is replaced
// likewise. Both rely on cleanup having closed the journal that used them.
void tst_SystemLogDatabase::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    clock = std::make_unique<ManualClock>(start);
}

// Runs after failed tests too, so a journal left open by an early return does not outlive its
// directory and clock.
void tst_SystemLogDatabase::cleanup()
{
    journal.reset();
}

void tst_SystemLogDatabase::open()
{
    // Closes the old journal before the new one is built. With make_unique alone the new object
    // would open the file while the old one still had it, and possibly still had entries to write.
    journal.reset();
    journal = std::make_unique<SystemLogDatabase>(translator, dir->path(), &pool, nullptr, *clock);
}

// Writes one entry at the clock's current time and waits until it is stored.
void tst_SystemLogDatabase::write(Cause cause, const QString &user, const QString &text,
                                  const QStringList &parameters)
{
    // The scope everyone makes the entry readable for limited accounts as well. Tests about scopes
    // call logSystem with a scope of their own.
    journal->asyncLog(cause, user, text, parameters, JournalScope::everyone());
    journal->waitForWrites();
}

// Checks a file the journal has created from nothing: its layout version, its journal mode, its
// tables and index, and the uniqueness that lets equal texts share one row.
void tst_SystemLogDatabase::newDatabaseLayout()
{
    open();
    const SqliteFile db = file();
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
    QCOMPARE(db.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Names beginning with sqlite are left out, as SQLite adds objects of its own, such as the
    // index behind a UNIQUE column. The order is by byte value: LogEntries comes before
    // Log_time_index because E sorts before the underscore.
    const QList<QVariantList> objects = db.rows(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
    QCOMPARE(objects, QList<QVariantList>({{QStringLiteral("Log")},
                                           {QStringLiteral("LogEntries")},
                                           {QStringLiteral("Log_time_index")}}));
    // Texts are unique.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO LogEntries (text) VALUES ('a')")));
    // Has to be announced before the statement that causes it. Qt Test also fails the test if an
    // announced warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("test statement failed"));
    QVERIFY(!db.exec(QStringLiteral("INSERT INTO LogEntries (text) VALUES ('a')")));
}

// Version 1 loses its entry, version 2 keeps it, and 7 stands for a file newer than the current
// layout 3, whose entry is kept too.
void tst_SystemLogDatabase::upgradeDiscardsOlderJournals_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("rowsLeft");
    QTest::addRow("version 1") << 1 << 0;
    QTest::addRow("version 2") << 2 << 1;
    QTest::addRow("newer version") << 7 << 1;
}

void tst_SystemLogDatabase::upgradeDiscardsOlderJournals()
{
    QFETCH(int, version);
    QFETCH(int, rowsLeft);
    {
        // The block lets go of this handle before the journal opens the file for the upgrade.
        const SqliteFile db = file();
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE LogEntries (id INTEGER PRIMARY KEY NOT NULL "
                                       "UNIQUE, text TEXT NOT NULL)")));
        // This table has no scope column, which is what the checks for a limited reader further
        // down depend on.
        QVERIFY(db.exec(QStringLiteral(
                "CREATE TABLE Log (id INTEGER PRIMARY KEY NOT NULL UNIQUE, time INTEGER NOT NULL,"
                " cause TEXT NOT NULL, username TEXT NOT NULL, parameters TEXT NOT NULL,"
                " entry_id INTEGER NOT NULL)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO LogEntries (id, text) VALUES (1, 'old')")));
        // Stamped with start in milliseconds since the epoch, the unit of the time column, so that
        // the entry is found by a read from start to start. The parameters are an empty JSON
        // array.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Log (time, cause, username, parameters, "
                                       "entry_id) VALUES (%1, 'SYS', '', '[]', 1)")
                                .arg(start.toMSecsSinceEpoch())));
        QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    }
    open();
    const SqliteFile db = file();
    // A newer file keeps its version, as every other database does.
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), std::max(version, 3));
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), rowsLeft);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM LogEntries")).toInt(), rowsLeft);
    QCOMPARE(journal->get(QStringLiteral("ru_RU"), start, start).size(), size_t(rowsLeft));
    // What an older journal's entry was about nobody can tell, nor one of a newer layout
    // without the column: an account that a zone whitelist limits does not read it.
    Model::UserInfo limited;
    // The whitelist holds one random zone, so it limits the account without reaching anything.
    // Such a reader gets just the entries whose scope is everyone.
    limited.zonesWhitelist = QSet<QUuid>{QUuid::createUuid()};
    const auto limitedReads = [&] {
        return journal->get(QStringLiteral("ru_RU"), start, start, std::nullopt, nullptr, &limited)
                .size();
    };
    QCOMPARE(limitedReads(), size_t(0));
    // Written after the upgrade, an entry says what it is about; the newer layout takes it
    // as it is.
    write(Cause::System, QString(), QStringLiteral("new"));
    QCOMPARE(journal->get(QStringLiteral("ru_RU"), start, start).size(), size_t(rowsLeft + 1));
    // Versions 1 and 2 gain the scope column, so the new entry is readable and counts 1. Version 7
    // is left without the column: the new entry is stored, which the line above confirms, but its
    // scope is not, so the limited reader still gets 0.
    QCOMPARE(limitedReads(), size_t(version > 2 ? 0 : 1));
}

// An upgrade takes effect as a whole or not at all: when one step fails, neither the version
// number nor the texts may have changed.
void tst_SystemLogDatabase::failedUpgradeLeavesTheFileAsItWas()
{
    // A version-1 file whose Log table is missing: the step that empties it fails.
    {
        const SqliteFile db = file();
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE LogEntries (id INTEGER PRIMARY KEY NOT NULL "
                                       "UNIQUE, text TEXT NOT NULL)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO LogEntries (id, text) VALUES (1, 'kept')")));
        QVERIFY(db.exec(QStringLiteral("PRAGMA user_version = 1")));
    }
    // Two warnings are expected, first from the failing statement and then from the upgrade as a
    // whole.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not (prepare|execute) sql"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be upgraded"));
    open();
    // Closes the journal first, so that what is read next is what remains in the file.
    journal.reset();
    const SqliteFile db = file();
    // The version must still be 1. Had it moved to 3, the file would claim a layout it does not
    // have.
    QCOMPARE(db.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    QCOMPARE(db.value(QStringLiteral("SELECT text FROM LogEntries")).toString(),
             QStringLiteral("kept"));
}

// The stored text is the Russian source with its marker, and the language is chosen when reading.
// A locale without a catalogue falls back to that source.
void tst_SystemLogDatabase::entriesReadBackTranslated_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::addRow("Russian") << "ru_RU"
                             << "Добавлена зона 'Hall'";
    QTest::addRow("English") << "en_GB"
                             << "Zone added 'Hall'";
    QTest::addRow("no catalogue") << "de_DE"
                                  << "Добавлена зона 'Hall'";
}

void tst_SystemLogDatabase::entriesReadBackTranslated()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    open();
    write(Cause::System, QString(), QStringLiteral("Добавлена зона '%1'"), {"Hall"});

    // Entries survive closing the journal.
    open();
    const std::vector<Model::LogEntry> entries = journal->get(locale, start, start);
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front(), Model::LogEntry(start, Cause::System, QString(), expected));
    // QDateTime compares instants whatever their time spec, so an entry returned in UTC would pass
    // as equal. Local time therefore needs a check of its own.
    QCOMPARE(entries.front().time.timeSpec(), Qt::LocalTime);
}

// The action text has two markers, so a mark counts when it is the third parameter and the last.
// With four parameters, or with one, the name is read as written.
void tst_SystemLogDatabase::serverNamesReadInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("expected");
    const QString mark = SystemLogDatabase::serverNameMark();
    const QString manual = QStringLiteral("Перевести в ручной режим");
    QTest::addRow("marked, English")
            << "en_GB" << QStringList{manual, "Hall", mark}
            << "Action 'Set manual mode' with zones [Hall] executed";
    QTest::addRow("marked, Russian")
            << "ru_RU" << QStringList{manual, "Hall", mark}
            << "Выполнение действия \"Перевести в ручной режим\" с зонами [Hall]";
    // A name a user gave that reads like the server's own stays as it was given.
    QTest::addRow("unmarked, English")
            << "en_GB" << QStringList{manual, "Hall"}
            << "Action 'Перевести в ручной режим' with zones [Hall] executed";
    // Marked, but the Names context has no such text, so the translator returns the name itself.
    QTest::addRow("marked, no translation")
            << "en_GB" << QStringList{"Моё действие", "Hall", mark}
            << "Action 'Моё действие' with zones [Hall] executed";
    // Only the name is translated, never the other parameters.
    QTest::addRow("marked, the zones not translated")
            << "en_GB" << QStringList{manual, manual, mark}
            << "Action 'Set manual mode' with zones [Перевести в ручной режим] executed";
    // Two past the markers is no mark: the entry reads as any other.
    QTest::addRow("two past the markers")
            << "en_GB" << QStringList{manual, "Hall", mark, mark}
            << "Action 'Перевести в ручной режим' with zones [Hall] executed";
    // With one parameter the second marker has no value and stays in the text as %2.
    QTest::addRow("too few parameters")
            << "en_GB" << QStringList{manual}
            << "Action 'Перевести в ручной режим' with zones [%2] executed";
}

// A text whose name parameter the server registered reads that name in the reader's language
// when the entry carries the mark past its markers.
void tst_SystemLogDatabase::serverNamesReadInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, parameters);
    QFETCH(QString, expected);
    // A char array because translateParameter takes the source as a C string; the same bytes are
    // decoded for the entry, so that both name one text.
    static const char text[] = "Выполнение действия \"%1\" с зонами [%2]";
    open();
    // Index 0 is the parameter of %1. The registration belongs to this journal object, so it
    // follows open, which has just built a new one.
    journal->translateParameter(text, 0, "Names");
    write(Cause::System, QString(), QString::fromUtf8(text), parameters);
    // Another text with the same parameters is not touched.
    write(Cause::System, QString(), QStringLiteral("Добавлена зона '%1'"), parameters.mid(0, 1));
    // Both entries carry the same time, so the test does not rely on their order and looks for the
    // expected text among the two.
    const std::vector<Model::LogEntry> entries = journal->get(locale, start, start);
    QCOMPARE(entries.size(), size_t(2));
    QStringList texts{entries[0].action, entries[1].action};
    texts.sort();
    QVERIFY2(texts.contains(expected), qPrintable(texts.join(QStringLiteral(" | "))));
    const QString zone = locale == QLatin1String("en_GB") ? QStringLiteral("Zone added '%1'")
                                                          : QStringLiteral("Добавлена зона '%1'");
    // The zone entry has the same first parameter but its text was not registered, so the name
    // must appear in it untranslated even for the English reader.
    QVERIFY(texts.contains(zone.arg(parameters.first())));
}

// The text has two markers, so a single mark stands as third parameter. One mark selects the
// reader's language, none or two leave the parameter as it was written.
void tst_SystemLogDatabase::localizedParametersReadInTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("expected");
    QTest::addRow("English") << "en_GB" << true << 1 << "Zone changed 'Hall' -> 'Hall B'";
    QTest::addRow("the source language")
            << "ru_RU" << true << 1 << "Изменена зона 'Зал' -> 'Hall B'";
    QTest::addRow("a locale of no catalogue")
            << "de_DE" << true << 1 << "Изменена зона 'Зал' -> 'Hall B'";
    // Only what localizedParameter made is read so: a name that reads like it stays as written,
    // and so does an entry whose mark stands past its place.
    QTest::addRow("unmarked") << "en_GB" << false << 0 << "Zone changed '%1' -> 'Hall B'";
    QTest::addRow("two past the markers")
            << "en_GB" << true << 2 << "Zone changed '%1' -> 'Hall B'";
}

// A parameter made for every locale at writing reads in the reader's language, and the
// reader of a locale it was not made for reads the source language's.
void tst_SystemLogDatabase::localizedParametersReadInTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, marked);
    QFETCH(int, marks);
    QFETCH(QString, expected);
    open();
    QStringList rendered;
    // The callback is run before localizedParameter returns: rendered is checked right after the
    // call, and the lambda may therefore capture it by reference.
    const QString hall = journal->localizedParameter([&rendered](const QString &forLocale) {
        rendered.append(forLocale);
        return forLocale == QLatin1String("en_GB") ? QStringLiteral("Hall") : QStringLiteral("Зал");
    });
    // Once for the source language and once for each locale of a catalogue.
    QCOMPARE(rendered, (QStringList{QString(), "en_GB"}));
    // The unmarked row passes a hand-written text of the stored form, a JSON object with the
    // source language under an empty key. Without the mark it must be treated as an ordinary name.
    QStringList parameters{marked ? hall : QStringLiteral("{\"\": \"Зал\"}"), "Hall B"};
    for (int i = 0; i < marks; ++i)
        parameters.append(SystemLogDatabase::localizedMark());
    write(Cause::System, QString(), QStringLiteral("Изменена зона '%1' -> '%2'"), parameters);
    const std::vector<Model::LogEntry> entries = journal->get(locale, start, start);
    QCOMPARE(entries.size(), size_t(1));
    // Two rows expect a text that still holds %1, to be filled with the raw parameter. The
    // unmarked one thus expects: Zone changed '{"": "Зал"}' -> 'Hall B'.
    const QString action = entries.front().action;
    // What an unlocalized entry reads is its parameter as written.
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(parameters.first());
    QCOMPARE(action, expected);
}

// Texts are stored with their markers and apart from the parameters, so zones A and B give two
// rows in Log that point to one row in LogEntries.
void tst_SystemLogDatabase::sameTextIsStoredOnce()
{
    open();
    write(Cause::User, "alice", QStringLiteral("Добавлена зона '%1'"), {"A"});
    write(Cause::Schedule, QString(), QStringLiteral("Добавлена зона '%1'"), {"B"});
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM LogEntries")).toInt(), 1);
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(DISTINCT entry_id) FROM Log")).toInt(), 1);
    const std::vector<Model::LogEntry> entries = journal->get("ru_RU", start, start);
    QCOMPARE(entries.size(), size_t(2));
    // The stored causes and parameters stay with their rows.
    QCOMPARE(file().rows(QStringLiteral("SELECT cause, username FROM Log ORDER BY id")),
             QList<QVariantList>({{"USR", "alice"}, {"SCH", ""}}));
}

// Both bounds belong to the range: 0 to 10 finds the entries of minutes 0 and 10, and 20 to 20
// finds one. A range whose end lies before its start is empty and not an error.
void tst_SystemLogDatabase::timeRange_data()
{
    QTest::addColumn<int>("fromMinutes");
    QTest::addColumn<int>("toMinutes");
    QTest::addColumn<QStringList>("expected");

    // Entries "0", "10" and "20" are written at those minutes after the start.
    QTest::addRow("everything") << -5 << 25 << QStringList{"0", "10", "20"};
    QTest::addRow("bounds included") << 0 << 10 << QStringList{"0", "10"};
    QTest::addRow("single instant") << 20 << 20 << QStringList{"20"};
    QTest::addRow("between entries") << 1 << 9 << QStringList{};
    QTest::addRow("reversed range") << 20 << 0 << QStringList{};
}

void tst_SystemLogDatabase::timeRange()
{
    QFETCH(int, fromMinutes);
    QFETCH(int, toMinutes);
    QFETCH(QStringList, expected);
    open();
    for (int minutes : {0, 10, 20}) {
        // The entry takes its time from the clock, so the clock is moved before writing. The range
        // is then asked for by minutes from the same start.
        clock->set(start.addSecs(minutes * 60));
        write(Cause::System, QString(), QStringLiteral("%1"), {QString::number(minutes)});
    }
    QStringList texts;
    for (const Model::LogEntry &entry :
         journal->get("ru_RU", start.addSecs(fromMinutes * 60), start.addSecs(toMinutes * 60)))
        texts.append(entry.action);
    texts.sort();
    QCOMPARE(texts, expected);
}

// Reading and counting a range stop at the limit.
void tst_SystemLogDatabase::readStopsAtItsLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("entries");

    // A limit of -1 means none. Zero is a real limit and gives no entries, so the two must not be
    // mixed up.
    QTest::addRow("no limit") << qint64(-1) << 3;
    QTest::addRow("above") << qint64(4) << 3;
    QTest::addRow("at the entries") << qint64(3) << 3;
    QTest::addRow("below") << qint64(2) << 2;
    QTest::addRow("zero") << qint64(0) << 0;
}

void tst_SystemLogDatabase::readStopsAtItsLimit()
{
    QFETCH(qint64, limit);
    QFETCH(int, entries);
    open();
    for (const QString &text :
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        write(Cause::System, QString(), text);
    int handed = 0;
    // The result tells whether the journal could be read, not whether it was read to its end: it
    // is true as well when the limit cuts the range short or is zero.
    QVERIFY(journal->read(
            "ru_RU", start, start.addSecs(60), [&handed](const Model::LogEntry &) { ++handed; },
            limit));
    QCOMPARE(handed, entries);
    // Counting follows the same limit: with three entries and a limit of 2 it gives 2. At limit
    // zero the optional holds 0, which differs from the empty optional of a failed count.
    QCOMPARE(journal->count(start, start.addSecs(60), limit), std::optional<qint64>(entries));
}

// A journal that cannot be read is told apart from one without entries.
void tst_SystemLogDatabase::unreadableJournalIsReported_data()
{
    // Either table is renamed away in turn. Reading needs both, as an entry takes its text from
    // one and the rest from the other, and the count is expected to fail as well in both cases.
    QTest::addColumn<QString>("breakage");
    QTest::addRow("no texts") << "ALTER TABLE LogEntries RENAME TO Gone";
    QTest::addRow("no entries") << "ALTER TABLE Log RENAME TO Gone";
}

void tst_SystemLogDatabase::unreadableJournalIsReported()
{
    QFETCH(QString, breakage);
    open();
    write(Cause::System, QString(), QStringLiteral("one"));
    write(Cause::System, QString(), QStringLiteral("two"));
    const QDateTime to = start.addSecs(60);
    // Starts as false so that the first read has to set it. The failed read later has to set it
    // back, since an empty result alone looks like a journal without entries.
    bool ok = false;
    QCOMPARE(journal->get("ru_RU", start, to, std::nullopt, &ok).size(), size_t(2));
    QVERIFY(ok);
    QCOMPARE(journal->count(start, to), std::optional<qint64>(2));
    QStringList handed;
    QVERIFY(journal->read("ru_RU", start, to,
                          [&handed](const Model::LogEntry &entry) { handed.append(entry.action); }));
    handed.sort();
    QCOMPARE(handed, (QStringList{"one", "two"}));

    // The table is renamed behind the open journal, after its reads have already succeeded, so a
    // failure has to be noticed on a later call too.
    QVERIFY(file().exec(breakage));
    QVERIFY(journal->get("ru_RU", start, to, std::nullopt, &ok).empty());
    QVERIFY(!ok);
    QVERIFY(!journal->read("ru_RU", start, to, [](const Model::LogEntry &) {}));
    QVERIFY(!journal->count(start, to));
}

// A null user name filters nothing, just like leaving the argument out. It does not pick the
// system entries, although those are stored with an empty name: all three come back.
void tst_SystemLogDatabase::userFilter()
{
    open();
    write(Cause::User, "alice", QStringLiteral("a"));
    write(Cause::User, "bob", QStringLiteral("b"));
    write(Cause::System, QString(), QStringLiteral("s"));
    QCOMPARE(journal->get("ru_RU", start, start).size(), size_t(3));
    QCOMPARE(journal->get("ru_RU", start, start, QString()).size(), size_t(3));
    const std::vector<Model::LogEntry> alice = journal->get("ru_RU", start, start, "alice");
    QCOMPARE(alice.size(), size_t(1));
    QCOMPARE(alice.front(), Model::LogEntry(start, Cause::User, "alice", "a"));
}

namespace {

// Fixed uids that differ in their last digit. The first and the third are in the keeper's
// whitelist, the second is not.
const QUuid storeZone = QUuid::fromString(u"{00000000-0000-0000-0000-00000000000a}");
const QUuid workshopZone = QUuid::fromString(u"{00000000-0000-0000-0000-00000000000b}");
const QUuid officePart = QUuid::fromString(u"{00000000-0000-0000-0000-00000000000c}");

// Reaches the store and the office part, not the workshop.
Model::UserInfo storeKeeper()
{
    Model::UserInfo user;
    user.login = QStringLiteral("keeper");
    user.zonesWhitelist = QSet<QUuid>{storeZone, officePart};
    return user;
}

} // namespace

// Each row gives an entry, its scope and the text the store keeper should read. An unlimited
// account reads all of them as written, so the last column is about the limited reader alone.
void tst_SystemLogDatabase::entriesReadByWhatTheReaderReaches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<JournalScope>("scope");
    // What the limited reader reads; empty: not the entry.
    QTest::addColumn<QString>("limitedReads");

    const QString zoneAdded = QStringLiteral("Добавлена зона '%1'");
    const QString zonesRemoved = QStringLiteral("Удалены зоны [%1]");
    const QString run = QStringLiteral("Выполнение действия \"%1\" с зонами [%2]");
    const JournalScope::Named store{{storeZone}, QStringLiteral("Склад")};
    const JournalScope::Named workshop{{workshopZone}, QStringLiteral("Цех")};
    const JournalScope::Named office{{officePart}, QStringLiteral("Офис")};
    QTest::addRow("about nothing a whitelist limits")
            << QStringLiteral("Сохранены настройки") << QStringList() << JournalScope::everyone()
            << QStringLiteral("Сохранены настройки");
    QTest::addRow("about a zone reached")
            << zoneAdded << QStringList{"Склад"} << JournalScope::about(storeZone)
            << QStringLiteral("Добавлена зона 'Склад'");
    QTest::addRow("about a zone not reached")
            << zoneAdded << QStringList{"Цех"} << JournalScope::about(workshopZone) << QString();
    // A null uid is how a thing in no zone is recorded. No whitelist entry matches it here, so the
    // limited reader does not get the entry.
    QTest::addRow("about a gateway, in no zone")
            << QStringLiteral("Изменено устройство %1") << QStringList{"Шлюз"}
            << JournalScope::about(QUuid()) << QString();
    // One reached zone is enough, and the ones before it, a zone not reached and a null uid, do
    // not end the search.
    QTest::addRow("about any, the last reached")
            << QStringLiteral("Изменено расписание '%1'") << QStringList{"Смена"}
            << JournalScope::aboutAny({workshopZone, QUuid(), storeZone})
            << QStringLiteral("Изменено расписание 'Смена'");
    QTest::addRow("about any, none reached")
            << QStringLiteral("Изменено расписание '%1'") << QStringList{"Смена"}
            << JournalScope::aboutAny({workshopZone, QUuid()}) << QString();
    // An empty list has nothing that could be reached, so the entry is hidden. It is not the same
    // as everyone.
    QTest::addRow("about any of none")
            << QStringLiteral("Добавлено расписание '%1'") << QStringList{"Пустое"}
            << JournalScope::aboutAny({}) << QString();
    QTest::addRow("about all, each reached")
            << QStringLiteral("Изменен 3D объект '%1'") << QStringList{"Насос"}
            << JournalScope::aboutAll({officePart, storeZone})
            << QStringLiteral("Изменен 3D объект 'Насос'");
    QTest::addRow("about all, the last not reached")
            << QStringLiteral("Изменен 3D объект '%1'") << QStringList{"Насос"}
            << JournalScope::aboutAll({officePart, workshopZone}) << QString();
    // Scopes joined with also must all be met: reaching the store does not make up for the
    // workshop.
    QTest::addRow("both scopes, the second not reached")
            << zoneAdded << QStringList{"Склад"}
            << JournalScope::about(storeZone).also(JournalScope::about(workshopZone)) << QString();
    // The listing names the parameter it stands for, here index 0 and thus %1. The reader does not
    // reach the workshop, so the parameter is rebuilt from the store's name alone.
    QTest::addRow("a listing, its first reached")
            << zonesRemoved << QStringList{"Склад, Цех"}
            << JournalScope::listing(0, {store, workshop}) << QStringLiteral("Удалены зоны [Склад]");
    QTest::addRow("a listing, its last reached")
            << zonesRemoved << QStringList{"Цех, Склад"}
            << JournalScope::listing(0, {workshop, store}) << QStringLiteral("Удалены зоны [Склад]");
    // The items that remain keep their order and are joined with a comma and a space, even when
    // the one left out stood between them.
    QTest::addRow("a listing, two of three reached")
            << zonesRemoved << QStringList{"Склад, Цех, Офис"}
            << JournalScope::listing(0, {store, workshop, office})
            << QStringLiteral("Удалены зоны [Склад, Офис]");
    // Reached whole, the parameter stays as written, whatever the items' texts.
    QTest::addRow("a listing, every item reached")
            << zonesRemoved << QStringList{"Склад и Офис"}
            << JournalScope::listing(0, {store, office})
            << QStringLiteral("Удалены зоны [Склад и Офис]");
    QTest::addRow("a listing, none reached")
            << zonesRemoved << QStringList{"Цех"} << JournalScope::listing(0, {workshop})
            << QString();
    // Index 1 means %2. The action's name in %1 stays untouched while the zones are cut down to
    // the store.
    QTest::addRow("a listing of the second parameter")
            << run << QStringList{"Установить мощность", "Цех, Склад"}
            << JournalScope::listing(1, {workshop, store})
            << QStringLiteral("Выполнение действия \"Установить мощность\" с зонами [Склад]");
    // There is one parameter and the index points behind it. The scope still decides that the
    // entry may be read, since the store is reached, but there is no parameter to cut down, so
    // both names stay.
    QTest::addRow("a listing past the parameters judges, names nothing")
            << zonesRemoved << QStringList{"Цех, Склад"}
            << JournalScope::listing(1, {workshop, store})
            << QStringLiteral("Удалены зоны [Цех, Склад]");
    QTest::addRow("a listing and its button, not reached")
            << QStringLiteral("Команда зонам [%1] не выполнена: ими управляет кнопка '%2'")
            << QStringList{"Склад", "Ночь"}
            << JournalScope::listing(0, {store}).also(JournalScope::about(workshopZone))
            << QString();
    // An item with several uids is reached when all of them are. The pump needs the workshop and
    // drops out; the valve lies in the office part and the store and stays.
    QTest::addRow("a listing of things reached each by all their uids")
            << QStringLiteral("Удалены 3D объекты [%1]") << QStringList{"Насос, Клапан"}
            << JournalScope::listing(0, {{{officePart, workshopZone}, QStringLiteral("Насос")},
                                         {{officePart, storeZone}, QStringLiteral("Клапан")}})
            << QStringLiteral("Удалены 3D объекты [Клапан]");
}

// An account whom no whitelist limits reads every entry as written; a limited one only those
// about what it reaches, their listings naming only that.
void tst_SystemLogDatabase::entriesReadByWhatTheReaderReaches()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parameters);
    QFETCH(JournalScope, scope);
    QFETCH(QString, limitedReads);
    open();
    journal->logSystem(text, parameters, scope);
    journal->waitForWrites();
    const std::vector<Model::LogEntry> all = journal->get("ru_RU", start, start);
    QCOMPARE(all.size(), size_t(1));
    // A UserInfo whose zonesWhitelist was not set is not limited, so passing it must give the same
    // entries as passing no reader.
    Model::UserInfo unlimited;
    unlimited.login = QStringLiteral("admin");
    QCOMPARE(journal->get("ru_RU", start, start, std::nullopt, nullptr, &unlimited), all);
    const Model::UserInfo keeper = storeKeeper();
    // Reading must succeed even when the scope hides the only entry: hidden and unreadable are
    // different outcomes.
    bool ok = false;
    const std::vector<Model::LogEntry> limited
            = journal->get("ru_RU", start, start, std::nullopt, &ok, &keeper);
    QVERIFY(ok);
    QStringList read;
    for (const Model::LogEntry &entry : limited)
        read.append(entry.action);
    QCOMPARE(read, limitedReads.isEmpty() ? QStringList() : QStringList{limitedReads});
}

// A listing whose items read in the reader's language names them so, and the reader of
// another language reads the source language's.
void tst_SystemLogDatabase::listingsNameWhatTheReaderReachesInItsLanguage()
{
    open();
    // Gives a zone one text per locale, in the same form a localized parameter has, so a listing
    // can choose the language after it has chosen the items.
    const auto named = [this](const QUuid &zone, const QString &english, const QString &russian) {
        return JournalScope::Named{{zone}, journal->localizedParameter([&](const QString &locale) {
                                       return locale == QLatin1String("en_GB") ? english : russian;
                                   })};
    };
    const std::vector<JournalScope::Named> zones{named(workshopZone, "Workshop", "Цех"),
                                                 named(storeZone, "Store", "Склад")};
    // The joined names make up one parameter, and the mark stands behind it as the second, past
    // the single marker. The scope gets the same zones, so it can build a shorter list from them.
    journal->logSystem(QStringLiteral("Добавлена зона '%1'"),
                       {JournalScope::joined(zones), SystemLogDatabase::localizedMark()},
                       JournalScope::listing(0, zones));
    journal->waitForWrites();
    const Model::UserInfo keeper = storeKeeper();
    const auto actions = [this](const QString &locale, const Model::UserInfo *reader) {
        QStringList read;
        for (const Model::LogEntry &entry :
             journal->get(locale, start, start, std::nullopt, nullptr, reader))
            read.append(entry.action);
        return read;
    };
    QCOMPARE(actions("en_GB", nullptr), QStringList{"Zone added 'Workshop, Store'"});
    QCOMPARE(actions("ru_RU", nullptr), QStringList{"Добавлена зона 'Цех, Склад'"});
    // Both steps at once: the workshop is dropped for the keeper, and what is left is read in
    // English. In the de_DE case below the remaining name falls back to the source language.
    QCOMPARE(actions("en_GB", &keeper), QStringList{"Zone added 'Store'"});
    QCOMPARE(actions("ru_RU", &keeper), QStringList{"Добавлена зона 'Склад'"});
    QCOMPARE(actions("de_DE", &keeper), QStringList{"Добавлена зона 'Склад'"});
}

// A scope that cannot be understood hides the entry from limited accounts and leaves it readable
// for the others, so damaged data does not widen what a whitelist allows.
void tst_SystemLogDatabase::unreadableScopeIsReadByNoLimitedReader()
{
    open();
    journal->logSystem(QStringLiteral("Добавлена зона '%1'"), {"Склад"},
                       JournalScope::about(storeZone));
    journal->waitForWrites();
    const Model::UserInfo keeper = storeKeeper();
    // Shows that the keeper reads the entry while its scope is intact, so the empty results below
    // come from the changed scope and nothing else.
    QCOMPARE(journal->get("ru_RU", start, start, std::nullopt, nullptr, &keeper).size(), size_t(1));
    // The values fail at successive depths: no JSON at all, an object in place of the array, items
    // that are no list, an item without uids, and a uid that is a number.
    for (const QString &stored : {QStringLiteral("not json"), QStringLiteral("{}"),
                                  QStringLiteral("[{\"i\": 5}]"), QStringLiteral("[{\"i\": [{}]}]"),
                                  QStringLiteral("[{\"i\": [{\"u\": [7]}]}]")}) {
        QVERIFY(file().exec(QStringLiteral("UPDATE Log SET scope = '%1'").arg(stored)));
        QCOMPARE(journal->get("ru_RU", start, start).size(), size_t(1));
        QVERIFY2(journal->get("ru_RU", start, start, std::nullopt, nullptr, &keeper).empty(),
                 qPrintable(stored));
    }
}

void tst_SystemLogDatabase::scopeStoredAndReadBack()
{
    // Combines each way of building a scope, with a null uid, an item of two uids and a text that
    // itself contains JSON quotes, which must survive being stored inside JSON.
    const JournalScope scope
            = JournalScope::about(storeZone)
                      .also(JournalScope::aboutAny({workshopZone, officePart}))
                      .also(JournalScope::aboutAll({officePart, QUuid()}))
                      .also(JournalScope::listing(2, {{{storeZone}, QStringLiteral("Склад")},
                                                      {{workshopZone, officePart},
                                                       QStringLiteral("{\"\": \"Цех\"}")}}));
    QCOMPARE(JournalScope::fromStored(scope.toStored()), std::optional<JournalScope>(scope));
    // The scope of everyone also has a stored form that reads back as itself. A stored null is
    // refused instead, so a missing value does not pass for everyone.
    QCOMPARE(JournalScope::fromStored(JournalScope::everyone().toStored()),
             std::optional<JournalScope>(JournalScope::everyone()));
    QVERIFY(JournalScope::everyone().isEveryone());
    QVERIFY(!scope.isEveryone());
    QVERIFY(!JournalScope::fromStored("null"));
}

void tst_SystemLogDatabase::unknownCauseReadsAsSystem()
{
    open();
    // Written as a scheduled entry, not a system one, so that the change to System after the
    // update can be seen.
    write(Cause::Schedule, QString(), QStringLiteral("x"));
    QCOMPARE(journal->get("ru_RU", start, start).front().cause, Cause::Schedule);
    QVERIFY(file().exec(QStringLiteral("UPDATE Log SET cause = 'XYZ'")));
    QCOMPARE(journal->get("ru_RU", start, start).front().cause, Cause::System);
}

// Markers are filled the way QString::arg counts them: the lowest number present takes the first
// parameter. Markers left over stay in the text and parameters left over are dropped.
void tst_SystemLogDatabase::placeMarkers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("expected");

    QTest::addRow("two markers") << "Изменена зона '%1' -> '%2'" << QStringList{"A", "B"}
                                 << "Изменена зона 'A' -> 'B'";
    QTest::addRow("fewer parameters")
            << "Изменена зона '%1' -> '%2'" << QStringList{"A"} << "Изменена зона 'A' -> '%2'";
    QTest::addRow("more parameters")
            << "Добавлена зона '%1'" << QStringList{"A", "B"} << "Добавлена зона 'A'";
    QTest::addRow("repeated marker") << "%1 и снова %1" << QStringList{"A"} << "A и снова A";
    // The lowest marker is %2, so it takes the first parameter and %3 the second, whatever their
    // places in the text.
    QTest::addRow("lowest marker first")
            << "%3 / %2" << QStringList{"two", "three"} << "three / two";
    // Guards against filling the markers one after another: after the first step the text would
    // hold %2 twice, and B would then also replace the one inside 50%2, giving 50B.
    QTest::addRow("marker inside a parameter")
            << "Изменена зона '%1' -> '%2'" << QStringList{"50%2", "B"}
            << "Изменена зона '50%2' -> 'B'";
    QTest::addRow("no parameters")
            << "Сохранены настройки" << QStringList{} << "Сохранены настройки";
}

void tst_SystemLogDatabase::placeMarkers()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parameters);
    QFETCH(QString, expected);
    open();
    write(Cause::System, QString(), text, parameters);
    QCOMPARE(journal->get("ru_RU", start, start).front().action, expected);
}

// Four threads log 50 entries each through one journal. All 200 must be stored, 50 under each
// name, and the text they share still just once.
void tst_SystemLogDatabase::writesFromSeveralThreads()
{
    constexpr int writers = 4;
    constexpr int perWriter = 50;
    open();
    std::vector<std::thread> threads;
    for (int writer = 0; writer < writers; ++writer) {
        // The writer number is captured by value, because the loop changes it while the threads
        // are running.
        threads.emplace_back([this, writer] {
            for (int i = 0; i < perWriter; ++i)
                journal->logUser(QString::number(writer), QStringLiteral("Добавлена зона '%1'"),
                                 {QString::number(i)}, JournalScope::everyone());
        });
    }
    // Joined before waiting and before any check. Otherwise entries could still be added after the
    // wait, and a failing check would destroy threads that are still joinable, which ends the
    // program.
    for (std::thread &thread : threads)
        thread.join();
    journal->waitForWrites();
    QCOMPARE(journal->get("ru_RU", start, start).size(), size_t(writers * perWriter));
    QCOMPARE(journal->get("ru_RU", start, start, "2").size(), size_t(perWriter));
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM LogEntries")).toInt(), 1);
}

void tst_SystemLogDatabase::closingWaitsForQueuedWrites()
{
    open();
    for (int i = 0; i < 100; ++i)
        journal->logSystem(QStringLiteral("Запись %1"), {QString::number(i)},
                           JournalScope::everyone());
    // There is deliberately no waitForWrites before this: the destructor itself has to store
    // whatever is still queued. The count is then read from the file.
    journal.reset();
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 100);
}

void tst_SystemLogDatabase::oneFailingEntryDoesNotLoseTheOthers()
{
    open();
    // The trigger makes SQLite refuse rows of one user. It sits in the file, so it also acts on
    // the journal's own connection.
    QVERIFY(file().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Log "
                                       "WHEN NEW.username = 'mallory' BEGIN "
                                       "SELECT RAISE(ABORT, 'refused'); END")));
    // Hold the pool so that the three entries wait and are written together.
    HeldPool held(pool);
    journal->logUser("alice", QStringLiteral("Добавлена зона '%1'"), {"A"}, JournalScope::everyone());
    journal->logUser("mallory", QStringLiteral("Удалена зона '%1'"), {"B"}, JournalScope::everyone());
    journal->logUser("bob", QStringLiteral("Изменена зона '%1' -> '%2'"), {"C", "D"}, JournalScope::everyone());
    // Each call covers one message and the warning is expected twice, so the call is repeated.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not execute sql"));
    // Has to come before waitForWrites: with the only thread still blocked, the entries could not
    // be written and the wait would not end.
    held.letGo();
    journal->waitForWrites();

    QStringList texts;
    for (const Model::LogEntry &entry : journal->get("en_GB", start, start))
        texts.append(entry.username + ": " + entry.action);
    texts.sort();
    QCOMPARE(texts, QStringList({"alice: Zone added 'A'", "bob: Zone changed 'C' -> 'D'"}));
}

// While the thread is held nothing leaves the queue, so exactly the first maxQueuedEntries calls
// are accepted, numbered from 0 to the cap minus one, and the last two are refused.
void tst_SystemLogDatabase::fullQueueRefusesEntries()
{
    // The writer is held while entries come: the queue takes them up to its cap, refuses the
    // rest with one warning, and takes entries again once there is room.
    open();
    HeldPool held(pool);
    const qsizetype cap = SystemLogDatabase::maxQueuedEntries;
    // Two entries are refused but a single warning is announced, so a second one would show up in
    // the test's output.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Journal entries refused, %1 wait to be "
                                                           "written already")
                                                    .arg(cap)));
    for (qsizetype i = 0; i < cap + 2; ++i)
        journal->logSystem(QStringLiteral("Запись %1"), {QString::number(i)},
                           JournalScope::everyone());
    held.letGo();
    journal->waitForWrites();
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Log")).toLongLong(), cap);
    QSet<QString> texts;
    for (const Model::LogEntry &entry : journal->get("en_GB", start, start))
        texts.insert(entry.action);
    QVERIFY(texts.contains(QStringLiteral("Запись %1").arg(cap - 1))); // at the cap
    QVERIFY(!texts.contains(QStringLiteral("Запись %1").arg(cap))); // past it

    // The number refused is reported with the next entry the queue accepts, so the message is
    // announced before that write. The accepted entry then brings the count to one above the cap.
    QTest::ignoreMessage(QtWarningMsg, "The journal takes entries again; 2 were refused");
    write(Cause::System, QString(), QStringLiteral("Запись %1"), {"again"});
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM Log")).toLongLong(), cap + 1);
}

// The first entry is written at 9:30 on 1 March, the second at 21:30 that day, the third a day
// after the first. Opened at 21:30 on 1 May, the journal cuts off at 21:30 on 1 March: the first
// goes, the second lies exactly on the limit and stays.
void tst_SystemLogDatabase::trimRemovesOnlyEntriesOlderThanTwoMonths()
{
    const QString text = QStringLiteral("Добавлена зона '%1'");
    const QDateTime cutoffAfterTrim = start.addSecs(12 * 3600);
    open();
    write(Cause::System, QString(), text, {"old"});
    clock->set(cutoffAfterTrim);
    write(Cause::System, QString(), QStringLiteral("на границе"));
    clock->set(start.addDays(1));
    write(Cause::System, QString(), QStringLiteral("новая"));
    QVERIFY(journal->fileSize() > 0);

    // Opening runs a trim; two calendar months before this time is the cut-off.
    clock->set(cutoffAfterTrim.addMonths(2));
    // The reads that follow do not wait for anything, so the trim has to be finished, or at least
    // visible to them, when the journal has opened.
    open();
    // The range reaches back a year, so an old entry that was not deleted would be found and
    // counted.
    const QDateTime all = start.addYears(-1);
    std::vector<Model::LogEntry> entries = journal->get("ru_RU", all, clock->now());
    QCOMPARE(entries.size(), size_t(2));
    // The text of the removed entry goes with it, as no other entry uses it.
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM LogEntries")).toInt(), 2);

    // The removed text is stored anew when it is written again.
    write(Cause::System, QString(), text, {"again"});
    // Should the journal still remember the row id of a text that was trimmed, this entry would
    // point to nothing. Reading it back in English shows it has a text row again, the third.
    entries = journal->get("en_GB", clock->now(), clock->now());
    QCOMPARE(entries.size(), size_t(1));
    QCOMPARE(entries.front().action, QStringLiteral("Zone added 'again'"));
    QCOMPARE(file().value(QStringLiteral("SELECT COUNT(*) FROM LogEntries")).toInt(), 3);
}

void tst_SystemLogDatabase::trimDeletesOnlyWhatBothClocksCallOld_data()
{
    QTest::addColumn<AgedEntries::Step>("step");
    // The rows come from a helper shared through a header; a row names a step of the wall clock,
    // and the test below derives its entries from it.
    AgedEntries::addRows("journal");
}

// Ten days after the journal opened the clock is set; entries stamped about both cut-offs and
// one written since the step are there when it trims, and again when it opens anew.
void tst_SystemLogDatabase::trimDeletesOnlyWhatBothClocksCallOld()
{
    QFETCH(AgedEntries::Step, step);
    using namespace std::chrono;
    open();
    // The clock is advanced here and set further down. The first is time passing since the journal
    // opened, the second a jump of the wall clock.
    clock->advance(days(10));
    const QDateTime steady = clock->now();
    // The helper is given the journal's own rule for the oldest time kept, so the cut-offs for
    // both clocks follow that rule and are not repeated in the test.
    const QDateTime wall
            = AgedEntries::steppedFrom(steady, step, &SystemLogDatabase::oldestKept);
    const std::vector<AgedEntries::Entry> entries
            = AgedEntries::entries(steady, wall, &SystemLogDatabase::oldestKept);
    for (const AgedEntries::Entry &entry : entries) {
        // The wall clock stamps an entry.
        clock->set(entry.time);
        write(Cause::System, QString(), entry.name);
    }
    // The loop leaves the clock at the time of its last entry, so the stepped time has to be set
    // again before trimming.
    clock->set(wall);
    // Reads ten years to either side of start, so that entries stamped by a clock set far off
    // still fall into the range.
    const auto left = [this] {
        QSet<QString> names;
        for (const Model::LogEntry &entry :
             journal->get("ru_RU", start.addYears(-10), start.addYears(10)))
            names.insert(entry.action);
        return names;
    };
    // Confirms that all entries are there before the trim. The names are collected in a set, so
    // this also shows that no two entries share one.
    QCOMPARE(left().size(), qsizetype(entries.size()));

    journal->trimOldEntries();
    QCOMPARE(left(), AgedEntries::namesOf(entries));
    // A restart starts both clocks from the wall clock.
    open();
    // After a restart the steady clock no longer knows the time before the step, so a different
    // set of entries is expected than from the trim before.
    QCOMPARE(left(), AgedEntries::namesOf(entries, &AgedEntries::Entry::keptAfterARestart));
}

// An entry is stamped when it is logged, not when a pool thread gets to write it. With the clock
// moved by 10 and then 30 seconds, stamping at the write would give both entries 9:30:40.
void tst_SystemLogDatabase::entriesCarryTheTimeOfTheirCall()
{
    open();
    // A busy pool: the entries wait while the clock moves on.
    pool.setMaxThreadCount(1);
    QSemaphore held;
    QSemaphore release;
    pool.start([&] {
        held.release();
        release.acquire();
    });
    // Waits until the task occupies the thread, so that neither entry can be written before the
    // clock has moved.
    held.acquire();
    journal->logUser("alice", QStringLiteral("Добавлена зона '%1'"), {"A"}, JournalScope::everyone());
    clock->advance(10s);
    journal->logUser("bob", QStringLiteral("Добавлена зона '%1'"), {"B"}, JournalScope::everyone());
    clock->advance(30s);
    release.release();
    journal->waitForWrites();
    // The pool is shared with the other tests, so its limit is lifted again here.
    pool.setMaxThreadCount(QThread::idealThreadCount());

    // The range goes on to 60 seconds, past the moment of writing at 40, so a wrongly stamped
    // entry would still be found and fail on its time, not on the count.
    std::vector<Model::LogEntry> entries = journal->get("en_GB", start, start.addSecs(60));
    // Sorted by name, as the test does not depend on the order in which a range is read.
    std::sort(entries.begin(), entries.end(),
              [](const Model::LogEntry &a, const Model::LogEntry &b) {
                  return a.username < b.username;
              });
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(entries[0].username, QStringLiteral("alice"));
    QCOMPARE(entries[0].time, start);
    QCOMPARE(entries[1].time, start.addSecs(10));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc code has
// to be included below.
TARVIK_TEST_MAIN(tst_SystemLogDatabase)
#include "tst_systemlogdatabase.moc"
