/*
 * Checks the texts of the general fault codes: the lookup from code to Russian text, its English
 * translation and the table that holds the texts together. The English catalogue is loaded once
 * before the other slots run and is asked directly, without being installed in the application.
 * The Russian text is also the key of the translation, so rewording one means changing the
 * catalogue entry and the row here with it.
 */
#include "model/fault.h"

#include "tarviktest.h"

#include <QTranslator>

using namespace Qt::StringLiterals;
using Model::Fault;

class tst_FaultCodes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();
    void outsideCodes_data();
    void outsideCodes();
    void table();

private:
    QTranslator english;
};

void tst_FaultCodes::initTestCase()
{
    // Qt Test runs no further test function once initTestCase has failed, so a missing catalogue
    // shows up here and not as a row of wrong translations.
    QVERIFY(english.load(u":/i18n/tarvik_conversion_en.qm"_s));
}

void tst_FaultCodes::texts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");

    QTest::addRow("none") << int(Fault::FaultNone) << u"Нормальная работа"_s
                          << u"Normal operation"_s;
    QTest::addRow("communication")
            << int(Fault::FaultCommunication) << u"Ошибка связи"_s << u"Communication error"_s;
    QTest::addRow("power loss") << int(Fault::FaultPowerLoss) << u"Потеря питания"_s
                                << u"Power loss"_s;
    QTest::addRow("device") << int(Fault::FaultDevice) << u"Неисправность устройства"_s
                            << u"Device failure"_s;
    QTest::addRow("power usage") << int(Fault::FaultPowerUsage) << u"Ненормированное потребление"_s
                                 << u"Irregular power usage"_s;
    QTest::addRow("configuration") << int(Fault::FaultConfiguration)
                                   << u"Некорректная конфигурация"_s << u"Invalid configuration"_s;
    QTest::addRow("duplicate address")
            << int(Fault::FaultDuplicateAddress) << u"Повторный адрес"_s << u"Duplicate address"_s;
    QTest::addRow("no router") << int(Fault::FaultNoRouter) << u"Не выбран шлюз"_s
                               << u"No Gateway"_s;
    QTest::addRow("corrupt data") << int(Fault::FaultCorruptData) << u"Поврежденный ответ"_s
                                  << u"Corrupt response"_s;
    QTest::addRow("disconnected router") << int(Fault::FaultDisconnectedRouter)
                                         << u"Шлюз отключен"_s << u"Gateway disconnected"_s;
    QTest::addRow("auth") << int(Fault::FaultAuth) << u"Ошибка авторизации"_s
                          << u"Authorization error"_s;
}

void tst_FaultCodes::texts()
{
    QFETCH(int, code);
    QFETCH(QString, russian);
    // This local hides the translator member of the same name, which is why the lookup below is
    // written with this->.
    QFETCH(QString, english);

    QCOMPARE(Fault::codeToString(code), russian);
    QCOMPARE(Fault::codeToString(Fault::GeneralFault(code)), russian);
    // Callers translate with the Russian text as the source text.
    QCOMPARE(this->english.translate("Faults", russian.toUtf8().constData()), english);
}

void tst_FaultCodes::outsideCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addRow("-1") << -1;
    // 11 is also the number of known codes, so a new code that takes this value must move this
    // row.
    QTest::addRow("11") << 11;
    QTest::addRow("large") << 1000;
}

void tst_FaultCodes::outsideCodes()
{
    QFETCH(int, code);
    // isNull is stricter than isEmpty: an unknown code has to give a null string, and "" would
    // fail.
    QVERIFY(Fault::codeToString(code).isNull());
}

void tst_FaultCodes::table()
{
    const QHash<int, QString> texts = Fault::faultCodeTexts();
    const QMetaEnum codes = QMetaEnum::fromType<Fault::GeneralFault>();
    // keyCount counts names while the hash holds a value once, so two enum names sharing a value
    // would fail here. With equal sizes, the contains check below leaves no room for a stray code
    // in the table.
    QCOMPARE(texts.size(), codes.keyCount());
    // The fixed number makes a new code fail until this line is changed, a reminder to add its row
    // to texts_data() as well.
    QCOMPARE(texts.size(), 11);
    QCOMPARE(texts.value(0), u"Нормальная работа"_s);
    for (int i = 0; i < codes.keyCount(); ++i) {
        const int code = codes.value(i);
        QVERIFY2(texts.contains(code), codes.key(i));
        QCOMPARE(texts.value(code), Fault::codeToString(code));
        QVERIFY2(!texts.value(code).isEmpty(), codes.key(i));
        // translate() returns an empty string for a text without an entry, so the failure message
        // names the enum key that lacks its translation.
        QVERIFY2(!english.translate("Faults", texts.value(code).toUtf8().constData()).isEmpty(),
                 codes.key(i));
    }
}

TARVIK_TEST_MAIN(tst_FaultCodes)
#include "tst_faultcodes.moc"
