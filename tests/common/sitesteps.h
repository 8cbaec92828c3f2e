// Steps of a person at the client's main window that several screen tests take, built on
// GuiSite's input helpers, and the snack bar's messages as the operator reads them. Like
// those helpers, each step returns false, with a failure that says what did not happen, when
// it could not be done, and does nothing at all once the case has failed: the caller checks
// the result (QVERIFY) and stops there. GUI thread; part of tarvik_test_gui_site.
#pragma once

#include "guisite.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QMetaObject>
#include <QUuid>
#include <QVariantMap>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// The page of that navigation link, once the page stack has stopped sliding.
bool showLink(GuiSite &site, const QString &link);

// Clicks the item that `find` gives once it stands still, and waits until the popup has opened
// completely (a dialog of the platform's kind says only that it shows).
bool openPopupBy(GuiSite &site, const std::function<QQuickItem *()> &find, QObject *popup);

// Clicks the row of an editor view (the list of records beside the chosen one's editor) that
// shows `text`, once it stands still, and again while the view does not follow: a row that
// the list lays out anew as its model changes, or that a sliding page moves, takes no click
// meanwhile. True once the view has chosen that row and made its editor.
// A row that a message of the window's snack bar stands over (one stands above a save button
// at the bottom) is clicked once the message has gone, as a person waits for it.
bool chooseInEditor(GuiSite &site, QQuickItem *editor, const QString &text);

// Until no message of the window's snack bar stands over the item, as a person waits for one
// to go before pressing what it covers.
bool uncovered(GuiSite &site, QQuickItem *item);

// Replaces the field's text with `text` as keys do: a click into it, Ctrl+A, Delete, then a
// key press per character, once no message stands over it; clicked again while the click did
// not give it (or an item inside it) the keyboard. What the field makes of the keys is the
// caller's to check.
bool typeInto(GuiSite &site, QQuickItem *field, const QString &text);

// Presses Tab, as a person walks the keyboard through a window, until the item has it; at
// most `presses` times. False, with a failure naming where the keyboard went, when it never
// came to the item.
bool tabTo(GuiSite &site, QQuickItem *target, int presses = 80);

// Opens the menu field (its `list` and `popup`) and clicks the row that shows `text`,
// scrolled into the list's view; true once the menu has closed. A field that is not shown
// itself opens through a click on `opener`.
bool pickInMenu(GuiSite &site, QQuickItem *menu, const QString &text,
                QQuickItem *opener = nullptr);

// The popup item that holds the shown file dialog of the program's own (its list), so that
// its buttons are told from the page's below it; null when none is shown.
QQuickItem *fileDialogBox(const GuiSite &site);

// Clicks the shown file dialog's own button that reads `text` (not the page's below it) once
// it is enabled; true once the dialog has closed.
bool clickInFileDialog(GuiSite &site, QObject *dialog, const QString &text);

// Picks the file in the plan's open picture dialog (Qt Quick Dialogs' own, no platform one
// here) with the mouse and opens it; true once the dialog has closed.
bool openInPictureDialog(GuiSite &site, const QString &fileName);

// The first shown item under `root` (itself included) with that object name (any when empty)
// and, when `property` is given, that property holding `value`; null when there is none.
QQuickItem *shownItem(QQuickItem *root, const QString &objectName, const char *property = nullptr,
                      const QVariant &value = {});

// What the server holds, read through the raw API client as the tests check it.
namespace AtServer {
// The attributes of the record of `resource` with that id; empty when it or the answer is
// missing.
QVariantMap record(GuiSite &site, const QString &resource, const QUuid &id);
// A device's state property: its "state" map's, or else the attribute of that name.
QVariant deviceState(GuiSite &site, const QUuid &device, const QString &property);
// The journal's texts from `fromMs` (milliseconds since the epoch) to a minute from now.
QStringList journalSince(GuiSite &site, qint64 fromMs);
// The press state of the button of that name: 1 on, 0 off (also when none is stored), -1
// when there is no such button.
int buttonState(GuiSite &site, const QString &name);
// Sets the named button's press state as another station or a building system does; true
// once the server holds it.
bool setButtonState(GuiSite &site, const QString &name, int state);
} // namespace AtServer
// Adds the account at the demonstration server through its API, or sets its group and
// password anew, as another station's administrator does; false, with a failure, when the
// server did not take it.
bool setAccountAtTheServer(GuiSite &site, const QString &login, const QString &group,
                           const QString &password);

// The row of the file of that name in the shown file dialog's list, once it is listed; null,
// with a failure, when it never is.
QQuickItem *fileDialogRow(GuiSite &site, const QString &fileName);

// Until two frames that the window draws one after the other look the same: what was
// animating (a check mark, a label floating up, a highlight fading out) has come to rest, and
// a screenshot shows what a person sees. False, with a failure, when it kept changing.
// The `live` items change by themselves (a clock showing its seconds) and are not looked at:
// on a loaded machine two frames can lie a second apart, so such a page never looked still.
// The unread-errors button, which pulses while an error is unread, is always left out.
bool waitForStillPicture(GuiSite &site, const QList<QQuickItem *> &live = {});

// The shown button of the main window's app bar (or a page's) that stands for the action of
// that object name; null when none is shown.
QQuickItem *actionButton(const GuiSite &site, const QString &actionName);

// Presses the item that `find` gives once it stands still (its centre the same over two
// frames) and holds it until `done` (what the hold does: the controls' own press-and-hold
// interval, which a loaded machine stretches, has passed), then lets go. False, with a
// failure, when it never stood still or `done` never followed.
bool pressAndHoldUntil(GuiSite &site, const std::function<QQuickItem *()> &find,
                       const std::function<bool()> &done);

// A tap of one finger on the touch screen in the middle of the item, once the window has
// settled and drawn the next frame: a second hand beside the mouse, whose press it leaves
// as it is. False, with a failure, when there is no item or the window did not settle.
bool tap(GuiSite &site, QQuickItem *target);

// The client's QML singleton registered as `name` 1.0 in the module of the same name.
QObject *singleton(GuiSite &site, const char *name);

// Each message that the main window's snack bar is asked to show, in order, as its queue
// takes it in.
class SnackRecorder
{
public:
    explicit SnackRecorder(QObject *snackbar);
    ~SnackRecorder();

    SnackRecorder(const SnackRecorder &) = delete;
    SnackRecorder &operator=(const SnackRecorder &) = delete;

    bool valid() const { return m_queue != nullptr; }
    // Until `text` is among the messages from the `from`th on.
    bool waitFor(qsizetype from, const QString &text) const;

    QStringList texts;

private:
    QAbstractItemModel *m_queue;
    QMetaObject::Connection m_recording;
};

// Whether one of the messages says that another station changed what this one edits, in the
// wording the editors share (the text after the record's name).
bool tellsOfClash(const QStringList &messages);

// A screenshot named "two-stations-<name>" (spaces as dashes) of the window with the last
// notice of a clash among the messages from the `from`th on, once the snack bar (`snackbar`,
// evaluated in the context of `scope`, the window's when null) shows it and the picture is
// still. False, with a failure, when no such notice came or the bar never showed it.
bool pictureOfClashNotice(GuiSite &site, const SnackRecorder &snacks, qsizetype from,
                          QObject *snackbar, QObject *scope, const QString &name);

// Plan parts and zones changed at the server as another station's administrator changes
// them, through the raw API client; each fails the test and gives nothing when the server did
// not take it.
namespace AtServer {
// The new record's uid.
QUuid addPart(GuiSite &site, const QString &name);
bool renamePart(GuiSite &site, const QUuid &part, const QString &name);
QUuid addZone(GuiSite &site, const QUuid &part, const QString &name, double x = 40,
              double y = 40);
// The zone as the server holds it, with that name and in that part.
bool changeZone(GuiSite &site, const QUuid &zone, const QString &name, const QUuid &part);
bool removeRecord(GuiSite &site, const QString &resource, const QUuid &id);
// The name of the plan part of each zone the server holds, by the zone's name.
QHash<QString, QString> partsOfZones(GuiSite &site);
} // namespace AtServer

// A third plan part beside the demonstration site's "Производственный цех" and "Офис", with
// zones of its own, added once: the parts' order by name differs from their order by
// position (the new part comes last) and from their order by uid, its name chosen for that
// once the server gave its uid. The order by uid against the order by position is the
// server's draw. Taken back with its zones when the value goes, as the zones named in `keep`
// are (name and part as they were).
class ThirdPart
{
public:
    explicit ThirdPart(GuiSite &site);
    ~ThirdPart();

    ThirdPart(const ThirdPart &) = delete;
    ThirdPart &operator=(const ThirdPart &) = delete;

    bool valid() const { return !part.isNull(); }
    // Until the client's zone and part lists hold what the server does.
    bool waitForClient() const;
    // Remembers how the zone of that name is now, to be put back at the end; its uid.
    QUuid keep(const QString &zoneName);

    // "Архив" or "Пакгауз", whichever keeps the orders by name and by uid apart.
    QString name = QStringLiteral("Архив");
    QUuid part;
    // "Бухгалтерия" and "Щитовая", and those the test adds.
    std::vector<QUuid> zones;
    QHash<QString, QUuid> partUids;

private:
    GuiSite &m_site;
    std::vector<std::pair<QUuid, QVariantMap>> m_restore;
};

// The shown rows of a list grouped under headings of plan parts as a person reads them top to
// bottom: each row's text, " / ", and the heading above it (nothing above the first heading).
// Headings are the shown children of the list's content item that are or hold an item named
// `headingName` (its text); rows are the other shown children with a text, the list's own
// header and footer left out.
QStringList rowsUnderHeadings(QQuickItem *list, const QString &headingName);
// Until every row of the list stands under the part that the server holds for it (`partOf`,
// by the row's text), and the list shows rows of every name in `expectedRows`; false, with a
// failure that shows both readings, when that did not come.
bool rowsStandUnderTheirParts(GuiSite &site, QQuickItem *list, const QString &headingName,
                              const std::function<QHash<QString, QString>()> &partOf,
                              const QStringList &expectedRows, const QString &step);

// The site's demonstration server stopped, as a lost connection looks to the client: the
// constructor stops it, runs `meanwhile` before this thread handles any event (so before the
// client can hear of the stop: what it sends then goes out on the connection that is lost),
// and waits until the client is no longer connected (`lost()` false, with a failure, when it
// stays so); `restore()` starts it again and waits for the connection. The server runs again
// once the object goes, whatever the case left.
class ServerOutage
{
public:
    explicit ServerOutage(GuiSite &site, const std::function<void()> &meanwhile = {});
    ~ServerOutage();
    ServerOutage(const ServerOutage &) = delete;
    ServerOutage &operator=(const ServerOutage &) = delete;

    bool lost() const { return m_lost; }
    bool restore();

private:
    GuiSite &m_site;
    QString m_instance;
    bool m_lost = false;
};
