// What a new operator meets on a fresh HOME, in the main window of the client on the
// demonstration site: a backup saved before any download folder exists, the folder the save
// dialogs remember, the save dialog's name, filter and listing, what the backup page says a
// backup leaves out, texts and widths of dialogs, Russian dates, Enter in the zone's name
// dialog and in the add-user dialog, the add-connection dialog without an address, a
// demonstration export that leaves the site running, the language field after a change of
// language, the value indicator, a zone command that a toggle button holds, the zone list's
// colours and the empty 3D scene.
// Effects are read in the files written and at the server.
#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"
#include "model/userinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonDocument>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QQmlEngine>
#include <QStandardPaths>

#include <quazip/quazip.h>

#include <functional>

using namespace Qt::StringLiterals;

class tst_FirstWalkOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backupSavedOnAFreshHome();
    void saveDialogRemembersTheFolderChosen();
    void saveDialogShowsNameFilterAndFolder();
    void backupPageSaysWhatIsLeftOut();
    void userDialogShowsItsWholeSubtitle();
    void russianDateWrittenInLowerCase();
    void connectionDialogHoldsItsFields();
    void connectionWithoutAddressKeepsItsTexts();
    void userAddedByEnter();
    void zoneRenameAcceptedByEnter();
    void demoExportLeavesTheSiteRunning_data();
    void demoExportLeavesTheSiteRunning();
    void languageFieldShowsTheRunningLanguage();
    void valueIndicatorShowsItsValue();
    void zoneCommandUnderToggleButtonIsRefusedAndSaid();
    void zoneListsPaintSwitchlessZonesAsThePlan();
    void emptySceneSaysItHasNoModels();
    void schedulesWalkedByKeysAlone();
    void emptyPartSaysWhatToDoInEachMode();
    void guardIsNotSentToTheEditMode();

private:
    QQuickItem *serverScreen() const { return m_site->item(u"settingsEditor"_s); }
    QQuickItem *serverPage() const
    {
        QQuickItem *screen = serverScreen();
        QQuickItem *frame = screen ? screen->property("currentItem").value<QQuickItem *>() : nullptr;
        return frame ? frame->property("page").value<QQuickItem *>() : nullptr;
    }
    QQuickItem *clientScreen() const { return m_site->item(u"clientSettingsEditor"_s); }
    QObject *clientPage() const
    {
        QQuickItem *screen = clientScreen();
        return screen ? screen->property("currentPage").value<QObject *>() : nullptr;
    }
    // The settings page's tab by a click on its tab button, once the tab bar stands still.
    bool openSettingsTab(int index, const QString &tabName)
    {
        if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"settings"_s
            && !showLink(*m_site, u"settings"_s))
            return false;
        QQuickItem *tabs = m_site->item(u"settingsTabs"_s);
        if (!tabs)
            return false;
        return tabs->property("currentIndex").toInt() == index
               || m_site->clickWhenStill([&] { return m_site->item(tabName); },
                                         [tabs, index] {
                                             return tabs->property("currentIndex").toInt() == index;
                                         });
    }
    // The users page's add-user dialog, opened by its button; null when a step failed.
    QObject *openAddUserDialog()
    {
        if (!openServerTab(1) || serverPage()->objectName() != u"usersSettings"_s)
            return nullptr;
        QObject *dialog = nullptr;
        for (QObject *child : serverPage()->findChildren<QObject *>(u"userEditDialog"_s))
            dialog = child;
        if (!dialog
            || !openPopupBy(*m_site, [this] { return findIn(serverPage(), u"addUserButton"_s); }, dialog))
            return nullptr;
        return dialog;
    }
    // The server screen's tab by a click on its row; true once its page is there.
    bool openServerTab(int index)
    {
        if (!openSettingsTab(1, u"settingsTab_server"_s))
            return false;
        if (!QTest::qWaitFor([&] { return serverScreen() && serverScreen()->property("active").toBool(); },
                             GuiSite::WaitMs))
            return false;
        const QString name = u"settingsTab %1"_s.arg(index);
        const auto shown = [&] {
            return serverScreen()->property("currentIndex").toInt() == index && serverPage();
        };
        return shown()
               || m_site->clickWhenStill([&] { return m_site->item(name); }, shown);
    }
    // The client screen's page by a click on its row in the list; true once it is made.
    bool openClientPage(int row, const QString &name)
    {
        if (!openSettingsTab(2, u"settingsTab_client"_s))
            return false;
        if (!QTest::qWaitFor([&] { return clientScreen() && clientScreen()->isVisible(); },
                             GuiSite::WaitMs))
            return false;
        const auto shown = [&] {
            return clientScreen()->property("currentName").toString() == name && clientPage();
        };
        return shown()
               || m_site->clickWhenStill(
                       [&] { return m_site->item(u"clientSettingsRow %1"_s.arg(row)); }, shown);
    }
    // The client screen's page of that name, at whichever row the list has it.
    bool openClientPage(const QString &name)
    {
        if (!openSettingsTab(2, u"settingsTab_client"_s)
            || !QTest::qWaitFor([&] { return clientScreen() && clientScreen()->isVisible(); },
                                GuiSite::WaitMs))
            return false;
        const QVariantList pages = clientScreen()->property("pages").toList();
        for (int row = 0; row < pages.size(); ++row) {
            if (pages[row].toMap().value(u"name"_s).toString() == name)
                return openClientPage(row, name);
        }
        return false;
    }
    // The names the shown file dialog lists, with the folder of each entry.
    QList<std::pair<QString, QString>> listedEntries() const
    {
        QList<std::pair<QString, QString>> entries;
        QQuickItem *list = m_site->item(u"fileDialogListView"_s);
        if (!list)
            return entries;
        QMetaObject::invokeMethod(list, "forceLayout");
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName().startsWith(u"fileDialogDelegate"_s) && child->isVisible())
                entries.append({child->property("fileName").toString(),
                                QFileInfo(child->property("fileUrl").toUrl().toLocalFile())
                                        .absolutePath()});
        }
        return entries;
    }
    QString storedLocale() const
    {
        QFile file(m_site->shell().frontendFolder().filePath(u"frontend_locale.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(u"locale"_s).toString();
    }

    // The desktop showing the plan part, chosen by a click on its tab.
    bool showPart(const QString &name)
    {
        if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"desktop"_s
            && !showLink(*m_site, u"desktop"_s))
            return false;
        QString uid;
        for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
            if (part.name == name)
                uid = part.uid.toString();
        }
        const auto shown = [this, uid] {
            return m_site->evaluate(u"ConnectionStorage.shopUid"_s).toString() == uid;
        };
        return !uid.isEmpty()
               && (shown()
                   || m_site->clickWhenStill(
                           [this, name] { return m_site->item(u"partTab_"_s + name); }, shown));
    }
    // The shown items under `root` with that object name and a property of that value.
    static QList<QQuickItem *> shownWith(QQuickItem *root, const QString &objectName,
                                         const char *property, const QVariant &value)
    {
        QList<QQuickItem *> found;
        if (!root || !root->isVisible())
            return found;
        if (root->objectName() == objectName && root->property(property) == value)
            found << root;
        for (QQuickItem *child : root->childItems())
            found << shownWith(child, objectName, property, value);
        return found;
    }
    // The first shown text item under `root` that shows `text` and has the property named.
    static QQuickItem *textShowing(QQuickItem *root, const QString &text, const char *property)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->property("text").toString() == text && root->property(property).isValid())
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = textShowing(child, text, property))
                return found;
        }
        return nullptr;
    }
    // The main window's tool button of the named action.
    QQuickItem *actionButton(const QString &actionName) const
    {
        std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *root) -> QQuickItem * {
            if (!root->isVisible())
                return nullptr;
            if (root->inherits("QQuickAbstractButton")) {
                // The app bar's buttons stand for their actions as their model data.
                auto *action = root->property("modelData").value<QObject *>();
                if (action && action->objectName() == actionName)
                    return root;
            }
            for (QQuickItem *child : root->childItems()) {
                if (QQuickItem *item = find(child))
                    return item;
            }
            return nullptr;
        };
        return find(m_site->window()->contentItem());
    }
    // A device's state property as the server reports it.
    QVariant serverState(const QUuid &device, const QString &property)
    {
        return AtServer::deviceState(*m_site, device, property);
    }
    // "Автоматический режим" switched to `state` through the server's API; true once the
    // server holds it.
    bool setToggleButton(int state)
    {
        return AtServer::setButtonState(*m_site, u"Автоматический режим"_s, state);
    }
    // The button's state at the server: 1 on, 0 off, -1 when it is missing.
    int toggleButtonState() { return AtServer::buttonState(*m_site, u"Автоматический режим"_s); }
    // The download folder and the remembered backup folder as a fresh HOME has them: neither
    // there. Cases before may have made the folder and saved into it, and each chooser
    // remembers where it saved last.
    void freshDownloads()
    {
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        const QString home = QDir(m_site->home()).absolutePath();
        QVERIFY2(QDir(downloads).absolutePath().startsWith(home + u'/'),
                 qPrintable(downloads + u" is outside the test's own HOME"_s));
        QVERIFY(QDir(downloads).removeRecursively());
        QVERIFY(!QFileInfo::exists(downloads));
        m_site->evaluate(u"ConnectionStorage.backupFolder = \"\""_s);
        QCOMPARE(m_site->evaluate(u"ConnectionStorage.backupFolder"_s).toString(), QString());
    }

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<SnackRecorder> m_snacks;
    QString m_backupFile;
};

void tst_FirstWalkOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_snacks = std::make_unique<SnackRecorder>(m_site->object(u"snackbar"_s));
    QVERIFY(m_snacks->valid());
}

// "Сохранить конфигурацию..." before anything made the download folder: the dialog offers a
// folder that is there, a name typed without the suffix stays while the operator goes to the
// home folder through the breadcrumb, Save writes the archive there with the suffix, and the
// next chooser starts in that folder.
void tst_FirstWalkOnSite::backupSavedOnAFreshHome()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString home = QDir::homePath();
    QCOMPARE(QDir(home).absolutePath(), QDir(m_site->home()).absolutePath());
    TARVIK_STEP(freshDownloads());
    QVERIFY2(!QFileInfo::exists(downloads), "the HOME is not fresh");
    // Nor the archive this case saves, which a case before may have saved through it: the
    // dialog would ask to replace it.
    const QString written = QDir(home).filePath(u"первая копия.tkb2"_s);
    QVERIFY(!QFileInfo::exists(written) || QFile::remove(written));
    QVERIFY(openServerTab(0));
    QCOMPARE(serverPage()->objectName(), u"backupRestoreSettings"_s);
    QObject *dialog = serverPage()->property("backupDialog").value<QObject *>();
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return findIn(serverPage(), u"saveBackupItem"_s); }, dialog));
    const QUrl proposed = dialog->property("selectedFile").toUrl();
    QCOMPARE(QFileInfo(proposed.toLocalFile()).absolutePath(), downloads);
    QVERIFY2(QFileInfo(downloads).isDir(), "the dialog proposes a folder that is not there");

    QQuickItem *fileName = m_site->item(u"fileNameTextField"_s);
    QVERIFY(fileName && fileName->isVisible());
    QVERIFY(typeInto(*m_site, fileName, u"первая копия"_s));
    QCOMPARE(fileName->property("text").toString(), u"первая копия"_s);
    // The home folder's crumb, as a person reads the path above the list.
    const QString homeName = QDir(home).dirName();
    QVERIFY(m_site->waitForFrame());
    QQuickItem *crumb = buttonIn(fileDialogBox(*m_site), {homeName});
    QVERIFY2(crumb, qPrintable(homeName + u" is not in the breadcrumb"_s));
    m_site->click(crumb);
    QTRY_COMPARE(QDir(dialog->property("currentFolder").toUrl().toLocalFile()).absolutePath(),
                 QDir(home).absolutePath());
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(fileName->property("text").toString(), u"первая копия"_s);
    QVERIFY(!m_site->screenshot(u"backup-dialog-fresh-home"_s).isEmpty());

    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Сохранить"_s));
    QTRY_VERIFY2(m_snacks->texts.size() > snacks, "nothing was said after Save");
    QCOMPARE(m_snacks->texts.mid(snacks), QStringList{u"Резервная копия сохранена в '%1'"_s.arg(written)});
    QFile archive(written);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    QVERIFY(archive.readAll().startsWith("PK\x03\x04"));
    m_backupFile = written;
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.backupFolder"_s).toString(),
             QUrl::fromLocalFile(QDir(home).absolutePath()).toString());
}

// A backup saved into a folder of the operator's choosing, reached through the breadcrumb
// and the list: the backup page's next chooser starts in that folder, and so does the
// demonstration export's, which shares it.
void tst_FirstWalkOnSite::saveDialogRemembersTheFolderChosen()
{
    const QString home = QDir(QDir::homePath()).absolutePath();
    const QString chosen = QDir(home).filePath(u"копии"_s);
    QVERIFY(QDir().mkpath(chosen));
    QVERIFY(openServerTab(0));
    QObject *dialog = serverPage()->property("backupDialog").value<QObject *>();
    QVERIFY(dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return findIn(serverPage(), u"saveBackupItem"_s); },
                        dialog));
    const auto shownFolder = [dialog] {
        return QDir(dialog->property("currentFolder").toUrl().toLocalFile()).absolutePath();
    };
    QVERIFY2(shownFolder() != chosen, "the folder to choose is proposed already");
    QVERIFY(m_site->waitForFrame());
    // The home folder's crumb, then the folder in its list, as a person walks there.
    QVERIFY(m_site->clickWhenStill(
            [this, home] { return buttonIn(fileDialogBox(*m_site), {QDir(home).dirName()}); },
            [&] { return shownFolder() == home; }));
    const auto listedFolder = [this] {
        QQuickItem *list = m_site->item(u"fileDialogListView"_s);
        QQuickItem *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
        for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
            if (child->objectName().startsWith(u"fileDialogDelegate"_s) && child->isVisible()
                && child->property("fileName").toString() == u"копии"_s)
                return child;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    QVERIFY2(m_site->clickWhenStill(listedFolder, [&] { return shownFolder() == chosen; }),
             qPrintable(u"the dialog shows %1"_s.arg(shownFolder())));
    QQuickItem *fileName = m_site->item(u"fileNameTextField"_s);
    QVERIFY(fileName);
    QVERIFY(typeInto(*m_site, fileName, u"вторая копия"_s));
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Сохранить"_s));
    const QString written = QDir(chosen).filePath(u"вторая копия.tkb2"_s);
    QTRY_VERIFY2(m_snacks->texts.size() > snacks, "nothing was said after Save");
    QCOMPARE(m_snacks->texts.mid(snacks),
             QStringList{u"Резервная копия сохранена в '%1'"_s.arg(written)});
    QVERIFY(QFileInfo(written).isFile());

    // Each chooser that shares the folder starts in it when the operator opens it again.
    const auto proposesChosen = [&](QObject *shown, const QString &screenshot) {
        const QString folder
                = QDir(shown->property("currentFolder").toUrl().toLocalFile()).absolutePath();
        const QString proposed = shown->property("selectedFile").toUrl().toLocalFile();
        QVERIFY2(folder == chosen && QFileInfo(proposed).absolutePath() == chosen,
                 qPrintable(u"%1: the dialog shows %2 and proposes %3"_s.arg(screenshot, folder,
                                                                           proposed)));
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(buttonIn(fileDialogBox(*m_site), {u"копии"_s}),
                 "the breadcrumb does not end in the folder chosen");
        QVERIFY(!m_site->screenshot(screenshot).isEmpty());
        QVERIFY(clickInFileDialog(*m_site, shown, u"Отмена"_s));
    };
    QVERIFY(openServerTab(0));
    QVERIFY(openPopupBy(*m_site, [this] { return findIn(serverPage(), u"saveBackupItem"_s); },
                        dialog));
    TARVIK_STEP(proposesChosen(dialog, u"backup-dialog-remembered"_s));

    QVERIFY(openClientPage(0, u"Интерфейс"_s));
    QVERIFY(openClientPage(u"Демо-режим"_s));
    auto *exportDialog = clientPage()->property("saveDialog").value<QObject *>();
    QVERIFY(exportDialog);
    QTRY_VERIFY(m_site->item(u"clientDemoExport"_s)
                && m_site->item(u"clientDemoExport"_s)->isEnabled());
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"clientDemoExport"_s); },
                        exportDialog));
    TARVIK_STEP(proposesChosen(exportDialog, u"demo-export-dialog-remembered"_s));
}

// The proposed name is shown from its start, the filter in full, and the list holds the
// folder the breadcrumb names: its folders and backups, not its other files.
void tst_FirstWalkOnSite::saveDialogShowsNameFilterAndFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The folder holds what this case lists and nothing that cases before saved there.
    TARVIK_STEP(freshDownloads());
    const auto removeMade = qScopeGuard([downloads] { QDir(downloads).removeRecursively(); });
    QVERIFY(QDir().mkpath(downloads + u"/архив"_s));
    for (const QString &name : {u"client.log"_s, u"прошлая.tkb2"_s}) {
        QFile file(QDir(downloads).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QVERIFY(openServerTab(0));
    // The folder chosen last is where the next chooser starts: back to the downloads.
    m_site->evaluate(u"ConnectionStorage.backupFolder = \"%1\""_s.arg(
            QUrl::fromLocalFile(downloads).toString()));
    QObject *dialog = serverPage()->property("backupDialog").value<QObject *>();
    QVERIFY(openPopupBy(*m_site, [this] { return findIn(serverPage(), u"saveBackupItem"_s); }, dialog));
    QVERIFY(!m_site->screenshot(u"backup-dialog-proposed"_s).isEmpty());

    QQuickItem *fileName = m_site->item(u"fileNameTextField"_s);
    QVERIFY(fileName);
    const QString proposed = fileName->property("text").toString();
    QVERIFY2(proposed.startsWith(u"Цех Тарвик_"_s), qPrintable(proposed));
    QRectF first;
    QMetaObject::invokeMethod(fileName, "positionToRectangle", Q_RETURN_ARG(QRectF, first),
                              Q_ARG(int, 0));
    QVERIFY2(first.x() >= 0, qPrintable(u"the name starts %1 px left of its field"_s.arg(-first.x())));

    const QString filter = u"Резервная копия Tarvik (*.tkb2)"_s;
    QQuickItem *filterText = textShowing(fileDialogBox(*m_site), filter, "contentWidth");
    QVERIFY2(filterText, "the filter is not shown");
    QVERIFY2(filterText->property("contentWidth").toReal() <= filterText->width() + 0.5,
             qPrintable(u"the filter needs %1 px, has %2"_s
                                .arg(filterText->property("contentWidth").toReal())
                                .arg(filterText->width())));

    const QString shown = QDir(dialog->property("currentFolder").toUrl().toLocalFile()).absolutePath();
    QCOMPARE(shown, QDir(downloads).absolutePath());
    QVERIFY(buttonIn(fileDialogBox(*m_site), {QDir(downloads).dirName()}));
    // The breadcrumb names each folder as it is written, from the computer down.
    QQuickItem *breadcrumb = m_site->item(u"fileDialogBreadcrumb"_s);
    QVERIFY(breadcrumb);
    QStringList crumbs;
    QStringList shouted;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->inherits("QQuickAbstractButton") && item->isVisible()) {
            crumbs << item->property("text").toString();
            if (item->property("font").value<QFont>().capitalization() != QFont::MixedCase)
                shouted << item->property("text").toString();
        }
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    QMetaObject::invokeMethod(breadcrumb, "forceLayout");
    collect(breadcrumb->property("contentItem").value<QQuickItem *>());
    QStringList expected{u"Компьютер"_s};
    expected << QDir(downloads).absolutePath().split(u'/', Qt::SkipEmptyParts);
    QCOMPARE(crumbs, expected);
    QCOMPARE(shouted, QStringList());
    QList<std::pair<QString, QString>> entries;
    QTRY_VERIFY((entries = listedEntries()).size() == 2);
    QCOMPARE(entries.value(0).first, u"архив"_s);
    QCOMPARE(entries.value(1).first, u"прошлая.tkb2"_s);
    for (const auto &entry : entries)
        QCOMPARE(entry.second, shown);
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Отмена"_s));
}

// A backup holds no users and no passwords, and the page says so beside the statistics.
void tst_FirstWalkOnSite::backupPageSaysWhatIsLeftOut()
{
    // The backup that the first case writes, written where the case runs alone.
    if (m_backupFile.isEmpty())
        TARVIK_STEP(backupSavedOnAFreshHome());
    QVERIFY(!m_backupFile.isEmpty());
    QStringList entries;
    {
        QuaZip zip(m_backupFile);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        entries = zip.getFileNameList();
    }
    QVERIFY(entries.contains(u"backend/storage.sqlite"_s));
    QVERIFY2(entries.filter(u"users"_s).isEmpty(), qPrintable(entries.join(u", "_s)));
    QVERIFY(openServerTab(0));
    QQuickItem *item = findIn(serverPage(), u"saveBackupItem"_s);
    QVERIFY(item);
    const QString said = item->property("subText").toString();
    for (const QString &word : {u"статистик"_s, u"пользовател"_s, u"парол"_s})
        QVERIFY2(said.contains(word), qPrintable(said));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"backup-page"_s).isEmpty());
}

// The add-user dialog's restriction row says in full what it does.
void tst_FirstWalkOnSite::userDialogShowsItsWholeSubtitle()
{
    QObject *dialog = openAddUserDialog();
    QVERIFY(dialog);
    QQuickItem *row = m_site->item(u"restrictionBox"_s);
    QVERIFY(row);
    const QString subText = row->property("subText").toString();
    QVERIFY(!subText.isEmpty());
    QQuickItem *shown = textShowing(row, subText, "truncated");
    QVERIFY2(shown, "the subtitle is not shown");
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"user-add-dialog"_s).isEmpty());
    QVERIFY2(!shown->property("truncated").toBool(), qPrintable(subText + u" is cut"_s));
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// The statistics' day reads as Russian writes it: the weekday first, capitalised as a
// sentence begins, the month and "г." in lower case.
void tst_FirstWalkOnSite::russianDateWrittenInLowerCase()
{
    QVERIFY(showLink(*m_site, u"statistics"_s));
    // The device charts' tab, whose time row offers the day.
    QQuickItem *tabs = nullptr;
    QTRY_VERIFY((tabs = m_site->item(u"statisticsTabs"_s)));
    QVERIFY(tabs->property("currentIndex").toInt() == 2
            || m_site->clickWhenStill([this] { return m_site->item(u"statisticsTab_2"_s); },
                                      [tabs] { return tabs->property("currentIndex").toInt() == 2; }));
    QQuickItem *dayChoice = nullptr;
    QTRY_VERIFY((dayChoice = m_site->item(u"dayRadioButton"_s)) && dayChoice->isVisible());
    if (!dayChoice->property("checked").toBool())
        QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"dayRadioButton"_s); },
                                       [this] { return m_site->item(u"dayRadioButton"_s)
                                                       ->property("checked").toBool(); }));
    QQuickItem *button = nullptr;
    QTRY_VERIFY((button = m_site->item(u"dropdownButton"_s))
                && button->property("type").toString() == u"day"_s);
    const QDate day = button->property("from").toDateTime().date();
    QVERIFY(day.isValid());
    QString expected = QLocale(QLocale::Russian, QLocale::Russia).toString(day, QLocale::LongFormat);
    expected[0] = expected[0].toUpper();
    QVERIFY2(expected != expected.toLower(), qPrintable(expected));
    QQuickItem *label = button->property("contentItem").value<QQuickItem *>();
    QVERIFY(label);
    QTRY_COMPARE(label->property("text").toString(), expected);
    const QFont font = label->property("font").value<QFont>();
    QCOMPARE(font.capitalization(), QFont::MixedCase);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"statistics-day"_s).isEmpty());
}

// The add-connection dialog is as wide as its form: each field lies whole inside it, and the
// name's short hint stands on one line rather than squeezed into two.
void tst_FirstWalkOnSite::connectionDialogHoldsItsFields()
{
    QVERIFY(showLink(*m_site, u"desktop"_s));
    QObject *drawer = m_site->object(u"connectionsDrawer"_s);
    QObject *dialog = m_site->object(u"tabAddDialog"_s);
    QVERIFY(drawer && dialog);
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"desktopConnectionButton"_s); }, drawer));
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"addConnectionButton"_s); }, dialog));
    QTRY_VERIFY(!drawer->property("visible").toBool());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"connection-add-dialog"_s).isEmpty());
    auto *content = dialog->property("contentItem").value<QQuickItem *>();
    QVERIFY(content);
    const QRectF inside = content->mapRectToScene(content->boundingRect());
    for (const QString &name : {u"connectionNameField"_s, u"connectionAddressField"_s,
                                u"connectionLoginField"_s, u"connectionPasswordField"_s}) {
        QQuickItem *field = m_site->item(name);
        QVERIFY2(field, qPrintable(name));
        const QRectF at = field->mapRectToScene(field->boundingRect());
        QVERIFY2(at.left() >= inside.left() - 0.5 && at.right() <= inside.right() + 0.5,
                 qPrintable(u"%1 spans %2 to %3, the dialog %4 to %5"_s.arg(name)
                                    .arg(at.left()).arg(at.right())
                                    .arg(inside.left()).arg(inside.right())));
    }
    QQuickItem *hint = textShowing(content, u"Отображается в списке подключений"_s, "lineCount");
    QVERIFY2(hint, "the name's hint is not shown");
    QVERIFY2(hint->property("lineCount").toInt() == 1,
             qPrintable(u"the hint takes %1 lines in a dialog %2 px wide"_s
                                .arg(hint->property("lineCount").toInt())
                                .arg(dialog->property("width").toReal())));
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// The add-connection dialog without an address stays open with every text typed and marks
// the address, by its button as by Enter; a connection that cannot be saved opens the form
// again as typed and says why; with the address, Add connects the station through the new
// connection.
void tst_FirstWalkOnSite::connectionWithoutAddressKeepsItsTexts()
{
    QVERIFY(showLink(*m_site, u"desktop"_s));
    auto *connections = m_site->evaluate(u"connectionsListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(connections);
    const int rows = connections->rowCount();
    const int current = connections->property("currentIndex").toInt();
    // A case that fails part-way leaves the station on the connection it was on, without the
    // one added here.
    const auto restore = qScopeGuard([&] {
        if (!QTest::currentTestFailed())
            return;
        m_site->evaluate(u"connectionsListModel.activate(%1)"_s.arg(current));
        if (connections->rowCount() > rows)
            m_site->evaluate(u"connectionsListModel.remove(%1)"_s.arg(rows));
    });
    QObject *drawer = m_site->object(u"connectionsDrawer"_s);
    QObject *dialog = m_site->object(u"tabAddDialog"_s);
    QVERIFY(drawer && dialog);
    const auto openDialog = [&] {
        return openPopupBy(*m_site, [this] { return m_site->item(u"desktopConnectionButton"_s); }, drawer)
               && openPopupBy(*m_site, [this] { return m_site->item(u"addConnectionButton"_s); }, dialog);
    };
    QVERIFY(openDialog());
    const auto field = [this](const char *name) { return m_site->item(QString::fromLatin1(name)); };
    QTRY_VERIFY_WITH_TIMEOUT(field("connectionNameField") && field("connectionNameField")->hasActiveFocus(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->typeText(u"Второй вход"_s));
    QVERIFY(typeInto(*m_site, field("connectionLoginField"), u"admin"_s));
    QVERIFY(typeInto(*m_site, field("connectionPasswordField"), u"rpjda"_s));
    const auto texts = [&] {
        QStringList shown;
        for (const char *name : {"connectionNameField", "connectionAddressField",
                                 "connectionLoginField", "connectionPasswordField"})
            shown.append(field(name) ? field(name)->property("text").toString() : u"(gone)"_s);
        return shown;
    };
    const QStringList typed{u"Второй вход"_s, QString(), u"admin"_s, u"rpjda"_s};
    QCOMPARE(texts(), typed);
    // Neither Enter in the password nor the button closes it.
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QVERIFY(m_site->waitForFrame());
    // Open still, not closing: a closing dialog stays visible while it fades.
    QVERIFY2(dialog->property("opened").toBool(), "Enter closed the dialog");
    QCOMPARE(texts(), typed);
    QQuickItem *address = field("connectionAddressField");
    QVERIFY(address->property("hasError").toBool());
    QCOMPARE(address->property("errorText").toString(), u"Укажите адрес сервера"_s);
    QTRY_VERIFY_WITH_TIMEOUT(address->hasActiveFocus(), GuiSite::WaitMs);
    auto *add = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(add);
    QVERIFY(!add->isEnabled());
    QVERIFY(m_site->click(add));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(dialog->property("opened").toBool());
    QCOMPARE(texts(), typed);
    QVERIFY(address->hasActiveFocus());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"connection-add-missing-address"_s).isEmpty());
    QCOMPARE(connections->rowCount(), rows);

    // With the address typed where Enter put the keyboard, Add saves and connects.
    QVERIFY(m_site->typeText(m_site->address()));
    QTRY_VERIFY_WITH_TIMEOUT(add->isEnabled(), GuiSite::WaitMs);
    QVERIFY(!address->property("hasError").toBool());
    QVERIFY(m_site->click(add));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(connections->rowCount(), rows + 1, GuiSite::WaitMs);
    QCOMPARE(connections->property("currentIndex").toInt(), rows);
    QCOMPARE(m_site->communicator().address(), m_site->address());
    QVERIFY(m_site->waitConnected());
    // The server took the new connection's login.
    QCOMPARE(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"admin"_s);

    // The same four texts again: the connection is saved already, and the form comes back
    // with them.
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(openDialog());
    QTRY_VERIFY_WITH_TIMEOUT(field("connectionNameField") && field("connectionNameField")->hasActiveFocus(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->typeText(u"Второй вход"_s));
    QVERIFY(typeInto(*m_site, field("connectionAddressField"), m_site->address()));
    QVERIFY(typeInto(*m_site, field("connectionLoginField"), u"admin"_s));
    QVERIFY(typeInto(*m_site, field("connectionPasswordField"), u"rpjda"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QVERIFY(m_snacks->waitFor(snacks, u"Не удалось сохранить подключение «Второй вход»: "
                                      "такое подключение уже сохранено"_s));
    const QStringList again{u"Второй вход"_s, m_site->address(), u"admin"_s, u"rpjda"_s};
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool() && texts() == again, GuiSite::WaitMs);
    QCOMPARE(connections->rowCount(), rows + 1);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"connection-add-refused"_s).isEmpty());
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);

    // Back on the connection the station was on, at the page it showed, for the next cases.
    m_site->evaluate(u"connectionsListModel.activate(%1)"_s.arg(current));
    QVERIFY(m_site->evaluate(u"connectionsListModel.remove(%1)"_s.arg(rows)).toBool());
    QCOMPARE(connections->rowCount(), rows);
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString() == u"desktop"_s
                                     && !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(),
                             GuiSite::WaitMs);
}

// The add-user dialog by keys alone: Enter in the login goes to the password, Enter there
// adds the user, unless the dialog would refuse it (a login taken).
void tst_FirstWalkOnSite::userAddedByEnter()
{
    const auto serverHas = [this](const QString &login) {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            if (entity.toMap().value(u"attributes"_s).toMap().value(u"login"_s).toString() == login)
                return true;
        }
        return false;
    };
    QVERIFY(m_site->waitConnected());
    QVERIFY(!serverHas(u"nightshift"_s));
    QObject *dialog = openAddUserDialog();
    QVERIFY(dialog);
    QQuickItem *login = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((login = m_site->item(u"loginField"_s)) && login->hasActiveFocus(),
                             GuiSite::WaitMs);
    QQuickItem *password = m_site->item(u"passwordField"_s);
    QVERIFY(password);
    // A login taken: Enter in the password leaves the dialog open.
    QVERIFY(m_site->typeText(u"admin"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(password->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->typeText(u"night-pass"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(dialog->property("opened").toBool());
    QVERIFY(login->property("hasError").toBool());

    QVERIFY(m_site->click(login));
    QTRY_VERIFY_WITH_TIMEOUT(login->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->typeText(u"nightshift"_s));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(password->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"user-add-by-enter"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY2(QTest::qWaitFor([&] { return serverHas(u"nightshift"_s); }, GuiSite::WaitMs),
             "the server has no user nightshift");
    Model::UserInfo added;
    added.login = u"nightshift"_s;
    bool removed = false;
    m_site->communicator().removeUsers({added}, [&removed] { removed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(removed, GuiSite::WaitMs);
}

// Enter in the zone's name field accepts the dialog: the server has the new name.
void tst_FirstWalkOnSite::zoneRenameAcceptedByEnter()
{
    QUuid zone;
    for (const Model::Zone &each : m_site->communicator().cache().zones()) {
        if (each.name == u"Проходная"_s)
            zone = each.uid;
    }
    QVERIFY(!zone.isNull());
    const auto serverName = [this, zone] {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"zones"_s);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap map = entry.toMap();
            if (QUuid::fromString(map.value(u"id"_s).toString()) == zone)
                return map.value(u"attributes"_s).toMap().value(u"name"_s).toString();
        }
        return QString();
    };
    for (const QString &name : {u"Проходная у ворот"_s, u"Проходная"_s}) {
        m_site->evaluate(u"nav.show(\"zone\", {\"uid\": \"%1\"})"_s.arg(zone.toString()));
        QTRY_VERIFY(m_site->evaluate(u"nav.currentLink"_s).toString() == u"zone"_s
                    && !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());
        QQuickItem *header = nullptr;
        QTRY_VERIFY((header = m_site->item(u"zoneNameHeader"_s)) && header->isVisible());
        QObject *screen = header;
        while (screen && !screen->property("zoneNameDialog").isValid())
            screen = screen->parent();
        QVERIFY(screen);
        QObject *dialog = screen->property("zoneNameDialog").value<QObject *>();
        QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"zoneNameHeader"_s); }, dialog));
        QQuickItem *field = m_site->item(u"zoneNameField"_s);
        QVERIFY(field);
        QVERIFY(typeInto(*m_site, field, name));
        m_site->pressKey(Qt::Key_Return);
        QTRY_VERIFY2(!dialog->property("visible").toBool(), "Enter left the dialog open");
        QTRY_COMPARE(serverName(), name);
    }
}

void tst_FirstWalkOnSite::demoExportLeavesTheSiteRunning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    // A folder stands where the archive would go: the export fails.
    QTest::addRow("failed") << u"занято"_s << false;
    QTest::addRow("written") << u"демо"_s << true;
}

// "Экспортировать..." copies the running demonstration site: the server goes on as it was (the
// toggle button stays switched on), the client stays connected and on its page, whether the
// archive could be written or not.
void tst_FirstWalkOnSite::demoExportLeavesTheSiteRunning()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    const QString target = QDir(downloads).filePath(name + u".tkb2"_s);
    // The archive (or the folder in its way) goes with the case: the listings of cases after
    // show only what they made.
    const auto removeTarget = qScopeGuard([target] {
        QDir(target).removeRecursively();
        QFile::remove(target);
    });
    if (!written)
        QVERIFY(QDir().mkpath(target));
    QVERIFY(setToggleButton(1));
    QVERIFY(openClientPage(0, u"Интерфейс"_s));
    QVERIFY(openClientPage(u"Демо-режим"_s));
    QObject *demo = clientPage();
    auto *dialog = demo->property("saveDialog").value<QObject *>();
    QVERIFY(dialog);
    m_site->evaluate(u"ConnectionStorage.backupFolder = \"%1\""_s.arg(
            QUrl::fromLocalFile(downloads).toString()));

    QSignalSpy status(&m_site->communicator(), &AbstractBackendCommunicator::statusChanged);
    QTRY_VERIFY(m_site->item(u"clientDemoExport"_s) && m_site->item(u"clientDemoExport"_s)->isEnabled());
    QVERIFY(openPopupBy(*m_site, [this] { return m_site->item(u"clientDemoExport"_s); }, dialog));
    QQuickItem *fileName = m_site->item(u"fileNameTextField"_s);
    QVERIFY(fileName);
    QVERIFY(typeInto(*m_site, fileName, name));
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(clickInFileDialog(*m_site, dialog, u"Сохранить"_s));
    const QString said = written ? u"Демо-объект экспортирован"_s
                                 : u"Не удалось экспортировать демо-объект"_s;
    QTRY_VERIFY2(m_snacks->texts.mid(snacks).contains(said), qPrintable(m_snacks->texts.mid(snacks).join(u" | "_s)));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"demo-export-"_s + QLatin1String(QTest::currentDataTag())).isEmpty());
    QCOMPARE(toggleButtonState(), 1);
    QCOMPARE(status.size(), 0);
    QCOMPARE(m_site->evaluate(u"nav.currentLink"_s).toString(), u"settings"_s);
    QCOMPARE(clientPage(), demo);
    if (!written) {
        QVERIFY(QFileInfo(target).isDir());
        return;
    }
    QStringList entries;
    {
        QuaZip zip(target);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        entries = zip.getFileNameList();
    }
    QVERIFY2(entries.contains(u"backend/storage.sqlite"_s), qPrintable(entries.join(u", "_s)));
    QVERIFY2(entries.filter(u"users"_s).isEmpty(), qPrintable(entries.join(u", "_s)));
    QVERIFY2(entries.filter(QRegularExpression(u"-(wal|shm|journal)$|\\.lock$"_s)).isEmpty(),
             qPrintable(entries.join(u", "_s)));
}

// After "English" is saved the field names the language that runs, and a later Save on the
// page (a view ticked) keeps it; "Русский" saved brings the Russian interface back.
void tst_FirstWalkOnSite::languageFieldShowsTheRunningLanguage()
{
    QObject *language = singleton(*m_site, "LanguageController");
    QVERIFY(language);
    QVERIFY(openClientPage(0, u"Интерфейс"_s));
    QVERIFY(pickInMenu(*m_site, m_site->item(u"clientLanguageField"_s), u"English"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"clientSettingsSaveFab"_s); },
                                   [language] {
                                       return language->property("locale").toString() == u"en_GB"_s;
                                   }));
    QCOMPARE(storedLocale(), u"en_GB"_s);
    // The client logs in again for the server's texts in English.
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientPage(0, u"Interface"_s));
    QQuickItem *field = m_site->item(u"clientLanguageField"_s);
    QVERIFY(field);
    QTRY_COMPARE(field->property("selectedText").toString(), u"English"_s);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-language-english"_s).isEmpty());

    QQuickItem *view3d = m_site->item(u"clientView3DEnabled"_s);
    QVERIFY(view3d);
    const bool ticked = view3d->property("checked").toBool();
    QVERIFY(m_site->clickWhenStill([view3d] { return view3d; },
                                   [view3d, ticked] { return view3d->property("checked").toBool() != ticked; }));
    const qsizetype snacks = m_snacks->texts.size();
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"clientSettingsSaveFab"_s); },
                                   [&] { return m_snacks->texts.size() > snacks; }));
    QCOMPARE(m_snacks->texts.mid(snacks), QStringList{u"Saved"_s});
    QCOMPARE(language->property("locale").toString(), u"en_GB"_s);
    QCOMPARE(storedLocale(), u"en_GB"_s);
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.view3DEnabled"_s).toBool(), !ticked);
    QCOMPARE(field->property("selectedText").toString(), u"English"_s);

    // Back to Russian for whatever runs after.
    QVERIFY(pickInMenu(*m_site, m_site->item(u"clientLanguageField"_s), u"Русский"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"clientSettingsSaveFab"_s); },
                                   [language] {
                                       return language->property("locale").toString() == u"ru_RU"_s;
                                   }));
    QVERIFY(m_site->waitConnected());
    QVERIFY(openClientPage(0, u"Интерфейс"_s));
    QTRY_COMPARE(m_site->item(u"clientLanguageField"_s)->property("selectedText").toString(),
                 u"Русский"_s);
}

// "Температура в серверной" on the office plan shows its sensor's value beside its icon, the
// value the server reports.
void tst_FirstWalkOnSite::valueIndicatorShowsItsValue()
{
    QVERIFY(showPart(u"Офис"_s));
    std::optional<Model::Indicator> indicator;
    for (const Model::Indicator &each : m_site->communicator().cache().indicators()) {
        if (each.label == u"Температура в серверной"_s)
            indicator = each;
    }
    QVERIFY(indicator && indicator->displayValue);
    QList<QQuickItem *> tiles;
    QTRY_VERIFY((tiles = shownWith(m_site->window()->contentItem(), u"indicatorTile"_s, "uid",
                                   indicator->uid.toString()))
                        .size()
                == 1);
    QQuickItem *text = nullptr;
    QTRY_VERIFY((text = findIn(tiles.first(), u"indicatorText"_s)) && !text->property("text").toString().isEmpty());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"indicator-value"_s).isEmpty());
    QVERIFY2(text->isVisible(), qPrintable(u"the value \"%1\" is hidden: its box is %2 px wide"_s
                                                   .arg(text->property("text").toString())
                                                   .arg(text->width())));
    QVERIFY(text->width() > 16);
    QQuickItem *icon = findIn(tiles.first(), u"indicatorIcon"_s);
    QVERIFY(icon && icon->isVisible() && icon->width() > 0);
    // The value, then the unit its device type gives the temperature.
    const auto shownValue = [text](bool *number) {
        const QString shown = text->property("text").toString();
        if (!shown.endsWith(u" °C"_s)) {
            *number = false;
            return 0.0;
        }
        return shown.chopped(3).toDouble(number);
    };
    bool number = false;
    const double shown = shownValue(&number);
    QVERIFY2(number, qPrintable(text->property("text").toString()));
    // The sensor's value at the server, which moves on while the test reads it.
    QTRY_VERIFY2(qAbs(serverState(indicator->displayValue->device, indicator->displayValue->property)
                               .toDouble()
                       - shownValue(&number))
                         < 1e-9,
                 qPrintable(u"shown %1, the server has %2"_s.arg(shown).arg(
                         serverState(indicator->displayValue->device,
                                     indicator->displayValue->property)
                                 .toString())));
}

// "Автоматический режим" switched on holds "Сборочный участок" in automatic mode: 80 % pressed
// for it is refused, the operator reads why, the server keeps the zone as it was and its
// journal says the command was not carried out, with no run reported. Released, the same
// press gives 80 % in manual mode.
void tst_FirstWalkOnSite::zoneCommandUnderToggleButtonIsRefusedAndSaid()
{
    QUuid zone;
    for (const Model::Zone &each : m_site->communicator().cache().zones()) {
        if (each.name == u"Сборочный участок"_s)
            zone = each.uid;
    }
    QVERIFY(!zone.isNull());
    QUuid lamp;
    const std::optional<QVariantMap> devices = m_site->api(u"GET"_s, u"devices"_s);
    QVERIFY(devices);
    for (const QVariant &entry : devices->value(u"data"_s).toList()) {
        const QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
        if (QUuid::fromString(attributes.value(u"zone_uid"_s).toString()) == zone
            && attributes.value(u"url"_s).toString() == u"Lamp.qml"_s)
            lamp = QUuid::fromString(entry.toMap().value(u"id"_s).toString());
    }
    QVERIFY2(!lamp.isNull(), "the zone's lamp is not at the server");
    const auto lampMode = [this, lamp] {
        return AtServer::record(*m_site, u"device_modes"_s, lamp).value(u"mode"_s).toString();
    };
    const auto journalSince = [this](qint64 from) { return AtServer::journalSince(*m_site, from); };
    QVERIFY(setToggleButton(1));
    QTRY_COMPARE(lampMode(), u"Auto"_s);
    QVERIFY(showPart(u"Производственный цех"_s));
    QObject *errors = m_site->object(u"errorPopup"_s);
    QVERIFY(errors);
    for (const bool held : {true, false}) {
        if (!held)
            QVERIFY(setToggleButton(0));
        const qint64 from = QDateTime::currentMSecsSinceEpoch() - 1000;
        QList<QQuickItem *> tiles;
        QTRY_VERIFY((tiles = shownWith(m_site->item(u"shopScreen"_s), u"zoneTile"_s, "name",
                                       u"Сборочный участок"_s))
                            .size()
                    == 1);
        QObject *drawer = m_site->object(u"brightnessDrawer"_s);
        QVERIFY(drawer);
        QVERIFY(openPopupBy(*m_site, [&tiles] { return tiles.first(); }, drawer));
        QQuickItem *eighty = m_site->item(u"percentButton80"_s);
        QVERIFY(eighty);
        m_site->click(eighty);
        if (held) {
            QTRY_VERIFY2(errors->property("visible").toBool(), "the operator is told nothing");
            const QString said = m_site->text(u"errorPopupText"_s) + u" "_s
                                 + errors->property("errorDetail").toString()
                                 + errors->property("errorTitle").toString();
            QVERIFY2(said.contains(u"Автоматический режим"_s), qPrintable(said));
            QVERIFY(m_site->waitForFrame());
            QVERIFY(!m_site->screenshot(u"zone-command-refused"_s).isEmpty());
            QTRY_VERIFY(journalSince(from).join(u"\n"_s).contains(u"Сборочный участок"_s));
            const QStringList journal = journalSince(from);
            QVERIFY2(journal.filter(u"не выполнена"_s).size() == 1, qPrintable(journal.join(u" | "_s)));
            // No action ran for the command. The toggle button's own, pressed just before, can
            // fall within the second before the loop where nothing else came between.
            QStringList ran = journal.filter(u"Выполнение действия"_s);
            ran.removeIf([](const QString &line) {
                return line.contains(u"\"Перевести в автоматический режим\""_s);
            });
            QVERIFY2(ran.isEmpty(), qPrintable(journal.join(u" | "_s)));
            QCOMPARE(lampMode(), u"Auto"_s);
            QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"errorPopupOk"_s); },
                                           [errors] { return !errors->property("visible").toBool(); }));
        } else {
            QTRY_COMPARE(lampMode(), u"Manual"_s);
            QTRY_COMPARE(serverState(lamp, u"power"_s).toInt(), 80);
            QVERIFY(!errors->property("visible").toBool());
        }
        m_site->evaluate(u"shopCanvas.deselectAll()"_s,
                         m_site->item(u"shopScreen"_s)->property("item").value<QObject *>());
        QTRY_VERIFY(!drawer->property("visible").toBool());
    }
}

// In the plan editor the zone list paints each zone as the plan does: a zone with nothing to
// switch in the plan's neutral grey, not in the colour of its power.
void tst_FirstWalkOnSite::zoneListsPaintSwitchlessZonesAsThePlan()
{
    QVERIFY(showPart(u"Производственный цех"_s));
    QObject *shopController = m_site->shell().engine()->rootContext()
                                      ->contextProperty(u"shopController"_s).value<QObject *>();
    QVERIFY(shopController);
    if (!shopController->property("isEditingEnabled").toBool()) {
        QVERIFY(m_site->clickWhenStill([this] { return actionButton(u"editModeAction"_s); },
                                       [shopController] {
                                           return shopController->property("isEditingEnabled").toBool();
                                       }));
    }
    const auto stopEditing = qScopeGuard([shopController] {
        shopController->setProperty("isEditingEnabled", false);
    });
    QQuickItem *tabs = nullptr;
    QTRY_VERIFY((tabs = m_site->item(u"shopTabBar"_s)) && tabs->isVisible());
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"shopTabButton1"_s); },
                                   [this] { return m_site->item(u"zonesListView"_s)
                                                   && m_site->item(u"zonesListView"_s)->isVisible(); }));
    QVERIFY(m_site->waitForFrame());
    int switchless = 0;
    for (const QString &name : {u"Сборочный участок"_s, u"Склад"_s, u"Проходная"_s}) {
        QList<QQuickItem *> rows;
        QTRY_VERIFY((rows = shownWith(m_site->item(u"zonesListView"_s), u"zoneRow"_s, "text", name)).size() == 1);
        QList<QQuickItem *> tiles;
        QTRY_VERIFY((tiles = shownWith(m_site->item(u"shopScreen"_s), u"zoneTile"_s, "name", name)).size() == 1);
        QQuickItem *circle = findIn(rows.first(), u"rowCircle"_s);
        QVERIFY(circle);
        const QColor plan = tiles.first()->property("zoneColor").value<QColor>();
        QTRY_COMPARE(circle->property("color").value<QColor>().rgb(), plan.rgb());
        if (tiles.first()->property("switchless").toBool())
            ++switchless;
    }
    QVERIFY(!m_site->screenshot(u"zone-list-colours"_s).isEmpty());
    QVERIFY2(switchless > 0, "the part has no zone without power to compare");
}

// A part without 3D models says so on the 3D page, over the scene, rather than showing an
// empty grey space.
void tst_FirstWalkOnSite::emptySceneSaysItHasNoModels()
{
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showLink(*m_site, u"3dview"_s));
    // The demonstration site has a model on each part: they go first, through the API.
    AbstractBackendCommunicator &backend = m_site->communicator();
    QTRY_VERIFY(!backend.cache().view3DBundle().items.empty());
    // Once their meshes are in: one still on its way would be answered as not found.
    for (const Model::View3DItem &item : backend.cache().view3DBundle().items)
        QTRY_VERIFY(m_site->evaluate(u"view3DItemsListModel.getByUid(\"%1\").meshReady === true"_s
                                             .arg(item.uid.toString()))
                            .toBool());
    backend.removeView3DItems(backend.cache().view3DBundle().items);
    QTRY_VERIFY(backend.cache().view3DBundle().items.empty());
    QQuickItem *hint = nullptr;
    QTRY_VERIFY2((hint = m_site->item(u"view3DEmptyHint"_s)) && hint->isVisible(),
                 "the empty scene says nothing");
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"view3d-empty"_s).isEmpty());
}

// The schedules tab by keys alone, as an operator without a mouse walks it: Tab reaches the
// shown day's row, "Добавить", the day's fields and the search field, round after round, and
// never the fields of the tabs not shown; Enter on "Добавить" adds a day at the server and
// shows it, Up and Down choose the day before and after (nothing past either end), and while a
// search hides the shown day the first row found takes the keyboard and Down shows it.
void tst_FirstWalkOnSite::schedulesWalkedByKeysAlone()
{
    QVERIFY(openSettingsTab(0, u"settingsTab_schedules"_s));
    QQuickItem *screen = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((screen = m_site->item(u"schedulesEditor"_s)) && screen->isVisible(),
                             GuiSite::WaitMs);
    const auto shownName = [screen]() -> QString {
        QQuickItem *current = screen->property("currentItem").value<QQuickItem *>();
        QObject *day = current ? current->property("weekEditor").value<QObject *>() : nullptr;
        return day ? day->property("shownName").toString() : QString();
    };
    const auto storedNames = [this] {
        QStringList names;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"schedule_days"_s);
        for (const QVariant &day : reply ? reply->value(u"data"_s).toList() : QVariantList())
            names << day.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString();
        return names;
    };
    const QStringList before = storedNames();
    QCOMPARE(before, QStringList{u"Рабочий день"_s});
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"Рабочий день"_s, GuiSite::WaitMs);
    const auto row = [this](const QString &name) { return m_site->item(u"scheduleRow "_s + name); };
    QQuickItem *add = m_site->item(u"addScheduleButton"_s);
    QQuickItem *search = screen->property("searchField").value<QQuickItem *>();
    QVERIFY(add && search);
    // What each Tab stop is, by the first object name on the way up; one in a tab not shown
    // is named as such.
    const QStringList hiddenTabs{u"serverSettingsScreen"_s, u"clientSettingsScreen"_s, u"blueprintEditor"_s};
    const auto stop = [&](QQuickItem *focused) {
        QString name;
        for (QQuickItem *up = focused; up; up = up->parentItem()) {
            if (hiddenTabs.contains(up->objectName()))
                return u"in the hidden tab "_s + up->objectName();
            if (name.isEmpty())
                name = up->objectName();
        }
        return name;
    };
    // One round of Tab from the shown day's row back to it.
    const auto round = [&](QStringList *visited) {
        QVERIFY(tabTo(*m_site, row(shownName())));
        for (int press = 0; press < 80; ++press) {
            QVERIFY(m_site->pressKey(Qt::Key_Tab));
            QQuickItem *focused = m_site->window()->activeFocusItem();
            if (focused == row(shownName()))
                return;
            *visited << stop(focused);
        }
        QFAIL(qPrintable(u"Tab never came back to the day's row: "_s + visited->join(u", "_s)));
    };
    QStringList first;
    TARVIK_STEP(round(&first));
    for (const QString &wanted : {u"addScheduleButton"_s, u"dayNameField"_s, u"saveFab"_s,
                                  u"scheduleSearchField"_s, u"settingsTab_schedules"_s})
        QVERIFY2(first.contains(wanted), qPrintable(first.join(u", "_s)));
    QVERIFY2(first.filter(u"in the hidden tab"_s).isEmpty(), qPrintable(first.join(u", "_s)));
    QStringList second;
    TARVIK_STEP(round(&second));
    QCOMPARE(second, first);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"schedules-keyboard"_s).isEmpty());

    // Enter on "Добавить" adds a day, and the screen shows it.
    QVERIFY(tabTo(*m_site, add));
    QVERIFY(m_site->pressKey(Qt::Key_Return));
    QTRY_COMPARE_WITH_TIMEOUT(storedNames().size(), before.size() + 1, GuiSite::WaitMs);
    QString added;
    for (const QString &name : storedNames()) {
        if (!before.contains(name))
            added = name;
    }
    const auto removeAdded = qScopeGuard([&] {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"schedule_days"_s);
        for (const QVariant &day : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            if (day.toMap().value(u"attributes"_s).toMap().value(u"name"_s).toString() == added)
                m_site->api(u"DELETE"_s, u"schedule_days/"_s + day.toMap().value(u"id"_s).toString());
        }
    });
    QVERIFY2(added.startsWith(u"Расписание"_s), qPrintable(added));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), added, GuiSite::WaitMs);

    // The new day sorts last: Down stays there, Up goes to the first, and Up stays there.
    QVERIFY(tabTo(*m_site, row(added)));
    QVERIFY(m_site->pressKey(Qt::Key_Down));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(shownName(), added);
    QVERIFY(row(added)->hasActiveFocus());
    QVERIFY(m_site->pressKey(Qt::Key_Up));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"Рабочий день"_s, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(row(u"Рабочий день"_s)->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->pressKey(Qt::Key_Up));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(shownName(), u"Рабочий день"_s);
    QVERIFY(row(u"Рабочий день"_s)->hasActiveFocus());
    // Down on "Добавить" below the rows chooses no day.
    QVERIFY(tabTo(*m_site, add));
    QVERIFY(m_site->pressKey(Qt::Key_Down));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(shownName(), u"Рабочий день"_s);
    QCOMPARE(screen->property("currentIndex").toInt(), 0);

    // A day with an edit asks first, as a click on another row does; Escape stays with it.
    QQuickItem *nameField = m_site->item(u"dayNameField"_s);
    QVERIFY(nameField);
    QVERIFY(tabTo(*m_site, nameField));
    QVERIFY(m_site->pressKey(Qt::Key_End));
    QVERIFY(m_site->typeText(u" 2"_s));
    QVERIFY(tabTo(*m_site, row(u"Рабочий день"_s)));
    QVERIFY(m_site->pressKey(Qt::Key_Down));
    QObject *question = screen->property("unsavedEditsDialog").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(question->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(shownName(), u"Рабочий день"_s);
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!question->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(shownName(), u"Рабочий день"_s);
    QCOMPARE(m_site->item(u"dayNameField"_s)->property("text").toString(), u"Рабочий день 2"_s);
    QVERIFY(tabTo(*m_site, m_site->item(u"dayNameField"_s)));
    QVERIFY(m_site->pressKey(Qt::Key_Backspace));
    QVERIFY(m_site->pressKey(Qt::Key_Backspace));
    QTRY_VERIFY_WITH_TIMEOUT(!screen->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);

    // A search that hides the shown day: the day found is reached by Tab and shown by Down.
    QVERIFY(tabTo(*m_site, search));
    QVERIFY(m_site->typeText(u"Распис"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!row(u"Рабочий день"_s) || !row(u"Рабочий день"_s)->isVisible(), GuiSite::WaitMs);
    QVERIFY(shownName().isEmpty());
    QVERIFY(tabTo(*m_site, row(added)));
    QVERIFY(m_site->pressKey(Qt::Key_Down));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), added, GuiSite::WaitMs);
    QVERIFY(tabTo(*m_site, search));
    QVERIFY(m_site->pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(m_site->pressKey(Qt::Key_Delete));
    QTRY_VERIFY_WITH_TIMEOUT(row(u"Рабочий день"_s) && row(u"Рабочий день"_s)->isVisible(), GuiSite::WaitMs);
    // Choosing by keys changes nothing at the server.
    QCOMPARE(storedNames().size(), before.size() + 1);
}

// A plan part with nothing on it says how to begin: out of the edit mode, to go into it, and
// its "Редактировать" does; in the edit mode no longer to go there, only what to add, and its
// "Добавить" opens the part's add menu. The server's part stays empty meanwhile.
void tst_FirstWalkOnSite::emptyPartSaysWhatToDoInEachMode()
{
    const QString name = u"Пустой склад"_s;
    std::vector<QUuid> added;
    m_site->communicator().addShopParts({Model::ShopPart(QUuid(), name)},
                                        [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_VERIFY_WITH_TIMEOUT(!added.empty(), GuiSite::WaitMs);
    const QUuid part = added.front();
    QVERIFY(!part.isNull());
    QObject *shopController = m_site->shell().engine()->rootContext()
                                      ->contextProperty(u"shopController"_s).value<QObject *>();
    QVERIFY(shopController);
    const auto cleanUp = qScopeGuard([&] {
        shopController->setProperty("isEditingEnabled", false);
        m_site->communicator().removeShopParts({Model::ShopPart(part, name)});
    });
    QVERIFY(showLink(*m_site, u"desktop"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"partTab_"_s + name), GuiSite::WaitMs);
    QVERIFY(showPart(name));
    QVERIFY(!shopController->property("isEditingEnabled").toBool());
    QQuickItem *placeholder = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((placeholder = m_site->item(u"emptyPartPlaceholder"_s))
                                     && placeholder->isVisible(), GuiSite::WaitMs);
    QQuickItem *button = placeholder->property("button").value<QQuickItem *>();
    QVERIFY(button && button->isVisible());
    QCOMPARE(placeholder->property("title").toString(), u"Объект пуст"_s);
    QCOMPARE(placeholder->property("text").toString(),
             u"Для начала работы перейдите в режим редактирования в правой боковой панели и "
             "добавьте необходимые зоны и устройства"_s);
    QCOMPARE(button->property("text").toString(), u"Редактировать"_s);

    QObject *menu = m_site->item(u"shopScreen"_s)->property("item").value<QObject *>()
                            ->property("menu").value<QObject *>();
    QVERIFY(menu);
    QVERIFY(openPopupBy(*m_site, [button] { return button; }, menu));
    QVERIFY(shopController->property("isEditingEnabled").toBool());
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->property("text").toString(),
             u"Добавьте необходимые зоны и устройства в правой боковой панели или кнопкой «Добавить»"_s);
    QCOMPARE(button->property("text").toString(), u"Добавить"_s);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"empty-part-in-edit-mode"_s).isEmpty());
    QVERIFY(openPopupBy(*m_site, [button] { return button; }, menu));
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), GuiSite::WaitMs);
    // Out of the edit mode again by its action, the first text is back.
    QVERIFY(m_site->clickWhenStill([this] { return actionButton(u"editModeAction"_s); },
                                   [shopController] {
                                       return !shopController->property("isEditingEnabled").toBool();
                                   }));
    QTRY_COMPARE_WITH_TIMEOUT(button->property("text").toString(), u"Редактировать"_s, GuiSite::WaitMs);
    // Nothing was added to the part.
    for (const Model::Zone &zone : m_site->communicator().cache().zones())
        QVERIFY(zone.partUid != part);
}

// An operator limited to a plan part none of whose zones it may see, or to no part: the
// covers say what there is for that operator, and none offers or names the edit mode, which
// that operator cannot enter.
void tst_FirstWalkOnSite::guardIsNotSentToTheEditMode()
{
    const std::vector<Model::ShopPart> &parts = m_site->communicator().cache().shopParts();
    const auto withZones = std::find_if(parts.cbegin(), parts.cend(), [this](const Model::ShopPart &part) {
        const std::vector<Model::Zone> &zones = m_site->communicator().cache().zones();
        return std::any_of(zones.cbegin(), zones.cend(),
                           [&part](const Model::Zone &zone) { return zone.partUid == part.uid; });
    });
    QVERIFY(withZones != parts.cend());
    const Model::ShopPart part = *withZones;
    auto lift = qScopeGuard([this] { QVERIFY(m_site->loginAsAdmin()); });

    QVERIFY(m_site->loginAsGuard({part.uid}));
    QVERIFY(showPart(part.name));
    QQuickItem *placeholder = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((placeholder = m_site->item(u"emptyPartPlaceholder"_s))
                                     && placeholder->isVisible(), GuiSite::WaitMs);
    QCOMPARE(placeholder->property("text").toString(),
             u"На этом объекте нет зон и устройств, доступных вам"_s);
    QVERIFY(!placeholder->property("button").value<QQuickItem *>()->isVisible());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"empty-part-for-guard"_s).isEmpty());

    QVERIFY(m_site->loginAsGuard({}));
    QQuickItem *noParts = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((noParts = m_site->item(u"noPartsPlaceholder"_s))
                                     && noParts->isVisible(), GuiSite::WaitMs);
    QCOMPARE(noParts->property("title").toString(), u"Нет доступных вам объектов"_s);
    QCOMPARE(noParts->property("text").toString(),
             u"Объекты создает и открывает для вас администратор"_s);
    QVERIFY(!noParts->property("button").value<QQuickItem *>()->isVisible());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"no-parts-for-guard"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_FirstWalkOnSite)

#include "tst_firstwalkonsite.moc"
