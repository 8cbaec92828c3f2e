#include "tarviktest.h"

#include "conversion/xmlprotocol.h"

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
        QTest::addRow("no version") << u"<root type=\"shop\"/>"_s << u"shop"_s << 0;
        QTest::addRow("empty version") << u"<root version=\"\"/>"_s << u""_s << 0;
        QTest::addRow("not a number") << u"<root version=\"11a\"/>"_s << u""_s << 0;
        QTest::addRow("hexadecimal") << u"<root version=\"0x10\"/>"_s << u""_s << 0;
        QTest::addRow("beyond 32 bits") << u"<root version=\"4294967307\"/>"_s << u""_s << 0;
        QTest::addRow("other top element")
                << u"<shop type=\"shop\" version=\"11\"/>"_s << u""_s << 0;
        QTest::addRow("no XML") << u"version=11"_s << u""_s << 0;
    }
    void envelope()
    {
        QFETCH(QString, text);
        QDomDocument document;
        document.setContent(text);
        QTEST(XmlAPI::XmlProtocol::documentType(document), "type");
        QTEST(XmlAPI::XmlProtocol::documentVersion(document), "version");
        QVERIFY(XmlAPI::XmlProtocol::rootAttribute(document, u"timestamp"_s).isEmpty());
    }
};

TARVIK_TEST_MAIN(TestXmlProtocol)
#include "tst_xmlprotocol.moc"
