// The folders every test program runs in (cmake/own-home.sh): a HOME of its own, made afresh
// for this run inside the build tree, with the XDG folders inside it, so that two programs at
// once, of one suite or of two, never share a settings file, a key file or a database.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

class tst_TestHome : public QObject
{
    Q_OBJECT

private slots:
    void foldersInsideTheHome_data();
    void foldersInsideTheHome();
    void homeMadeAfresh();
};

namespace {

QString home()
{
    return QDir::cleanPath(qEnvironmentVariable("HOME"));
}

} // namespace

void tst_TestHome::foldersInsideTheHome_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addRow("configuration")
            << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QTest::addRow("data") << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QTest::addRow("cache")
            << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QTest::addRow("runtime") << QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QTest::addRow("downloads") << QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void tst_TestHome::foldersInsideTheHome()
{
    QFETCH(QString, folder);
    QVERIFY(!home().isEmpty());
    const QString inside = QDir::cleanPath(folder);
    QVERIFY2(inside.startsWith(home() + u'/'),
             qPrintable(QStringLiteral("%1 is not inside %2").arg(inside, home())));
}

void tst_TestHome::homeMadeAfresh()
{
    // In the build tree's own test homes, named after the test, not the user's home.
    const QFileInfo info(home());
    QCOMPARE(info.dir().dirName(), QStringLiteral("testhome"));
    QVERIFY2(info.fileName().startsWith(QStringLiteral("tst_testhome.")), qPrintable(home()));
    QVERIFY(info.isDir());
    // Owned by this run: only the folders the run made are in it.
    const QStringList entries
            = QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QVERIFY2(QStringList({QStringLiteral(".config"), QStringLiteral(".local"),
                              QStringLiteral(".cache"), QStringLiteral("runtime")})
                         .contains(entry),
                 qPrintable(entry));
    }
}

QTEST_GUILESS_MAIN(tst_TestHome)
#include "tst_testhome.moc"
