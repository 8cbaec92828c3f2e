// The 3D view's helper: projection and unprojection invert each other for a few cameras,
// rotation works on a copy, the pointer moves everywhere but on the two platforms that do
// not let a program place it, and a retired view outlives its owner until its window has
// swapped two frames since (in a window of Qt Quick's software renderer).
#include "models/view3dhelper.h"

#include "tarviktest.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The helper on a platform of the test's choosing.
class NamedPlatformHelper : public View3DHelper
{
public:
    explicit NamedPlatformHelper(QString name)
        : m_name(std::move(name))
    { }

protected:
    QString platformName() const override { return m_name; }

private:
    QString m_name;
};

QMatrix4x4 lookAt(const QVector3D &eye, const QVector3D &center)
{
    QMatrix4x4 view;
    view.lookAt(eye, center, QVector3D(0, 1, 0));
    return view;
}

QMatrix4x4 perspective(float fov, float aspect)
{
    QMatrix4x4 projection;
    projection.perspective(fov, aspect, 0.1f, 1000.0f);
    return projection;
}

} // namespace

class tst_View3DHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void projectThenUnproject_data();
    void projectThenUnproject();
    void projectMapsIntoTheViewport();
    void rotate();
    void setCursorPosition_data();
    void setCursorPosition();
    void retiredViewWaitsForTwoFrames();
    void retiredViewGoesWithItsWindow();
    void retiredViewWithoutAWindowGoesAtOnce();
    void retiredViewOfAHiddenWindowGoes_data();
    void retiredViewOfAHiddenWindowGoes();
};

void tst_View3DHelper::projectThenUnproject_data()
{
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QMatrix4x4>("view");
    QTest::addColumn<QMatrix4x4>("projection");
    QTest::addColumn<QRect>("viewport");

    QMatrix4x4 ortho;
    ortho.ortho(-50, 50, -30, 30, 1, 500);
    QMatrix4x4 turned = lookAt({0, 0, 60}, {0, 0, 0});
    turned.rotate(35, 0.3f, 1, 0.2f);
    QTest::addRow("identity") << QVector3D(0.25f, -0.5f, 0.1f) << QMatrix4x4() << QMatrix4x4()
                              << QRect(0, 0, 800, 600);
    QTest::addRow("perspective from above")
            << QVector3D(3, 1, -2) << lookAt({0, 40, 40}, {0, 0, 0}) << perspective(60, 16.0f / 9)
            << QRect(0, 0, 1920, 1080);
    QTest::addRow("orthographic, offset viewport")
            << QVector3D(-20, 10, 5) << lookAt({10, 10, 100}, {10, 0, 0}) << ortho
            << QRect(100, 50, 640, 480);
    QTest::addRow("turned camera, narrow view")
            << QVector3D(12, -4, 7) << turned << perspective(20, 1) << QRect(0, 0, 500, 500);
}

void tst_View3DHelper::projectThenUnproject()
{
    QFETCH(QVector3D, point);
    QFETCH(QMatrix4x4, view);
    QFETCH(QMatrix4x4, projection);
    QFETCH(QRect, viewport);

    const View3DHelper helper;
    const QVector3D window = helper.project(point, view, projection, viewport);
    const QVector3D back = helper.unproject(window, view, projection, viewport);
    QVERIFY2((back - point).length() < 1e-3f * std::max(1.0f, point.length()),
             qPrintable(u"(%1, %2, %3)"_s.arg(back.x()).arg(back.y()).arg(back.z())));
}

void tst_View3DHelper::projectMapsIntoTheViewport()
{
    const View3DHelper helper;
    // The centre of view lands in the viewport's centre, y not flipped; a point above it
    // lands at a greater y.
    const QMatrix4x4 view = lookAt({0, 0, 50}, {0, 0, 0});
    const QMatrix4x4 projection = perspective(60, 4.0f / 3);
    const QRect viewport(100, 20, 800, 600);
    const QVector3D centre = helper.project({0, 0, 0}, view, projection, viewport);
    QCOMPARE(centre.x(), 500.0f);
    QCOMPARE(centre.y(), 320.0f);
    QVERIFY(centre.z() > 0 && centre.z() < 1);
    QVERIFY(helper.project({0, 5, 0}, view, projection, viewport).y() > centre.y());
}

void tst_View3DHelper::rotate()
{
    const View3DHelper helper;
    QMatrix4x4 matrix;
    matrix.translate(1, 2, 3);
    matrix.scale(2);
    const QMatrix4x4 original = matrix;

    QCOMPARE(helper.rotate(matrix, 0, QVector3D(0, 0, 1)), original);
    QCOMPARE(matrix, original);

    QMatrix4x4 expected = original;
    expected.rotate(90, QVector3D(0, 0, 5));
    const QMatrix4x4 rotated = helper.rotate(matrix, 90, QVector3D(0, 0, 5));
    QVERIFY(qFuzzyCompare(rotated, expected));
    QCOMPARE(matrix, original);
    // The rotation multiplies on the right: the translation column is kept.
    QCOMPARE(rotated.column(3), original.column(3));
    QVERIFY(qFuzzyCompare(rotated.map(QVector3D(1, 0, 0)), QVector3D(1, 4, 3)));
}

void tst_View3DHelper::setCursorPosition_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("moves");

    QTest::addRow("wayland") << u"wayland"_s << false;
    QTest::addRow("android") << u"android"_s << false;
    QTest::addRow("Wayland") << u"Wayland"_s << true;
    QTest::addRow("ANDROID") << u"ANDROID"_s << true;
    QTest::addRow("xcb") << u"xcb"_s << true;
    QTest::addRow("wayland-egl") << u"wayland-egl"_s << true;
    QTest::addRow("empty") << QString() << true;
}

void tst_View3DHelper::setCursorPosition()
{
    QFETCH(QString, platform);
    QFETCH(bool, moves);

    QCOMPARE(View3DHelper::canMoveCursorOn(platform), moves);
    QCursor::setPos(10, 10);
    QCOMPARE(QCursor::pos(), QPoint(10, 10));
    NamedPlatformHelper helper(platform);
    helper.setCursorPosition(200, 150);
    QCOMPARE(QCursor::pos(), moves ? QPoint(200, 150) : QPoint(10, 10));

    // The tests' own platform moves it.
    View3DHelper running;
    running.setCursorPosition(300, 250);
    QCOMPARE(QCursor::pos(), QPoint(300, 250));
}

void tst_View3DHelper::initTestCase()
{
    // Frames without a GPU on the offscreen platform.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

// The view leaves its owner at once, hidden, and is deleted only after the window's second
// frame swapped since: alive after none or one, gone after two.
void tst_View3DHelper::retiredViewWaitsForTwoFrames()
{
    QQuickWindow window;
    window.resize(64, 64);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.isSceneGraphInitialized(), 30000);
    auto *owner = new QQuickItem(window.contentItem());
    auto *view = new QQuickItem(owner);
    view->setParent(owner);
    const QPointer<QQuickItem> held(view);

    QSignalSpy swaps(&window, &QQuickWindow::frameSwapped);
    View3DHelper helper;
    helper.retireView(view, &window);
    QCOMPARE(view->parentItem(), nullptr);
    QCOMPARE(view->parent(), nullptr);
    QVERIFY(!view->isVisible());
    // The owner's end no longer takes the view with it.
    delete owner;
    QVERIFY(held);
    // The helper asks for the frames itself; each is looked at as it comes.
    bool aliveBeforeSecond = true;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const qsizetype seen = swaps.size();
                                 QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                 if (seen < 2 && !held)
                                     aliveBeforeSecond = false;
                                 return !held;
                             }()),
                             30000);
    QVERIFY2(aliveBeforeSecond, "the view went before the window's second frame");
    QVERIFY(swaps.size() >= 2);
}

// A window that goes first takes the retired view with it, frames or not.
void tst_View3DHelper::retiredViewGoesWithItsWindow()
{
    auto *window = new QQuickWindow;
    window->resize(64, 64);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(window->isSceneGraphInitialized(), 30000);
    auto *view = new QQuickItem(window->contentItem());
    const QPointer<QQuickItem> held(view);
    View3DHelper helper;
    helper.retireView(view, window);
    delete window;
    QVERIFY(!held);
}

// Without a window no render thread draws the view: it goes with the next deferred deletions.
void tst_View3DHelper::retiredViewWithoutAWindowGoesAtOnce()
{
    QQuickItem owner;
    auto *view = new QQuickItem(&owner);
    view->setParent(&owner);
    const QPointer<QQuickItem> held(view);
    View3DHelper helper;
    helper.retireView(view, nullptr);
    QCOMPARE(view->parent(), nullptr);
    QVERIFY(held);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!held);
}

void tst_View3DHelper::retiredViewOfAHiddenWindowGoes_data()
{
    QTest::addColumn<bool>("hiddenFirst");

    QTest::addRow("window hidden before the view is retired") << true;
    QTest::addRow("window hidden while the view waits") << false;
}

// A window that is not shown draws no frame: its retired view goes with the next deferred
// deletions instead of waiting for frames that a hidden or minimised window never draws.
void tst_View3DHelper::retiredViewOfAHiddenWindowGoes()
{
    QFETCH(bool, hiddenFirst);

    QQuickWindow window;
    window.resize(64, 64);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.isSceneGraphInitialized(), 30000);
    auto *view = new QQuickItem(window.contentItem());
    const QPointer<QQuickItem> held(view);
    View3DHelper helper;
    if (hiddenFirst) {
        window.hide();
        QTRY_VERIFY(!window.isExposed());
    }
    helper.retireView(view, &window);
    QVERIFY(held);
    if (!hiddenFirst) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(held);
        window.hide();
    }
    QSignalSpy swaps(&window, &QQuickWindow::frameSwapped);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!held);
    QCOMPARE(swaps.size(), 0);
}

TARVIK_GUI_APP_TEST_MAIN(tst_View3DHelper)
#include "tst_view3dhelper.moc"
