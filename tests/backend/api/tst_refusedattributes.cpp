// A value the server cannot take, sent in a change as an outside client's JSON carries it, is
// refused by name and stores nothing: the record reads back as it was, and the same after a
// restart. Through the dispatcher's JSON path, against a real server root with the real action
// engine and both maps' servers, on a site with records of every kind (recordsite.h).
#include "api/server/jsonapidispatcher.h"
#include "model/typedvalue.h"

#include "apitestsupport.h"
#include "dispatcherroot.h"
#include "recordsite.h"
#include "tarviktest.h"

#include <QJsonDocument>
#include <QMap>

using namespace ApiTest;
using namespace Qt::StringLiterals;
using RecordSite::text;

namespace {

const QString adminPassword = u"rpjda"_s;
// A change leaves the attribute at the path out.
const QString leftOut = u"(left out)"_s;

QString compact(const QVariant &value)
{
    return QString::fromUtf8(
            QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact));
}

// `value` with the value at `path` (keys and list indexes) replaced by `replacement`, or
// taken out where `replacement` is the left-out marker.
QVariant withValue(const QVariant &value, QStringList path, const QVariant &replacement)
{
    if (path.isEmpty())
        return replacement;
    const QString step = path.takeFirst();
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        const qsizetype index = step.toLongLong();
        if (index >= list.size())
            return value;
        if (path.isEmpty() && replacement == leftOut)
            list.removeAt(index);
        else
            list[index] = withValue(list[index], path, replacement);
        return list;
    }
    QVariantMap map = value.toMap();
    if (path.isEmpty() && replacement == leftOut)
        map.remove(step);
    else
        map.insert(step, withValue(map.value(step), path, replacement));
    return map;
}

} // namespace

class tst_RefusedAttributes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void namedValuesRefused_data();
    void namedValuesRefused();

private:
    // The record of the resource as the server serves it: by uid, or the one entity of a
    // resource that has one.
    QVariantMap served(const QString &resource, const QUuid &uid)
    {
        if (!uid.isNull())
            return m_server.records(resource).value(uid);
        return dataEntity(m_server.admin(u"GET"_s, resource));
    }

    DispatcherRoot::OnFolder m_server{adminPassword, RecordSite::services()};
    RecordSite::Site m_site;
};

void tst_RefusedAttributes::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    QVERIFY(RecordSite::build(m_server, m_site));
}

void tst_RefusedAttributes::cleanupTestCase()
{
    m_server.stop();
}

void tst_RefusedAttributes::namedValuesRefused_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QUuid>("uid");
    // Below "attributes", keys and list indexes joined by "/".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("named");

    const auto typed = [](const QString &type, const QVariant &value) {
        return QVariant(QVariantMap{{u"type"_s, type}, {u"value"_s, value}});
    };
    const QUuid counter = m_site.counter;
    QTest::addRow("device address of a type no typed value has")
            << u"devices"_s << counter << u"address"_s << typed(u"int"_s, 7) << u"address"_s;
    QTest::addRow("device address, an integer of text")
            << u"devices"_s << counter << u"address"_s << typed(u"integer"_s, u"abc"_s)
            << u"address"_s;
    QTest::addRow("device address, an integer of 7.5")
            << u"devices"_s << counter << u"address"_s << typed(u"integer"_s, 7.5) << u"address"_s;
    QTest::addRow("device version 1e12")
            << u"devices"_s << counter << u"version"_s << QVariant(1e12) << u"version"_s;
    QTest::addRow("zone max_text_size 1e12")
            << u"zones"_s << m_site.workshop << u"max_text_size"_s << QVariant(1e12)
            << u"max_text_size"_s;
    QTest::addRow("zone shape triangle")
            << u"zones"_s << m_site.workshop << u"shape"_s << QVariant(u"triangle"_s) << u"shape"_s;
    QTest::addRow("indicator indicator_type 1e12")
            << u"indicators"_s << m_site.indicator << u"indicator_type"_s << QVariant(1e12)
            << u"indicator_type"_s;
    QTest::addRow("indicator horizontal_alignment 1e12")
            << u"indicators"_s << m_site.indicator << u"horizontal_alignment"_s << QVariant(1e12)
            << u"horizontal_alignment"_s;
    QTest::addRow("indicator showing a property its device does not have")
            << u"indicators"_s << m_site.indicator << u"display_value_property"_s
            << QVariant(u"brightnes"_s) << u"display_value_property"_s;
    QTest::addRow("schedule point's value of a type no typed value has")
            << u"schedule_days"_s << m_site.workdays << u"points/1/blueprints/1/properties/0/value"_s
            << typed(u"int"_s, 40) << u"points"_s;
    QTest::addRow("Modbus entry naming a property its device does not have")
            << u"modbus_mapping"_s << QUuid() << u"device_properties/1/property"_s
            << QVariant(u"brightnes"_s) << u"device_properties"_s;
    QTest::addRow("3D item without materials")
            << u"view_3d_items"_s << m_site.tank << u"materials"_s << QVariant(leftOut)
            << u"materials"_s;
}

// Refused, naming the attribute; nothing is changed, before a restart or after it.
void tst_RefusedAttributes::namedValuesRefused()
{
    QFETCH(QString, resource);
    QFETCH(QUuid, uid);
    QFETCH(QString, path);
    QFETCH(QVariant, value);
    QFETCH(QString, named);

    const QVariantMap before = served(resource, uid);
    QVERIFY2(!before.isEmpty(), qPrintable(resource));
    const QVariantMap posted
            = withValue(before, (u"attributes/"_s + path).split(u'/'), value).toMap();
    QVERIFY(posted != before);
    const QVariantMap reply = m_server.adminAsJson(u"POST"_s, resource, QVariantList{posted});
    const QString answer = QString::fromUtf8(json(reply));
    QVERIFY2(!errorCode(reply).isEmpty(), qPrintable(u"not refused: "_s + answer));
    qInfo().noquote() << errorCode(reply) << errorTitle(reply);
    QVERIFY2(errorTitle(reply).contains(named), qPrintable(answer));
    QVERIFY2(reportedIds(reply, u"changed"_s).isEmpty(), qPrintable(answer));
    QCOMPARE(compact(served(resource, uid)), compact(before));
    QVERIFY(m_server.restart());
    QCOMPARE(compact(served(resource, uid)), compact(before));
}

TARVIK_TEST_MAIN(tst_RefusedAttributes)
#include "tst_refusedattributes.moc"
