// The blueprint editor in a window of the client on the demonstration site, driven by mouse
// and keys as an operator drives it: a blueprint built on the canvas from the palette, wired,
// moved and saved under a new name, read back from the server; a system blueprint read-only
// yet copied and pasted back as a new one; the save and the removal refused to a "user" with
// the server's words, and a removal reported once the server confirmed it.
#include "guisite.h"
#include "messagecapture.h"
#include "refusedchanges.h"
#include "sitesteps.h"

#include "communicator/connectionslistmodel.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/programversion.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/jsonapientity.h"
#include "model/nodeinstance.h"
#include "model/scheduleday.h"
#include "models/actionblueprintlistmodel.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QQmlContext>
#include <QQmlEngine>
#include <QPointer>
#include <QQmlProperty>
#include <QRectF>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// A node type of the catalogue with a plain input and a plain output, so two of its nodes
// can be wired.
struct PortNode
{
    QString type;
    QString name;
    QString input;
    QString output;
};

} // namespace

class tst_BlueprintEditorOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void systemBlueprintIsReadOnlyButCopies();
    void buildWireMoveAndSave();
    void savedByKeysAlone();
    void blueprintLeftWithEditsAsks_data();
    void blueprintLeftWithEditsAsks();
    void dialogsOfATile();
    void paletteOpensWithinSixteenPixels_data();
    void paletteOpensWithinSixteenPixels();
    void paletteTableShowsEachNodesCard();
    void refusedToAUser();
    void removalReportedOnceConfirmed();
    void removalQuestionNamesWhatRunsIt();
    void exposedNodesReorderInALongList();
    void typedTimeStoredAsTheServerReadsIt_data();
    void typedTimeStoredAsTheServerReadsIt();
    void timeThatIsNoTimeIsNotSaved();
    void nodeFieldsSayTheirValuesInWords();
    void lostConnectionKeepsTheEdits();
    void saveCutByALostConnectionKeepsTheEdits();
    // It shows a window of its own in place of the editor's; the cases after it act in the
    // main window.
    void passwordPropertyStaysOutOfTheLog();
    void keptEditsAskBeforeThePageOrTheWindowIsLeft();
    void keptEditsDroppedByNotSaving();
    void saveUnansweredWhenTheClientDisconnectsKeepsTheEdits();

private:
    // The editor of the window the helpers act on: the test window's, or the settings page's
    // in the main window.
    QObject *editor() const
    {
        const QVariant own = m_site->window()->property("editor");
        return own.isValid() ? own.value<QObject *>() : m_site->item(u"blueprintsEditor"_s);
    }
    QStringList snacks() const
    {
        return m_site->window()->property("snackbar").value<QObject *>()->property("texts").toStringList();
    }
    QObject *actions() const
    {
        return m_site->shell().engine()->rootContext()->contextProperty(u"actionsListModel"_s).value<QObject *>();
    }
    QAbstractItemModel *sortModel() const
    {
        return editor()->property("sortModel").value<QAbstractItemModel *>();
    }
    QQuickItem *currentPage() const { return editor()->property("currentItem").value<QQuickItem *>(); }
    QQuickItem *display() const
    {
        QQuickItem *page = currentPage();
        return page ? page->property("blueprintDisplay").value<QQuickItem *>() : nullptr;
    }
    QString currentUid() const
    {
        QQuickItem *page = currentPage();
        return page ? page->property("blueprintUid").toString() : QString();
    }
    QString currentName() const
    {
        QQuickItem *page = currentPage();
        return page ? page->property("blueprintName").toString() : QString();
    }
    QObject *nodeModel() const { return display()->property("blueprintModel").value<QObject *>(); }
    int nodeCount() const { return qobject_cast<QAbstractItemModel *>(nodeModel())->rowCount(); }
    QQuickItem *tile(int row) const
    {
        QVariant item;
        QMetaObject::invokeMethod(display(), "tileAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, row));
        return item.value<QQuickItem *>();
    }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // The row of the list under that object name whose property equals the value.
    QQuickItem *rowWith(const QString &objectName, const char *property, const QVariant &value) const;
    void drag(const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the empty canvas at a window point and picks the node in the palette's list.
    void addNodeAt(const QPoint &point, const PortNode &node, bool screenshot = false);
    // The stored blueprint of that uid, as the server gives it; empty when it has none.
    QVariantMap stored(const QString &uid);
    // The list's row of that blueprint, scrolled so that the list makes and shows it; null
    // while it has not.
    QQuickItem *listRow(const QString &uid) const;
    void openRowMenu(const QString &uid);
    // A new blueprint of the user's, shown in the editor with an empty canvas.
    void addBlueprint();
    // "Насосная станция", the blueprint that the build case wires and saves (m_savedUid), made
    // so where a case runs without it, and shown: a case before may have left another shown.
    void addSavedBlueprint()
    {
        if (m_savedUid.isEmpty())
            TARVIK_STEP(buildWireMoveAndSave());
        else if (currentUid() != m_savedUid)
            QVERIFY(selectRow(m_savedUid));
    }
    // A new blueprint of one time node (m_timeUid), shown in the editor.
    void addTimeBlueprint();
    QObject *question() const { return editor()->property("unsavedEditsDialog").value<QObject *>(); }
    // Clicks the list's row of another blueprint, once, and waits for the question about the
    // shown one's edits; without it, says what the click did instead.
    bool leaveFor(const QString &uid);
    // Answers the question with its button of that name; true once it has closed.
    bool answer(const char *button);
    // Clicks the list's row of that blueprint; true once the editor shows it.
    bool selectRow(const QString &uid);
    // The editor of the property in the shown tile of that row; null without one.
    QQuickItem *propertyEditor(int row, const QString &property) const;
    // The value of a node's property as the server stores it (the typed value's payload);
    // invalid without one.
    QVariant storedProperty(const QString &uid, const QString &type, const QString &property);
    // The first item under `root` whose QML type is `type`.
    static QQuickItem *ofType(QQuickItem *root, const char *type);
    // The first item under `root` of that object name; null without one.
    static QQuickItem *named(QQuickItem *root, const QString &objectName);
    // In the main window: a new blueprint on the settings page's blueprint tab, a node added
    // to its canvas, and the connection lost, the window on the settings page again (still
    // its blueprint tab, which holds the edits) without a question. The blueprint's uid and
    // name.
    void keepEditsOverALostConnection(QString &uid, QString &name);
    // In the main window, with the server running: a new blueprint on the settings page's
    // blueprint tab and a node added to its canvas, not saved. Its uid and name.
    void editNewBlueprintOnTheSettingsPage(QString &uid, QString &name);
    // In the main window: the snack bar's messages stand above the shown blueprint's save
    // button, so that a press on it while one stands saves.
    bool messagesLeaveSaveFree();
    // Until the main window's navigator shows that page and its stack stands still.
    bool onPage(const QString &link);
    // The question asked through the main window (the page's) is open; it names `text`.
    bool asked(const QString &text);
    // Closes the main window as its close button does; whether the close was let through.
    bool closeWindow();

    std::unique_ptr<GuiSite> m_site;
    PortNode m_node;
    QString m_savedUid;
    // The blueprint whose time node the time rows type into.
    QString m_timeUid;
};

QQuickItem *tst_BlueprintEditorOnSite::rowWith(const QString &objectName, const char *property,
                                               const QVariant &value) const
{
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == objectName && item->isVisible() && item->property(property) == value)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    return find(m_site->window()->contentItem());
}

void tst_BlueprintEditorOnSite::drag(const QPoint &from, const QPoint &to,
                                     Qt::KeyboardModifiers modifiers)
{
    QQuickWindow *window = m_site->window();
    QTest::mousePress(window, Qt::LeftButton, modifiers, from);
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window, from + (to - from) * i / steps, 15);
    QTest::mouseRelease(window, Qt::LeftButton, modifiers, to, 15);
}

void tst_BlueprintEditorOnSite::addNodeAt(const QPoint &point, const PortNode &node, bool screenshot)
{
    QObject *palette = editor()->property("nodesMenu").value<QObject *>();
    m_site->clickAt(point);
    QTRY_VERIFY(palette->property("opened").toBool());
    QCOMPARE(palette->property("selfUid").toString(), currentUid());
    if (screenshot)
        QVERIFY(!m_site->screenshot(u"BlueprintNodesDialog"_s).isEmpty());
    m_site->click(m_site->item(u"listButton"_s));
    m_site->click(m_site->item(u"nodeSearchField"_s));
    m_site->typeText(node.name);
    const int before = nodeCount();
    // The list lays its rows out anew as the search narrows it: the row is clicked once it
    // stands still.
    QVERIFY(m_site->clickWhenStill([&] { return rowWith(u"nodeRow"_s, "nodeType", node.type); },
                                   [palette] { return !palette->property("visible").toBool(); }));
    QCOMPARE(nodeCount(), before + 1);
    QTRY_VERIFY(tile(before) != nullptr);
}

QVariantMap tst_BlueprintEditorOnSite::stored(const QString &uid)
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"blueprints"_s);
    if (!reply)
        return {};
    for (const QVariant &entity : reply->value(u"data"_s).toList()) {
        const QVariantMap map = entity.toMap();
        if (QUuid::fromString(map.value(u"id"_s).toString()) == QUuid::fromString(uid))
            return map.value(u"attributes"_s).toMap();
    }
    return {};
}

QQuickItem *tst_BlueprintEditorOnSite::listRow(const QString &uid) const
{
    // The editor's own: the main window has a list of that name in every editor.
    QQuickItem *list = editor() ? editor()->property("list").value<QQuickItem *>() : nullptr;
    if (!list)
        return nullptr;
    QAbstractItemModel *rows = sortModel();
    const int uidRole = rows->roleNames().key("uid");
    for (int i = 0; i < rows->rowCount(); ++i) {
        if (rows->data(rows->index(i, 0), uidRole).toString() == uid)
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4));
    }
    for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        if (child->objectName() == u"blueprintRow"_s && child->property("blueprintUid").toString() == uid)
            return child;
    }
    return nullptr;
}

void tst_BlueprintEditorOnSite::openRowMenu(const QString &uid)
{
    // The row of that uid: its button opens the menu.
    std::function<QQuickItem *(QQuickItem *)> menuButton = [&](QQuickItem *item) -> QQuickItem * {
        if (item->objectName() == u"menuButton"_s)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = menuButton(child))
                return found;
        }
        return nullptr;
    };
    QVERIFY(m_site->item(u"editorList"_s));
    // Looked up anew at each try: after a reconnection the list takes its rows in again, and a
    // click can go while it lays them out.
    const auto findButton = [&]() -> QQuickItem * {
        QQuickItem *row = listRow(uid);
        return row ? menuButton(row) : nullptr;
    };
    QVERIFY2(m_site->clickWhenStill(findButton,
                                    [this] {
                                        return editor()->property("listMenu").value<QObject *>()
                                                ->property("opened").toBool();
                                    }),
             qPrintable(uid));
}

void tst_BlueprintEditorOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/BlueprintEditorSite.qml"_s)));
    QVERIFY(editor());
    QTRY_VERIFY_WITH_TIMEOUT(sortModel()->rowCount() > 0, GuiSite::WaitMs);

    // The catalogue as the palette shows it.
    ActionBlueprintListModel catalogue;
    catalogue.setBlueprint(actions()->property("availableNodesBlueprint"));
    QTRY_VERIFY_WITH_TIMEOUT(catalogue.rowCount() > 0, GuiSite::WaitMs);
    for (int row = 0; row < catalogue.rowCount() && m_node.type.isEmpty(); ++row) {
        const QModelIndex index = catalogue.index(row);
        QString input;
        QString output;
        for (const QVariant &field : catalogue.data(index, ActionBlueprintListModel::FieldsRole).toList()) {
            const QVariantMap map = field.toMap();
            if (!map.value(u"property"_s).toString().isEmpty())
                continue;
            if (input.isEmpty() && !map.value(u"input"_s).toString().isEmpty() && map.value(u"output"_s).toString().isEmpty())
                input = map.value(u"input"_s).toString();
            if (output.isEmpty() && !map.value(u"output"_s).toString().isEmpty() && map.value(u"input"_s).toString().isEmpty())
                output = map.value(u"output"_s).toString();
        }
        if (!input.isEmpty() && !output.isEmpty())
            m_node = {catalogue.data(index, ActionBlueprintListModel::TypeRole).toString(),
                      catalogue.data(index, ActionBlueprintListModel::NameRole).toString(), input, output};
    }
    QVERIFY2(!m_node.type.isEmpty(), "the catalogue has a node type with a plain input and output");
}

// A case that showed a window of its own, or the main window, leaves it shown: the next one
// acts in an editor window again, a new one, as the cases that open the main window make
// their own way there.
void tst_BlueprintEditorOnSite::init()
{
    if (m_site->window()->property("editor").isValid())
        return;
    if (m_site->window() != m_site->shell().engine()->rootObjects().value(0))
        m_site->window()->hide();
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/BlueprintEditorSite.qml"_s)));
    QVERIFY(editor());
    QTRY_VERIFY_WITH_TIMEOUT(sortModel()->rowCount() > 0, GuiSite::WaitMs);
}

// A refusal's central report read by the case that caused it: left unread, it would keep the
// main window redrawing at full frame rate through every case after it.
void tst_BlueprintEditorOnSite::cleanup()
{
    QVERIFY(m_site->reportsRead());
}

void tst_BlueprintEditorOnSite::systemBlueprintIsReadOnlyButCopies()
{
    // System blueprints come first: the first row, shown at start. A case before may have
    // shown another and scrolled the list away from it: the first row is chosen again.
    QAbstractItemModel *rows = sortModel();
    QVERIFY(rows->data(rows->index(0, 0), rows->roleNames().key("system")).toBool());
    const QString systemUid = rows->data(rows->index(0, 0), rows->roleNames().key("uid")).toString();
    if (currentUid() != systemUid)
        QVERIFY(selectRow(systemUid));
    QTRY_VERIFY(display());
    QCOMPARE(currentUid(), systemUid);
    const QString systemName = rows->data(rows->index(0, 0), rows->roleNames().key("name")).toString();
    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = listRow(systemUid)), GuiSite::WaitMs);
    QCOMPARE(row->property("text").toString(), systemName);
    QCOMPARE(row->property("subText").toString(), u"Системное действие"_s);
    QVERIFY(!display()->isEnabled());
    QVERIFY(!editor()->property("saveAction").value<QObject *>()->property("enabled").toBool());

    QGuiApplication::clipboard()->setText(QString());
    QVERIFY(!m_site->item(u"clipboardButton"_s)->isVisible());
    TARVIK_STEP(openRowMenu(systemUid));
    QQuickItem *remove = m_site->item(u"removeEntry"_s);
    QVERIFY(remove && !remove->isEnabled());
    m_site->click(m_site->item(u"copyEntry"_s));
    QVERIFY(QGuiApplication::clipboard()->text().contains(u"TarvikDured blueprint data, version 5.8.0"_s));
    QCOMPARE(snacks().last(), u"Схема действия '%1' скопирована в буфер обмена"_s.arg(systemName));
    // With a blueprint in the clipboard the paste is offered, yet neither it nor the automatic
    // layout may change the system blueprint shown.
    const auto action = [this](const char *name) {
        return editor()->property(name).value<QObject *>();
    };
    QVERIFY(action("pasteAction") && action("layoutAction"));
    QTRY_VERIFY(action("pasteAction")->property("visible").toBool());
    QCOMPARE(currentUid(), systemUid);
    QVERIFY(!action("pasteAction")->property("enabled").toBool());
    QVERIFY(!action("layoutAction")->property("enabled").toBool());

    // Pasted back as a new blueprint of the user's, which the list selects.
    QTRY_VERIFY(m_site->item(u"clipboardButton"_s)->isVisible());
    const int before = rows->rowCount();
    // The button follows the last row: with the blueprints of cases before, the list is
    // scrolled down to it. One click: another would paste another copy.
    QQuickItem *list = m_site->item(u"editorList"_s);
    QVERIFY(list);
    QVERIFY2(m_site->clickWhenStill(
                     [&] {
                         QMetaObject::invokeMethod(list, "positionViewAtEnd");
                         return m_site->item(u"clipboardButton"_s);
                     },
                     [&] { return rows->rowCount() > before; }, 1, GuiSite::WaitMs),
             "the clipboard button pasted nothing");
    const QString copyName = u"%1 (1)"_s.arg(systemName);
    QTRY_VERIFY_WITH_TIMEOUT(currentName() == copyName,
                             GuiSite::WaitMs);
    QVERIFY(currentUid() != systemUid);
    QCOMPARE(stored(currentUid()).value(u"system"_s), QVariant(false));
    QTRY_VERIFY(display() && display()->isEnabled());
    // The user's own copy takes both.
    QTRY_VERIFY(action("pasteAction")->property("enabled").toBool());
    QVERIFY(action("layoutAction")->property("enabled").toBool());
}

void tst_BlueprintEditorOnSite::buildWireMoveAndSave()
{
    // Cases before may have added blueprints enough to push the add button out of view.
    TARVIK_STEP(addBlueprint());
    m_savedUid = currentUid();

    // Two nodes where the canvas was clicked.
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    const QPoint origin = flickable->mapToScene(QPointF(0, 0)).toPoint();
    TARVIK_STEP(addNodeAt(origin + QPoint(64, 64), m_node, true));
    TARVIK_STEP(addNodeAt(origin + QPoint(528, 208), m_node));
    QCOMPARE(tile(0)->x(), 64.0);
    QCOMPARE(tile(1)->y(), 208.0);

    // The first node's output onto the second one's input.
    QVariant output;
    QMetaObject::invokeMethod(tile(0), "getOutput", Q_RETURN_ARG(QVariant, output), Q_ARG(QVariant, m_node.output));
    QVariant input;
    QMetaObject::invokeMethod(tile(1), "getInput", Q_RETURN_ARG(QVariant, input), Q_ARG(QVariant, m_node.input));
    drag(centre(output.value<QQuickItem *>()), centre(input.value<QQuickItem *>()));
    QObject *connections = nodeModel()->property("connections").value<QObject *>();
    QTRY_COMPARE(qobject_cast<QAbstractItemModel *>(connections)->rowCount(), 1);

    // The second tile dragged by its header off the grid lines: it snaps back onto them.
    QQuickItem *header = tile(1)->property("nodeHeader").value<QQuickItem *>();
    const QPoint grip = header->mapToScene(QPointF(20, header->height() / 2)).toPoint();
    drag(grip, grip + QPoint(37, 85));
    QTRY_COMPARE(int(tile(1)->x()) % 16, 0);
    QVERIFY(!m_site->screenshot(u"BlueprintEditor"_s).isEmpty());

    // Saved under a new name.
    m_site->click(m_site->item(u"saveFab"_s));
    // The renamed blueprint's row may move in the list, and the page that shows it with its
    // dialog is made anew there.
    const QPointer<QObject> saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    m_site->click(m_site->item(u"blueprintNameField"_s));
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(u"Насосная станция"_s);
    m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!saveDialog || !saveDialog->property("visible").toBool(), GuiSite::WaitMs);
    // The list follows the renamed blueprint to its new place.
    QTRY_VERIFY_WITH_TIMEOUT(currentName() == u"Насосная станция"_s, GuiSite::WaitMs);
    QCOMPARE(currentUid(), m_savedUid);

    QVariantMap blueprint;
    QVERIFY((blueprint = stored(m_savedUid)).value(u"name"_s) == u"Насосная станция"_s);
    const QVariantList nodes = blueprint.value(u"nodes"_s).toList();
    QCOMPARE(nodes.size(), 2);
    int wired = 0;
    for (const QVariant &node : nodes) {
        const QVariantMap map = node.toMap();
        QCOMPARE(map.value(u"type"_s).toString(), m_node.type);
        QCOMPARE(qRound(map.value(u"x"_s).toDouble()) % 16, 0);
        QCOMPARE(qRound(map.value(u"y"_s).toDouble()) % 16, 0);
        for (const QVariant &in : map.value(u"inputs"_s).toList()) {
            const QUuid source = QUuid::fromString(in.toMap().value(u"connection_node"_s).toString());
            if (!source.isNull()) {
                ++wired;
                QCOMPARE(in.toMap().value(u"name"_s).toString(), m_node.input);
                QCOMPARE(in.toMap().value(u"connection_property"_s).toString(), m_node.output);
            }
        }
    }
    QCOMPARE(wired, 1);
}

// The keyboard alone saves a blueprint: Tab to the save button and Enter open the save
// dialog with the keyboard in its name, and Enter there saves under the name typed.
void tst_BlueprintEditorOnSite::savedByKeysAlone()
{
    TARVIK_STEP(addSavedBlueprint());
    QVERIFY(!m_savedUid.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(currentUid() == m_savedUid && display() && display()->isEnabled(),
                             GuiSite::WaitMs);
    QQuickItem *save = m_site->item(u"saveFab"_s);
    QVERIFY(save && save->isEnabled());
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QVERIFY(saveDialog);
    QVERIFY(tabTo(*m_site, save));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    QQuickItem *name = m_site->item(u"blueprintNameField"_s);
    QVERIFY(name);
    QTRY_VERIFY(name->hasActiveFocus());
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"Насосная станция по клавишам"_s));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintSaveDialogByKeys"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY(!saveDialog->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_savedUid).value(u"name"_s) == u"Насосная станция по клавишам"_s,
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(currentName() == u"Насосная станция по клавишам"_s, GuiSite::WaitMs);

    // And back, by the keypad's Enter, under the name the later cases know it by.
    save = m_site->item(u"saveFab"_s);
    QVERIFY(save);
    if (!save->hasActiveFocus())
        QVERIFY(tabTo(*m_site, save));
    QVERIFY(m_site->pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    name = m_site->item(u"blueprintNameField"_s);
    QVERIFY(name);
    QTRY_VERIFY(name->hasActiveFocus());
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"Насосная станция"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QTRY_VERIFY(!saveDialog->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(stored(m_savedUid).value(u"name"_s) == u"Насосная станция"_s,
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(currentName() == u"Насосная станция"_s, GuiSite::WaitMs);
}

void tst_BlueprintEditorOnSite::blueprintLeftWithEditsAsks_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("typed");
    QTest::addRow("stay") << QByteArray("stayButton") << u"property_control/number"_s << u"value"_s << u"42"_s;
    QTest::addRow("save") << QByteArray("saveButton") << u"property_control/number"_s << u"value"_s << u"42"_s;
    QTest::addRow("discard") << QByteArray("discardButton") << u"property_control/number"_s << u"value"_s
                             << u"42"_s;
    // A time that is no time: the blueprint cannot be saved, so saving keeps it shown.
    QTest::addRow("save refused") << QByteArray("saveButton") << u"time_input"_s << u"time"_s << u"23:75"_s;
}

// A value changed in a tile, then another blueprint picked: the question comes first. Staying
// keeps the value on the canvas and the server's as it was; saving sends the blueprint and
// shows the other one; going on without it shows the other one, and the server's value comes
// back when the blueprint is picked again. Saving that the blueprint refuses (a field in error)
// says why and keeps the blueprint shown with its edits, the server's as it was.
void tst_BlueprintEditorOnSite::blueprintLeftWithEditsAsks()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, type);
    QFETCH(QString, property);
    QFETCH(QString, typed);
    const bool refused = QByteArray(QTest::currentDataTag()) == "save refused";
    TARVIK_STEP(addSavedBlueprint());
    QVERIFY(!m_savedUid.isEmpty());
    TARVIK_STEP(addBlueprint());
    const QString uid = currentUid();
    QMetaObject::invokeMethod(nodeModel(), "addNode", Q_ARG(QString, type), Q_ARG(double, 64),
                              Q_ARG(double, 64));
    QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
    // Stored with its node first under a name of its own, the save dialog confirmed by Enter
    // in the name.
    const QString name = u"Уставка "_s + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
    // The canvas goes with its dialog where the new name moves the row in the list.
    QPointer<QObject> saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(typeInto(*m_site, m_site->item(u"blueprintNameField"_s), name));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!saveDialog || !saveDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(currentName(), name, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(storedProperty(uid, type, property).isValid(), GuiSite::WaitMs);
    const QString held = storedProperty(uid, type, property).toString();
    QVERIFY(held != typed);
    QCOMPARE(stored(uid).value(u"name"_s).toString(), name);
    QTRY_VERIFY_WITH_TIMEOUT(!nodeModel()->property("modified").toBool(), GuiSite::WaitMs);

    QVERIFY(m_site->waitForFrame());
    QQuickItem *field = propertyEditor(0, property);
    QVERIFY(field);
    QVERIFY(typeInto(*m_site, field, typed));
    if (!refused) {
        QVERIFY(m_site->pressKey(Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT(nodeModel()->property("modified").toBool(), GuiSite::WaitMs);
    }
    // The text in error is an edit of its own: the field keeps the time it had.
    QCOMPARE(field->property("hasError").toBool(), refused);
    QTRY_VERIFY_WITH_TIMEOUT(currentPage()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);

    if (!leaveFor(m_savedUid)) {
        QVERIFY2(false, qPrintable(u"the server holds %1 for the %2"_s
                                           .arg(storedProperty(uid, type, property).toString(), property)));
    }
    QCOMPARE(question()->property("text").toString(),
             u"Изменения схемы действия «%1» не сохранены. Сохранить их?"_s.arg(name));
    if (button == "stayButton") {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"BlueprintUnsavedQuestion"_s).isEmpty());
    }
    const qsizetype told = snacks().size();
    QVERIFY(answer(button.constData()));

    if (button == "stayButton" || refused) {
        if (refused) {
            QTRY_VERIFY_WITH_TIMEOUT(snacks().size() > told, GuiSite::WaitMs);
            QCOMPARE(snacks().mid(told),
                     QStringList{u"Схема действия '%1' не сохранена: исправьте поля с ошибкой"_s.arg(name)});
            QVERIFY(!m_site->screenshot(u"BlueprintUnsavedSaveRefused"_s).isEmpty());
        }
        QCOMPARE(currentUid(), uid);
        QCOMPARE(propertyEditor(0, property), field);
        QCOMPARE(field->property("text").toString(), typed);
        QVERIFY(field->property("hasError").toBool() == refused);
        QVERIFY(currentPage()->property("hasUnsavedEdits").toBool());
        QCOMPARE(storedProperty(uid, type, property).toString(), held);
        // Left again, for good, as the next row does.
        QVERIFY(leaveFor(m_savedUid));
        QVERIFY(answer("discardButton"));
        QTRY_COMPARE_WITH_TIMEOUT(currentUid(), m_savedUid, GuiSite::WaitMs);
        QCOMPARE(storedProperty(uid, type, property).toString(), held);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(currentUid(), m_savedUid, GuiSite::WaitMs);
    if (button == "saveButton") {
        QTRY_COMPARE_WITH_TIMEOUT(storedProperty(uid, type, property).toString(), typed, GuiSite::WaitMs);
        return;
    }
    QCOMPARE(storedProperty(uid, type, property).toString(), held);
    QVERIFY(selectRow(uid));
    QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(propertyEditor(0, property)->property("text").toString(), held);
    QVERIFY(!nodeModel()->property("modified").toBool());
    QVERIFY(selectRow(m_savedUid));
}

void tst_BlueprintEditorOnSite::dialogsOfATile()
{
    TARVIK_STEP(addSavedBlueprint());
    QVERIFY(!m_savedUid.isEmpty());
    QCOMPARE(currentUid(), m_savedUid);
    // A node with help and a property: the help and settings of a tile by its buttons.
    ActionBlueprintListModel catalogue;
    catalogue.setBlueprint(actions()->property("availableNodesBlueprint"));
    QString type;
    for (int row = 0; row < catalogue.rowCount() && type.isEmpty(); ++row) {
        const QModelIndex index = catalogue.index(row);
        if (catalogue.data(index, ActionBlueprintListModel::HelpTextRole).toString().isEmpty())
            continue;
        for (const QVariant &field : catalogue.data(index, ActionBlueprintListModel::FieldsRole).toList()) {
            if (field.toMap().value(u"type"_s).toString() == u"integer"_s)
                type = catalogue.data(index, ActionBlueprintListModel::TypeRole).toString();
        }
    }
    QVERIFY2(!type.isEmpty(), "a node type with help and a number property");
    const int row = nodeCount();
    QMetaObject::invokeMethod(nodeModel(), "addNode", Q_ARG(QString, type), Q_ARG(double, 64), Q_ARG(double, 400));
    QTRY_VERIFY(tile(row) != nullptr);
    QTRY_VERIFY(tile(row)->property("helpButton").value<QQuickItem *>()->isVisible());

    QVERIFY(m_site->waitForFrame());
    m_site->clickAt(GuiSite::centreOf(tile(row)->property("helpButton").value<QQuickItem *>()));
    QObject *help = display()->property("nodeHelpDialog").value<QObject *>();
    QTRY_VERIFY(help->property("opened").toBool());
    const QString helpName = help->property("model").toMap().value(u"name"_s).toString();
    QVERIFY(!helpName.isEmpty());
    QCOMPARE(m_site->text(u"nodeName"_s), helpName);
    QVERIFY(!m_site->screenshot(u"NodeHelpDialog"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!help->property("visible").toBool());

    // The tile's rows may be made anew while the frame is drawn: found after it, clicked at once.
    QVERIFY(m_site->waitForFrame());
    QQuickItem *settings = nullptr;
    QQuickItem *rows = tile(row)->property("fieldRepeater").value<QQuickItem *>();
    for (int i = 0; i < rows->property("count").toInt() && !settings; ++i) {
        QVariant field;
        QMetaObject::invokeMethod(tile(row), "rowAt", Q_RETURN_ARG(QVariant, field), Q_ARG(QVariant, i));
        QQuickItem *button = field.value<QQuickItem *>()->property("settingsButton").value<QQuickItem *>();
        if (button->isVisible() && field.value<QQuickItem *>()->property("fieldType") == u"integer"_s)
            settings = button;
    }
    QVERIFY(settings);
    m_site->clickAt(GuiSite::centreOf(settings));
    QObject *dialog = display()->property("propertyDialog").value<QObject *>();
    QTRY_VERIFY(dialog->property("opened").toBool());
    m_site->click(m_site->item(u"exposedBox"_s));
    m_site->click(m_site->item(u"publicDescription"_s));
    m_site->typeText(u"Уставка"_s);
    // Let the field's label float up to the border before the picture.
    QTest::qWait(400);
    QVERIFY(!m_site->screenshot(u"TileFieldPropertySettingsDialog"_s).isEmpty());
    m_site->click(dialog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Exposed at once in the node model, where the save dialog finds it.
    QVariantList exposedNodes;
    QMetaObject::invokeMethod(nodeModel(), "exposedNodes", Q_RETURN_ARG(QVariantList, exposedNodes));
    QCOMPARE(exposedNodes.size(), 1);
    QCOMPARE(exposedNodes[0].toMap().value(u"properties"_s).toStringList(), QStringList{u"Уставка"_s});

    // The save dialog lists it; cancelled, nothing is sent.
    m_site->click(m_site->item(u"saveFab"_s));
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    QVERIFY(m_site->item(u"exposedNodesList"_s));
    QTRY_COMPARE(m_site->item(u"exposedNodesList"_s)->property("count").toInt(), 1);
    QVERIFY(!m_site->screenshot(u"BlueprintSaveDialog"_s).isEmpty());
    m_site->click(saveDialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!saveDialog->property("visible").toBool());
    QCOMPARE(stored(m_savedUid).value(u"nodes"_s).toList().size(), 2);

    // The node stays an edit on the canvas only: leaving asks, and going on without it brings
    // the stored blueprint back when it is picked again.
    QAbstractItemModel *list = sortModel();
    const QString other = list->data(list->index(0, 0), list->roleNames().key("uid")).toString();
    QVERIFY(leaveFor(other));
    QVERIFY(answer("discardButton"));
    QTRY_COMPARE_WITH_TIMEOUT(currentUid(), other, GuiSite::WaitMs);
    QVERIFY(selectRow(m_savedUid));
    QTRY_COMPARE_WITH_TIMEOUT(nodeCount(), 2, GuiSite::WaitMs);
    QCOMPARE(stored(m_savedUid).value(u"nodes"_s).toList().size(), 2);
}

void tst_BlueprintEditorOnSite::paletteOpensWithinSixteenPixels_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("distance");
    QTest::addColumn<bool>("opens");
    QTest::addRow("scale 1, 15 away") << 1.0 << 15.0 << true;
    QTest::addRow("scale 1, 16 away") << 1.0 << 16.0 << false;
    QTest::addRow("scale 0.5, 31 away") << 0.5 << 31.0 << true;
    QTest::addRow("scale 0.5, 32 away") << 0.5 << 32.0 << false;
}

// A press and a release on empty canvas, without a move between them that the viewport would
// take as a pan; the positions are those of a pointer finer than a pixel, as the zoomed-out
// canvas's half-pixel steps need.
void tst_BlueprintEditorOnSite::paletteOpensWithinSixteenPixels()
{
    QFETCH(double, scale);
    QFETCH(double, distance);
    QFETCH(bool, opens);

    TARVIK_STEP(addSavedBlueprint());
    QVERIFY(!m_savedUid.isEmpty());
    QCOMPARE(currentUid(), m_savedUid);
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    QQuickItem *canvas = display()->property("grid").value<QQuickItem *>();
    QMetaObject::invokeMethod(flickable, "resizeContent", Q_ARG(qreal, 32768 * scale),
                              Q_ARG(qreal, 32768 * scale), Q_ARG(QPointF, QPointF(0, 0)));
    flickable->setProperty("contentX", 0);
    flickable->setProperty("contentY", 0);
    QTRY_COMPARE(canvas->scale(), scale);

    QSignalSpy menu(display(), SIGNAL(openNodesMenu(QString)));
    QQuickWindow *window = m_site->window();
    const QPointF from = canvas->mapToScene(QPointF(700, 650));
    const QPointF to = canvas->mapToScene(QPointF(700 + distance, 650));
    QMouseEvent press(QEvent::MouseButtonPress, from, from, window->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, to, to, window->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);

    QCOMPARE(menu.count(), opens ? 1 : 0);
    const QPointF lastClick = display()->property("lastClick").toPointF();
    QVERIFY2(qAbs(lastClick.x() - (700 + distance)) < 0.01 && qAbs(lastClick.y() - 650) < 0.01,
             qPrintable(u"%1, %2"_s.arg(lastClick.x()).arg(lastClick.y())));
    QObject *palette = editor()->property("nodesMenu").value<QObject *>();
    if (opens) {
        QTRY_VERIFY(palette->property("opened").toBool());
        m_site->pressKey(Qt::Key_Escape);
    }
    QTRY_VERIFY(!palette->property("visible").toBool());
    QMetaObject::invokeMethod(flickable, "resizeContent", Q_ARG(qreal, 32768.0), Q_ARG(qreal, 32768.0),
                              Q_ARG(QPointF, QPointF(0, 0)));
    QTRY_COMPARE(canvas->scale(), 1.0);
}

// The palette's table on the search page, as an operator meets it while the previews are still
// being made: a cell shows nothing but its name until its card is there (no fade over an empty
// frame), every card comes whole, a card taller than its box fades out into the dialog's own
// colour, and a click on a cell puts that node on the canvas, which the server then stores.
void tst_BlueprintEditorOnSite::paletteTableShowsEachNodesCard()
{
    TARVIK_STEP(addBlueprint());
    const QString uid = currentUid();
    QObject *palette = editor()->property("nodesMenu").value<QObject *>();
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    m_site->clickAt(flickable->mapToScene(QPointF(96, 96)).toPoint());
    QTRY_VERIFY(palette->property("opened").toBool());
    QVERIFY(m_site->click(m_site->item(u"tableButton"_s)));
    QTRY_VERIFY(palette->property("tableMode").toBool());
    QVERIFY(m_site->click(m_site->item(u"nodeSearchField"_s)));
    QVERIFY(m_site->typeText(u"ло"_s));
    QTRY_VERIFY(m_site->item(u"searchPage"_s));

    QObject *background = palette->property("background").value<QObject *>();
    QVERIFY(background);
    const QColor face = background->property("color").value<QColor>();
    struct Cell
    {
        QPointer<QQuickItem> item;
        QPointer<QQuickItem> loader;
        QPointer<QQuickItem> frame;
        QPointer<QQuickItem> fade;
    };
    const auto cells = [&] {
        std::vector<Cell> found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"nodeCell"_s && item->isVisible()) {
                found.push_back({item, item->findChild<QQuickItem *>(u"previewLoader"_s),
                                 item->findChild<QQuickItem *>(u"previewFrame"_s),
                                 item->findChild<QQuickItem *>(u"previewFade"_s)});
                return;
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_site->item(u"searchPage"_s));
        return found;
    };
    // Looked at again and again while the previews are made, the page as it stands each time.
    QStringList faults;
    const auto allMade = [&] {
        const std::vector<Cell> shown = cells();
        bool made = !shown.empty();
        for (const Cell &cell : shown) {
            if (!cell.loader || !cell.frame || !cell.fade) {
                faults.append(u"a cell without its preview parts"_s);
                return true;
            }
            const QString name = cell.item->property("nodeName").toString();
            auto *card = cell.loader->property("item").value<QQuickItem *>();
            const bool ready = cell.loader->property("status").toInt() == 1 && card;
            if (!ready)
                made = false;
            // The card grows to its implicit height: that, scaled, is what the box cuts.
            const bool taller = ready && card->implicitHeight() * card->scale() + 2 >= 120;
            if (cell.fade->isVisible() && !taller)
                faults.append(u"%1: a fade over %2"_s.arg(name, ready ? u"a card that fits"_s
                                                                       : u"an empty frame"_s));
            if (ready && taller && !cell.fade->isVisible())
                faults.append(u"%1: a card cut without its fade"_s.arg(name));
            if (ready && cell.frame->opacity() < 1)
                made = false;
        }
        return made;
    };
    QVERIFY(QTest::qWaitFor(allMade, GuiSite::WaitMs));
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));

    // Each preview is its node's card, disabled, with every field row; the fade that cuts a tall
    // one ends in the colour around it.
    int cut = 0;
    for (const Cell &cell : cells()) {
        auto *card = cell.loader->property("item").value<QQuickItem *>();
        const QString name = cell.item->property("nodeName").toString();
        QVERIFY2(!card->isEnabled(), qPrintable(name));
        auto *row = cell.item->property("model").value<QObject *>();
        QVERIFY2(row, qPrintable(name));
        const int fields = int(row->property("fields").toList().size());
        QVERIFY2(fields > 0, qPrintable(name));
        QCOMPARE(card->property("fieldRepeater").value<QQuickItem *>()->property("count").toInt(),
                 fields);
        QVERIFY2(cell.frame->height() > 2 + 16, qPrintable(name));
        if (!cell.fade->isVisible())
            continue;
        ++cut;
        QObject *stop = cell.fade->findChild<QObject *>(u"previewFadeEnd"_s);
        QVERIFY2(stop, qPrintable(name));
        const QColor end = stop->property("color").value<QColor>();
        QVERIFY2(end == face, qPrintable(u"%1: the fade ends in %2 on %3"_s
                                                 .arg(name, end.name(), face.name())));
    }
    QVERIFY2(cut > 0, "a node whose card is taller than its box");
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintNodesDialogTable"_s).isEmpty());

    // A click on a cell adds its node; saved, the server has it.
    const std::vector<Cell> shown = cells();
    const QString type = shown.front().item->property("nodeType").toString();
    const int before = nodeCount();
    QVERIFY(m_site->click(shown.front().item));
    QTRY_VERIFY(!palette->property("visible").toBool());
    QCOMPARE(nodeCount(), before + 1);
    m_site->click(m_site->item(u"saveFab"_s));
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY(!saveDialog->property("visible").toBool());
    QStringList types;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                types.clear();
                for (const QVariant &node : stored(uid).value(u"nodes"_s).toList())
                    types.append(node.toMap().value(u"type"_s).toString());
                return types == QStringList{type};
            }(),
            GuiSite::WaitMs);
}

void tst_BlueprintEditorOnSite::refusedToAUser()
{
    TARVIK_STEP(addSavedBlueprint());
    QVERIFY(!m_savedUid.isEmpty());
    Model::UserInfo user;
    user.login = u"operator"_s;
    user.password = u"operator-password"_s;
    user.group = u"user"_s;
    bool added = false;
    m_site->communicator().addUsers({user}, [&added] { added = true; });
    QTRY_VERIFY_WITH_TIMEOUT(added, GuiSite::WaitMs);
    ConnectionsListModel &connections = *m_site->shell().connectionsListModel();
    const int adminRow = connections.currentIndex();
    QVERIFY(connections.add(u"Оператор"_s, m_site->address(), user.login, u"operator-password"_s));
    connections.activate(connections.rowCount() - 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().userGroup() == u"user"_s, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(sortModel()->rowCount() > 0, GuiSite::WaitMs);

    QMetaObject::invokeMethod(editor(), "selectByUid", Q_ARG(QVariant, m_savedUid));
    QTRY_COMPARE(currentUid(), m_savedUid);
    QTRY_VERIFY(display() && nodeCount() == 2);
    const int snackCount = snacks().size();
    m_site->click(m_site->item(u"saveFab"_s));
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    m_site->click(m_site->item(u"blueprintNameField"_s));
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(u"Чужое имя"_s);
    m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY(!saveDialog->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(snacks().size() > snackCount, GuiSite::WaitMs);
    const QString refusal = snacks().last();
    QVERIFY2(refusal.startsWith(u"Схема действия 'Чужое имя' не сохранена: "_s), qPrintable(refusal));
    QVERIFY(refusal.size() > u"Схема действия 'Чужое имя' не сохранена: "_s.size());
    TARVIK_STEP(closeCentralReport(*m_site, reasonOf(refusal)));
    QCOMPARE(stored(m_savedUid).value(u"name"_s).toString(), u"Насосная станция"_s);
    // What the refused save sent is still this station's edit, not the server's copy.
    QVERIFY(nodeModel()->property("modified").toBool());

    // Nor may a user remove it; the list keeps it and says why.
    TARVIK_STEP(openRowMenu(m_savedUid));
    m_site->click(m_site->item(u"removeEntry"_s));
    QObject *confirmation = m_site->window()->property("confirmationDialog").value<QObject *>();
    QTRY_VERIFY(confirmation->property("opened").toBool());
    m_site->click(confirmation->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(snacks().last().startsWith(u"Схема действия 'Насосная станция' не удалена: "_s),
                             GuiSite::WaitMs);
    TARVIK_STEP(closeCentralReport(*m_site, reasonOf(snacks().last())));
    QVERIFY(!stored(m_savedUid).isEmpty());

    connections.activate(adminRow);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().userGroup() == u"admin"_s, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());

    // The refused edit is dropped, as the operator drops it by leaving: kept, the next case's
    // first step away from the blueprint would meet the question about it.
    QTRY_VERIFY_WITH_TIMEOUT(sortModel()->rowCount() > 1, GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    if (currentPage() && currentPage()->property("hasUnsavedEdits").toBool()) {
        const QString other = sortModel()->data(sortModel()->index(0, 0), sortModel()->roleNames().key("uid")).toString();
        QVERIFY(other != currentUid());
        QVERIFY(leaveFor(other));
        QVERIFY(answer("discardButton"));
        QTRY_COMPARE_WITH_TIMEOUT(currentUid(), other, GuiSite::WaitMs);
    }
}

void tst_BlueprintEditorOnSite::removalReportedOnceConfirmed()
{
    TARVIK_STEP(addSavedBlueprint());
    QVERIFY(!m_savedUid.isEmpty());
    // Once removed, the saved blueprint is gone for the cases after this one: they make it anew.
    const auto forgetRemoved = qScopeGuard([this] {
        if (stored(m_savedUid).isEmpty())
            m_savedUid.clear();
    });
    QTRY_VERIFY_WITH_TIMEOUT(sortModel()->rowCount() > 0, GuiSite::WaitMs);
    QVERIFY(!stored(m_savedUid).isEmpty());
    const int snackCount = snacks().size();
    TARVIK_STEP(openRowMenu(m_savedUid));
    m_site->click(m_site->item(u"removeEntry"_s));
    QObject *confirmation = m_site->window()->property("confirmationDialog").value<QObject *>();
    QTRY_VERIFY(confirmation->property("opened").toBool());
    QCOMPARE(confirmation->property("text").toString(), u"Удалить схему действия 'Насосная станция'?"_s);
    QVERIFY(m_site->click(confirmation->property("positiveButton").value<QQuickItem *>()));
    // Nothing is said before the server answered. The click's events can take long enough on a
    // loaded machine (or one core) for the answer to come already: said then, the server must
    // no longer hold the blueprint.
    if (snacks().size() > snackCount)
        QVERIFY(stored(m_savedUid).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(snacks().size() > snackCount, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Схема действия 'Насосная станция' удалена"_s);
    QVERIFY(stored(m_savedUid).isEmpty());
    QAbstractItemModel *rows = sortModel();
    const int uidRole = rows->roleNames().key("uid");
    QTRY_VERIFY([&] {
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->data(rows->index(i, 0), uidRole).toString() == m_savedUid)
                return false;
        }
        return true;
    }());
}

// A blueprint that a point of a schedule day, a plan button and another blueprint run: the
// removal's question names each of them, the day with the point's time; cancelled, it keeps
// the blueprint. What the case put at the server is put back.
void tst_BlueprintEditorOnSite::removalQuestionNamesWhatRunsIt()
{
    TARVIK_STEP(addBlueprint());
    const QString uid = currentUid();
    const QString name = currentName();
    const QUuid blueprint = QUuid::fromString(uid);
    const auto first = [this](const QString &resource) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        const QVariantList data = reply ? reply->value(u"data"_s).toList() : QVariantList();
        return data.isEmpty() ? QVariantMap() : data.first().toMap();
    };
    const auto post = [this](const QString &resource, const QVariant &entity) {
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, resource, QJsonDocument::fromVariant(entity).toVariant());
        return reply && !reply->contains(u"errors"_s);
    };
    const QVariantMap dayEntity = first(u"schedule_days"_s);
    const QVariantMap buttonEntity = first(u"buttons"_s);
    QVERIFY2(!dayEntity.isEmpty() && !buttonEntity.isEmpty(), "the site has no schedule day or no button");
    Model::ScheduleDay day = JsonAPI::ScheduleDay::fromVariant(JsonAPI::Entity::fromVariant(dayEntity));
    Model::Button button = JsonAPI::Button::fromVariant(JsonAPI::Entity::fromVariant(buttonEntity));
    QString nesting;
    const auto restore = qScopeGuard([&] {
        post(u"schedule_days"_s, dayEntity);
        post(u"buttons"_s, buttonEntity);
        if (!nesting.isEmpty())
            AtServer::removeRecord(*m_site, u"blueprints"_s, QUuid::fromString(nesting));
    });
    const Model::ActionBlueprintInstance runs(blueprint, {}, {});
    Model::ScheduleDayPoint point;
    point.time = QTime(23, 59, 0);
    point.actions = {runs};
    day.points.push_back(point);
    QVERIFY2(post(u"schedule_days"_s, JsonAPI::ScheduleDay::toVariant(day)), "the day's new point was refused");
    button.blueprints.push_back(runs);
    QVERIFY2(post(u"buttons"_s, JsonAPI::Button::toVariant(button)), "the button's new action was refused");
    const QString outerName = u"Вложенная %1"_s.arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    Model::ActionBlueprint outer(outerName, QUuid());
    outer.nodes.emplace_back(QUuid::createUuid(), u"nested_action/"_s + blueprint.toString());
    QVariantMap outerEntity = JsonAPI::ActionBlueprint::toVariant(outer, Model::programVersion()).toMap();
    outerEntity.remove(u"id"_s);
    QVERIFY2(post(u"blueprints"_s, outerEntity), "the blueprint that nests it was refused");
    const int uidRole = sortModel()->roleNames().key("uid");
    const int nameRole = sortModel()->roleNames().key("name");
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (int i = 0; i < sortModel()->rowCount(); ++i) {
                    if (sortModel()->data(sortModel()->index(i, 0), nameRole).toString() == outerName)
                        nesting = sortModel()->data(sortModel()->index(i, 0), uidRole).toString();
                }
                return !nesting.isEmpty();
            }(),
            GuiSite::WaitMs);
    const QString expected = u"Удалить схему действия '%1'? Её запускают: расписание «%2»: 23:59:00; кнопка «%3»; "
                             u"схема действия «%4». После удаления они её не запустят."_s
                                     .arg(name, day.name, button.name, outerName);
    QObject *confirmation = m_site->window()->property("confirmationDialog").value<QObject *>();
    // The client's lists take the day, the button and the blueprint in as the server
    // publishes them.
    QStringList uses;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QMetaObject::invokeMethod(actions(), "usesOf", Q_RETURN_ARG(QStringList, uses), Q_ARG(QString, uid));
                return uses.size() == 3;
            }(),
            GuiSite::WaitMs);
    TARVIK_STEP(openRowMenu(uid));
    QVERIFY(m_site->click(m_site->item(u"removeEntry"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(confirmation->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(confirmation->property("text").toString(), expected);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintRemovalQuestionNamesItsUses"_s).isEmpty());
    QVERIFY(m_site->click(confirmation->property("negativeButton").value<QQuickItem *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!confirmation->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(!stored(uid).isEmpty());
}

void tst_BlueprintEditorOnSite::addBlueprint()
{
    // Earlier cases added blueprints of the same name: the new one is the row that was not
    // there. The editor follows it once its row is in, and a row put in before the current one
    // can show another blueprint of that name meanwhile.
    QAbstractItemModel *rows = sortModel();
    QVERIFY(rows);
    const int uidRole = rows->roleNames().key("uid");
    QSet<QString> known;
    for (int i = 0; i < rows->rowCount(); ++i)
        known.insert(rows->data(rows->index(i, 0), uidRole).toString());
    const auto onTheNewOne = [&] {
        const QString uid = currentUid();
        return !uid.isEmpty() && !known.contains(uid);
    };
    // The button follows the last row: with many blueprints the list is scrolled down to it.
    QQuickItem *list = m_site->item(u"editorList"_s);
    QVERIFY(list);
    const auto findButton = [&]() -> QQuickItem * {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        return m_site->item(u"addButton"_s);
    };
    // One click: another would add another blueprint.
    QVERIFY2(m_site->clickWhenStill(findButton, onTheNewOne, 1, GuiSite::WaitMs),
             "the add button did not add a blueprint");
    QCOMPARE(currentName(), u"Новое действие"_s);
    QTRY_VERIFY_WITH_TIMEOUT(display() && display()->property("uid").toString() == currentUid()
                                     && display()->property("nodesView").value<QObject *>()
                                                ->property("loaded").toBool(),
                             GuiSite::WaitMs);
    QCOMPARE(nodeCount(), 0);
}

bool tst_BlueprintEditorOnSite::leaveFor(const QString &uid)
{
    const QString left = currentUid();
    const auto asked = [this] { return question() && question()->property("opened").toBool(); };
    const bool clicked = m_site->clickWhenStill([&] { return listRow(uid); },
                                                [&] { return asked() || currentUid() != left; }, 1,
                                                GuiSite::WaitMs);
    if (!clicked || !asked()) {
        QTest::qFail(qPrintable(u"no question before %1 was left for %2: the editor shows %3"_s
                                        .arg(left, uid, currentUid())),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool tst_BlueprintEditorOnSite::answer(const char *button)
{
    QObject *asked = question();
    if (!asked || !m_site->click(asked->property(button).value<QQuickItem *>()))
        return false;
    return QTest::qWaitFor([asked] { return !asked->property("visible").toBool(); }, GuiSite::WaitMs);
}

bool tst_BlueprintEditorOnSite::selectRow(const QString &uid)
{
    if (!m_site->item(u"editorList"_s)) {
        QTest::qFail("the editor has no list of blueprints", __FILE__, __LINE__);
        return false;
    }
    if (!m_site->clickWhenStill([&] { return listRow(uid); }, [&] { return currentUid() == uid; }))
        return false;
    return QTest::qWaitFor(
            [this] {
                return display()
                        && display()->property("nodesView").value<QObject *>()->property("loaded").toBool();
            },
            GuiSite::WaitMs);
}

QQuickItem *tst_BlueprintEditorOnSite::propertyEditor(int row, const QString &property) const
{
    QQuickItem *shown = tile(row);
    if (!shown)
        return nullptr;
    QQuickItem *rows = shown->property("fieldRepeater").value<QQuickItem *>();
    for (int i = 0; i < rows->property("count").toInt(); ++i) {
        QVariant field;
        QMetaObject::invokeMethod(shown, "rowAt", Q_RETURN_ARG(QVariant, field), Q_ARG(QVariant, i));
        QQuickItem *fieldRow = field.value<QQuickItem *>();
        if (fieldRow && fieldRow->property("propertyName").toString() == property)
            return fieldRow->property("editor").value<QQuickItem *>()->property("item").value<QQuickItem *>();
    }
    return nullptr;
}

QVariant tst_BlueprintEditorOnSite::storedProperty(const QString &uid, const QString &type,
                                                   const QString &property)
{
    for (const QVariant &node : stored(uid).value(u"nodes"_s).toList()) {
        const QVariantMap map = node.toMap();
        if (map.value(u"type"_s).toString() != type)
            continue;
        for (const QVariant &entry : map.value(u"properties"_s).toList()) {
            if (entry.toMap().value(u"name"_s).toString() == property)
                return entry.toMap().value(u"value"_s).toMap().value(u"value"_s);
        }
    }
    return {};
}

void tst_BlueprintEditorOnSite::addTimeBlueprint()
{
    TARVIK_STEP(addBlueprint());
    m_timeUid = currentUid();
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    const QPoint origin = flickable->mapToScene(QPointF(0, 0)).toPoint();
    TARVIK_STEP(addNodeAt(origin + QPoint(64, 64), {u"time_input"_s, u"Ввод даты и времени"_s, {}, {}}));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(propertyEditor(0, u"time"_s)->property("text").toString(), u"00:00:00"_s);
}

void tst_BlueprintEditorOnSite::typedTimeStoredAsTheServerReadsIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("expected");
    // Each row a time of its own, typed into the field the row before left.
    QTest::addRow("hours and minutes") << u"12:30"_s << false << u"12:30:00"_s;
    QTest::addRow("hours and minutes, Enter") << u"09:05"_s << true << u"09:05:00"_s;
    QTest::addRow("with seconds") << u"18:45:00"_s << false << u"18:45:00"_s;
    QTest::addRow("digits only, Enter") << u"071509"_s << true << u"07:15:09"_s;
}

// A time typed into a time property's field reaches the server as its time node reads it,
// "HH:mm:ss" of the time the field holds, whatever the text was when the typing stopped; the
// blueprint opened again shows that time, not an empty field in error.
void tst_BlueprintEditorOnSite::typedTimeStoredAsTheServerReadsIt()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, expected);

    // The first row makes the blueprint with its time node; the others open it again.
    if (m_timeUid.isEmpty()) {
        TARVIK_STEP(addTimeBlueprint());
    } else {
        QVERIFY(selectRow(m_timeUid));
        QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
    }
    const QString uid = m_timeUid;
    const QString before = storedProperty(uid, u"time_input"_s, u"time"_s).toString();
    QQuickItem *field = propertyEditor(0, u"time"_s);
    QVERIFY(field);
    QVERIFY(typeInto(*m_site, field, typed));
    if (enter)
        QVERIFY(m_site->pressKey(Qt::Key_Return));
    QVERIFY(!field->property("hasError").toBool());
    if (QByteArray(QTest::currentDataTag()) == "hours and minutes")
        QVERIFY(!m_site->screenshot(u"BlueprintTimeField"_s).isEmpty());

    m_site->click(m_site->item(u"saveFab"_s));
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!saveDialog->property("visible").toBool(), GuiSite::WaitMs);
    // What the server held before, until the save has come through.
    QString value;
    QTRY_VERIFY_WITH_TIMEOUT(!(value = storedProperty(uid, u"time_input"_s, u"time"_s).toString())
                                      .isEmpty()
                                     && value != before,
                             GuiSite::WaitMs);
    QCOMPARE(value, expected);

    // Opened again from the list: another blueprint first, then this one.
    QAbstractItemModel *rows = sortModel();
    const QString other = rows->data(rows->index(0, 0), rows->roleNames().key("uid")).toString();
    QVERIFY(other != uid);
    QVERIFY(selectRow(other));
    QVERIFY(selectRow(uid));
    QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QQuickItem *reopened = propertyEditor(0, u"time"_s);
    QVERIFY(reopened);
    QCOMPARE(reopened->property("text").toString(), expected);
    QVERIFY(!reopened->property("hasError").toBool());
}

// A time property's field whose text is no time keeps the time it had, and the blueprint is
// not saved while it shows the error: the editor says why and sends nothing; mended, it saves.
void tst_BlueprintEditorOnSite::timeThatIsNoTimeIsNotSaved()
{
    // The time blueprint saved, as the typed-time case leaves it; made so where this case runs
    // alone.
    if (m_timeUid.isEmpty()) {
        TARVIK_STEP(addTimeBlueprint());
        QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
        QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>()));
        QTRY_VERIFY_WITH_TIMEOUT(!saveDialog->property("visible").toBool(), GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(
                !storedProperty(m_timeUid, u"time_input"_s, u"time"_s).toString().isEmpty(),
                GuiSite::WaitMs);
    }
    QVERIFY(!m_timeUid.isEmpty());
    QVERIFY(selectRow(m_timeUid));
    QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    const QString before = storedProperty(m_timeUid, u"time_input"_s, u"time"_s).toString();
    QVERIFY(!before.isEmpty());
    QQuickItem *field = propertyEditor(0, u"time"_s);
    QVERIFY(field);
    QVERIFY(typeInto(*m_site, field, u"23:75"_s));
    QVERIFY(field->property("hasError").toBool());
    const qsizetype told = snacks().size();
    QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(snacks().size() > told, GuiSite::WaitMs);
    QCOMPARE(snacks().mid(told),
             QStringList{u"Схема действия '%1' не сохранена: исправьте поля с ошибкой"_s.arg(currentName())});
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QVERIFY(!saveDialog->property("visible").toBool());
    QCOMPARE(storedProperty(m_timeUid, u"time_input"_s, u"time"_s).toString(), before);
    QVERIFY(!m_site->screenshot(u"BlueprintTimeFieldRefused"_s).isEmpty());

    QVERIFY(typeInto(*m_site, field, u"23:45"_s));
    QVERIFY(!field->property("hasError").toBool());
    QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!saveDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(storedProperty(m_timeUid, u"time_input"_s, u"time"_s).toString(),
                              u"23:45:00"_s, GuiSite::WaitMs);
}

QQuickItem *tst_BlueprintEditorOnSite::ofType(QQuickItem *root, const char *type)
{
    if (QByteArray(root->metaObject()->className()).startsWith(type))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = ofType(child, type))
            return found;
    }
    return nullptr;
}

// A text property declared a password: typed into its tile, it reaches the tile's host as
// typed, and the log (which the program's console shows) names the change without the text.
// Last: it makes its own window the one the site acts on.
void tst_BlueprintEditorOnSite::passwordPropertyStaysOutOfTheLog()
{
    QQuickWindow *window
            = m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/PasswordTileSite.qml"_s));
    QVERIFY(window);
    auto *host = window->property("tile").value<QQuickItem *>();
    QVERIFY(host);
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = ofType(host, "TileFieldString")) != nullptr);
    QCOMPARE(field->property("echoMode").toInt(), 3); // TextInput.PasswordEchoOnEdit
    QVERIFY(m_site->waitForFrame());
    const QString secret = u"Zx9-секрет-417"_s;
    MessageCapture capture;
    m_site->click(field);
    m_site->typeText(secret);
    m_site->pressKey(Qt::Key_Return);
    QTRY_COMPARE(window->property("received").toStringList(), QStringList{u"secret="_s + secret});
    QVERIFY(MessageCapture::logged(u"Property value changed:"_s));
    for (const QString &message : MessageCapture::messages())
        QVERIFY2(!message.contains(secret), qPrintable(message));
    QVERIFY(!m_site->screenshot(u"BlueprintPasswordTile"_s).isEmpty());
}

// More exposed nodes than the window holds: a row dragged by the pointer is lifted out of its
// place and the others make way, the dialog's content does not scroll instead, and OK stores
// the nodes in the order shown.
void tst_BlueprintEditorOnSite::exposedNodesReorderInALongList()
{
    TARVIK_STEP(addBlueprint());
    const QString uid = currentUid();
    constexpr int Nodes = 16;
    for (int i = 0; i < Nodes; ++i) {
        QMetaObject::invokeMethod(nodeModel(), "addNode",
                                  Q_ARG(QString, u"property_control/number"_s),
                                  Q_ARG(double, 64 + 320 * (i % 4)), Q_ARG(double, 64 + 320 * (i / 4)));
    }
    QTRY_COMPARE(nodeCount(), Nodes);
    m_site->click(m_site->item(u"saveFab"_s));
    QObject *saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY(saveDialog->property("opened").toBool());
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = m_site->item(u"exposedNodesList"_s)) != nullptr);
    QTRY_COMPARE(list->property("count").toInt(), Nodes);
    // The dialog's scrolling content: the flickable the list lies in.
    QQuickItem *flickable = list->parentItem();
    while (flickable && !flickable->inherits("QQuickFlickable"))
        flickable = flickable->parentItem();
    QVERIFY(flickable);
    QTRY_VERIFY(list->height() > flickable->height());
    QVERIFY(flickable->property("interactive").toBool());
    const auto order = [&] {
        QStringList uids;
        for (int i = 0; i < Nodes; ++i)
            uids.append(m_site->evaluate(u"orderModel.get(%1).uid"_s.arg(i), list).toString());
        return uids;
    };
    const QStringList before = order();
    QQuickItem *held = nullptr;
    QVERIFY(m_site->waitForFrame());
    // The list item of the first row, in its row's place.
    std::function<void(QQuickItem *)> findRow = [&](QQuickItem *item) {
        if (QByteArray(item->metaObject()->className()).startsWith("ListItem")
            && item->parentItem() && item->parentItem()->property("index") == QVariant(0))
            held = item;
        for (QQuickItem *child : item->childItems())
            findRow(child);
    };
    findRow(list);
    QVERIFY(held);
    QQuickItem *place = held->parentItem();
    const double rowHeight = held->height();
    const double contentY = flickable->property("contentY").toDouble();

    // Down by two and a half rows in small steps.
    QQuickWindow *window = m_site->window();
    const QPoint from = GuiSite::centreOf(held);
    const QPoint to = from + QPoint(0, int(rowHeight * 2.5));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    const int steps = 20;
    bool lifted = false;
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / steps, 15);
        lifted = lifted || held->parentItem() == list;
    }
    QVERIFY(lifted);
    QCOMPARE(flickable->property("contentY").toDouble(), contentY);
    QVERIFY(!m_site->screenshot(u"BlueprintSaveDialogDrag"_s).isEmpty());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to, 15);
    QTRY_COMPARE(held->parentItem(), place);
    QCOMPARE(held->y(), 0.0);
    QStringList expected = before;
    expected.move(0, 2);
    QCOMPARE(order(), expected);
    QCOMPARE(flickable->property("contentY").toDouble(), contentY);

    m_site->click(saveDialog->property("positiveButton").value<QQuickItem *>());
    QTRY_VERIFY(!saveDialog->property("visible").toBool());
    QStringList storedOrder;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                storedOrder.clear();
                for (const QVariant &node : stored(uid).value(u"nodes"_s).toList())
                    storedOrder.append(QUuid::fromString(node.toMap().value(u"uid"_s).toString())
                                               .toString());
                return storedOrder.size() == Nodes;
            }(),
            GuiSite::WaitMs);
    QStringList shown;
    for (const QString &node : expected)
        shown.append(QUuid::fromString(node).toString());
    QCOMPARE(storedOrder, shown);
}

// The fields of a node say what an operator reads: an empty zone filter in words rather than
// "[]", and the device field a zone's node names by its system name ("power") shown by what
// the devices call it, chosen from their fields by that name; a name no device type knows is
// shown as it is and said to be unknown. Opening changes nothing at the server; a pick stores
// the system's name.
void tst_BlueprintEditorOnSite::nodeFieldsSayTheirValuesInWords()
{
    // What the server's device types call each state field, the first type by sort order
    // naming it as the client lists them.
    // What the server's device types call each state field (types may differ in it).
    QHash<QString, QStringList> described;
    const std::optional<QVariantMap> types = m_site->api(u"GET"_s, u"device_types/ru_RU"_s);
    QVERIFY(types);
    for (const QVariant &type : types->value(u"data"_s).toList()) {
        for (const QVariant &field : type.toMap().value(u"attributes"_s).toMap().value(u"state"_s).toList())
            described[field.toMap().value(u"identificator"_s).toString()]
                    << field.toMap().value(u"description"_s).toString();
    }
    const QStringList powerTexts = described.value(u"power"_s);
    QVERIFY2(!powerTexts.isEmpty(), "no device type of the server has the field \"power\"");
    // The system's name never shows where a device type describes the field.
    const auto showsAs = [&](const QString &shown, const QString &name) {
        return described.contains(name) ? described.value(name).contains(shown) : shown == name;
    };

    QAbstractItemModel *rows = sortModel();
    QString setPower;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->data(rows->index(row, 0), rows->roleNames().key("name")).toString() == u"Установить мощность"_s)
            setPower = rows->data(rows->index(row, 0), rows->roleNames().key("uid")).toString();
    }
    QVERIFY(!setPower.isEmpty());
    QVERIFY(selectRow(setPower));
    QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
    auto *nodes = qobject_cast<QAbstractItemModel *>(nodeModel());
    int output = -1;
    for (int row = 0; row < nodes->rowCount(); ++row) {
        if (nodes->data(nodes->index(row, 0), nodes->roleNames().key("type")).toString() == u"output"_s)
            output = row;
    }
    QVERIFY(output >= 0);
    QVERIFY(m_site->waitForFrame());
    QQuickItem *filter = propertyEditor(output, u"zone_filter"_s);
    QQuickItem *property = propertyEditor(output, u"property"_s);
    QVERIFY(filter && property);
    QCOMPARE(filter->property("text").toString(), u"Список пуст"_s);
    QCOMPARE(property->objectName(), u"deviceFieldEditor"_s);
    const QString shownPower = property->property("selectedText").toString();
    QVERIFY2(showsAs(shownPower, u"power"_s), qPrintable(shownPower));
    QVERIFY2(!property->property("helperText").toString().contains(u"power"_s),
             qPrintable(property->property("helperText").toString()));
    QVERIFY(!m_site->screenshot(u"BlueprintFieldsInWords"_s).isEmpty());

    // A user's output node naming a field no device has, an input node reading "power", and
    // an output node whose field the user described himself, which his words keep.
    // Side by side, so that a click on one node's field lands on that node alone.
    double left = 32;
    const auto namingNode = [&left](const QString &type, const QString &name, const QString &userText) {
        const QUuid node = QUuid::createUuid();
        Model::NodePropertyInstance field(node, u"property"_s);
        field.value = Model::TypedValue::fromString(name);
        field.userDescription = userText;
        Model::NodeInstance instance(node, type);
        instance.x = left;
        instance.y = 64;
        left += 320;
        instance.properties.push_back(field);
        return instance;
    };
    Model::ActionBlueprint blueprint(u"Вывод в неизвестное поле"_s, QUuid());
    blueprint.nodes.push_back(namingNode(u"output"_s, u"nosuchfield"_s, {}));
    blueprint.nodes.push_back(namingNode(u"input"_s, u"power"_s, {}));
    blueprint.nodes.push_back(namingNode(u"output"_s, u"level"_s, u"Куда писать"_s));
    std::vector<QUuid> added;
    m_site->communicator().addBlueprints({blueprint},
                                         [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(!added.empty() && !added.front().isNull(), GuiSite::WaitMs);
    const QString uid = added.front().toString();
    QTRY_VERIFY_WITH_TIMEOUT(listRow(uid), GuiSite::WaitMs);
    QVERIFY(selectRow(uid));
    QTRY_VERIFY_WITH_TIMEOUT(tile(0) != nullptr, GuiSite::WaitMs);
    // The shown blueprint's own node model: the one before went with its display.
    nodes = qobject_cast<QAbstractItemModel *>(nodeModel());
    QTRY_COMPARE_WITH_TIMEOUT(nodes->rowCount(), 3, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QStringList shown;
    int unknownRow = -1;
    for (int row = 0; row < 3; ++row) {
        QQuickItem *named = propertyEditor(row, u"property"_s);
        QVERIFY(named);
        const QString text = named->property("selectedText").toString();
        const QString helper = named->property("helperText").toString();
        shown << text;
        if (text == u"nosuchfield"_s) {
            unknownRow = row;
            QCOMPARE(helper, u"Такого поля нет ни у одного типа устройств"_s);
        } else if (text == shownPower) {
            QCOMPARE(helper, QString());
        } else {
            QVERIFY2(showsAs(text, u"level"_s), qPrintable(text));
            QCOMPARE(helper, u"Куда писать"_s);
        }
        QCOMPARE(propertyEditor(row, u"zone_filter"_s)->property("text").toString(), u"Список пуст"_s);
    }
    QCOMPARE(shown.count(shownPower), 1);
    QCOMPARE(shown.count(u"nosuchfield"_s), 1);
    QCOMPARE(storedProperty(uid, u"output"_s, u"property"_s).toString(), u"nosuchfield"_s);
    QCOMPARE(storedProperty(uid, u"input"_s, u"property"_s).toString(), u"power"_s);

    // The unknown field is mended by a pick of the devices' power, as a person picks it: the
    // node keeps the system's name, and the menu shows the devices' words.
    QVERIFY(unknownRow >= 0);
    QQuickItem *unknown = propertyEditor(unknownRow, u"property"_s);
    QVERIFY(pickInMenu(*m_site, unknown, shownPower));
    QTRY_COMPARE_WITH_TIMEOUT(unknown->property("selectedText").toString(), shownPower,
                              GuiSite::WaitMs);
    QCOMPARE(unknown->property("helperText").toString(), QString());
    QVERIFY(!m_site->screenshot(u"BlueprintDeviceFieldPicked"_s).isEmpty());
    // Saved under its name, the server holds the system's name the pick stands for.
    const auto storedOutputs = [&] {
        QStringList names;
        for (const QVariant &node : stored(uid).value(u"nodes"_s).toList()) {
            const QVariantMap map = node.toMap();
            if (map.value(u"type"_s).toString() != u"output"_s)
                continue;
            for (const QVariant &entry : map.value(u"properties"_s).toList()) {
                if (entry.toMap().value(u"name"_s).toString() == u"property"_s)
                    names << entry.toMap().value(u"value"_s).toMap().value(u"value"_s).toString();
            }
        }
        names.sort();
        return names;
    };
    QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
    QPointer<QObject> saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!saveDialog || !saveDialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(storedOutputs(), (QStringList{u"level"_s, u"power"_s}), GuiSite::WaitMs);
    QCOMPARE(storedProperty(uid, u"input"_s, u"property"_s).toString(), u"power"_s);
}

// The connection lost while the canvas holds edits: the list empties, the operator is told
// that the edits wait on this station, and once the server is back they are on the
// blueprint's canvas again, said so over it; leaving it asks, and saved they are at the server.
void tst_BlueprintEditorOnSite::lostConnectionKeepsTheEdits()
{
    TARVIK_STEP(addBlueprint());
    const QString uid = currentUid();
    const QString name = currentName();
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    QVERIFY(flickable);
    const QPoint origin = flickable->mapToScene(QPointF(0, 0)).toPoint();
    TARVIK_STEP(addNodeAt(origin + QPoint(64, 64), {u"time_input"_s, u"Ввод даты и времени"_s, {}, {}}));
    QTRY_VERIFY_WITH_TIMEOUT(currentPage()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QVERIFY(stored(uid).value(u"nodes"_s).toList().isEmpty());

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    const qsizetype told = snacks().size();
    servers.stop(instance);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().status() != AbstractBackendCommunicator::Connected,
                             GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sortModel()->rowCount(), 0, GuiSite::WaitMs);
    QCOMPARE(snacks().mid(told),
             QStringList{u"Связь с сервером потеряна. Несохранённые изменения схемы действия «%1» сохранены на "
                         u"этой станции: после подключения они будут показаны снова, сохраните их."_s.arg(name)});

    servers.start(instance);
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(currentUid() == uid && display() && nodeCount() == 1 && tile(0), GuiSite::WaitMs);
    QVERIFY(nodeModel()->property("modified").toBool());
    QVERIFY(currentPage()->property("hasUnsavedEdits").toBool());
    QQuickItem *banner = m_site->item(u"restoredEditsBanner"_s);
    QVERIFY(banner && banner->isVisible());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintEditsKeptOverALostConnection"_s).isEmpty());

    // Left for another blueprint: the question; saved, the node is at the server and the
    // banner is gone with the edits.
    QAbstractItemModel *rows = sortModel();
    const QString other = rows->data(rows->index(0, 0), rows->roleNames().key("uid")).toString();
    QVERIFY(other != uid);
    QVERIFY(leaveFor(other));
    QVERIFY(answer("saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(uid).value(u"nodes"_s).toList().size(), 1, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(currentUid(), other, GuiSite::WaitMs);
    QVERIFY(selectRow(uid));
    QCOMPARE(nodeCount(), 1);
    QVERIFY(!nodeModel()->property("modified").toBool());
    QVERIFY(!m_site->item(u"restoredEditsBanner"_s)->isVisible());
}

// The connection lost while a save is on its way (sent once the server has stopped, before the
// client has heard of it): the save is answered that the connection was lost, and once the
// server is back the canvas holds the edits, not the server's older copy, as edits not saved;
// saved again, they are at the server.
void tst_BlueprintEditorOnSite::saveCutByALostConnectionKeepsTheEdits()
{
    TARVIK_STEP(addBlueprint());
    const QString uid = currentUid();
    const QString name = currentName();
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    QVERIFY(flickable);
    const QPoint origin = flickable->mapToScene(QPointF(0, 0)).toPoint();
    TARVIK_STEP(addNodeAt(origin + QPoint(64, 64), {u"time_input"_s, u"Ввод даты и времени"_s, {}, {}}));
    QTRY_VERIFY_WITH_TIMEOUT(currentPage()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);

    QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
    QPointer<QObject> saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    const qsizetype told = snacks().size();
    QVERIFY(m_site->waitUntilSettled());
    // The key goes to the window at once, with no event handled before it.
    ServerOutage outage(*m_site, [this] { QTest::keyClick(m_site->window(), Qt::Key_Return); });
    QVERIFY(outage.lost());
    QTRY_COMPARE_WITH_TIMEOUT(sortModel()->rowCount(), 0, GuiSite::WaitMs);
    QVERIFY2(snacks().mid(told).contains(u"Схема действия '%1' не сохранена: Связь с сервером потеряна"_s.arg(name)),
             qPrintable(snacks().mid(told).join(u" | "_s)));

    QVERIFY(outage.restore());
    QCOMPARE(stored(uid).value(u"nodes"_s).toList().size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(currentUid() == uid && display() && nodeCount() == 1 && tile(0), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(nodeCount(), 1);
    QVERIFY(nodeModel()->property("modified").toBool());
    QVERIFY(currentPage()->property("hasUnsavedEdits").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintSaveCutByALostConnection"_s).isEmpty());

    QVERIFY(m_site->click(m_site->item(u"saveFab"_s)));
    saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_COMPARE_WITH_TIMEOUT(stored(uid).value(u"nodes"_s).toList().size(), 1, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!currentPage()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

QQuickItem *tst_BlueprintEditorOnSite::named(QQuickItem *root, const QString &objectName)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = named(child, objectName))
            return found;
    }
    return nullptr;
}

bool tst_BlueprintEditorOnSite::onPage(const QString &link)
{
    const bool shown = QTest::qWaitFor(
            [&] {
                return m_site->evaluate(u"nav.currentLink"_s).toString() == link
                       && !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool();
            },
            GuiSite::WaitMs);
    if (!shown) {
        QTest::qFail(qPrintable(u"the window shows \"%1\", not \"%2\""_s
                                        .arg(m_site->evaluate(u"nav.currentLink"_s).toString(), link)),
                     __FILE__, __LINE__);
    }
    return shown;
}

bool tst_BlueprintEditorOnSite::asked(const QString &text)
{
    const bool open = QTest::qWaitFor([this] { return question() && question()->property("opened").toBool(); },
                                      GuiSite::WaitMs);
    if (!open) {
        QTest::qFail("no question about the blueprint's edits", __FILE__, __LINE__);
        return false;
    }
    if (question()->property("text").toString() != text) {
        QTest::qFail(qPrintable(u"the question says: %1"_s.arg(question()->property("text").toString())),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool tst_BlueprintEditorOnSite::closeWindow()
{
    QCloseEvent close;
    QCoreApplication::sendEvent(m_site->window(), &close);
    return close.isAccepted();
}

void tst_BlueprintEditorOnSite::keepEditsOverALostConnection(QString &uid, QString &name)
{
    TARVIK_STEP(editNewBlueprintOnTheSettingsPage(uid, name));
    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    servers.stop(m_site->shell().demoInstances().value(0));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().status() != AbstractBackendCommunicator::Connected,
                             GuiSite::WaitMs);
    QVERIFY(onPage(u"loading"_s));
    QTRY_COMPARE_WITH_TIMEOUT(sortModel()->rowCount(), 0, GuiSite::WaitMs);

    // Back to the page that holds the edits: nothing is left, nothing asked.
    QVERIFY(m_site->click(m_site->item(u"sidebarEntry_settings"_s)));
    QVERIFY(onPage(u"settings"_s));
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!question()->property("visible").toBool());
    QCOMPARE(m_site->evaluate(u"leavablePage().shownTab"_s).toInt(), 3);
}

bool tst_BlueprintEditorOnSite::messagesLeaveSaveFree()
{
    auto *fab = currentPage() ? currentPage()->property("saveFab").value<QQuickItem *>() : nullptr;
    if (!fab || !fab->isVisible()) {
        QTest::qFail("the editor shows no save button", __FILE__, __LINE__);
        return false;
    }
    if (!m_site->waitForFrame())
        return false;
    const QRectF save = fab->mapRectToScene(QRectF(0, 0, fab->width(), fab->height()));
    const qreal clearTop = m_site->evaluate(u"snackbar.clearTop"_s).toReal();
    if (clearTop > save.top()) {
        QTest::qFail(qPrintable(u"messages stand down to %1, the save button's top is at %2"_s.arg(clearTop).arg(save.top())),
                     __FILE__, __LINE__);
        return false;
    }
    QObject *popup = m_site->object(u"snackbarPopup"_s);
    if (!popup || !popup->property("opened").toBool())
        return true;
    const QRectF message(popup->property("x").toReal(), popup->property("y").toReal(),
                         popup->property("width").toReal(), popup->property("height").toReal());
    if (message.intersects(save)) {
        QTest::qFail(qPrintable(u"the message (%1, %2 to %3, %4) covers the save button (%5, %6 to %7, %8)"_s
                                        .arg(message.left()).arg(message.top()).arg(message.right()).arg(message.bottom())
                                        .arg(save.left()).arg(save.top()).arg(save.right()).arg(save.bottom())),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

void tst_BlueprintEditorOnSite::editNewBlueprintOnTheSettingsPage(QString &uid, QString &name)
{
    QVERIFY(m_site->showMainWindow());
    // A case that failed with the server stopped left it so.
    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    if (!servers.isRunning(instance))
        servers.start(instance);
    // Or with the connection ended by the client.
    if (m_site->communicator().status() == AbstractBackendCommunicator::Disconnected)
        m_site->communicator().reconnect();
    if (m_site->communicator().status() != AbstractBackendCommunicator::Connected)
        QVERIFY(m_site->waitConnected());
    QVERIFY(showLink(*m_site, u"settings"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"settingsTab_blueprints"_s); },
                                   [this] { return m_site->evaluate(u"leavablePage().shownTab"_s).toInt() == 3; }));
    QVERIFY(editor());
    QTRY_VERIFY_WITH_TIMEOUT(sortModel()->rowCount() > 0, GuiSite::WaitMs);

    // A new blueprint, by the button under the editor's own list.
    QAbstractItemModel *rows = sortModel();
    const int uidRole = rows->roleNames().key("uid");
    QSet<QString> known;
    for (int i = 0; i < rows->rowCount(); ++i)
        known.insert(rows->data(rows->index(i, 0), uidRole).toString());
    QQuickItem *list = editor()->property("list").value<QQuickItem *>();
    QVERIFY(list);
    const auto findButton = [&]() -> QQuickItem * {
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        return named(list->property("footerItem").value<QQuickItem *>(), u"addButton"_s);
    };
    // A message of the case before may still stand over the list's foot.
    QVERIFY(uncovered(*m_site, findButton()));
    QVERIFY2(m_site->clickWhenStill(findButton, [&] { return !currentUid().isEmpty() && !known.contains(currentUid()); },
                                    1, GuiSite::WaitMs),
             "the add button did not add a blueprint");
    uid = currentUid();
    name = currentName();
    QTRY_VERIFY_WITH_TIMEOUT(display() && display()->property("uid").toString() == uid
                                     && display()->property("nodesView").value<QObject *>()->property("loaded").toBool(),
                             GuiSite::WaitMs);
    QQuickItem *flickable = m_site->item(u"blueprintFlickable"_s);
    QVERIFY(flickable);
    const QPoint origin = flickable->mapToScene(QPointF(0, 0)).toPoint();
    TARVIK_STEP(addNodeAt(origin + QPoint(64, 64), {u"time_input"_s, u"Ввод даты и времени"_s, {}, {}}));
    QTRY_VERIFY_WITH_TIMEOUT(currentPage()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QVERIFY(stored(uid).value(u"nodes"_s).toList().isEmpty());
}

// A save sent and not yet answered when the client ends the connection itself (as the loading
// page's "Отключиться" and the removal of the last connection do): the lists empty before the
// save is answered, so the editor keeps the canvas's edits while the save still waits. What it
// keeps must count them as edits, against the server's copy from before the send: the server,
// stopped, never got the save, and back on it the edits are on the canvas again and saved.
void tst_BlueprintEditorOnSite::saveUnansweredWhenTheClientDisconnectsKeepsTheEdits()
{
    QString uid;
    QString name;
    TARVIK_STEP(editNewBlueprintOnTheSettingsPage(uid, name));
    // A case before may have left a message of its own standing.
    QVERIFY(messagesLeaveSaveFree());
    // The editor's own: the main window's pages have more save buttons of that name.
    QVERIFY(m_site->click(currentPage()->property("saveFab").value<QQuickItem *>()));
    QPointer<QObject> saveDialog = display()->property("saveDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    const QPointer<QQuickItem> canvas = display();
    auto *positive = saveDialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(positive && m_site->waitForFrame());
    const QPoint send = GuiSite::centreOf(positive);

    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString instance = m_site->shell().demoInstances().value(0);
    servers.stop(instance);
    // Before the client hears of the stop: the save goes out on the connection that is lost,
    // and the client ends that connection itself while the save waits for its answer. The
    // click goes to the window at once, with no event handled before it.
    QTest::mouseClick(m_site->window(), Qt::LeftButton, Qt::NoModifier, send);
    QVERIFY(canvas);
    const QVariant base = canvas->property("unansweredBase");
    const bool waiting = base.metaType() == QMetaType::fromType<QJSValue>()
            ? !base.value<QJSValue>().isNull() && !base.value<QJSValue>().isUndefined()
            : base.isValid() && !base.isNull();
    QVERIFY2(waiting, qPrintable(u"the save was answered before the client ended the connection (%1, %2): %3"_s
                                         .arg(QString::fromLatin1(base.metaType().name()))
                                         .arg(saveDialog && saveDialog->property("visible").toBool() ? u"dialog open"_s : u"dialog closed"_s)
                                         .arg(snacks().join(u" | "_s))));
    m_site->communicator().disconnectFromServer();
    QCOMPARE(m_site->communicator().status(), AbstractBackendCommunicator::Disconnected);
    QTRY_COMPARE_WITH_TIMEOUT(sortModel()->rowCount(), 0, GuiSite::WaitMs);

    servers.start(instance);
    // Meanwhile another station renames the blueprint: the editor takes the name in beside
    // its kept edits, which still count as edits.
    QVariantMap renamed;
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"blueprints"_s);
        QVERIFY(reply);
        for (const QVariant &entity : reply->value(u"data"_s).toList()) {
            if (QUuid::fromString(entity.toMap().value(u"id"_s).toString()) == QUuid::fromString(uid))
                renamed = entity.toMap();
        }
    }
    QVERIFY2(!renamed.isEmpty(), "the server does not hold the new blueprint");
    const QString otherName = name + u" B"_s;
    QVariantMap attributes = renamed.value(u"attributes"_s).toMap();
    attributes.insert(u"name"_s, otherName);
    renamed.insert(u"attributes"_s, attributes);
    const std::optional<QVariantMap> changed
            = m_site->api(u"POST"_s, u"blueprints"_s, QJsonDocument::fromVariant(renamed).toVariant());
    QVERIFY2(changed && !changed->contains(u"errors"_s), "another station's rename was refused");
    // The connection the client ended stays ended until it connects again, as the loading
    // page's "Переподключиться" has it do.
    m_site->communicator().reconnect();
    QVERIFY(m_site->waitConnected());
    QVERIFY(stored(uid).value(u"nodes"_s).toList().isEmpty());
    QVERIFY(showLink(*m_site, u"settings"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"settingsTab_blueprints"_s); },
                                   [this] { return m_site->evaluate(u"leavablePage().shownTab"_s).toInt() == 3; }));
    QTRY_VERIFY_WITH_TIMEOUT(currentUid() == uid && display() && display()->property("nodesView").value<QObject *>()
                                     ->property("loaded").toBool(),
                             GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(nodeModel()->property("name").toString(), otherName, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(nodeCount() == 1 && nodeModel()->property("modified").toBool(),
             qPrintable(u"the canvas holds %1 nodes, %2"_s.arg(nodeCount())
                                .arg(nodeModel()->property("modified").toBool() ? u"edited"_s : u"as stored"_s)));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintSaveUnansweredAtTheClientsDisconnect"_s).isEmpty());

    QVERIFY(m_site->click(m_site->item(u"sidebarEntry_desktop"_s)));
    QVERIFY(asked(u"Изменения схемы действия «%1» не сохранены. Сохранить их?"_s.arg(otherName)));
    QVERIFY(answer("saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(uid).value(u"nodes"_s).toList().size(), 1, GuiSite::WaitMs);
    QCOMPARE(stored(uid).value(u"name"_s).toString(), otherName);
    QVERIFY(onPage(u"desktop"_s));
}

// Edits of a blueprint kept over a lost connection are the settings page's unsaved edits
// while it is down, on their tab, which the connection left shown. The window's close asks:
// staying keeps the window; saving cannot be done without the server, which is said, and
// keeps the window and the edits. Leaving the page asks too, and saving keeps the page. Back
// on the server, nothing was stored meanwhile; the edits are on the canvas again, under the
// banner, and leaving the page asks once more, whose save the server stores.
void tst_BlueprintEditorOnSite::keptEditsAskBeforeThePageOrTheWindowIsLeft()
{
    QString uid;
    QString name;
    TARVIK_STEP(keepEditsOverALostConnection(uid, name));
    const QString keptQuestion
            = u"Изменения схемы действия «%1», сделанные до потери связи с сервером, не сохранены. Сохранить их?"_s.arg(name);
    const QString refusal = u"Схема действия «%1» не сохранена: связи с сервером нет. Изменения остались на этой "
                            u"станции, сохраните их после подключения."_s.arg(name);
    QQuickWindow *window = m_site->window();
    // The main window's own snack bar: its queue of messages.
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());

    QVERIFY(!closeWindow());
    QVERIFY(asked(keptQuestion));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintKeptEditsCloseQuestion"_s).isEmpty());
    QVERIFY(answer("stayButton"));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(window->isVisible());
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
    QVERIFY(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool());

    qsizetype told = snacks.texts.size();
    QVERIFY(!closeWindow());
    QVERIFY(asked(keptQuestion));
    QVERIFY(answer("saveButton"));
    QVERIFY2(snacks.waitFor(told, refusal), qPrintable(snacks.texts.mid(told).join(u" | "_s)));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(window->isVisible());
    QVERIFY(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool());

    told = snacks.texts.size();
    QVERIFY(m_site->click(m_site->item(u"sidebarEntry_loading"_s)));
    QVERIFY(asked(keptQuestion));
    QVERIFY(answer("saveButton"));
    QVERIFY2(snacks.waitFor(told, refusal), qPrintable(snacks.texts.mid(told).join(u" | "_s)));
    QVERIFY(m_site->waitUntilSettled());
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
    QVERIFY(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintKeptEditsSaveWhileDisconnected"_s).isEmpty());

    m_site->shell().embeddedServers()->start(m_site->shell().demoInstances().value(0));
    QVERIFY(m_site->waitConnected());
    // The page is shown again with the edits on the canvas, none of them at the server.
    QVERIFY(onPage(u"settings"_s));
    QTRY_VERIFY_WITH_TIMEOUT(currentUid() == uid && display() && nodeCount() == 1 && tile(0), GuiSite::WaitMs);
    QVERIFY(nodeModel()->property("modified").toBool());
    QVERIFY(stored(uid).value(u"nodes"_s).toList().isEmpty());
    // On the blueprint tab again, under the banner.
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"settingsTab_blueprints"_s); },
                                   [this] { return m_site->evaluate(u"leavablePage().shownTab"_s).toInt() == 3; }));
    QQuickItem *banner = m_site->item(u"restoredEditsBanner"_s);
    QVERIFY(banner && banner->isVisible());
    QVERIFY(m_site->evaluate(u"leavablePage().hasUnsavedEdits"_s).toBool());
    QVERIFY(messagesLeaveSaveFree());

    QVERIFY(m_site->click(m_site->item(u"sidebarEntry_desktop"_s)));
    QVERIFY(asked(u"Изменения схемы действия «%1» не сохранены. Сохранить их?"_s.arg(name)));
    QVERIFY(answer("saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(stored(uid).value(u"nodes"_s).toList().size(), 1, GuiSite::WaitMs);
    QVERIFY(onPage(u"desktop"_s));
}

// "Не сохранять" for the window's close while the connection is down: the window closes and
// the kept edits are gone; back on the server, the blueprint is as stored, its canvas without
// the node and its banner.
void tst_BlueprintEditorOnSite::keptEditsDroppedByNotSaving()
{
    QString uid;
    QString name;
    TARVIK_STEP(keepEditsOverALostConnection(uid, name));
    QQuickWindow *window = m_site->window();
    QVERIFY(!closeWindow());
    QVERIFY(asked(u"Изменения схемы действия «%1», сделанные до потери связи с сервером, не сохранены. Сохранить их?"_s
                          .arg(name)));
    QVERIFY(answer("discardButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), GuiSite::WaitMs);
    QVERIFY(!editor()->property("hasUnsavedEdits").toBool());

    QVERIFY(m_site->showMainWindow());
    m_site->shell().embeddedServers()->start(m_site->shell().demoInstances().value(0));
    QVERIFY(m_site->waitConnected());
    QVERIFY(showLink(*m_site, u"settings"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"settingsTab_blueprints"_s); },
                                   [this] { return m_site->evaluate(u"leavablePage().shownTab"_s).toInt() == 3; }));
    QTRY_VERIFY_WITH_TIMEOUT(listRow(uid) != nullptr, GuiSite::WaitMs);
    if (currentUid() != uid)
        QVERIFY(selectRow(uid));
    QTRY_VERIFY_WITH_TIMEOUT(display() && display()->property("nodesView").value<QObject *>()->property("loaded").toBool(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(nodeCount(), 0);
    QVERIFY(!nodeModel()->property("modified").toBool());
    QQuickItem *banner = m_site->item(u"restoredEditsBanner"_s);
    QVERIFY(banner && !banner->isVisible());
    QVERIFY(stored(uid).value(u"nodes"_s).toList().isEmpty());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"BlueprintKeptEditsDiscarded"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_BlueprintEditorOnSite)
#include "tst_blueprinteditoronsite.moc"
