#include "model/radiostatus.h"
#include "model/result.h"

#include "tarviktest.h"

using namespace Qt::StringLiterals;
using Model::RadioType;
using Model::Result;

class tst_Result : public QObject
{
    Q_OBJECT

private slots:
    void radioTypeFromText_data();
    void radioTypeFromText();

    void keyedResults_data();
    void keyedResults();
    void emptyResult();
    void errorResult();
    void uidTextReadsBack();
};

void tst_Result::radioTypeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RadioType>("type");

    QTest::addRow("mixed case") << u"LoRa"_s << RadioType::Lora;
    QTest::addRow("upper case") << u"RS485"_s << RadioType::Rs485;
    QTest::addRow("capitalised") << u"Mrf"_s << RadioType::Mrf;
    QTest::addRow("network") << u"network"_s << RadioType::Network;
    QTest::addRow("leading blank") << u" lora"_s << RadioType::None;
    QTest::addRow("unknown") << u"unknown"_s << RadioType::None;
    QTest::addRow("none") << u"none"_s << RadioType::None;
    QTest::addRow("empty") << QString() << RadioType::None;
}

void tst_Result::radioTypeFromText()
{
    QFETCH(QString, text);
    QFETCH(RadioType, type);

    QCOMPARE(Model::radioTypeFromString(text), type);
}

void tst_Result::keyedResults_data()
{
    QTest::addColumn<Result>("result");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QVariant>("value");

    const QUuid uid = QUuid::fromString(u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s);
    const QString text = u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s;
    QTest::addRow("added") << Result::added(uid) << "added/uid"_ba << QVariant(text);
    QTest::addRow("changed") << Result::changed(uid) << "changed/uid"_ba << QVariant(text);
    QTest::addRow("deleted") << Result::deleted(uid) << "deleted/uid"_ba << QVariant(text);
    QTest::addRow("added null uid") << Result::added(QUuid()) << "added/uid"_ba
                                    << QVariant(u"{00000000-0000-0000-0000-000000000000}"_s);
    QTest::addRow("added uid text that is no uid")
            << Result::addedUid(u"admin"_s) << "added/uid"_ba << QVariant(u"admin"_s);
    QTest::addRow("changed uid text")
            << Result::changedUid(text) << "changed/uid"_ba << QVariant(text);
    QTest::addRow("deleted uid text")
            << Result::deletedUid(u"x"_s) << "deleted/uid"_ba << QVariant(u"x"_s);
    QTest::addRow("other event") << Result::makeKeyValue("pressed", text) << "pressed/uid"_ba
                                 << QVariant(text);
    QTest::addRow("data") << Result::makeData(QVariantList{1, 2}) << "data"_ba
                          << QVariant(QVariantList{1, 2});
    QTest::addRow("any key") << Result::make("x/y", 5) << "x/y"_ba << QVariant(5);
}

void tst_Result::keyedResults()
{
    QFETCH(Result, result);
    QFETCH(QByteArray, key);
    QFETCH(QVariant, value);

    QCOMPARE(result.key(), key);
    QCOMPARE(result.value(), value);
    QVERIFY(!result.error());
    const auto data = result.data();
    QVERIFY(data);
    QCOMPARE(data->first, key);
    QCOMPARE(data->second, value);
}

void tst_Result::emptyResult()
{
    for (const Result &result : {Result(), Result::makeEmpty()}) {
        QVERIFY(!result.error());
        const auto data = result.data();
        QVERIFY(data);
        QVERIFY(data->first.isEmpty());
        QVERIFY(!data->second.isValid());
    }
    QCOMPARE(Result(), Result::makeEmpty());
}

void tst_Result::errorResult()
{
    const Result result = Result::makeError(u"zone_not_found"_s, u"Зона не найдена"_s, u"u1"_s);
    QVERIFY(!result.data());
    QVERIFY(result.key().isEmpty());
    QVERIFY(!result.value().isValid());
    const auto error = result.error();
    QVERIFY(error);
    QCOMPARE(error->code, u"zone_not_found"_s);
    QCOMPARE(error->detail, u"Зона не найдена"_s);
    QCOMPARE(error->uid, u"u1"_s);
    QVERIFY(!(result == Result::makeError(u"zone_not_found"_s, u"Зона не найдена"_s, QString())));
}

void tst_Result::uidTextReadsBack()
{
    const QUuid uid = QUuid::createUuid();
    const Result result = Result::changed(uid);
    const QString text = result.value().toString();
    QCOMPARE(text.size(), 38);
    QCOMPARE(text, text.toLower());
    QCOMPARE(QUuid::fromString(text), uid);
}

TARVIK_TEST_MAIN(tst_Result)
#include "tst_result.moc"
