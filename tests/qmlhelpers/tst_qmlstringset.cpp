// The string set and the pixel inspector: small QML elements with change notification.
#include "qmlhelpers/pixelsampler.h"
#include "qmlhelpers/qmlstringset.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <thread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestQmlStringSet : public QObject
{
    Q_OBJECT

private slots:
    void setSemantics();
    void removeAndClear();
    void pixelInspector();
    void pixelInspectorRefusals();
    void pixelMaskReadOffTheWindowsThread();
    void pixelMaskOfALargePictureIsBounded_data();
    void pixelMaskOfALargePictureIsBounded();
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
    QTRY_VERIFY(inspector.loaded());
    QCOMPARE(inspector.width(), 4);
    QCOMPARE(inspector.height(), 3);
    // Only the alpha is kept: the hit test asks nothing else.
    QCOMPARE(inspector.pixel(1, 2).alpha(), 200);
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
        QTRY_VERIFY(inspector.loaded());
        // A failed load drops the image loaded before.
        inspector.setSource(refused);
        QVERIFY2(!inspector.loaded(), qPrintable(refused.toString()));
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY2(!inspector.loaded(), qPrintable(refused.toString()));
        QCOMPARE(inspector.width(), 0);
        QCOMPARE(inspector.height(), 0);
        QVERIFY(!inspector.pixel(0, 0).isValid());
    }
    QCOMPARE(changed.size(), 10);
}

// A picture that does not answer at once (a pipe nobody writes yet, as a slow or hung disk
// would) leaves the window's thread free: the source is taken at once and the mask comes
// once the picture has been read. The writer gives the picture only after the source was
// taken, or, when the window's thread is held in the read, after the fixtures' wait.
void TestQmlStringSet::pixelMaskReadOffTheWindowsThread()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"slow.png"_s);
    const QByteArray fifo = QFile::encodeName(path);
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(5, 4, QColor(0, 0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));

    QSemaphore taken;
    std::atomic<bool> heldTheWindow = false;
    std::thread writer([&] {
        if (!taken.tryAcquire(1, 30000))
            heldTheWindow = true;
        QFile pipe(QString::fromLocal8Bit(fifo));
        if (pipe.open(QIODevice::WriteOnly)) {
            pipe.write(bytes);
            pipe.close();
        }
    });
    const auto join = qScopeGuard([&writer] { writer.join(); });

    PixelInspector inspector;
    inspector.setSource(QUrl::fromLocalFile(path));
    taken.release();
    QVERIFY2(!heldTheWindow, "the source was read in the window's thread");
    QCOMPARE(inspector.source(), QUrl::fromLocalFile(path));
    QTRY_VERIFY(inspector.loaded());
    QCOMPARE(inspector.width(), 8);
    QCOMPARE(inspector.pixel(5, 4).alpha(), 255);
    QCOMPARE(inspector.pixel(4, 4).alpha(), 0);
}

void TestQmlStringSet::pixelMaskOfALargePictureIsBounded_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("mask");

    QTest::addRow("small") << QSize(10, 6) << QSize(10, 6);
    QTest::addRow("at the bound") << QSize(1024, 512) << QSize(1024, 512);
    QTest::addRow("one past the bound") << QSize(1025, 50) << QSize(1024, 49);
    QTest::addRow("a plan-sized picture") << QSize(4096, 4096) << QSize(1024, 1024);
    QTest::addRow("tall") << QSize(512, 4096) << QSize(128, 1024);
}

// However large the picture, its mask is of the bounded size, and answers each point of the
// picture by proportion: here the left half is clear, the right half solid.
void TestQmlStringSet::pixelMaskOfALargePictureIsBounded()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, mask);

    QTemporaryDir folder;
    QImage image(picture, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = picture.width() / 2; x < picture.width(); ++x)
            image.setPixelColor(x, y, QColor(20, 40, 60, 255));
    }
    const QString path = folder.filePath(u"large.png"_s);
    QVERIFY(image.save(path));

    PixelInspector inspector;
    inspector.setSource(QUrl::fromLocalFile(path));
    QTRY_VERIFY(inspector.loaded());
    QCOMPARE(QSize(inspector.width(), inspector.height()), mask);
    QCOMPARE(inspector.pixel(mask.width() / 4, mask.height() / 2).alpha(), 0);
    QCOMPARE(inspector.pixel(mask.width() * 3 / 4, mask.height() / 2).alpha(), 255);
}

QTEST_GUILESS_MAIN(TestQmlStringSet)
#include "tst_qmlstringset.moc"
