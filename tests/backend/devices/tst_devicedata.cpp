/*
 * Checks DeviceData from both of its sides: as an object made by the QML engine under the name
 * DeviceTypeInfo, and as a plain C++ object driven through its setters. The QML test registers the
 * backend types before it compiles its source, which imports tarvik.backend, and then reads the
 * objects back as DeviceData pointers. The setter test needs no engine and counts change signals
 * with spies.
 */
#include "devices/backendqmltypes.h"
#include "devices/devicedata.h"

#include "tarviktest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

class tst_DeviceData : public QObject
{
    Q_OBJECT

private slots:
    void declaredInQml();
    void settersSignalOnlyChanges();
};

void tst_DeviceData::declaredInQml()
{
    registerBackendQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import tarvik.backend 1.0
        QtObject {
            property DeviceTypeInfo info: DeviceTypeInfo {
                type: 3
                tags: ["tile", "outdoor"]
                name: "Фонарь"
                description: "Уличный фонарь"
            }
            property DeviceTypeInfo empty: DeviceTypeInfo {}
        }
    )",
                      QUrl(QStringLiteral("qrc:/devicedata/Probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    auto *info = object->property("info").value<DeviceData *>();
    // The cast gives null for an object of another class, so this also proves that DeviceTypeInfo
    // in QML is DeviceData in C++.
    QVERIFY(info);
    QCOMPARE(info->type(), 3);
    QCOMPARE(info->tags(), (QStringList{QStringLiteral("tile"), QStringLiteral("outdoor")}));
    QCOMPARE(info->name(), QStringLiteral("Фонарь"));
    QCOMPARE(info->description(), QStringLiteral("Уличный фонарь"));

    auto *empty = object->property("empty").value<DeviceData *>();
    QVERIFY(empty);
    QVERIFY(empty->tags().isEmpty());
    QVERIFY(empty->name().isEmpty());
    QVERIFY(empty->description().isEmpty());
}

void tst_DeviceData::settersSignalOnlyChanges()
{
    DeviceData data;
    QSignalSpy type(&data, &DeviceData::typeChanged);
    QSignalSpy tags(&data, &DeviceData::tagsChanged);
    QSignalSpy name(&data, &DeviceData::nameChanged);
    QSignalSpy description(&data, &DeviceData::descriptionChanged);

    // The initial type is read back rather than assumed, while tags, name and description are
    // expected to start out empty. None of these writes changes anything, so the sum of all
    // signals must be 0.
    data.setType(data.type());
    data.setTags({});
    data.setName(QString());
    data.setDescription(QString());
    QCOMPARE(type.size() + tags.size() + name.size() + description.size(), 0);

    data.setType(5);
    // The repeated write must leave the count at 1.
    data.setType(5);
    QCOMPARE(type.size(), 1);
    data.setTags({QStringLiteral("a"), QStringLiteral("b")});
    data.setTags({QStringLiteral("a"), QStringLiteral("b")});
    QCOMPARE(tags.size(), 1);
    // The same texts in another order are another list.
    data.setTags({QStringLiteral("b"), QStringLiteral("a")});
    QCOMPARE(tags.size(), 2);
    data.setName(QStringLiteral("x"));
    data.setName(QStringLiteral("x"));
    QCOMPARE(name.size(), 1);
    data.setDescription(QStringLiteral("y"));
    data.setDescription(QStringLiteral("y"));
    QCOMPARE(description.size(), 1);
}

TARVIK_TEST_MAIN(tst_DeviceData)
#include "tst_devicedata.moc"
