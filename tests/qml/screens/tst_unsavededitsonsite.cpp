// Edits not saved, left by every way out, in the main window of the client on the
// demonstration site: a settings page's typed value left for another tab of its screen, for
// another tab of the settings page, for another page through the side bar, the Back key and
// the exit button and by closing the window; a schedule and a blueprint left by a search that hides
// them. Each asks save, discard or stay first: staying keeps the edit and the server's value,
// discarding leaves the server's value as it was (and the page shows it again), saving sends
// the edit before the way out is taken. Effects are read back from the server.
#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QQmlEngine>
#include <QRectF>
#include <QPointer>
#include <QSignalSpy>
#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;

class tst_UnsavedEditsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void settingsLeftWithEditsAsks_data();
    void settingsLeftWithEditsAsks();
    void editorSearchLeavesWithEditsAsks_data();
    void editorSearchLeavesWithEditsAsks();
    void administrativeExitAsks();
    void lostConnectionKeepsTheTabWithItsEdits();
    // Last: their answers close the window; its cleanup opens it again.
    void windowClosedWithEditsAsks_data();
    void windowClosedWithEditsAsks();
    void cleanup();

private:
    QQuickItem *serverScreen() const { return m_site->item(u"settingsEditor"_s); }
    QQuickItem *settingsPage() const
    {
        return m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QQuickItem *>();
    }
    QQuickItem *modbusPage() const
    {
        QQuickItem *screen = serverScreen();
        QQuickItem *frame = screen ? screen->property("currentItem").value<QQuickItem *>() : nullptr;
        return frame ? frame->property("page").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *deviceIdField() const
    {
        QQuickItem *page = modbusPage();
        return page ? page->property("deviceIdField").value<QQuickItem *>() : nullptr;
    }
    int storedDeviceId() { return record(u"modbus_mapping"_s).value(u"device_id"_s).toInt(); }
    QVariantMap record(const QString &resource)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        if (!reply)
            return {};
        QVariant data = reply->value(u"data"_s);
        if (data.typeId() == QMetaType::QVariantList)
            data = data.toList().value(0);
        return data.toMap().value(u"attributes"_s).toMap();
    }
    // The question of the screen that holds the edits.
    static QObject *question(QQuickItem *screen)
    {
        return screen ? screen->property("unsavedEditsDialog").value<QObject *>() : nullptr;
    }
    static bool asked(QQuickItem *screen)
    {
        QObject *dialog = question(screen);
        return dialog && dialog->property("opened").toBool();
    }
    // Answers the question with its button of that name; true once it has closed.
    bool answer(QQuickItem *screen, const QByteArray &button)
    {
        QObject *dialog = question(screen);
        if (!dialog || !m_site->click(dialog->property(button.constData()).value<QQuickItem *>()))
            return false;
        return QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs);
    }
    // The settings page's tab of that index (its object name `tab`), as a person picks it.
    bool openSettingsTab(int index, const QString &tab)
    {
        if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"settings"_s
            && !showLink(*m_site, u"settings"_s))
            return false;
        QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
        if (!tabs)
            return false;
        if (settingsPage()->property("shownTab").toInt() == index)
            return true;
        return m_site->clickWhenStill([&] { return m_site->item(tab); },
                                      [&] { return settingsPage()->property("shownTab").toInt() == index; });
    }
    // The Modbus tab of the server's settings with its page made and the server's map in.
    bool openModbus()
    {
        if (!openSettingsTab(1, u"settingsTab_server"_s))
            return false;
        if (!QTest::qWaitFor([&] { return m_site->item(u"settingsTab 5"_s) != nullptr; }, GuiSite::WaitMs))
            return false;
        const auto shown = [&] {
            return serverScreen()->property("currentIndex").toInt() == 5 && deviceIdField() != nullptr
                    && modbusPage()->property("saveEnabled").toBool();
        };
        if (serverScreen()->property("currentIndex").toInt() != 5
            && !m_site->clickWhenStill([&] { return m_site->item(u"settingsTab 5"_s); }, shown))
            return false;
        return QTest::qWaitFor(shown, GuiSite::WaitMs);
    }
    // The Modbus page with a device id typed that the server does not hold; that id.
    int typeDeviceId()
    {
        if (!openModbus()) {
            QTest::qFail("the Modbus page did not open", __FILE__, __LINE__);
            return -1;
        }
        const int held = storedDeviceId();
        const int typed = held == 7 ? 8 : 7;
        if (deviceIdField()->property("value").toInt() != held) {
            QTest::qFail("the page does not show the server's device id", __FILE__, __LINE__);
            return -1;
        }
        // The settings page slides its screens in: the click waits for the field to stand still.
        if (!m_site->stillCentre([&] { return deviceIdField(); })) {
            QTest::qFail("the device id field did not stand still", __FILE__, __LINE__);
            return -1;
        }
        if (!typeInto(*m_site, deviceIdField(), QString::number(typed)) || !m_site->pressKey(Qt::Key_Tab))
            return -1;
        if (!QTest::qWaitFor([&] { return serverScreen()->property("hasUnsavedEdits").toBool(); },
                             GuiSite::WaitMs)) {
            m_site->screenshot(u"unsaved-no-edit"_s);
            QTest::qFail(qPrintable(u"the typed device id is no edit of the page: the field shows \"%1\" (%2), the map holds %3"_s
                                            .arg(deviceIdField()->property("text").toString())
                                            .arg(deviceIdField()->property("value").toInt())
                                            .arg(m_site->evaluate(u"ModbusMappingListModel.deviceId"_s, modbusPage()).toInt())),
                         __FILE__, __LINE__);
            return -1;
        }
        return typed;
    }
    // The settings page's tab underline stands under the tab of that object name, once its
    // move has ended; a failure says where it stands.
    bool underlineUnder(int index, const QString &tabName)
    {
        QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
        QQuickItem *tab = m_site->item(tabName);
        auto *list = tabs ? tabs->property("contentItem").value<QQuickItem *>() : nullptr;
        auto *underline = list ? list->property("highlightItem").value<QQuickItem *>() : nullptr;
        if (!tab || !underline) {
            QTest::qFail("the settings page's tabs have no underline", __FILE__, __LINE__);
            return false;
        }
        // The list the underline follows names the tab at once; its move then takes a moment.
        const auto under = [&] {
            if (list->property("currentIndex").toInt() != index)
                return false;
            const QRectF line = underline->mapRectToScene(
                    QRectF(0, 0, underline->width(), underline->height()));
            const QRectF box = tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height()));
            return qAbs(line.left() - box.left()) < 1 && qAbs(line.width() - box.width()) < 1;
        };
        if (QTest::qWaitFor(under, GuiSite::WaitMs))
            return true;
        QTest::qFail(qPrintable(u"the underline follows tab %1 and stands at x %2, the tab %3 at x %4"_s
                                        .arg(list->property("currentIndex").toInt())
                                        .arg(underline->mapToScene({0, 0}).x())
                                        .arg(tabName)
                                        .arg(tab->mapToScene({0, 0}).x())),
                     __FILE__, __LINE__);
        return false;
    }
    // Leaves the Modbus page's edits behind for another tab of the screen, for good.
    bool dropModbusEdits()
    {
        if (!m_site->clickWhenStill([&] { return m_site->item(u"settingsTab 1"_s); },
                                    [&] { return asked(serverScreen()); }))
            return false;
        return answer(serverScreen(), "discardButton")
                && QTest::qWaitFor([&] { return serverScreen()->property("currentIndex").toInt() == 1; },
                                   GuiSite::WaitMs);
    }

    std::unique_ptr<GuiSite> m_site;
};

void tst_UnsavedEditsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
}

void tst_UnsavedEditsOnSite::settingsLeftWithEditsAsks_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("button");
    QTest::addRow("another tab, stay") << u"screen tab"_s << QByteArray("stayButton");
    QTest::addRow("another tab, discard") << u"screen tab"_s << QByteArray("discardButton");
    QTest::addRow("another tab, save") << u"screen tab"_s << QByteArray("saveButton");
    QTest::addRow("settings tab, discard") << u"page tab"_s << QByteArray("discardButton");
    QTest::addRow("settings tab, stay") << u"page tab"_s << QByteArray("stayButton");
    QTest::addRow("side bar, stay") << u"side bar"_s << QByteArray("stayButton");
    QTest::addRow("side bar, discard") << u"side bar"_s << QByteArray("discardButton");
    QTest::addRow("side bar, save") << u"side bar"_s << QByteArray("saveButton");
    QTest::addRow("exit button, stay") << u"exit"_s << QByteArray("stayButton");
    // The platform's Back key, which the window takes to the desktop.
    QTest::addRow("Back, stay") << u"back"_s << QByteArray("stayButton");
    QTest::addRow("Back, discard") << u"back"_s << QByteArray("discardButton");
}

// A device id typed on the Modbus page of the server's settings, then the page left by one
// way: the question comes first, and the answer decides what the server and the page hold.
void tst_UnsavedEditsOnSite::settingsLeftWithEditsAsks()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, button);
    const int held = storedDeviceId();
    const int typed = typeDeviceId();
    QVERIFY(typed >= 0);
    QQuickItem *screen = serverScreen();
    QQuickItem *field = deviceIdField();
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);

    // The way out, until the question shows.
    const auto shows = [&] { return asked(screen); };
    if (path == u"screen tab"_s) {
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"settingsTab 1"_s); }, shows));
    } else if (path == u"page tab"_s) {
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"settingsTab_client"_s); }, shows));
    } else if (path == u"side bar"_s) {
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"sidebarEntry_desktop"_s); }, shows));
    } else if (path == u"back"_s) {
        QVERIFY(m_site->pressKey(Qt::Key_Back));
        QVERIFY2(QTest::qWaitFor(shows, GuiSite::WaitMs),
                 qPrintable(u"Back asked nothing; the page shown is \"%1\""_s
                                    .arg(m_site->evaluate(u"nav.currentLink"_s).toString())));
    } else if (path == u"exit"_s) {
        QObject *confirmation = m_site->object(u"confirmationDialog"_s);
        QVERIFY(confirmation);
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"exitButton"_s); },
                                       [&] { return confirmation->property("opened").toBool(); }));
        QCOMPARE(m_site->text(u"confirmationText"_s), u"Выйти из программы?"_s);
        QVERIFY(m_site->click(confirmation->property("positiveButton").value<QQuickItem *>()));
        QVERIFY(QTest::qWaitFor(shows, GuiSite::WaitMs));
    }
    QCOMPARE(question(screen)->property("text").toString(),
             u"Изменения на странице «Modbus TCP» не сохранены. Сохранить их?"_s);
    // The settings page's underline stays under the tab shown while the question waits.
    if (path == u"page tab"_s)
        QVERIFY(underlineUnder(1, u"settingsTab_server"_s));
    if (path == u"side bar"_s && button == "stayButton") {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"settings-unsaved-question"_s).isEmpty());
    }
    QVERIFY(answer(screen, button));

    if (button == "stayButton") {
        QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
        QCOMPARE(settingsPage()->property("shownTab").toInt(), 1);
        QCOMPARE(m_site->item(u"settingsTabs"_s)->property("currentIndex").toInt(), 1);
        QVERIFY(underlineUnder(1, u"settingsTab_server"_s));
        if (path == u"page tab"_s)
            QVERIFY(!m_site->screenshot(u"settings-tab-stayed"_s).isEmpty());
        QCOMPARE(screen->property("currentIndex").toInt(), 5);
        QCOMPARE(deviceIdField(), field);
        QCOMPARE(field->property("value").toInt(), typed);
        QVERIFY(screen->property("hasUnsavedEdits").toBool());
        QCOMPARE(quits.count(), 0);
        QCOMPARE(storedDeviceId(), held);
        QVERIFY(dropModbusEdits());
        QCOMPARE(storedDeviceId(), held);
        return;
    }

    // The way out taken.
    if (path == u"screen tab"_s)
        QTRY_COMPARE_WITH_TIMEOUT(screen->property("currentIndex").toInt(), 1, GuiSite::WaitMs);
    else if (path == u"page tab"_s)
        QTRY_COMPARE_WITH_TIMEOUT(settingsPage()->property("shownTab").toInt(), 2, GuiSite::WaitMs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s,
                                  GuiSite::WaitMs);
    if (button == "saveButton") {
        QTRY_COMPARE_WITH_TIMEOUT(storedDeviceId(), typed, GuiSite::WaitMs);
        return;
    }
    QCOMPARE(storedDeviceId(), held);
    // Back on the page: the server's value, and no edit.
    QVERIFY(openModbus());
    QTRY_COMPARE_WITH_TIMEOUT(deviceIdField()->property("value").toInt(), held, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!serverScreen()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QCOMPARE(storedDeviceId(), held);
}

// The client's administrative exit stands on the page whose box brings it: ticked and not saved,
// that box is an edit the exit asks about as the side bar's exit does.
void tst_UnsavedEditsOnSite::administrativeExitAsks()
{
    QVERIFY(openSettingsTab(2, u"settingsTab_client"_s));
    QQuickItem *screen = m_site->item(u"clientSettingsEditor"_s);
    QVERIFY(screen);
    if (screen->property("currentIndex").toInt() != 0)
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"clientSettingsRow 0"_s); },
                                       [&] { return m_site->item(u"clientHideExit"_s) != nullptr; }));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"clientHideExit"_s), GuiSite::WaitMs);
    QQuickItem *box = m_site->item(u"clientHideExit"_s);
    QVERIFY(!box->property("checked").toBool());
    QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"clientHideExit"_s); },
                                   [&] { return screen->property("hasUnsavedEdits").toBool(); }));
    QSignalSpy quits(m_site->shell().engine(), &QQmlEngine::quit);
    QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"clientAdministrativeExit"_s); },
                                   [&] { return asked(screen) || quits.count() > 0; }));
    QCOMPARE(quits.count(), 0);
    QVERIFY(asked(screen));
    QVERIFY(answer(screen, "stayButton"));
    QCOMPARE(quits.count(), 0);
    QVERIFY(box->property("checked").toBool());
    // The box ticked back leaves nothing to ask about.
    QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"clientHideExit"_s); },
                                   [&] { return !screen->property("hasUnsavedEdits").toBool(); }));
}

// The connection lost while the Modbus page holds a typed device id: the settings page stays
// on the server's tab under the loading page, the window's close asks about the edit, and
// once the server is back the page is shown again with the edit, which the server does not
// hold until it is saved.
void tst_UnsavedEditsOnSite::lostConnectionKeepsTheTabWithItsEdits()
{
    const int held = storedDeviceId();
    const int typed = typeDeviceId();
    QVERIFY(typed >= 0);
    QQuickItem *screen = serverScreen();
    const QPointer<QQuickItem> field = deviceIdField();
    QPointer<QQuickItem> page = settingsPage();

    ServerOutage outage(*m_site);
    QVERIFY(outage.lost());
    QVERIFY(QTest::qWaitFor([this] { return m_site->evaluate(u"nav.currentLink"_s).toString() == u"loading"_s; },
                            GuiSite::WaitMs));
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(page);
    QCOMPARE(page->property("shownTab").toInt(), 1);
    QVERIFY(page->property("hasUnsavedEdits").toBool());

    // The window's close asks about the edit; staying keeps the window.
    QCloseEvent close;
    QCoreApplication::sendEvent(m_site->window(), &close);
    QVERIFY(!close.isAccepted());
    QVERIFY2(QTest::qWaitFor([&] { return asked(screen); }, GuiSite::WaitMs), "the close asked nothing");
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"settings-unsaved-lost-connection-question"_s).isEmpty());
    QVERIFY(answer(screen, "stayButton"));
    QVERIFY(m_site->window()->isVisible());

    QVERIFY(outage.restore());
    QVERIFY(QTest::qWaitFor([this] { return m_site->evaluate(u"nav.currentLink"_s).toString() == u"settings"_s; },
                            GuiSite::WaitMs));
    QVERIFY(m_site->waitUntilSettled());
    QCOMPARE(settingsPage()->property("shownTab").toInt(), 1);
    QCOMPARE(screen->property("currentIndex").toInt(), 5);
    QVERIFY(field);
    QCOMPARE(deviceIdField(), field.data());
    QCOMPARE(field->property("value").toInt(), typed);
    QVERIFY(screen->property("hasUnsavedEdits").toBool());
    QCOMPARE(storedDeviceId(), held);
    QVERIFY(dropModbusEdits());
    QCOMPARE(storedDeviceId(), held);
}

void tst_UnsavedEditsOnSite::editorSearchLeavesWithEditsAsks_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QByteArray>("button");
    QTest::addRow("schedule, stay") << u"schedule"_s << QByteArray("stayButton");
    QTest::addRow("schedule, discard") << u"schedule"_s << QByteArray("discardButton");
    QTest::addRow("schedule, save") << u"schedule"_s << QByteArray("saveButton");
    QTest::addRow("blueprint, stay") << u"blueprint"_s << QByteArray("stayButton");
    QTest::addRow("blueprint, discard") << u"blueprint"_s << QByteArray("discardButton");
    QTest::addRow("blueprint, save") << u"blueprint"_s << QByteArray("saveButton");
}

// A schedule renamed, or a blueprint's number typed, and then a search typed that no longer
// finds it: the question comes before the list hides it. Staying puts the former search
// back with the edit shown; discarding and saving let the search hide it, the server's record
// as it was or as edited.
void tst_UnsavedEditsOnSite::editorSearchLeavesWithEditsAsks()
{
    QFETCH(QString, editor);
    QFETCH(QByteArray, button);
    const bool schedule = editor == u"schedule"_s;
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const QString name = (schedule ? u"Поиск расписания "_s : u"Поиск схемы "_s) + tag;
    QVERIFY(openSettingsTab(schedule ? 0 : 3, schedule ? u"settingsTab_schedules"_s
                                                       : u"settingsTab_blueprints"_s));
    QQuickItem *screen = m_site->item(schedule ? u"schedulesEditor"_s : u"blueprintsEditor"_s);
    QVERIFY(screen);
    QQuickItem *search = screen->property("searchField").value<QQuickItem *>();
    QVERIFY(search);
    // The record to edit, made as a person makes it, then found by its name.
    const auto current = [&]() -> QQuickItem * { return screen->property("currentItem").value<QQuickItem *>(); };
    const auto shownName = [&]() -> QString {
        QQuickItem *item = current();
        if (!item)
            return {};
        return schedule ? item->property("weekEditor").value<QQuickItem *>()->property("shownName").toString()
                        : item->property("blueprintName").toString();
    };
    const auto shownUid = [&]() -> QString {
        QQuickItem *item = current();
        if (!item)
            return {};
        return schedule ? screen->property("followUid").toString() : item->property("blueprintUid").toString();
    };
    QVERIFY(typeInto(*m_site, search, QString()));
    QAbstractItemModel *rows = screen->property("sortModel").value<QAbstractItemModel *>();
    QVERIFY(rows);
    QSet<QString> known;
    for (int i = 0; i < rows->rowCount(); ++i)
        known.insert(rows->data(rows->index(i, 0), rows->roleNames().key("uid")).toString());
    // One click: the button follows the last row, and another click would add another record.
    QQuickItem *list = findIn(screen, u"editorList"_s);
    QVERIFY(list);
    QVERIFY(m_site->clickWhenStill(
            [&] {
                QMetaObject::invokeMethod(list, "positionViewAtEnd");
                return findIn(screen, schedule ? u"addScheduleButton"_s : u"addButton"_s);
            },
            [&] { return !shownUid().isEmpty() && !known.contains(shownUid()); }, 1, GuiSite::WaitMs));
    const QString uid = shownUid();
    QQuickItem *field = nullptr;
    const auto server = [&]() -> QString {
        if (schedule) {
            const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"schedule_days"_s);
            for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
                if (QUuid::fromString(entity.toMap().value(u"id"_s).toString()) == QUuid::fromString(uid))
                    return entity.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString();
            }
            return {};
        }
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"blueprints"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            if (QUuid::fromString(entity.toMap().value(u"id"_s).toString()) != QUuid::fromString(uid))
                continue;
            for (const QVariant &node : entity.toMap().value(u"attributes"_s).toMap().value(u"nodes"_s).toList()) {
                for (const QVariant &entry : node.toMap().value(u"properties"_s).toList()) {
                    if (entry.toMap().value(u"name"_s).toString() == u"value"_s)
                        return entry.toMap().value(u"value"_s).toMap().value(u"value"_s).toString();
                }
            }
        }
        return {};
    };
    QString held;
    QString typed;
    if (schedule) {
        const auto week = [&] { return current()->property("weekEditor").value<QQuickItem *>(); };
        // Named first, saved, then renamed: the rename is the edit. The new name moves the row,
        // whose editor is made anew there.
        QVERIFY(typeInto(*m_site, week()->property("dayNameField").value<QQuickItem *>(), name));
        QVERIFY(m_site->click(findIn(current(), u"saveFab"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(server(), name, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownName(), name, GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!week()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        field = week()->property("dayNameField").value<QQuickItem *>();
        held = name;
        typed = u"Другое имя "_s + tag;
        QVERIFY(typeInto(*m_site, field, typed));
    } else {
        QQuickItem *display = current()->property("blueprintDisplay").value<QQuickItem *>();
        QObject *nodes = display->property("blueprintModel").value<QObject *>();
        const auto tileOf = [&](QQuickItem *canvas) {
            QVariant tile;
            QMetaObject::invokeMethod(canvas, "tileAt", Q_RETURN_ARG(QVariant, tile), Q_ARG(QVariant, 0));
            return tile.value<QQuickItem *>();
        };
        QMetaObject::invokeMethod(nodes, "addNode", Q_ARG(QString, u"property_control/number"_s),
                                  Q_ARG(double, 64), Q_ARG(double, 64));
        QTRY_VERIFY_WITH_TIMEOUT(tileOf(display) != nullptr, GuiSite::WaitMs);
        QVERIFY(m_site->click(findIn(current(), u"saveFab"_s)));
        // The canvas goes with its dialog where the new name moves the row in the list.
        QPointer<QObject> saveDialog = display->property("saveDialog").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(saveDialog->property("opened").toBool(), GuiSite::WaitMs);
        QVERIFY(typeInto(*m_site, m_site->item(u"blueprintNameField"_s), name));
        QVERIFY(m_site->pressKey(Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT(!saveDialog || !saveDialog->property("visible").toBool(), GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!server().isEmpty(), GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownName(), name, GuiSite::WaitMs);
        display = current()->property("blueprintDisplay").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(!display->property("blueprintModel").value<QObject *>()->property("modified").toBool(),
                                 GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(tileOf(display) != nullptr, GuiSite::WaitMs);
        held = server();
        typed = u"42"_s;
        QVERIFY(m_site->waitForFrame());
        QQuickItem *shownTile = tileOf(current()->property("blueprintDisplay").value<QQuickItem *>());
        QQuickItem *rows = shownTile->property("fieldRepeater").value<QQuickItem *>();
        for (int i = 0; i < rows->property("count").toInt() && !field; ++i) {
            QVariant row;
            QMetaObject::invokeMethod(shownTile, "rowAt", Q_RETURN_ARG(QVariant, row), Q_ARG(QVariant, i));
            QQuickItem *fieldRow = row.value<QQuickItem *>();
            if (fieldRow && fieldRow->property("propertyName").toString() == u"value"_s)
                field = fieldRow->property("editor").value<QQuickItem *>()->property("item").value<QQuickItem *>();
        }
        QVERIFY(field);
        QVERIFY(typeInto(*m_site, field, typed));
        QVERIFY(m_site->pressKey(Qt::Key_Return));
    }
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QVERIFY(held != typed);

    // The search finds the record at first; one letter more and it does not.
    // The rows before it go, and the editor with its edit stays.
    const QPointer<QQuickItem> edited = current();
    QVERIFY(m_site->click(search));
    QVERIFY(m_site->typeText(u"Поиск"_s));
    QTRY_COMPARE_WITH_TIMEOUT(screen->property("filterString").toString(), u"Поиск"_s, GuiSite::WaitMs);
    QVERIFY(!asked(screen));
    QVERIFY(edited);
    QCOMPARE(current(), edited.data());
    QVERIFY(screen->property("hasUnsavedEdits").toBool());
    QVERIFY(m_site->typeText(u"Ж"_s));
    QTRY_VERIFY_WITH_TIMEOUT(asked(screen), GuiSite::WaitMs);
    QCOMPARE(screen->property("filterString").toString(), u"Поиск"_s);
    QCOMPARE(shownName(), name);
    if (button == "stayButton") {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(schedule ? u"schedules-search-unsaved-question"_s
                                             : u"blueprints-search-unsaved-question"_s)
                         .isEmpty());
    }
    QVERIFY(answer(screen, button));

    if (button == "stayButton") {
        QCOMPARE(search->property("text").toString(), u"Поиск"_s);
        QCOMPARE(screen->property("filterString").toString(), u"Поиск"_s);
        QCOMPARE(shownName(), name);
        QCOMPARE(field->property("text").toString(), typed);
        QVERIFY(screen->property("hasUnsavedEdits").toBool());
        QCOMPARE(server(), held);
        // Cleared, the search asks nothing and the edit stays; then dropped for the next row.
        QVERIFY(typeInto(*m_site, search, QString()));
        QVERIFY(!asked(screen));
        QVERIFY(typeInto(*m_site, search, u"ЖЖЖ"_s));
        QTRY_VERIFY_WITH_TIMEOUT(asked(screen), GuiSite::WaitMs);
        QVERIFY(answer(screen, "discardButton"));
        QVERIFY(typeInto(*m_site, search, QString()));
        QCOMPARE(server(), held);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(screen->property("filterString").toString(), u"ПоискЖ"_s, GuiSite::WaitMs);
    // The edited record is no longer the one shown.
    QTRY_VERIFY_WITH_TIMEOUT(shownName() != name, GuiSite::WaitMs);
    if (button == "saveButton")
        QTRY_COMPARE_WITH_TIMEOUT(server(), typed, GuiSite::WaitMs);
    else
        QCOMPARE(server(), held);
    QVERIFY(typeInto(*m_site, search, QString()));
}

// A case that closed the window leaves it open and active again, as the cases after it act
// in it: keys (the platform's Back) reach only an active window's shortcuts.
void tst_UnsavedEditsOnSite::cleanup()
{
    QQuickWindow *window = m_site->window();
    if (!window->isVisible()) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    if (!window->isActive()) {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window, GuiSite::WaitMs));
    }
}

void tst_UnsavedEditsOnSite::windowClosedWithEditsAsks_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addRow("stay") << QByteArray("stayButton");
    QTest::addRow("save") << QByteArray("saveButton");
    QTest::addRow("discard") << QByteArray("discardButton");
}

// The window closed, as its title bar's button closes it, with a device id typed on the Modbus
// page: the question first; staying keeps the window with the edit, saving sends it and
// closes, discarding closes with the server's value as it was.
void tst_UnsavedEditsOnSite::windowClosedWithEditsAsks()
{
    QFETCH(QByteArray, button);
    QQuickWindow *window = m_site->window();
    if (!window->isVisible()) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    const int held = storedDeviceId();
    const int typed = typeDeviceId();
    QVERIFY(typed >= 0);
    QQuickItem *screen = serverScreen();

    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(asked(screen), GuiSite::WaitMs);
    QVERIFY(answer(screen, button));

    if (button == "stayButton") {
        QVERIFY(m_site->waitForFrame());
        QVERIFY(window->isVisible());
        QCOMPARE(deviceIdField()->property("value").toInt(), typed);
        QCOMPARE(storedDeviceId(), held);
        QVERIFY(dropModbusEdits());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), GuiSite::WaitMs);
    if (button == "saveButton")
        QTRY_COMPARE_WITH_TIMEOUT(storedDeviceId(), typed, GuiSite::WaitMs);
    else
        QCOMPARE(storedDeviceId(), held);
}

TARVIK_GUI_TEST_MAIN(tst_UnsavedEditsOnSite)
#include "tst_unsavededitsonsite.moc"
