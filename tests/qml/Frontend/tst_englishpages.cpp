// The client in English on the demonstration site, chosen as an operator chooses it: the
// language field of the client settings page, by mouse, and Save. The file dialogs speak the
// client's language before and after (Qt's own dialog: its labels and buttons, and the accepting
// button of a saving dialog says so); then the main pages and their tabs once more, each saved
// as screenshots/en/<screen>.png, where no text may be cut off or run past its box.
#include "englishspelling.h"
#include "guisite.h"
#include "sitesteps.h"
#include "quickitems.h"
#include "refusedchanges.h"

#include "model/zone.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUuid>
#include <QWheelEvent>

#include <cmath>
#include <functional>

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
    // The demonstration page's row that opens its archive chooser.
    QString fromFile;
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
    void cleanup();
    void fileDialogsInRussian();
    void statisticsOpenedInRussian();
    void englishChosenOnTheSettingsPage();
    void fileDialogsInEnglish();
    void settingsSpeltInEnglish();
    void serverNamesInEnglish();
    void refusedUserChangeSaidInEnglish();
    void statisticsDatesFollowTheLanguage();
    void textsReadAsEnglish();
    void gatewayAndDeviceCardsInEnglish();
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
    // The backup page's saving chooser and the demonstration page's opening one: their labels
    // and buttons read `texts`, and a cancelled chooser writes nothing.
    void checkFileDialogs(const FileDialogTexts &texts, const QString &screenshotFolder);
    // Opens the client settings tab's page of that name by a click on its row.
    void chooseClientPage(const QString &name);
    // The locale the client stored, empty before any was chosen.
    QString storedLocale() const
    {
        QFile stored(m_site->shell().frontendFolder().filePath(u"frontend_locale.json"_s));
        return stored.open(QIODevice::ReadOnly)
                ? QJsonDocument::fromJson(stored.readAll())[u"locale"_s].toString()
                : QString();
    }
    // On the client settings tab's interface page, by the page's name in the language shown:
    // `language` in the language field, and Save; until the client has stored `locale` and
    // is connected again.
    void chooseLanguage(const QString &page, const QString &language, const QString &locale);
    // The client in English, as the case that chooses it on the settings page leaves it;
    // chosen so where a case runs without that one before it.
    void inEnglish()
    {
        if (storedLocale() == u"en_GB"_s)
            return;
        TARVIK_STEP(englishChosenOnTheSettingsPage());
    }
    // The client in Russian, as it starts; chosen back on the settings page, as an operator
    // does, where a case in English ran before.
    void inRussian()
    {
        if (storedLocale() != u"en_GB"_s)
            return;
        TARVIK_STEP(chooseLanguage(u"Interface"_s, u"Русский"_s, u"ru_RU"_s));
        QVERIFY(showLink(*m_site, u"settings"_s));
        QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"settingsTab_client"_s), u"Клиент"_s,
                                  GuiSite::WaitMs);
    }
    // The statistics page's period, once its row shows it: the button's text, and the day it
    // begins, written as the locale of that name writes a day in full.
    bool statisticsPeriodReads(const QString &localeName);
    // The texts of the window's shown content that are cut off or run past their box.
    QStringList cutTexts() const;
    // The shown texts under `root` with a word that no word list knows, each with the words.
    static QStringList misspeltTexts(QQuickItem *root);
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

// A refusal's central report read by the case that caused it: left unread, it would keep the
// main window redrawing at full frame rate through every case after it.
void tst_EnglishPages::cleanup()
{
    QVERIFY(m_site->reportsRead());
}

void tst_EnglishPages::checkFileDialogs(const FileDialogTexts &texts, const QString &prefix)
{
    const QStringList before = QDir(m_downloads).entryList(QDir::Files);

    // The saving chooser of the backup page, and the opening one of the demonstration page
    // (the server's restore offers none where, as here, the controller device's updater is not).
    for (const bool saving : {true, false}) {
        QObject *dialog = nullptr;
        std::function<bool()> open;
        if (saving) {
            QVERIFY(openServerTab(0));
            QQuickItem *page = serverPage();
            QCOMPARE(page->objectName(), u"backupRestoreSettings"_s);
            dialog = page->property("backupDialog").value<QObject *>();
            open = [&] {
                return clickStill([&] { return findIn(serverPage(), u"saveBackupItem"_s); },
                                  [&] { return dialog->property("visible").toBool(); });
            };
        } else {
            QVERIFY(openSettingsTab(u"settingsTab_client"_s, 2));
            QQuickItem *screen = m_site->item(u"clientSettingsEditor"_s);
            QVERIFY(screen);
            const int last = int(screen->property("pages").toList().size()) - 1;
            QVERIFY(clickStill([&] { return m_site->item(u"clientSettingsRow %1"_s.arg(last)); },
                               [&] { return screen->property("currentIndex").toInt() == last; }));
            QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"clientDemoPreset"_s)
                                             && screen->property("currentPage").value<QObject *>(),
                                     GuiSite::WaitMs);
            dialog = screen->property("currentPage").value<QObject *>()->property("openDialog")
                             .value<QObject *>();
            open = [&] {
                return pickInMenu(*m_site, m_site->item(u"clientDemoPreset"_s), texts.fromFile)
                       && QTest::qWaitFor([&] { return dialog->property("visible").toBool(); },
                                          GuiSite::WaitMs);
            };
        }
        QVERIFY(dialog);
        const QString accept = saving ? texts.save : texts.open;
        const QString shot = saving ? u"file-dialog-save"_s : u"file-dialog-open"_s;
        // A failed check leaves no open dialog over the next case's clicks.
        const auto closeDialog = qScopeGuard([dialog] {
            if (dialog->property("visible").toBool())
                QMetaObject::invokeMethod(dialog, "reject");
        });
        QVERIFY(open());
        QQuickItem *list = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((list = m_site->item(u"fileDialogListView"_s))
                                         && list->isVisible(),
                                 GuiSite::WaitMs);
        QQuickItem *box = fileDialogBox(*m_site);
        QVERIFY(box);
        QTRY_VERIFY_WITH_TIMEOUT(shownText(box, texts.filter), GuiSite::WaitMs);
        // Only the saving chooser asks for a name.
        QCOMPARE(shownText(box, texts.fileName) != nullptr, saving);
        QVERIFY2(buttonIn(box, {accept}), qPrintable(accept + u" is not a button of the dialog"_s));
        if (saving)
            QVERIFY2(!buttonIn(box, {texts.open}), "a saving dialog offers to open");
        QQuickItem *cancel = buttonIn(box, {texts.cancel});
        QVERIFY2(cancel, qPrintable(texts.cancel + u" is not a button of the dialog"_s));
        QVERIFY(standStill());
        QVERIFY(!m_site->screenshot(prefix + shot).isEmpty());
        m_site->click(cancel);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    }
    // Cancelled: no backup written, nothing restored.
    QCOMPARE(QDir(m_downloads).entryList(QDir::Files), before);
}

void tst_EnglishPages::fileDialogsInRussian()
{
    TARVIK_STEP(inRussian());
    checkFileDialogs({u"Имя файла"_s, u"Фильтр"_s, u"Сохранить"_s, u"Открыть"_s, u"Отмена"_s,
                      u"Из файла..."_s},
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
    TARVIK_STEP(inRussian());
    QVERIFY(statisticsPeriodReads(u"ru_RU"_s));
}

// After the switch the same page's period, and the calendar its button opens, read in English;
// the calendar's header shows its white texts on a colour they stand out from.
void tst_EnglishPages::statisticsDatesFollowTheLanguage()
{
    TARVIK_STEP(inEnglish());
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

void tst_EnglishPages::chooseLanguage(const QString &page, const QString &language,
                                      const QString &locale)
{
    QVERIFY(openSettingsTab(u"settingsTab_client"_s, 2));
    TARVIK_STEP(chooseClientPage(page));
    QVERIFY(pickInMenu(*m_site, m_site->item(u"clientLanguageField"_s), language));
    QVERIFY(m_site->click(m_site->item(u"clientSettingsSaveFab"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(storedLocale(), locale, GuiSite::WaitMs);
    // The client asks the server again, in that language.
    QVERIFY(m_site->waitConnected());
}

// The client settings tab, its interface page, "English" in the language field, and Save.
void tst_EnglishPages::englishChosenOnTheSettingsPage()
{
    TARVIK_STEP(inRussian());
    TARVIK_STEP(chooseLanguage(u"Интерфейс"_s, u"English"_s, u"en_GB"_s));
    // The settings page speaks English.
    QVERIFY(showLink(*m_site, u"settings"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"settingsTab_client"_s), u"Client"_s, GuiSite::WaitMs);
}

void tst_EnglishPages::fileDialogsInEnglish()
{
    TARVIK_STEP(inEnglish());
    TARVIK_STEP(checkFileDialogs(
            {u"File name"_s, u"Filter"_s, u"Save"_s, u"Open"_s, u"Cancel"_s, u"From file..."_s},
            u"en/"_s));
}

// A mistyped password in the change of user is said in English, the client's words and the
// server's alike, and the station stays on its connection.
void tst_EnglishPages::refusedUserChangeSaidInEnglish()
{
    TARVIK_STEP(inEnglish());
    QVERIFY(showLink(*m_site, u"desktop"_s));
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    QObject *errors = singleton(*m_site, "Errors");
    QVERIFY(errors);
    QObject *dialog = m_site->object(u"userDialog"_s);
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"userButton"_s); }, dialog));
    QCOMPARE(dialog->property("title").toString(), u"Change user"_s);
    QQuickItem *loginField = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((loginField = m_site->item(u"loginField"_s)) && loginField->hasActiveFocus(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->typeText(u"admin"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QQuickItem *passwordField = m_site->item(u"passwordField"_s);
    QVERIFY(passwordField);
    QTRY_VERIFY_WITH_TIMEOUT(passwordField->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->typeText(u"mistyped"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);

    QVERIFY(snacks.waitFor(0, u"The server refused the login “admin”: wrong login or password. "
                              "The user was not changed"_s));
    QTRY_COMPARE_WITH_TIMEOUT(errors->property("lastError").toMap().value(u"title"_s).toString(),
                              u"Incorrect login/password"_s, GuiSite::WaitMs);
    QVERIFY(m_site->waitConnected());
    QCOMPARE(m_site->communicator().getCurrentPassword(), u"rpjda"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"admin"_s,
                              GuiSite::WaitMs);
    // The server serves the station as its administrator: its users' list comes.
    bool listed = false;
    m_site->communicator().getUserList([&listed](const std::vector<Model::UserInfo> &) { listed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(listed, GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"en/main-user-change-refused"_s).isEmpty());
    TARVIK_STEP(closeCentralReport(*m_site, u"Incorrect login/password"_s));
}

QStringList tst_EnglishPages::misspeltTexts(QQuickItem *root)
{
    QStringList found;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() == 0)
            return;
        if (item->inherits("QQuickText") || item->inherits("QQuickTextInput")) {
            const QString text = item->property("text").toString();
            const QStringList unknown = EnglishSpelling::unknownWords(text);
            if (!unknown.isEmpty())
                found.append(u"\"%1\" in \"%2\""_s.arg(unknown.join(u"\", \""_s), text));
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    found.removeDuplicates();
    return found;
}

// Each page of the client settings, opened row by row as an operator opens them, and the
// page of the zone that holds a meter: every word shown is spelt, and each choice of the PIN
// page names the PIN.
void tst_EnglishPages::settingsSpeltInEnglish()
{
    TARVIK_STEP(inEnglish());
    QVERIFY2(EnglishSpelling::loadError().isEmpty(), qPrintable(EnglishSpelling::loadError()));
    QVERIFY(openSettingsTab(u"settingsTab_client"_s, 2));
    QQuickItem *screen = m_site->item(u"clientSettingsEditor"_s);
    QVERIFY(screen);
    const QVariantList pages = screen->property("pages").toList();
    QVERIFY(pages.size() >= 3);
    QStringList faults;
    bool pinPage = false;
    for (int row = 0; row < int(pages.size()); ++row) {
        const QString name = pages[row].toMap().value(u"name"_s).toString();
        QVERIFY(clickStill([&] { return m_site->item(u"clientSettingsRow %1"_s.arg(row)); },
                           [&] { return screen->property("currentName").toString() == name; }));
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = screen->property("currentPage").value<QQuickItem *>()),
                                 GuiSite::WaitMs);
        QVERIFY(standStill());
        for (const QString &text : misspeltTexts(m_site->window()->contentItem()))
            faults.append(name + u": "_s + text);
        bool pinChoices = false;
        for (const char *area : {"clientPincodeSettingsArea", "clientPincodeConnectionsArea",
                                 "clientPincodeUserChangeArea"}) {
            QQuickItem *choice = findIn(page, QString::fromLatin1(area));
            if (!choice)
                continue;
            pinChoices = pinPage = true;
            const QString text = choice->property("text").toString();
            if (!text.contains(QRegularExpression(u"\\bPIN\\b"_s)))
                faults.append(name + u": \""_s + text + u"\" does not name the PIN"_s);
        }
        if (pinChoices)
            QVERIFY(!m_site->screenshot(u"en/client-settings-pin"_s).isEmpty());
    }
    QVERIFY2(pinPage, "no page shows the PIN's choices");
    // A meter's tile on its zone's page: its type and the captions of its readings, as the
    // server's English descriptor gives them (the titles drawn from a descriptor's template,
    // which this site shows only beside statistics, are read where the catalogue is checked).
    QVERIFY(showLink(*m_site, u"zone"_s));
    const auto meterShown = [this] {
        bool found = false;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (found || !item->isVisible() || item->opacity() == 0)
                return;
            if (item->inherits("QQuickText")
                && item->property("text").toString().contains(u"Energomera"_s))
                found = true;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_site->window()->contentItem());
        return found;
    };
    QVERIFY(clickStill([this] { return m_site->item(u"zoneTab_Серверная"_s); }, meterShown));
    QVERIFY(standStill());
    for (const QString &text : misspeltTexts(m_site->window()->contentItem()))
        faults.append(u"zone: "_s + text);
    QVERIFY(!m_site->screenshot(u"en/zone-meter-spelt"_s).isEmpty());
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QCOMPARE(faults, QStringList());
}

namespace {

// The shown items under `root` with that object name whose property has that value.
QQuickItem *shownWith(QQuickItem *root, const QString &objectName, const char *property,
                      const QVariant &value)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == objectName && root->property(property) == value)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = shownWith(child, objectName, property, value))
            return found;
    }
    return nullptr;
}

} // namespace

// What the server names itself reads in English: a zone added on the plan in English is
// named "Zone 01", and the journal names the standard blueprint that the plan's mode button
// ran by its English name, on the journal page and in the server's English reply alike.
void tst_EnglishPages::serverNamesInEnglish()
{
    TARVIK_STEP(inEnglish());
    QVERIFY(showLink(*m_site, u"desktop"_s));
    QString workshop;
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
        if (part.name == u"Производственный цех"_s)
            workshop = part.uid.toString();
    }
    QVERIFY(!workshop.isEmpty());
    const auto shownPart = [this, workshop] {
        return m_site->evaluate(u"ConnectionStorage.shopUid"_s).toString() == workshop;
    };
    QVERIFY(shownPart()
            || m_site->clickWhenStill(
                    [this] { return m_site->item(u"partTab_Производственный цех"_s); }, shownPart));
    QObject *shopController = m_site->shell().engine()->rootContext()
                                      ->contextProperty(u"shopController"_s).value<QObject *>();
    QVERIFY(shopController);
    const auto stopEditing = qScopeGuard([shopController] {
        shopController->setProperty("isEditingEnabled", false);
    });

    // A zone added from the plan editor's zone list.
    QVERIFY(m_site->clickWhenStill([this] { return actionButton(*m_site, u"editModeAction"_s); },
                                   [shopController] {
                                       return shopController->property("isEditingEnabled").toBool();
                                   }));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"shopTabButton1"_s); }, [this] {
        return m_site->item(u"zonesListView"_s) && m_site->item(u"zonesListView"_s)->isVisible();
    }));
    const auto serverZone = [this](const QString &name) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"zones"_s);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            if (entry.toMap().value(u"attributes"_s).toMap().value(u"name"_s) == name)
                return entry.toMap().value(u"id"_s).toString();
        }
        return QString();
    };
    QVERIFY(serverZone(u"Zone 01"_s).isEmpty());
    const qsizetype zones = m_site->communicator().cache().zones().size();
    QVERIFY(m_site->clickWhenStill(
            [this] { return findIn(m_site->item(u"zonesListView"_s), u"sidebarAddButton"_s); },
            [this, zones] { return m_site->communicator().cache().zones().size() > size_t(zones); }));
    QString added;
    QTRY_VERIFY_WITH_TIMEOUT(!(added = serverZone(u"Zone 01"_s)).isEmpty(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(shownWith(m_site->item(u"zonesListView"_s), u"zoneRow"_s, "text",
                                       u"Zone 01"_s),
                             GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"en/plan-zone-added"_s).isEmpty());
    // Gone again through the server, so that the pages after this one show the site as it was.
    const std::optional<QVariantMap> removed = m_site->api(u"DELETE"_s, u"zones/"_s + added);
    QVERIFY(removed && !removed->contains(u"errors"_s));
    QVERIFY(m_site->clickWhenStill([this] { return actionButton(*m_site, u"editModeAction"_s); },
                                   [shopController] {
                                       return !shopController->property("isEditingEnabled").toBool();
                                   }));

    // The assembly zone's mode switched by its button on the plan.
    QString assembly;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.name == u"Сборочный участок"_s)
            assembly = zone.uid.toString();
    }
    QVERIFY(!assembly.isEmpty());
    QQuickItem *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tile = shownWith(m_site->window()->contentItem(), u"zoneTile"_s,
                                               "name", u"Сборочный участок"_s)),
                             GuiSite::WaitMs);
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - 1000;
    QVERIFY(m_site->click(tile));
    QQuickItem *mode = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((mode = shownWith(m_site->window()->contentItem(), u"modeButton"_s,
                                               "visible", true)),
                             GuiSite::WaitMs);
    const bool toManual = mode->property("text").toString() == u"To manual mode"_s;
    QVERIFY2(toManual || mode->property("text").toString() == u"To auto mode"_s,
             qPrintable(mode->property("text").toString()));
    QVERIFY(m_site->click(mode));
    const QString expected = u"Action '%1' with zones [Сборочный участок] executed"_s.arg(
            toManual ? u"Set manual mode"_s : u"Set auto mode"_s);
    const QString russian = u"Выполнение действия \"%1\" с зонами [Сборочный участок]"_s.arg(
            toManual ? u"Перевести в ручной режим"_s : u"Перевести в автоматический режим"_s);

    // At the server, read in English and in Russian.
    zmq::context_t context;
    ApiTest::Dealer english(context, m_site->port());
    const std::optional<QVariantMap> login
            = english.call(ApiTest::loginRequest(u"admin"_s, u"rpjda"_s, u"en_GB"_s));
    QVERIFY(login && !login->contains(u"errors"_s));
    const auto journal = [&](const std::function<std::optional<QVariantMap>(const QString &)> &get) {
        QStringList actions;
        const std::optional<QVariantMap> reply = get(
                u"system_log?from=%1&to=%2"_s.arg(since).arg(QDateTime::currentMSecsSinceEpoch() + 1000));
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList())
            actions.append(entry.toMap().value(u"attributes"_s).toMap().value(u"action"_s).toString());
        return actions;
    };
    const auto inEnglish = [&](const QString &link) {
        return english.call(ApiTest::request(u"GET"_s, link));
    };
    const auto inRussian = [&](const QString &link) { return m_site->api(u"GET"_s, link); };
    QStringList read;
    QTRY_VERIFY2_WITH_TIMEOUT((read = journal(inEnglish)).contains(expected),
                              qPrintable(read.join(u" | "_s)), GuiSite::WaitMs);
    QVERIFY2(journal(inRussian).contains(russian), qPrintable(journal(inRussian).join(u" | "_s)));

    // On the journal page.
    QVERIFY(showLink(*m_site, u"statistics"_s));
    QObject *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    QVERIFY(page);
    auto *bar = m_site->item(u"statisticsTabs"_s)->property("contentItem").value<QQuickItem *>();
    if (bar && bar->metaObject()->indexOfMethod("positionViewAtIndex(int,int)") >= 0)
        QMetaObject::invokeMethod(bar, "positionViewAtIndex", Q_ARG(int, 5), Q_ARG(int, 4));
    if (page->property("currentTabIndex").toInt() != 5)
        QVERIFY(clickStill([&] { return m_site->item(u"statisticsTab_5"_s); },
                           [&] { return page->property("currentTabIndex").toInt() == 5; }));
    QTRY_VERIFY_WITH_TIMEOUT(shownText(m_site->window()->contentItem(), expected), GuiSite::WaitMs);
    QVERIFY(standStill());
    QVERIFY(!m_site->screenshot(u"en/journal-standard-blueprint"_s).isEmpty());

    // The zone switched back by the same button, so that the pages after this one show the
    // site as it was; the other standard blueprint reads in English too.
    QVERIFY(showLink(*m_site, u"desktop"_s));
    const QString back = toManual ? u"To auto mode"_s : u"To manual mode"_s;
    const auto modeButton = [this, &back] {
        QQuickItem *shown = shownWith(m_site->window()->contentItem(), u"modeButton"_s,
                                      "visible", true);
        return shown && shown->property("text").toString() == back ? shown : nullptr;
    };
    if (!modeButton()) {
        QVERIFY(m_site->clickWhenStill(
                [this] {
                    return shownWith(m_site->window()->contentItem(), u"zoneTile"_s, "name",
                                     u"Сборочный участок"_s);
                },
                [&] { return modeButton() != nullptr; }));
    }
    QVERIFY(m_site->click(modeButton()));
    const QString undone = u"Action '%1' with zones [Сборочный участок] executed"_s.arg(
            toManual ? u"Set auto mode"_s : u"Set manual mode"_s);
    QTRY_VERIFY2_WITH_TIMEOUT((read = journal(inEnglish)).contains(undone),
                              qPrintable(read.join(u" | "_s)), GuiSite::WaitMs);
}

// Texts that a translation word by word left wrong: the zone page's rename hint, the start of
// a fault on the current faults list (joined to its time by the Russian "с"), and a schedule
// point that does not start before it ends.
void tst_EnglishPages::textsReadAsEnglish()
{
    TARVIK_STEP(inEnglish());
    QVERIFY(showLink(*m_site, u"zone"_s));
    QQuickItem *header = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((header = m_site->item(u"zoneNameHeader"_s)), GuiSite::WaitMs);
    QCOMPARE(header->property("subText").toString(), u"Click to change the zone name"_s);

    // A lamp that no gateway reaches has the fault, since it was added.
    QString zone;
    for (const Model::Zone &known : m_site->communicator().cache().zones()) {
        if (known.name == u"Склад"_s)
            zone = known.uid.toString(QUuid::WithoutBraces);
    }
    QVERIFY(!zone.isEmpty());
    const QVariantMap lamp{{u"type"_s, u"device"_s}, {u"id"_s, u"new"_s},
                           {u"attributes"_s, QVariantMap{{u"url"_s, u"Lamp.qml"_s},
                                                         {u"version"_s, 1},
                                                         {u"zone_uid"_s, zone},
                                                         {u"address"_s, QVariantMap{{u"type"_s, u"integer"_s},
                                                                                     {u"value"_s, 41}}}}}};
    const std::optional<QVariantMap> added = m_site->api(u"POST"_s, u"devices"_s, lamp);
    QVERIFY(added && !added->contains(u"errors"_s));
    const QString uid = ApiTest::reportedIds(*added, u"added"_s).value(0);
    QVERIFY(!uid.isEmpty());
    const auto removeLamp = qScopeGuard([&] { m_site->api(u"DELETE"_s, u"devices/"_s + uid); });
    QVERIFY(showLink(*m_site, u"statistics"_s));
    QObject *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    QVERIFY(page);
    if (page->property("currentTabIndex").toInt() != 4)
        QVERIFY(clickStill([&] { return m_site->item(u"statisticsTab_4"_s); },
                           [&] { return page->property("currentTabIndex").toInt() == 4; }));
    const auto faultLine = [this] {
        QString found;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!found.isEmpty() || !item->isVisible())
                return;
            const QString text = item->property("subText").toString();
            if (text.startsWith(u"No gateway"_s))
                found = text;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(m_site->window()->contentItem());
        return found;
    };
    QString line;
    QTRY_VERIFY_WITH_TIMEOUT(!(line = faultLine()).isEmpty(), GuiSite::WaitMs);
    QVERIFY2(QRegularExpression(u"^No gateway since \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s)
                     .match(line).hasMatch(),
             qPrintable(line));
    QVERIFY(standStill());
    QVERIFY(!m_site->screenshot(u"en/faults-no-gateway"_s).isEmpty());

    // A point of the site's day schedule that would end before it starts.
    QVERIFY(openSettingsTab(u"settingsTab_schedules"_s, 0));
    QQuickItem *add = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((add = m_site->item(u"addPointButton"_s)), GuiSite::WaitMs);
    QObject *editorScreen = m_site->item(u"schedulesEditor"_s);
    QVERIFY(editorScreen);
    auto *current = editorScreen->property("currentItem").value<QQuickItem *>();
    QVERIFY(current);
    auto *week = current->property("weekEditor").value<QQuickItem *>();
    QVERIFY(week);
    QObject *dialog = week->property("pointEditorWindow").value<QObject *>();
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"addPointButton"_s); }, dialog));
    // A point not yet made is titled as one, not as a point edited.
    QCOMPARE(dialog->property("title").toString(), u"New point"_s);
    QQuickItem *editor = dialog->property("item").value<QQuickItem *>();
    QVERIFY(editor);
    QQuickItem *start = editor->property("timePicker").value<QQuickItem *>();
    QQuickItem *end = editor->property("durationPicker").value<QQuickItem *>();
    QVERIFY(typeInto(*m_site, start, u"10:00:00"_s));
    QVERIFY(typeInto(*m_site, end, u"09:00:00"_s));
    QTRY_VERIFY_WITH_TIMEOUT(start->property("hasError").toBool(), GuiSite::WaitMs);
    QCOMPARE(start->property("errorText").toString(),
             u"The start time must be earlier than the end time"_s);
    QCOMPARE(end->property("errorText").toString(),
             u"The end time must be later than the start time"_s);
    QVERIFY(standStill());
    QVERIFY(!m_site->screenshot(u"en/schedule-point-error"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
}

// The values on the gateway cards and in their form read in English: a choice by its English
// item ("Parity: None", never the Russian word), a boolean as "Yes" (never "True"); a device
// card is titled by its address and bus address in words (never
// "4 [1]"). The gateway's form offers the English choices while the server keeps their places.
void tst_EnglishPages::gatewayAndDeviceCardsInEnglish()
{
    if (m_site->evaluate(u"LanguageController.locale"_s).toString() != u"en_GB"_s)
        TARVIK_STEP(englishChosenOnTheSettingsPage());

    const QVariantMap bus{{u"type"_s, u"device"_s}, {u"id"_s, u"new"_s},
                          {u"attributes"_s,
                           QVariantMap{{u"url"_s, u"RS485Router.qml"_s},
                                       {u"version"_s, 1},
                                       {u"persistent_data"_s,
                                        QVariantMap{{u"name"_s, u"Bus"_s},
                                                    {u"port"_s, u"/dev/ttyS9"_s},
                                                    {u"parity"_s, 0},
                                                    {u"flowControl"_s, 2},
                                                    {u"dutyCycle"_s, 1},
                                                    {u"immediateRepeat"_s, true}}}}}};
    const std::optional<QVariantMap> added = m_site->api(u"POST"_s, u"router_devices"_s, bus);
    QVERIFY(added && !added->contains(u"errors"_s));
    const QString uid = QUuid::fromString(ApiTest::reportedIds(*added, u"added"_s).value(0)).toString();
    QVERIFY(uid != QUuid().toString());
    const auto removeBus = qScopeGuard([&] { m_site->api(u"DELETE"_s, u"router_devices/"_s + uid.mid(1, uid.size() - 2)); });
    const auto stored = [&](const QString &key) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"router_devices"_s);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap map = entry.toMap();
            if (QUuid::fromString(map.value(u"id"_s).toString()).toString() == uid)
                return map.value(u"attributes"_s).toMap().value(u"persistent_data"_s).toMap().value(key);
        }
        return QVariant();
    };

    QVERIFY(openServerTab(2));
    const auto card = [this, &uid] { return serverPage() ? findIn(serverPage(), u"gateway "_s + uid) : nullptr; };
    QTRY_VERIFY_WITH_TIMEOUT(card(), GuiSite::WaitMs);
    const auto row = [&](const QString &parameter) -> QPair<QString, QString> {
        QQuickItem *shown = card() ? findIn(card(), u"parameter "_s + parameter) : nullptr;
        if (!shown)
            return {};
        QStringList texts;
        for (QQuickItem *child : shown->childItems()) {
            const QString text = child->property("text").toString();
            if (!text.isEmpty())
                texts << text;
        }
        return {texts.value(0), findIn(shown, u"parameterValue"_s)->property("text").toString()};
    };
    using Row = QPair<QString, QString>;
    QTRY_COMPARE_WITH_TIMEOUT(row(u"parity"_s), (Row{u"Parity"_s, u"None"_s}), GuiSite::WaitMs);
    QCOMPARE(row(u"flowControl"_s), (Row{u"Flow control"_s, u"Software"_s}));
    QCOMPARE(row(u"immediateRepeat"_s), (Row{u"Duplicate control commands"_s, u"Yes"_s}));
    QCOMPARE(row(u"dutyCycle"_s), (Row{u"Duty cycle"_s, u"100%"_s}));
    QCOMPARE(row(u"name"_s), (Row{u"Name"_s, u"Bus"_s}));
    // No Russian letter and no raw value anywhere on the card.
    const QRegularExpression cyrillic(u"[\u0400-\u04FF]"_s);
    std::function<void(QQuickItem *, QStringList &)> texts = [&](QQuickItem *item, QStringList &into) {
        const QString text = item->property("text").toString();
        if (item->isVisible() && !text.isEmpty())
            into << text;
        for (QQuickItem *child : item->childItems())
            texts(child, into);
    };
    QStringList cardTexts;
    texts(card(), cardTexts);
    for (const QString &text : std::as_const(cardTexts)) {
        QVERIFY2(!cyrillic.match(text).hasMatch(), qPrintable(text));
        QVERIFY2(text != u"True"_s && text != u"true"_s && text != u"False"_s && text != u"false"_s,
                 qPrintable(text));
    }
    QVERIFY(standStill());
    QVERIFY(!m_site->screenshot(u"en/gateway-card-choices"_s).isEmpty());
    // The card's head scrolled into view by the wheel over the page, as a person scrolls it.
    const auto headShown = [&] {
        QQuickItem *head = card() ? findIn(card(), u"cardHeader"_s) : nullptr;
        return head && GuiSite::centreOf(head).y() < m_site->window()->height() - 120;
    };
    for (int step = 0; step < 40 && !headShown(); ++step) {
        const QPointF at = serverPage()->mapToScene(
                QPointF(serverPage()->width() / 2, std::min<qreal>(serverPage()->height() / 2, 300)));
        QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_site->window(), &event);
        QVERIFY(standStill());
    }
    QVERIFY(headShown());
    QVERIFY(m_site->clickWhenStill([&] { return card() ? findIn(card(), u"cardHeader"_s) : nullptr; },
                                   [this] {
                                       QObject *edit = serverPage()->findChild<QObject *>(u"gatewayEditDialog"_s);
                                       return edit && edit->property("opened").toBool();
                                   }));
    QObject *edit = serverPage()->findChild<QObject *>(u"gatewayEditDialog"_s);
    QQuickItem *form = edit->property("item").value<QQuickItem *>();
    QVERIFY(form);
    const auto editor = [&](const QString &parameter) {
        QQuickItem *loader = findIn(form, u"parameter "_s + parameter);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(editor(u"parity"_s) && editor(u"flowControl"_s), GuiSite::WaitMs);
    QVERIFY(standStill());
    // The form's choices read in English too: the one held and every one offered.
    QCOMPARE(editor(u"parity"_s)->property("selectedText").toString(), u"None"_s);
    QCOMPARE(editor(u"flowControl"_s)->property("selectedText").toString(), u"Software"_s);
    QCOMPARE(editor(u"parity"_s)->property("model").toStringList(),
             (QStringList{u"None"_s, u"Even"_s, u"Odd"_s, u"Space"_s, u"Mark"_s}));
    QCOMPARE(editor(u"flowControl"_s)->property("model").toStringList(),
             (QStringList{u"None"_s, u"Hardware"_s, u"Software"_s}));
    QVERIFY(!m_site->screenshot(u"en/gateway-form-choices"_s).isEmpty());
    QVERIFY(m_site->click(edit->property("negativeButton").value<QQuickItem *>()));
    QTRY_VERIFY_WITH_TIMEOUT(!edit->property("visible").toBool(), GuiSite::WaitMs);
    // Reading changed nothing at the server: the choice is kept by its place in the list.
    QCOMPARE(stored(u"parity"_s), QVariant(0));
    QCOMPARE(stored(u"immediateRepeat"_s), QVariant(true));

    // The dry contact sensor of the gate, address 4 on its bus address 1, by its card's title.
    QVERIFY(showLink(*m_site, u"zone"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"zoneTab_Проходная"_s); }, [this] {
        return shownWith(m_site->window()->contentItem(), u"dorvin6Tile"_s, "visible", true) != nullptr;
    }));
    QQuickItem *sensor = shownWith(m_site->window()->contentItem(), u"dorvin6Tile"_s, "visible", true);
    QVERIFY(sensor);
    QTRY_COMPARE_WITH_TIMEOUT(findIn(sensor, u"titleLabel"_s)->property("text").toString(),
                              u"4, bus address 1, Демо-шлюз цеха"_s, GuiSite::WaitMs);
    QVERIFY(standStill());
    QVERIFY(!m_site->screenshot(u"en/zone-gate-cards"_s).isEmpty());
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
    TARVIK_STEP(inEnglish());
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
            event.setTimestamp(GuiSite::inputTimestamp());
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
