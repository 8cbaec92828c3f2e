// The 3D building screen as a first start shows it on the demonstration site, untouched: the
// page comes up on its first part with that part's model drawn and its camera point followed,
// not the empty scene's message, and the camera point of each part is chosen by mouse from the
// selector's drop-down, which switches the page to that part and shows its model. What is
// shown is checked against the server's records. Screenshots "View3DDemoScene" and
// "View3DDemoScene_<part>".
#include "guisite.h"
#include "view3dscreentest.h"

#include <QImage>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How far apart two colours are, the largest channel difference.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class tst_DemoSceneOnSite : public View3DScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartShowsTheScene();
    void eachPartsPointChosenByMouse_data();
    void eachPartsPointChosenByMouse();

private:
    // The server's records behind a link, as {uid: attributes}; empty, with the test failed,
    // when no reply came.
    QHash<QString, QVariantMap> serverRecords(const QString &link)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, link);
        if (!reply || reply->contains(u"errors"_s)) {
            QTest::qFail(qPrintable(u"the server did not list %1"_s.arg(link)), __FILE__, __LINE__);
            return {};
        }
        // The 3D items come as one scene entity that lists them among its attributes.
        const QVariant data = reply->value(u"data"_s);
        const QVariantList entities = data.typeId() == QMetaType::QVariantMap
                ? data.toMap().value(u"attributes"_s).toMap().value(u"items"_s).toList()
                : data.toList();
        QHash<QString, QVariantMap> records;
        for (const QVariant &entry : entities) {
            const QVariantMap entity = entry.toMap();
            records.insert(QUuid::fromString(entity.value(u"id"_s).toString()).toString(),
                           entity.value(u"attributes"_s).toMap());
        }
        return records;
    }
    // The uids of the server's records of the link that lie on the part.
    QStringList onPart(const QString &link, const QString &part)
    {
        QStringList uids;
        const QHash<QString, QVariantMap> records = serverRecords(link);
        for (auto record = records.cbegin(); record != records.cend(); ++record) {
            if (QUuid::fromString(record->value(u"part_uid"_s).toString()) == QUuid::fromString(part))
                uids << record.key();
        }
        return uids;
    }
    QString selectedPoint()
    {
        return inScreen(u"cameraSelector.selectedCamera ? cameraSelector.selectedCamera.uid : ''"_s)
                .toString();
    }
    // The page shows the part's models, drawn from its camera point, and no empty-scene
    // message; a screenshot under that name shows it.
    void checkShown(const QString &part, const QString &point, const QString &screenshot);

    QColor clearColour() { return inScreen(u"sceneView.environment.clearColor"_s).value<QColor>(); }
};

void tst_DemoSceneOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().cache().shopParts().size() == 2,
                             GuiSite::WaitMs);
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showPage());
}

void tst_DemoSceneOnSite::checkShown(const QString &part, const QString &point,
                                     const QString &screenshot)
{
    const QStringList items = onPart(u"view_3d_items"_s, part);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!items.isEmpty(), "the part has no model at the server");
    for (const QString &item : items) {
        QObject *mesh = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((mesh = findNode(u"item3DMesh"_s, item))
                                         && mesh->property("ready").toBool(),
                                 GuiSite::WaitMs);
    }
    QQuickItem *hint = m_site->item(u"view3DEmptyHint"_s);
    QVERIFY(hint);
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), GuiSite::WaitMs);

    // The camera has come to the point, as the server keeps it.
    const QVariantMap stored = serverRecords(u"view_3d_camera_points"_s).value(point);
    QVERIFY(!stored.isEmpty());
    QObject *camera = screenObject(u"camera"_s);
    QVERIFY(camera);
    for (const auto &[property, field] : {std::pair{"distance", u"distance"_s},
                                          std::pair{"pitchDegrees", u"pitch"_s},
                                          std::pair{"yawDegrees", u"yaw"_s}}) {
        QTRY_VERIFY2_WITH_TIMEOUT(
                std::abs(camera->property(property).toDouble() - stored.value(field).toDouble())
                        < 1e-6,
                property, GuiSite::WaitMs);
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_site->waitForFrame());
    const QString path = m_site->screenshot(screenshot);
    QVERIFY(!path.isEmpty());
    const QImage image(path);
    // The point looks at the model's middle, where its floor is drawn.
    const QPoint middle = windowPoint(QVector3D(float(stored.value(u"target_x"_s).toDouble()),
                                                float(stored.value(u"target_y"_s).toDouble()),
                                                float(stored.value(u"target_z"_s).toDouble())));
    QVERIFY2(image.rect().contains(middle), qPrintable(u"%1,%2"_s.arg(middle.x()).arg(middle.y())));
    const QRgb drawn = image.pixel(middle);
    QVERIFY2(distance(drawn, clearColour().rgb()) > 30, qPrintable(QColor(drawn).name()));
}

void tst_DemoSceneOnSite::firstStartShowsTheScene()
{
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("shopPartUid").toString().isEmpty(),
                             GuiSite::WaitMs);
    const QString part = page()->property("shopPartUid").toString();
    const QStringList points = onPart(u"view_3d_camera_points"_s, part);
    QVERIFY2(!points.isEmpty(), "the part has no camera point at the server");
    // Nobody chose a point: the page follows one of its part by itself.
    QTRY_VERIFY_WITH_TIMEOUT(points.contains(selectedPoint()), GuiSite::WaitMs);
    TARVIK_STEP(checkShown(part, selectedPoint(), u"View3DDemoScene"_s));
    QVERIFY(screenObject(u"cameraSelector"_s)->property("visible").toBool());
}

void tst_DemoSceneOnSite::eachPartsPointChosenByMouse_data()
{
    QTest::addColumn<QString>("partName");
    QTest::addColumn<QString>("pointName");
    // The page comes up on the office, the first part by name: the workshop's point goes to
    // the other part, the office's back.
    QTest::addRow("workshop") << u"Производственный цех"_s << u"Обзор цеха"_s;
    QTest::addRow("office") << u"Офис"_s << u"Обзор офиса"_s;
}

void tst_DemoSceneOnSite::eachPartsPointChosenByMouse()
{
    QFETCH(QString, partName);
    QFETCH(QString, pointName);
    QString part;
    for (const Model::ShopPart &shopPart : m_site->communicator().cache().shopParts()) {
        if (shopPart.name == partName)
            part = shopPart.uid.toString();
    }
    QVERIFY(!part.isEmpty());
    QString point;
    const QHash<QString, QVariantMap> points = serverRecords(u"view_3d_camera_points"_s);
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        if (it->value(u"name"_s).toString() == pointName
            && QUuid::fromString(it->value(u"part_uid"_s).toString()) == QUuid::fromString(part))
            point = it.key();
    }
    QVERIFY2(!point.isEmpty(), "no such camera point at the server");

    QVERIFY(showPage());
    QVERIFY(pointMenuRow(pointName));
    // The drop-down may lay its rows out anew as the points settle: the row is looked for
    // again until it stands still.
    QVERIFY(m_site->clickWhenStill([&] { return shownRow(pointName); },
                                   [&] { return selectedPoint() == point; }));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), part, GuiSite::WaitMs);
    TARVIK_STEP(checkShown(part, point, u"View3DDemoScene_"_s + QTest::currentDataTag()));
}

TARVIK_GUI_TEST_MAIN(tst_DemoSceneOnSite)
#include "tst_demosceneonsite.moc"
