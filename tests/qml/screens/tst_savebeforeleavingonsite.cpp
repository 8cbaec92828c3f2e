// "Сохранить" chosen before edits not saved are left, in the main window of the client on the
// demonstration site: the program ends, the window closes and the tab, screen or row changes
// only once the server (or the PIN lock) has answered that the edits were kept. The server's
// thread is held still while the save is on its way, so that a way out taken before the answer
// shows. A save kept "but not in effect", one the PIN lock was closed on and one the server
// leaves unanswered keep the page, its edits and the message, by every way out. Edits that
// went without a word: a record deleted at another station under its editor, a number typed
// out of its range alone, the client's page when the connection changes. Effects are read
// back from the server.
#include "settingspagestest.h"
#include "editorstable.h"
#include "serverhold.h"
#include "sqlitefile.h"

#include "app/client/embedded/embeddedbackendserver.h"
#include "qml/controls/editorregistry.h"
#include "conversion/jsonapiblueprint.h"
#include "model/actionblueprint.h"
#include "model/scheduleday.h"
#include "model/typedvalue.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QRectF>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTime>
#include <QUuid>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An edit not saved, made on one of the editors: what it typed, what the server held, and how
// the server's value is read again.
struct Edit
{
    QQuickItem *screen = nullptr;
    QString held;
    QString typed;
    std::function<QString()> server;
    // The field that shows the edit.
    QPointer<QQuickItem> field;
    // The field that shows it now: an editor made anew for the record (the blueprint editor's,
    // whose list empties while the connection is down) shows it in a field of its own.
    std::function<QQuickItem *()> find;
};

} // namespace

// The settings pages' shared steps, on the main window itself rather than a test window.
class tst_SaveBeforeLeavingOnSite : public SettingsPagesTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leftOnlyOnceKept_data();
    void leftOnlyOnceKept();
    void pincodePageSavedByTheLocksAnswer_data();
    void pincodePageSavedByTheLocksAnswer();
    void savedNotInEffectKeepsThePage_data();
    void savedNotInEffectKeepsThePage();
    void refusedSaveKeepsThePage_data();
    void refusedSaveKeepsThePage();
    void refusedTimeKeepsThePage();
    void unansweredSaveKeepsThePage_data();
    void unansweredSaveKeepsThePage();
    void recordRemovedElsewhereSaysWhatWentWithIt_data();
    void recordRemovedElsewhereSaysWhatWentWithIt();
    void numberOutOfRangeAloneIsAnEdit_data();
    void numberOutOfRangeAloneIsAnEdit();
    void clientPageKeptOverAChangeOfConnection();
    void refusedDaySaveAnsweredAtOnce();
    void narrowedWindowKeepsTheEdits_data();
    void narrowedWindowKeepsTheEdits();
    // One way of changing the connection per row, one answer per case: a case of every row
    // and answer would outlast a test function's time.
    void connectionChangedWithEditsStays_data() { connectionChanges(); }
    void connectionChangedWithEditsStays() { connectionChangedWithEditsAsks(u"stay"_s); }
    void connectionChangedWithEditsDiscarded_data() { connectionChanges(); }
    void connectionChangedWithEditsDiscarded() { connectionChangedWithEditsAsks(u"discard"_s); }
    void connectionChangedWithEditsSaved_data() { connectionChanges(); }
    void connectionChangedWithEditsSaved() { connectionChangedWithEditsAsks(u"save"_s); }
    // Every floating save or add button of the client's screens, from the editors' table of
    // them: its screen shown with a long message standing, the message stands above the
    // button, and a click on the button reaches it rather than the message.
    void messagesLeaveEveryBottomButtonFree_data();
    void messagesLeaveEveryBottomButtonFree();
    void ctrlSSavesTheShownEditor_data();
    void ctrlSSavesTheShownEditor();
    // Last: the editors the cases above made, those that name themselves without a merge
    // among them, each registered a name of the table from the file the table has it in.
    void madeEditorsAreOnTheTable();

private:
    QQuickItem *settingsPage() const
    {
        return m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QQuickItem *>();
    }
    QQuickItem *serverScreen() const { return m_site->item(u"settingsEditor"_s); }
    QQuickItem *clientScreen() const { return m_site->item(u"clientSettingsEditor"_s); }
    // The page of the shown row of a settings screen.
    static QQuickItem *pageOf(QQuickItem *screen)
    {
        return screen ? screen->property("currentPage").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *pageField(QQuickItem *screen, const QString &name) const
    {
        return findIn(pageOf(screen), name);
    }
    static QObject *question(QQuickItem *screen)
    {
        return screen ? screen->property("unsavedEditsDialog").value<QObject *>() : nullptr;
    }
    static bool asked(QQuickItem *screen)
    {
        QObject *dialog = question(screen);
        return dialog && dialog->property("opened").toBool()
                && !dialog->property("waiting").toBool();
    }
    static bool waiting(QQuickItem *screen)
    {
        QObject *dialog = question(screen);
        return dialog && dialog->property("waiting").toBool();
    }
    static bool closed(QQuickItem *screen)
    {
        QObject *dialog = question(screen);
        return dialog && !dialog->property("visible").toBool();
    }
    // Clicks the question's button of that name (its property), as a person answers it.
    bool clickAnswer(QQuickItem *screen, const char *button)
    {
        QObject *dialog = question(screen);
        return dialog && m_site->click(dialog->property(button).value<QQuickItem *>());
    }

    // The attributes of the server's record of that uid among the resource's; empty when it
    // has none.
    QVariantMap recordOf(const QString &resource, const QString &uid)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            if (QUuid::fromString(entity.toMap().value(u"id"_s).toString()) == QUuid::fromString(uid))
                return entity.toMap().value(u"attributes"_s).toMap();
        }
        return {};
    }
    bool postModbusMapping(const QVariantMap &attributes)
    {
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, u"modbus_mapping"_s,
                QVariantMap{{u"type"_s, u"modbus_mapping"_s}, {u"id"_s, u"1"_s},
                            {u"attributes"_s, attributes}});
        return reply && !reply->contains(u"errors"_s);
    }

    // The settings page's tab of that index (object name `tab`), picked as a person picks it.
    bool openSettingsTab(int index, const QString &tab);
    // The row of the server's settings, its page made and ready to save.
    bool openServerRow(int row);
    // The client's settings page of that name.
    bool openClientPage(const QString &name);
    // An edit on the editor ("modbus", "bacnet", "time", "schedule", "blueprint", "client") that the
    // server (the client's own settings for "client") does not hold.
    Edit makeEdit(const QString &editor);
    // What the field of an edit shows: its text, or whether its box is ticked.
    static QString shownIn(const QQuickItem *field)
    {
        const QVariant text = field->property("text");
        return field->property("checkable").toBool() ? field->property("checked").toString()
                                                    : text.toString();
    }
    // Takes the way out ("row", "settings tab", "side bar", "back", "search", "exit",
    // "close") until the question about the screen's edits shows.
    bool leaveBy(const QString &path, QQuickItem *screen);
    // The window shown again after a case closed it.
    bool windowBack();
    // Takes the way out with "Сохранить" until the error popup tells the server's answer and
    // the question has gone.
    bool leaveSavingUntilTheError(const QString &path, QQuickItem *screen)
    {
        if (!leaveBy(path, screen) || !clickAnswer(screen, "saveButton"))
            return false;
        const auto told = [this] {
            QQuickItem *text = m_site->item(u"errorPopupText"_s);
            return text && text->isVisible();
        };
        if (!QTest::qWaitFor(told, GuiSite::WaitMs) || !QTest::qWaitFor([&] { return closed(screen); }, GuiSite::WaitMs)) {
            QTest::qFail("the refusal was not told, or the question stayed", __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    // The save's wait was ended by the server's answer, not by the end of its time: no message
    // since the `from`th says the server did not answer.
    bool endedByTheAnswer(qsizetype from) const
    {
        for (const QString &message : m_snacks->texts.mid(from)) {
            if (message.startsWith(u"Сервер не ответил"_s)) {
                QTest::qFail(qPrintable(u"the save's wait ran out: "_s + message), __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    }
    // Until the snack bar shows `text`, the messages queued before it having had their time.
    bool snackShows(const QString &text)
    {
        QObject *popup = m_site->object(u"snackbarPopup"_s);
        return popup && QTest::qWaitFor(
                       [&] {
                           return popup->property("opened").toBool()
                                   && m_site->evaluate(u"snackbar.queueTop.text"_s).toString() == text;
                       },
                       GuiSite::WaitMs);
    }
    // A blueprint of the user's with one number node, shown in the editor; its uid.
    QString showNumberBlueprint(const QString &name);
    // A day of that name, shown in the editor; its uid.
    QString showDay(const QString &name);
    // A record `add` sends through the client's communicator, as another station's API would,
    // shown in the editor of that settings tab by its name; its uid.
    QString showAdded(const std::function<void(AbstractBackendCommunicator::UidListCallback)> &add,
                      int tab, const QString &tabName, const QString &editor, const QString &name);
    // The value field of the shown blueprint's first tile; null without one.
    QQuickItem *blueprintValueField(QQuickItem *screen) const;
    QString storedBlueprintValue(const QString &uid);

    // The saved connection of that name: its row, -1 when there is none.
    int connectionRow(const QString &name)
    {
        return m_site->evaluate(u"(function () { for (let i = 0; i < connectionsListModel.count; ++i)"
                                u" if (connectionsListModel.get(i).name === \"%1\") return i; return -1 })()"_s
                                        .arg(name))
                .toInt();
    }
    QString currentConnection()
    {
        return m_site->evaluate(u"connectionsListModel.currentConnectionName"_s).toString();
    }
    // The station on the saved connection of that name (another one to the demonstration
    // server, as the administrator, added when missing), connected and back in the wide window.
    bool onConnection(const QString &name);
    static void connectionChanges();
    void connectionChangedWithEditsAsks(const QString &answer);
    // The narrow window's sidebar, which a swipe from the window's left edge brings over
    // whatever page is shown; and the connections' drawer, opened from it.
    bool openMobileSidebar();
    bool openConnectionsDrawer();
    // The field of the connection dialog of that object name.
    QQuickItem *connectionField(QObject *dialog, const QString &name) const
    {
        return findIn(content(dialog), name);
    }

    std::unique_ptr<SnackRecorder> m_snacks;
    int m_timeEdits = 0;
};

void tst_SaveBeforeLeavingOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_snacks = std::make_unique<SnackRecorder>(m_site->object(u"snackbar"_s));
    QVERIFY(m_snacks->valid());
}

bool tst_SaveBeforeLeavingOnSite::openSettingsTab(int index, const QString &tab)
{
    if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"settings"_s
        && !showLink(*m_site, u"settings"_s))
        return false;
    if (settingsPage()->property("shownTab").toInt() == index)
        return true;
    return m_site->clickWhenStill([&] { return m_site->item(tab); },
                                  [&] { return settingsPage()->property("shownTab").toInt() == index; });
}

bool tst_SaveBeforeLeavingOnSite::openServerRow(int row)
{
    if (!openSettingsTab(1, u"settingsTab_server"_s))
        return false;
    const QString name = u"settingsTab %1"_s.arg(row);
    if (!QTest::qWaitFor([&] { return m_site->item(name) != nullptr; }, GuiSite::WaitMs))
        return false;
    const auto shown = [&] {
        QQuickItem *page = pageOf(serverScreen());
        return serverScreen()->property("currentIndex").toInt() == row && page
                && page->property("saveEnabled").toBool();
    };
    if (serverScreen()->property("currentIndex").toInt() != row
        && !m_site->clickWhenStill([&] { return m_site->item(name); }, shown))
        return false;
    // The settings page slides its screens in: the fields take clicks once they stand still.
    return QTest::qWaitFor(shown, GuiSite::WaitMs)
            && m_site->stillCentre([&] { return serverScreen(); }).has_value();
}

bool tst_SaveBeforeLeavingOnSite::openClientPage(const QString &name)
{
    if (!openSettingsTab(2, u"settingsTab_client"_s))
        return false;
    if (!QTest::qWaitFor([&] { return clientScreen() && clientScreen()->isVisible(); }, GuiSite::WaitMs))
        return false;
    if (!m_site->stillCentre([&] { return clientScreen(); }))
        return false;
    return chooseInEditor(*m_site, clientScreen(), name)
            && QTest::qWaitFor([&] { return pageOf(clientScreen()) != nullptr; }, GuiSite::WaitMs);
}

QString tst_SaveBeforeLeavingOnSite::showAdded(
        const std::function<void(AbstractBackendCommunicator::UidListCallback)> &add, int tab,
        const QString &tabName, const QString &editor, const QString &name)
{
    std::vector<QUuid> added;
    add([&added](const std::vector<QUuid> &uids) { added = uids; });
    if (!QTest::qWaitFor([&added] { return !added.empty(); }, GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(u"\"%1\" was not added"_s.arg(name)), __FILE__, __LINE__);
        return {};
    }
    if (!openSettingsTab(tab, tabName) || !chooseInEditor(*m_site, m_site->item(editor), name))
        return {};
    // The row is found by its name: another record of that name (one a case before left
    // behind) would be edited in its place.
    QQuickItem *view = m_site->item(editor);
    const auto shownUid = [&] {
        QObject *shown = view ? view->property("currentItem").value<QObject *>() : nullptr;
        return shown ? QUuid::fromString(shown->property("recordUid").toString()) : QUuid();
    };
    if (!QTest::qWaitFor([&] { return shownUid() == added.front(); }, GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(u"the row \"%1\" shows the record %2, not the one added (%3)"_s.arg(
                             name, shownUid().toString(), added.front().toString())),
                     __FILE__, __LINE__);
        return {};
    }
    return added.front().toString(QUuid::WithBraces);
}

QString tst_SaveBeforeLeavingOnSite::showDay(const QString &name)
{
    Model::ScheduleDay day;
    day.name = name;
    return showAdded([&](AbstractBackendCommunicator::UidListCallback added) {
                         m_site->communicator().addDays({day}, std::move(added));
                     },
                     0, u"settingsTab_schedules"_s, u"schedulesEditor"_s, name);
}

QString tst_SaveBeforeLeavingOnSite::showNumberBlueprint(const QString &name)
{
    Model::ActionBlueprint blueprint(name, QUuid());
    Model::NodeInstance node(QUuid::createUuid(), u"property_control/number"_s);
    node.x = 64;
    node.y = 64;
    node.property(u"value"_s).value = Model::TypedValue::fromInteger(4);
    blueprint.nodes.push_back(node);
    const QString uid = showAdded([&](AbstractBackendCommunicator::UidListCallback added) {
                                      m_site->communicator().addBlueprints({blueprint}, std::move(added));
                                  },
                                  3, u"settingsTab_blueprints"_s, u"blueprintsEditor"_s, name);
    if (uid.isEmpty())
        return {};
    QQuickItem *screen = m_site->item(u"blueprintsEditor"_s);
    if (!QTest::qWaitFor([&] { return blueprintValueField(screen) != nullptr; }, GuiSite::WaitMs)) {
        QTest::qFail("the blueprint's number tile shows no value field", __FILE__, __LINE__);
        return {};
    }
    return uid;
}

QQuickItem *tst_SaveBeforeLeavingOnSite::blueprintValueField(QQuickItem *screen) const
{
    QQuickItem *page = screen ? screen->property("currentItem").value<QQuickItem *>() : nullptr;
    QQuickItem *display = page ? page->property("blueprintDisplay").value<QQuickItem *>() : nullptr;
    if (!display)
        return nullptr;
    QVariant tile;
    QMetaObject::invokeMethod(display, "tileAt", Q_RETURN_ARG(QVariant, tile), Q_ARG(QVariant, 0));
    QQuickItem *shown = tile.value<QQuickItem *>();
    QQuickItem *rows = shown ? shown->property("fieldRepeater").value<QQuickItem *>() : nullptr;
    for (int i = 0; rows && i < rows->property("count").toInt(); ++i) {
        QVariant row;
        QMetaObject::invokeMethod(shown, "rowAt", Q_RETURN_ARG(QVariant, row), Q_ARG(QVariant, i));
        QQuickItem *fieldRow = row.value<QQuickItem *>();
        if (!fieldRow || fieldRow->property("propertyName").toString() != u"value"_s)
            continue;
        QQuickItem *editor = fieldRow->property("editor").value<QQuickItem *>();
        return editor ? editor->property("item").value<QQuickItem *>() : nullptr;
    }
    return nullptr;
}

QString tst_SaveBeforeLeavingOnSite::storedBlueprintValue(const QString &uid)
{
    const QVariantMap blueprint = recordOf(u"blueprints"_s, uid);
    for (const QVariant &node : blueprint.value(u"nodes"_s).toList()) {
        for (const QVariant &entry : node.toMap().value(u"properties"_s).toList()) {
            if (entry.toMap().value(u"name"_s).toString() == u"value"_s)
                return entry.toMap().value(u"value"_s).toMap().value(u"value"_s).toString();
        }
    }
    return {};
}

Edit tst_SaveBeforeLeavingOnSite::makeEdit(const QString &editor)
{
    Edit edit;
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The records made here stay on the server after their case, and rows are found by their
    // names: each made one has a name of its own in the run, whatever its case's tag.
    static int made = 0;
    const QString own = tag + u" #"_s + QString::number(++made);
    if (editor == u"modbus"_s) {
        if (!openServerRow(5))
            return {};
        edit.screen = serverScreen();
        edit.server = [this] { return record(u"modbus_mapping"_s).value(u"device_id"_s).toString(); };
        edit.held = edit.server();
        edit.typed = edit.held == u"7"_s ? u"8"_s : u"7"_s;
        edit.find = [screen = edit.screen] {
            QQuickItem *page = pageOf(screen);
            return page ? page->property("deviceIdField").value<QQuickItem *>() : nullptr;
        };
        edit.field = edit.find();
        if (!::typeInto(*m_site, edit.field, edit.typed) || !m_site->pressKey(Qt::Key_Tab))
            return {};
    } else if (editor == u"time"_s) {
        if (!openServerRow(3))
            return {};
        edit.screen = serverScreen();
        // What the server's clock tool was last asked to set, its time of day.
        edit.server = [this] {
            QString time;
            for (const QString &line : m_site->commands().commandLines()) {
                if (line.startsWith(u"timedatectl set-time "_s))
                    time = line.right(8);
            }
            return time;
        };
        m_site->commands().clear();
        edit.held = edit.server();
        // Another time for each edit: the last one sent is no edit any more.
        edit.typed = QTime(14, 7, 9).addSecs(61 * m_timeEdits++).toString(u"HH:mm:ss"_s);
        edit.find = [screen = edit.screen] {
            QQuickItem *page = pageOf(screen);
            return page ? page->property("timeField").value<QQuickItem *>() : nullptr;
        };
        edit.field = edit.find();
        revealInDialog(edit.field);
        if (!::typeInto(*m_site, edit.field, edit.typed))
            return {};
    } else if (editor == u"schedule"_s) {
        const QString name = u"Выходной "_s + own;
        const QString uid = showDay(name);
        if (uid.isEmpty())
            return {};
        edit.screen = m_site->item(u"schedulesEditor"_s);
        edit.server = [this, uid] { return recordOf(u"schedule_days"_s, uid).value(u"name"_s).toString(); };
        edit.held = name;
        edit.typed = u"Weekend C "_s + own;
        edit.find = [screen = edit.screen]() -> QQuickItem * {
            QQuickItem *day = screen->property("currentItem").value<QQuickItem *>();
            QQuickItem *week = day ? day->property("weekEditor").value<QQuickItem *>() : nullptr;
            return week ? week->property("dayNameField").value<QQuickItem *>() : nullptr;
        };
        edit.field = edit.find();
        if (!::typeInto(*m_site, edit.field, edit.typed))
            return {};
    } else if (editor == u"bacnet"_s) {
        if (!openServerRow(6))
            return {};
        edit.screen = serverScreen();
        edit.server = [this] { return record(u"bacnet_mapping"_s).value(u"device_name"_s).toString(); };
        edit.held = edit.server();
        edit.typed = u"Станция "_s + tag;
        edit.find = [this, screen = edit.screen] { return pageField(screen, u"bacnetDeviceName"_s); };
        edit.field = edit.find();
        if (!::typeInto(*m_site, edit.field, edit.typed) || !m_site->pressKey(Qt::Key_Tab))
            return {};
    } else if (editor == u"client"_s) {
        if (!openClientPage(u"Интерфейс"_s))
            return {};
        edit.screen = clientScreen();
        QObject *settings = singleton(*m_site, "FrontendSettings");
        edit.server = [settings] { return settings->property("hideExit").toString(); };
        edit.held = edit.server();
        edit.typed = edit.held == u"true"_s ? u"false"_s : u"true"_s;
        edit.find = [this, screen = edit.screen] { return pageField(screen, u"clientHideExit"_s); };
        edit.field = edit.find();
        if (!m_site->click(edit.field))
            return {};
    } else {
        const QString uid = showNumberBlueprint(u"Уставка "_s + own);
        if (uid.isEmpty())
            return {};
        edit.screen = m_site->item(u"blueprintsEditor"_s);
        edit.server = [this, uid] { return storedBlueprintValue(uid); };
        edit.held = edit.server();
        edit.typed = u"42"_s;
        edit.find = [this, screen = edit.screen] { return blueprintValueField(screen); };
        edit.field = edit.find();
        // The tile's lowest field lies where a message of the row before may stand: above the
        // editor's buttons at the window's bottom.
        if (!::typeInto(*m_site, edit.field, edit.typed)
            || !m_site->pressKey(Qt::Key_Return))
            return {};
    }
    if (!QTest::qWaitFor([&] { return edit.screen->property("hasUnsavedEdits").toBool(); }, GuiSite::WaitMs)) {
        QTest::qFail(qPrintable(u"the %1 holds no edit"_s.arg(editor)), __FILE__, __LINE__);
        return {};
    }
    if (edit.held == edit.typed) {
        QTest::qFail("the edit is what the server holds already", __FILE__, __LINE__);
        return {};
    }
    return edit;
}

bool tst_SaveBeforeLeavingOnSite::leaveBy(const QString &path, QQuickItem *screen)
{
    const auto shows = [&] { return asked(screen); };
    bool taken = false;
    if (path == u"row"_s) {
        taken = m_site->clickWhenStill([&] { return m_site->item(u"settingsTab 1"_s); }, shows);
    } else if (path == u"settings tab"_s) {
        taken = m_site->clickWhenStill([&] { return m_site->item(u"settingsTab_client"_s); }, shows);
    } else if (path == u"side bar"_s) {
        taken = m_site->clickWhenStill([&] { return m_site->item(u"sidebarEntry_desktop"_s); }, shows);
    } else if (path == u"back"_s) {
        taken = m_site->pressKey(Qt::Key_Back) && QTest::qWaitFor(shows, GuiSite::WaitMs);
    } else if (path == u"search"_s) {
        QQuickItem *search = screen->property("searchField").value<QQuickItem *>();
        taken = m_site->click(search) && m_site->typeText(u"ЖЖЖ"_s) && QTest::qWaitFor(shows, GuiSite::WaitMs);
    } else if (path == u"exit"_s) {
        QObject *confirmation = m_site->object(u"confirmationDialog"_s);
        taken = confirmation
                && m_site->clickWhenStill([&] { return m_site->item(u"exitButton"_s); },
                                          [&] { return confirmation->property("opened").toBool(); })
                && m_site->click(confirmation->property("positiveButton").value<QQuickItem *>())
                && QTest::qWaitFor(shows, GuiSite::WaitMs);
    } else if (path == u"close"_s) {
        QCloseEvent close;
        QCoreApplication::sendEvent(m_site->window(), &close);
        taken = !close.isAccepted() && QTest::qWaitFor(shows, GuiSite::WaitMs);
    }
    if (!taken && !QTest::currentTestFailed())
        QTest::qFail(qPrintable(u"leaving by %1 did not ask about the edits"_s.arg(path)), __FILE__, __LINE__);
    return taken;
}

bool tst_SaveBeforeLeavingOnSite::windowBack()
{
    QQuickWindow *window = m_site->window();
    if (window->isVisible() && window->isActive())
        return true;
    // Active too: the window's shortcuts (Back) listen only in the window that has the focus.
    window->show();
    window->requestActivate();
    return QTest::qWaitForWindowActive(window, GuiSite::WaitMs);
}

void tst_SaveBeforeLeavingOnSite::leftOnlyOnceKept_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("path");
    for (const QString &editor : {u"modbus"_s, u"time"_s, u"schedule"_s, u"blueprint"_s}) {
        for (const QString &path : {u"exit"_s, u"close"_s})
            QTest::addRow("%s, %s", qPrintable(editor), qPrintable(path)) << editor << path;
    }
}

// The exit or the window's close, with an edit on a server's page, a day or a blueprint, and
// "Сохранить": while the server holds the save unanswered, the program goes on with the
// question waiting; once the server answers, the program ends (once) or the window closes,
// and the server holds the edit. The program once ended as soon as the save was sent.
void tst_SaveBeforeLeavingOnSite::leftOnlyOnceKept()
{
    QFETCH(QString, editor);
    QFETCH(QString, path);
    QVERIFY(windowBack());
    Edit edit;
    TARVIK_STEP(edit = makeEdit(editor));
    QVERIFY(edit.screen);
    QQuickWindow *window = m_site->window();
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    {
        ServerHold hold(*m_site);
        QVERIFY(hold.held());
        QVERIFY(leaveBy(path, edit.screen));
        QVERIFY(clickAnswer(edit.screen, "saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(edit.screen), GuiSite::WaitMs);
        // Only a bounded wait shows that nothing ends before the answer.
        QTest::qWait(1000);
        QCOMPARE(quits.count(), 0);
        QVERIFY(window->isVisible());
        QVERIFY(waiting(edit.screen));
        QCOMPARE(m_site->text(u"unsavedEditsText"_s),
                 u"Сохранение… Страница остаётся открытой, пока не подтверждено, что изменения сохранены."_s);
        // Meanwhile the question takes no other answer, by its buttons, Escape or a press
        // outside.
        QObject *dialog = question(edit.screen);
        for (const char *button : {"saveButton", "discardButton", "stayButton"}) {
            QQuickItem *shown = dialog->property(button).value<QQuickItem *>();
            QVERIFY2(!shown->isEnabled(), button);
            QVERIFY(m_site->clickAt(GuiSite::centreOf(shown)));
        }
        QVERIFY(m_site->pressKey(Qt::Key_Escape));
        // A press beside the question, in the window's corner.
        QVERIFY(m_site->clickAt(QPoint(window->width() - 4, window->height() - 4)));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(waiting(edit.screen));
        QVERIFY(dialog->property("visible").toBool());
        QCOMPARE(quits.count(), 0);
        if (editor == u"schedule"_s && path == u"exit"_s) {
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(u"save-before-leaving-waits"_s).isEmpty());
        }
    }
    if (path == u"exit"_s)
        QTRY_COMPARE_WITH_TIMEOUT(quits.count(), 1, GuiSite::WaitMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), GuiSite::WaitMs);
    QCOMPARE(edit.server(), edit.typed);
    QTRY_VERIFY_WITH_TIMEOUT(closed(edit.screen), GuiSite::WaitMs);
    QCOMPARE(quits.count(), path == u"exit"_s ? 1 : 0);
}

void tst_SaveBeforeLeavingOnSite::pincodePageSavedByTheLocksAnswer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("entered");
    // The station's own lock takes the place of the page's before the PIN is entered.
    QTest::addColumn<bool>("replaced");
    QTest::addRow("exit, PIN entered") << u"exit"_s << true << false;
    QTest::addRow("exit, lock closed") << u"exit"_s << false << false;
    QTest::addRow("close, PIN entered") << u"close"_s << true << false;
    QTest::addRow("close, lock closed") << u"close"_s << false << false;
    QTest::addRow("exit, the station's lock in its place") << u"exit"_s << false << true;
}

// The client's PIN page with a PIN set and a box ticked, left by the exit or the window's close
// with "Сохранить": the PIN lock asks first, and the program goes on meanwhile. The PIN entered,
// the settings hold the box and the program ends; the lock closed without it, the program, the
// page and its box stay, and the settings are as they were. The program once ended with the
// lock open and nothing saved. The station's lock taking the place of the page's ends the
// save as the lock closed without the PIN would: it once waited for good.
void tst_SaveBeforeLeavingOnSite::pincodePageSavedByTheLocksAnswer()
{
    QFETCH(QString, path);
    QFETCH(bool, entered);
    QFETCH(bool, replaced);
    QVERIFY(windowBack());
    QObject *settings = singleton(*m_site, "FrontendSettings");
    QVERIFY(settings);
    QVERIFY(openClientPage(u"PIN-код"_s));
    QQuickItem *screen = clientScreen();
    if (settings->property("pincode").toString() != u"2580"_s) {
        // Without a PIN the page saves at once.
        QVERIFY(::typeInto(*m_site, pageField(screen, u"clientPincodeField"_s), u"2580"_s));
        QVERIFY(m_site->click(m_site->item(u"clientSettingsSaveFab"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(settings->property("pincode").toString(), u"2580"_s, GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    }
    const QStringList areas = settings->property("pincodeAreas").toStringList();
    const bool ticked = areas.contains(u"user_change"_s);
    QQuickItem *box = pageField(screen, u"clientPincodeUserChangeArea"_s);
    QVERIFY(box);
    QVERIFY(m_site->click(box));
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QObject *lock = m_site->object(u"pincodeLock"_s);
    QVERIFY(lock);
    QQuickWindow *window = m_site->window();
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);

    QVERIFY(leaveBy(path, screen));
    QVERIFY(clickAnswer(screen, "saveButton"));
    QTRY_VERIFY_WITH_TIMEOUT(lock->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(waiting(screen));
    QCOMPARE(quits.count(), 0);
    QVERIFY(window->isVisible());
    if (entered && path == u"exit"_s) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"save-before-leaving-pincode-lock"_s).isEmpty());
        // A person takes the time they need: the wait for a server's answer does not end it.
        QTest::qWait(question(screen)->property("answerTimeoutMs").toInt() + 1000);
        QVERIFY(lock->property("opened").toBool());
        QVERIFY(waiting(screen));
    }
    if (!entered) {
        if (replaced) {
            // As the station locks itself; its lock opens only by the PIN.
            m_site->evaluate(u"openStartupPincode()"_s);
            QTRY_VERIFY_WITH_TIMEOUT(closed(screen), GuiSite::WaitMs);
            QVERIFY(lock->property("opened").toBool());
            QVERIFY(m_site->click(m_site->item(u"pincodeField"_s)));
            QVERIFY(m_site->typeText(u"2580"_s));
            QVERIFY(m_site->click(m_site->item(u"pincodeOkButton"_s)));
            QTRY_VERIFY_WITH_TIMEOUT(!lock->property("visible").toBool(), GuiSite::WaitMs);
        } else {
            QVERIFY(m_site->click(m_site->item(u"pincodeCancelButton"_s)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(closed(screen), GuiSite::WaitMs);
        QCOMPARE(quits.count(), 0);
        QVERIFY(window->isVisible());
        QCOMPARE(pageField(screen, u"clientPincodeUserChangeArea"_s), box);
        QCOMPARE(box->property("checked").toBool(), !ticked);
        QVERIFY(screen->property("hasUnsavedEdits").toBool());
        QCOMPARE(settings->property("pincodeAreas").toStringList(), areas);
        // The box back as it was leaves nothing to save.
        QVERIFY(m_site->click(box));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
        return;
    }
    QVERIFY(m_site->click(m_site->item(u"pincodeField"_s)));
    QVERIFY(m_site->typeText(u"2580"_s));
    QVERIFY(m_site->click(m_site->item(u"pincodeOkButton"_s)));
    if (path == u"exit"_s)
        QTRY_COMPARE_WITH_TIMEOUT(quits.count(), 1, GuiSite::WaitMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), GuiSite::WaitMs);
    QCOMPARE(settings->property("pincodeAreas").toStringList().contains(u"user_change"_s), !ticked);
    QCOMPARE(quits.count(), path == u"exit"_s ? 1 : 0);
}

void tst_SaveBeforeLeavingOnSite::savedNotInEffectKeepsThePage_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : {u"row"_s, u"settings tab"_s, u"side bar"_s, u"back"_s, u"exit"_s, u"close"_s})
        QTest::addRow("%s", qPrintable(path)) << path;
}

// The Modbus page with a port that another program holds, left by each way out with
// "Сохранить": the server stores the map but cannot serve it, and the page stays with the port
// typed and the message why, the program open; the way out once went on with Modbus down.
void tst_SaveBeforeLeavingOnSite::savedNotInEffectKeepsThePage()
{
    QFETCH(QString, path);
    QVERIFY(windowBack());
    QVERIFY(openServerRow(5));
    QQuickItem *screen = serverScreen();
    const QVariantMap stored = record(u"modbus_mapping"_s);
    const QVariantMap storedBacnet = record(u"bacnet_mapping"_s);
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost));
    const QString port = QString::number(occupant.serverPort());
    QQuickItem *enabled = pageField(screen, u"modbusEnabled"_s);
    QVERIFY(enabled);
    if (!enabled->property("checked").toBool())
        QVERIFY(m_site->click(enabled));
    QVERIFY(::typeInto(*m_site, pageField(screen, u"modbusAddress"_s), u"127.0.0.1"_s));
    QPointer<QQuickItem> portField = pageField(screen, u"modbusPort"_s);
    QVERIFY(::typeInto(*m_site, portField, port));
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    const qsizetype told = m_snacks->texts.size();

    QVERIFY(leaveSavingUntilTheError(path, screen));
    QVERIFY(!m_snacks->texts.mid(told).contains(u"Сохранено"_s));
    QCOMPARE(m_site->text(u"errorPopupText"_s),
             u"Настройки Modbus сохранены, но не действуют. Сервер Modbus TCP не принимает подключения на "
             "127.0.0.1:%1: порт уже занят другой программой"_s.arg(port));
    QVERIFY(endedByTheAnswer(told));
    if (path == u"back"_s) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"save-before-leaving-not-in-effect"_s).isEmpty());
    }
    QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
    // The page, where the way out left it, with what was typed and why it does not serve.
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(quits.count(), 0);
    QVERIFY(m_site->window()->isVisible());
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
    QCOMPARE(settingsPage()->property("shownTab").toInt(), 1);
    QCOMPARE(m_site->item(u"settingsTabs"_s)->property("currentIndex").toInt(), 1);
    QCOMPARE(screen->property("currentIndex").toInt(), 5);
    QVERIFY(portField);
    QCOMPARE(portField->property("text").toString(), port);
    QQuickItem *note = pageField(screen, u"modbusNotListening"_s);
    QVERIFY(note && note->isVisible());
    QCOMPARE(record(u"modbus_mapping"_s).value(u"port"_s).toString(), port);
    QCOMPARE(record(u"modbus_mapping"_s).value(u"listening"_s), QVariant(false));

    // The site as it was, for the rows after this one.
    QVERIFY(postModbusMapping(stored));
    QVERIFY(m_site->click(actionButton(*m_site, u"settingsRefreshAction"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(portField->property("text").toString(), stored.value(u"port"_s).toString(),
                              GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

void tst_SaveBeforeLeavingOnSite::refusedSaveKeepsThePage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("exit") << u"exit"_s;
    QTest::addRow("close") << u"close"_s;
    QTest::addRow("row") << u"row"_s;
}

// Two BACnet objects given one object id, and the page left with "Сохранить": the server
// refuses the mapping, and the page stays with both objects as edited, the program open.
void tst_SaveBeforeLeavingOnSite::refusedSaveKeepsThePage()
{
    QFETCH(QString, path);
    QVERIFY(windowBack());
    QVERIFY(openServerRow(6));
    QQuickItem *screen = serverScreen();
    const QVariantList entries = record(u"bacnet_mapping"_s).value(u"entries"_s).toList();
    QList<int> rows;
    for (int row = 0; row < entries.size() && rows.size() < 2; ++row) {
        if (entries[row].toMap().value(u"type"_s).toString() == u"zone_power"_s)
            rows << row;
    }
    QCOMPARE(rows.size(), 2);
    QObject *dialog = pageOf(screen)->property("objectDialog").value<QObject *>();
    for (const int row : rows) {
        QQuickItem *opener = pageField(screen, u"bacnetRow %1"_s.arg(row));
        QVERIFY(opener);
        revealInDialog(opener);
        QVERIFY(openPopupBy(*m_site, [&] { return pageField(screen, u"bacnetRow %1"_s.arg(row)); }, dialog));
        QQuickItem *form = dialog->property("item").value<QQuickItem *>();
        QVERIFY(::pickInMenu(*m_site, findIn(form, u"bacnetObjectType"_s), u"Аналоговое значение"_s));
        QVERIFY(::typeInto(*m_site, findIn(form, u"bacnetObjectInstance"_s), u"4343"_s));
        QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
        QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));
    }
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    const qsizetype told = m_snacks->texts.size();

    QVERIFY(leaveSavingUntilTheError(path, screen));
    QVERIFY(endedByTheAnswer(told));
    QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(quits.count(), 0);
    QVERIFY(m_site->window()->isVisible());
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
    QCOMPARE(screen->property("currentIndex").toInt(), 6);
    QVERIFY(screen->property("hasUnsavedEdits").toBool());
    QVERIFY(!m_snacks->texts.mid(told).contains(u"Сохранено"_s));
    const QVariantList after = record(u"bacnet_mapping"_s).value(u"entries"_s).toList();
    for (const int row : rows)
        QCOMPARE(after.value(row).toMap().value(u"instance_id"_s), entries.value(row).toMap().value(u"instance_id"_s));
    if (path == u"exit"_s) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"save-before-leaving-refused"_s).isEmpty());
    }

    // The server's objects back, for the rows after this one.
    QVERIFY(m_site->click(actionButton(*m_site, u"settingsRefreshAction"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

// A time typed on the server's clock page and the exit with "Сохранить", the server's clock
// tool failing: the server refuses the time, and the page stays with it, still an edit, the
// program open. Then the tool works again, and the same exit ends the program once the
// server has set the time.
void tst_SaveBeforeLeavingOnSite::refusedTimeKeepsThePage()
{
    QVERIFY(windowBack());
    m_site->commands().setResultFor(u"timedatectl set-time"_s, {true, 1, {}, "refused"});
    Edit edit;
    TARVIK_STEP(edit = makeEdit(u"time"_s));
    QQuickItem *screen = edit.screen;
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    const qsizetype told = m_snacks->texts.size();

    QVERIFY(leaveSavingUntilTheError(u"exit"_s, screen));
    QVERIFY(endedByTheAnswer(told));
    QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(quits.count(), 0);
    QCOMPARE(screen->property("currentIndex").toInt(), 3);
    QVERIFY(edit.field);
    QCOMPARE(edit.field->property("text").toString(), edit.typed);
    // Not taken, the time is an edit still.
    QVERIFY(screen->property("hasUnsavedEdits").toBool());
    QVERIFY(!m_snacks->texts.mid(told).contains(u"Сохранено"_s));

    m_site->commands().setResultFor(u"timedatectl set-time"_s, {true, 0, {}, {}});
    QVERIFY(leaveBy(u"exit"_s, screen));
    QVERIFY(clickAnswer(screen, "saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(quits.count(), 1, GuiSite::WaitMs);
    QCOMPARE(edit.server(), edit.typed);
}

void tst_SaveBeforeLeavingOnSite::unansweredSaveKeepsThePage_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("path");
    QTest::addRow("modbus, exit") << u"modbus"_s << u"exit"_s;
    QTest::addRow("schedule, close") << u"schedule"_s << u"close"_s;
    QTest::addRow("schedule, search") << u"schedule"_s << u"search"_s;
    QTest::addRow("blueprint, side bar") << u"blueprint"_s << u"side bar"_s;
}

// A save the server leaves unanswered (its thread held still for longer than the save waits):
// the question says so once the wait is over and gives the page back with its edit, the
// program open, the search as it was; the server's late answer takes no way out.
void tst_SaveBeforeLeavingOnSite::unansweredSaveKeepsThePage()
{
    QFETCH(QString, editor);
    QFETCH(QString, path);
    QVERIFY(windowBack());
    Edit edit;
    TARVIK_STEP(edit = makeEdit(editor));
    QVERIFY(edit.screen);
    QQuickItem *screen = edit.screen;
    const QString search = screen->property("filterString").toString();
    const QString link = m_site->evaluate(u"nav.currentLink"_s).toString();
    const int tab = settingsPage()->property("shownTab").toInt();
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    const qsizetype told = m_snacks->texts.size();
    const int bound = question(screen)->property("answerTimeoutMs").toInt();
    QCOMPARE(bound, 15000);
    {
        ServerHold hold(*m_site);
        QVERIFY(hold.held());
        QVERIFY(leaveBy(path, screen));
        QVERIFY(clickAnswer(screen, "saveButton"));
        QTRY_VERIFY_WITH_TIMEOUT(waiting(screen), GuiSite::WaitMs);
        QVERIFY(m_snacks->waitFor(told, u"Сервер не ответил на сохранение за 15 с: сохранены ли изменения, "
                                        "неизвестно. Они остались на странице."_s));
        QTRY_VERIFY_WITH_TIMEOUT(closed(screen), GuiSite::WaitMs);
        QCOMPARE(quits.count(), 0);
        QVERIFY(m_site->window()->isVisible());
        QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), link);
        QCOMPARE(settingsPage()->property("shownTab").toInt(), tab);
        QVERIFY(edit.field);
        QCOMPARE(edit.field->property("text").toString(), edit.typed);
        QVERIFY(screen->property("hasUnsavedEdits").toBool());
        if (path == u"search"_s) {
            QCOMPARE(screen->property("filterString").toString(), search);
            QCOMPARE(screen->property("searchField").value<QQuickItem *>()->property("text").toString(), search);
        }
        if (editor == u"modbus"_s) {
            QVERIFY(snackShows(m_snacks->texts.last()));
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(u"save-before-leaving-unanswered"_s).isEmpty());
        }
    }
    // The late answer stores the edit and leaves the operator where they are.
    QTRY_COMPARE_WITH_TIMEOUT(edit.server(), edit.typed, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(quits.count(), 0);
    QVERIFY(m_site->window()->isVisible());
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), link);
}

void tst_SaveBeforeLeavingOnSite::recordRemovedElsewhereSaysWhatWentWithIt_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("removal");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("tellsLoss");
    // A zone of the day ticked here besides.
    QTest::addColumn<bool>("zones");
    QTest::addRow("day removed elsewhere") << u"schedule"_s << u"elsewhere"_s << true << true << false;
    QTest::addRow("day with its zones edited removed elsewhere")
            << u"schedule"_s << u"elsewhere"_s << true << true << true;
    QTest::addRow("blueprint removed elsewhere") << u"blueprint"_s << u"elsewhere"_s << true << true << false;
    QTest::addRow("another day removed elsewhere") << u"schedule"_s << u"another"_s << true << false << false;
    QTest::addRow("day without edits removed elsewhere")
            << u"schedule"_s << u"elsewhere"_s << false << false << false;
    QTest::addRow("day removed here") << u"schedule"_s << u"here"_s << true << false << false;
    QTest::addRow("blueprint over a lost connection")
            << u"blueprint"_s << u"connection"_s << true << false << false;
}

// A day renamed, or a blueprint's number typed, and the record then removed at another
// station: the editor goes with it, and the operator is told what was lost, where it once went
// without a word. Nothing is told of a record removed here, of another record, of a record
// without edits, nor of the list emptied by a lost connection, which keeps the edits.
void tst_SaveBeforeLeavingOnSite::recordRemovedElsewhereSaysWhatWentWithIt()
{
    QFETCH(QString, editor);
    QFETCH(QString, removal);
    QFETCH(bool, edited);
    QFETCH(bool, tellsLoss);
    QFETCH(bool, zones);
    QVERIFY(windowBack());
    const bool day = editor == u"schedule"_s;
    const QString resource = day ? u"schedule_days/"_s : u"blueprints/"_s;
    // A record of its own beside the one edited, for the removal of another.
    const QString neighbour = removal == u"another"_s ? showDay(u"Соседний день"_s) : QString();
    Edit edit;
    TARVIK_STEP(edit = makeEdit(editor));
    QQuickItem *page = edit.screen->property("currentItem").value<QQuickItem *>();
    const QString uid = page->property("recordUid").toString();
    const QString name = day ? edit.held : page->property("blueprintName").toString();
    if (!edited) {
        QVERIFY(::typeInto(*m_site, edit.field, edit.held));
        QTRY_VERIFY_WITH_TIMEOUT(!edit.screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    }
    if (zones) {
        // The first zone the day may take.
        QQuickItem *weekEditor = page->property("weekEditor").value<QQuickItem *>();
        QVERIFY(weekEditor);
        QQuickItem *zone = nullptr;
        const std::optional<QVariantMap> held = m_site->api(u"GET"_s, u"zones"_s);
        QVERIFY(held);
        for (const QVariant &record : held->value(u"data"_s).toList()) {
            const QString zoneName = record.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString();
            QQuickItem *row = findIn(weekEditor, u"scheduleZone "_s + zoneName);
            if (row && row->isEnabled() && !row->property("checked").toBool()) {
                zone = row;
                break;
            }
        }
        QVERIFY2(zone, "no zone the day may take");
        revealInDialog(zone);
        // The save button's message, which stands above it, may cover the zones beneath.
        QVERIFY(::uncovered(*m_site, zone));
        QVERIFY(m_site->click(zone));
        QTRY_VERIFY_WITH_TIMEOUT(zone->property("checked").toBool(), GuiSite::WaitMs);
    }
    const qsizetype shown = m_snacks->texts.size();
    const auto removeAtTheServer = [&](const QString &record) {
        const std::optional<QVariantMap> removed
                = m_site->api(u"DELETE"_s, resource + QUuid::fromString(record).toString(QUuid::WithoutBraces));
        return removed && !removed->contains(u"errors"_s);
    };
    if (removal == u"elsewhere"_s) {
        QVERIFY(removeAtTheServer(uid));
    } else if (removal == u"another"_s) {
        QVERIFY(removeAtTheServer(neighbour));
    } else if (removal == u"here"_s) {
        // The row's own menu, then the confirmation.
        QQuickItem *row = findIn(edit.screen, u"scheduleRow "_s + name);
        QVERIFY(row);
        QObject *menu = edit.screen->property("listMenu").value<QObject *>();
        QVERIFY(openPopupBy(*m_site, [&] { return findIn(findIn(edit.screen, u"scheduleRow "_s + name), u"menuButton"_s); },
                            menu));
        QVERIFY(m_site->click(m_site->item(u"removeEntry"_s)));
        QObject *confirmation = m_site->object(u"confirmationDialog"_s);
        QTRY_VERIFY_WITH_TIMEOUT(confirmation->property("opened").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->click(confirmation->property("positiveButton").value<QQuickItem *>()));
    } else {
        AbstractBackendCommunicator &backend = m_site->communicator();
        backend.reconnect();
        QVERIFY(QTest::qWaitFor([&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
                                GuiSite::WaitMs));
        QVERIFY(m_site->waitConnected());
    }
    if (removal != u"another"_s && removal != u"connection"_s)
        QTRY_VERIFY_WITH_TIMEOUT(recordOf(day ? u"schedule_days"_s : u"blueprints"_s, uid).isEmpty(), GuiSite::WaitMs);
    const QString lost = day
            ? u"Расписание «%1» удалено на другой станции. Его несохранённые изменения потеряны: имя «%2»%3."_s
                      .arg(name, edit.typed, zones ? u", зоны"_s : QString())
            : u"Схема действия «%1» удалена на другой станции. Её несохранённые изменения узлов и связей потеряны."_s
                      .arg(name);
    if (!tellsLoss) {
        // Only a bounded wait shows that nothing is told late.
        QVERIFY(m_site->waitForFrame());
        QTest::qWait(1000);
        for (const QString &message : m_snacks->texts.mid(shown))
            QVERIFY2(!message.contains(u"на другой станции"_s), qPrintable(message));
        // Another record's removal, or the lost connection, leaves the edits as they were.
        if (removal == u"another"_s || removal == u"connection"_s) {
            // The canvas draws its tiles anew for the reconnected client: the edit is kept in
            // the editor's record rather than in the field it was typed in.
            if (removal == u"another"_s)
                QCOMPARE(edit.field->property("text").toString(), edit.typed);
            QVERIFY(edit.screen->property("hasUnsavedEdits").toBool());
            QVERIFY(removeAtTheServer(uid));
            // The record goes, and its edits with it: the cases after leave their screens
            // without a question about them.
            QTRY_VERIFY_WITH_TIMEOUT(!edit.screen->property("hasUnsavedEdits").toBool(),
                                     GuiSite::WaitMs);
        }
        return;
    }
    QVERIFY(m_snacks->waitFor(shown, lost));
    QVERIFY(snackShows(lost));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"record-removed-elsewhere-"_s + editor + (zones ? u"-zones"_s : QString())).isEmpty());
    QCOMPARE(m_snacks->texts.mid(shown).count(lost), 1);
    QVERIFY(!edit.screen->property("hasUnsavedEdits").toBool());
}

void tst_SaveBeforeLeavingOnSite::numberOutOfRangeAloneIsAnEdit_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("typed");
    QTest::addRow("BACnet device id") << 6 << u"bacnetDeviceId"_s << u"device_id"_s << u"99999999"_s;
    QTest::addRow("BACnet port") << 6 << u"bacnetPort"_s << u"port"_s << u"65536"_s;
    QTest::addRow("BACnet APDU time-out") << 6 << u"bacnetApduTimeout"_s << u"apdu_timeout"_s << u"65536"_s;
    QTest::addRow("BACnet APDU retries") << 6 << u"bacnetApduRetries"_s << u"apdu_retries"_s << u"256"_s;
    QTest::addRow("Modbus port") << 5 << u"modbusPort"_s << u"port"_s << u"65536"_s;
    QTest::addRow("Modbus unit id") << 5 << u"modbusDeviceId"_s << u"device_id"_s << u"256"_s;
}

// A number typed past its field's range, and nothing else: the page holds it as an edit, and
// leaving for the desktop asks; staying keeps the text, and going on without it leaves the
// server's number, shown again on the way back. The text once counted for nothing and went
// without the question.
void tst_SaveBeforeLeavingOnSite::numberOutOfRangeAloneIsAnEdit()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, typed);
    QVERIFY(windowBack());
    const QString resource = row == 5 ? u"modbus_mapping"_s : u"bacnet_mapping"_s;
    const QString held = record(resource).value(attribute).toString();
    QVERIFY(!held.isEmpty());
    QVERIFY(openServerRow(row));
    QQuickItem *screen = serverScreen();
    QPointer<QQuickItem> input = pageField(screen, field);
    QVERIFY(input);
    QCOMPARE(input->property("text").toString(), held);
    // The page scrolled to the field, as a person's wheel does.
    revealInDialog(input);
    QVERIFY(::typeInto(*m_site, input, typed));
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QVERIFY(input->property("hasError").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);

    QVERIFY(leaveBy(u"side bar"_s, screen));
    QVERIFY(clickAnswer(screen, "stayButton"));
    QTRY_VERIFY_WITH_TIMEOUT(closed(screen), GuiSite::WaitMs);
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
    QVERIFY(input);
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY(input->property("hasError").toBool());
    QVERIFY(screen->property("hasUnsavedEdits").toBool());

    QVERIFY(leaveBy(u"side bar"_s, screen));
    QVERIFY(clickAnswer(screen, "discardButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s, GuiSite::WaitMs);
    QCOMPARE(record(resource).value(attribute).toString(), held);
    QVERIFY(openServerRow(row));
    QTRY_COMPARE_WITH_TIMEOUT(pageField(serverScreen(), field)->property("text").toString(), held, GuiSite::WaitMs);
    QVERIFY(!serverScreen()->property("hasUnsavedEdits").toBool());
}

// The client's interface page with a box ticked and not saved while the connection goes and
// comes back, and while this computer gains a display tool: the page list follows them only
// once the page holds no edit, so the page with its box stays, where it was once made anew
// without it and without the question. With the box back as it was, the list follows.
void tst_SaveBeforeLeavingOnSite::clientPageKeptOverAChangeOfConnection()
{
    QVERIFY(windowBack());
    QVERIFY(openClientPage(u"Интерфейс"_s));
    QQuickItem *screen = clientScreen();
    const QPointer<QQuickItem> page = pageOf(screen);
    QPointer<QQuickItem> box = pageField(screen, u"clientHideExit"_s);
    QVERIFY(box);
    const bool ticked = box->property("checked").toBool();
    QVERIFY(m_site->click(box));
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    const auto names = [&] {
        QStringList shown;
        for (const QVariant &entry : clientScreen()->property("pages").toList())
            shown << entry.toMap().value(u"name"_s).toString();
        return shown;
    };
    const QStringList before = names();
    QVERIFY(!before.contains(u"Настройка дисплея"_s));

    AbstractBackendCommunicator &backend = m_site->communicator();
    backend.reconnect();
    QVERIFY(QTest::qWaitFor([&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
                            GuiSite::WaitMs));
    QVERIFY(m_site->waitConnected());
    // The test stands in for a display tool this computer lacks.
    screen->setProperty("displayAvailable", true);
    QVERIFY(m_site->waitForFrame());
    // What the station showed meanwhile (the loading page, the schedules) aside, the page is
    // the one that was edited.
    QVERIFY(page);
    QVERIFY(box);
    QCOMPARE(pageOf(screen), page.data());
    QCOMPARE(box->property("checked").toBool(), !ticked);
    QVERIFY(screen->property("hasUnsavedEdits").toBool());
    QCOMPARE(names(), before);
    QVERIFY(openSettingsTab(2, u"settingsTab_client"_s));
    QVERIFY(page);
    QCOMPARE(pageOf(clientScreen()), page.data());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"client-page-kept-over-a-reconnection"_s).isEmpty());

    // The box back as it was: no edit, and the list follows what the computer offers.
    QVERIFY(m_site->click(box));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(names().contains(u"Настройка дисплея"_s), GuiSite::WaitMs);
    screen->setProperty("displayAvailable", false);
    QTRY_COMPARE_WITH_TIMEOUT(names(), before, GuiSite::WaitMs);
}

// A day renamed and the window closed with "Сохранить", the server's store refusing the write:
// the refusal ends the question at once and is told, where the question once waited its time
// and then said that the server did not answer. The page keeps the day and its edit.
void tst_SaveBeforeLeavingOnSite::refusedDaySaveAnsweredAtOnce()
{
    QVERIFY(windowBack());
    Edit edit;
    TARVIK_STEP(edit = makeEdit(u"schedule"_s));
    QQuickItem *screen = edit.screen;
    EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
    const QString folder = servers.dataFolder(m_site->shell().demoInstances().value(0));
    QVERIFY(!folder.isEmpty());
    // As a full disk would: the store refuses every change of a day.
    const SqliteFile file(folder + u"/backend/storage.sqlite"_s);
    QVERIFY(file.exec(u"CREATE TRIGGER refuse_days BEFORE UPDATE ON Schedules BEGIN "
                      "SELECT RAISE(ABORT, 'refused'); END"_s));
    auto dropped = qScopeGuard([&] { file.exec(u"DROP TRIGGER IF EXISTS refuse_days"_s); });
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    const qsizetype told = m_snacks->texts.size();

    QVERIFY(leaveSavingUntilTheError(u"close"_s, screen));
    QVERIFY(endedByTheAnswer(told));
    QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(quits.count(), 0);
    QVERIFY(m_site->window()->isVisible());
    QCOMPARE(edit.field->property("text").toString(), edit.typed);
    QVERIFY(screen->property("hasUnsavedEdits").toBool());
    QCOMPARE(edit.server(), edit.held);

    // The store takes writes again; the name back as it was leaves nothing to save.
    dropped.dismiss();
    QVERIFY(file.exec(u"DROP TRIGGER refuse_days"_s));
    QVERIFY(::typeInto(*m_site, edit.field, edit.held));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

void tst_SaveBeforeLeavingOnSite::narrowedWindowKeepsTheEdits_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("edited");
    // One editor of each screen that lays its list and editor out side by side.
    for (const QString &editor : {u"modbus"_s, u"schedule"_s, u"client"_s, u"blueprint"_s})
        QTest::addRow("%s", qPrintable(editor)) << editor << true;
    QTest::addRow("modbus, nothing edited") << u"modbus"_s << false;
}

// An edit not saved and the window narrowed to the one-column layout: the editor goes on
// showing it, as the row's own page over the list, and keeps it when the window is wide again;
// leaving with "Сохранить" then stores it. The layout's change once dropped the editor, and
// its edit with it, without a word. An editor without edits gives its row up: the list stands
// alone.
void tst_SaveBeforeLeavingOnSite::narrowedWindowKeepsTheEdits()
{
    QFETCH(QString, editor);
    QFETCH(bool, edited);
    QVERIFY(windowBack());
    if (!edited) {
        QVERIFY(openServerRow(5));
        QQuickItem *screen = serverScreen();
        auto wide = qScopeGuard([this] { m_site->resize(GuiSite::WindowSize); });
        QVERIFY(m_site->resize(QSize(900, 800)));
        QTRY_VERIFY_WITH_TIMEOUT(screen->property("mobile").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->waitUntilSettled());
        QCOMPARE(screen->property("currentIndex").toInt(), -1);
        QVERIFY(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>()
                != screen->property("page").value<QObject *>());
        QVERIFY(settingsPage()->property("tabs").isValid());
        QVERIFY(m_site->resize(GuiSite::WindowSize));
        QTRY_COMPARE_WITH_TIMEOUT(screen->property("currentIndex").toInt(), 0, GuiSite::WaitMs);
        return;
    }
    Edit edit;
    TARVIK_STEP(edit = makeEdit(editor));
    QQuickItem *screen = edit.screen;
    const QPointer<QQuickItem> field = edit.field;
    QVERIFY(field);
    QCOMPARE(shownIn(field), edit.typed);
    auto wide = qScopeGuard([this] { m_site->resize(GuiSite::WindowSize); });

    QVERIFY(m_site->resize(QSize(900, 800)));
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("mobile").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY2(screen->property("hasUnsavedEdits").toBool(), "narrowing the window dropped the edit");
    QVERIFY2(field, "narrowing the window destroyed the editor with its edit");
    QCOMPARE(shownIn(field), edit.typed);
    // Shown: the editor's page is the window's page, and the field is in sight.
    QObject *page = screen->property("page").value<QObject *>();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), page,
                              GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(field->isVisible());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"narrowed-window-keeps-the-edit-"_s + editor).isEmpty());
    QCOMPARE(edit.server(), edit.held);

    // The connection lost and back: the loading page goes over the editor's page meanwhile,
    // and the editor's page comes back with the edit.
    AbstractBackendCommunicator &backend = m_site->communicator();
    backend.reconnect();
    QVERIFY(QTest::qWaitFor([&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
                            GuiSite::WaitMs));
    QVERIFY(m_site->waitConnected());
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), page,
                              GuiSite::WaitMs);
    QVERIFY2(QTest::qWaitFor([&] { return edit.find() && shownIn(edit.find()) == edit.typed; }, GuiSite::WaitMs),
             "the connection lost and back dropped the edit");
    QVERIFY(screen->property("hasUnsavedEdits").toBool());

    // The sidebar's entry of the settings page, which is shown: the editor's page stays. (The
    // blueprint's canvas takes a swipe for itself.)
    if (editor != u"blueprint"_s) {
        TARVIK_STEP(openMobileSidebar());
        QVERIFY(m_site->click(m_site->item(u"drawerEntry_settings"_s)));
        QVERIFY(m_site->waitUntilSettled());
        QCOMPARE(m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>(), page);
        QVERIFY2(edit.find() && shownIn(edit.find()) == edit.typed, "the settings page's entry dropped the edit");
    }

    QVERIFY(m_site->resize(GuiSite::WindowSize));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->property("mobile").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(edit.find());
    QCOMPARE(shownIn(edit.find()), edit.typed);
    QVERIFY(screen->property("hasUnsavedEdits").toBool());

    QVERIFY(leaveBy(u"side bar"_s, screen));
    QVERIFY(clickAnswer(screen, "saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(edit.server(), edit.typed, GuiSite::WaitMs);
    QVERIFY(!screen->property("hasUnsavedEdits").toBool());
    // The exit button shown again for the cases after this one.
    if (editor == u"client"_s)
        singleton(*m_site, "FrontendSettings")->setProperty("hideExit", edit.held == u"true"_s);
}

bool tst_SaveBeforeLeavingOnSite::onConnection(const QString &name)
{
    if (!m_site->resize(GuiSite::WindowSize))
        return false;
    if (connectionRow(name) < 0
        && !m_site->evaluate(u"connectionsListModel.add(\"%1\", \"%2\", \"admin\", \"rpjda\", {})"_s
                                     .arg(name, m_site->address()))
                    .toBool()) {
        QTest::qFail(qPrintable(u"the connection \"%1\" was not added"_s.arg(name)), __FILE__, __LINE__);
        return false;
    }
    if (currentConnection() != name)
        m_site->evaluate(u"connectionsListModel.activate(%1)"_s.arg(connectionRow(name)));
    AbstractBackendCommunicator &backend = m_site->communicator();
    if (!QTest::qWaitFor([&] { return backend.userGroup() == u"admin"_s; }, GuiSite::WaitMs) || !m_site->waitConnected()) {
        QTest::qFail(qPrintable(u"the station did not connect through \"%1\""_s.arg(name)), __FILE__, __LINE__);
        return false;
    }
    // The page the connection chose has come.
    return m_site->waitUntilSettled() && currentConnection() == name;
}

bool tst_SaveBeforeLeavingOnSite::openMobileSidebar()
{
    QObject *loader = m_site->object(u"leftSidebarLoader"_s);
    QObject *sidebar = loader ? loader->property("item").value<QObject *>() : nullptr;
    if (!sidebar || sidebar->objectName() != u"mobileSidebar"_s) {
        QTest::qFail("the narrow window has no sidebar drawer", __FILE__, __LINE__);
        return false;
    }
    if (!m_site->waitUntilSettled())
        return false;
    QQuickWindow *window = m_site->window();
    const int y = window->height() / 2;
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(1, y));
    for (int x = 8; x <= 280; x += 8) {
        QTest::mouseMove(window, QPoint(x, y));
        QTest::qWait(5);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(280, y));
    if (!QTest::qWaitFor([&] { return sidebar->property("position").toReal() == 1.0; }, GuiSite::WaitMs)) {
        QTest::qFail("the swipe from the left edge did not open the sidebar", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool tst_SaveBeforeLeavingOnSite::openConnectionsDrawer()
{
    QObject *drawer = m_site->object(u"connectionsDrawer"_s);
    if (!drawer) {
        QTest::qFail("the window has no connections drawer", __FILE__, __LINE__);
        return false;
    }
    return openMobileSidebar()
            && openPopupBy(*m_site, [this] { return m_site->item(u"drawerConnection"_s); }, drawer);
}

void tst_SaveBeforeLeavingOnSite::connectionChanges()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("editor");
    for (const QString &path : {u"another connection"_s, u"current removed"_s, u"current re-addressed"_s,
                                u"connection added"_s, u"another user"_s})
        QTest::addRow("%s", qPrintable(path)) << path << u"modbus"_s;
    // The other map, whose edits go as the Modbus map's do: by a read of the server's.
    QTest::addRow("another user, the BACnet map") << u"another user"_s << u"bacnet"_s;
}

// An edit not saved on the Modbus page (or the BACnet one), and the current connection changed
// under it: another connection chosen in the connections' drawer, the current one removed there
// or given another address, a connection added, another user logged in. Each asks the one
// question first and changes nothing before its answer: staying keeps the connection, the edit
// and what was typed into the connection's form; discarding and saving change the connection,
// the server holding the map as it was or as edited, and nothing asks about the edits again.
// Each once replaced the server under the page at once; a map's edits discarded once stayed
// held over a new login to the same server, and the page asked about them again.
void tst_SaveBeforeLeavingOnSite::connectionChangedWithEditsAsks(const QString &answer)
{
    QFETCH(QString, path);
    QFETCH(QString, editor);
    const QString own = u"Второе подключение"_s;
    const QString added = u"Третье подключение"_s;
    const QString elsewhere = u"localhost:%1"_s.arg(m_site->port());
    QVERIFY(windowBack());
    QVERIFY(setAccountAtTheServer(*m_site, u"user"_s, u"user"_s, u"user-password"_s));
    QVERIFY(onConnection(own));
    const QString other = m_site->evaluate(u"connectionsListModel.get(0).name"_s).toString();
    QVERIFY(other != own);
    const QVariantMap stored = record(u"modbus_mapping"_s);
    const QVariantMap storedBacnet = record(u"bacnet_mapping"_s);
    auto restored = qScopeGuard([&] {
        m_site->evaluate(u"connectionsDrawer.close()"_s);
        m_site->resize(GuiSite::WindowSize);
        if (const int row = connectionRow(added); row >= 0)
            m_site->evaluate(u"connectionsListModel.remove(%1)"_s.arg(row));
        if (const int row = connectionRow(own); row >= 0)
            m_site->evaluate(u"connectionsListModel.update(%1, \"%2\", \"%3\", \"admin\", \"rpjda\")"_s
                                     .arg(row)
                                     .arg(own, m_site->address()));
        postModbusMapping(stored);
        m_site->api(u"POST"_s, u"bacnet_mapping"_s,
                    QVariantMap{{u"type"_s, u"bacnet_mapping"_s}, {u"id"_s, u"1"_s}, {u"attributes"_s, storedBacnet}});
        m_site->loginAsAdmin();
        m_site->waitUntilSettled();
    });
    const bool narrow = path != u"another user"_s;
    if (narrow) {
        QVERIFY(m_site->resize(QSize(900, 800)));
        QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"mainWindow.mobileAspect"_s).toBool(), GuiSite::WaitMs);
    }
    Edit edit;
    TARVIK_STEP(edit = makeEdit(editor));
    QQuickItem *screen = edit.screen;
    const int rows = m_site->evaluate(u"connectionsListModel.count"_s).toInt();
    AbstractBackendCommunicator &backend = m_site->communicator();
    const quint64 connections = backend.connectionsEnded();

    QObject *form = nullptr;
    QString typed;
    if (path == u"another user"_s) {
        QObject *dialog = m_site->object(u"userDialog"_s);
        QVERIFY(dialog);
        QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"userButton"_s); }, dialog));
        QVERIFY(::typeInto(*m_site, m_site->item(u"loginField"_s), u"user"_s));
        QVERIFY(::typeInto(*m_site, m_site->item(u"passwordField"_s), u"user-password"_s));
        QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    } else {
        TARVIK_STEP(openConnectionsDrawer());
        const int current = connectionRow(own);
        if (path == u"another connection"_s) {
            QVERIFY(m_site->click(m_site->item(u"connectionRow%1"_s.arg(connectionRow(other)))));
        } else if (path == u"connection added"_s) {
            form = m_site->object(u"tabAddDialog"_s);
            QVERIFY(form);
            QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"addConnectionButton"_s); }, form));
            typed = added;
            QVERIFY(::typeInto(*m_site, connectionField(form, u"connectionNameField"_s), added));
            QVERIFY(::typeInto(*m_site, connectionField(form, u"connectionAddressField"_s), m_site->address()));
            QVERIFY(::typeInto(*m_site, connectionField(form, u"connectionLoginField"_s), u"admin"_s));
            QVERIFY(::typeInto(*m_site, connectionField(form, u"connectionPasswordField"_s), u"rpjda"_s));
            QVERIFY(m_site->click(form->property("positiveButton").value<QQuickItem *>()));
        } else {
            QObject *menu = m_site->object(u"tabDropdown"_s);
            QVERIFY(menu);
            QVERIFY(openPopupBy(*m_site, [&] { return m_site->item(u"editButton%1"_s.arg(current)); }, menu));
            if (path == u"current removed"_s) {
                QVERIFY(m_site->click(m_site->item(u"removeConnectionItem"_s)));
            } else {
                form = m_site->object(u"tabEditDialog"_s);
                QVERIFY(form);
                QVERIFY(m_site->click(m_site->item(u"editConnectionItem"_s)));
                QTRY_VERIFY_WITH_TIMEOUT(form->property("opened").toBool(), GuiSite::WaitMs);
                typed = elsewhere;
                QVERIFY(::typeInto(*m_site, connectionField(form, u"connectionAddressField"_s), elsewhere));
                QVERIFY(m_site->click(form->property("positiveButton").value<QQuickItem *>()));
            }
        }
    }
    // What changed of the connection since the edit was made; nothing, before the answer and
    // after staying.
    const auto changed = [&] {
        QStringList told;
        if (currentConnection() != own)
            told << u"another connection is current: "_s + currentConnection();
        if (const int now = m_site->evaluate(u"connectionsListModel.count"_s).toInt(); now != rows)
            told << u"%1 connections listed instead of %2"_s.arg(now).arg(rows);
        if (const int row = connectionRow(own);
            row >= 0 && m_site->evaluate(u"connectionsListModel.get(%1).address"_s.arg(row)).toString() != m_site->address())
            told << u"the connection's address changed"_s;
        if (backend.connectionsEnded() != connections)
            told << u"the connection was ended"_s;
        if (backend.getCurrentLogin() != u"admin"_s || backend.address() != m_site->address())
            told << u"the station logs in as %1 at %2"_s.arg(backend.getCurrentLogin(), backend.address());
        return told.join(u"; "_s);
    };
    QVERIFY2(QTest::qWaitFor([&] { return asked(screen); }, GuiSite::WaitMs),
             qPrintable(path + u": the station did not ask about the page's edits"_s));
    QVERIFY2(changed().isEmpty(), qPrintable(path + u": before the answer "_s + changed()));
    QVERIFY(waitForStillPicture(*m_site));
    if (answer == u"stay"_s && editor == u"modbus"_s)
        QVERIFY(!m_site->screenshot(u"connection-changed-with-edits-asks-"_s + QString(path).replace(u' ', u'-')).isEmpty());

    QVERIFY(clickAnswer(screen, (answer + u"Button"_s).toLatin1().constData()));
    if (answer == u"stay"_s) {
        QTRY_VERIFY_WITH_TIMEOUT(closed(screen), GuiSite::WaitMs);
        // What was typed into the connection's form is there again, nothing stored.
        if (form) {
            QTRY_VERIFY_WITH_TIMEOUT(form->property("opened").toBool(), GuiSite::WaitMs);
            QCOMPARE(connectionField(form, path == u"connection added"_s ? u"connectionNameField"_s
                                                                         : u"connectionAddressField"_s)
                             ->property("text")
                             .toString(),
                     typed);
            QVERIFY(m_site->click(form->property("negativeButton").value<QQuickItem *>()));
            QTRY_VERIFY_WITH_TIMEOUT(!form->property("visible").toBool(), GuiSite::WaitMs);
        }
        // The connections' drawer (open still over a removal) and the narrow window's sidebar
        // it was opened from are put away.
        QObject *sidebar = m_site->object(u"leftSidebarLoader"_s)->property("item").value<QObject *>();
        for (QObject *popup : {m_site->object(u"connectionsDrawer"_s), narrow ? sidebar : nullptr}) {
            if (!popup || !popup->property("visible").toBool())
                continue;
            QVERIFY(m_site->pressKey(Qt::Key_Escape));
            QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
        }
        QVERIFY(m_site->waitUntilSettled());
        QVERIFY2(changed().isEmpty(), qPrintable(path + u": after staying "_s + changed()));
        QVERIFY(edit.field);
        QCOMPARE(edit.field->property("text").toString(), edit.typed);
        QVERIFY(screen->property("hasUnsavedEdits").toBool());
        QCOMPARE(edit.server(), edit.held);
        // The edit undone leaves nothing to ask about for the cases after this one.
        QVERIFY(::typeInto(*m_site, edit.field, edit.held));
        QVERIFY(m_site->pressKey(Qt::Key_Tab));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
        return;
    }
    // The connection changed as asked, after the answer: for "Сохранить" once the server kept
    // the map.
    if (path == u"another connection"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(currentConnection(), other, GuiSite::WaitMs);
    } else if (path == u"current removed"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(connectionRow(own), -1, GuiSite::WaitMs);
        QCOMPARE(currentConnection(), other);
    } else if (path == u"current re-addressed"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(backend.address(), elsewhere, GuiSite::WaitMs);
        QCOMPARE(currentConnection(), own);
        QCOMPARE(m_site->evaluate(u"connectionsListModel.get(%1).address"_s.arg(connectionRow(own))).toString(),
                 elsewhere);
    } else if (path == u"connection added"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(currentConnection(), added, GuiSite::WaitMs);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(backend.getCurrentLogin(), u"user"_s, GuiSite::WaitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(backend.status(), int(AbstractBackendCommunicator::Connected), GuiSite::WaitMs);
    QCOMPARE(edit.server(), answer == u"save"_s ? edit.typed : edit.held);
    // The answer was the last word on the edits: the page the new connection shows asks
    // nothing more of them.
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY2(!asked(screen), "the edits were asked about again after the answer");
    QVERIFY(!screen->property("hasUnsavedEdits").toBool());
}

void tst_SaveBeforeLeavingOnSite::messagesLeaveEveryBottomButtonFree_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("objectName");
    const std::vector<EditorsTable::BottomButton> &buttons = EditorsTable::bottomButtons();
    for (const EditorsTable::BottomButton &button : buttons)
        QTest::addRow("%s %s", qPrintable(button.file), qPrintable(button.id)) << button.file << button.objectName;
    if (buttons.empty())
        QTest::addRow("the client's floating buttons") << QString() << QString();
}

void tst_SaveBeforeLeavingOnSite::messagesLeaveEveryBottomButtonFree()
{
    QFETCH(QString, file);
    QFETCH(QString, objectName);
    QVERIFY2(!file.isEmpty(), "the editors' table holds no floating button");
    const QString name = u"Сообщения "_s + QString::fromLatin1(QTest::currentDataTag()).section(u'/', -1);
    // Each button's screen shown as a person shows it, by the file that holds the button: the
    // screen the button is searched in, and what its click opened, to close again.
    QQuickItem *screen = nullptr;
    std::function<QObject *()> opens;
    QString removed;
    const auto removeAdded = qScopeGuard([&] {
        if (!removed.isEmpty())
            m_site->api(u"DELETE"_s, removed);
    });
    if (file == u"schedule/SchedulesScreen.qml"_s) {
        const QString uid = showDay(name);
        QVERIFY(!uid.isEmpty());
        removed = u"schedule_days/"_s + QUuid::fromString(uid).toString(QUuid::WithoutBraces);
        screen = m_site->item(u"schedulesEditor"_s);
    } else if (file == u"blueprints/BlueprintEditor.qml"_s) {
        const QString uid = showNumberBlueprint(name);
        QVERIFY(!uid.isEmpty());
        removed = u"blueprints/"_s + QUuid::fromString(uid).toString(QUuid::WithoutBraces);
        screen = m_site->item(u"blueprintsEditor"_s);
        // Its save button asks for the blueprint's name and order first.
        opens = [screen] {
            QQuickItem *page = screen->property("currentItem").value<QQuickItem *>();
            QQuickItem *display = page ? page->property("blueprintDisplay").value<QQuickItem *>() : nullptr;
            return display ? display->property("saveDialog").value<QObject *>() : nullptr;
        };
    } else if (file == u"screens/settings/server/SettingsScreen.qml"_s) {
        // The Modbus map's page: its save writes the map the server holds as it is.
        QVERIFY(openServerRow(5));
        screen = serverScreen();
    } else if (file == u"screens/settings/client/ClientSettingsScreen.qml"_s) {
        QVERIFY(openClientPage(u"Интерфейс"_s));
        screen = clientScreen();
    } else if (file == u"screens/ZoneScreen.qml"_s) {
        QVERIFY(showLink(*m_site, u"zone"_s));
        screen = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QQuickItem *>();
        // A zone with devices: an empty one's notice covers its add button with an add of its own.
        QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"zoneTab_Проходная"_s); }, [screen] {
            QObject *zone = screen ? screen->property("zone").value<QObject *>() : nullptr;
            return zone && zone->property("isEmpty").isValid() && !zone->property("isEmpty").toBool();
        }));
        opens = [screen] {
            QObject *zone = screen ? screen->property("zone").value<QObject *>() : nullptr;
            return zone ? zone->property("deviceAddDialog").value<QObject *>() : nullptr;
        };
    } else if (file == u"screens/view3d/View3DScreen.qml"_s) {
        QSKIP("The 3D scene's own program presses its controls at the bottom under a long message "
              "(tst_view3dinputonsite::indicatorsAndButtonsPanels); Quick 3D stays out of this one.");
    } else {
        QFAIL(qPrintable(u"this case has no way to show the screen of the floating button %1 of %2: give it one here"_s
                                 .arg(objectName, file)));
    }
    QVERIFY(screen);
    QPointer<QQuickItem> button;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         button = findIn(screen, objectName);
                         return button && button->isVisible() && button->isEnabled();
                     },
                     GuiSite::WaitMs),
             qPrintable(u"the screen shows no %1"_s.arg(objectName)));
    QVERIFY(m_site->stillCentre([&] { return button.data(); }).has_value());

    // The messages of the steps before go first, so that the case's own shows at once; it
    // spans the window and stays, as the long notices of the editors do, until its own button
    // closes it.
    QObject *popup = m_site->object(u"snackbarPopup"_s);
    QVERIFY(popup);
    QVERIFY2(QTest::qWaitFor([&] { return m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty()
                                          && !popup->property("visible").toBool(); },
                             GuiSite::WaitMs),
             "the messages of the steps before did not go");
    const QString message = u"Сообщение во всю ширину окна: "_s + QString(u"длинный текст "_s).repeated(12);
    m_site->evaluate(u"snackbar.open(\"%1\", 30000, \"Закрыть\")"_s.arg(message));
    QVERIFY(snackShows(message));
    QVERIFY(waitForStillPicture(*m_site));
    const QRectF shown(popup->property("x").toReal(), popup->property("y").toReal(),
                       popup->property("width").toReal(), popup->property("height").toReal());
    const QRectF pressed = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    QVERIFY(!m_site->screenshot(u"messages-above-"_s + QFileInfo(file).baseName()).isEmpty());
    QVERIFY2(!shown.intersects(pressed),
             qPrintable(u"the message (%1, %2 to %3, %4) covers %5 (%6, %7 to %8, %9)"_s.arg(shown.left())
                                .arg(shown.top()).arg(shown.right()).arg(shown.bottom()).arg(objectName)
                                .arg(pressed.left()).arg(pressed.top()).arg(pressed.right()).arg(pressed.bottom())));
    QSignalSpy clicked(button.data(), SIGNAL(clicked()));
    QVERIFY(m_site->click(button));
    QVERIFY2(QTest::qWaitFor([&] { return clicked.size() == 1; }, GuiSite::WaitMs),
             qPrintable(u"the click meant for %1 did not reach it"_s.arg(objectName)));
    if (opens) {
        QPointer<QObject> opened = opens();
        QVERIFY(opened);
        QVERIFY(QTest::qWaitFor([&] { return opened->property("opened").toBool(); }, GuiSite::WaitMs));
        QVERIFY(m_site->pressKey(Qt::Key_Escape));
        QVERIFY(QTest::qWaitFor([&] { return !opened || !opened->property("visible").toBool(); }, GuiSite::WaitMs));
    }
    // The message closed by its own button, as a person closes it.
    QQuickItem *close = buttonIn(popup->property("contentItem").value<QQuickItem *>(), {u"Закрыть"_s});
    QVERIFY(close);
    QVERIFY(m_site->click(close));
    QVERIFY(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, GuiSite::WaitMs));
}

void tst_SaveBeforeLeavingOnSite::madeEditorsAreOnTheTable()
{
    const QMap<QString, QStringList> made = EditorRegistry::made();
    const QStringList off = EditorsTable::offTheTable(made);
    QVERIFY2(off.isEmpty(), qPrintable(off.join(u'\n')));
    // Editors without a merge were among them (the schedule's, the client's pages).
    QStringList attached;
    for (const EditorsTable::Registration &row : EditorsTable::registrations()) {
        if (!row.merge && made.contains(row.name) && !EditorsTable::mergeNames().contains(row.name))
            attached << row.name;
    }
    QVERIFY2(!attached.isEmpty(), qPrintable(u"no editor without a merge was made: "_s + made.keys().join(u", "_s)));
}

void tst_SaveBeforeLeavingOnSite::ctrlSSavesTheShownEditor_data()
{
    QTest::addColumn<QString>("editor");
    for (const char *editor : {"schedule", "blueprint", "modbus", "time", "client"})
        QTest::addRow("%s", editor) << QString::fromLatin1(editor);
}

// In the main window, where every settings tab stands beside the shown one, Ctrl+S saves the
// editor shown, as its save button does: the server holds the edit and none is left.
void tst_SaveBeforeLeavingOnSite::ctrlSSavesTheShownEditor()
{
    QFETCH(QString, editor);
    QVERIFY(windowBack());
    if (editor == u"client"_s) {
        // The client's own settings, kept by the client.
        QVERIFY(openClientPage(u"Интерфейс"_s));
        QQuickItem *screen = clientScreen();
        QQuickItem *box = pageField(screen, u"clientHideExit"_s);
        QVERIFY(box);
        const bool wanted = !m_site->evaluate(u"FrontendSettings.hideExit"_s).toBool();
        QVERIFY(m_site->click(box));
        QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->pressKey(Qt::Key_S, Qt::ControlModifier));
        QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"FrontendSettings.hideExit"_s).toBool(), wanted,
                                  GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
        return;
    }
    const Edit edit = makeEdit(editor);
    QVERIFY(edit.screen);
    QVERIFY(m_site->pressKey(Qt::Key_S, Qt::ControlModifier));
    // A blueprint's save asks for its name and the order of its exposed nodes first, as its
    // button does: taken as they stand.
    if (editor == u"blueprint"_s) {
        QObject *shown = edit.screen->property("currentItem").value<QObject *>();
        QObject *display = shown ? shown->property("blueprintDisplay").value<QObject *>() : nullptr;
        QObject *dialog = display ? display->property("saveDialog").value<QObject *>() : nullptr;
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->click(dialog->property("positiveButton").value<QQuickItem *>()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(edit.server(), edit.typed, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!edit.screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN(tst_SaveBeforeLeavingOnSite)
#include "tst_savebeforeleavingonsite.moc"
