// The journal provider against a real server whose journal already holds an entry written
// before the server started: a day's request brings it back with the server's own entries.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/statistics/systemlogprovider.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>

namespace {

// Gives back the source text unchanged, whatever the locale, so the journal written here needs no
// translation files and its texts can be compared literally.
class SourceTexts : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

} // namespace

class tst_LiveSystemLog : public QObject
{
    Q_OBJECT

private slots:
    void entriesWrittenBeforeStart();
};

void tst_LiveSystemLog::entriesWrittenBeforeStart()
{
    LiveServer server;
    const QString dbFolder = server.dataFolder() + QStringLiteral("/db");
    QVERIFY(QDir().mkpath(dbFolder));
    {
        // Declared before the journal, which is handed a reference to it, and so destroyed after
        // it.
        SourceTexts texts;
        SystemLogDatabase journal(texts, dbFolder, nullptr);
        journal.logUser(QStringLiteral("admin"), QStringLiteral("Written before start"), {},
                        JournalScope::everyone());
        // The entry has to be written out before the block ends and the server starts on the same
        // folder.
        journal.waitForWrites();
    }
    QVERIFY(server.start());
    std::unique_ptr<JsonBackendCommunicator> communicator = server.connect();
    QVERIFY(communicator);
    ClientContext::Scope context({communicator.get(), nullptr, nullptr});

    SystemLogProvider provider;
    QAbstractItemModelTester tester(&provider,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    provider.setFrom(now.addDays(-1));
    // The window ends an hour ahead and starts a day back, so the entry written moments ago and
    // those the server adds while starting lie well inside it.
    provider.setTo(now.addSecs(3600));
    provider.update();
    QTRY_VERIFY_WITH_TIMEOUT(provider.rowCount() > 0, 30000);
    bool found = false;
    // The server's own entries share the list, so the row is looked for by its action text and no
    // position is assumed.
    for (int row = 0; row < provider.rowCount(); ++row) {
        const QModelIndex index = provider.index(row);
        if (provider.data(index, SystemLogProvider::ActionRole).toString()
            == QStringLiteral("Written before start")) {
            found = true;
            // User and cause are checked on the matching row only: `logUser` must come back as a
            // `User` entry of "admin".
            QCOMPARE(provider.data(index, SystemLogProvider::UsernameRole).toString(),
                     QStringLiteral("admin"));
            QCOMPARE(provider.data(index, SystemLogProvider::CauseRole).toInt(),
                     int(SystemLogProvider::User));
            QCOMPARE(provider.data(index, SystemLogProvider::TimeStringRole).toString().size(),
                     19);
        }
    }
    // Without this check a list holding only the server's entries would pass, as the comparisons
    // in the loop would never run.
    QVERIFY(found);
}

TARVIK_TEST_MAIN(tst_LiveSystemLog)
#include "tst_livesystemlog.moc"
