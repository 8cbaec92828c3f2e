/*
 * Checks the paths AppDirectory builds, folder creation through ensureDirExists, and what
 * FileManager::findFiles lists and in which order. The slots with a _data partner run once per row
 * of its table, reading the row through QFETCH. Tests that touch the disk build their tree in a
 * QTemporaryDir of their own, so nothing carries over from one to the next.
 */
#include "storage/appdirectory.h"
#include "storage/filemanager.h"

#include "tarviktest.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class tst_Folders : public QObject
{
    Q_OBJECT

private slots:
    void appDirectory_data();
    void appDirectory();
    void ensureDirExists();

    void findFiles_data();
    void findFiles();
    void findFilesMissingFolder();
    void findFilesSkipsSymbolicLinks();

private:
    static void touch(const QDir &root, const QString &relative);
};

void tst_Folders::appDirectory_data()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    const QString program = QCoreApplication::applicationDirPath();

    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("configDir");
    QTest::addRow("user") << u"configurator"_s << int(AppDirectory::UserLocation)
                          << data + u"/.tarviksmart/configurator"_s
                          << config + u"/.tarviksmart/configurator"_s;
    // The test passes ".tarviksmart" for this kind too, yet neither path contains it, and the
    // config folder sits under the home folder instead of beside the program.
    QTest::addRow("program") << u"devices"_s << int(AppDirectory::ProgramLocation)
                             << program + u"/devices"_s << home + u"/devices"_s;
}

void tst_Folders::appDirectory()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, dataDir);
    QFETCH(QString, configDir);
    const AppDirectory dir(name, AppDirectory::Kind(kind), u".tarviksmart"_s);
    QCOMPARE(dir.dataDir().path(), dataDir);
    QCOMPARE(dir.configDir().path(), configDir);
    // Leaving out the third argument must give the same data folder, so for the user row its
    // default has to lead to ".tarviksmart" as well.
    QCOMPARE(AppDirectory(name, AppDirectory::Kind(kind)).dataDir(), dir.dataDir());
}

void tst_Folders::ensureDirExists()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir nested(temp.filePath(u"a/b/c"_s));
    QVERIFY(::ensureDirExists(nested));
    QVERIFY(nested.exists());
    // A folder that already exists counts as success, so callers may repeat the call.
    QVERIFY(::ensureDirExists(nested));

    touch(QDir(temp.path()), u"file"_s);
    // The plain file "file" stands where a parent folder is needed, so creation must fail. The
    // expected warning has to be announced before the call, and the test also fails if it never
    // comes.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(u"Can not create folder "_s + temp.filePath(u"file/sub"_s)));
    QVERIFY(!::ensureDirExists(QDir(temp.filePath(u"file/sub"_s))));
}

// For a bare name such as "own.json" the path part is ".", so mkpath creates root itself when it
// is missing. A failed QVERIFY leaves just this helper; the calling test goes on.
void tst_Folders::touch(const QDir &root, const QString &relative)
{
    QVERIFY(root.mkpath(QFileInfo(relative).path()));
    QFile file(root.filePath(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_Folders::findFiles_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("found");
    // Sorting ignores case, or "B.json" would come before "a.json" and "Zed" before "sub". Within
    // a folder its own files come first, hence sub/b.json before sub/deeper/d.json.
    QTest::addRow("own files before sub-folders")
            << QStringList{u"*.json"_s} << QStringList{u"a.json"_s,
                                                       u"B.json"_s,
                                                       u"c.json"_s,
                                                       u"sub/b.json"_s,
                                                       u"sub/deeper/d.json"_s,
                                                       u"Zed/e.json"_s};
    // Filters ignore case too, as "b.*" finds B.json. Zed/b.txt matches both filters but is listed
    // once, and the order follows the names, not the filters.
    QTest::addRow("several filters")
            << QStringList{u"*.txt"_s, u"b.*"_s}
            << QStringList{u"B.json"_s, u"notes.txt"_s, u"sub/b.json"_s, u"Zed/b.txt"_s};
    QTest::addRow("no match") << QStringList{u"*.xml"_s} << QStringList{};
}

void tst_Folders::findFiles()
{
    QFETCH(QStringList, filters);
    QFETCH(QStringList, found);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir root(temp.path());
    for (const QString &file :
         {u"c.json"_s, u"a.json"_s, u"B.json"_s, u"notes.txt"_s, u"sub/b.json"_s,
          u"sub/deeper/d.json"_s, u"Zed/e.json"_s, u"Zed/b.txt"_s, u"empty/.keep"_s})
        touch(root, file);

    const std::vector<QString> result = FileManager::findFiles(root, filters);
    QCOMPARE(QStringList(result.begin(), result.end()), found);
}

void tst_Folders::findFilesMissingFolder()
{
    QTemporaryDir temp;
    QVERIFY(FileManager::findFiles(QDir(temp.filePath(u"missing"_s)), {u"*"_s}).empty());
}

void tst_Folders::findFilesSkipsSymbolicLinks()
{
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QDir root(temp.filePath(u"root"_s));
    touch(root, u"own.json"_s);
    touch(QDir(temp.path()), u"outside/secret.json"_s);
    // Followed links would add linked/secret.json, file.json and loop/own.json to the result, and
    // the loop back to root could be descended again and again.
    QVERIFY(QFile::link(temp.filePath(u"outside"_s), root.filePath(u"linked"_s)));
    QVERIFY(QFile::link(temp.filePath(u"outside/secret.json"_s), root.filePath(u"file.json"_s)));
    QVERIFY(QFile::link(root.path(), root.filePath(u"loop"_s)));

    const std::vector<QString> result = FileManager::findFiles(root, {u"*.json"_s});
    QCOMPARE(QStringList(result.begin(), result.end()), QStringList{u"own.json"_s});
}

TARVIK_TEST_MAIN(tst_Folders)
#include "tst_folders.moc"
