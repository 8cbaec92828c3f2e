// The tile-control base over item trees made from inline QML on the offscreen platform:
// the writers walk object parents, the readers visual parents, and the item search keeps
// depth-first pre-order on the exact object name.
#include "models/abstractqmlcontroller.h"

#include "tarviktest.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>

#include <memory>

namespace {

// Tile controls carry a "tag" for the test to name them. "canvas" holds two tiles (their
// controls under parents named "zoneTile" and "buttonTile"), a control nested in another,
// a control without "selected", one named with a capital T, and "strayObject": an object
// child of canvas drawn elsewhere. "strayVisual" is drawn in canvas but belongs to "outside".
const char *const sceneQml = R"(
import QtQuick
Item {
    id: scene
    objectName: "scene"
    Item {
        id: canvas
        objectName: "canvas"
        Item {
            objectName: "zoneTile"
            Item {
                objectName: "tileControl"; property bool selected; property string tag: "zone"
                Item {
                    objectName: "tileControl"; property bool selected; property string tag: "inner"
                }
            }
        }
        Item {
            objectName: "buttonTile"
            Item { objectName: "tileControl"; property bool selected; property string tag: "button" }
        }
        Item {
            objectName: "zoneTile"
            Item { objectName: "tileControl"; property string tag: "noSelected" }
            Item { objectName: "TileControl"; property bool selected; property string tag: "capital" }
        }
        Item {
            objectName: "tileControl"; property bool selected; property string tag: "strayObject"
            parent: outside
        }
    }
    Item {
        id: outside
        objectName: "outside"
        Item {
            objectName: "tileControl"; property bool selected; property string tag: "strayVisual"
            parent: canvas
        }
    }
}
)";

QStringList tags(const QList<QQuickItem *> &items)
{
    QStringList result;
    for (QQuickItem *item : items)
        result << item->property("tag").toString();
    return result;
}

class TestController : public AbstractQmlController
{
public:
    TestController()
        : AbstractQmlController(nullptr)
    { }
    QList<QQuickItem *> getControls(QQuickItem *) const override { return {}; }
};

} // namespace

class tst_AbstractQmlController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sceneAsBuilt();
    void findChildItem();
    void listAndCountFollowVisualTree();
    void rootIsNeverCounted();
    void selectAndDeselectFollowObjectTree();
    void parentFilter_data();
    void parentFilter();
    void nullRoots();
    void slotsReachOverrides();

private:
    QQuickItem *item(const QString &name) const;
    QObject *tagged(const QString &tag) const;
    QStringList selectedTags() const;

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickItem> m_scene;
    AbstractQmlController m_controller{nullptr};
};

void tst_AbstractQmlController::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    component.setData(sceneQml, QUrl(QStringLiteral("scene.qml")));
    m_scene.reset(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(m_scene, qPrintable(component.errorString()));
}

void tst_AbstractQmlController::cleanup()
{
    m_scene.reset();
    m_engine.reset();
}

QQuickItem *tst_AbstractQmlController::item(const QString &name) const
{
    return m_scene->findChild<QQuickItem *>(name);
}

QObject *tst_AbstractQmlController::tagged(const QString &tag) const
{
    const QList<QObject *> all = m_scene->findChildren<QObject *>();
    for (QObject *object : all) {
        if (object->property("tag").toString() == tag)
            return object;
    }
    return nullptr;
}

QStringList tst_AbstractQmlController::selectedTags() const
{
    QStringList result;
    for (const char *tag : {"zone", "inner", "button", "noSelected", "capital",
                               "strayObject", "strayVisual"}) {
        if (tagged(tag)->property("selected").toBool())
            result << tag;
    }
    return result;
}

void tst_AbstractQmlController::sceneAsBuilt()
{
    // The fixture's point: the two stray controls have their object and visual parents apart.
    QQuickItem *strayObject = qobject_cast<QQuickItem *>(tagged("strayObject"));
    QQuickItem *strayVisual = qobject_cast<QQuickItem *>(tagged("strayVisual"));
    QVERIFY(strayObject && strayVisual);
    QCOMPARE(strayObject->parent(), item("canvas"));
    QCOMPARE(strayObject->parentItem(), item("outside"));
    QCOMPARE(strayVisual->parent(), item("outside"));
    QCOMPARE(strayVisual->parentItem(), item("canvas"));
}

void tst_AbstractQmlController::findChildItem()
{
    QQuickItem *canvas = item("canvas");
    const QString name = QStringLiteral("tileControl");

    // Pre-order: the nested control after its outer one and before the next tile's.
    QList<QQuickItem *> found;
    m_controller.findChildItem(found, canvas, name, true);
    QCOMPARE(tags(found), (QStringList{"zone", "inner", "button", "noSelected", "strayVisual"}));

    // A second call appends after what is there.
    m_controller.findChildItem(found, item("buttonTile"), name, true);
    QCOMPARE(tags(found), (QStringList{"zone", "inner", "button", "noSelected", "strayVisual",
                                       "button"}));

    // Direct children only: the controls sit one level below the tiles.
    found.clear();
    m_controller.findChildItem(found, canvas, name, false);
    QCOMPARE(tags(found), QStringList{"strayVisual"});
    found.clear();
    m_controller.findChildItem(found, item("zoneTile"), name, false);
    QCOMPARE(tags(found), QStringList{"zone"});

    // A refused item is not taken, but its subtree is still searched.
    found.clear();
    m_controller.findChildItem(found, canvas, name, true, [](QQuickItem *candidate) {
        return candidate->property("tag").toString() != QLatin1String("zone");
    });
    QCOMPARE(tags(found), (QStringList{"inner", "button", "noSelected", "strayVisual"}));

    // The name is compared exactly.
    found.clear();
    m_controller.findChildItem(found, canvas, QStringLiteral("TileControl"), true);
    QCOMPARE(tags(found), QStringList{"capital"});
    found.clear();
    m_controller.findChildItem(found, canvas, QStringLiteral("tilecontrol"), true);
    QVERIFY(found.isEmpty());

    // A null parent leaves the list as it is.
    found = {canvas};
    m_controller.findChildItem(found, nullptr, name, true);
    QCOMPARE(found, QList<QQuickItem *>{canvas});
}

void tst_AbstractQmlController::listAndCountFollowVisualTree()
{
    QQuickItem *canvas = item("canvas");
    QCOMPARE(tags(m_controller.getControls(canvas)),
             (QStringList{"zone", "inner", "button", "noSelected", "strayVisual"}));
    QCOMPARE(m_controller.getSelectedControlsCount(canvas), 0);

    for (const char *tag : {"inner", "strayVisual", "strayObject", "capital"})
        QVERIFY(QQmlProperty::write(tagged(tag), "selected", true));
    // "strayObject" is drawn elsewhere and "capital" is no tile control.
    QCOMPARE(m_controller.getSelectedControlsCount(canvas), 2);
    QCOMPARE(m_controller.getSelectedControlsCount(item("outside")), 1);
}

void tst_AbstractQmlController::rootIsNeverCounted()
{
    QQuickItem *zone = qobject_cast<QQuickItem *>(tagged("zone"));
    QQmlProperty::write(zone, "selected", true);
    QQmlProperty::write(tagged("inner"), "selected", true);
    QCOMPARE(tags(m_controller.getControls(zone)), QStringList{"inner"});
    QCOMPARE(m_controller.getSelectedControlsCount(zone), 1);
    QQuickItem *inner = qobject_cast<QQuickItem *>(tagged("inner"));
    QCOMPARE(m_controller.getSelectedControlsCount(inner), 0);
    QVERIFY(m_controller.getControls(inner).isEmpty());
}

void tst_AbstractQmlController::selectAndDeselectFollowObjectTree()
{
    m_controller.selectAllControls(item("canvas"));
    // The object children, nested ones included; not the control drawn here but owned
    // elsewhere, not the capitalised name, and nothing happens to a control without the flag.
    QCOMPARE(selectedTags(), (QStringList{"zone", "inner", "button", "strayObject"}));
    QCOMPARE(tagged("noSelected")->property("selected"), QVariant());
    QCOMPARE(m_controller.getSelectedControlsCount(item("canvas")), 3);

    QQmlProperty::write(tagged("strayVisual"), "selected", true);
    m_controller.deselectAllControls(item("canvas"));
    QCOMPARE(selectedTags(), QStringList{"strayVisual"});
    m_controller.deselectAllControls(m_scene.get());
    QVERIFY(selectedTags().isEmpty());
}

void tst_AbstractQmlController::parentFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("selected");
    QTest::addRow("none") << QString() << QStringList{"zone", "inner", "button", "strayObject"};
    // Both tiles named "zoneTile"; "inner" has a control, not a tile, as its parent.
    QTest::addRow("zone tiles") << "zoneTile" << QStringList{"zone"};
    QTest::addRow("button tiles") << "buttonTile" << QStringList{"button"};
    QTest::addRow("direct children") << "canvas" << QStringList{"strayObject"};
    QTest::addRow("nested") << "tileControl" << QStringList{"inner"};
    QTest::addRow("case differs") << "zonetile" << QStringList();
}

void tst_AbstractQmlController::parentFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, selected);
    m_controller.selectAllControls(item("canvas"), filter);
    QCOMPARE(selectedTags(), selected);
}

void tst_AbstractQmlController::nullRoots()
{
    m_controller.selectAllControls(nullptr);
    m_controller.selectAllControls(nullptr, QStringLiteral("zoneTile"));
    m_controller.deselectAllControls(nullptr);
    QVERIFY(selectedTags().isEmpty());
    QCOMPARE(m_controller.getSelectedControlsCount(nullptr), 0);
    QVERIFY(m_controller.getControls(nullptr).isEmpty());
}

void tst_AbstractQmlController::slotsReachOverrides()
{
    // QML calls through the meta-object: the one-argument form exists and a subclass's
    // override is what answers.
    TestController controller;
    AbstractQmlController *base = &controller;
    QVERIFY(QMetaObject::invokeMethod(base, "selectAllControls",
                                      Q_ARG(QObject *, item("canvas"))));
    QCOMPARE(selectedTags(), (QStringList{"zone", "inner", "button", "strayObject"}));
    QList<QQuickItem *> controls{item("canvas")};
    QVERIFY(QMetaObject::invokeMethod(base, "getControls",
                                      Q_RETURN_ARG(QList<QQuickItem *>, controls),
                                      Q_ARG(QQuickItem *, item("canvas"))));
    QVERIFY(controls.isEmpty());
    int count = -1;
    QVERIFY(QMetaObject::invokeMethod(base, "getSelectedControlsCount", Q_RETURN_ARG(int, count),
                                      Q_ARG(QQuickItem *, item("canvas"))));
    QCOMPARE(count, 3);
}

TARVIK_GUI_APP_TEST_MAIN(tst_AbstractQmlController)
#include "tst_abstractqmlcontroller.moc"
