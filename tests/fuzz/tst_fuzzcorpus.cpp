// Every stored input of the fuzz harnesses, the seed corpora and the crashes found before,
// run once more through the harness that found or holds it. A harness stops the program on
// a broken promise of its reader, and the sanitizers on a fault, so a row that returns has
// passed.
#include "fuzzentries.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <vector>

namespace {

using Harness = TarvikFuzzBody;

struct NamedHarness
{
    const char *name;
    Harness body;
};

const NamedHarness builtInHarnesses[] = {
        {"apimessage", fuzzApiMessage},
        {"apireply", fuzzApiReply},
        {"bacnet", fuzzBacnet},
        {"modbustcp", fuzzModbusTcp},
        {"legacyxml", fuzzLegacyXml},
        {"radio", fuzzRadio},
        {"statistics", fuzzStatistics},
        {"devicetype", fuzzDeviceType},
        {"archive", fuzzArchive},
        {"routed", fuzzRouted},
        {"clientsettings", fuzzClientSettings},
};

// The harnesses that register themselves run at static initialisation, before main: a
// function-local list is built on first use, whatever the order of the objects.
std::vector<NamedHarness> &registeredHarnesses()
{
    static std::vector<NamedHarness> list(std::begin(builtInHarnesses), std::end(builtInHarnesses));
    return list;
}

QStringList inputsIn(const QString &folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name))
        paths.append(dir.filePath(file));
    return paths;
}

} // namespace

bool tarvikRegisterFuzzHarness(const char *name, TarvikFuzzBody body)
{
    registeredHarnesses().push_back({name, body});
    return true;
}

class TestFuzzCorpus : public QObject
{
    Q_OBJECT

private slots:
    void everyHarnessHasSeeds_data();
    void everyHarnessHasSeeds();
    void replaysStoredInputs_data();
    void replaysStoredInputs();
};

void TestFuzzCorpus::everyHarnessHasSeeds_data()
{
    QTest::addColumn<QString>("folder");
    for (const NamedHarness &harness : registeredHarnesses()) {
        QTest::addRow("%s", harness.name)
                << QStringLiteral(TARVIK_FUZZ_FOLDER "/%1/corpus").arg(QLatin1String(harness.name));
    }
}

// A missing or empty corpus would leave a harness without rows below, and its readers untested.
void TestFuzzCorpus::everyHarnessHasSeeds()
{
    QFETCH(QString, folder);
    QVERIFY2(inputsIn(folder).size() >= 5, qPrintable(folder));
}

void TestFuzzCorpus::replaysStoredInputs_data()
{
    QTest::addColumn<int>("harness");
    QTest::addColumn<QString>("path");
    const std::vector<NamedHarness> &harnesses = registeredHarnesses();
    for (int i = 0; i < int(harnesses.size()); ++i) {
        const QString folder = QStringLiteral(TARVIK_FUZZ_FOLDER "/%1").arg(QLatin1String(harnesses[i].name));
        for (const QString &kind : {QStringLiteral("corpus"), QStringLiteral("crashes")}) {
            for (const QString &path : inputsIn(folder + u'/' + kind)) {
                QTest::addRow("%s/%s/%s", harnesses[i].name, qPrintable(kind),
                              qPrintable(QFileInfo(path).fileName()))
                        << i << path;
            }
        }
    }
}

void TestFuzzCorpus::replaysStoredInputs()
{
    QFETCH(int, harness);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = file.readAll();
    QCOMPARE(registeredHarnesses()[size_t(harness)].body(reinterpret_cast<const uint8_t *>(input.constData()),
                                     size_t(input.size())),
             0);
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "tst_fuzzcorpus.moc"
