// What the 3D screen's on-site tests share: the client on the demonstration site, the 3D page
// and its screen as the window holds them, and the way from scene points to window pixels.
#pragma once

#include "bundlezip.h"
#include "guisite.h"

#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/standardblueprints.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVector3D>

#include <functional>
#include <memory>

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bundle of boxes with these names, all of the test folder's box mesh.
inline QByteArray boxBundle(const QStringList &names)
{
    QJsonArray items;
    for (const QString &name : names)
        items.append(QJsonObject{{QStringLiteral("name"), name},
                                 {QStringLiteral("modelHash"), QStringLiteral("box")}});
    return BundleZip::zip({{QStringLiteral("manifest.json"),
                            QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson()},
                           {QStringLiteral("box.mesh"), readFile(QStringLiteral(TARVIK_BOX_MESH))}});
}

class View3DScreenTest : public QObject
{
protected:
    QObject *page() const
    {
        return m_site->evaluate(QStringLiteral("mainWindow.pageStack.currentItem")).value<QObject *>();
    }
    QObject *screen() const
    {
        QObject *shown = page();
        return shown ? shown->property("view3DScreen").value<QObject *>() : nullptr;
    }
    // An expression with the screen as its scope: its properties, functions and the layers
    // and views it exposes.
    QVariant inScreen(const QString &expression) { return m_site->evaluate(expression, screen()); }
    QObject *screenObject(const QString &expression)
    {
        return inScreen(expression).value<QObject *>();
    }
    void setEditing(bool on)
    {
        m_site->evaluate(QStringLiteral("shopController.isEditingEnabled = %1")
                                 .arg(on ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // Until the page has come in and stands still: while the page stack slides it in, the
    // stack keeps every press from it (and it stands off its place), which a loaded machine
    // can stretch over seconds.
    bool showPage()
    {
        m_site->evaluate(QStringLiteral("nav.show(\"3dview\", {})"));
        return QTest::qWaitFor(
                [this] {
                    return m_site->evaluate(QStringLiteral("nav.currentLink")).toString()
                                   == QStringLiteral("3dview")
                           && screen()
                           && !m_site->evaluate(QStringLiteral("mainWindow.pageStack.busy"))
                                       .toBool();
                },
                GuiSite::WaitMs);
    }
    // Until the main window's snack bar shows `text` (the messages before it have gone), so
    // that a screenshot shows it; false, with a failure, when it does not.
    bool waitForShownMessage(const QString &text)
    {
        QObject *popup = m_site->object<QObject>(QStringLiteral("snackbarPopup"));
        if (!popup) {
            QTest::qFail("the main window has no snack bar", __FILE__, __LINE__);
            return false;
        }
        if (!QTest::qWaitFor(
                    [&] {
                        return popup->property("opened").toBool()
                               && m_site->evaluate(QStringLiteral("snackbar.queueTop.text")).toString() == text;
                    },
                    GuiSite::WaitMs)) {
            QTest::qFail("the snack bar did not show the message", __FILE__, __LINE__);
            return false;
        }
        return m_site->waitForFrame();
    }
    // Selects the model and opens its properties dialog through the screen, as the sidebar's
    // "Редактировать" does; its content, or null with a failure.
    QObject *openItemEdit(const QString &uid)
    {
        setEditing(true);
        inScreen(QStringLiteral("selectModel(\"%1\")").arg(uid));
        if (!inScreen(QStringLiteral("editEnabled")).toBool()) {
            QTest::qFail("the selected model cannot be edited", __FILE__, __LINE__);
            return nullptr;
        }
        inScreen(QStringLiteral("editSelected()"));
        QObject *dialog = screenObject(QStringLiteral("view3DItemEdit"));
        if (!QTest::qWaitFor([dialog] { return dialog->property("opened").toBool(); }, GuiSite::WaitMs)) {
            QTest::qFail("the item's dialog did not open", __FILE__, __LINE__);
            return nullptr;
        }
        return dialog->property("item").value<QObject *>();
    }

    // The window pixel where a scene point shows.
    QPoint windowPoint(const QVector3D &point)
    {
        return inScreen(QStringLiteral("(function () { const p = sceneView.mapFrom3DScene("
                                       "Qt.vector3d(%1, %2, %3)); "
                                       "return sceneView.mapToItem(null, p.x, p.y) })()")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(point.z()))
                .toPointF()
                .toPoint();
    }
    // What a pick at the window pixel hits: "objectName|uid", or empty.
    QString pickAt(const QPoint &point)
    {
        return inScreen(QStringLiteral("(function () { const p = sceneView.mapFromItem(null, %1, "
                                       "%2); const hit = sceneView.pick(p.x, p.y).objectHit; "
                                       "return hit ? hit.objectName + '|' + (hit.uid || '') : '' "
                                       "})()")
                                .arg(point.x())
                                .arg(point.y()))
                .toString();
    }

    // The scene object with that object name (and uid, unless empty): a walk over the scene's
    // node tree and the materials of its models, where Quick 3D keeps delegates and loaded
    // objects.
    QObject *findNode(const QString &objectName, const QString &uid)
    {
        if (!screen())
            return nullptr;
        return inScreen(QStringLiteral("(function () {"
                                       "  const seen = new Set();"
                                       "  function find(node) {"
                                       "    if (!node || seen.has(node)) return null;"
                                       "    seen.add(node);"
                                       "    if (node.objectName === '%1'"
                                       "        && ('%2' === '' || node.uid === '%2')) return node;"
                                       "    const lists = [node.children || [], node.materials || [],"
                                       "                   node.item ? [node.item] : []];"
                                       "    for (const list of lists)"
                                       "      for (let i = 0; i < list.length; ++i) {"
                                       "        const found = find(list[i]);"
                                       "        if (found) return found;"
                                       "      }"
                                       "    return null;"
                                       "  }"
                                       "  return find(sceneView.scene);"
                                       "})()").arg(objectName, uid))
                .value<QObject *>();
    }
    // A shown button of the window with that text: the drop-down's rows live in the window's
    // overlay, beside the content.
    QQuickItem *shownRow(const QString &text)
    {
        const std::function<QQuickItem *(QQuickItem *)> findRow
                = [&](QQuickItem *item) -> QQuickItem * {
            if (item->isVisible() && item->inherits("QQuickAbstractButton")
                && item->property("text").toString() == text)
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = findRow(child))
                    return found;
            }
            return nullptr;
        };
        return findRow(m_site->window()->contentItem());
    }
    // Opens the drop-down of the selected point's chip (its siblings) and gives its row of
    // that text once the drop-down has settled, or null.
    QQuickItem *pointMenuRow(const QString &text)
    {
        QObject *selector = screenObject(QStringLiteral("cameraSelector"));
        QQuickItem *field = selector->property("camerasMenuField").value<QQuickItem *>();
        QQuickItem *chip = field ? qobject_cast<QQuickItem *>(field->parentItem()) : nullptr;
        if (!chip)
            return nullptr;
        m_site->click(chip);
        QQuickItem *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = shownRow(text)); }, GuiSite::WaitMs)
            || !QTest::qWaitFor(
                    [&] {
                        return m_site->evaluate(QStringLiteral("popup.opened"), field).toBool();
                    },
                    GuiSite::WaitMs))
            return nullptr;
        return row;
    }

    // A zone of the site with a lamp, put in manual mode (a mode of its devices) through the
    // API; empty when the site has none or the server refused.
    QString lampZoneInManualMode()
    {
        QString zone;
        for (const Model::DeviceDescriptor &device :
             m_site->communicator().cache().deviceDescriptors()) {
            if (!device.zoneUid.isNull() && device.url.toString() == QStringLiteral("Lamp.qml")) {
                zone = device.zoneUid.toString();
                break;
            }
        }
        if (zone.isEmpty())
            return {};
        const Model::ActionBlueprintInstance manual(Model::standardBlueprintUid5(), {},
                                                    QSet<QUuid>{QUuid::fromString(zone)});
        const std::optional<QVariantMap> reply = m_site->api(
                QStringLiteral("POST"), QStringLiteral("oneshot_blueprint"),
                QJsonDocument::fromVariant(JsonAPI::ActionBlueprintInstance::toVariant(manual))
                        .toVariant());
        return reply && !reply->contains(QStringLiteral("errors")) ? zone : QString();
    }

    std::unique_ptr<GuiSite> m_site;
};
