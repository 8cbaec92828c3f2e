// The bodies of the shared screen-test steps (see sitesteps.h).
#include "sitesteps.h"
#include "quickitems.h"

#include "app/client/embedded/embeddedbackendserver.h"
#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapiuserinfo.h"
#include "conversion/jsonapizone.h"
#include "model/button.h"
#include "model/shoppart.h"
#include "model/userinfo.h"
#include "model/zone.h"

#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// False, with a failure that says what did not happen, unless a failure of the step's own
// helpers already says why.
bool notDone(const QString &what)
{
    // Callers end with "return condition || notDone(...)", so the message is built just when the
    // condition is false. The first failure is kept because it names the real cause, where a later
    // one would tell of its consequence.
    if (!QTest::currentTestFailed())
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    return false;
}

// Whether a message of the window's snack bar stands over the item at this moment.
bool coveredByAMessage(GuiSite &site, const QQuickItem *item)
{
    // The popup is looked up anew at each call, so the check can stand inside a wait. A missing
    // popup, an item in another window and a popup not fully opened all count as "not covered".
    QObject *popup = site.object(u"snackbarPopup"_s);
    if (!popup || item->window() != site.window() || !popup->property("opened").toBool())
        return false;
    // The popup's own x and y are compared with scene coordinates below, which holds as long as
    // its parent lies at the window's origin.
    const QRectF message(popup->property("x").toReal(), popup->property("y").toReal(),
                         popup->property("width").toReal(), popup->property("height").toReal());
    // A partial overlap is enough: a message from y 700 to 748 covers an item from y 680 to 720,
    // though the item's upper part is free.
    return message.intersects(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
}

// The popups the window shows, by name, for a failure to say what stood in a click's way. Read
// from the item tree, not the window's QObject children: a popup declared in an item a view made
// (a loaded page, a list's row) is none of those.
QString shownPopups(GuiSite &site)
{
    QStringList names;
    // The walk calls itself, which a plain lambda held in an auto variable cannot do by name,
    // hence the std::function.
    const std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *item) {
        const QObject *popup = GuiSite::popupOf(item);
        if (popup && popup->property("visible").toBool())
            names << (popup->objectName().isEmpty() ? QString::fromLatin1(popup->metaObject()->className())
                                                    : popup->objectName());
        // The children are walked even when this item is hidden or is itself a popup, so nested
        // popups are named too.
        for (const QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(site.window()->contentItem());
    return names.isEmpty() ? u"none"_s : names.join(u", "_s);
}

// The items that a press at `scenePos` is offered to, in turn: the visible, enabled items there
// that take mouse buttons, last drawn first (clips aside), for a failure to say what stood in a
// click's way. An item that lets the press pass (the overlay without a modal popup) is one of
// them, and so is what lies below it.
void pressTakersAt(const QQuickItem *item, const QPointF &scenePos, QList<const QQuickItem *> &takers)
{
    // Visibility and enabled state are inherited in Qt Quick, so a hidden or disabled item rules
    // out its whole subtree, not just itself.
    if (!item->isVisible() || !item->isEnabled())
        return;
    QList<QQuickItem *> children = item->childItems();
    // Siblings are drawn by z, and in child order where z is equal, which the stable sort keeps.
    // Children A (z 0), B (z 1), C (z 0) become A, C, B, and the reverse walk below meets them as
    // B, C, A, topmost first.
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        pressTakersAt(*it, scenePos, takers);
    // The item is added after its children because they are drawn over it. contains() expects the
    // item's own coordinates, so the scene point is mapped for each item.
    if (item->acceptedMouseButtons() != Qt::NoButton && item->contains(item->mapFromScene(scenePos)))
        takers << item;
}

QString itemName(const QQuickItem *item)
{
    // A window may have no focus item at all, and the failure messages pass that null straight in.
    if (!item)
        return u"nothing"_s;
    return u"%1 \"%2\""_s.arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
}

} // namespace

bool showLink(GuiSite &site, const QString &link)
{
    // A failed check does not stop the test function that called the step. Each step that begins
    // so does nothing once the test has failed, and the report keeps the first cause.
    if (QTest::currentTestFailed())
        return false;
    // A stack still moving pages (the page a new connection chose) takes no other page:
    // Qt's stack drops it with a warning.
    if (!QTest::qWaitFor([&] { return !site.evaluate(u"mainWindow.pageStack.busy"_s).toBool(); },
                         GuiSite::WaitMs))
        return notDone(u"the page stack never stood still to show \"%1\""_s.arg(link));
    // The link is put between quotes in a script expression, so it must hold no quote or backslash
    // of its own.
    site.evaluate(u"nav.show(\"%1\")"_s.arg(link));
    // Both conditions are needed: the link tells which page was chosen, the stack at rest tells
    // that the page has stopped moving and can be clicked.
    const bool shown = QTest::qWaitFor(
            [&] {
                return site.evaluate(u"nav.currentLink"_s).toString() == link
                       && !site.evaluate(u"mainWindow.pageStack.busy"_s).toBool();
            },
            GuiSite::WaitMs);
    return shown || notDone(u"the page \"%1\" was not shown"_s.arg(link));
}

bool openPopupBy(GuiSite &site, const std::function<QQuickItem *()> &find, QObject *popup)
{
    if (QTest::currentTestFailed())
        return false;
    if (!popup)
        return notDone(u"there is no popup to open"_s);
    // The name is taken before the click, for the failure messages; a popup without an object name
    // is told by its class.
    const QString name = popup->objectName().isEmpty()
            ? QString::fromLatin1(popup->metaObject()->className())
            : popup->objectName();
    const auto opened = [popup] {
        // An object without an "opened" property gives an invalid QVariant, and its "visible" is
        // then the best sign there is. For one that has it, "opened" turns true after the enter
        // transition has ended.
        const QVariant done = popup->property("opened");
        return done.isValid() ? done.toBool() : popup->property("visible").toBool();
    };
    // Visibility proves that the click landed, since it changes as soon as the popup starts to
    // open. The end of its transition is awaited separately, which lets the two failures be told
    // apart.
    if (!site.clickWhenStill(find, [popup] { return popup->property("visible").toBool(); }))
        return notDone(u"the click did not open %1"_s.arg(name));
    if (!QTest::qWaitFor(opened, GuiSite::WaitMs))
        return notDone(u"%1 did not finish opening"_s.arg(name));
    // The extra frame lets the window draw the opened popup before the caller looks for items in
    // it.
    return site.waitForFrame() || notDone(u"no frame came after %1 opened"_s.arg(name));
}

bool chooseInEditor(GuiSite &site, QQuickItem *editor, const QString &text)
{
    if (QTest::currentTestFailed())
        return false;
    if (!editor)
        return notDone(u"there is no editor view to choose \"%1\" in"_s.arg(text));
    // The editor may rebuild its list while the step waits, so the list is held by a QPointer and
    // tested before each use in the lambdas and in the report.
    const QPointer<QQuickItem> list = editor->property("list").value<QQuickItem *>();
    if (!list)
        return notDone(u"%1 is no editor view"_s.arg(editor->objectName()));
    // These four are written by each look of "row" and read by "chosen" and by the failure report,
    // which therefore describes the last look. They must outlive the lambdas that hold them by
    // reference.
    int index = -1;
    bool moving = false;
    bool covered = false;
    QStringList rows;
    // Found anew at each look: the list's rows are made again whenever its model changes. A
    // list still moving takes a press to stop itself, not as a click on a row.
    const auto row = [&]() -> QQuickItem * {
        // Everything is cleared before the early returns, so a look that finds the list moving
        // leaves no index from an earlier look behind.
        index = -1;
        covered = false;
        rows.clear();
        moving = list && list->property("moving").toBool();
        if (moving)
            return nullptr;
        const int count = list ? list->property("count").toInt() : 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            // A view answers null for a row it has not made. Such a row adds an empty name to
            // "rows", which keeps the names in step with the row numbers, and it cannot be
            // matched.
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                      Q_ARG(int, i));
            const QString shown = item ? item->property("text").toString() : QString();
            rows << shown;
            if (item && shown == text) {
                // The index is kept even when a message covers the row, so the report can tell a
                // row that was covered from one that was not listed. With two rows of the same
                // text the first is taken.
                index = i;
                // A list longer than its view has the row made but out of sight: the click goes
                // where it is shown.
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 4));
                // A message over the row would take the click: the click waits for it to go.
                covered = coveredByAMessage(site, item);
                // Null makes this look count as "nothing to click yet", and the next look tests
                // the message again.
                return covered ? nullptr : item;
            }
        }
        return nullptr;
    };
    // The index must be a found row's: without the test for 0 or more, an empty editor whose
    // currentIndex is -1 would match the initial -1 and pass as chosen. The current item is asked
    // for as well, so the choice is made of a row that exists.
    const auto chosen = [&] {
        return index >= 0 && editor->property("currentIndex").toInt() == index
               && editor->property("currentItem").value<QObject *>();
    };
    if (!site.clickWhenStill(row, chosen)) {
        // The order of these tests matters. A moving list leaves "rows" empty and the index at -1,
        // which would otherwise read as "lists no such row"; a covered row has a valid index and
        // would otherwise read as a click that failed.
        if (moving)
            return notDone(u"%1 never stood still to choose \"%2\""_s.arg(editor->objectName(), text));
        if (covered)
            return notDone(u"a message stayed over \"%1\" in %2"_s.arg(text, editor->objectName()));
        if (index < 0)
            return notDone(u"%1 lists no \"%2\", only: %3"_s.arg(editor->objectName(), text,
                                                                    rows.join(u", "_s)));
        // From here on the row was found and free of messages, yet was not chosen. The rest
        // gathers what may have taken the press.
        QQuickItem *grabber = site.window()->mouseGrabberItem();
        QQuickItem *item = nullptr;
        // The row is asked for again by its index, because the item seen during the wait may have
        // been replaced since.
        if (list)
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                      Q_ARG(int, index));
        QStringList takers;
        if (item) {
            QList<const QQuickItem *> found;
            // The row's centre is probed in scene coordinates, starting at the window's content
            // item so that anything lying over the editor is found too.
            pressTakersAt(site.window()->contentItem(),
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)), found);
            // The four topmost takers are enough for the message. first() requires a length within
            // the list, hence the minimum: six found give four, two found give two.
            for (const QQuickItem *taker : std::as_const(found).first(std::min<qsizetype>(found.size(), 4)))
                takers << itemName(taker);
        }
        // "no row" means that the row had gone when the report was made, "nothing" that the row is
        // there but no item at its centre takes mouse buttons.
        const QString taker = item ? (takers.isEmpty() ? u"nothing"_s : takers.join(u" over "_s))
                                   : u"no row"_s;
        // What the window showed, beside the text.
        (void)site.screenshot(u"choose-in-editor-failed"_s);
        // The last texts go in through one arg() call with several arguments, which fills the
        // places in a single pass, so a percent sign with a digit in a row's name is not taken for
        // a place of the next text.
        return notDone(u"a click on \"%1\" did not choose it: row %2 of %3 is chosen (the list %4moving, "
                       "the mouse grabbed by %5, popups shown: %6, a press on the row offered to %7, "
                       "the editor %8)"_s
                               .arg(text)
                               .arg(editor->property("currentIndex").toInt())
                               .arg(rows.join(u", "_s), list && list->property("moving").toBool() ? QString() : u"not "_s,
                                    grabber ? QString::fromLatin1(grabber->metaObject()->className()) : u"nothing"_s,
                                    shownPopups(site), taker,
                                    editor->isEnabled() ? u"enabled"_s : u"disabled"_s));
    }
    return site.waitForFrame() || notDone(u"no frame came after \"%1\" was chosen"_s.arg(text));
}

// Waits for the message to leave by itself and does not close it. A message that opens after this
// returns can still cover the item, so the press should follow at once.
bool uncovered(GuiSite &site, QQuickItem *item)
{
    if (QTest::currentTestFailed())
        return false;
    if (!item)
        return notDone(u"there is no item to uncover"_s);
    // The messages stand in the main window only: a window of its own (a dialog's) has none.
    const bool clear = QTest::qWaitFor([&] { return !coveredByAMessage(site, item); }, GuiSite::WaitMs);
    return clear || notDone(u"a message stays over the item to press"_s);
}

bool typeInto(GuiSite &site, QQuickItem *field, const QString &text)
{
    if (QTest::currentTestFailed())
        return false;
    if (!field)
        return notDone(u"there is no field to type \"%1\" into"_s.arg(text));
    // The click may run handlers that destroy the field. The guard is tested before the raw
    // pointer is used again.
    const QPointer<QQuickItem> guard(field);
    // The field's own window: a dialog of a window of its own holds its keyboard there.
    const auto holder = [&]() -> QQuickItem * {
        // A field taken out of its scene has no window, which counts as nobody holding the
        // keyboard.
        return guard && field->window() ? field->window()->activeFocusItem() : nullptr;
    };
    const auto focused = [&] {
        const QQuickItem *item = holder();
        // A compound field gives the keyboard to an input item inside it, so a descendant with the
        // focus counts as the field having it.
        return item && (item == field || field->isAncestorOf(item));
    };
    // A message that opens between the look and the click (the next one of a queue) takes the
    // click, and the keys would go to whatever held the keyboard before: clicked again once
    // it has gone, as a person does.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!guard)
            return notDone(u"the field to type \"%1\" into was destroyed"_s.arg(text));
        if (!uncovered(site, field) || !site.click(field))
            return false;
        // One second for each try instead of the full wait, so that a click lost to a message is
        // soon repeated.
        if (QTest::qWaitFor(focused, 1000))
            break;
    }
    // Both ways out of the loop come here, the break and the third try running out, so the focus
    // is tested once more before any key is sent.
    if (!focused()) {
        const QQuickItem *item = holder();
        return notDone(u"clicks on the field to type \"%1\" into did not give it the keyboard: it went to %2 "
                       "(popups shown: %3)"_s
                               .arg(text,
                                    itemName(item),
                                    shownPopups(site)));
    }
    // Keys go to whatever holds the keyboard, which is why the focus is settled first. Select-all
    // and delete empty the field, so the text replaces what stood there instead of being added to
    // it; a key that fails stops the chain.
    return site.pressKey(Qt::Key_A, Qt::ControlModifier) && site.pressKey(Qt::Key_Delete)
           && site.typeText(text);
}

bool tabTo(GuiSite &site, QQuickItem *target, int presses)
{
    if (QTest::currentTestFailed())
        return false;
    if (!target)
        return notDone(u"there is no item to move the keyboard to"_s);
    const QPointer<QQuickItem> guard(target);
    QStringList visited;
    // Each turn presses first and looks afterwards. A target that already holds the keyboard is
    // therefore left by the first press, and it is reached again only if the tab chain comes round
    // within the given presses.
    for (int i = 0; i < presses; ++i) {
        if (!site.pressKey(Qt::Key_Tab))
            return false;
        // A change of focus can run handlers that remove the target, so the guard is read after
        // each press and before the target is touched.
        if (!guard)
            return notDone(u"the item to move the keyboard to was destroyed"_s);
        // For a focus scope this is true as well when an item inside it holds the keyboard.
        if (target->hasActiveFocus())
            return true;
        const QQuickItem *focused = site.window()->activeFocusItem();
        visited << (focused ? u"%1 \"%2\""_s.arg(QString::fromLatin1(focused->metaObject()->className()),
                                                 focused->objectName())
                            : u"nothing"_s);
    }
    // The first 20 stops are listed at most, enough to see the cycle: 50 presses on a chain of six
    // items would repeat the same names about eight times.
    return notDone(u"%1 Tab presses never reached %2; the keyboard went to: %3"_s
                           .arg(presses)
                           .arg(target->objectName(), visited.mid(0, 20).join(u", "_s)));
}

// A depth-first search that returns the first match, a parent before its children and earlier
// siblings before later ones. It ignores drawing order, so of two matches the one found need not
// be the one on top.
QQuickItem *shownItem(QQuickItem *root, const QString &objectName, const char *property,
                      const QVariant &value)
{
    // A hidden item ends the search of its branch, since nothing below it can be shown.
    if (!root || !root->isVisible())
        return nullptr;
    // An empty name matches any item and a null property asks for no value, so with an empty name,
    // "text" and "Open" the first visible item with that text is found, whatever it is called.
    if ((objectName.isEmpty() || root->objectName() == objectName)
        && (!property || root->property(property) == value))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = shownItem(child, objectName, property, value))
            return found;
    }
    return nullptr;
}

namespace AtServer {

// Reads the whole resource and picks the record out by its id. Ids are compared as QUuid, so
// braces or letter case in the server's text make no difference. No reply and no such record both
// give an empty map.
QVariantMap record(GuiSite &site, const QString &resource, const QUuid &id)
{
    const std::optional<QVariantMap> reply = site.api(u"GET"_s, resource);
    for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
        if (QUuid::fromString(entry.toMap().value(u"id"_s).toString()) == id)
            return entry.toMap().value(u"attributes"_s).toMap();
    }
    return {};
}

QVariant deviceState(GuiSite &site, const QUuid &device, const QString &property)
{
    const QVariantMap attributes = record(site, u"device_states"_s, device);
    const QVariantMap state = attributes.value(u"state"_s).toMap();
    // A property inside the nested "state" map goes before an attribute of the same name. With
    // attributes {name: "x", state: {on: true}}, "on" gives true and "name" falls through to "x";
    // a property in neither place gives an invalid QVariant.
    return state.contains(property) ? state.value(property) : attributes.value(property);
}

QStringList journalSince(GuiSite &site, qint64 fromMs)
{
    QStringList texts;
    // The range ends 60000 ms past this clock reading, so that entries written while the request
    // is under way, or stamped slightly ahead, are still within it.
    const std::optional<QVariantMap> reply = site.api(
            u"GET"_s, u"system_log?from=%1&to=%2"_s.arg(fromMs).arg(
                              QDateTime::currentMSecsSinceEpoch() + 60000));
    for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList())
        texts << entry.toMap().value(u"attributes"_s).toMap().value(u"action"_s).toString();
    return texts;
}

namespace {

// Looks in the client's cache, not at the server, so a button is found once the client has
// received it. The first of several with the same name is taken.
QUuid buttonNamed(GuiSite &site, const QString &name)
{
    for (const Model::Button &each : site.communicator().cache().buttons()) {
        if (each.name == name)
            return each.uid;
    }
    return {};
}

} // namespace

// -1 means that the client knows no such button. 0 is also the answer when the server lists no
// state for the button or gives no reply.
int buttonState(GuiSite &site, const QString &name)
{
    const QUuid button = buttonNamed(site, name);
    if (button.isNull())
        return -1;
    return record(site, u"button_states"_s, button).value(u"state"_s, 0).toInt();
}

bool setButtonState(GuiSite &site, const QString &name, int state)
{
    const QUuid button = buttonNamed(site, name);
    if (button.isNull())
        return notDone(u"there is no button \"%1\""_s.arg(name));
    // A state already in place is not posted again, so the server has no change to take in that
    // case.
    if (buttonState(site, name) == state)
        return true;
    const QVariantMap entity{{u"type"_s, u"button_state"_s},
                             {u"id"_s, button.toString(QUuid::WithoutBraces)},
                             {u"attributes"_s, QVariantMap{{u"state"_s, state}}}};
    const std::optional<QVariantMap> reply
            = site.api(u"POST"_s, u"button_states"_s, QVariantList{entity});
    // An accepted request is not taken as proof: the state is read back from the server until it
    // matches, so a caller can rely on it after true.
    return (reply && !reply->contains(u"errors"_s)
            && QTest::qWaitFor([&] { return buttonState(site, name) == state; }, GuiSite::WaitMs))
           || notDone(u"the server did not take %1 for \"%2\""_s.arg(state).arg(name));
}

} // namespace AtServer

bool openInPictureDialog(GuiSite &site, const QString &fileName)
{
    if (QTest::currentTestFailed())
        return false;
    QObject *dialog = site.object(u"planImageFileDialog"_s);
    if (!dialog)
        return notDone(u"there is no picture dialog"_s);
    if (!QTest::qWaitFor([dialog] { return dialog->property("visible").toBool(); }, GuiSite::WaitMs))
        return notDone(u"the picture dialog did not show"_s);
    // The search covers the whole content of the site's window, so the dialog must be drawn inside
    // that window and the first visible item with the text is the one clicked.
    const auto shownText = [&site](const QString &text) {
        return shownItem(site.window()->contentItem(), QString(), "text", text);
    };
    QQuickItem *entry = nullptr;
    // The entry is assigned inside the condition, so the item clicked is the one from the last
    // look and not one from an earlier state of the list.
    if (!QTest::qWaitFor([&] { return (entry = shownText(fileName)) != nullptr; }, GuiSite::WaitMs))
        return notDone(u"the picture dialog lists no \"%1\""_s.arg(fileName));
    if (!site.click(entry))
        return false;
    QQuickItem *open = nullptr;
    // The button's label depends on the language the dialog runs in, hence the two texts tried at
    // each look.
    if (!QTest::qWaitFor([&] { return (open = shownText(u"Open"_s)) || (open = shownText(u"Открыть"_s)); },
                         GuiSite::WaitMs))
        return notDone(u"the picture dialog has no open button"_s);
    if (!site.click(open))
        return false;
    return QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs)
           || notDone(u"the picture dialog stayed open"_s);
}

bool pickInMenu(GuiSite &site, QQuickItem *menu, const QString &text, QQuickItem *opener)
{
    if (QTest::currentTestFailed())
        return false;
    if (!menu)
        return notDone(u"there is no menu field to pick \"%1\" in"_s.arg(text));
    // A menu field is known by having both a "list" and a "popup" property; an item lacking either
    // is refused before anything is clicked.
    QQuickItem *list = menu->property("list").value<QQuickItem *>();
    QObject *popup = menu->property("popup").value<QObject *>();
    if (!list || !popup)
        return notDone(u"%1 is no menu field"_s.arg(menu->objectName()));
    // The opener is for a menu whose popup is opened by another item; without one the field itself
    // is clicked.
    QQuickItem *const clicked = opener ? opener : menu;
    if (!openPopupBy(site, [clicked] { return clicked; }, popup))
        return false;
    QStringList rows;
    // The count is read again in each turn, after the popup has opened, since the rows may be
    // filled in by the opening.
    for (int i = 0; i < list->property("count").toInt(); ++i) {
        // A long list makes only the rows in its view.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 2));
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                  Q_ARG(int, i));
        // A row that the view did not make in spite of the scrolling is passed over and is missing
        // from the names in the failure message.
        if (!row)
            continue;
        if (row->property("text").toString() != text) {
            rows << row->property("text").toString();
            continue;
        }
        if (!site.click(row))
            return false;
        // The step is done when the menu has closed, so the next click cannot land on a popup
        // still on its way out.
        const auto closed = [popup] { return !popup->property("visible").toBool(); };
        return QTest::qWaitFor(closed, GuiSite::WaitMs)
               || notDone(u"the menu stayed open after \"%1\" was picked"_s.arg(text));
    }
    return notDone(u"%1 offers no \"%2\", only: %3"_s.arg(menu->objectName(), text,
                                                          rows.join(u", "_s)));
}

QQuickItem *fileDialogBox(const GuiSite &site)
{
    // Starts at the dialog's list and climbs to the nearest popup item around it. The class is
    // tested by name because it is private to Qt. The result is null when there is no list or no
    // popup above it.
    QQuickItem *box = site.item(u"fileDialogListView"_s);
    while (box && !box->inherits("QQuickPopupItem"))
        box = box->parentItem();
    return box;
}

bool clickInFileDialog(GuiSite &site, QObject *dialog, const QString &text)
{
    if (QTest::currentTestFailed())
        return false;
    if (!dialog)
        return notDone(u"there is no file dialog to click \"%1\" in"_s.arg(text));
    // The button stays known after a failed wait, which lets the message tell a button that is
    // disabled from one that is not there.
    QQuickItem *button = nullptr;
    const auto ready = [&] {
        // The box is found anew at each look, so the wait may begin before the dialog has built
        // its content.
        button = buttonIn(fileDialogBox(site), {text});
        return button && button->isEnabled();
    };
    if (!QTest::qWaitFor(ready, GuiSite::WaitMs))
        return notDone(button ? u"\"%1\" of the file dialog stayed disabled"_s.arg(text)
                              : u"the file dialog shows no \"%1\""_s.arg(text));
    if (!site.click(button))
        return false;
    const auto closed = [dialog] { return !dialog->property("visible").toBool(); };
    return QTest::qWaitFor(closed, GuiSite::WaitMs)
           || notDone(u"the file dialog stayed open after \"%1\""_s.arg(text));
}

bool setAccountAtTheServer(GuiSite &site, const QString &login, const QString &group,
                           const QString &password)
{
    if (QTest::currentTestFailed())
        return false;
    Model::UserInfo user;
    user.login = login;
    user.password = password;
    user.group = group;
    const std::optional<QVariantMap> set = site.api(
            u"POST"_s, u"users"_s, QVariantList{JsonAPI::UserInfo::toVariantWithPassword(user)});
    // No answer and a refusal are told apart, and a refusal carries the server's whole reply,
    // where its reason stands.
    if (!set)
        return notDone(u"the server did not answer the account %1"_s.arg(login));
    if (set->contains(u"errors"_s))
        return notDone(u"the server refused the account %1: %2"_s.arg(
                login, QString::fromUtf8(QJsonDocument::fromVariant(*set).toJson())));
    return true;
}

QQuickItem *fileDialogRow(GuiSite &site, const QString &fileName)
{
    if (QTest::currentTestFailed())
        return nullptr;
    QQuickItem *list = site.item(u"fileDialogListView"_s);
    if (!list) {
        // notDone answers a bool, so the null has to be returned by its own statement.
        notDone(u"the file dialog shows no list"_s);
        return nullptr;
    }
    QQuickItem *row = nullptr;
    const auto listed = [&] {
        // The rows are children of the list's content item, beside other items the view keeps
        // there, hence the test of the name's beginning before the file name is compared.
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName().startsWith(u"fileDialogDelegate"_s)
                && child->property("fileName").toString() == fileName)
                row = child;
        }
        return row != nullptr;
    };
    if (!QTest::qWaitFor(listed, GuiSite::WaitMs))
        notDone(u"the file dialog does not list %1"_s.arg(fileName));
    // Null when the wait ran out, with the test already marked as failed.
    return row;
}

bool waitForStillPicture(GuiSite &site, const QList<QQuickItem *> &live)
{
    if (QTest::currentTestFailed())
        return false;
    if (!site.window())
        return notDone(u"there is no window to look at"_s);
    // The unread-errors button pulses for as long as an error is unread: it is never still.
    QList<QQuickItem *> moving = live;
    // The button may be absent; its null then goes into the list, and the loop below passes over
    // nulls.
    moving << site.item(u"errorsButton"_s);
    // Starts as a null image, so the first picture cannot match and at least two equal frames in a
    // row are needed.
    QImage last;
    const bool still = QTest::qWaitFor(
            [&] {
                // Without a new frame between the looks the same picture would be grabbed twice
                // and pass for stillness.
                if (!site.waitForFrame())
                    return false;
                QImage now = site.window()->grabWindow();
                if (!now.isNull()) {
                    // The painter draws in the window's own units, whatever the image's pixel ratio.
                    QPainter painter(&now);
                    for (const QQuickItem *item : moving) {
                        if (!item || !item->isVisible())
                            continue;
                        // Painting the same colour over the same rectangle in both pictures hides
                        // what changes inside it. An item that moves or grows still makes them
                        // differ, because its rectangle does.
                        painter.fillRect(item->mapRectToScene(item->boundingRect()), Qt::magenta);
                    }
                }
                // Two null images compare equal, so a grab that failed twice would otherwise count
                // as a still window.
                const bool same = !now.isNull() && now == last;
                // The picture is moved only after the comparison, as "now" holds nothing useful
                // afterwards.
                last = std::move(now);
                return same;
            },
            GuiSite::WaitMs);
    return still || notDone(u"the window kept changing: something went on animating"_s);
}

QQuickItem *actionButton(const GuiSite &site, const QString &actionName)
{
    const std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        // Skipping hidden branches leaves out buttons of pages that are loaded but not shown.
        if (!item->isVisible())
            return nullptr;
        if (item->inherits("QQuickAbstractButton")) {
            // The app bar's buttons stand for their actions as their model data.
            auto *action = item->property("modelData").value<QObject *>();
            // A button with no action, or with another one, does not end the search: its children
            // and its siblings are still looked through.
            if (action && action->objectName() == actionName)
                return item;
        }
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    return site.window() ? find(site.window()->contentItem()) : nullptr;
}

bool pressAndHoldUntil(GuiSite &site, const std::function<QQuickItem *()> &find,
                       const std::function<bool()> &done)
{
    if (QTest::currentTestFailed())
        return false;
    if (!site.waitUntilSettled())
        return false;
    const std::optional<QPoint> still = site.stillCentre(find);
    if (!still)
        return notDone(u"the item to hold never stood still"_s);
    // The press and the release use the same point, even if the item moves or vanishes during the
    // hold, as a finger at rest would.
    const QPoint resting = *still;
    QTest::mousePress(site.window(), Qt::LeftButton, Qt::NoModifier, resting);
    const bool held = QTest::qWaitFor(done, GuiSite::WaitMs);
    // The release is sent whether or not the hold had its effect, so that a failed step does not
    // leave the window with a button pressed.
    QTest::mouseRelease(site.window(), Qt::LeftButton, Qt::NoModifier, resting);
    return held || notDone(u"holding the press did nothing"_s);
}

bool tap(GuiSite &site, QQuickItem *target)
{
    if (QTest::currentTestFailed())
        return false;
    if (!target)
        return notDone(u"there is no item to tap"_s);
    const QPointer<QQuickItem> guard(target);
    // The waits come before the guard is read and the centre is taken: either wait may let the
    // item be destroyed or moved, and a point taken earlier could miss it.
    if (!site.waitUntilSettled())
        return false;
    if (!site.waitForFrame())
        return notDone(u"no frame came before the tap"_s);
    if (!guard)
        return notDone(u"the item to tap was destroyed before the frame"_s);
    // One touch device, made at the first tap, serves all later ones.
    static QPointingDevice *const finger = QTest::createTouchDevice();
    const QPoint at = GuiSite::centreOf(target);
    // Each touch sequence is a temporary that sends its event when destroyed at the end of its
    // statement, so the press and the release reach the window as two events in this order.
    QTest::touchEvent(site.window(), finger).press(0, at, site.window());
    QTest::touchEvent(site.window(), finger).release(0, at, site.window());
    // True says that the tap was sent; what it brought about is for the caller to wait for.
    return true;
}

QObject *singleton(GuiSite &site, const char *name)
{
    QQmlEngine *engine = site.shell().engine();
    // The name serves as both the module and the type, version 1.0, so this finds just those
    // singletons that are registered in a module of their own name.
    return engine->singletonInstance<QObject *>(qmlTypeId(name, 1, 0, name));
}

SnackRecorder::SnackRecorder(QObject *snackbar)
    : m_queue(snackbar ? snackbar->findChild<QAbstractItemModel *>() : nullptr)
{
    // Without a queue nothing is recorded and "texts" stays empty, so a later waitFor runs out and
    // returns false.
    if (!m_queue)
        return;
    // The queue is also the context object, so the connection ends by itself when the queue is
    // destroyed first. The kept handle covers the other order, in which the recorder goes first.
    m_recording = QObject::connect(m_queue, &QAbstractItemModel::rowsInserted, m_queue,
                                   [this](const QModelIndex &, int first, int last) {
                                       // The role's number is looked up by its name in the model.
                                       // Texts are copied at the moment of insertion, so a message
                                       // that has since left the queue is still on record; rows 2
                                       // to 3 inserted at once add two texts.
                                       const int role = m_queue->roleNames().key("text");
                                       for (int row = first; row <= last; ++row)
                                           texts << m_queue->index(row, 0).data(role).toString();
                                   });
}

// A recorder may go before the window whose queue it listens to.
SnackRecorder::~SnackRecorder()
{
    // The lambda writes into this object, so a connection left in place would write to a destroyed
    // recorder at the next message.
    QObject::disconnect(m_recording);
}

// "from" is the number of texts recorded before the action: with 3 noted beforehand, the search
// starts at the fourth. The whole message must equal the text, a part of it does not count.
bool SnackRecorder::waitFor(qsizetype from, const QString &text) const
{
    return QTest::qWaitFor([&] { return texts.mid(from).contains(text); }, GuiSite::WaitMs);
}

// Each phrase is a fixed part of a longer message, so it is searched for inside the text. A change
// of these wordings in the application has to be repeated here.
bool tellsOfClash(const QStringList &messages)
{
    for (const QString &text : messages) {
        if (text.contains(u"другая станция изменила то, что вы правите"_s)
            || text.contains(u"сохранено вместо изменений другой станции"_s)
            || text.contains(u"изменена на другой станции в том, что вы правите"_s))
            return true;
    }
    return false;
}

bool pictureOfClashNotice(GuiSite &site, const SnackRecorder &snacks, qsizetype from,
                          QObject *snackbar, QObject *scope, const QString &name)
{
    if (QTest::currentTestFailed())
        return false;
    QObject *popup = snackbar ? snackbar->findChild<QObject *>(u"snackbarPopup"_s) : nullptr;
    if (!popup)
        return notDone(u"the window has no snack bar"_s);
    QString notice;
    const bool told = QTest::qWaitFor(
            [&] {
                // The loop does not stop at a match, so with several notices the latest one is
                // awaited in the snack bar.
                for (const QString &text : snacks.texts.mid(from)) {
                    if (tellsOfClash({text}))
                        notice = text;
                }
                return !notice.isEmpty();
            },
            GuiSite::WaitMs);
    if (!told)
        return notDone(u"no notice of the clash among: "_s + snacks.texts.mid(from).join(u" | "_s));
    // Being recorded means that the notice was queued, not that it can be seen: others may stand
    // before it. The picture has to wait until it is the top one and the popup is open.
    const bool shown = QTest::qWaitFor(
            [&] {
                return popup->property("opened").toBool()
                       && site.evaluate(u"snackbar.queueTop.text"_s, scope).toString() == notice;
            },
            GuiSite::WaitMs);
    if (!shown)
        return notDone(u"the snack bar never showed: "_s + notice);
    // The picture is taken once the window is still, so it does not catch the popup half way. The
    // name "zone moved" gives "two-stations-zone-moved"; an empty result from the screenshot
    // counts as a failure.
    return waitForStillPicture(site)
           && !site.screenshot(u"two-stations-"_s + QString(name).replace(u' ', u'-')).isEmpty();
}

namespace AtServer {

namespace {

// The records of a resource as the server lists them (type, id, attributes).
QVariantList records(GuiSite &site, const QString &resource)
{
    const std::optional<QVariantMap> reply = site.api(u"GET"_s, resource);
    return reply ? reply->value(u"data"_s).toList() : QVariantList();
}

QUuid postOne(GuiSite &site, const QString &resource, const QVariantMap &entity)
{
    // The way through a JSON document and back leaves plain JSON values in the entity in place of
    // the richer types a converter may have put there.
    const std::optional<QVariantMap> reply
            = site.api(u"POST"_s, resource, QJsonDocument::fromVariant(entity).toVariant());
    if (!reply || reply->contains(u"errors"_s)) {
        notDone(u"the server refused the %1 record: %2"_s.arg(
                resource, reply ? QString::fromUtf8(QJsonDocument::fromVariant(*reply).toJson())
                                : u"no reply"_s));
        return {};
    }
    // A new record's id is reported under "added". A changed record is not new, so the list may be
    // empty; value(0) then gives an empty text, which parses to a null id, and the entity's own id
    // is returned instead.
    const QUuid added = QUuid::fromString(ApiTest::reportedIds(*reply, u"added"_s).value(0));
    return added.isNull() ? QUuid::fromString(entity.value(u"id"_s).toString()) : added;
}

} // namespace

// The null uid leaves the choice of one to the server; the result is the uid it reports, or null
// with the test failed.
QUuid addPart(GuiSite &site, const QString &name)
{
    if (QTest::currentTestFailed())
        return {};
    return postOne(site, u"shop_parts"_s,
                   JsonAPI::ShopPart::toVariant(Model::ShopPart(QUuid(), name)).toMap());
}

bool renamePart(GuiSite &site, const QUuid &part, const QString &name)
{
    if (QTest::currentTestFailed())
        return false;
    // The same request as for adding, but with the part's uid filled in. postOne then falls back
    // to that uid when nothing is reported as added, so a null result means a refusal.
    return !postOne(site, u"shop_parts"_s,
                    JsonAPI::ShopPart::toVariant(Model::ShopPart(part, name)).toMap())
                    .isNull();
}

QUuid addZone(GuiSite &site, const QUuid &part, const QString &name, double x, double y)
{
    if (QTest::currentTestFailed())
        return {};
    Model::Zone zone;
    zone.partUid = part;
    zone.name = name;
    zone.x = x;
    zone.y = y;
    // With the fixed width of 120, callers that space their zones further apart than that along x
    // get zones that do not overlap.
    zone.width = 120;
    zone.height = 80;
    return postOne(site, u"zones"_s, JsonAPI::Zone::toVariant(zone).toMap());
}

bool changeZone(GuiSite &site, const QUuid &zone, const QString &name, const QUuid &part)
{
    if (QTest::currentTestFailed())
        return false;
    for (const QVariant &entry : records(site, u"zones"_s)) {
        QVariantMap record = entry.toMap();
        if (QUuid::fromString(record.value(u"id"_s).toString()) != zone)
            continue;
        // The record is sent back as the server gave it with just these two attributes replaced,
        // so the zone's place, size and other attributes are not reset by the change.
        QVariantMap attributes = record.value(u"attributes"_s).toMap();
        attributes.insert(u"name"_s, name);
        attributes.insert(u"part_uid"_s, part.toString(QUuid::WithoutBraces));
        record.insert(u"attributes"_s, attributes);
        return !postOne(site, u"zones"_s, record).isNull();
    }
    return notDone(u"the server holds no zone %1 to change"_s.arg(zone.toString()));
}

// Does not ask whether the test has already failed, so that ~ThirdPart still removes its own
// records after a failure.
bool removeRecord(GuiSite &site, const QString &resource, const QUuid &id)
{
    const std::optional<QVariantMap> reply
            = site.api(u"DELETE"_s, resource + u'/' + id.toString(QUuid::WithoutBraces));
    if (!reply || reply->contains(u"errors"_s))
        return notDone(u"the server did not remove %1 %2"_s.arg(resource, id.toString()));
    return true;
}

QHash<QString, QString> partsOfZones(GuiSite &site)
{
    QHash<QUuid, QString> partNames;
    for (const QVariant &entry : records(site, u"shop_parts"_s)) {
        const QVariantMap part = entry.toMap();
        partNames.insert(QUuid::fromString(part.value(u"id"_s).toString()),
                         part.value(u"attributes"_s).toMap().value(u"name"_s).toString());
    }
    // Keyed by zone name, so zones sharing a name leave one entry, the last one listed. A zone
    // whose part is unset or unknown reads "(no part)".
    QHash<QString, QString> parts;
    for (const QVariant &entry : records(site, u"zones"_s)) {
        const QVariantMap zone = entry.toMap().value(u"attributes"_s).toMap();
        parts.insert(zone.value(u"name"_s).toString(),
                     partNames.value(QUuid::fromString(zone.value(u"part_uid"_s).toString()),
                                     u"(no part)"_s));
    }
    return parts;
}

} // namespace AtServer

ThirdPart::ThirdPart(GuiSite &site)
    : m_site(site)
{
    for (const QVariant &entry : AtServer::records(site, u"shop_parts"_s)) {
        const QVariantMap record = entry.toMap();
        partUids.insert(record.value(u"attributes"_s).toMap().value(u"name"_s).toString(),
                        QUuid::fromString(record.value(u"id"_s).toString()));
    }
    const QUuid workshop = partUids.value(u"Производственный цех"_s);
    const QUuid office = partUids.value(u"Офис"_s);
    // The ordering below is worked out for exactly these two parts. A third one, left by an
    // earlier test for instance, would make the fixture's positions and names meaningless, so the
    // constructor stops here.
    if (workshop.isNull() || office.isNull() || partUids.size() != 2) {
        notDone(u"the demonstration site has other parts than its two: %1"_s.arg(
                QStringList(partUids.keyBegin(), partUids.keyEnd()).join(u", "_s)));
        return;
    }
    // The server draws the new part's uid, so the fixture orders by name instead: the new part
    // comes last by position, so a name that sorts first ("Архив") or between the two others
    // ("Пакгауз") never orders the parts as their positions do; "Архив" unless the uids sort
    // Архив, Офис, Производственный цех too, then "Пакгауз".
    part = AtServer::addPart(site, name);
    if (part.isNull())
        return;
    // Renaming keeps the uid, so in this case the uids still put the new part first, while the
    // names now sort Офис, Пакгауз, Производственный цех. The two orders differ again, and a list
    // sorted by the wrong one shows it.
    if (part < office && office < workshop) {
        name = u"Пакгауз"_s;
        if (!AtServer::renamePart(site, part, name))
            return;
    }
    // Entered after the possible rename, so the key is the name the part ends up with.
    partUids.insert(name, part);
    for (const QString &zone : {u"Бухгалтерия"_s, u"Щитовая"_s}) {
        // The number of zones made so far sets the place: the first stands at x 40, the second at
        // 240, and with a width of 120 they leave a gap of 80.
        const QUuid uid = AtServer::addZone(site, part, zone, 40 + 200 * double(zones.size()));
        if (uid.isNull())
            return;
        // Kept once the server has taken it, so the destructor removes what was really added, even
        // when the constructor returns early.
        zones.push_back(uid);
    }
}

ThirdPart::~ThirdPart()
{
    // The order of the cleaning matters. Zones noted by keep() get their former name and part back
    // first, since a test may have moved them into the added part; then the added zones go, and
    // the part last, when nothing of the fixture refers to it.
    for (const auto &[uid, attributes] : m_restore) {
        AtServer::changeZone(m_site, uid, attributes.value(u"name"_s).toString(),
                             QUuid::fromString(attributes.value(u"part_uid"_s).toString()));
    }
    for (const QUuid &zone : zones)
        AtServer::removeRecord(m_site, u"zones"_s, zone);
    if (!part.isNull())
        AtServer::removeRecord(m_site, u"shop_parts"_s, part);
    // The client learns of the cleaning after the server does. Waiting here keeps the next test
    // from starting with the removed zones and part still in the cache.
    waitForClient();
}

QUuid ThirdPart::keep(const QString &zoneName)
{
    for (const QVariant &entry : AtServer::records(m_site, u"zones"_s)) {
        const QVariantMap record = entry.toMap();
        const QVariantMap attributes = record.value(u"attributes"_s).toMap();
        if (attributes.value(u"name"_s).toString() != zoneName)
            continue;
        const QUuid uid = QUuid::fromString(record.value(u"id"_s).toString());
        // The attributes are noted as they are at this moment, so keep() has to be called before
        // the test changes the zone; afterwards it would not find the old name, or would note the
        // changed part.
        m_restore.emplace_back(uid, attributes);
        return uid;
    }
    notDone(u"the server holds no zone named %1"_s.arg(zoneName));
    return {};
}

bool ThirdPart::waitForClient() const
{
    const auto same = [this] {
        // The server is asked anew at each look, so the comparison is with its present records and
        // not with those at the start of the wait.
        const std::optional<QVariantMap> zones = m_site.api(u"GET"_s, u"zones"_s);
        const std::optional<QVariantMap> parts = m_site.api(u"GET"_s, u"shop_parts"_s);
        if (!zones || !parts)
            return false;
        const BackendDataCache &cache = m_site.communicator().cache();
        // Parts are compared by number alone, zones by uid, name and part.
        if (qsizetype(cache.shopParts().size()) != parts->value(u"data"_s).toList().size())
            return false;
        QHash<QUuid, std::pair<QString, QUuid>> held;
        for (const Model::Zone &zone : cache.zones())
            held.insert(zone.uid, {zone.name, zone.partUid});
        const QVariantList served = zones->value(u"data"_s).toList();
        // With equal numbers, finding each served zone among the held ones is enough; a zone the
        // client still holds after its removal shows up as a difference here.
        if (served.size() != held.size())
            return false;
        for (const QVariant &entry : served) {
            const QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
            const auto found = held.constFind(QUuid::fromString(entry.toMap().value(u"id"_s).toString()));
            if (found == held.cend() || found->first != attributes.value(u"name"_s).toString()
                || found->second != QUuid::fromString(attributes.value(u"part_uid"_s).toString()))
                return false;
        }
        return true;
    };
    return QTest::qWaitFor(same, GuiSite::WaitMs)
           || notDone(u"the client's zones and parts did not follow the server's"_s);
}

QStringList rowsUnderHeadings(QQuickItem *list, const QString &headingName)
{
    QStringList shown;
    if (!list)
        return shown;
    QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
    if (!content)
        return shown;
    // The view keeps its header and footer under the same content item as the rows, so they are
    // taken out by identity lest their text be read as a row.
    QQuickItem *header = list->property("headerItem").value<QQuickItem *>();
    QQuickItem *footer = list->property("footerItem").value<QQuickItem *>();
    struct Entry
    {
        qreal y;
        bool heading;
        QString text;
    };
    std::vector<Entry> entries;
    for (QQuickItem *child : content->childItems()) {
        if (!child->isVisible() || child == header || child == footer)
            continue;
        // The heading may be the child itself or lie anywhere inside it. Such a child counts as a
        // heading alone and is not read as a row too.
        if (QQuickItem *heading = shownItem(child, headingName)) {
            entries.push_back({child->y(), true, heading->property("text").toString()});
            continue;
        }
        const QString text = child->property("text").toString();
        // Children without a text, such as a highlight, are no rows.
        if (!text.isEmpty())
            entries.push_back({child->y(), false, text});
    }
    // A heading stands just above its first row: at the same place it comes first.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // The order of the children says nothing about their place, as views reuse and append
        // items, so the y decides. A heading "Офис" and a row "A" both at 0, with "B" at 40, give
        // "A / Офис" and "B / Офис".
        return a.y != b.y ? a.y < b.y : a.heading && !b.heading;
    });
    QString heading;
    // Each heading holds until the next one. Rows above the first heading get an empty one, such
    // as "A / ".
    for (const Entry &entry : entries) {
        if (entry.heading)
            heading = entry.text;
        else
            shown << entry.text + u" / "_s + heading;
    }
    return shown;
}

bool rowsStandUnderTheirParts(GuiSite &site, QQuickItem *list, const QString &headingName,
                              const std::function<QHash<QString, QString>()> &partOf,
                              const QStringList &expectedRows, const QString &step)
{
    if (QTest::currentTestFailed())
        return false;
    if (!list)
        return notDone(u"%1: there is no list"_s.arg(step));
    const QPointer<QQuickItem> guard(list);
    // Both lists live outside the lambda so that the failure can print the last look, what was
    // read beside what was wanted.
    QStringList shown;
    QStringList wanted;
    const auto standing = [&] {
        if (!guard)
            return false;
        // The parts are asked for at each look, because they may change while the list is catching
        // up with them.
        const QHash<QString, QString> parts = partOf();
        shown = rowsUnderHeadings(list, headingName);
        wanted.clear();
        QStringList names;
        for (const QString &row : std::as_const(shown)) {
            // The name is what stands before the first " / ", so names holding that separator
            // cannot be used with this check.
            const QString name = row.section(u" / "_s, 0, 0);
            names << name;
            // The wanted list follows the shown rows one by one, so headings are checked and the
            // order of the rows is not. A row "A / Офис" whose zone belongs to "Архив" makes "A /
            // Архив" wanted, and the lists differ.
            wanted << name + u" / "_s + parts.value(name, u"(not at the server)"_s);
        }
        for (const QString &name : expectedRows) {
            // A missing row adds a line that no shown row matches, which keeps the lists unequal.
            // Rows shown beyond the expected ones are accepted if they stand under their part.
            if (!names.contains(name))
                wanted << name + u" / (a row of its own)"_s;
        }
        return shown == wanted;
    };
    if (QTest::qWaitFor(standing, GuiSite::WaitMs))
        return true;
    return notDone(u"%1: the rows read\n  %2\nwhere they should read\n  %3"_s.arg(
            step, shown.join(u"\n  "_s), wanted.join(u"\n  "_s)));
}

ServerOutage::ServerOutage(GuiSite &site, const std::function<void()> &meanwhile)
    : m_site(site)
    , m_instance(site.shell().demoInstances().value(0))
{
    // After an earlier failure the server is left running, and the destructor finds it so.
    if (QTest::currentTestFailed())
        return;
    m_site.shell().embeddedServers()->stop(m_instance);
    // Runs with the server already stopped but before the client is known to have noticed, so it
    // must not count on the client's status having changed.
    if (meanwhile)
        meanwhile();
    m_lost = QTest::qWaitFor(
            [this] { return m_site.communicator().status() != AbstractBackendCommunicator::Connected; },
            GuiSite::WaitMs);
    if (!m_lost)
        notDone(u"the client stayed connected with the server stopped"_s);
}

ServerOutage::~ServerOutage()
{
    // restore() may have started the server already, and the constructor may not have stopped it,
    // so it is started here just when it is not running.
    if (!m_site.shell().embeddedServers()->isRunning(m_instance))
        m_site.shell().embeddedServers()->start(m_instance);
    // Waited for in each case, so that the test that follows begins with a connected client.
    m_site.waitConnected();
}

bool ServerOutage::restore()
{
    if (QTest::currentTestFailed())
        return false;
    m_site.shell().embeddedServers()->start(m_instance);
    // The restart alone is not enough: the step is done once the client has connected again by its
    // own means.
    return m_site.waitConnected() || notDone(u"the client did not connect to the server started again"_s);
}
