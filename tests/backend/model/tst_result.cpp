/*
 * Checks Result, which carries either a key with a value or an error, and the table that gives a
 * ResultError its code, translation context and message. Errors are followed from the enum value
 * through the table and the installed translator to the finished detail text, in Russian and in
 * English. Tests that need English hold an EnglishCatalogue for a limited scope. Elsewhere the
 * Russian source texts are expected, so no other translator for these messages may be installed.
 */
#include "model/radiostatus.h"
#include "model/result.h"
#include "model/resulterror.h"

#include "tarviktest.h"

#include <QRegularExpression>
#include <QTranslator>

using namespace Qt::StringLiterals;
using Model::RadioType;
using Model::Result;
using Model::ResultError;

namespace {

// The loops below run from 0 to errorCount - 1, so the enum must have no gaps and
// TextureLoadFailed must stay its last value. With an error added after it, the loops would skip
// the new one and the out-of-table check in errorTable() would land on it.
constexpr int errorCount = int(ResultError::TextureLoadFailed) + 1;

// Installs the model's English catalogue for the lifetime of the object.
class EnglishCatalogue
{
public:
    EnglishCatalogue()
    {
        // The translator is installed only if the file was loaded, and loaded is true only when
        // both steps worked. Tests check it first, since otherwise they would compare Russian text
        // with English.
        loaded = translator.load(u":/i18n/tarvik_model_en.qm"_s)
                 && QCoreApplication::installTranslator(&translator);
    }
    // Also runs when a failed QVERIFY returns early from a test, so that later tests see the
    // Russian texts again.
    ~EnglishCatalogue() { QCoreApplication::removeTranslator(&translator); }

    QTranslator translator;
    bool loaded = false;
};

} // namespace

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

    void errorTable();
    void errorMessages_data();
    void errorMessages();
    void everyTranslatedMessageHasEnglish();
    void argumentsFilledInOnePass();
};

void tst_Result::radioTypeFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RadioType>("type");

    QTest::addRow("mixed case") << u"LoRa"_s << RadioType::Lora;
    QTest::addRow("upper case") << u"RS485"_s << RadioType::Rs485;
    QTest::addRow("capitalised") << u"Mrf"_s << RadioType::Mrf;
    QTest::addRow("network") << u"network"_s << RadioType::Network;
    // Case is ignored but blanks are not trimmed. Text that is not recognised gives None, just as
    // "none" and an empty text do, so the result does not tell these cases apart.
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
    // The same uid as text, in the braces and lower case that Result writes, so the rows made from
    // a QUuid and those made from text can expect the same value.
    const QString text = u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s;
    QTest::addRow("added") << Result::added(uid) << "added/uid"_ba << QVariant(text);
    QTest::addRow("changed") << Result::changed(uid) << "changed/uid"_ba << QVariant(text);
    QTest::addRow("deleted") << Result::deleted(uid) << "deleted/uid"_ba << QVariant(text);
    // A null uid is not treated as missing: it is written out as zeros under the usual key.
    QTest::addRow("added null uid") << Result::added(QUuid()) << "added/uid"_ba
                                    << QVariant(u"{00000000-0000-0000-0000-000000000000}"_s);
    // The text variants take any string without parsing it, so "admin" passes through unchanged. A
    // reader of an added/uid value cannot count on a well-formed uid.
    QTest::addRow("added uid text that is no uid")
            << Result::addedUid(u"admin"_s) << "added/uid"_ba << QVariant(u"admin"_s);
    QTest::addRow("changed uid text")
            << Result::changedUid(text) << "changed/uid"_ba << QVariant(text);
    QTest::addRow("deleted uid text")
            << Result::deletedUid(u"x"_s) << "deleted/uid"_ba << QVariant(u"x"_s);
    // makeKeyValue() appends "/uid" to the event name, whereas make() in the last row uses the key
    // exactly as given.
    QTest::addRow("other event") << Result::makeKeyValue("pressed", text) << "pressed/uid"_ba
                                 << QVariant(text);
    QTest::addRow("data") << Result::makeData(QVariantList{1, 2}) << "data"_ba
                          << QVariant(QVariantList{1, 2});
    QTest::addRow("any key") << Result::make("x/y", 5) << "x/y"_ba << QVariant(5);
}

// key() and value() must agree with the pair from data(), and a result with data must report no
// error.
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

// An empty result is a success: data() is present, with an empty key and an invalid value, and
// error() is not.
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
    // An error also shows an empty key and an invalid value, just like an empty result. Only
    // data() and error() tell the two apart, so callers must not decide by the key.
    QVERIFY(result.key().isEmpty());
    QVERIFY(!result.value().isValid());
    const auto error = result.error();
    QVERIFY(error);
    QCOMPARE(error->code, u"zone_not_found"_s);
    QCOMPARE(error->detail, u"Зона не найдена"_s);
    QCOMPARE(error->uid, u"u1"_s);
    // The uid takes part in the comparison: the same code and detail without it make a different
    // result.
    QVERIFY(!(result == Result::makeError(u"zone_not_found"_s, u"Зона не найдена"_s, QString())));
}

void tst_Result::uidTextReadsBack()
{
    const QUuid uid = QUuid::createUuid();
    const Result result = Result::changed(uid);
    const QString text = result.value().toString();
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces. Together with the lower-case check
    // this fixes the written form, so readers may compare uids as text.
    QCOMPARE(text.size(), 38);
    QCOMPARE(text, text.toLower());
    QCOMPARE(QUuid::fromString(text), uid);
}

void tst_Result::errorTable()
{
    // Lower-case letters and digits in groups joined by single underscores: zone_not_found
    // matches, while a leading, trailing or double underscore does not.
    const QRegularExpression snakeCase(u"^[a-z0-9]+(_[a-z0-9]+)*$"_s);
    for (int i = 0; i < errorCount; ++i) {
        const auto text = Model::resultErrorText(ResultError(i));
        QVERIFY2(snakeCase.match(QString::fromLatin1(text.code)).hasMatch(), text.code);
        // The context has to be one of these two names, because the translator looks a message up
        // by context and source text together.
        QVERIFY(qstrlen(text.message) > 0);
        QVERIFY(qstrcmp(text.context, "BackendState") == 0
                || qstrcmp(text.context, "JsonBackendCommunicator") == 0);
    }
    // Out of the table: no code, no message, nothing to translate.
    QCOMPARE(Model::resultErrorCode(ResultError(errorCount)), QString());
    QCOMPARE(Model::resultErrorMessage(ResultError(-1)), QString());
}

void tst_Result::errorMessages_data()
{
    QTest::addColumn<ResultError>("error");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");

    const QString uid = u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s;
    QTest::addRow("zone") << ResultError::ZoneNotFound << QStringList{u"Цех 1"_s, uid}
                          << u"zone_not_found"_s << u"Зона \"Цех 1\" с uid %1 не найдена"_s.arg(uid)
                          << u"The zone \"Цех 1\" with uid %1 was not found"_s.arg(uid);
    // Has the same code as ZoneNotFound but another message, so a code does not identify a single
    // ResultError. shop_part_not_found is shared in the same way further down.
    QTest::addRow("zone of a device")
            << ResultError::DeviceZoneNotFound << QStringList{uid} << u"zone_not_found"_s
            << u"Зона с uid %1 не найдена"_s.arg(uid)
            << u"The zone with uid %1 was not found"_s.arg(uid);
    QTest::addRow("blueprint") << ResultError::BlueprintNotFound << QStringList{u"Свет"_s}
                               << u"not_found"_s << u"Схема сценария 'Свет' не найдена"_s
                               << u"The action blueprint 'Свет' was not found"_s;
    QTest::addRow("gateway") << ResultError::GatewayNotFound << QStringList{uid}
                             << u"device_not_found"_s << u"Шлюз с uid %1 не найден"_s.arg(uid)
                             << u"The gateway with uid %1 was not found"_s.arg(uid);
    QTest::addRow("modbus")
            << ResultError::ModbusMappingConflict << QStringList() << u"modbus_mapping_error"_s
            << u"Невозможно установить карту Modbus, карта имеет конфликты адресов"_s
            << u"Could not set Modbus map, found conflicting registers"_s;
    // U+0065 is the Latin letter e, written as a number because it looks just like the Cyrillic
    // one beside it. The comparison tells them apart, so retyping the word in Cyrillic makes this
    // row fail.
    QTest::addRow("client zone image")
            << ResultError::ZoneImageLoadFailed << QStringList() << u"zone_image_load_failed"_s
            << u"Не удалось загрузить изображени"_s + QChar(0x0065) + u" зоны"_s
            << u"Failed to download zone image"_s;
    QTest::addRow("client image") << ResultError::ImageLoadFailed << QStringList()
                                  << u"image_load_failed"_s << u"Не удалось загрузить изображение"_s
                                  << u"Failed to load image"_s;
    // These travel in Russian whatever the reader's language.
    QTest::addRow("device function")
            << ResultError::DeviceFunctionCallFailed << QStringList()
            << u"device_function_call_failure"_s << u"Не удалось вызвать функцию устройства"_s
            << u"Не удалось вызвать функцию устройства"_s;
    QTest::addRow("zone without part")
            << ResultError::ZonePartMissing << QStringList() << u"shop_part_not_found"_s
            << u"Попытка добавить зону в несуществующий объект"_s
            << u"Попытка добавить зону в несуществующий объект"_s;
    // A message that is not translated still gets its arguments filled in: the uid replaces %1 in
    // both columns.
    QTest::addRow("camera without part")
            << ResultError::CameraPointPartMissing << QStringList{uid} << u"shop_part_not_found"_s
            << u"Попытка добавить 3D камеру в несуществующий объект (UID: %1)"_s.arg(uid)
            << u"Попытка добавить 3D камеру в несуществующий объект (UID: %1)"_s.arg(uid);
    QTest::addRow("bundle archive")
            << ResultError::View3DBundleArchiveFailed << QStringList()
            << u"view_3d_bundle_archive_error"_s << u"Не удалось добавить 3D объект"_s
            << u"Не удалось добавить 3D объект"_s;
}

void tst_Result::errorMessages()
{
    QFETCH(ResultError, error);
    QFETCH(QStringList, arguments);
    QFETCH(QString, code);
    QFETCH(QString, russian);
    QFETCH(QString, english);

    // Builds the result anew at each call, so the message is made under the translator installed
    // at that moment.
    const auto check = [&](const QString &message) {
        const Result result = Result::makeError(error, arguments);
        QVERIFY(result.key().isEmpty());
        QVERIFY(!result.value().isValid());
        const auto resultError = result.error();
        QVERIFY(resultError);
        QCOMPARE(resultError->code, code);
        QCOMPARE(resultError->detail, message);
        // A uid passed among the arguments ends up in the detail text only; the uid field of the
        // error stays empty.
        QCOMPARE(resultError->uid, QString());
    };

    check(russian);
    {
        EnglishCatalogue catalogue;
        QVERIFY(catalogue.loaded);
        check(english);
    }
    // Russian again once the catalogue is gone, which shows that the English text was not kept
    // from the call before.
    check(russian);
}

void tst_Result::everyTranslatedMessageHasEnglish()
{
    EnglishCatalogue catalogue;
    QVERIFY(catalogue.loaded);
    for (int i = 0; i < errorCount; ++i) {
        const auto text = Model::resultErrorText(ResultError(i));
        // The catalogue has English for every message, also for those sent in Russian,
        // so that a reader that chooses to translate one finds it.
        const QString english = catalogue.translator.translate(text.context, text.message);
        // translate() gives an empty string for a message the catalogue lacks, so this names the
        // source text that still needs English.
        QVERIFY2(!english.isEmpty(), text.message);
        // Equal counts of percent signs show that the translation has neither dropped nor added a
        // placeholder.
        QCOMPARE(english.count(u'%'), QString::fromUtf8(text.message).count(u'%'));
        // The translated flag decides whether the installed catalogue is used. No arguments are
        // passed, so the placeholders stay in the message and it can be compared with the raw
        // text.
        if (text.translated)
            QCOMPARE(Model::resultErrorMessage(ResultError(i)), english);
        else
            QCOMPARE(Model::resultErrorMessage(ResultError(i)), QString::fromUtf8(text.message));
    }
}

// Filling the arguments one after another would go wrong here: the name "%2" put in first would
// look like a placeholder, and the uid would then replace it as well, giving "u1" as the name of
// the zone.
void tst_Result::argumentsFilledInOnePass()
{
    // A zone named "%2" keeps its name; the uid goes where the message wants it.
    QCOMPARE(Model::resultErrorMessage(ResultError::ZoneNotFound, {u"%2"_s, u"u1"_s}),
             u"Зона \"%2\" с uid u1 не найдена"_s);
    // Placeholders without an argument stay open.
    QCOMPARE(Model::resultErrorMessage(ResultError::IndicatorNotFound, {u"Л1"_s}),
             u"Индикатор \"Л1\" с uid %2 не найден"_s);
    // An argument the message has no placeholder for is dropped without a trace in the text.
    QCOMPARE(Model::resultErrorMessage(ResultError::ImageItemNotFound, {u"extra"_s}),
             u"Изображение не найдено"_s);
}

TARVIK_TEST_MAIN(tst_Result)
#include "tst_result.moc"
