/*
 * Exercises the generic XML layer: the root envelope, messages without a record, JSON text for
 * variants, the choice of a reader by document version, keyed collections and the bounds on
 * incoming documents. Where a test has a table, the slot ending in _data fills it and the slot
 * without that ending runs once per row, fetching the columns by name. Each test builds its own
 * documents in memory, so the tests share no state and need no order.
 */
#include "tarviktest.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlsettings.h"
#include "conversion/xmlshop.h"

#include <QBuffer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

class TestXmlProtocol : public QObject
{
    Q_OBJECT

private slots:
    void envelope_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("version");
        QTest::addRow("current") << u"<root type=\"shop\" version=\"11\"/>"_s << u"shop"_s << 11;
        QTest::addRow("newer") << u"<root type=\"settings\" version=\"12\"/>"_s << u"settings"_s
                               << 12;
        // From here on each row carries a version that cannot be used, and 0 stands for that.
        // Since 0 is below the registered versions tested further down, such a document later gets
        // default records instead of a guess.
        QTest::addRow("no version") << u"<root type=\"shop\"/>"_s << u"shop"_s << 0;
        QTest::addRow("empty version") << u"<root version=\"\"/>"_s << u""_s << 0;
        QTest::addRow("not a number") << u"<root version=\"11a\"/>"_s << u""_s << 0;
        // No base detection: a prefix-aware conversion would return 16 here.
        QTest::addRow("hexadecimal") << u"<root version=\"0x10\"/>"_s << u""_s << 0;
        // 4294967307 is 2^32 + 11, so a conversion that merely dropped the upper bits would pass
        // this off as version 11.
        QTest::addRow("beyond 32 bits") << u"<root version=\"4294967307\"/>"_s << u""_s << 0;
        // The attributes are valid, but they count only on an element named "root".
        QTest::addRow("other top element")
                << u"<shop type=\"shop\" version=\"11\"/>"_s << u""_s << 0;
        QTest::addRow("no XML") << u"version=11"_s << u""_s << 0;
    }
    void envelope()
    {
        QFETCH(QString, text);
        QDomDocument document;
        // The result is not checked because the "no XML" row fails to parse; the accessors then
        // work on a document without any element and have to return their empty values.
        document.setContent(text);
        QTEST(XmlAPI::XmlProtocol::documentType(document), "type");
        QTEST(XmlAPI::XmlProtocol::documentVersion(document), "version");
        // No row has a timestamp, so this covers an absent attribute as well as an absent root.
        QVERIFY(XmlAPI::XmlProtocol::rootAttribute(document, u"timestamp"_s).isEmpty());
    }

    // The envelope: the declaration, then "root" with kind, local time and version 11.
    void builtEnvelope()
    {
        QDomElement root;
        // The written timestamp has whole seconds. A document made at 10:00:00.700 says 10:00:00,
        // which would lie before an unadjusted start time, hence the margin of one second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        // The second argument is an output: createDocument points it at the new root element, to
        // which a caller appends the payload.
        QDomDocument document = XmlAPI::XmlProtocol::createDocument(u"custom"_s, root);
        const QString text = document.toString(1);
        QVERIFY2(text.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"_s),
                 qPrintable(text));
        QCOMPARE(root.tagName(), u"root"_s);
        QCOMPARE(root.parentNode(), QDomNode(document));
        QCOMPARE(XmlAPI::XmlProtocol::documentType(document), u"custom"_s);
        QCOMPARE(XmlAPI::XmlProtocol::documentVersion(document), 11);
        // Neither a fraction nor an offset from UTC is allowed after the seconds.
        QVERIFY(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"_s)
                        .match(XmlAPI::XmlProtocol::rootAttribute(document, u"timestamp"_s))
                        .hasMatch());
        const QDateTime timestamp = XmlAPI::XmlProtocol::documentTimestamp(document);
        QVERIFY(timestamp >= before && timestamp <= QDateTime::currentDateTime());

        XmlAPI::XmlProtocol::setRootAttribute(document, u"extra"_s, u"1"_s);
        QCOMPARE(XmlAPI::XmlProtocol::rootAttribute(document, u"extra"_s), u"1"_s);
        // Setting an attribute on a document without a root must leave it empty and not create a
        // root on the way.
        QDomDocument empty;
        XmlAPI::XmlProtocol::setRootAttribute(empty, u"extra"_s, u"1"_s);
        QVERIFY(empty.documentElement().isNull());

        // A timestamp that is present but unreadable gives an invalid QDateTime, so callers have
        // to test isValid before comparing.
        QDomDocument malformed;
        malformed.setContent(u"<root timestamp=\"yesterday\"/>"_s);
        QVERIFY(!XmlAPI::XmlProtocol::documentTimestamp(malformed).isValid());
    }

    // Messages without a record, through their text form.
    void messages()
    {
        const QDomDocument ping = XmlAPI::XmlProtocol::pingToXml();
        QCOMPARE(XmlAPI::XmlProtocol::documentType(ping), u"ping"_s);
        QVERIFY(XmlAPI::XmlProtocol::rootElement(ping).firstChild().isNull());
        // The three attributes are type, timestamp and version; a ping is the bare envelope.
        QCOMPARE(XmlAPI::XmlProtocol::rootElement(ping).attributes().size(), 3);

        // Going through text makes the checks cover escaping and the whitespace that indentation
        // adds, which a comparison within the same tree would miss.
        const auto reparsed = [](const QDomDocument &document) {
            QDomDocument parsed;
            parsed.setContent(document.toString(1));
            return parsed;
        };
        // Angle brackets, an ampersand, quotes and Cyrillic letters: each is damaged if the writer
        // skips escaping or the encoding is wrong.
        const QString message = u"Сервер <остановлен> & \"перезапущен\""_s;
        const QDomDocument backend = reparsed(XmlAPI::XmlProtocol::backendMessageToXml(message));
        QCOMPARE(XmlAPI::XmlProtocol::documentType(backend), u"backend_message"_s);
        QCOMPARE(XmlAPI::XmlProtocol::backendMessageFromXml(backend), message);

        // A query is a record: read back as written, never run.
        const QString query = u"SELECT * FROM Shops WHERE id < 3 AND name = 'a&b';"_s;
        const QDomDocument sql = reparsed(XmlAPI::XmlProtocol::sqlQueryToXml(u"config"_s, query));
        QCOMPARE(XmlAPI::XmlProtocol::documentType(sql), u"sql_query"_s);
        QCOMPARE(XmlAPI::XmlProtocol::rootAttribute(sql, u"database"_s), u"config"_s);
        QCOMPARE(XmlAPI::XmlProtocol::sqlQueryFromXml(sql), std::make_pair(u"config"_s, query));
        // A document without a root gives two empty strings, not a failure.
        QCOMPARE(XmlAPI::XmlProtocol::sqlQueryFromXml(QDomDocument()),
                 std::make_pair(QString(), QString()));
    }

    void variantJson_data()
    {
        QTest::addColumn<QVariant>("variant");
        QTest::addColumn<QString>("json");
        // The initializer lists "b" first; the text has "a" first because the output follows key
        // order at the top level.
        QTest::addRow("map in key order")
                << QVariant(QVariantMap{{u"b"_s, 1}, {u"a"_s, QVariantList{true}}})
                << u"{\"a\":[true],\"b\":1}"_s;
        // A hash has no order of its own, so sorted keys are what makes the text repeatable from
        // run to run.
        QTest::addRow("hash") << QVariant(QVariantHash{{u"z"_s, u"x"_s}, {u"y"_s, 2.5}})
                              << u"{\"y\":2.5,\"z\":\"x\"}"_s;
        QTest::addRow("list") << QVariant(QVariantList{1, u"a"_s}) << u"[1,\"a\"]"_s;
        QTest::addRow("string list") << QVariant(QStringList{u"ä"_s}) << u"[\"ä\"]"_s;
        QTest::addRow("empty list") << QVariant(QVariantList()) << u"[]"_s;
        // Only maps, hashes and lists have a JSON form here. A scalar gives empty text, which a
        // caller can tell from the "[]" of an empty list.
        QTest::addRow("number") << QVariant(5) << u""_s;
        // The string looks like a JSON array but is not passed through as one.
        QTest::addRow("string") << QVariant(u"[1]"_s) << u""_s;
        QTest::addRow("invalid") << QVariant() << u""_s;
    }
    void variantJson()
    {
        QFETCH(QVariant, variant);
        QTEST(XmlAPI::XmlProtocol::variantToJson(variant), "json");
    }

    void variantFromJson_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addRow("object") << u"{\"a\":1}"_s << int(QMetaType::QVariantMap) << 1;
        QTest::addRow("empty array") << u"[]"_s << int(QMetaType::QVariantList) << 0;
        // UnknownType is the type of an invalid variant. A lone scalar is refused just like broken
        // text, which mirrors variantToJson writing no scalars.
        QTest::addRow("scalar") << u"5"_s << int(QMetaType::UnknownType) << 0;
        QTest::addRow("no JSON") << u"[1,"_s << int(QMetaType::UnknownType) << 0;
        QTest::addRow("empty") << u""_s << int(QMetaType::UnknownType) << 0;
    }
    void variantFromJson()
    {
        QFETCH(QString, json);
        const QVariant variant = XmlAPI::XmlProtocol::variantFromJson(json);
        QTEST(variant.typeId(), "type");
        // Entries of a map are counted through toMap; the other rows go through toList, which is
        // empty for an invalid variant and so yields the expected 0.
        QTEST(int(variant.typeId() == QMetaType::QVariantMap ? variant.toMap().size()
                                                             : variant.toList().size()),
              "size");
    }

    // The reader of the greatest version not above the document's, called with the
    // document's own version; the default record below every registered version.
    void readerChoice_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("called");
        QTest::addRow("below all") << 2 << u"default"_s;
        QTest::addRow("lowest") << 3 << u"3 at 3"_s;
        // With readers registered at 3 and 8, version 7 goes to reader 3, but that reader is told
        // 7. It can therefore still treat details of the later version differently.
        QTest::addRow("between") << 7 << u"3 at 7"_s;
        QTest::addRow("exact") << 8 << u"8 at 8"_s;
        QTest::addRow("above all") << 12 << u"8 at 12"_s;
        QTest::addRow("negative") << -1 << u"default"_s;
    }
    void readerChoice()
    {
        using Kind
                = XmlAPI::Serializer<QString, QDomElement,
                                     std::function<QDomElement(const QString &, QDomDocument &)>>;
        // Makes a reader whose result names both the version it was registered for and the version
        // it was called with, so one string shows the choice and the argument.
        const auto reader = [](int registered) {
            return [registered](const QDomElement &, int version) {
                return u"%1 at %2"_s.arg(registered).arg(version);
            };
        };
        // The first argument is the writer, which this test does not call; the second maps the
        // lowest document version to its reader.
        const Kind kind([](const QString &,
                           QDomDocument &document) { return document.createElement(u"x"_s); },
                        {{3, reader(3)}, {8, reader(8)}});
        QFETCH(int, version);
        const QString called = kind.fromXml(QDomElement(), version);
        // Without a matching reader fromXml returns a default QString, which is empty. The table
        // spells that as "default", which works because the test readers never return empty text.
        QTEST(called.isEmpty() ? u"default"_s : called, "called");
        // hasReader and fromXml must agree, or a caller that asks first would be misled.
        QCOMPARE(kind.hasReader(version), !called.isEmpty());
        // A copy shares the readers.
        const Kind copy = kind;
        QCOMPARE(copy.readers, kind.readers);
        // With nothing registered even version 12 gives the default record.
        const Kind none(kind.writer, {});
        QVERIFY(none.fromXml(QDomElement(), version).isEmpty());
    }

    // The registered versions of the element kinds, as a document of each version sees them.
    void registeredVersions()
    {
        // Finds out which zone reader ran by looking at what it filled in, since the reader itself
        // is not visible from outside.
        const auto zoneReader = [](int version) {
            QDomDocument document;
            document.setContent(
                    u"<zone part_uid=\"{10000000-0000-4000-8000-000000000001}\" width=\"5\"/>"_s);
            const auto [zone, devices]
                    = XmlAPI::Zone::serializer().fromXml(document.documentElement(), version);
            // A width other than 5 means that nothing was read, reported as 0. A width without the
            // part uid is the reader of version 3, and both together are the reader of version 8.
            return zone.width == 5 ? (zone.partUid.isNull() ? 3 : 8) : 0;
        };
        QCOMPARE(zoneReader(2), 0);
        QCOMPARE(zoneReader(3), 3);
        QCOMPARE(zoneReader(7), 3);
        QCOMPARE(zoneReader(8), 8);
        QCOMPARE(zoneReader(11), 8);
        // A false answer for version n rules out readers at n and below, because a reader also
        // serves the later versions. The pair 8 and 9 thus fixes the first indicator version at 9.
        QVERIFY(!XmlAPI::Indicator::serializer().hasReader(8));
        QVERIFY(XmlAPI::Indicator::serializer().hasReader(9));
        QVERIFY(!XmlAPI::Button::serializer().hasReader(5));
        QVERIFY(XmlAPI::Button::serializer().hasReader(6));
        QVERIFY(!XmlAPI::Settings::serializer().hasReader(1));
        QVERIFY(!XmlAPI::Shop::serializer().hasReader(7));
        QVERIFY(XmlAPI::Shop::terminalSerializer().hasReader(8));
        QVERIFY(!XmlAPI::Position::serializer().hasReader(2));
        QVERIFY(!XmlAPI::ScheduleDayPoint::serializer().hasReader(7));
        QVERIFY(!XmlAPI::ActionBlueprintInstance::serializer().hasReader(9));
    }

    // A collection at any depth, keyed by uid; the last element with a key wins.
    void collection()
    {
        QDomDocument document;
        // Five buttons give three entries: "second" replaces "first" although its uid lacks the
        // braces, "nested" is found inside the group, and the last two share the null uid.
        document.setContent(uR"xml(<shop>
            <button uid="{40000000-0000-4000-8000-000000000005}" name="first"/>
            <group><button uid="{40000000-0000-4000-8000-000000000006}" name="nested"/></group>
            <button uid="40000000-0000-4000-8000-000000000005" name="second"/>
            <button name="no uid"/><button uid="abc" name="bad uid"/>
           </shop>)xml"_s);
        const QHash<QUuid, Model::Button> buttons = XmlAPI::XmlProtocol::hashMapFromXml(
                document.documentElement(), 11, XmlAPI::Button::tagName,
                XmlAPI::Button::serializer());
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons.value(QUuid(u"{40000000-0000-4000-8000-000000000005}"_s)).name,
                 u"second"_s);
        QCOMPARE(buttons.value(QUuid(u"{40000000-0000-4000-8000-000000000006}"_s)).name,
                 u"nested"_s);
        // A missing uid and an unreadable one both become the null key, where the later element
        // wins as with any other duplicate.
        QCOMPARE(buttons.value(QUuid()).name, u"bad uid"_s);
    }

    // Each bound at its value and one past it, with small bounds; then what the default
    // bounds make of documents built to exhaust a reader, refused at the first token past.
    void documentBounds_data()
    {
        QTest::addColumn<QByteArray>("content");
        // True applies the small bounds set in documentBounds; false keeps the defaults of
        // DocumentLimits.
        QTest::addColumn<bool>("smallLimits");
        QTest::addColumn<int>("refusal");
        using Error = XmlAPI::XmlProtocol::DocumentError;
        // Small bounds: 200 bytes, 4 levels, 40 characters of text.
        const auto nested = [](int depth) {
            return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
        };
        // A comment of spaces fills a document to exactly `size` bytes.
        const auto padded = [](int size) {
            // The fixed parts take 10 bytes on either side, so padded(200) holds 180 spaces. Text
            // in a comment does not count toward the 40 characters, otherwise this row would be
            // refused for its text.
            return "<root><!--" + QByteArray(size - 20, ' ') + "--></root>";
        };
        QTest::addRow("size at the bound") << padded(200) << true << int(Error::None);
        QTest::addRow("size past the bound") << padded(201) << true << int(Error::TooLarge);
        QTest::addRow("depth at the bound") << nested(4) << true << int(Error::None);
        QTest::addRow("depth past the bound") << nested(5) << true << int(Error::TooDeep);
        // Attribute values and element text draw on one budget: 20 + 20 is exactly 40, and the
        // next row has 41. Tag and attribute names are not counted.
        QTest::addRow("text at the bound")
                << "<a b=\"" + QByteArray(20, 'b') + "\">" + QByteArray(20, 't') + "</a>" << true
                << int(Error::None);
        QTest::addRow("text past the bound")
                << "<a b=\"" + QByteArray(20, 'b') + "\">" + QByteArray(21, 't') + "</a>" << true
                << int(Error::TooMuchText);
        // The entity expands to 10 characters, so four uses reach the bound of 40. Its declaration
        // is free; counting it would already make 50.
        const QByteArray entity = "<!DOCTYPE a [<!ENTITY e \"0123456789\">]>";
        QTest::addRow("entities at the bound")
                << entity + "<a>&e;&e;&e;&e;</a>" << true << int(Error::None);
        QTest::addRow("entities past the bound")
                << entity + "<a>&e;&e;&e;&e;x</a>" << true << int(Error::TooMuchText);
        // Expansion inside attributes counts too: 20 in one, 21 in the other, 41 together.
        QTest::addRow("entities in attributes past the bound")
                << entity + "<a b=\"&e;&e;\" c=\"&e;&e;x\"/>" << true << int(Error::TooMuchText);
        QTest::addRow("no XML") << QByteArray("<a><b></a>") << true << int(Error::NotXml);

        // A 4,000-character entity used 5,000 times: 20 million characters from 20 KB.
        QTest::addRow("entity bomb")
                << "<!DOCTYPE a [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><a>"
                           + QByteArray("&e;").repeated(5000) + "</a>"
                << false << int(Error::TooMuchText);
        // 100,000 levels in 683 KiB, which the tree's builder would take minutes over.
        QTest::addRow("deep nesting") << nested(100000) << false << int(Error::TooDeep);
        // Seven levels would break the small bound of 4 but pass the default one.
        QTest::addRow("a sound document") << nested(7) << false << int(Error::None);
    }
    void documentBounds()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, smallLimits);
        QFETCH(int, refusal);
        XmlAPI::XmlProtocol::DocumentLimits limits;
        if (smallLimits) {
            limits.maxBytes = 200;
            limits.maxDepth = 4;
            limits.maxTextCharacters = 40;
        }
        QDomDocument document;
        const XmlAPI::XmlProtocol::DocumentError error
                = XmlAPI::XmlProtocol::parseDocument(content, document, limits);
        QCOMPARE(int(error.kind), refusal);
        // A message is present exactly when the document is refused.
        QCOMPARE(error.message.isEmpty(), refusal == int(XmlAPI::XmlProtocol::DocumentError::None));
        // Nothing of a refused document is built.
        QCOMPARE(document.documentElement().isNull(),
                 refusal != int(XmlAPI::XmlProtocol::DocumentError::None));

        // The same bytes through a device must give the same verdict as parseDocument gave. The
        // buffer only points at the array, which therefore has to outlive it.
        QBuffer device(&content);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QDomDocument read;
        QCOMPARE(int(XmlAPI::XmlProtocol::readDocument(device, read, limits).kind), refusal);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it; without that include its meta-object is missing at link time.
TARVIK_TEST_MAIN(TestXmlProtocol)
#include "tst_xmlprotocol.moc"
