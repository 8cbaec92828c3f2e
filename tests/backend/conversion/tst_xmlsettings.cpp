/*
 * Checks how Model::Settings is read from and written to the "settings" element: six brightness
 * bytes and the rows of radio host addressing. The helpers wrap attributes in an envelope and
 * flatten the resulting record into plain integer lists, so that a table row can state the
 * expected record in one line. Reading goes through settingsFromXml, where the envelope's version
 * picks the reader; the round trip starts from the writer instead.
 */
#include "tarviktest.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlsettings.h"

using namespace Qt::StringLiterals;

namespace {

using Bytes = QList<int>;
// One MRF row as pan, address, channel, duty cycle; empty for no row.
using Host = QList<int>;

// The version fills %1 and the attributes fill %2 last, so a percent sign in them is not replaced.
// They must be well-formed: a document that fails to parse is returned empty and reads as
// defaults.
QDomDocument settingsDocument(const QString &attributes, int version)
{
    QDomDocument document;
    document.setContent(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                        "<root type=\"settings\" timestamp=\"2019-04-01T10:00:00\" version=\"%1\">"
                        "<settings %2/></root>"_s.arg(version)
                                .arg(attributes));
    return document;
}

// Runs from full power down to zero, the order in which the tables list their bytes.
Bytes bytesOf(const Model::Settings &settings)
{
    const Model::PwmSettings &pwm = settings.pwm;
    return {pwm.byteFor100Power, pwm.byteFor80Power, pwm.byteFor60Power,
            pwm.byteFor40Power,  pwm.byteFor20Power, pwm.byteFor0Power};
}

QList<Host> hostsOf(const Model::Settings &settings)
{
    QList<Host> hosts;
    for (const Model::MrfSettings &row : settings.mrf)
        hosts.append({row.hostPan, row.hostAddress, row.hostChannel, int(row.dutyCycle)});
    return hosts;
}

// Steps of a fifth of 255: 204 is 80 percent, 51 is 20 percent.
const Bytes defaultBytes{255, 204, 153, 102, 51, 0};
const Host defaultHost{0, 12288, 15, 0};

} // namespace

class TestXmlSettings : public QObject
{
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("version");
        QTest::addColumn<Bytes>("bytes");
        QTest::addColumn<QList<Host>>("hosts");

        // From version 3 on a document without host attributes still yields one row with the
        // default addressing; version 2 below yields none.
        QTest::addRow("nothing, current")
                << u""_s << 11 << defaultBytes << QList<Host>{defaultHost};
        QTest::addRow("nothing, version 2") << u""_s << 2 << defaultBytes << QList<Host>{};
        // Version 1 is below the lowest reader, so even the attributes that are present are
        // ignored.
        QTest::addRow("version 1 has no reader") << u"byte_full_brightness=\"7\" host_pan=\"5\""_s
                                                 << 1 << defaultBytes << QList<Host>{};
        QTest::addRow("version 2 ignores the host")
                << u"byte_zero_brightness=\"9\" host_pan=\"5\""_s << 2
                << Bytes{255, 204, 153, 102, 51, 9} << QList<Host>{};
        QTest::addRow("all, version 3")
                << u"byte_full_brightness=\"250\" byte_high_brightness=\"200\" "
                   "byte_medium_brightness=\"150\" byte_low_brightness=\"100\" "
                   "byte_dim_brightness=\"50\" byte_zero_brightness=\"1\" host_address=\"12290\" "
                   "host_channel=\"26\" host_pan=\"4660\""_s
                << 3 << Bytes{250, 200, 150, 100, 50, 1} << QList<Host>{{4660, 12290, 26, 0}};
        // 300 is 256 + 44, and the low 8 bits remain.
        QTest::addRow("byte cut to 8 bits")
                << u"byte_full_brightness=\"300\""_s << 11 << Bytes{44, 204, 153, 102, 51, 0}
                << QList<Host>{defaultHost};
        // -1 has its low 8 bits set and becomes 255, at the fifth place.
        QTest::addRow("negative byte")
                << u"byte_dim_brightness=\"-1\""_s << 11 << Bytes{255, 204, 153, 102, 255, 0}
                << QList<Host>{defaultHost};
        // A present but unreadable value reads as 0; the default of 255 applies only when the
        // attribute is absent.
        QTest::addRow("not a number") << u"byte_full_brightness=\"12x\""_s << 11
                                      << Bytes{0, 204, 153, 102, 51, 0} << QList<Host>{defaultHost};
        QTest::addRow("hexadecimal") << u"byte_high_brightness=\"0x10\""_s << 11
                                     << Bytes{255, 0, 153, 102, 51, 0} << QList<Host>{defaultHost};
        // 70000 - 65536 is 4464, and -1 becomes 65535. The empty channel reads as 0 where an
        // absent one would be 15.
        QTest::addRow("address cut to 16 bits")
                << u"host_address=\"70000\" host_pan=\"-1\" host_channel=\"\""_s << 11
                << defaultBytes << QList<Host>{{65535, 4464, 0, 0}};
    }
    void read()
    {
        QFETCH(QString, attributes);
        QFETCH(int, version);
        const Model::Settings settings
                = XmlAPI::XmlProtocol::settingsFromXml(settingsDocument(attributes, version));
        QTEST(bytesOf(settings), "bytes");
        QTEST(hostsOf(settings), "hosts");
        QVERIFY(settings.lora.empty());
        QVERIFY(settings.rs485.empty());
    }

    void documentWithoutPayload_data()
    {
        QTest::addColumn<QString>("text");
        // The element has to sit inside "root"; as the top element it is not looked at.
        QTest::addRow("no root") << u"<settings byte_full_brightness=\"1\"/>"_s;
        QTest::addRow("no XML") << u"settings"_s;
        // A missing version counts as 0, below the lowest reader, so the value 1 is not taken.
        QTest::addRow("no version") << u"<root><settings byte_full_brightness=\"1\"/></root>"_s;
    }
    void documentWithoutPayload()
    {
        QFETCH(QString, text);
        QDomDocument document;
        document.setContent(text);
        const Model::Settings settings = XmlAPI::XmlProtocol::settingsFromXml(document);
        QCOMPARE(bytesOf(settings), defaultBytes);
        // The default host row comes from the reader of version 3, which does not run here.
        QVERIFY(settings.mrf.empty());
    }

    // Only the first row's addressing survives a round trip, in plain decimal.
    void writtenAndReadBack()
    {
        Model::Settings settings;
        // Differs from the default of 153, so the later comparison shows that the value travelled
        // through the document.
        settings.pwm.byteFor60Power = 140;
        Model::MrfSettings first;
        first.hostPan = 0x1234;
        first.hostAddress = 12288;
        first.hostChannel = 20;
        first.dutyCycle = RadioDutyCycle::Duty10;
        Model::MrfSettings second;
        second.hostPan = 7;
        settings.mrf = {first, second};

        QDomDocument document;
        // The root is built by hand because the serializer returns just the payload. Without the
        // version attribute no reader would be chosen and the defaults would come back.
        QDomElement root = document.createElement(u"root"_s);
        root.setAttribute(u"version"_s, u"11"_s);
        document.appendChild(root);
        // The element is created by the document but not yet attached; it becomes part of the tree
        // with appendChild below.
        const QDomElement element = XmlAPI::Settings::serializer().toXml(settings, document);
        QCOMPARE(element.tagName(), u"settings"_s);
        // Decimal matters, since the readers take hexadecimal text for 0.
        QCOMPARE(element.attribute(u"host_address"_s), u"12288"_s);
        root.appendChild(element);

        const Model::Settings read = XmlAPI::XmlProtocol::settingsFromXml(document);
        QCOMPARE(bytesOf(read), (Bytes{255, 204, 140, 102, 51, 0}));
        // The duty cycle set above comes back as 0 and the second row is gone.
        QCOMPARE(hostsOf(read), (QList<Host>{{0x1234, 12288, 20, 0}}));

        // Without rows no host attributes are written; reading adds the default row.
        settings.mrf.clear();
        QDomDocument bare;
        // Calls the writer and the reader of version 3 directly, so no envelope is needed around
        // the element.
        const QDomElement noHost = XmlAPI::Settings::toXElement(settings, bare);
        QVERIFY(!noHost.hasAttribute(u"host_pan"_s));
        QCOMPARE(hostsOf(XmlAPI::Settings::fromXElement_v3(noHost, 11)), QList<Host>{defaultHost});
    }
};

// Keep the moc include after the class, which declares Q_OBJECT in this .cpp file.
TARVIK_TEST_MAIN(TestXmlSettings)
#include "tst_xmlsettings.moc"
