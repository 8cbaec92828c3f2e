#include "storage/configurationdatabase.h"
#include "storage/systemlogdatabase.h"

#include "conversion/xmlprotocol.h"

#include "manualclock.h"
#include "tarviktest.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A legacy shop document whose factory name tells the documents apart.
QByteArray shopXml(const QString &marker, int version = 11)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<root type=\"shop\" timestamp=\"2019-04-01T10:00:00\" version=\"%1\">\n"
           " <shop uid=\"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}\" factory_name=\"%2\""
           " terminal_name=\"T\"/>\n"
           "</root>\n"_s.arg(version)
                   .arg(marker)
                   .toUtf8();
}

QByteArray settingsXml(int fullBrightness, int version = 11)
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<root type=\"settings\" timestamp=\"2019-04-01T10:00:00\" version=\"%1\">\n"
           " <settings byte_full_brightness=\"%2\"/>\n"
           "</root>\n"_s.arg(version)
                   .arg(fullBrightness)
                   .toUtf8();
}

QString factoryName(const std::optional<Model::Shop> &shop)
{
    return shop ? shop->factoryName : u"-"_s;
}

QString fullBrightness(const std::optional<Model::Settings> &settings)
{
    return settings ? QString::number(settings->pwm.byteFor100Power) : u"-"_s;
}

// What a hand-over gave the controllers: "<shop factory name>/<full brightness>",
// "-" for a missing document.
struct Recorder
{
    bool succeed = true;
    int calls = 0;
    QString handed;

    ConfigurationDatabase::Store store()
    {
        return [this](const ConfigurationDatabase::LegacyConfiguration &configuration) {
            ++calls;
            handed = factoryName(configuration.shop) + u'/'
                     + fullBrightness(configuration.settings);
            return succeed;
        };
    }
};

// Gives every text as written.
class SourceTexts final : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

} // namespace

class tst_ConfigurationDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_backend = m_dir->filePath(u"backend"_s);
    }

    void folderWithoutLegacyContent()
    {
        ConfigurationDatabase database(m_backend);
        QVERIFY(QFileInfo(m_backend).isDir());
        QVERIFY(!database.database()->exists());
        Recorder recorder;
        QVERIFY(database.handOver(recorder.store()));
        QCOMPARE(recorder.calls, 0);
        QVERIFY(!database.database()->exists());
        QCOMPARE(files(), QStringList());
        QVERIFY(!database.hasDocumentsAside());
    }

    void handedOverOnceThenGone_data()
    {
        QTest::addColumn<bool>("shopFile");
        QTest::addColumn<bool>("settingsFile");
        QTest::addColumn<bool>("database");
        QTest::addColumn<QString>("handed");
        QTest::addRow("files") << true << true << false << u"file/101"_s;
        QTest::addRow("database") << false << false << true << u"row/202"_s;
        QTest::addRow("a file beats the database") << true << false << true << u"file/202"_s;
        QTest::addRow("shop file alone") << true << false << false << u"file/-"_s;
    }
    void handedOverOnceThenGone()
    {
        QFETCH(bool, shopFile);
        QFETCH(bool, settingsFile);
        QFETCH(bool, database);
        QFETCH(QString, handed);
        if (database) {
            insertRows(u"Shops"_s, {{1000, shopXml(u"row"_s)}});
            insertRows(u"Settings"_s, {{1000, settingsXml(202)}});
        }
        if (shopFile)
            writeFile(u"shop.xml"_s, shopXml(u"file"_s));
        if (settingsFile)
            writeFile(u"settings.xml"_s, settingsXml(101));

        {
            ConfigurationDatabase configuration(m_backend);
            Recorder recorder;
            QVERIFY(configuration.handOver(recorder.store()));
            QCOMPARE(recorder.calls, 1);
            QCOMPARE(recorder.handed, handed);
        }
        QCOMPARE(files(), QStringList());

        ConfigurationDatabase again(m_backend);
        QVERIFY(!again.hasDocumentsAside());
        Recorder second;
        QVERIFY(again.handOver(second.store()));
        QCOMPARE(second.calls, 0);
    }

    void latestDatabaseDocumentIsHandedOver()
    {
        insertRows(u"Shops"_s, {{100, shopXml(u"first"_s)},
                                {300, shopXml(u"latest"_s)},
                                {200, shopXml(u"mid"_s)}});
        ConfigurationDatabase configuration(m_backend);
        QCOMPARE(configuration.getLastFromDb(u"Shops"_s), shopXml(u"latest"_s));
        QVERIFY(configuration.getLastFromDb(u"Settings"_s).isEmpty());
        Recorder recorder;
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.handed, u"latest/-"_s);
    }

    void failedStoreIsHandedOverOnlyOnce()
    {
        // What the failed hand-over did store may be changed afterwards; the same documents
        // at the next start would replace those changes. They are kept, aside.
        insertRows(u"Settings"_s, {{1000, settingsXml(202)}});
        writeFile(u"shop.xml"_s, shopXml(u"file"_s));
        {
            ConfigurationDatabase configuration(m_backend);
            Recorder failing;
            failing.succeed = false;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"was not wholly stored"_s));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^Kept .*shop.xml.not-stored"_s));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(u"^Kept .*configuration.sqlite.not-stored"_s));
            QVERIFY(!configuration.handOver(failing.store()));
            QCOMPARE(failing.calls, 1);
            QCOMPARE(failing.handed, u"file/202"_s);
        }
        QCOMPARE(files(),
                 QStringList({u"configuration.sqlite.not-stored"_s, u"shop.xml.not-stored"_s}));
        QCOMPARE(readFile(u"shop.xml.not-stored"_s), shopXml(u"file"_s));

        ConfigurationDatabase configuration(m_backend);
        QVERIFY(configuration.hasDocumentsAside());
        Recorder recorder;
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.calls, 0);
        QVERIFY(configuration.hasDocumentsAside());
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("databaseDocument");
        QTest::addColumn<QString>("handed");
        QTest::addRow("not XML") << QByteArray("<root version=\"11\"><shop") << false << u"-/101"_s;
        QTest::addRow("empty file") << QByteArray() << false << u"-/101"_s;
        QTest::addRow("format without reader") << shopXml(u"old"_s, 7) << false << u"-/101"_s;
        QTest::addRow("no version")
                << shopXml(u"old"_s).replace("version=\"11\"", "") << false << u"-/101"_s;
        QTest::addRow("no root element")
                << QByteArray("<document version=\"11\"><shop/></document>") << false << u"-/101"_s;
        QTest::addRow("settings document") << settingsXml(5) << false << u"-/101"_s;
        // Read, the zone would be stored with width 0: the document is refused whole.
        QTest::addRow("element that cannot be read") << shopXml(u"old"_s).replace(
                "terminal_name=\"T\"/>",
                "terminal_name=\"T\"><zone uid=\"{20000000-0000-0000-0000-000000000002}\" "
                "width=\"abc\"/></shop>") << false << u"-/101"_s;
        QTest::addRow("contactor without its relay") << shopXml(u"old"_s).replace(
                "terminal_name=\"T\"/>",
                "terminal_name=\"T\"><device_descriptor url=\"Contactor.qml\" "
                "uid=\"{30000000-0000-0000-0000-000000000003}\">{\"switchIndex\": 0}"
                "</device_descriptor></shop>") << false
                                                     << u"-/101"_s;
        QTest::addRow("database document in its place")
                << QByteArray("garbage") << true << u"row/101"_s;
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, databaseDocument);
        QFETCH(QString, handed);
        if (databaseDocument)
            insertRows(u"Shops"_s, {{1000, shopXml(u"row"_s)}});
        writeFile(u"shop.xml"_s, content);
        writeFile(u"settings.xml"_s, settingsXml(101));

        ConfigurationDatabase configuration(m_backend);
        Recorder recorder;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"shop.xml\" cannot be read"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Kept .*shop.xml.unreadable"_s));
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.handed, handed);
        QCOMPARE(files(), QStringList({u"shop.xml.unreadable"_s}));
        QCOMPARE(readFile(u"shop.xml.unreadable"_s), content);
        QVERIFY(configuration.hasDocumentsAside());
    }

    void setAsideNeverOverwrites()
    {
        writeFile(u"settings.xml.unreadable"_s, "older");
        writeFile(u"settings.xml"_s, "newer");
        ConfigurationDatabase configuration(m_backend);
        Recorder recorder;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Kept"_s));
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.calls, 0);
        QCOMPARE(readFile(u"settings.xml.unreadable"_s), QByteArray("older"));
        QCOMPARE(readFile(u"settings.xml.unreadable.1"_s), QByteArray("newer"));
    }

    void unreadableDatabaseDocumentKeepsTheDatabase()
    {
        insertRows(u"Shops"_s, {{1000, QByteArray("<root version=\"11\"><shop")}});
        insertRows(u"Settings"_s, {{1000, settingsXml(202)}});
        {
            ConfigurationDatabase configuration(m_backend);
            Recorder recorder;
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"\"Shops\" document"_s));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Kept"_s));
            QVERIFY(configuration.handOver(recorder.store()));
            QCOMPARE(recorder.handed, u"-/202"_s);
        }
        QCOMPARE(files(), QStringList({u"configuration.sqlite.unreadable"_s}));

        // The kept database still holds both documents and is not read again.
        DbManager kept(QDir(m_backend), u"configuration.sqlite.unreadable"_s, DbManager::Wal);
        QCOMPARE(kept.filePath(), m_backend + u"/configuration.sqlite.unreadable.sqlite"_s);
        QFile::rename(m_backend + u"/configuration.sqlite.unreadable"_s, kept.filePath());
        {
            DbManager::Client client = kept.open();
            int rows = 0;
            QVERIFY(client.exec(
                    u"SELECT (SELECT COUNT(*) FROM Shops) + (SELECT COUNT(*) FROM Settings)"_s,
                    [&rows](QSqlQuery &q) {
                        if (q.next())
                            rows = q.value(0).toInt();
                    }));
            QCOMPARE(rows, 2);
        }
        QFile::rename(kept.filePath(), m_backend + u"/configuration.sqlite.unreadable"_s);
        ConfigurationDatabase again(m_backend);
        Recorder second;
        QVERIFY(again.handOver(second.store()));
        QCOMPARE(second.calls, 0);
    }

    void databaseFileThatIsNoDatabase()
    {
        writeFile(u"configuration.sqlite"_s, QByteArray(4096, 'x'));
        writeFile(u"settings.xml"_s, settingsXml(101));
        ConfigurationDatabase configuration(m_backend);
        Recorder recorder;
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.handed, u"-/101"_s);
        QCOMPARE(files(), QStringList({u"configuration.sqlite.unreadable"_s}));
        QCOMPARE(readFile(u"configuration.sqlite.unreadable"_s), QByteArray(4096, 'x'));
    }

    void appendedDocumentsAreRead()
    {
        ConfigurationDatabase configuration(m_backend);
        QVERIFY(configuration.appendToDb(u"Settings"_s, settingsXml(77)));
        QVERIFY(configuration.appendImageLayers(QVariantList{QVariantMap{{u"a"_s, 1}}}));
        QCOMPARE(configuration.getLastFromDb(u"Settings"_s), settingsXml(77));
        QVERIFY(configuration.getLastFromDb(u"ImageLayers"_s).contains("\"a\": 1"));
        Recorder recorder;
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.handed, u"-/77"_s);
        QCOMPARE(files(), QStringList());
    }

    // What the writers append, the legacy readers give back as it was.
    void appendedRecordsRoundTrip()
    {
        Model::Shop shop;
        shop.uid = QUuid(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_s);
        shop.factoryName = u"Фабрика"_s;
        shop.terminalName = u"Пульт 2"_s;
        const Model::ShopPart part(QUuid(u"{10000000-0000-0000-0000-000000000001}"_s), u"Цех"_s);
        shop.parts.insert(part.uid, part);
        Model::Zone zone;
        zone.uid = QUuid(u"{20000000-0000-0000-0000-000000000002}"_s);
        zone.partUid = part.uid;
        zone.name = u"Зал"_s;
        zone.x = 12.5;
        zone.y = -4;
        zone.width = 300;
        shop.zones.insert(zone.uid, zone);
        const Model::DeviceDescriptor device(
                QUrl(u"Lamp/Lamp.qml"_s), QUuid(u"{30000000-0000-0000-0000-000000000003}"_s),
                zone.uid, 2, Model::TypedValue::fromInteger(17), {}, {});
        shop.devices.insert(device.uid, device);

        Model::Settings settings;
        settings.pwm.byteFor100Power = 200;
        settings.pwm.byteFor20Power = 9;
        Model::MrfSettings radio;
        radio.hostPan = 7;
        radio.hostChannel = 20;
        // The legacy document holds the power table and the first radio host alone.
        settings.mrf = {radio};

        ConfigurationDatabase configuration(m_backend);
        QVERIFY(configuration.appendShop(shop));
        QVERIFY(configuration.appendSettings(settings));

        const std::optional<Model::Shop> read = configuration.loadShopFromDb();
        QVERIFY(read);
        QCOMPARE(read->uid, shop.uid);
        QCOMPARE(read->factoryName, shop.factoryName);
        QCOMPARE(read->terminalName, shop.terminalName);
        QCOMPARE(read->parts, shop.parts);
        QCOMPARE(read->zones.size(), 1);
        QVERIFY(read->zones.value(zone.uid).sameContent(zone));
        QCOMPARE(read->devices, shop.devices);
        const std::optional<Model::Settings> readSettings = configuration.loadSettingsFromDb();
        QVERIFY(readSettings);
        QVERIFY(*readSettings == settings);

        // The server's own hand-over takes them as a legacy server's documents.
        Recorder recorder;
        QVERIFY(configuration.handOver(recorder.store()));
        QCOMPARE(recorder.handed, u"Фабрика/200"_s);
    }

    // The store's time comes from the injected clock, not from the system clock.
    void appendedDocumentsTakeTheClocksTime()
    {
        const QDateTime now(QDate(2019, 4, 1), QTime(10, 0, 0, 125), Qt::UTC);
        ManualClock clock(now);
        ConfigurationDatabase configuration(m_backend, nullptr, clock);
        QVERIFY(configuration.appendToDb(u"Shops"_s, shopXml(u"a"_s)));
        clock.advance(std::chrono::minutes(5));
        QVERIFY(configuration.appendToDb(u"Shops"_s, shopXml(u"b"_s)));
        QList<qint64> times;
        DbManager::Client client = configuration.database()->open();
        QVERIFY(client.exec(u"SELECT time FROM Shops ORDER BY id"_s, [&times](QSqlQuery &q) {
            while (q.next())
                times << q.value(0).toLongLong();
        }));
        QCOMPARE(times,
                 (QList<qint64>{now.toMSecsSinceEpoch(), now.addSecs(300).toMSecsSinceEpoch()}));
    }

    // A plan of the older layout in the database and settings in a file reach the
    // controllers as records, once; then the legacy content is gone.
    void handOverGivesRecords()
    {
        const QByteArray plan = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                "<root type=\"shop\" version=\"11\"><shop factory_name=\"F\">"
                                "<zone uid=\"{20000000-0000-0000-0000-000000000002}\">"
                                "[\"{30000000-0000-0000-0000-000000000003}\"]</zone>"
                                "<device_descriptor url=\"Lamp.qml\" "
                                "uid=\"{30000000-0000-0000-0000-000000000003}\"/>"
                                "</shop></root>";
        insertRows(u"Shops"_s, {{1000, plan}});
        writeFile(u"settings.xml"_s,
                  "<root type=\"settings\" version=\"3\"><settings host_pan=\"7\"/></root>");

        std::optional<ConfigurationDatabase::LegacyConfiguration> handed;
        {
            ConfigurationDatabase configuration(m_backend);
            QCOMPARE(configuration.loadShopFromDb()->devices.size(), 1);
            QVERIFY(!configuration.loadShopFromFile());
            QVERIFY(configuration.handOver(
                    [&handed](const ConfigurationDatabase::LegacyConfiguration &records) {
                        handed = records;
                        return true;
                    }));
        }
        QVERIFY(handed && handed->shop && handed->settings);
        const QUuid device(u"{30000000-0000-0000-0000-000000000003}"_s);
        QCOMPARE(handed->shop->devices.value(device).zoneUid,
                 QUuid(u"{20000000-0000-0000-0000-000000000002}"_s));
        QCOMPARE(handed->settings->mrf.size(), size_t(1));
        QCOMPARE(handed->settings->mrf.front().hostPan, quint16(7));
        QCOMPARE(files(), QStringList());

        ConfigurationDatabase again(m_backend);
        QVERIFY(!again.loadShop());
        QVERIFY(!again.loadSettings());
    }

    // The loads read what the hand-over would take, and leave every file in place.
    void loadsLeaveTheLegacyContent_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("fromFile");
        QTest::addColumn<QString>("fromDb");
        QTest::addRow("file and row")
                << settingsXml(101) << true << u"101"_s << u"101"_s << u"202"_s;
        QTest::addRow("row alone") << QByteArray() << true << u"202"_s << u"-"_s << u"202"_s;
        QTest::addRow("file alone") << settingsXml(101) << false << u"101"_s << u"101"_s << u"-"_s;
        QTest::addRow("unreadable file, row")
                << QByteArray("<root") << true << u"202"_s << u"-"_s << u"202"_s;
        QTest::addRow("format without reader")
                << settingsXml(101, 1) << false << u"-"_s << u"-"_s << u"-"_s;
        QTest::addRow("nothing") << QByteArray() << false << u"-"_s << u"-"_s << u"-"_s;
    }
    void loadsLeaveTheLegacyContent()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, row);
        if (row)
            insertRows(u"Settings"_s, {{1000, settingsXml(202)}});
        if (!file.isEmpty())
            writeFile(u"settings.xml"_s, file);
        const QStringList before = files();

        ConfigurationDatabase configuration(m_backend);
        if (!file.isEmpty() && !QString::fromUtf8(file).contains(u"version=\"11\""_s))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read"_s));
        QTEST(fullBrightness(configuration.loadSettings()), "loaded");
        QTEST(fullBrightness(configuration.loadSettingsFromFile()), "fromFile");
        QTEST(fullBrightness(configuration.loadSettingsFromDb()), "fromDb");
        QCOMPARE(files(), before);
    }

    // Documents made to exhaust the reader, one bound past each: refused before they are
    // built, with a journal entry, kept aside as unreadable; the settings still come over.
    void hostileDocumentsAreRefused_data()
    {
        QTest::addColumn<bool>("inDatabase");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("refusal");
        const XmlAPI::XmlProtocol::DocumentLimits limits;
        // "root" and "shop" are two levels; the nesting inside takes the rest and one more.
        const int nesting = limits.maxDepth - 1;
        const QByteArray deep = shopXml(u"deep"_s).replace(
                "terminal_name=\"T\"/>",
                "terminal_name=\"T\">" + QByteArray("<x>").repeated(nesting)
                        + QByteArray("</x>").repeated(nesting) + "</shop>");
        const QString deeper = u"вложенность элементов глубже %1 уровней"_s.arg(limits.maxDepth);
        // A 4,000-character entity used often enough to pass the text bound.
        const int uses = int(limits.maxTextCharacters / 4000) + 1;
        const QByteArray bomb
                = shopXml(u"bomb"_s)
                          .replace("<root", "<!DOCTYPE root [<!ENTITY e \"" + QByteArray(4000, 'x')
                                                    + "\">]>\n<root")
                          .replace("terminal_name=\"T\"/>",
                                   "terminal_name=\"T\">" + QByteArray("&e;").repeated(uses)
                                           + "</shop>");
        const QString longer = u"текст с подстановками длиннее %1 знаков"_s.arg(
                limits.maxTextCharacters);
        QByteArray large = shopXml(u"large"_s);
        const QByteArray comment = "<!--" + QByteArray(limits.maxBytes + 1 - large.size() - 7, ' ')
                                   + "-->";
        large.append(comment);
        const QString larger = u"он больше %1 байт"_s.arg(limits.maxBytes);
        QCOMPARE(large.size(), limits.maxBytes + 1);
        for (const bool inDatabase : {false, true}) {
            const char *where = inDatabase ? "database" : "file";
            QTest::addRow("%s nested too deep", where) << inDatabase << deep << deeper;
            QTest::addRow("%s of entities too long", where) << inDatabase << bomb << longer;
            QTest::addRow("%s too large", where) << inDatabase << large << larger;
        }
    }
    void hostileDocumentsAreRefused()
    {
        QFETCH(bool, inDatabase);
        QFETCH(QByteArray, content);
        QFETCH(QString, refusal);
        if (inDatabase)
            insertRows(u"Shops"_s, {{1000, content}});
        else
            writeFile(u"shop.xml"_s, content);
        writeFile(u"settings.xml"_s, settingsXml(101));
        const SourceTexts translator;
        SystemLogDatabase journal(translator, m_dir->filePath(u"db"_s), nullptr);

        {
            ConfigurationDatabase configuration(m_backend);
            Recorder recorder;
            QVERIFY(configuration.handOver(recorder.store(), &journal));
            QCOMPARE(recorder.handed, u"-/101"_s);
        }
        const QString where = inDatabase ? u"\"%1\" (Shops)"_s.arg(QDir(m_backend).filePath(
                                                   u"configuration.sqlite"_s))
                                         : u"\"%1\""_s.arg(QDir(m_backend).filePath(u"shop.xml"_s));
        journal.waitForWrites();
        QStringList texts;
        for (const Model::LogEntry &entry :
             journal.get(u"ru_RU"_s, QDateTime::fromMSecsSinceEpoch(0),
                         QDateTime::currentDateTime().addDays(1)))
            texts.append(entry.action);
        QCOMPARE(texts, QStringList{u"Документ устаревшей конфигурации %1 отклонён: %2"_s.arg(
                                where, refusal)});
        QCOMPARE(files(), QStringList{inDatabase ? u"configuration.sqlite.unreadable"_s
                                                 : u"shop.xml.unreadable"_s});
        if (!inDatabase)
            QCOMPARE(readFile(u"shop.xml.unreadable"_s), content);
    }

private:
    void writeFile(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(m_backend);
        QFile file(QDir(m_backend).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    QByteArray readFile(const QString &name)
    {
        QFile file(QDir(m_backend).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList files() const
    {
        return QDir(m_backend).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Rows with chosen times, as older servers wrote them.
    void insertRows(const QString &table, const QList<std::pair<qint64, QByteArray>> &rows)
    {
        ConfigurationDatabase configuration(m_backend);
        QVERIFY(configuration.appendToDb(table, "placeholder"));
        DbManager::Client client = configuration.database()->open();
        QVERIFY(client.exec(u"DELETE FROM `%1`"_s.arg(table)));
        for (const auto &[time, content] : rows) {
            QVERIFY(client.exec(
                    u"INSERT INTO `%1` (time, content) VALUES (:time, :content)"_s.arg(table),
                    {{u":time"_s, time}, {u":content"_s, content}}));
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_backend;
};

TARVIK_TEST_MAIN(tst_ConfigurationDatabase)
#include "tst_configurationdatabase.moc"
