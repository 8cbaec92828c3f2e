// The client in English on the demonstration site, chosen as an operator chooses it: the
// language field of the client settings page, by mouse, and Save. The file dialogs speak the
// client's language before and after (Qt's own dialog: its labels and buttons, and the accepting
// button of a saving dialog says so); then the main pages and their tabs once more, each saved
// as screenshots/en/<screen>.png, where no text may be cut off or run past its box.
#include "guisite.h"
#include "sitesteps.h"
#include "quickitems.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The texts the file dialog shows in one language.
struct FileDialogTexts
{
    QString fileName;
    QString filter;
    QString save;
    QString open;
    QString cancel;
};

// The first shown item under `root` whose text reads `text`.
QQuickItem *shownText(QQuickItem *root, const QString &text)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = shownText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

namespace {

// The binding loops the program reports while it lives; every other message goes on to the
// handler before it. Messages come from the servers' threads too, hence the lock.
class BindingLoopWatch
{
public:
    BindingLoopWatch()
    {
        QMutexLocker locker(&mutex());
        found().clear();
        previous() = qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                    QtMessageHandler next = nullptr;
                    {
                        QMutexLocker locker(&mutex());
                        if (text.contains(u"Binding loop detected"_s))
                            found().append(text);
                        next = previous();
                    }
                    if (next)
                        next(type, context, text);
                });
    }
    ~BindingLoopWatch() { qInstallMessageHandler(previous()); }
    BindingLoopWatch(const BindingLoopWatch &) = delete;
    BindingLoopWatch &operator=(const BindingLoopWatch &) = delete;

    QStringList seen() const
    {
        QMutexLocker locker(&mutex());
        return found();
    }

private:
    static QMutex &mutex()
    {
        static QMutex lock;
        return lock;
    }
    static QStringList &found()
    {
        static QStringList messages;
        return messages;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
};

} // namespace

class tst_EnglishPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileDialogsInRussian();
    void statisticsOpenedInRussian();
    void englishChosenOnTheSettingsPage();
    void fileDialogsInEnglish();
    void statisticsDatesFollowTheLanguage();
    void pagesInEnglish_data();
    void pagesInEnglish();

private:
    // Clicks the item `find` gives once it stands still; false when it never did or the
    // click changed nothing that `done` waits for.
    bool clickStill(const std::function<QQuickItem *()> &find, const std::function<bool()> &done)
    {
        return m_site->clickWhenStill(find, done);
    }
    // The settings page's tab by its object name, clicked as an operator clicks it.
    bool openSettingsTab(const QString &name, int index)
    {
        if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"settings"_s
            && !showLink(*m_site, u"settings"_s))
            return false;
        QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
        if (!tabs)
            return false;
        if (tabs->property("currentIndex").toInt() == index)
            return true;
        return clickStill([&] { return m_site->item(name); },
                          [&] { return tabs->property("currentIndex").toInt() == index; });
    }
    QQuickItem *serverScreen() const { return m_site->item(u"settingsEditor"_s); }
    QQuickItem *serverPage() const
    {
        QQuickItem *screen = serverScreen();
        QQuickItem *frame
                = screen ? screen->property("currentItem").value<QQuickItem *>() : nullptr;
        return frame ? frame->property("page").value<QQuickItem *>() : nullptr;
    }
    // A tab of the server settings screen by its row, as an operator picks it.
    bool openServerTab(int index)
    {
        if (!openSettingsTab(u"settingsTab_server"_s, 1))
            return false;
        if (!QTest::qWaitFor(
                    [&] { return serverScreen() && serverScreen()->property("active").toBool(); },
                    GuiSite::WaitMs))
            return false;
        const QString row = u"settingsTab %1"_s.arg(index);
        if (serverScreen()->property("currentIndex").toInt() != index
            && !clickStill(
                    [&] { return m_site->item(row); },
                    [&] { return serverScreen()->property("currentIndex").toInt() == index; }))
            return false;
        return QTest::qWaitFor([&] { return serverPage() != nullptr; }, GuiSite::WaitMs);
    }
    // The backup page's save and open choosers: their labels and buttons read `texts`, and a
    // cancelled chooser writes nothing.
    void checkFileDialogs(const FileDialogTexts &texts, const QString &screenshotFolder);
    // Opens the client settings tab's page of that name by a click on its row.
    void chooseClientPage(const QString &name);
    // The statistics page's period, once its row shows it: the button's text, and the day it
    // begins, written as the locale of that name writes a day in full.
    bool statisticsPeriodReads(const QString &localeName);
    // The texts of the window's shown content that are cut off or run past their box.
    QStringList cutTexts() const;
    // Until every shown text stands where it stood over three drawn frames: pages and tabs
    // slide in, lists lay out their rows.
    bool standStill();
    // Scrolls each view that a shown floating button lies over through, by the wheel, and
    // names every control that lies under the button on the way.
    QStringList controlsUnderFloatingButtons();

    std::unique_ptr<GuiSite> m_site;
    QString m_downloads;
};

void tst_EnglishPages::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(m_downloads));
    QVERIFY(QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_FOLDER "/en")));
}

void tst_EnglishPages::checkFileDialogs(const FileDialogTexts &texts, const QString &prefix)
{
    QVERIFY(openServerTab(0));
    QQuickItem *page = serverPage();
    QCOMPARE(page->objectName(), u"backupRestoreSettings"_s);
    const QStringList before = QDir(m_downloads).entryList(QDir::Files);

    const struct
    {
        const char *item;
        const char *dialog;
        QString accept;
        QString shot;
    } choosers[] = {{"saveBackupItem", "backupDialog", texts.save, u"file-dialog-save"_s},
                    {"restoreBackupItem", "restoreDialog", texts.open, u"file-dialog-open"_s}};
    for (const auto &chooser : choosers) {
        auto *dialog = page->property(chooser.dialog).value<QObject *>();
        QVERIFY(dialog);
        // A failed check leaves no open dialog over the next case's clicks.
        const auto closeDialog = qScopeGuard([dialog] {
            if (dialog->property("visible").toBool())
                QMetaObject::invokeMethod(dialog, "reject");
        });
        QVERIFY(clickStill([&] { return findIn(serverPage(), QString::fromLatin1(chooser.item)); },
                           [&] { return dialog->property("visible").toBool(); }));
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = m_site->item(u"fileDialogListView"_s))
                                         && list->isVisible(),
                                 GuiSite::WaitMs);
        QQuickItem *box = fileDialogBox(*m_site);
        QVERIFY(box);
        QTRY_VERIFY_WITH_TIMEOUT(shownText(box, texts.filter), GuiSite::WaitMs);
        // Only the saving chooser asks for a name.
        QCOMPARE(shownText(box, texts.fileName) != nullptr, chooser.accept == texts.save);
        QVERIFY2(buttonIn(box, {chooser.accept}),
                 qPrintable(chooser.accept + u" is not a button of the dialog"_s));
        if (chooser.accept == texts.save)
            QVERIFY2(!buttonIn(box, {texts.open}), "a saving dialog offers to open");
        QQuickItem *cancel = buttonIn(box, {texts.cancel});
        QVERIFY2(cancel, qPrintable(texts.cancel + u" is not a button of the dialog"_s));
        QVERIFY(standStill());
        QVERIFY(!m_site->screenshot(prefix + chooser.shot).isEmpty());
        m_site->click(cancel);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    }
    // Cancelled: no backup written, nothing restored.
    QCOMPARE(QDir(m_downloads).entryList(QDir::Files), before);
}

void tst_EnglishPages::fileDialogsInRussian()
{
    checkFileDialogs({u"Имя файла"_s, u"Фильтр"_s, u"Сохранить"_s, u"Открыть"_s, u"Отмена"_s},
                     QString());
}

bool tst_EnglishPages::statisticsPeriodReads(const QString &localeName)
{
    if (!showLink(*m_site, u"statistics"_s))
        return false;
    // The electricity tab, which has the period row.
    QObject *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    if (!page || (page->property("currentTabIndex").toInt() != 1
                  && !m_site->clickWhenStill(
                          [&] { return m_site->item(u"statisticsTab_1"_s); },
                          [&] { return page->property("currentTabIndex").toInt() == 1; }))) {
        QTest::qFail("the statistics page did not show its electricity tab", __FILE__, __LINE__);
        return false;
    }
    QQuickItem *button = nullptr;
    if (!QTest::qWaitFor([&] { return (button = m_site->item(u"dropdownButton"_s)) && button->isVisible(); },
                         GuiSite::WaitMs)) {
        QTest::qFail("the statistics page shows no period", __FILE__, __LINE__);
        return false;
    }
    const QDate day = button->property("from").toDateTime().date();
    QString expected = QLocale(localeName).toString(day, QLocale::LongFormat);
    expected[0] = expected[0].toUpper();
    const QString shown = button->property("text").toString();
    if (shown != expected) {
        QTest::qFail(qPrintable(u"the period reads \"%1\", not \"%2\""_s.arg(shown, expected)),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The statistics page opened before the language changes, as an operator opens it first: its
// period reads in Russian.
void tst_EnglishPages::statisticsOpenedInRussian()
{
    QVERIFY(statisticsPeriodReads(u"ru_RU"_s));
}

// After the switch the same page's period, and the calendar its button opens, read in English;
// the calendar's header shows its white texts on a colour they stand out from.
void tst_EnglishPages::statisticsDatesFollowTheLanguage()
{
    QVERIFY(statisticsPeriodReads(u"en_GB"_s));
    QQuickItem *button = m_site->item(u"dropdownButton"_s);
    const QDate day = button->property("from").toDateTime().date();
    QVERIFY(m_site->click(button));
    QObject *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = m_site->evaluate(u"EM.GlobalDialogs.dialogLoader.item"_s)
                                               .value<QObject *>())
                                     && dialog->property("opened").toBool(),
                             GuiSite::WaitMs);
    const auto closeDialog = qScopeGuard([dialog] { QMetaObject::invokeMethod(dialog, "close"); });
    auto *picker = dialog->property("item").value<QQuickItem *>();
    QVERIFY(picker);
    QQuickItem *month = findIn(picker, u"monthLabel"_s);
    QVERIFY(month);
    QCOMPARE(month->property("text").toString(), QLocale(u"en_GB"_s).toString(day, u"MMMM yyyy"_s));
    QQuickItem *selected = findIn(picker, u"selectedDateLabel"_s);
    QVERIFY(selected);
    QCOMPARE(selected->property("text").toString(), QLocale(u"en_GB"_s).toString(day, u"ddd, d MMM"_s));
    // Large text needs a contrast of 3:1 with what lies behind it.
    QQuickItem *header = selected->parentItem();
    while (header && !header->inherits("QQuickRectangle"))
        header = header->parentItem();
    QVERIFY(header);
    const auto luminance = [](const QColor &color) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
                + 0.0722 * channel(color.blueF());
    };
    const double text = luminance(selected->property("color").value<QColor>());
    const double behind = luminance(header->property("color").value<QColor>());
    const double contrast = (std::max(text, behind) + 0.05) / (std::min(text, behind) + 0.05);
    QVERIFY2(contrast >= 3.0,
             qPrintable(u"%1 on %2: %3"_s.arg(selected->property("color").value<QColor>().name(),
                                              header->property("color").value<QColor>().name())
                                .arg(contrast)));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"en/statistics-date-dialog"_s).isEmpty());
}

void tst_EnglishPages::chooseClientPage(const QString &name)
{
    QQuickItem *screen = m_site->item(u"clientSettingsEditor"_s);
    QVERIFY(screen);
    QStringList names;
    for (const QVariant &entry : screen->property("pages").toList())
        names << entry.toMap().value(u"name"_s).toString();
    const int row = int(names.indexOf(name));
    QVERIFY2(row >= 0, qPrintable(name + u" is not listed: "_s + names.join(u", "_s)));
    QVERIFY(clickStill([&] { return m_site->item(u"clientSettingsRow %1"_s.arg(row)); },
                       [&] { return screen->property("currentName").toString() == name; }));
    QTRY_VERIFY_WITH_TIMEOUT(screen->property("currentPage").value<QObject *>(), GuiSite::WaitMs);
}

// The client settings tab, its interface page, "English" in the language field, and Save.
void tst_EnglishPages::englishChosenOnTheSettingsPage()
{
    QVERIFY(openSettingsTab(u"settingsTab_client"_s, 2));
    TARVIK_STEP(chooseClientPage(u"Интерфейс"_s));
    QVERIFY(pickInMenu(*m_site, m_site->item(u"clientLanguageField"_s), u"English"_s));
    QVERIFY(m_site->click(m_site->item(u"clientSettingsSaveFab"_s)));

    const QString file = m_site->shell().frontendFolder().filePath(u"frontend_locale.json"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
            [&file] {
                QFile stored(file);
                return stored.open(QIODevice::ReadOnly)
                               ? QJsonDocument::fromJson(stored.readAll())[u"locale"_s].toString()
                               : QString();
            }(),
            u"en_GB"_s, GuiSite::WaitMs);
    // The client asks the server again, in English; the settings page speaks English.
    QVERIFY(m_site->waitConnected());
    QVERIFY(showLink(*m_site, u"settings"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"settingsTab_client"_s), u"Client"_s, GuiSite::WaitMs);
}

void tst_EnglishPages::fileDialogsInEnglish()
{
    TARVIK_STEP(checkFileDialogs({u"File name"_s, u"Filter"_s, u"Save"_s, u"Open"_s, u"Cancel"_s}, u"en/"_s));
}

void tst_EnglishPages::pagesInEnglish_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("index");

    QTest::addRow("page-desktop") << u"desktop"_s << QString() << -1;
    QTest::addRow("page-zone") << u"zone"_s << QString() << -1;
    QTest::addRow("page-sliders") << u"sliders"_s << QString() << -1;
    QTest::addRow("page-3dview") << u"3dview"_s << QString() << -1;
    const char *statistics[] = {"overview", "meters", "devices", "poweron", "faults", "journal"};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("page-statistics-%s", statistics[i])
                << u"statistics"_s << u"statisticsTab_%1"_s.arg(i) << i;
    QTest::addRow("page-settings-schedules") << u"settings"_s << u"settingsTab_schedules"_s << 0;
    QTest::addRow("page-settings-client") << u"settings"_s << u"settingsTab_client"_s << 2;
    QTest::addRow("page-settings-blueprints") << u"settings"_s << u"settingsTab_blueprints"_s << 3;
    const char *server[] = {"backup", "users", "gateways", "time", "network", "modbus", "bacnet"};
    for (int i = 0; i < 7; ++i)
        QTest::addRow("page-settings-server-%s", server[i]) << u"settings"_s << u"server"_s << i;
}

void tst_EnglishPages::pagesInEnglish()
{
    QFETCH(QString, link);
    QFETCH(QString, tab);
    QFETCH(int, index);
    // A binding that feeds itself (a floating button that resizes the view deciding its own
    // size) keeps the window redrawing for as long as the page is shown.
    const BindingLoopWatch loops;

    if (link == u"3dview"_s)
        m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showLink(*m_site, link));
    if (link == u"statistics"_s) {
        QObject *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
        QVERIFY(page);
        // The last tabs lie past the bar's edge: the bar is scrolled to the tab first, as a
        // person drags it into view.
        auto *bar
                = m_site->item(u"statisticsTabs"_s)->property("contentItem").value<QQuickItem *>();
        if (bar && bar->metaObject()->indexOfMethod("positionViewAtIndex(int,int)") >= 0) {
            constexpr int Contain = 4;
            QMetaObject::invokeMethod(bar, "positionViewAtIndex", Q_ARG(int, index),
                                      Q_ARG(int, Contain));
        }
        if (page->property("currentTabIndex").toInt() != index)
            QVERIFY(clickStill([&] { return m_site->item(tab); },
                               [&] { return page->property("currentTabIndex").toInt() == index; }));
    } else if (tab == u"server"_s) {
        QVERIFY(openServerTab(index));
    } else if (!tab.isEmpty()) {
        QVERIFY(openSettingsTab(tab, index));
    }
    // Out of the way of hover highlights; the pages and their lists stand still.
    QTest::mouseMove(m_site->window(),
                     QPoint(m_site->window()->width() - 2, m_site->window()->height() - 2));
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(),
                             GuiSite::WaitMs);
    QVERIFY(standStill());
    QStringList cut;
    QTRY_VERIFY_WITH_TIMEOUT((cut = cutTexts()).isEmpty(), GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(u"en/"_s + QString::fromLatin1(QTest::currentDataTag())).isEmpty());
    for (const QString &text : std::as_const(cut))
        qWarning().noquote() << text;
    QCOMPARE(cut, QStringList());
    const QStringList covered = controlsUnderFloatingButtons();
    for (const QString &control : covered)
        qWarning().noquote() << "under a floating button:" << control;
    QCOMPARE(covered, QStringList());
    QCOMPARE(loops.seen(), QStringList());
}

bool tst_EnglishPages::standStill()
{
    const auto layout = [this] {
        QString places;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible() || item->opacity() == 0)
                return;
            if (item->inherits("QQuickText")) {
                const QRectF area
                        = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                places += u"%1,%2,%3;"_s.arg(area.x()).arg(area.y()).arg(area.width());
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_site->window()->contentItem());
        return places;
    };
    QString before;
    int same = 0;
    return QTest::qWaitFor(
            [&] {
                if (!m_site->waitForFrame())
                    return false;
                const QString now = layout();
                same = now == before ? same + 1 : 0;
                before = now;
                return same >= 3;
            },
            GuiSite::WaitMs);
}

namespace {

// What a person clicks or types into: controls, text inputs and mouse areas.
bool isControl(const QQuickItem *item)
{
    // A pane is the page's frame, not a control of its own.
    if (item->inherits("QQuickPane"))
        return false;
    return item->inherits("QQuickControl") || item->inherits("QQuickTextInput")
           || item->inherits("QQuickMouseArea");
}

// A list row that offers its elided label's full text as a tool tip (the editor views' rows).
bool showsToolTip(const QQuickItem *label)
{
    for (const QQuickItem *up = label->parentItem(); up; up = up->parentItem()) {
        if (up->property("textLabel").value<QQuickItem *>() == label)
            return true;
    }
    return false;
}

} // namespace

QStringList tst_EnglishPages::controlsUnderFloatingButtons()
{
    // The floating buttons shown, each with the scrolling view beside it.
    std::vector<std::pair<QPointer<QQuickItem>, QPointer<QQuickItem>>> pairs;
    std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"ExtendedFAB"_s)
            && item->parentItem()) {
            for (QQuickItem *sibling : item->parentItem()->childItems()) {
                if (sibling->isVisible() && sibling->inherits("QQuickFlickable")
                    && sibling->property("interactive").toBool())
                    pairs.emplace_back(item, sibling);
            }
            return;
        }
        for (QQuickItem *child : item->childItems())
            find(child);
    };
    find(m_site->window()->contentItem());

    QStringList covered;
    for (const auto &[fab, flick] : pairs) {
        const auto contentY = [flick = flick] {
            return flick ? flick->property("contentY").toReal() : 0;
        };
        const auto wheel = [&, flick = flick](int angle) {
            const QPointF at = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
            QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_site->window(), &event);
            return standStill();
        };
        for (int step = 0; step < 100 && flick && contentY() > 0; ++step)
            wheel(120);
        qreal previous = -1;
        for (int step = 0; step < 100 && fab && flick && contentY() != previous; ++step) {
            previous = contentY();
            const QRectF button = fab->mapRectToScene(QRectF(0, 0, fab->width(), fab->height()));
            const QRectF shown
                    = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()));
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                if (!item->isVisible() || item->opacity() == 0)
                    return;
                if (isControl(item)) {
                    const QRectF seen
                            = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                                      .intersected(shown);
                    if (!seen.isEmpty() && seen.intersects(button)) {
                        const QString text = item->property("text").toString();
                        covered << u"%1 (%2) at %3"_s
                                           .arg(item->objectName().isEmpty() ? text
                                                                             : item->objectName(),
                                                QString::fromLatin1(
                                                        item->metaObject()->className()))
                                           .arg(previous);
                    }
                }
                for (QQuickItem *child : item->childItems())
                    walk(child);
            };
            walk(flick->property("contentItem").value<QQuickItem *>());
            wheel(-120);
        }
        // Back to the top, as the page was.
        for (int step = 0; step < 100 && flick && contentY() > 0; ++step)
            wheel(120);
    }
    covered.removeDuplicates();
    return covered;
}

QStringList tst_EnglishPages::cutTexts() const
{
    QStringList cut;
    const QRectF window(QPointF(0, 0), m_site->window()->size());
    std::function<void(QQuickItem *, bool)> walk = [&](QQuickItem *item, bool clipped) {
        if (!item->isVisible() || item->opacity() == 0)
            return;
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (item->inherits("QQuickText") && area.intersects(window)) {
            const QString text = item->property("text").toString();
            const bool wraps = item->property("wrapMode").toInt() != 0;
            const bool elides = item->property("elide").toInt() != 0;
            const qreal needed = item->property("implicitWidth").toReal();
            if (!text.isEmpty() && item->property("truncated").toBool() && !showsToolTip(item))
                cut << u"cut off: \"%1\""_s.arg(text);
            else if (!text.isEmpty() && !wraps && !elides && !clipped && item->width() > 0
                     && needed > item->width() + 1)
                cut << u"past its box (%1 of %2 px): \"%3\""_s.arg(needed)
                                .arg(item->width())
                                .arg(text);
        }
        for (QQuickItem *child : item->childItems())
            walk(child, clipped || item->clip());
    };
    walk(m_site->window()->contentItem(), false);
    cut.removeDuplicates();
    return cut;
}

TARVIK_GUI_TEST_MAIN(tst_EnglishPages)
#include "tst_englishpages.moc"
