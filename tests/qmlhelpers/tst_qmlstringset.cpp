// The string set and the pixel inspector: small QML elements with change notification.
#include "qmlhelpers/pixelsampler.h"
#include "qmlhelpers/qmlstringset.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestQmlStringSet : public QObject
{
    Q_OBJECT

private slots:
    void setSemantics();
    void removeAndClear();
    void pixelInspector();
    void pixelInspectorRefusals();
};

void TestQmlStringSet::setSemantics()
{
    QmlStringSet set;
    QSignalSpy changed(&set, &QmlStringSet::valuesChanged);
    set.insert(u"zone"_s);
    set.insert(u"zone"_s);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(set.values(), QStringList({u"zone"_s}));
    set.insert(u"Zone"_s);
    set.insert(QString());
    QCOMPARE(changed.size(), 3);
    QStringList values = set.values();
    values.sort();
    QCOMPARE(values, QStringList({QString(), u"Zone"_s, u"zone"_s}));
    QVERIFY(set.contains(QString()));
    QVERIFY(set.contains(u"Zone"_s));
    QVERIFY(!set.contains(u"ZONE"_s));
}

void TestQmlStringSet::removeAndClear()
{
    QmlStringSet set;
    QSignalSpy changed(&set, &QmlStringSet::valuesChanged);
    QVERIFY(!set.remove(u"a"_s));
    QCOMPARE(changed.size(), 0);
    set.clear();
    QCOMPARE(changed.size(), 1);
    set.insert(u"a"_s);
    QVERIFY(set.remove(u"a"_s));
    QCOMPARE(changed.size(), 3);
    QVERIFY(!set.contains(u"a"_s));
    QVERIFY(set.values().isEmpty());
}

void TestQmlStringSet::pixelInspector()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(1, 2, QColor(10, 20, 30, 200));
    const QString path = folder.filePath(u"zone.png"_s);
    QVERIFY(image.save(path));

    PixelInspector inspector;
    QVERIFY(!inspector.loaded());
    QVERIFY(!inspector.pixel(0, 0).isValid());
    QSignalSpy changed(&inspector, &PixelInspector::sourceChanged);
    inspector.setSource(QUrl::fromLocalFile(path));
    QCOMPARE(changed.size(), 1);
    QVERIFY(inspector.loaded());
    QCOMPARE(inspector.width(), 4);
    QCOMPARE(inspector.height(), 3);
    QCOMPARE(inspector.pixel(1, 2), QColor(10, 20, 30, 200));
    QCOMPARE(inspector.pixel(0, 0).alpha(), 0);
    QVERIFY(inspector.pixel(0, 0).isValid());
    QVERIFY(!inspector.pixel(4, 0).isValid());
    QVERIFY(!inspector.pixel(0, 3).isValid());
    QVERIFY(!inspector.pixel(-1, 0).isValid());
    QVERIFY(inspector.pixel(3, 2).isValid());

    // The same URL again: no reload (the file is gone, yet the image stays) and no signal.
    QVERIFY(QFile::remove(path));
    inspector.setSource(QUrl::fromLocalFile(path));
    QCOMPARE(changed.size(), 1);
    QVERIFY(inspector.loaded());
}

void TestQmlStringSet::pixelInspectorRefusals()
{
    QTemporaryDir folder;
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(u"zone.png"_s);
    QVERIFY(image.save(path));
    QFile garbage(folder.filePath(u"broken.png"_s));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not an image");
    garbage.close();

    PixelInspector inspector;
    QSignalSpy changed(&inspector, &PixelInspector::sourceChanged);
    for (const QUrl &refused : {QUrl(u"qrc:/zone.png"_s), QUrl(u"image://layers/x"_s),
                                QUrl(u"https://example.com/zone.png"_s),
                                QUrl::fromLocalFile(folder.filePath(u"missing.png"_s)),
                                QUrl::fromLocalFile(garbage.fileName())}) {
        inspector.setSource(QUrl::fromLocalFile(path));
        QVERIFY(inspector.loaded());
        // A failed load drops the image loaded before.
        inspector.setSource(refused);
        QVERIFY2(!inspector.loaded(), qPrintable(refused.toString()));
        QCOMPARE(inspector.width(), 0);
        QCOMPARE(inspector.height(), 0);
        QVERIFY(!inspector.pixel(0, 0).isValid());
    }
    QCOMPARE(changed.size(), 10);
}

QTEST_GUILESS_MAIN(TestQmlStringSet)
#include "tst_qmlstringset.moc"
