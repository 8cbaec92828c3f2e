// The shared controls in a window of the client on the demonstration site: the per-connection
// view settings across saved connections, the error popup on a refused request and on logged
// errors, the console evaluating in the window's context, the connection button and the
// language choice.
#include "guisite.h"

#include "app/client/languagecontroller.h"
#include "communicator/connectionslistmodel.h"
#include "model/devicedescriptor.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlProperty>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// Drives one live client window, joined to a demonstration server, through clicks, keys and
// property writes, and compares what the QML objects show with what the models, the server and the
// settings file hold. The cases share one site object, built once before them and kept to the end,
// so active connection, window size and logged errors carry over. Qt Test runs the slots in
// declaration order; a case that logs errors must therefore close the popup and leave the error
// list empty. Window objects are reached by property name, visible items by object name, and
// asynchronous effects are awaited with the QTRY macros.
class tst_ControlsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectionStorageFollowsTheConnection();
    void refusedRequestOpensTheErrorPopup();
    void errorPopupTitleAndBody_data();
    void errorPopupTitleAndBody();
    void errorPopupShowsTheNewestError();
    void consoleEvaluatesInTheWindow();
    void connectionButton();
    void languageSelectorAppliesTheChoice();

private:
    // Dereferences the site object, so it can be used only once initTestCase() has created it.
    ConnectionsListModel &connections() { return *m_site->shell().connectionsListModel(); }
    // The row of the saved connection of that name, -1 when there is none.
    int row(const QString &name);
    // Reads the connections model afresh on each call, so a comparison sees what is stored for the
    // connection and not what the settings object currently shows. The name must belong to a saved
    // connection, since row() gives -1 otherwise.
    QVariantMap savedStorage(const QString &name);
    QObject *storage() const { return windowMember("connectionStorage"); }
    // A name the window does not have gives an invalid QVariant and so a null pointer, not an
    // error. Callers that go on to use the object check it with QVERIFY first.
    QObject *windowMember(const char *name) const
    {
        return m_site->window()->property(name).value<QObject *>();
    }
    // A refusal of the server, sent through the client's communicator: removing a device
    // that does not exist.
    void removeUnknownDevice(const QUuid &uid)
    {
        // Only the uid is filled in; it is all that tells this device from others here.
        Model::DeviceDescriptor device;
        device.uid = uid;
        m_site->communicator().removeDevices({device});
    }
    int errorCount() const
    {
        // The window's "errors" object has to be an item model as well as offer lastError and
        // haveUnread: the cast result is used at once.
        return qobject_cast<QAbstractItemModel *>(windowMember("errors"))->rowCount();
    }

    std::unique_ptr<GuiSite> m_site;
};

// Linear scan that returns the first match, so two connections of the same name would both resolve
// to the upper one.
int tst_ControlsOnSite::row(const QString &name)
{
    for (int i = 0; i < connections().rowCount(); ++i) {
        if (connections().data(connections().index(i), ConnectionsListModel::NameRole) == name)
            return i;
    }
    return -1;
}

QVariantMap tst_ControlsOnSite::savedStorage(const QString &name)
{
    return connections()
            .data(connections().index(row(name)), ConnectionsListModel::StorageRole)
            .toMap();
}

// Qt Test runs this before the cases, and a failed check here keeps them from running. The
// connection is awaited before the test's QML is loaded, and storage() is checked last because it
// is a property of that loaded window.
void tst_ControlsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/ControlsSite.qml"_s)));
    QVERIFY(storage());
}

void tst_ControlsOnSite::connectionStorageFollowsTheConnection()
{
    // Both reach the demonstration server; B starts with a storage of its own.
    const QString address = m_site->address();
    // Both connections share address and user, so a difference seen after switching can come only
    // from their stored settings.
    QVERIFY(connections().add(u"A"_s, address, u"admin"_s, u"rpjda"_s));
    QVERIFY(connections().add(u"B"_s, address, u"admin"_s, u"rpjda"_s,
                              QVariantMap{{u"view3DEnabled"_s, true}, {u"foreign"_s, u"kept"_s}}));

    // The same object is kept through all three switches: its values must change in place, as QML
    // bindings to it would need.
    QObject *settings = storage();
    // Compared as a whole map below, so a setting added to or dropped from the stored defaults
    // fails here until this list is changed too.
    const QVariantMap defaults{{u"view3DEnabled"_s, false},    {u"shopUid"_s, u""_s},
                               {u"shopScale"_s, 1.0},          {u"shopContentX"_s, 0.0},
                               {u"shopContentY"_s, 0.0},       {u"shopZoomLocked"_s, false},
                               {u"backupFolder"_s, u""_s},     {u"view3DZonesCollapsed"_s, true},
                               {u"desktopEnabled"_s, true},    {u"slidersEnabled"_s, true},
                               {u"statisticsEnabled"_s, true}};

    // A fresh connection gets every default, stored into it on the switch.
    connections().activate(row(u"A"_s));
    QVERIFY(m_site->waitConnected());
    QCOMPARE(savedStorage(u"A"_s), defaults);
    // The storage keys double as the property names of the settings object; the loop proves that
    // each default reached both sides.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        QCOMPARE(settings->property(qPrintable(it.key())), it.value());

    const QString shopUid = u"{6f1c2a4e-0d3b-4b7a-9a51-2c8e5f0b7d11}"_s;
    // setProperty() returns true only for a declared property. For an unknown name it would create
    // a dynamic one and return false, so QVERIFY also catches a renamed setting.
    QVERIFY(settings->setProperty("shopUid", shopUid));
    QVERIFY(settings->setProperty("shopScale", 2.5));
    QVERIFY(settings->setProperty("shopZoomLocked", true));
    QVERIFY(settings->setProperty("desktopEnabled", false));
    // Read without a wait: a changed setting must be in the connection's storage as soon as the
    // property write returns.
    QCOMPARE(savedStorage(u"A"_s).value(u"shopUid"_s), shopUid);
    QCOMPARE(savedStorage(u"A"_s).value(u"shopScale"_s), 2.5);

    // B: its own 3D choice at once, defaults for the rest, its undeclared key untouched.
    connections().activate(row(u"B"_s));
    // No waitConnected() stands between the switch and these checks, so the settings have to
    // follow the activation itself, not the later login.
    QCOMPARE(settings->property("view3DEnabled"), true);
    QCOMPARE(settings->property("shopUid"), u""_s);
    QCOMPARE(settings->property("shopScale"), 1.0);
    QCOMPARE(settings->property("shopZoomLocked"), false);
    QCOMPARE(settings->property("desktopEnabled"), true);
    QCOMPARE(savedStorage(u"B"_s).value(u"foreign"_s), u"kept"_s);
    QVERIFY(!QQmlProperty(settings, u"foreign"_s).isValid());
    // B was saved without a scale, so finding 1.0 here shows that missing defaults are written
    // into a storage that already had content.
    QCOMPARE(savedStorage(u"B"_s).value(u"shopScale"_s), 1.0);

    // Back to A: its choices return, B's do not follow.
    connections().activate(row(u"A"_s));
    QVERIFY(m_site->waitConnected());
    QCOMPARE(settings->property("shopUid"), shopUid);
    QCOMPARE(settings->property("shopScale"), 2.5);
    QCOMPARE(settings->property("shopZoomLocked"), true);
    QCOMPARE(settings->property("desktopEnabled"), false);
    QCOMPARE(settings->property("view3DEnabled"), false);
    // A's shop uid must not have been written into B while the shared settings object changed from
    // one connection to the other.
    QCOMPARE(savedStorage(u"B"_s).value(u"shopUid"_s), u""_s);
}

void tst_ControlsOnSite::refusedRequestOpensTheErrorPopup()
{
    QObject *popup = windowMember("errorPopup");
    QObject *errors = windowMember("errors");
    QVERIFY(popup && errors);
    // Nothing before this case may have been refused: the popup would name it.
    const QString before = QString::fromUtf8(
            QJsonDocument::fromVariant(errors->property("lastError")).toJson(QJsonDocument::Compact));
    // The last error is passed as the failure message, so a popup left over from an earlier case
    // shows what caused it.
    QVERIFY2(!popup->property("visible").toBool(), qPrintable(before));
    QVERIFY2(!errors->property("haveUnread").toBool(), qPrintable(before));

    // What the server itself answers to the refused removal.
    const QUuid unknown = QUuid::createUuid();
    // The expected texts are taken from the server by a direct request, not written into the test.
    // The freshly made uid matches no device, and the same uid is then refused through the client,
    // so both answers concern the same removal.
    const std::optional<QVariantMap> reply
            = m_site->api(u"DELETE"_s, u"devices/"_s + unknown.toString(QUuid::WithoutBraces));
    QVERIFY(reply);
    // An answer without errors gives an empty map here and so an empty title, which the check
    // below reports together with the whole reply.
    const QVariantMap serverError = reply->value(u"errors"_s).toList().value(0).toMap();
    const QString serverTitle = serverError.value(u"title"_s).toString();
    const QString serverDetail = serverError.value(u"detail"_s).toString();
    QVERIFY2(!serverTitle.isEmpty(), qPrintable(QJsonDocument::fromVariant(*reply).toJson()));

    removeUnknownDevice(unknown);
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(errors->property("lastError").toMap().value(u"title"_s), serverTitle);
    // Without a detail the server's title moves into the body and the popup's own title stays
    // empty; with one, title and detail keep their places. The data rows of
    // errorPopupTitleAndBody() cover both forms whatever this server sends.
    if (serverDetail.isEmpty()) {
        QCOMPARE(popup->property("title").toString(), QString());
        QCOMPARE(m_site->text(u"errorPopupText"_s), serverTitle);
    } else {
        QCOMPARE(popup->property("title").toString(), serverTitle);
        QCOMPARE(m_site->text(u"errorPopupText"_s), serverDetail);
    }
    QVERIFY(!m_site->screenshot(u"error-popup"_s).isEmpty());

    // The operator closes it with its button: everything collected is read.
    QQuickItem *ok = m_site->item(u"errorPopupOk"_s);
    QVERIFY(ok);
    m_site->click(ok);
    // Waits for the popup to be gone before looking at the list, because closing is what marks the
    // errors read and removes them.
    QTRY_VERIFY(!popup->property("visible").toBool());
    QVERIFY(!errors->property("haveUnread").toBool());
    QCOMPARE(errorCount(), 0);

    // The same refusal again opens it again; Escape closes it like the button.
    removeUnknownDevice(unknown);
    // The first refusal has been read and removed, so an equal one must count as new and not be
    // swallowed as a repeat.
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(errorCount(), 0);
}

void tst_ControlsOnSite::errorPopupTitleAndBody_data()
{
    // "detail" is what gets logged; "title" and "body" are what the popup must then show. The
    // logged title is the same in all rows.
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    QTest::addRow("with detail") << u"Адрес 12 уже занят"_s << u"Ошибка сохранения"_s
                                 << u"Адрес 12 уже занят"_s;
    QTest::addRow("without detail") << QString() << QString() << u"Ошибка сохранения"_s;
    // Shown as written, never as markup.
    QTest::addRow("markup in detail") << u"<b>zone</b>"_s << u"Ошибка сохранения"_s
                                      << u"<b>zone</b>"_s;
}

void tst_ControlsOnSite::errorPopupTitleAndBody()
{
    QFETCH(QString, detail);
    QFETCH(QString, title);
    QFETCH(QString, body);

    QObject *popup = windowMember("errorPopup");
    QObject *errors = windowMember("errors");
    // invokeMethod() picks the method by the number and types of its arguments, so the row without
    // detail has to make a two-argument call; passing an empty third string would test something
    // else.
    if (detail.isEmpty())
        QMetaObject::invokeMethod(errors, "logError", Q_ARG(QString, u"save_error"_s),
                                  Q_ARG(QString, u"Ошибка сохранения"_s));
    else
        QMetaObject::invokeMethod(errors, "logError", Q_ARG(QString, u"save_error"_s),
                                  Q_ARG(QString, u"Ошибка сохранения"_s), Q_ARG(QString, detail));
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(popup->property("title").toString(), title);
    QQuickItem *text = m_site->item(u"errorPopupText"_s);
    QCOMPARE(text->property("text").toString(), body);
    // Plain text is what keeps the markup row literal: with a rich format "<b>zone</b>" would be
    // drawn as a bold "zone".
    QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(text->property("maximumLineCount").toInt(), 30);
    // Centred in the window, within its margins.
    const QQuickItem *content = m_site->window()->contentItem();
    const QRectF frame(popup->property("x").toReal(), popup->property("y").toReal(),
                       popup->property("width").toReal(), popup->property("height").toReal());
    QVERIFY(frame.width() >= 440 && frame.width() <= content->width());
    // One pixel of tolerance allows for rounding: in a window 1001 wide, a popup 440 wide belongs
    // at x 280.5; placed at 281 its centre is 501 against 500.5.
    QVERIFY(qAbs(frame.center().x() - m_site->window()->width() / 2.0) <= 1);
    // Closing also clears the error, which the next data row needs in order to start with a closed
    // popup and an empty list.
    m_site->click(m_site->item(u"errorPopupOk"_s));
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(errorCount(), 0);
}

void tst_ControlsOnSite::errorPopupShowsTheNewestError()
{
    QObject *popup = windowMember("errorPopup");
    QObject *errors = windowMember("errors");
    // Both errors are logged before the test waits for anything, so the popup has to cope with a
    // second error arriving while it is still opening.
    QMetaObject::invokeMethod(errors, "logError", Q_ARG(QString, u"first"_s),
                              Q_ARG(QString, u"Первая ошибка"_s));
    QMetaObject::invokeMethod(errors, "logError", Q_ARG(QString, u"second"_s),
                              Q_ARG(QString, u"Вторая ошибка"_s));
    QTRY_VERIFY(popup->property("opened").toBool());
    QCOMPARE(m_site->text(u"errorPopupText"_s), u"Вторая ошибка"_s);
    // Only the newest error is shown, yet the older one stays in the list until the popup is
    // closed.
    QCOMPARE(errorCount(), 2);
    // One closing reads both.
    m_site->click(m_site->item(u"errorPopupOk"_s));
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(errorCount(), 0);
    QVERIFY(!errors->property("haveUnread").toBool());
}

void tst_ControlsOnSite::consoleEvaluatesInTheWindow()
{
    QQuickItem *input = m_site->item(u"consoleInput"_s);
    QVERIFY(input);
    // Typed keys go to the item with active focus, so the focus is awaited before anything is
    // typed.
    m_site->click(input);
    QTRY_VERIFY(input->hasActiveFocus());
    QAbstractItemModel *entries
            = qobject_cast<QAbstractItemModel *>(m_site->item(u"consoleList"_s)->property("model")
                                                         .value<QObject *>());
    QVERIFY(entries);
    // Stays attached until the case ends and turns any breach of the item model rules, for
    // instance while console entries are inserted, into a test failure.
    QAbstractItemModelTester tester(entries, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QHash<int, QByteArray> roles = entries->roleNames();
    // Role numbers are looked up by name, so the test does not depend on how the model numbers
    // them.
    const int entryRole = roles.key("entry");
    const int typeRole = roles.key("type");
    // Searches from the end because entries of earlier inputs stay in the list. Gives an empty
    // string while there is no entry of that type, which lets the QTRY macros keep polling.
    const auto lastOfType = [&](const QString &type) {
        for (int row = entries->rowCount() - 1; row >= 0; --row) {
            if (entries->index(row, 0).data(typeRole) == type)
                return entries->index(row, 0).data(entryRole).toString();
        }
        return QString();
    };

    // The window is the scope: its properties and ids are reachable.
    m_site->typeText(u"mainWindow.title + \" \" + connectionsDrawer.objectName"_s);
    m_site->pressKey(Qt::Key_Return);
    // "controls" is the window's title and "connectionsDrawer" the drawer's object name, joined by
    // the typed space.
    QTRY_COMPARE(lastOfType(u"result"_s), u"controls connectionsDrawer"_s);
    QCOMPARE(lastOfType(u"user"_s),
             u"mainWindow.title + &quot; &quot; + connectionsDrawer.objectName"_s);
    QCOMPARE(input->property("text").toString(), QString());

    // Markup typed is logged escaped, so the rich-text entry shows it as typed.
    m_site->typeText(u"\"<b>x</b>\""_s);
    m_site->pressKey(Qt::Key_Return);
    QTRY_COMPARE(lastOfType(u"result"_s), u"&lt;b&gt;x&lt;/b&gt;"_s);

    // An error: the input, an undefined result, then the warning with the error's text.
    m_site->typeText(u"noSuchName.value"_s);
    m_site->pressKey(Qt::Key_Return);
    // The warning is the last of the three entries, so once it is there the result can be compared
    // without waiting. The result before it was the escaped markup, so "undefined" cannot be a
    // leftover.
    QTRY_VERIFY(lastOfType(u"warning"_s).contains(u"noSuchName"_s));
    QCOMPARE(lastOfType(u"result"_s), u"undefined"_s);

    // Up brings back the inputs, newest first.
    m_site->pressKey(Qt::Key_Up);
    QCOMPARE(input->property("text").toString(), u"noSuchName.value"_s);
    m_site->pressKey(Qt::Key_Up);
    QCOMPARE(input->property("text").toString(), u"\"<b>x</b>\""_s);
    // The first Down after going up shows the same input once more. With inputs 1, 2, 3 the keys
    // Up, Up, Down, Down, Down show 3, 2, 2, 3 and then an empty field.
    m_site->pressKey(Qt::Key_Down);
    QCOMPARE(input->property("text").toString(), u"\"<b>x</b>\""_s);
    m_site->pressKey(Qt::Key_Down);
    QCOMPARE(input->property("text").toString(), u"noSuchName.value"_s);
    m_site->pressKey(Qt::Key_Down);
    QCOMPARE(input->property("text").toString(), QString());

    // The list follows its end while the operator leaves it there.
    QQuickItem *list = m_site->item(u"consoleList"_s);
    QTRY_VERIFY(list->property("atYEnd").toBool());
    QVERIFY(!m_site->screenshot(u"application-console"_s).isEmpty());
}

void tst_ControlsOnSite::connectionButton()
{
    QQuickItem *button = m_site->item(u"connectionDisplayButton"_s);
    QVERIFY(button);
    QObject *drawer = nullptr;
    // Searched among all QObject children, not only the visual items. If several carried the name,
    // the last one found would be used.
    for (QObject *child : m_site->window()->findChildren<QObject *>(u"connectionsDrawer"_s))
        drawer = child;
    QVERIFY(drawer);

    // Compared with the model and not with a fixed name, since the active connection is whichever
    // one the earlier cases left.
    QCOMPARE(m_site->text(u"connectionDisplayName"_s), connections().currentConnectionName());
    // The server's clock, once the connected server's time is known.
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"connectionDisplayTime"_s)->isVisible(), GuiSite::WaitMs);
    // Only the form is checked, as the time itself varies: "2024-03-09 08:05" passes, while a
    // value with seconds fails at the closing anchor.
    QVERIFY(QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$"_s)
                    .match(m_site->text(u"connectionDisplayTime"_s))
                    .hasMatch());
    m_site->click(button);
    QCOMPARE(drawer->property("openedFrom").value<QObject *>(), button);

    // Hidden below 960 px of window content, shown from 960.
    for (const auto &[width, shown] : {std::pair{959, false}, {960, true}, {959, false}}) {
        // The third step goes back to 959 so that hiding is tested on shrinking as well, not just
        // as the state before the button was first shown.
        m_site->window()->resize(width, GuiSite::WindowSize.height());
        // A resize may reach the content item later than the call, so its width is awaited before
        // the visibility is read.
        QTRY_COMPARE(m_site->window()->contentItem()->width(), qreal(width));
        QCOMPARE(button->isVisible(), shown);
    }
    // The window is shared, so its usual size is restored for the case that follows.
    m_site->window()->resize(GuiSite::WindowSize);
    QTRY_VERIFY(button->isVisible());
}

void tst_ControlsOnSite::languageSelectorAppliesTheChoice()
{
    QObject *selector = windowMember("languageSelector");
    QVERIFY(selector);
    QQuickItem *field = m_site->item(u"languageField"_s);
    QVERIFY(field);
    QCOMPARE(selector->property("selectedLocale").toString(), u"ru_RU"_s);
    QCOMPARE(field->property("selectedText").toString(), u"Русский"_s);

    // The field sets the locale to apply; nothing is applied before accept().
    const auto choose = [&](int row) {
        m_site->click(field);
        QQuickItem *list = field->property("list").value<QQuickItem *>();
        // On failure a QTRY macro returns from the lambda only. The case then goes on, and the
        // locale checks after choose() fail as well.
        QTRY_VERIFY(list && list->isVisible() && list->height() > 0);
        QQuickItem *entry = nullptr;
        // The call itself succeeds even when it returns null, as it does while the list has not
        // created that row's item. The pointer is therefore tested too, and the call repeated
        // until there is an item to click.
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, entry),
                                              Q_ARG(int, row))
                    && entry);
        m_site->click(entry);
        // The list must be closed again before the next choose(), whose first click is meant to
        // open it.
        QTRY_VERIFY(!list->isVisible());
    };
    choose(1);
    QCOMPARE(selector->property("selectedLocale").toString(), u"en_GB"_s);
    QCOMPARE(field->property("selectedText").toString(), u"English"_s);
    // A second controller built on the same folder sees only what has been stored, and it still
    // reports Russian although English is selected in the field.
    QCOMPARE(LanguageController(m_site->shell().frontendFolder()).locale(), u"ru_RU"_s);
    choose(0);
    QCOMPARE(selector->property("selectedLocale").toString(), u"ru_RU"_s);

    // Ticked boxes are applied in list order, not in ticking order.
    for (const QString &layout : {u"pl_PL"_s, u"de_DE"_s, u"en_GB"_s})
        QVERIFY(m_site->item(u"layout_"_s + layout)->setProperty("checked", true));
    // Each box is labelled with the language's own name, whatever language the client is shown in.
    QCOMPARE(m_site->item(u"layout_de_DE"_s)->property("text").toString(), u"Deutsch"_s);
    QCOMPARE(m_site->item(u"layout_ru_RU"_s)->property("text").toString(), u"Русский"_s);
    QVERIFY(QMetaObject::invokeMethod(selector, "accept"));
    // The boxes were ticked as Polish, German, English; the stored order must be English, German,
    // Polish.
    const QStringList chosen{u"en_GB"_s, u"de_DE"_s, u"pl_PL"_s};
    QFile file(m_site->shell().frontendFolder().filePath(LanguageController::FileName.toString()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read from the file itself, so the check covers what accept() wrote and not what a controller
    // holds in memory. Unreadable JSON would give an empty object and fail the comparisons.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(stored.value(u"locale"_s).toString(), u"ru_RU"_s);
    QCOMPARE(stored.value(u"activeLayouts"_s).toVariant().toStringList(), chosen);

    // Opening again ticks the active layouts and unticks none.
    QVERIFY(m_site->item(u"layout_fi_FI"_s)->setProperty("checked", true));
    QVERIFY(m_site->item(u"layout_de_DE"_s)->setProperty("checked", false));
    // Emits the signal directly, without opening the selector. German is active but unticked and
    // must come back; Finnish is ticked but not stored and must stay; Russian is neither and stays
    // clear.
    QVERIFY(QMetaObject::invokeMethod(selector, "aboutToShow"));
    for (const QString &layout : {u"en_GB"_s, u"de_DE"_s, u"pl_PL"_s, u"fi_FI"_s})
        QVERIFY2(m_site->item(u"layout_"_s + layout)->property("checked").toBool(), qPrintable(layout));
    QVERIFY(!m_site->item(u"layout_ru_RU"_s)->property("checked").toBool());

    // No box ticked: an empty list, which switches the on-screen keyboard off.
    for (const QString &layout : {u"en_GB"_s, u"de_DE"_s, u"pl_PL"_s, u"fi_FI"_s})
        QVERIFY(m_site->item(u"layout_"_s + layout)->setProperty("checked", false));
    QVERIFY(QMetaObject::invokeMethod(selector, "accept"));
    // The first read left this file object at the end of the file; reopening it reads the newly
    // stored content from the start.
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(u"activeLayouts"_s).toArray().size(), 0);
}

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file, not in a header.
TARVIK_GUI_TEST_MAIN(tst_ControlsOnSite)

#include "tst_controlsonsite.moc"
