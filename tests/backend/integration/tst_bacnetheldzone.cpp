// A building-management system writes the power or the mode object of a zone that a
// switched-on toggle button of the demonstration site holds in automatic mode: the whole
// server runs, the client is the independent BACnet client of tests/peers/bacnet over
// loopback, and the server's journal and device modes are read back over the JSON API.
#include "bacnetclient.h"
#include "heldzonesite.h"
#include "testwaits.h"

#include "model/bacnetmapping.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using Mapping = Model::BacnetMapping;

namespace {

// BACnet object types and the present-value property.
constexpr int AnalogValue = 2;
constexpr int MultiStateValue = 19;
constexpr int PresentValue = 85;
// Application tags.
constexpr int TagUnsigned = 2;
constexpr int TagReal = 4;

} // namespace

class tst_BacnetHeldZone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeOfAHeldZoneIsRefused_data();
    void writeOfAHeldZoneIsRefused();

private:
    std::optional<Mapping> bacnetMapping();
    QJsonObject write(int type, quint32 instance, int tag, const QJsonValue &value);
    QJsonValue presentValue(int type, quint32 instance);

    HeldZoneSite m_site;
    quint32 m_powerObject = 0;
    quint32 m_modeObject = 0;
    quint16 m_port = 0;
};

void tst_BacnetHeldZone::initTestCase()
{
    QVERIFY2(BacnetTest::clientInstalled(), BacnetTest::notInstalledMessage);
    QVERIFY(m_site.start());
    // Operators who see the zone and its holding button, the zone alone, and another zone.
    QVERIFY(m_site.addGuard(u"zoneguard"_s, {m_site.zone(), m_site.toggle()}));
    QVERIFY(m_site.addGuard(u"zoneonly"_s, {m_site.zone()}));
    QVERIFY(m_site.addGuard(u"elsewhere"_s, {m_site.otherZone()}));
    std::optional<Mapping> mapping = bacnetMapping();
    QVERIFY(mapping);
    bool power = false;
    bool mode = false;
    for (const Mapping::Entry &entry : mapping->entries) {
        if (entry.uid != m_site.zone())
            continue;
        if (entry.type == Mapping::EntryZonePower
            && entry.objectType == Mapping::ObjectAnalogValue) {
            m_powerObject = entry.instanceId;
            power = true;
        } else if (entry.type == Mapping::EntryZoneMode
                   && entry.objectType == Mapping::ObjectEnumValue) {
            m_modeObject = entry.instanceId;
            mode = true;
        }
    }
    QVERIFY2(power && mode, "the map has no power and mode objects of the zone");

    m_port = BacnetTest::freeUdpPort();
    mapping->enabled = true;
    mapping->interfaceName = u"127.0.0.1"_s;
    mapping->port = m_port;
    bool saved = false;
    m_site.comm().setBacnetMapping(*mapping, [&saved] { saved = true; });
    QTRY_VERIFY(saved);
    // Served once the client reads the zone's mode object.
    QTRY_VERIFY(presentValue(MultiStateValue, m_modeObject).isDouble());
}

void tst_BacnetHeldZone::cleanupTestCase()
{
    m_site.stop();
}

std::optional<Mapping> tst_BacnetHeldZone::bacnetMapping()
{
    const QUuid request = QUuid::createUuid();
    std::optional<Mapping> mapping;
    const QMetaObject::Connection connection
            = connect(&m_site.comm(), &AbstractBackendCommunicator::bacnetMappingReceived, this,
                      [&](const QUuid &requestId, const Mapping &received) {
                          if (requestId == request)
                              mapping = received;
                      });
    m_site.comm().getBacnetMapping(request);
    const bool received = QTest::qWaitFor([&] { return mapping.has_value(); }, LiveServer::WaitMs);
    disconnect(connection);
    if (!received)
        QTest::qFail("the BACnet map was not answered", __FILE__, __LINE__);
    return mapping;
}

QJsonObject tst_BacnetHeldZone::write(int type, quint32 instance, int tag, const QJsonValue &value)
{
    const QJsonArray results
            = BacnetTest::runClient(m_port, {QJsonObject{{u"op"_s, u"write"_s},
                                                         {u"type"_s, type},
                                                         {u"instance"_s, qint64(instance)},
                                                         {u"property"_s, PresentValue},
                                                         {u"tag"_s, tag},
                                                         {u"value"_s, value}}});
    return results.isEmpty() ? QJsonObject{{u"error"_s, u"no answer"_s}} : results[0].toObject();
}

// Undefined when the client got no value.
QJsonValue tst_BacnetHeldZone::presentValue(int type, quint32 instance)
{
    const QJsonArray results
            = BacnetTest::runClient(m_port, {QJsonObject{{u"op"_s, u"read"_s},
                                                         {u"type"_s, type},
                                                         {u"instance"_s, qint64(instance)},
                                                         {u"property"_s, PresentValue}}});
    if (results.isEmpty())
        return QJsonValue::Undefined;
    const QJsonValue value = results[0][u"values"_s][0][u"value"_s];
    return value.isUndefined() || value.isNull() ? QJsonValue::Undefined : value;
}

void tst_BacnetHeldZone::writeOfAHeldZoneIsRefused_data()
{
    QTest::addColumn<bool>("power");
    // A power is written as a REAL; its zone's value is a whole percentage, so the server's
    // own refresh never gives it the written fraction.
    QTest::newRow("power") << true;
    // Two is manual.
    QTest::newRow("mode") << false;
}

// Held, the write is answered with an Error, the object and the lamp keep their state and
// the journal says the command was not carried out, with no line that it was; released,
// the same write sets the zone to manual.
void tst_BacnetHeldZone::writeOfAHeldZoneIsRefused()
{
    QFETCH(bool, power);
    const int type = power ? AnalogValue : MultiStateValue;
    const quint32 object = power ? m_powerObject : m_modeObject;
    const int tag = power ? TagReal : TagUnsigned;
    const QJsonValue value = power ? QJsonValue(37.5) : QJsonValue(2);
    // The journal line of the write carried out.
    const QString carriedOut
            = power ? u"Установка мощности в ручном режиме для зоны 'Сборочный участок' в 37.5%"_s
                    : u"Перевод зоны 'Сборочный участок' в ручной режим"_s;
    // The client's lines since the mark.
    const auto bacnetLines = [this] {
        return m_site.journalAdded().split(u'\n').filter(QRegularExpression(u"^BACnet: "_s));
    };

    QVERIFY(m_site.setToggle(1));
    QTRY_COMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Auto));
    // The mode object reads automatic (1) once the device has the button's mode.
    QTRY_COMPARE(presentValue(MultiStateValue, m_modeObject), QJsonValue(1));

    for (const bool held : {true, false}) {
        if (!held)
            QVERIFY(m_site.setToggle(0));
        QVERIFY(m_site.markJournal());
        const QJsonObject answer = write(type, object, tag, value);
        if (held) {
            QCOMPARE(answer[u"error"_s].toString(),
                     u"BacnetError Class: PROPERTY (2) Code: WRITE_ACCESS_DENIED (40)"_s);
            const QJsonValue after = presentValue(type, object);
            QVERIFY(!after.isUndefined());
            QVERIFY2(after != value, qPrintable(QJsonDocument(QJsonArray{after}).toJson()));
            // The refusal alone: no line that the zone was being switched.
            QTRY_COMPARE(bacnetLines(),
                         QStringList{u"BACnet: Команда зонам [Сборочный участок] не выполнена: "
                                     u"ими управляет кнопка 'Автоматический режим'"_s});
            // Read by one who sees the zone and the button, by no one else.
            QVERIFY(m_site.journalAddedAs(u"zoneguard"_s).contains(u"не выполнена"_s));
            QVERIFY(!m_site.journalAddedAs(u"zoneonly"_s).contains(u"не выполнена"_s));
            QVERIFY(!m_site.journalAddedAs(u"elsewhere"_s).contains(u"не выполнена"_s));
            QCOMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Auto));
        } else {
            QVERIFY2(answer[u"ok"_s].toBool(),
                     qPrintable(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
            QTRY_COMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Manual));
            QTRY_COMPARE(bacnetLines(), QStringList{u"BACnet: "_s + carriedOut});
            // The zone's: read by those who see it.
            QVERIFY(m_site.journalAddedAs(u"zoneonly"_s).contains(carriedOut));
            const QString elsewhere = m_site.journalAddedAs(u"elsewhere"_s);
            QVERIFY2(!elsewhere.contains(carriedOut), qPrintable(elsewhere));
            QTRY_COMPARE(presentValue(MultiStateValue, m_modeObject), QJsonValue(2));
        }
    }
    // Back to automatic for the next row.
    QVERIFY(write(MultiStateValue, m_modeObject, TagUnsigned, 1)[u"ok"_s].toBool());
    QTRY_COMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Auto));
}

QTEST_MAIN(tst_BacnetHeldZone)
#include "tst_bacnetheldzone.moc"
