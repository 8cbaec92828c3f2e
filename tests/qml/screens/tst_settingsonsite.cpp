// The server settings pages in a window of the client on the demonstration site: the radio
// gateways page (a LoRa modem and an RS485 bus added, edited through their dialogs and
// removed; the LoRa frequency band rule), the PWM table saved, the users tab (an account
// added with a whitelist, edited without touching its password, removed) and the backup tab
// (a backup file written, the size texts, the automatic backups of a configurator service).
// Every effect is read back from the server, or from the configurator's test peer.
#include "settingspagestest.h"
#include "refusedchanges.h"
#include "serverhold.h"
#include "sqlitefile.h"

#include "configuratorpeer.h"
#include "eachfield.h"
#include "app/client/embedded/embeddedbackendserver.h"
#include "communicator/backenddatacache.h"
#include "model/radiodutycycle.h"
#include "model/rs485portsettings.h"
#include "model/zone.h"
#include "system/configuratorconnection.h"
#include "updaterbesideprogram.h"

#include <QColor>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A number one step away within its bounds: up, or down from the upper bound.
qlonglong stepWithin(const QVariant &value, qlonglong lowest, qlonglong highest, qlonglong step = 1)
{
    const qlonglong held = value.toLongLong();
    return held + step <= highest ? held + step : std::max(lowest, held - step);
}

// The server's key of a field of a gateway's dialog (the merge's path) and another value of it
// that the server and the dialog take, in the server's form; an empty key for a field the
// test does not know.
std::pair<QString, QVariant> otherGatewayValue(const QString &transport, const QString &path,
                                               const QVariant &value)
{
    const bool mrf = transport == u"mrf"_s;
    if (path == u"dutyCycle"_s)
        return {u"duty_cycle"_s,
                RadioDutyCycle::toString(RadioDutyCycle::DutyCycle((value.toInt() + 1) % 6))};
    if (path == u"portName"_s)
        return {u"port_name"_s, value.toString().isEmpty() ? u"ttyStationB"_s : QString()};
    if (path == u"address"_s || (mrf && path == u"hostAddress"_s))
        return {u"address"_s, stepWithin(value, 0, 65535)};
    if (mrf && path == u"hostPan"_s)
        return {u"pan"_s, stepWithin(value, 0, 65535)};
    if (mrf && path == u"hostChannel"_s)
        return {u"channel"_s, stepWithin(value, 11, 26)};
    if (transport == u"lora"_s) {
        if (path == u"frequency"_s) {
            // A kilohertz away, within the band the modems may use.
            const qlonglong up = value.toLongLong() + 1000;
            const bool allowed = up <= 893000000 && (up <= 510000000 || up >= 862000000);
            return {u"frequency"_s, allowed ? up : value.toLongLong() - 1000};
        }
        if (path == u"power"_s)
            return {u"power"_s, stepWithin(value, 10, 30)};
        if (path == u"bandwidth"_s)
            return {u"bandwidth"_s, stepWithin(value, 6, 9)};
        if (path == u"spreadingFactor"_s)
            return {u"spreading_factor"_s, stepWithin(value, 6, 12)};
        if (path == u"codingRate"_s)
            return {u"coding_rate"_s, stepWithin(value, 1, 4)};
        if (path == u"maximumReplyLength"_s)
            return {u"maximum_reply_length"_s, stepWithin(value, 4, 256)};
    }
    if (transport == u"rs485"_s) {
        if (path == u"speed"_s)
            return {u"speed"_s, value.toInt() == 19200 ? 38400 : 19200};
        if (path == u"replyWaitTime"_s)
            return {u"reply_wait_time"_s, stepWithin(value, 0, 10000)};
        if (path == u"dataBits"_s)
            return {u"data_bits"_s,
                    RS485PortSettings::toString(RS485PortSettings::DataBits((value.toInt() + 1) % 4))};
        if (path == u"stopBits"_s)
            return {u"stop_bits"_s,
                    RS485PortSettings::toString(RS485PortSettings::StopBits((value.toInt() + 1) % 3))};
        if (path == u"parity"_s)
            return {u"parity"_s,
                    RS485PortSettings::toString(RS485PortSettings::Parity((value.toInt() + 1) % 5))};
        if (path == u"flowControl"_s)
            return {u"flow_control"_s,
                    RS485PortSettings::toString(RS485PortSettings::FlowControl((value.toInt() + 1) % 3))};
        if (path == u"rawMode"_s)
            return {u"raw_mode"_s, !value.toBool()};
    }
    return {};
}

} // namespace

class tst_SettingsOnSite : public SettingsPagesTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void radioPageListsTheServersGateways();
    void loraGatewayAddedAndEdited();
    void loraFrequencyBand_data();
    void loraFrequencyBand();
    void rs485GatewayEditedAndRemoved();
    void pwmTableSaved();
    void usersListed();
    void userAddedWithTwoZones();
    void userEditedKeepsItsPassword();
    void refusedAccountChangeKeepsTheForm();
    void refusedAccountAdditionKeepsTheForm();
    void typedPasswordReplacesTheMarker_data();
    void typedPasswordReplacesTheMarker();
    void userRemovedOnceConfirmed();
    void userMenuActsOnTheAccountItWasOpenedOn();
    void newUserIsNoAdministratorByDefault();
    void guardLimitedToTheOfficeZones();
    void humanFileSize_data();
    void humanFileSize();
    void backupWrittenToTheChosenFile();
    void restoreSaysWhyItCannotRunBeforeAFileIsPicked();
    void restoreOfAFileGoneBeforeItIsReadSaysSo();
    void automaticBackups();
    void gatewayDialogBesideAnotherStation_data();
    void gatewayDialogBesideAnotherStation();
    void pwmTableBesideAnotherStation_data();
    void pwmTableBesideAnotherStation();
    void pwmTableLeftWithEditsAsks();
    void pwmSaveToldByTheServersAnswer();
    void gatewayChangeToldByTheServersAnswer();
    void gatewayDialogEditsTheGatewayItWasOpenedOn_data();
    void gatewayDialogEditsTheGatewayItWasOpenedOn();
    void gatewayDialogThroughEvent_data();
    void gatewayDialogThroughEvent();
    void pwmTableThroughALostConnection();

    // The account form's save waiting for the list of accounts.
    void accountSaveWithoutTheListKeepsTheForm();
    void accountFormKeepsItsListsThroughAnOutage();

private:
    // Whether a notice from the `from`th on says that a save went over another station's change.
    bool toldSavedOver(qsizetype from) const
    {
        const QStringList told = snacks().mid(from);
        return std::any_of(told.cbegin(), told.cend(), [](const QString &text) {
            return text.contains(u"сохранено вместо изменений другой станции"_s);
        });
    }
    // Station B, the server's API client beside this window: changes the server's settings
    // record as another station's save does; true once the server took it.
    bool otherStationSaves(const std::function<void(QVariantMap &attributes)> &change)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"settings"_s);
        if (!reply)
            return false;
        QVariant data = reply->value(u"data"_s);
        if (data.typeId() == QMetaType::QVariantList)
            data = data.toList().value(0);
        QVariantMap entity = data.toMap();
        QVariantMap attributes = entity.value(u"attributes"_s).toMap();
        change(attributes);
        entity.insert(u"attributes"_s, attributes);
        const std::optional<QVariantMap> posted = m_site->api(
                u"POST"_s, u"settings"_s, QJsonDocument::fromVariant(entity).toVariant());
        if (!posted || posted->contains(u"errors"_s)) {
            qWarning().noquote() << "station B's change refused:"
                                 << (posted ? QJsonDocument::fromVariant(*posted).toJson() : "no reply");
            return false;
        }
        return true;
    }
    // The settings screen of the test window with the PWM table as its tab 0, made anew,
    // and the table's page once it holds the server's table.
    QQuickItem *pwmScreenPage()
    {
        m_window->setProperty("page", u"radio"_s);
        m_window->setProperty("page", u"screen"_s);
        QQuickItem *found = nullptr;
        const bool ready = QTest::qWaitFor(
                [&] {
                    QObject *screen = m_window->property("settingsScreen").value<QObject *>();
                    found = screen ? screen->property("currentPage").value<QQuickItem *>() : nullptr;
                    QObject *merge = found ? found->property("merge").value<QObject *>() : nullptr;
                    return merge && merge->property("begun").toBool();
                },
                GuiSite::WaitMs);
        if (!ready || !m_site->waitForFrame()) {
            qWarning() << "The PWM table did not open on the settings screen";
            return nullptr;
        }
        return found;
    }
    QQuickItem *settingsScreen() const
    {
        return m_window->property("settingsScreen").value<QQuickItem *>();
    }
    QObject *leaveQuestion() const
    {
        QQuickItem *screen = settingsScreen();
        return screen ? screen->property("unsavedEditsDialog").value<QObject *>() : nullptr;
    }
    // The screen's tab of that index clicked as a person would; true once the question of
    // the unsaved edits shows (`asks`) or the tab is shown.
    bool clickTab(int index, bool asks)
    {
        QQuickItem *screen = settingsScreen();
        return m_site->clickWhenStill([&] { return m_site->item(u"settingsTab %1"_s.arg(index)); },
                                      [&] {
                                          QObject *question = leaveQuestion();
                                          return asks ? question && question->property("opened").toBool()
                                                      : screen->property("currentIndex").toInt() == index;
                                      });
    }
    bool answerQuestion(const char *button)
    {
        QObject *question = leaveQuestion();
        if (!question || !m_site->click(question->property(button).value<QQuickItem *>()))
            return false;
        return QTest::qWaitFor([question] { return !question->property("visible").toBool(); },
                               GuiSite::WaitMs);
    }
    int storedByte(const QString &percent)
    {
        return settings().value(u"pwm"_s).toMap().value(percent).toInt();
    }
    static int fieldValue(QQuickItem *page, const QString &name)
    {
        QQuickItem *field = findIn(page, name);
        return field ? field->property("value").toInt() : -1;
    }
    // Opens the restore chooser on the backup page, which starts in the folder of the last
    // backup, and picks the file of that name there; its Open button, or null when a step
    // failed.
    QQuickItem *chooseRestoreFile(const QString &fileName)
    {
        m_window->setProperty("page", u"backup"_s);
        QObject *dialog = backupPage()->property("restoreDialog").value<QObject *>();
        clickInPage(u"restoreBackupItem"_s);
        if (QTest::currentTestFailed())
            return nullptr;
        [&] { QTRY_VERIFY(dialog->property("visible").toBool()); }();
        if (QTest::currentTestFailed())
            return nullptr;
        if (dialog->property("currentFolder").toUrl()
            != QUrl::fromLocalFile(QFileInfo(m_backupFile).absolutePath())) {
            qWarning() << "The chooser opened in" << dialog->property("currentFolder");
            return nullptr;
        }
        QQuickItem *row = fileDialogRow(*m_site, fileName);
        if (!row)
            return nullptr;
        m_site->click(row);
        return dialogButton({u"Открыть"_s});
    }
    // The server's users by login, each with its attributes.
    QMap<QString, QVariantMap> users()
    {
        QMap<QString, QVariantMap> result;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
        if (!reply)
            return result;
        for (const QVariant &entity : reply->value(u"data"_s).toList()) {
            const QVariantMap attributes = entity.toMap().value(u"attributes"_s).toMap();
            result.insert(attributes.value(u"login"_s).toString(), attributes);
        }
        return result;
    }
    // Whether a fresh API client logs in with the login and password.
    bool logsIn(const QString &login, const QString &password)
    {
        zmq::context_t context;
        ApiTest::Dealer dealer(context, m_site->port());
        const std::optional<QVariantMap> reply
                = dealer.call(ApiTest::loginRequest(login, password, u"ru_RU"_s));
        return reply && !reply->contains(u"errors"_s);
    }
    QObject *usersPage() const { return m_window->property("usersPage").value<QObject *>(); }
    QObject *userDialog() const
    {
        return usersPage()->property("userEditDialog").value<QObject *>();
    }
    QQuickItem *backupPage() const
    {
        return m_window->property("backupPage").value<QQuickItem *>();
    }
    // The button of the shown file dialog's (QML) button box that reads one of the texts.
    QQuickItem *dialogButton(const QStringList &texts) const
    {
        return buttonBeside(m_site->item(u"fileDialogListView"_s), texts);
    }
    QString m_backupFile;
    // Whether the connected server, as it told the client, can restore a backup.
    bool settingsRestoreOffered()
    {
        return m_site->evaluate(u"settingsController.restoreUnavailableReason"_s).toString().isEmpty()
               && record(u"system_backup_restore"_s).value(u"available"_s).toBool();
    }

    // The server's settings record as its API gives it.
    QVariantMap settings() { return record(u"settings"_s); }
    QVariantList rows(const QString &transport) { return settings().value(transport).toList(); }
    QQuickItem *page() const { return m_window->property("radioPage").value<QQuickItem *>(); }
    QObject *dialog(const char *name) const { return page()->property(name).value<QObject *>(); }
    static QQuickItem *positive(QObject *dialog)
    {
        return dialog->property("positiveButton").value<QQuickItem *>();
    }
    QQuickItem *named(const QString &name) { return m_site->item(name); }
    // Whether the radio page's rows of the transport from `first` on show the list's gateways
    // by the mark each holds (`markKey`, shown as `markText`), and no row past them, waited for.
    bool radioRowsShow(const QString &transport, qsizetype first, const QVariantList &list,
                       const QString &markKey, const QString &markText)
    {
        return QTest::qWaitFor(
                [&] {
                    for (qsizetype at = first; at <= list.size(); ++at) {
                        QQuickItem *row = named(u"radioRow %1 %2"_s.arg(transport).arg(at));
                        if (at == list.size()) {
                            if (row)
                                return false;
                            continue;
                        }
                        const int mark = list.at(at).toMap().value(markKey).toInt();
                        if (!row || !row->property("subText").toString().contains(markText.arg(mark)))
                            return false;
                    }
                    return true;
                },
                GuiSite::WaitMs);
    }
    // Adds a gateway of the transport through the page; its row of the server's list.
    int addThroughPage(const QString &transport)
    {
        const int before = int(rows(transport).size());
        clickInPage(u"radioAdd "_s + transport);
        if (!QTest::qWaitFor([&] { return rows(transport).size() == before + 1; }, GuiSite::WaitMs))
            return -1;
        const QString rowName = u"radioRow %1 %2"_s.arg(transport).arg(before);
        if (!QTest::qWaitFor([&] { return named(rowName) != nullptr; }, GuiSite::WaitMs))
            return -1;
        return before;
    }
    bool openRow(const QString &transport, int index, QObject *dialog)
    {
        if (!QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs))
            return false;
        clickInPage(u"radioRow %1 %2"_s.arg(transport).arg(index));
        return QTest::qWaitFor([&] { return dialog->property("opened").toBool() && content(dialog); },
                               GuiSite::WaitMs);
    }

    // The account "operator", made by the add case where a case runs without it; `asAdded`,
    // also as that case makes it (two zones, "op-pass"), where a case before changed it.
    void addOperator(bool asAdded = false)
    {
        const QMap<QString, QVariantMap> accounts = users();
        if (accounts.contains(u"operator"_s)
            && (!asAdded
                || (!accounts.value(u"operator"_s).value(u"zones_whitelist"_s).toList().isEmpty()
                    && logsIn(u"operator"_s, u"op-pass"_s))))
            return;
        TARVIK_STEP(userAddedWithTwoZones());
    }
    // The account of that login removed at the server, as another station removes it; true
    // when it is gone.
    bool removeAccount(const QString &login)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
        if (!reply)
            return false;
        for (const QVariant &entity : reply->value(u"data"_s).toList()) {
            const QVariantMap map = entity.toMap();
            if (map.value(u"attributes"_s).toMap().value(u"login"_s) != login)
                continue;
            const std::optional<QVariantMap> removed
                    = m_site->api(u"DELETE"_s, u"users/"_s + map.value(u"id"_s).toString());
            if (!removed || removed->contains(u"errors"_s))
                return false;
        }
        return !users().contains(login);
    }

    // The demonstration server's configuration store, as a test reaches it beside the server.
    SqliteFile serverStore()
    {
        EmbeddedBackendServer &servers = *m_site->shell().embeddedServers();
        return SqliteFile(servers.dataFolder(m_site->shell().demoInstances().value(0))
                          + u"/backend/storage.sqlite"_s);
    }
    // As a full disk would: the store refuses every write of the settings record.
    bool refuseSettingsWrites(const SqliteFile &store)
    {
        return store.exec(u"CREATE TRIGGER refuse_settings BEFORE INSERT ON Settings BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END"_s);
    }

    // The central report of a refusal, where one shows over the site's window, read and closed
    // by its OK as a person would; true when none stays.
    bool closeAnyReport()
    {
        QQuickItem *root = m_site->window()->contentItem();
        return !shownItem(root, u"errorPopupOk"_s) || closeCentralReport(*m_site);
    }
    // Whether the open dialog's merge counts what is typed there as an edit.
    static bool holdsEdit(QObject *dialog)
    {
        QQuickItem *form = dialog->property("visible").toBool() ? content(dialog) : nullptr;
        QObject *merge = form ? form->property("merge").value<QObject *>() : nullptr;
        QVariant edited;
        return merge && QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited))
               && edited.toBool();
    }
    // The server's gateways of every transport, and the PWM table beside them.
    QVariantMap radioRecord()
    {
        const QVariantMap held = settings();
        QVariantMap kept;
        for (const QString &key : {u"mrf"_s, u"lora"_s, u"rs485"_s, u"pwm"_s})
            kept.insert(key, held.value(key));
        return kept;
    }
    // Where `now` differs from `then`, as "key[row]: then -> now" lines (a list by its rows);
    // empty when they are alike.
    static QString differences(const QVariantMap &then, const QVariantMap &now)
    {
        const auto text = [](const QVariant &value) {
            return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact));
        };
        QStringList lines;
        QStringList keys = then.keys() + now.keys();
        keys.removeDuplicates();
        for (const QString &key : std::as_const(keys)) {
            const QVariant before = then.value(key);
            const QVariant after = now.value(key);
            if (before.typeId() != QMetaType::QVariantList || after.typeId() != QMetaType::QVariantList) {
                if (text(before) != text(after))
                    lines << u"%1: %2 -> %3"_s.arg(key, text(before), text(after));
                continue;
            }
            const QVariantList was = before.toList();
            const QVariantList is = after.toList();
            for (qsizetype row = 0; row < std::max(was.size(), is.size()); ++row) {
                const QString a = row < was.size() ? text(was.at(row)) : u"none"_s;
                const QString b = row < is.size() ? text(is.at(row)) : u"none"_s;
                if (a != b)
                    lines << u"%1[%2]: %3 -> %4"_s.arg(key).arg(row).arg(a, b);
            }
        }
        return lines.join(u'\n');
    }

    // The ids of the server's gateways (its router devices).
    QStringList gatewayIds()
    {
        QStringList ids;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"router_devices"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList())
            ids << entity.toMap().value(u"id"_s).toString();
        return ids;
    }
    // The server's gateways by id, each with the settings it stores for it.
    QVariantMap gatewaysRecord()
    {
        QVariantMap held;
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"router_devices"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap map = entity.toMap();
            held.insert(map.value(u"id"_s).toString(),
                        map.value(u"attributes"_s).toMap().value(u"persistent_data"_s));
        }
        return held;
    }
    // The gateways the server made since `kept` was read, removed as another station removes them.
    void removeGatewaysBut(const QStringList &kept)
    {
        for (const QString &id : gatewayIds()) {
            if (!kept.contains(id))
                m_site->api(u"DELETE"_s, u"router_devices/"_s + id);
        }
    }

    int m_lora = -1;
};

void tst_SettingsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    // A user's home has its download folder, where backups are proposed and downloaded.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    // No updater beside the program, as on every desktop: the server packs its backups itself.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + u"/TarvikUpdater"_s));
    QVERIFY(m_site->waitConnected());
    m_window = m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/SettingsSite.qml"_s));
    QVERIFY(m_window);
    QVERIFY(!settings().isEmpty());
}

// Each case starts on the page the window opens with, whatever page the case before left:
// a page a case shows is shown anew, and reads the server as it does when a person opens it.
void tst_SettingsOnSite::init()
{
    m_window->setProperty("page", u"radio"_s);
    QVERIFY(m_site->waitForFrame());
}

// A refusal's central report read by the case that caused it: left unread, it would keep the
// main window redrawing at full frame rate through every case after it.
void tst_SettingsOnSite::cleanup()
{
    QVERIFY(m_site->reportsRead());
}

void tst_SettingsOnSite::radioPageListsTheServersGateways()
{
    const QVariantMap record = settings();
    RadioDevicesListModel &model = m_site->shell().models()->radioDevices;
    const int total = int(record.value(u"mrf"_s).toList().size() + record.value(u"lora"_s).toList().size()
                          + record.value(u"rs485"_s).toList().size());
    QVERIFY(GuiSite::waitForRows(model, total));
    for (const QString &transport : {u"mrf"_s, u"lora"_s, u"rs485"_s}) {
        const int count = int(record.value(transport).toList().size());
        QQuickItem *list = named(u"radioList "_s + transport);
        QVERIFY2(list, qPrintable(transport));
        QTRY_COMPARE(list->property("count").toInt(), count);
        // The empty text shows exactly while the transport has no gateway.
        QCOMPARE(named(u"radioEmpty "_s + transport)->isVisible(), count == 0);
    }
    // Status lines are asked for once a second while the page shows.
    QTRY_VERIFY(named(u"radioList mrf"_s)->property("count").toInt() == 0
                || !named(u"radioStatusText"_s)->property("text").toString().isEmpty());
}

void tst_SettingsOnSite::loraGatewayAddedAndEdited()
{
    m_lora = addThroughPage(u"lora"_s);
    QVERIFY(m_lora >= 0);
    const QVariantMap added = rows(u"lora"_s).value(m_lora).toMap();
    QCOMPARE(added.value(u"frequency"_s).toLongLong(), 434000000LL);
    QCOMPARE(added.value(u"address"_s).toInt(), 12288);
    QQuickItem *row = named(u"radioRow lora %1"_s.arg(m_lora));
    QCOMPARE(row->property("text").toString(), u"Передатчик [%1]"_s.arg(m_lora));
    QVERIFY2(row->property("subText").toString().contains(u"Частота: 434 МГц"_s),
             qPrintable(row->property("subText").toString()));
    // No modem answers on the demonstration site: the status line says so, in red, without
    // latency figures.
    QQuickItem *status = findIn(row->parentItem(), u"radioStatusText"_s);
    QVERIFY(status);
    QTRY_COMPARE(status->property("text").toString(), u"Не подключен"_s);
    QCOMPARE(status->property("color").value<QColor>(), QColor(u"#f44336"_s));
    QVERIFY(!m_site->screenshot(u"legacy-radio-settings"_s).isEmpty());

    QObject *lora = dialog("loraDialog");
    QVERIFY(openRow(u"lora"_s, m_lora, lora));
    QCOMPARE(lora->property("title").toString(), u"Настройки LoRa [%1]"_s.arg(m_lora));
    QQuickItem *frequency = findIn(content(lora), u"loraFrequency"_s);
    QCOMPARE(frequency->property("text").toString(), u"434"_s);
    QVERIFY(positive(lora)->isEnabled());

    QVERIFY(typeInto(frequency, u"868.1"_s));
    QVERIFY(QTest::qWaitFor([&] { return positive(lora)->isEnabled(); }, 2000));
    QVERIFY(pickInMenu(findIn(content(lora), u"loraDutyCycle"_s), u"10%"_s));
    QVERIFY(pickInMenu(findIn(content(lora), u"loraBandwidth"_s), u"125 кГц"_s));
    QVERIFY(accept(lora));
    QTRY_COMPARE_WITH_TIMEOUT(rows(u"lora"_s).value(m_lora).toMap().value(u"frequency"_s).toLongLong(),
                              868100000LL, GuiSite::WaitMs);
    const QVariantMap saved = rows(u"lora"_s).value(m_lora).toMap();
    QCOMPARE(saved.value(u"duty_cycle"_s).toString(), u"duty10"_s);
    QCOMPARE(saved.value(u"bandwidth"_s).toInt(), 7);
    // Fields left alone keep the stored values.
    QCOMPARE(saved.value(u"power"_s).toInt(), 30);
    QCOMPARE(saved.value(u"spreading_factor"_s).toInt(), 6);
    QCOMPARE(saved.value(u"coding_rate"_s).toInt(), 4);
    QCOMPARE(saved.value(u"maximum_reply_length"_s).toInt(), 64);
    QTRY_VERIFY(named(u"radioRow lora %1"_s.arg(m_lora))->property("subText").toString()
                        .contains(u"Частота: 868.1 МГц, Полоса: 125 кГц"_s));
}

void tst_SettingsOnSite::loraFrequencyBand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("below the range") << u"409.9"_s << false;
    QTest::addRow("lowest") << u"410"_s << true;
    QTest::addRow("top of the low band") << u"510"_s << true;
    QTest::addRow("just above the low band") << u"510.000001"_s << false;
    QTest::addRow("between the bands") << u"600"_s << false;
    QTest::addRow("just below the high band") << u"861.999999"_s << false;
    QTest::addRow("bottom of the high band") << u"862"_s << true;
    QTest::addRow("highest") << u"893"_s << true;
    QTest::addRow("above the range") << u"893.5"_s << false;
}

void tst_SettingsOnSite::loraFrequencyBand()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    if (m_lora < 0)
        TARVIK_STEP(loraGatewayAddedAndEdited());
    QVERIFY(m_lora >= 0);
    QObject *lora = dialog("loraDialog");
    QVERIFY(openRow(u"lora"_s, m_lora, lora));
    const long long stored = rows(u"lora"_s).value(m_lora).toMap().value(u"frequency"_s).toLongLong();
    QQuickItem *frequency = findIn(content(lora), u"loraFrequency"_s);
    QVERIFY(typeInto(frequency, typed));
    QTRY_COMPARE(positive(lora)->isEnabled(), accepted);
    QCOMPARE(frequency->property("hasError").toBool(), !accepted);
    if (!accepted) {
        QCOMPARE(frequency->property("errorText").toString(),
                 u"Значение от 410 до 510 или от 862 до 893"_s);
        if (typed == u"600"_s)
            QVERIFY(!m_site->screenshot(u"legacy-radio-lora-dialog"_s).isEmpty());
    }
    // Cancelling sends nothing.
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!lora->property("visible").toBool());
    // Only a bounded wait shows that nothing is sent late.
    QTest::qWait(300);
    QCOMPARE(rows(u"lora"_s).value(m_lora).toMap().value(u"frequency"_s).toLongLong(), stored);
}

void tst_SettingsOnSite::rs485GatewayEditedAndRemoved()
{
    const int bus = addThroughPage(u"rs485"_s);
    QVERIFY(bus >= 0);
    QCOMPARE(rows(u"rs485"_s).value(bus).toMap().value(u"speed"_s).toInt(), 9600);
    QObject *rs485 = dialog("rs485Dialog");
    QVERIFY(openRow(u"rs485"_s, bus, rs485));
    QCOMPARE(rs485->property("title").toString(), u"Настройки RS-485 [%1]"_s.arg(bus));
    QQuickItem *form = content(rs485);
    QVERIFY(typeInto(findIn(form, u"rs485Address"_s), u"70000"_s));
    QTRY_VERIFY(!positive(rs485)->isEnabled());
    QVERIFY(typeInto(findIn(form, u"rs485Address"_s), u"17"_s));
    QTRY_VERIFY(positive(rs485)->isEnabled());
    QVERIFY(typeInto(findIn(form, u"rs485Speed"_s), u"19200"_s));
    QVERIFY(pickInMenu(findIn(form, u"rs485RawMode"_s), u"Включен"_s));
    QVERIFY(accept(rs485));
    QTRY_COMPARE_WITH_TIMEOUT(rows(u"rs485"_s).value(bus).toMap().value(u"address"_s).toInt(), 17, GuiSite::WaitMs);
    const QVariantMap saved = rows(u"rs485"_s).value(bus).toMap();
    QCOMPARE(saved.value(u"speed"_s).toInt(), 19200);
    QCOMPARE(saved.value(u"raw_mode"_s).toBool(), true);
    QCOMPARE(saved.value(u"duty_cycle"_s).toString(), u"duty50"_s);
    QTRY_VERIFY(named(u"radioRow rs485 %1"_s.arg(bus))->property("subText").toString()
                        .endsWith(u", Прямой режим"_s));

    // The row's close button removes at once, without a confirmation.
    const int before = int(rows(u"rs485"_s).size());
    clickInPage(u"radioRow rs485 %1"_s.arg(bus), u"radioRemove"_s);
    QTRY_COMPARE_WITH_TIMEOUT(int(rows(u"rs485"_s).size()), before - 1, GuiSite::WaitMs);
    if (before == 1)
        QTRY_VERIFY(named(u"radioEmpty rs485"_s)->isVisible());
}

void tst_SettingsOnSite::pwmTableSaved()
{
    m_window->setProperty("page", u"pwm"_s);
    QQuickItem *pwm = m_window->property("pwmPage").value<QQuickItem *>();
    const QVariantMap stored = settings().value(u"pwm"_s).toMap();
    QQuickItem *byte80 = findIn(pwm, u"pwm byteFor80Power"_s);
    QVERIFY(byte80);
    QTRY_COMPARE(byte80->property("value").toInt(), stored.value(u"80"_s).toInt());
    const int wanted = stored.value(u"80"_s).toInt() == 200 ? 201 : 200;
    QVERIFY(typeInto(byte80, QString::number(wanted)));
    // Nothing reaches the server before saving: only a bounded wait shows that.
    QTest::qWait(300);
    QCOMPARE(settings().value(u"pwm"_s).toMap().value(u"80"_s).toInt(), stored.value(u"80"_s).toInt());
    QVariant saved;
    QMetaObject::invokeMethod(pwm, "onSave", Q_RETURN_ARG(QVariant, saved));
    QCOMPARE(saved.toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(settings().value(u"pwm"_s).toMap().value(u"80"_s).toInt(), wanted, GuiSite::WaitMs);
    const QVariantMap after = settings().value(u"pwm"_s).toMap();
    for (const QString &key : {u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"100"_s})
        QCOMPARE(after.value(key), stored.value(key));
    QVERIFY(!m_site->screenshot(u"pwm-settings"_s).isEmpty());
}

void tst_SettingsOnSite::usersListed()
{
    m_window->setProperty("page", u"users"_s);
    const QMap<QString, QVariantMap> stored = users();
    QVERIFY(stored.contains(u"admin"_s));
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QQuickItem *row = nullptr;
        QTRY_VERIFY2((row = named(u"userRow "_s + it.key())), qPrintable(it.key()));
        QCOMPARE(row->property("subText").toString(), it->value(u"group"_s).toString() == u"admin"_s
                                                              ? u"Администратор"_s
                                                              : u"Пользователь"_s);
    }
}

// "Ок" waits for a login no other account has and a password; the whitelist is exactly the
// two zones ticked.
void tst_SettingsOnSite::userAddedWithTwoZones()
{
    // The login free, as on a site where no case made it before, and the page's list read
    // anew without it.
    m_window->setProperty("page", u"users"_s);
    if (users().contains(u"operator"_s)) {
        QVERIFY(removeAccount(u"operator"_s));
        m_site->evaluate(u"usersController.requestUserList()"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!named(u"userRow operator"_s), GuiSite::WaitMs);
    }
    clickInPage(u"addUserButton"_s);
    QObject *dialog = userDialog();
    QTRY_VERIFY(dialog->property("opened").toBool() && content(dialog));
    QCOMPARE(dialog->property("title").toString(), u"Добавление пользователя"_s);
    QQuickItem *form = content(dialog);
    QQuickItem *login = findIn(form, u"loginField"_s);
    QQuickItem *password = findIn(form, u"passwordField"_s);
    QVERIFY(!positive(dialog)->isEnabled());
    QVERIFY(typeInto(login, u"admin"_s));
    QTRY_VERIFY(login->property("hasError").toBool());
    QCOMPARE(login->property("errorText").toString(),
             u"Пользователь с таким логином уже существует"_s);
    QVERIFY(typeInto(password, u"op-pass"_s));
    QVERIFY(!positive(dialog)->isEnabled());
    QVERIFY(typeInto(login, u"operator"_s));
    QTRY_VERIFY(!login->property("hasError").toBool());
    QTRY_VERIFY(positive(dialog)->isEnabled());
    QVERIFY(typeInto(password, QString()));
    QTRY_VERIFY(!positive(dialog)->isEnabled());
    QVERIFY(typeInto(password, u"op-pass"_s));
    QVERIFY(pickInMenu(findIn(form, u"accessLevelField"_s), u"Пользователь"_s));

    QQuickItem *restriction = findIn(form, u"restrictionBox"_s);
    revealInDialog(restriction);
    m_site->click(restriction);
    QQuickItem *zones = findIn(form, u"zonesWhitelist"_s);
    QTRY_VERIFY(zones->isVisible());
    QList<QQuickItem *> rows;
    QTRY_VERIFY(([&] {
        rows.clear();
        QQuickItem *content = zones->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName() == u"zoneRow"_s && child->isVisible())
                rows << child;
        }
        std::sort(rows.begin(), rows.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return rows.size() >= 2;
    }()));
    for (int i = 0; i < 2; ++i) {
        revealInDialog(rows[i]);
        m_site->click(rows[i]);
        QTRY_VERIFY(rows[i]->property("checked").toBool());
    }
    QVariant selected;
    QMetaObject::invokeMethod(zones, "getSelectedUids", Q_RETURN_ARG(QVariant, selected));
    QStringList wanted = selected.toStringList();
    QCOMPARE(wanted.size(), 2);
    // The boxes' check marks animate in: the picture waits for them.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"users-settings"_s).isEmpty());
    QVERIFY(accept(dialog));

    QTRY_VERIFY_WITH_TIMEOUT(users().contains(u"operator"_s), GuiSite::WaitMs);
    const QVariantMap added = users().value(u"operator"_s);
    QCOMPARE(added.value(u"group"_s).toString(), u"user"_s);
    QStringList stored = added.value(u"zones_whitelist"_s).toStringList();
    for (QString &uid : stored)
        uid = QUuid::fromString(uid).toString(QUuid::WithBraces);
    stored.sort();
    wanted.sort();
    QCOMPARE(stored, wanted);
    QVERIFY(logsIn(u"operator"_s, u"op-pass"_s));
    QTRY_VERIFY(named(u"userRow operator"_s));
}

void tst_SettingsOnSite::userEditedKeepsItsPassword()
{
    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator(true));
    QVERIFY(users().value(u"operator"_s).contains(u"zones_whitelist"_s));
    clickInPage(u"userRow operator"_s);
    QObject *dialog = userDialog();
    QTRY_VERIFY(dialog->property("opened").toBool() && content(dialog));
    QCOMPARE(dialog->property("title").toString(), u"Редактирование пользователя"_s);
    QQuickItem *form = content(dialog);
    QQuickItem *login = findIn(form, u"loginField"_s);
    QVERIFY(login->property("readOnly").toBool());
    QQuickItem *password = findIn(form, u"passwordField"_s);
    QCOMPARE(password->property("text").toString().size(), 4);
    QQuickItem *restriction = findIn(form, u"restrictionBox"_s);
    QVERIFY(restriction->property("checked").toBool());
    // A cleared password is no password.
    QVERIFY(typeInto(password, QString()));
    QTRY_VERIFY(!positive(dialog)->isEnabled());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());

    // Edited again: the restriction lifted, the password left alone.
    clickInPage(u"userRow operator"_s);
    QTRY_VERIFY(dialog->property("opened").toBool() && content(dialog));
    form = content(dialog);
    revealInDialog(findIn(form, u"restrictionBox"_s));
    m_site->click(findIn(form, u"restrictionBox"_s));
    QTRY_VERIFY(!findIn(form, u"restrictionBox"_s)->property("checked").toBool());
    QVERIFY(accept(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(
            !users().value(u"operator"_s).contains(u"zones_whitelist"_s)
                    || users().value(u"operator"_s).value(u"zones_whitelist"_s).isNull(),
            GuiSite::WaitMs);
    QCOMPARE(users().value(u"operator"_s).value(u"group"_s).toString(), u"user"_s);
    QVERIFY(logsIn(u"operator"_s, u"op-pass"_s));
}

// The server's store refuses every change of the accounts, as a full disk would: OK leaves
// the account's form open with the typed password and the server's reason, and the account
// keeps its password. Closed then, the form stores nothing.
void tst_SettingsOnSite::refusedAccountChangeKeepsTheForm()
{
    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator());
    const QString typed = u"refused-pass"_s;
    RefusedChanges refused(*m_site, u"Users"_s, u"db/users.sqlite"_s);
    QVERIFY(refused.active());

    clickInPage(u"userRow operator"_s);
    QObject *dialog = userDialog();
    QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool() && content(dialog); },
                            GuiSite::WaitMs));
    QQuickItem *form = content(dialog);
    QQuickItem *password = findIn(form, u"passwordField"_s);
    QVERIFY(password);
    QVERIFY(typeInto(password, typed));
    QVERIFY(QTest::qWaitFor([&] { return password->property("text").toString() == typed; }, GuiSite::WaitMs));
    QVERIFY(positive(dialog)->isEnabled());
    m_site->click(positive(dialog));
    TARVIK_STEP(refusalReportedOf(*m_site, dialog));
    QCOMPARE(content(dialog), form);
    QCOMPARE(password->property("text").toString(), typed);
    QVERIFY(!logsIn(u"operator"_s, typed));
    QVERIFY(!m_site->screenshot(u"account-form-refused"_s).isEmpty());

    QVERIFY(refused.lift());
    m_site->pressKey(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));
    QVERIFY(!logsIn(u"operator"_s, typed));
}

// The server's store refuses every new account: OK leaves the add form open with the typed
// login and password and the server's reason, and no account is made. Closed then, the form
// stores nothing.
void tst_SettingsOnSite::refusedAccountAdditionKeepsTheForm()
{
    m_window->setProperty("page", u"users"_s);
    const QString login = u"night-guard"_s;
    const QString typed = u"guard-pass"_s;
    QVERIFY(!users().contains(login));
    RefusedChanges refused(*m_site, u"Users"_s, u"db/users.sqlite"_s, RefusedChanges::Additions);
    QVERIFY(refused.active());

    clickInPage(u"addUserButton"_s);
    QObject *dialog = userDialog();
    QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool() && content(dialog); },
                            GuiSite::WaitMs));
    QCOMPARE(dialog->property("title").toString(), u"Добавление пользователя"_s);
    QQuickItem *form = content(dialog);
    QQuickItem *loginField = findIn(form, u"loginField"_s);
    QQuickItem *password = findIn(form, u"passwordField"_s);
    QVERIFY(loginField && password);
    QVERIFY(typeInto(loginField, login));
    QVERIFY(typeInto(password, typed));
    QVERIFY(QTest::qWaitFor([&] { return positive(dialog)->isEnabled(); }, GuiSite::WaitMs));
    m_site->click(positive(dialog));
    QString refusal;
    TARVIK_STEP(refusal = refusalOf(dialog));
    // The central report over the form, in the window the person works in.
    QVERIFY(QTest::qWaitFor([this] { return shownItem(m_window->contentItem(), u"errorPopupOk"_s); },
                            GuiSite::WaitMs));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"account-addition-refused-report"_s).isEmpty());
    TARVIK_STEP(closeCentralReport(*m_site, reasonOf(refusal)));
    QCOMPARE(content(dialog), form);
    QCOMPARE(loginField->property("text").toString(), login);
    QCOMPARE(password->property("text").toString(), typed);
    QVERIFY(!users().contains(login));
    QVERIFY(!m_site->screenshot(u"account-addition-refused"_s).isEmpty());

    QVERIFY(refused.lift());
    m_site->pressKey(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));
    QVERIFY(!users().contains(login));
    QVERIFY(!logsIn(login, typed));
}

void tst_SettingsOnSite::typedPasswordReplacesTheMarker_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("clickFirst");

    QTest::addRow("clicked into, then typed") << u"new-pass"_s << true;
    QTest::addRow("typed into the focused field") << u"other-pass"_s << false;
}

// The edit dialog opens with the marker of an unchanged password in the focused field: what
// a person types there, with or without clicking into it first, is the new password.
void tst_SettingsOnSite::typedPasswordReplacesTheMarker()
{
    QFETCH(QString, password);
    QFETCH(bool, clickFirst);

    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator());
    QVERIFY(users().contains(u"operator"_s));
    clickInPage(u"userRow operator"_s);
    QObject *dialog = userDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool() && content(dialog), GuiSite::WaitMs);
    QQuickItem *field = findIn(content(dialog), u"passwordField"_s);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), GuiSite::WaitMs);
    if (clickFirst) {
        revealInDialog(field);
        m_site->click(field);
    }
    m_site->typeText(password);
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), password, GuiSite::WaitMs);
    QVERIFY(positive(dialog)->isEnabled());
    QVERIFY(accept(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(logsIn(u"operator"_s, password), GuiSite::WaitMs);
    QVERIFY(!logsIn(u"operator"_s, u"op-pass"_s));
}

void tst_SettingsOnSite::userRemovedOnceConfirmed()
{
    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator());
    const qsizetype before = snacks().size();
    clickInPage(u"userRow operator"_s, u"userMenuButton"_s);
    QObject *menu = usersPage()->property("dropdown").value<QObject *>();
    QTRY_VERIFY(menu->property("opened").toBool());
    m_site->click(m_site->item(u"removeUserEntry"_s));
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Пользователь 'operator' удален"_s);
    // Said once the server had removed the account.
    QVERIFY(!users().contains(u"operator"_s));
    QTRY_VERIFY(!named(u"userRow operator"_s));
}

// The account menu acts on the account it was opened on. Another station adds an account that
// lists before it while the menu is open, and the list read anew is built anew:
// "Редактировать..." opens that account's form. Another station removes it while the menu is
// open: the operator is told, no form opens, and no other account is touched.
void tst_SettingsOnSite::userMenuActsOnTheAccountItWasOpenedOn()
{
    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator());
    const auto removeAuditor = qScopeGuard([this] {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
        for (const QVariant &entity : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap map = entity.toMap();
            if (map.value(u"attributes"_s).toMap().value(u"login"_s) == u"auditor"_s)
                m_site->api(u"DELETE"_s, u"users/"_s + map.value(u"id"_s).toString());
        }
    });
    QObject *menu = usersPage()->property("dropdown").value<QObject *>();
    QObject *dialog = userDialog();
    clickInPage(u"userRow operator"_s, u"userMenuButton"_s);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(setAccountAtTheServer(*m_site, u"auditor"_s, u"user"_s, u"audit-pass"_s));
    // The page reads the list anew, as it does before each save of an account.
    m_site->evaluate(u"usersController.requestUserList()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(named(u"userRow auditor"_s), GuiSite::WaitMs);
    QVERIFY(menu->property("opened").toBool());
    m_site->click(m_site->item(u"editUserEntry"_s));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool() && content(dialog), GuiSite::WaitMs);
    QCOMPARE(findIn(content(dialog), u"loginField"_s)->property("text").toString(), u"operator"_s);
    QCOMPARE(dialog->property("title").toString(), u"Редактирование пользователя"_s);
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);

    clickInPage(u"userRow operator"_s, u"userMenuButton"_s);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), GuiSite::WaitMs);
    QString operatorId;
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"users"_s);
        QVERIFY(reply);
        for (const QVariant &entity : reply->value(u"data"_s).toList()) {
            const QVariantMap map = entity.toMap();
            if (map.value(u"attributes"_s).toMap().value(u"login"_s) == u"operator"_s)
                operatorId = map.value(u"id"_s).toString();
        }
    }
    QVERIFY(!operatorId.isEmpty());
    const std::optional<QVariantMap> removed = m_site->api(u"DELETE"_s, u"users/"_s + operatorId);
    QVERIFY(removed && !removed->contains(u"errors"_s));
    m_site->evaluate(u"usersController.requestUserList()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!named(u"userRow operator"_s), GuiSite::WaitMs);
    const qsizetype before = snacks().size();
    QVERIFY(menu->property("opened").toBool());
    m_site->click(m_site->item(u"editUserEntry"_s));
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Пользователь 'operator' удален на другой станции"_s);
    QVERIFY(!dialog->property("visible").toBool());
    QVERIFY(users().contains(u"auditor"_s));
    QVERIFY(users().contains(u"admin"_s));
}

// Adding an account without touching the access level makes a user, never an administrator.
void tst_SettingsOnSite::newUserIsNoAdministratorByDefault()
{
    m_window->setProperty("page", u"users"_s);
    QVERIFY(!users().contains(u"visitor"_s));
    clickInPage(u"addUserButton"_s);
    QObject *dialog = userDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool() && content(dialog), GuiSite::WaitMs);
    QQuickItem *form = content(dialog);
    QCOMPARE(findIn(form, u"accessLevelField"_s)->property("selectedText").toString(),
             u"Пользователь"_s);
    QVERIFY(typeInto(findIn(form, u"loginField"_s), u"visitor"_s));
    QVERIFY(typeInto(findIn(form, u"passwordField"_s), u"visit-pass"_s));
    QTRY_VERIFY_WITH_TIMEOUT(positive(dialog)->isEnabled(), GuiSite::WaitMs);
    // The field's label floats up in an animation: the picture waits for it.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"users-add-dialog"_s).isEmpty());
    QVERIFY(accept(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(users().contains(u"visitor"_s), GuiSite::WaitMs);
    QCOMPARE(users().value(u"visitor"_s).value(u"group"_s).toString(), u"user"_s);
    QVERIFY(logsIn(u"visitor"_s, u"visit-pass"_s));
}

// With a third plan part ordered by name unlike by position and by uid (see ThirdPart),
// every zone of "Доступ к зонам" stands under the part the server holds it in, while zones
// are added, renamed and moved between the parts with the dialog open; the administrator ticks
// the rows under "Офис", and the guard's whitelist holds exactly the office's zones.
void tst_SettingsOnSite::guardLimitedToTheOfficeZones()
{
    ThirdPart parts(*m_site);
    QVERIFY(parts.valid());
    QVERIFY(parts.waitForClient());
    m_window->setProperty("page", u"users"_s);
    QVERIFY(!users().contains(u"guard"_s));
    clickInPage(u"addUserButton"_s);
    QObject *dialog = userDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool() && content(dialog), GuiSite::WaitMs);
    QQuickItem *form = content(dialog);
    QVERIFY(typeInto(findIn(form, u"loginField"_s), u"guard"_s));
    QVERIFY(typeInto(findIn(form, u"passwordField"_s), u"guard-pass"_s));
    QQuickItem *restriction = findIn(form, u"restrictionBox"_s);
    revealInDialog(restriction);
    m_site->click(restriction);
    QQuickItem *list = findIn(form, u"zonesWhitelist"_s);
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), GuiSite::WaitMs);

    const auto partOf = [this] { return AtServer::partsOfZones(*m_site); };
    QStringList names = partOf().keys();
    const QString heading = u"zoneSectionHeader"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"opened"_s));
    const QUuid office = parts.partUids.value(u"Офис"_s);
    const QUuid workshop = parts.partUids.value(u"Производственный цех"_s);
    const QUuid added = AtServer::addZone(*m_site, office, u"Архивная комната"_s, 560);
    QVERIFY(!added.isNull());
    parts.zones.push_back(added);
    names << u"Архивная комната"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"a zone added"_s));
    const QUuid gate = parts.keep(u"Проходная"_s);
    QVERIFY(AtServer::changeZone(*m_site, gate, u"Холл"_s, office));
    names.replace(names.indexOf(u"Проходная"_s), u"Холл"_s);
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names,
                                     u"renamed and moved to the office"_s));
    const QUuid servers = parts.keep(u"Серверная"_s);
    QVERIFY(AtServer::changeZone(*m_site, servers, u"Серверная"_s, parts.part));
    QVERIFY(AtServer::changeZone(*m_site, parts.zones.front(), u"Бухгалтерия"_s, workshop));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names,
                                     u"moved out of the office"_s));

    // The rows under "Офис", ticked as the administrator sees them.
    QStringList ticked;
    for (const QString &row : rowsUnderHeadings(list, heading)) {
        if (row.endsWith(u" / Офис"_s))
            ticked << row.section(u" / "_s, 0, 0);
    }
    QCOMPARE(ticked.size(), 3);
    for (const QString &name : std::as_const(ticked)) {
        QQuickItem *row = nullptr;
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName() == u"zoneRow"_s && child->property("text").toString() == name)
                row = child;
        }
        QVERIFY2(row, qPrintable(name));
        revealInDialog(row);
        QVERIFY(m_site->click(row));
        QTRY_VERIFY_WITH_TIMEOUT(row->property("checked").toBool(), GuiSite::WaitMs);
    }
    revealInDialog(list);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"users-zone-headings"_s).isEmpty());
    QVERIFY(accept(dialog));

    QTRY_VERIFY_WITH_TIMEOUT(users().contains(u"guard"_s), GuiSite::WaitMs);
    QStringList stored = users().value(u"guard"_s).value(u"zones_whitelist"_s).toStringList();
    for (QString &uid : stored)
        uid = QUuid::fromString(uid).toString(QUuid::WithBraces);
    stored.sort();
    QStringList officeZones;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.partUid == office)
            officeZones << zone.uid.toString(QUuid::WithBraces);
    }
    officeZones.sort();
    QCOMPARE(stored, officeZones);
    QCOMPARE(AtServer::partsOfZones(*m_site).value(u"Серверная"_s), parts.name);
}

void tst_SettingsOnSite::humanFileSize_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("text");

    QTest::addRow("nothing") << u"0"_s << u"0 Б"_s;
    QTest::addRow("below a kibibyte") << u"1023"_s << u"1023 Б"_s;
    QTest::addRow("one kibibyte") << u"1024"_s << u"1.0 КиБ"_s;
    QTest::addRow("one and a half") << u"1536"_s << u"1.5 КиБ"_s;
    QTest::addRow("rounds up to a mebibyte") << u"1024 * 1024 - 1"_s << u"1.0 МиБ"_s;
    QTest::addRow("five million") << u"5000000"_s << u"4.8 МиБ"_s;
    QTest::addRow("one gibibyte") << u"1024 * 1024 * 1024"_s << u"1.0 ГиБ"_s;
    QTest::addRow("largest unit kept") << u"Math.pow(1024, 9)"_s << u"1024.0 ЙиБ"_s;
    QTest::addRow("negative") << u"-2048"_s << u"-2.0 КиБ"_s;
    QTest::addRow("decimal below a kilobyte") << u"999, true"_s << u"999 Б"_s;
    QTest::addRow("decimal kilobyte") << u"1000, true"_s << u"1.0 Кбайт"_s;
    QTest::addRow("two decimals") << u"1536, false, 2"_s << u"1.50 КиБ"_s;
}

void tst_SettingsOnSite::humanFileSize()
{
    QFETCH(QString, arguments);
    QFETCH(QString, text);

    QCOMPARE(m_site->evaluate(u"humanFileSize(%1)"_s.arg(arguments), backupPage()).toString(),
             text);
}

// The proposed name is the connection's and this moment's; the file written is a ZIP of the
// server's SQLite databases, and the message follows the written file.
void tst_SettingsOnSite::backupWrittenToTheChosenFile()
{
    // The connection as before its first backup, where a case before made one.
    m_site->evaluate(u"ConnectionStorage.backupFolder = ''"_s);
    m_window->setProperty("page", u"backup"_s);
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.backupFolder"_s).toString(), QString());
    QObject *dialog = backupPage()->property("backupDialog").value<QObject *>();
    const qsizetype before = snacks().size();
    clickInPage(u"saveBackupItem"_s);
    QTRY_VERIFY(dialog->property("visible").toBool());
    const QString connection
            = m_site->evaluate(u"connectionsListModel.currentConnectionName"_s).toString();
    const QUrl proposed = dialog->property("selectedFile").toUrl();
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QCOMPARE(QFileInfo(proposed.toLocalFile()).absolutePath(),
             QFileInfo(downloads).absoluteFilePath());
    const QRegularExpression name(u"^%1_\\d{4}-\\d{2}-\\d{2}_\\d{6}\\.tkb2$"_s.arg(
            QRegularExpression::escape(connection)));
    QVERIFY2(name.match(proposed.fileName()).hasMatch(), qPrintable(proposed.fileName()));
    const QDateTime stamp = QDateTime::fromString(
            proposed.fileName().mid(connection.size() + 1, 17), u"yyyy-MM-dd_HHmmss"_s);
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 120);
    QVERIFY(!m_site->screenshot(u"backup-file-dialog"_s).isEmpty());

    // The proposed file accepted in the dialog's own (QML) form, as shown.
    QQuickItem *fileName = nullptr;
    QTRY_VERIFY((fileName = m_site->item(u"fileNameTextField"_s)) && fileName->isVisible());
    QCOMPARE(fileName->property("text").toString(), proposed.fileName());
    QQuickItem *save = dialogButton({u"Сохранить"_s});
    QVERIFY(save);
    QTRY_VERIFY(save->isEnabled());
    m_site->click(save);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    const QString path = proposed.toLocalFile();
    const QString folder = QFileInfo(path).absolutePath();
    m_backupFile = path;
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Резервная копия сохранена в '%1'"_s.arg(path));
    QFile archive(path);
    QVERIFY(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    QVERIFY(bytes.startsWith("PK\x03\x04"));
    QVERIFY(bytes.contains("storage.sqlite"));
    // The next chooser starts in that folder.
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.backupFolder"_s).toString(),
             QUrl::fromLocalFile(folder).toString());
    QCOMPARE(backupPage()->property("startFolder").toString(),
             QUrl::fromLocalFile(folder).toString());
}

// A restore is the controller device's updater's work, and this machine has none: the page
// says so on the restore before any file is picked, and offers no chooser. It once opened the
// chooser, said "Запущено восстановление…" for the file sent and the server's refusal at once.
// The server says the same to any client, and refuses an upload before writing anything.
void tst_SettingsOnSite::restoreSaysWhyItCannotRunBeforeAFileIsPicked()
{
    // The file that the backup case writes, written where the case runs alone.
    if (m_backupFile.isEmpty())
        TARVIK_STEP(backupWrittenToTheChosenFile());
    QVERIFY(!m_backupFile.isEmpty());
    const QString why = u"Резервную копию на этом сервере восстановить нельзя: восстановление "
                        "выполняет программа обновления контроллера, а её здесь нет"_s;
    m_window->setProperty("page", u"backup"_s);
    QTRY_VERIFY_WITH_TIMEOUT(named(u"restoreBackupItem"_s), GuiSite::WaitMs);
    QQuickItem *item = named(u"restoreBackupItem"_s);
    QTRY_COMPARE_WITH_TIMEOUT(item->property("subText").toString(), why, GuiSite::WaitMs);
    QVERIFY(!item->isEnabled());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"backup-restore-unavailable"_s).isEmpty());

    const qsizetype before = snacks().size();
    QObject *dialog = backupPage()->property("restoreDialog").value<QObject *>();
    clickInPage(u"restoreBackupItem"_s);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!dialog->property("visible").toBool());
    QVERIFY(!m_site->item(u"fileDialogListView"_s));
    QCOMPARE(snacks().size(), before);

    // At the server: the reason before a file, and the upload refused with it.
    const QVariantMap state = record(u"system_backup_restore"_s);
    QCOMPARE(state.value(u"available"_s), QVariant(false));
    QCOMPARE(state.value(u"reason"_s).toString(), why);
    QFile backup(m_backupFile);
    QVERIFY(backup.open(QIODevice::ReadOnly));
    const std::optional<QVariantMap> refused = m_site->api(
            u"POST"_s, u"system_backup_restore"_s,
            QVariantMap{{u"type"_s, u"binary_wrapper"_s},
                        {u"id"_s, QString()},
                        {u"attributes"_s, QVariantMap{{u"data"_s, backup.readAll()}}}});
    QVERIFY(refused);
    QCOMPARE(ApiTest::errorCode(*refused), u"backup_restore_failed"_s);
    QCOMPARE(ApiTest::errorTitle(*refused), why);
}

// A file chosen for a restore that is gone once it is read: the operator is told the restore
// failed, and not that it started. Only a server that can restore offers the chooser: the
// embedded server takes an updater program beside this one for the controller device's,
// and is asked again as the page opens. Nothing reaches it, so nothing is handed over.
void tst_SettingsOnSite::restoreOfAFileGoneBeforeItIsReadSaysSo()
{
    // The file that the backup case writes, written where the case runs alone.
    if (m_backupFile.isEmpty())
        TARVIK_STEP(backupWrittenToTheChosenFile());
    QVERIFY(!m_backupFile.isEmpty());
    const UpdaterBesideProgram updater;
    QVERIFY2(updater.present(), qPrintable(updater.problem()));
    m_window->setProperty("page", u"radio"_s);
    m_window->setProperty("page", u"backup"_s);
    QTRY_VERIFY_WITH_TIMEOUT(settingsRestoreOffered(), GuiSite::WaitMs);
    const QString gone = QFileInfo(m_backupFile).absolutePath() + u"/gone.tkb2"_s;
    {
        QFile file(gone);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("PK gone") == 7);
    }
    const qsizetype before = snacks().size();
    QQuickItem *open = chooseRestoreFile(u"gone.tkb2"_s);
    QVERIFY(open);
    QVERIFY(QFile::remove(gone));
    m_site->click(open);
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Не удалось произвести восстановление"_s);
    // Where the server itself refused the file, its report comes with the answer told here.
    QVERIFY(m_site->waitForFrame());
    QVERIFY(closeAnyReport());
    QVERIFY(!m_site->screenshot(u"backup-restore-unreadable-file"_s).isEmpty());
    QCOMPARE(snacks().size(), before + 1);
}

// The automatic backups of a configurator service: nothing saved before its settings came,
// the list newest first with its sizes, the settings saved, and a download offered to open
// only when it is a backup archive in the download folder.
void tst_SettingsOnSite::automaticBackups()
{
    m_window->setProperty("page", u"backup"_s);
    ConfiguratorPeer peer(u"admin"_s, u"pw"_s);
    QVERIFY(peer.start());
    peer.script("GET", u"/api/ru_RU/autobackups"_s, {404, {}, {}});
    QNetworkAccessManager network;
    ConfiguratorConnection configurator(&network, QUrl(), u"admin"_s, u"pw"_s, u"ru_RU"_s);
    configurator.setAddress(QUrl(u"http://127.0.0.2:%1"_s.arg(peer.port())));
    backupPage()->setProperty("configurator", QVariant::fromValue<QObject *>(&configurator));
    QTRY_VERIFY_WITH_TIMEOUT(peer.lines().contains(u"GET /api/ru_RU/autobackups"_s), GuiSite::WaitMs);
    QTRY_VERIFY(configurator.available());
    QVERIFY(!backupPage()->property("autobackupsVisible").toBool());
    QQuickItem *manual = named(u"manualBackupCard"_s);
    QCOMPARE(manual->width(), backupPage()->width());
    QMetaObject::invokeMethod(backupPage(), "onSave");
    const qsizetype linesBefore = peer.lines().size();

    peer.unscript("GET", u"/api/ru_RU/autobackups"_s);
    peer.setDocument(u"/api/ru_RU/autobackups"_s,
                     R"({"backups":[{"name":"A.tkb2","created":"2026-12-01T03:00:00","size":1536},
                                    {"name":"B.tkb2","created":"2026-12-02T03:00:00","size":5000000}],
                         "settings":{"enabled":true,"interval_days":3,"limit_mb":250,"backup_time":"03:30:00"}})");
    QMetaObject::invokeMethod(backupPage(), "refresh");
    QTRY_VERIFY_WITH_TIMEOUT(backupPage()->property("autobackupsVisible").toBool(), GuiSite::WaitMs);
    QVERIFY(peer.lines().size() > linesBefore);
    // The placeholders of the hidden card were never sent over the device's settings.
    QVERIFY(!peer.lines().contains(u"POST /autobackup_settings"_s));
    QQuickItem *a = nullptr;
    QQuickItem *b = nullptr;
    QTRY_VERIFY((a = named(u"autobackupRow A.tkb2"_s)) && (b = named(u"autobackupRow B.tkb2"_s)));
    // The newest first, once the list has placed its rows.
    QTRY_VERIFY(b->mapToScene(QPointF()).y() < a->mapToScene(QPointF()).y());
    QCOMPARE(a->property("valueText").toString(), u"1.5 КиБ"_s);
    QCOMPARE(b->property("valueText").toString(), u"4.8 МиБ"_s);
    QCOMPARE(a->property("subText").toString(), u"Время создания: 2026-12-01 03:00:00"_s);
    QTRY_COMPARE(manual->height(), named(u"autobackupSettingsCard"_s)->height());
    QCOMPARE(named(u"autobackupInterval"_s)->property("value").toInt(), 3);
    QCOMPARE(named(u"autobackupLimit"_s)->property("value").toInt(), 250);
    QCOMPARE(named(u"autobackupTime"_s)->property("text").toString(), u"03:30:00"_s);
    QVERIFY(named(u"autobackupEnabled"_s)->property("checked").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"backup-restore-settings"_s).isEmpty());

    // Saved: the edited interval with the rest as received.
    peer.script("POST", u"/autobackup_settings"_s, {200, {}, {}});
    QVERIFY(typeInto(named(u"autobackupInterval"_s), u"7"_s));
    QTRY_COMPARE(named(u"autobackupInterval"_s)->property("value").toInt(), 7);
    qsizetype before = snacks().size();
    QMetaObject::invokeMethod(backupPage(), "onSave");
    QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before + 1, GuiSite::WaitMs);
    QCOMPARE(snacks().last(), u"Настройки автоматических резервных копий сохранены"_s);
    QByteArray body;
    for (const ConfiguratorPeer::Request &request : peer.requests) {
        if (request.path == u"/autobackup_settings"_s)
            body = request.body;
    }
    const QVariantMap sent = QJsonDocument::fromJson(body).toVariant().toMap();
    QCOMPARE(sent.value(u"interval_days"_s).toInt(), 7);
    QCOMPARE(sent.value(u"limit_mb"_s).toInt(), 250);
    QCOMPARE(sent.value(u"backup_time"_s).toString(), u"03:30:00"_s);
    QCOMPARE(sent.value(u"enabled"_s).toBool(), true);

    // Downloads: a backup archive may be opened, a file of another kind may not.
    struct Download
    {
        QByteArray disposition;
        QString file;
        bool openable;
    };
    const QList<Download> downloads{{"attachment; filename=\"B.tkb2\"", u"B.tkb2"_s, true},
                                    {"attachment; filename=\"run.sh\"", u"run.sh"_s, false}};
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    for (const Download &download : downloads) {
        peer.script("GET", u"/autobackup"_s,
                    {200, "backup bytes", {{"Content-Disposition", download.disposition}}});
        before = snacks().size();
        clickInPage(u"autobackupRow B.tkb2"_s, u"autobackupMenuButton"_s);
        QObject *menu = backupPage()->property("backupMenu").value<QObject *>();
        QTRY_VERIFY(menu->property("opened").toBool());
        m_site->click(m_site->item(u"downloadAutobackupEntry"_s));
        QTRY_COMPARE_WITH_TIMEOUT(snacks().size(), before + 1, GuiSite::WaitMs);
        const QString path = QDir(folder).absoluteFilePath(download.file);
        QCOMPARE(snacks().last(), u"Резервная копия загружена в '%1'"_s.arg(path));
        QCOMPARE(snackButtons().last(), download.openable ? u"Открыть"_s : QString());
        QVERIFY(QFile::exists(path));
        if (download.openable) {
            QMetaObject::invokeMethod(m_window->property("snackbar").value<QObject *>(),
                                      "runLastButton");
            QTRY_COMPARE(m_site->openedFiles().value(0), QUrl::fromLocalFile(path).toString());
        }
    }
    backupPage()->setProperty("configurator", QVariant::fromValue<QObject *>(nullptr));
}

// The gateway's dialog open on station A while station B saves the settings: A edits one
// field by keys; B changes another field of the same gateway (which A's dialog shows before A
// accepts, and A's save keeps), or the same one (A is told, naming the field, and A's value is
// stored). Every effect is read back from the server.
void tst_SettingsOnSite::gatewayDialogBesideAnotherStation_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QByteArray>("dialogName");
    // The field A types into, its key in the server's row and the number typed.
    QTest::addColumn<QString>("fieldHere");
    QTest::addColumn<QString>("keyHere");
    QTest::addColumn<int>("typed");
    // The field B changes in the other case, its key, and B's value there.
    QTest::addColumn<QString>("fieldThere");
    QTest::addColumn<QString>("keyThere");
    QTest::addColumn<int>("otherValue");
    // B's value for A's field in the same case, and that field's label.
    QTest::addColumn<int>("clashValue");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("sameField");
    const auto rows = [](const char *name, const QString &transport, const QByteArray &dialog,
                         const QString &fieldHere, const QString &keyHere, int typed,
                         const QString &fieldThere, const QString &keyThere, int otherValue,
                         int clashValue, const QString &label) {
        for (const bool same : {false, true}) {
            QTest::addRow("%s, %s", name, same ? "the same field" : "another field")
                    << transport << dialog << fieldHere << keyHere << typed << fieldThere << keyThere
                    << otherValue << clashValue << label << same;
        }
    };
    rows("MRF", u"mrf"_s, "mrfDialog", u"mrfPan"_s, u"pan"_s, 4321, u"mrfChannel"_s, u"channel"_s, 21,
         1234, u"PAN"_s);
    rows("LoRa", u"lora"_s, "loraDialog", u"loraAddress"_s, u"address"_s, 4321, u"loraPower"_s,
         u"power"_s, 17, 1234, u"Адрес"_s);
    rows("RS485", u"rs485"_s, "rs485Dialog", u"rs485Speed"_s, u"speed"_s, 19200,
         u"rs485ReplyWaitTime"_s, u"reply_wait_time"_s, 120, 38400, u"Скорость, baud"_s);
}

void tst_SettingsOnSite::gatewayDialogBesideAnotherStation()
{
    QFETCH(QString, transport);
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, fieldHere);
    QFETCH(QString, keyHere);
    QFETCH(int, typed);
    QFETCH(QString, fieldThere);
    QFETCH(QString, keyThere);
    QFETCH(int, otherValue);
    QFETCH(int, clashValue);
    QFETCH(QString, label);
    QFETCH(bool, sameField);

    m_window->setProperty("page", u"radio"_s);
    // A case that failed may have left its dialog open over the page.
    for (const char *name : {"mrfDialog", "loraDialog", "rs485Dialog"}) {
        QObject *open = dialog(name);
        if (open->property("visible").toBool())
            QMetaObject::invokeMethod(open, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!open->property("visible").toBool(), GuiSite::WaitMs);
    }
    const int gateway = addThroughPage(transport);
    QVERIFY(gateway >= 0);
    const QVariantMap before = rows(transport).value(gateway).toMap();
    QVERIFY(before.value(keyHere).toInt() != typed && before.value(keyThere).toInt() != otherValue);
    QObject *dialog = this->dialog(dialogName.constData());
    QVERIFY(openRow(transport, gateway, dialog));
    QObject *merge = content(dialog)->property("merge").value<QObject *>();
    QVERIFY(merge);
    QTRY_VERIFY(merge->property("begun").toBool());
    QVariant edited;
    QVERIFY(QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)));
    QVERIFY2(!edited.toBool(), "the dialog counts the fields it opened with as edited");

    QVERIFY(typeInto(findIn(content(dialog), fieldHere), QString::number(typed)));
    QTRY_COMPARE(findIn(content(dialog), fieldHere)->property("value").toInt(), typed);
    const qsizetype told = snacks().size();
    QVERIFY(otherStationSaves([&](QVariantMap &attributes) {
        QVariantList list = attributes.value(transport).toList();
        QVariantMap row = list.value(gateway).toMap();
        if (sameField)
            row.insert(keyHere, clashValue);
        else
            row.insert(keyThere, otherValue);
        list[gateway] = row;
        attributes.insert(transport, list);
        // The single radio of older clients stands for the first MRF row: left out, it
        // cannot say otherwise than the list.
        attributes.remove(u"radio"_s);
    }));
    QTRY_COMPARE_WITH_TIMEOUT(rows(transport).value(gateway).toMap().value(sameField ? keyHere : keyThere).toInt(),
                              sameField ? clashValue : otherValue, GuiSite::WaitMs);
    if (sameField) {
        QTRY_VERIFY_WITH_TIMEOUT(tellsOfClash(snacks().mid(told)), GuiSite::WaitMs);
        const QString notice = snacks().mid(told).join(u" | "_s);
        QVERIFY2(notice.contains(u"(%1)"_s.arg(label)), qPrintable(notice));
        // Still A's value: the edit stays over B's.
        QCOMPARE(findIn(content(dialog), fieldHere)->property("value").toInt(), typed);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(findIn(content(dialog), fieldThere)->property("value").toInt(),
                                  otherValue, GuiSite::WaitMs);
        QCOMPARE(findIn(content(dialog), fieldHere)->property("value").toInt(), typed);
        // And each field of the gateway alone, as the dialog's merge holds the server's row.
        const QStringList faults = EachField::takeEachField(
                *m_site, merge, [&](const QString &path, const QVariant &value) {
                    const std::pair<QString, QVariant> other = otherGatewayValue(transport, path, value);
                    if (other.first.isEmpty()) {
                        qWarning().noquote() << "no other value known for" << path;
                        return false;
                    }
                    return otherStationSaves([&](QVariantMap &attributes) {
                        QVariantList list = attributes.value(transport).toList();
                        QVariantMap row = list.value(gateway).toMap();
                        row.insert(other.first, other.second);
                        list[gateway] = row;
                        attributes.insert(transport, list);
                        attributes.remove(u"radio"_s);
                    });
                });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QCOMPARE(findIn(content(dialog), fieldHere)->property("value").toInt(), typed);
        QVERIFY(!tellsOfClash(snacks().mid(told)));
    }
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"radio-%1-beside-another-station%2"_s.arg(transport, sameField ? u"-clash"_s : QString()))
                     .isEmpty());
    // The row as station B left it, which A's accept is to keep but for A's field.
    const QVariantMap held = rows(transport).value(gateway).toMap();
    QVERIFY(accept(dialog));
    QTRY_COMPARE_WITH_TIMEOUT(rows(transport).value(gateway).toMap().value(keyHere).toInt(), typed,
                              GuiSite::WaitMs);
    const QVariantMap after = rows(transport).value(gateway).toMap();
    if (sameField)
        QCOMPARE(after.value(keyThere), before.value(keyThere));
    QCOMPARE(after.keys(), held.keys());
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it.key() != keyHere)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(u"%1: %2 stored, station B left %3"_s.arg(it.key(), after.value(it.key()).toString(),
                                                                       it.value().toString())));
    }
}

// The PWM table on the settings screen while station B saves the settings: A types one byte;
// B changes another byte (A's table shows it before saving, and A's save keeps it) or the
// same one (A is told, naming the byte, and A's byte is stored).
void tst_SettingsOnSite::pwmTableBesideAnotherStation_data()
{
    QTest::addColumn<bool>("sameField");
    QTest::addRow("another byte") << false;
    QTest::addRow("the same byte") << true;
}

void tst_SettingsOnSite::pwmTableBesideAnotherStation()
{
    QFETCH(bool, sameField);
    QQuickItem *page = pwmScreenPage();
    QVERIFY(page);
    const QVariantMap stored = settings().value(u"pwm"_s).toMap();
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor80Power"_s), stored.value(u"80"_s).toInt());
    QVERIFY(!page->property("hasUnsavedEdits").toBool());
    const int typed = stored.value(u"80"_s).toInt() == 200 ? 201 : 200;
    const int other = stored.value(u"40"_s).toInt() == 90 ? 91 : 90;
    const int clash = typed == 150 ? 151 : 150;
    QVERIFY(::typeInto(*m_site, findIn(page, u"pwm byteFor80Power"_s), QString::number(typed)));
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor80Power"_s), typed);
    QVERIFY(page->property("hasUnsavedEdits").toBool());
    // The record of the settings beside the table, which A's save is to leave as B made it.
    const int mrfRows = int(rows(u"mrf"_s).size());

    const qsizetype told = snacks().size();
    QVERIFY(otherStationSaves([&](QVariantMap &attributes) {
        QVariantMap pwm = attributes.value(u"pwm"_s).toMap();
        if (sameField)
            pwm.insert(u"80"_s, clash);
        else
            pwm.insert(u"40"_s, other);
        attributes.insert(u"pwm"_s, pwm);
        QVariantList mrf = attributes.value(u"mrf"_s).toList();
        mrf.append(QVariantMap{{u"pan"_s, 77}, {u"address"_s, 77}, {u"channel"_s, 17}});
        attributes.insert(u"mrf"_s, mrf);
        attributes.remove(u"radio"_s);
    }));
    QTRY_COMPARE_WITH_TIMEOUT(int(rows(u"mrf"_s).size()), mrfRows + 1, GuiSite::WaitMs);
    if (sameField) {
        QTRY_VERIFY_WITH_TIMEOUT(tellsOfClash(snacks().mid(told)), GuiSite::WaitMs);
        const QString notice = snacks().mid(told).join(u" | "_s);
        QVERIFY2(notice.contains(u"(Байт для яркости 80%)"_s), qPrintable(notice));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(fieldValue(page, u"pwm byteFor40Power"_s), other, GuiSite::WaitMs);
        // And each entry of the table alone, as the page's merge holds the server's table.
        static const QRegularExpression step(u"^byteFor(\\d+)Power$"_s);
        const QStringList faults = EachField::takeEachField(
                *m_site, page->property("merge").value<QObject *>(), [&](const QString &path, const QVariant &value) {
                    const QRegularExpressionMatch match = step.match(path);
                    if (!match.hasMatch()) {
                        qWarning().noquote() << "no table entry" << path;
                        return false;
                    }
                    return otherStationSaves([&](QVariantMap &attributes) {
                        QVariantMap pwm = attributes.value(u"pwm"_s).toMap();
                        pwm.insert(match.captured(1), (value.toInt() + 1) % 256);
                        attributes.insert(u"pwm"_s, pwm);
                        attributes.remove(u"radio"_s);
                    });
                });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QVERIFY(!tellsOfClash(snacks().mid(told)));
    }
    // B's publication replaced the screen's copy of the settings: the typed byte stays.
    QCOMPARE(fieldValue(page, u"pwm byteFor80Power"_s), typed);
    QVERIFY(page->property("hasUnsavedEdits").toBool());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(sameField ? u"pwm-beside-another-station-clash"_s
                                          : u"pwm-beside-another-station"_s).isEmpty());

    // The table as station B left it, which A's save is to keep but for A's byte.
    const QVariantMap held = settings().value(u"pwm"_s).toMap();
    QCOMPARE(held.size(), 6);
    const qsizetype beforeSave = snacks().size();
    QVERIFY(m_site->click(m_site->item(u"settingsSaveButton"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(storedByte(u"80"_s), typed, GuiSite::WaitMs);
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(beforeSave).contains(u"Сохранено"_s); }, GuiSite::WaitMs));
    QCOMPARE(tellsOfClash(snacks().mid(beforeSave)), sameField);
    const QVariantMap after = settings().value(u"pwm"_s).toMap();
    QCOMPARE(after.value(u"40"_s).toInt(), sameField ? stored.value(u"40"_s).toInt() : held.value(u"40"_s).toInt());
    QCOMPARE(after.keys(), held.keys());
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it.key() != u"80"_s)
            QVERIFY2(after.value(it.key()) == it.value(),
                     qPrintable(u"byte %1: %2 stored, station B left %3"_s.arg(
                             it.key(), after.value(it.key()).toString(), it.value().toString())));
    }
    // B's gateway, which A's save must not write away.
    QCOMPARE(int(rows(u"mrf"_s).size()), mrfRows + 1);
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

// A byte typed into the PWM table on the settings screen, then another tab chosen: opening
// alone asks nothing; with the edit the screen asks first, staying keeps the edit and the
// server's byte, saving stores it before the other tab shows.
void tst_SettingsOnSite::pwmTableLeftWithEditsAsks()
{
    QQuickItem *page = pwmScreenPage();
    QVERIFY(page);
    QVERIFY(clickTab(1, false));
    QVERIFY(clickTab(0, false));
    QVERIFY(page = pwmScreenPage());
    const int held = storedByte(u"60"_s);
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor60Power"_s), held);
    const int typed = held == 120 ? 121 : 120;
    QVERIFY(::typeInto(*m_site, findIn(page, u"pwm byteFor60Power"_s), QString::number(typed)));
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor60Power"_s), typed);

    QVERIFY(clickTab(1, true));
    QCOMPARE(leaveQuestion()->property("text").toString(),
             u"Изменения на странице «Таблица ШИМ» не сохранены. Сохранить их?"_s);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"pwm-unsaved-question"_s).isEmpty());
    QVERIFY(answerQuestion("stayButton"));
    QCOMPARE(settingsScreen()->property("currentIndex").toInt(), 0);
    QCOMPARE(fieldValue(page, u"pwm byteFor60Power"_s), typed);
    QCOMPARE(storedByte(u"60"_s), held);

    QVERIFY(clickTab(1, true));
    QVERIFY(answerQuestion("saveButton"));
    QTRY_COMPARE_WITH_TIMEOUT(storedByte(u"60"_s), typed, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(settingsScreen()->property("currentIndex").toInt(), 1, GuiSite::WaitMs);
}

// The PWM table saved from the settings screen while the server's store refuses the write:
// the refusal is named with the server's reason, "Сохранено" is not said, the byte typed stays
// as an edit. Once the store takes writes again the same save is told only once the server
// holds the byte.
void tst_SettingsOnSite::pwmSaveToldByTheServersAnswer()
{
    QQuickItem *page = pwmScreenPage();
    QVERIFY(page);
    const int held = storedByte(u"20"_s);
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor20Power"_s), held);
    const int typed = held == 33 ? 34 : 33;
    QVERIFY(::typeInto(*m_site, findIn(page, u"pwm byteFor20Power"_s), QString::number(typed)));
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor20Power"_s), typed);
    QTRY_VERIFY_WITH_TIMEOUT(page->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    // Station B stores another byte there meanwhile: the save goes over B's change, and says
    // so only once the server took it.
    const int elsewhere = typed == 35 ? 36 : 35;
    const qsizetype beforeB = snacks().size();
    QVERIFY(otherStationSaves([&](QVariantMap &attributes) {
        QVariantMap pwm = attributes.value(u"pwm"_s).toMap();
        pwm.insert(u"20"_s, elsewhere);
        attributes.insert(u"pwm"_s, pwm);
        attributes.remove(u"radio"_s);
    }));
    QVERIFY(QTest::qWaitFor([&] { return tellsOfClash(snacks().mid(beforeB)); }, GuiSite::WaitMs));

    const SqliteFile store = serverStore();
    QVERIFY(refuseSettingsWrites(store));
    auto dropped = qScopeGuard([&] { store.exec(u"DROP TRIGGER IF EXISTS refuse_settings"_s); });
    qsizetype before = snacks().size();
    QVERIFY(m_site->click(m_site->item(u"settingsSaveButton"_s)));
    const QString refusal = u"Не сохранено: Не удалось сохранить изменения"_s;
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(before).contains(refusal); }, GuiSite::WaitMs));
    TARVIK_STEP(closeCentralReport(*m_site, reasonOf(refusal)));
    QVERIFY2(!snacks().mid(before).contains(u"Сохранено"_s), qPrintable(snacks().mid(before).join(u" | ")));
    QVERIFY2(!toldSavedOver(before), qPrintable(snacks().mid(before).join(u" | ")));
    QCOMPARE(storedByte(u"20"_s), elsewhere);
    QCOMPARE(fieldValue(page, u"pwm byteFor20Power"_s), typed);
    QVERIFY(page->property("hasUnsavedEdits").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"pwm-save-refused"_s).isEmpty());

    // The store takes writes again: the same edit saved, and told once the server holds it.
    dropped.dismiss();
    QVERIFY(store.exec(u"DROP TRIGGER refuse_settings"_s));
    before = snacks().size();
    QVERIFY(m_site->click(m_site->item(u"settingsSaveButton"_s)));
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(before).contains(u"Сохранено"_s); }, GuiSite::WaitMs));
    QCOMPARE(storedByte(u"20"_s), typed);
    QVERIFY2(QTest::qWaitFor([&] { return toldSavedOver(before); }, GuiSite::WaitMs),
             qPrintable(snacks().mid(before).join(u" | ")));
    QVERIFY(!snacks().mid(before).contains(refusal));
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    QCOMPARE(fieldValue(page, u"pwm byteFor20Power"_s), typed);
}

// A gateway's dialog accepted while the server's store refuses the write: the refusal is
// named, "Сохранено" is not said, and the dialog opens again with the field typed kept as an
// edit; accepted again once the store takes writes, "Сохранено" follows the server's row.
void tst_SettingsOnSite::gatewayChangeToldByTheServersAnswer()
{
    m_window->setProperty("page", u"radio"_s);
    int bus = int(rows(u"rs485"_s).size()) - 1;
    if (bus < 0)
        bus = addThroughPage(u"rs485"_s);
    QVERIFY(bus >= 0);
    const int held = rows(u"rs485"_s).value(bus).toMap().value(u"address"_s).toInt();
    const int typed = held == 41 ? 42 : 41;
    QObject *rs485 = dialog("rs485Dialog");
    QVERIFY(openRow(u"rs485"_s, bus, rs485));
    QVERIFY(typeInto(findIn(content(rs485), u"rs485Address"_s), QString::number(typed)));
    QTRY_VERIFY(positive(rs485)->isEnabled());
    // Station B stores another address there meanwhile: a save over B's change says so only
    // once the server took it, never with the refusal.
    const int elsewhere = typed == 43 ? 44 : 43;
    const qsizetype beforeB = snacks().size();
    QVERIFY(otherStationSaves([&](QVariantMap &attributes) {
        QVariantList buses = attributes.value(u"rs485"_s).toList();
        QVariantMap row = buses.value(bus).toMap();
        row.insert(u"address"_s, elsewhere);
        buses[bus] = row;
        attributes.insert(u"rs485"_s, buses);
        attributes.remove(u"radio"_s);
    }));
    QVERIFY(QTest::qWaitFor([&] { return tellsOfClash(snacks().mid(beforeB)); }, GuiSite::WaitMs));

    const SqliteFile store = serverStore();
    QVERIFY(refuseSettingsWrites(store));
    auto dropped = qScopeGuard([&] { store.exec(u"DROP TRIGGER IF EXISTS refuse_settings"_s); });
    qsizetype before = snacks().size();
    // The dialog closes and, refused, opens again at once: the refusal is what to wait for.
    QVERIFY(m_site->click(positive(rs485)));
    const QString refusal = u"Не сохранено: Не удалось сохранить изменения"_s;
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(before).contains(refusal); }, GuiSite::WaitMs));
    TARVIK_STEP(closeCentralReport(*m_site, reasonOf(refusal)));
    QVERIFY(!snacks().mid(before).contains(u"Сохранено"_s));
    QVERIFY2(!toldSavedOver(before), qPrintable(snacks().mid(before).join(u" | "_s)));
    QCOMPARE(rows(u"rs485"_s).value(bus).toMap().value(u"address"_s).toInt(), elsewhere);
    // The dialog again, the address typed kept and counted as an edit.
    QVERIFY(QTest::qWaitFor([&] { return rs485->property("opened").toBool() && content(rs485); },
                            GuiSite::WaitMs));
    QQuickItem *form = content(rs485);
    QTRY_COMPARE_WITH_TIMEOUT(findIn(form, u"rs485Address"_s)->property("value").toInt(), typed,
                              GuiSite::WaitMs);
    QObject *merge = form->property("merge").value<QObject *>();
    QVERIFY(merge);
    QVariant edited;
    QVERIFY(QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)));
    QVERIFY(edited.toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"gateway-change-refused"_s).isEmpty());

    dropped.dismiss();
    QVERIFY(store.exec(u"DROP TRIGGER refuse_settings"_s));
    before = snacks().size();
    QVERIFY(accept(rs485));
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(before).contains(u"Сохранено"_s); }, GuiSite::WaitMs));
    QCOMPARE(rows(u"rs485"_s).value(bus).toMap().value(u"address"_s).toInt(), typed);
    QVERIFY(!snacks().mid(before).contains(refusal));
}

namespace {

// The rows of a gateway dialog's case: each kind of gateway (the dialog, the field typed into
// and its key, the value typed) with the field that tells two gateways of the kind apart (its
// key, its values `marks` gives for the kind, in the order MRF, LoRa, RS485, and the row's text
// of it), by each event.
void gatewayDialogRows(const std::array<QList<int>, 3> &marks, std::initializer_list<const char *> events)
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QByteArray>("dialogName");
    QTest::addColumn<QString>("fieldHere");
    QTest::addColumn<QString>("keyHere");
    QTest::addColumn<int>("typed");
    QTest::addColumn<QString>("markKey");
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<QString>("markText");
    QTest::addColumn<QString>("event");
    struct Transport
    {
        const char *name;
        QString transport;
        QByteArray dialog;
        QString fieldHere;
        QString keyHere;
        int typed;
        QString markKey;
        QString markText;
    };
    const Transport transports[] = {
        {"MRF", u"mrf"_s, "mrfDialog", u"mrfPan"_s, u"pan"_s, 4321, u"channel"_s, u"Канал: %1,"_s},
        {"LoRa", u"lora"_s, "loraDialog", u"loraAddress"_s, u"address"_s, 4321, u"power"_s, u"Мощность: %1 dBm"_s},
        {"RS485", u"rs485"_s, "rs485Dialog", u"rs485Speed"_s, u"speed"_s, 19200, u"reply_wait_time"_s,
         u"Ожидание: %1 мс"_s},
    };
    for (std::size_t kind = 0; kind < std::size(transports); ++kind) {
        const Transport &t = transports[kind];
        for (const char *event : events) {
            QTest::addRow("%s, %s", t.name, event)
                    << t.transport << t.dialog << t.fieldHere << t.keyHere << t.typed << t.markKey
                    << marks.at(kind) << t.markText << QString::fromLatin1(event);
        }
    }
}

} // namespace

// Three gateways of a transport, told apart by one field (the mark); station A opens the middle
// one's dialog and types into another field; station B meanwhile saves the list with the one
// before removed, one added before it, the two swapped, or the one edited removed. A's OK writes
// the typed value onto the gateway the dialog was opened on, wherever it stands now, and onto
// no other; with that gateway gone nothing is written and A is told.
void tst_SettingsOnSite::gatewayDialogEditsTheGatewayItWasOpenedOn_data()
{
    // Four gateways of each kind, so that one stands before the case's and one after it.
    gatewayDialogRows({QList<int>{12, 13, 14, 15}, QList<int>{11, 12, 13, 14}, QList<int>{61, 62, 63, 64}},
                      {"the one before removed", "one added before it", "swapped with the one before",
                       "itself removed"});
}

void tst_SettingsOnSite::gatewayDialogEditsTheGatewayItWasOpenedOn()
{
    QFETCH(QString, transport);
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, fieldHere);
    QFETCH(QString, keyHere);
    QFETCH(int, typed);
    QFETCH(QString, markKey);
    QFETCH(QList<int>, marks);
    QFETCH(QString, markText);
    QFETCH(QString, event);

    m_window->setProperty("page", u"radio"_s);
    QObject *dialog = this->dialog(dialogName.constData());
    if (dialog->property("visible").toBool())
        QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    const int first = int(rows(transport).size());
    const auto restore = qScopeGuard([&] {
        if (dialog->property("visible").toBool())
            QMetaObject::invokeMethod(dialog, "close");
        otherStationSaves([&](QVariantMap &attributes) {
            attributes.insert(transport, attributes.value(transport).toList().mid(0, first));
            attributes.remove(u"radio"_s);
        });
    });
    for (int added = 0; added < 3; ++added)
        QVERIFY(addThroughPage(transport) == first + added);
    // The page's rows from `first` on as the list's marks say; false when they do not show so.
    const auto pageShows = [&](const QVariantList &list) {
        return radioRowsShow(transport, first, list, markKey, markText);
    };
    QVariantList marked;
    QVERIFY(otherStationSaves([&](QVariantMap &attributes) {
        QVariantList list = attributes.value(transport).toList();
        for (int at = 0; at < 3; ++at) {
            QVariantMap row = list.value(first + at).toMap();
            row.insert(markKey, marks.at(at));
            list[first + at] = row;
        }
        attributes.insert(transport, list);
        attributes.remove(u"radio"_s);
        marked = list;
    }));
    QVERIFY(pageShows(marked));
    QVERIFY(marked.value(first + 1).toMap().value(keyHere).toInt() != typed);

    QVERIFY(openRow(transport, first + 1, dialog));
    QObject *merge = content(dialog)->property("merge").value<QObject *>();
    QVERIFY(merge);
    QTRY_VERIFY(merge->property("begun").toBool());
    QVERIFY(typeInto(findIn(content(dialog), fieldHere), QString::number(typed)));
    QTRY_COMPARE(findIn(content(dialog), fieldHere)->property("value").toInt(), typed);

    QVariantList changed = marked;
    if (event == u"the one before removed") {
        changed.removeAt(first);
    } else if (event == u"one added before it") {
        QVariantMap row = changed.value(first).toMap();
        row.insert(markKey, marks.at(3));
        changed.insert(first, row);
    } else if (event == u"swapped with the one before") {
        changed.swapItemsAt(first, first + 1);
    } else {
        changed.removeAt(first + 1);
    }
    QVERIFY(otherStationSaves([&](QVariantMap &attributes) {
        attributes.insert(transport, changed);
        attributes.remove(u"radio"_s);
    }));
    QVERIFY(pageShows(changed));
    QVERIFY(dialog->property("visible").toBool());
    // The title names the gateway's place in the list as it stands now.
    int place = -1;
    for (qsizetype at = 0; at < changed.size(); ++at) {
        if (changed.at(at).toMap().value(markKey).toInt() == marks.at(1))
            place = int(at);
    }
    if (place >= 0)
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("title").toString().endsWith(u"[%1]"_s.arg(place)), GuiSite::WaitMs);
    if (event == u"swapped with the one before") {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"radio-%1-dialog-after-a-swap-elsewhere"_s.arg(transport)).isEmpty());
    }

    // What the server is to hold: B's list with the typed value on the gateway opened, found by
    // its mark, and nothing else changed.
    QVariantList expected = changed;
    for (QVariant &entry : expected) {
        QVariantMap row = entry.toMap();
        if (row.value(markKey).toInt() == marks.at(1)) {
            row.insert(keyHere, typed);
            entry = row;
        }
    }
    // The form, and its merge with it, go with the dialog's closing.
    const QString subject = merge->property("subject").toString();
    const qsizetype told = snacks().size();
    if (expected == changed) {
        // The dialog stays with the edit, and says why nothing was stored.
        QVERIFY(m_site->click(positive(dialog)));
        QTRY_VERIFY_WITH_TIMEOUT(snacks().size() > told, GuiSite::WaitMs);
        QCOMPARE(snacks().mid(told).last(), u"%1 больше нет на сервере: изменения не сохранены"_s.arg(subject));
        QCOMPARE(refusalOf(dialog), u"Не сохранено: %1 больше нет на сервере"_s.arg(subject));
        QCOMPARE(findIn(content(dialog), fieldHere)->property("value").toInt(), typed);
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(rows(transport), changed);
        return;
    }
    QVERIFY(accept(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(snacks().mid(told).contains(u"Сохранено"_s), GuiSite::WaitMs);
    const QVariantList held = rows(transport);
    QCOMPARE(held.size(), expected.size());
    for (qsizetype at = 0; at < held.size(); ++at)
        QVERIFY2(held.at(at) == expected.at(at),
                 qPrintable(u"row %1: %2 held, %3 expected"_s.arg(at)
                                    .arg(QString::fromUtf8(QJsonDocument::fromVariant(held.at(at)).toJson(QJsonDocument::Compact)),
                                         QString::fromUtf8(QJsonDocument::fromVariant(expected.at(at)).toJson(QJsonDocument::Compact)))));
}

// A gateway's dialog open on station A, a field typed, through each event of a record editor:
// station B saves another gateway of the same list (the dialog keeps the edit; OK writes that
// field alone onto its own gateway); B removes the gateway (the dialog says it is gone and keeps
// the edit; OK stores nothing, and the gateway is not made anew nor another written); the
// server's store refusing the save (the edit stays, the dialog says it was not saved, the
// server holds what it held, and OK saves it once the store writes again); the connection lost
// as the server stops, with nothing sent or with the save in flight (the edit stays, a save
// in flight is said not saved; the server, started again, has moved the list's rows among its
// own gateways, which the dialog says as for a removal). Two gateways of the case's own, told
// apart by one field (the mark), at the end of the transport's list.
void tst_SettingsOnSite::gatewayDialogThroughEvent_data()
{
    // The case's gateway, the other one, and the other one as B saves it.
    gatewayDialogRows({QList<int>{22, 23, 24}, QList<int>{21, 22, 23}, QList<int>{71, 72, 73}},
                      {"another gateway saved there", "removed there", "connection lost and back",
                       "save refused", "connection lost with the save in flight"});
}

void tst_SettingsOnSite::gatewayDialogThroughEvent()
{
    QFETCH(QString, transport);
    QFETCH(QByteArray, dialogName);
    QFETCH(QString, fieldHere);
    QFETCH(QString, keyHere);
    QFETCH(int, typed);
    QFETCH(QString, markKey);
    QFETCH(QList<int>, marks);
    QFETCH(QString, markText);
    QFETCH(QString, event);

    m_window->setProperty("page", u"radio"_s);
    for (const char *name : {"mrfDialog", "loraDialog", "rs485Dialog"}) {
        QObject *open = dialog(name);
        if (open->property("visible").toBool())
            QMetaObject::invokeMethod(open, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!open->property("visible").toBool(), GuiSite::WaitMs);
    }
    QObject *dialog = this->dialog(dialogName.constData());
    const int own = int(rows(transport).size());
    // The transport's list as the case found it, whatever the case left.
    const auto restore = qScopeGuard([&] {
        if (dialog->property("visible").toBool())
            QMetaObject::invokeMethod(dialog, "close");
        m_site->waitConnected();
        otherStationSaves([&](QVariantMap &attributes) {
            attributes.insert(transport, attributes.value(transport).toList().mid(0, own));
            attributes.remove(u"radio"_s);
        });
    });
    QCOMPARE(addThroughPage(transport), own);
    QCOMPARE(addThroughPage(transport), own + 1);
    // The page's rows from the case's own on as the list's marks say.
    const auto pageShows = [&](const QVariantList &list) {
        const bool shown = radioRowsShow(transport, own, list, markKey, markText);
        if (!shown) {
            QStringList texts;
            for (qsizetype at = 0; at <= list.size(); ++at) {
                QQuickItem *row = named(u"radioRow %1 %2"_s.arg(transport).arg(at));
                texts << (row ? row->property("subText").toString() : u"no row"_s);
            }
            qWarning().noquote() << "The page shows" << texts.join(u" | "_s) << "for"
                                 << QJsonDocument::fromVariant(list).toJson(QJsonDocument::Compact)
                                 << "; the server holds"
                                 << QJsonDocument::fromVariant(rows(transport)).toJson(QJsonDocument::Compact);
        }
        return shown;
    };
    // B saves the list with each of the two gateways marked as `ownMark`, `otherMark` say, or
    // without the case's own; the list as it stands at the server then.
    const auto saveThere = [&](int ownMark, int otherMark, bool ownRemoved) {
        QVariantList saved;
        const bool done = otherStationSaves([&](QVariantMap &attributes) {
            QVariantList list = attributes.value(transport).toList();
            for (const auto &[at, mark] : {std::pair{own, ownMark}, std::pair{own + 1, otherMark}}) {
                QVariantMap row = list.value(at).toMap();
                row.insert(markKey, mark);
                list[at] = row;
            }
            if (ownRemoved)
                list.removeAt(own);
            attributes.insert(transport, list);
            attributes.remove(u"radio"_s);
            saved = list;
        });
        return done && pageShows(saved) ? saved : QVariantList();
    };
    QVERIFY(!saveThere(marks.at(0), marks.at(1), false).isEmpty());
    QVERIFY(rows(transport).value(own).toMap().value(keyHere).toInt() != typed);

    QVERIFY(openRow(transport, own, dialog));
    QObject *merge = content(dialog)->property("merge").value<QObject *>();
    QVERIFY(merge);
    QTRY_VERIFY_WITH_TIMEOUT(merge->property("begun").toBool(), GuiSite::WaitMs);
    QVERIFY2(!holdsEdit(dialog), "the dialog counts the fields it opened with as edited");
    QVERIFY(typeInto(findIn(content(dialog), fieldHere), QString::number(typed)));
    QTRY_COMPARE_WITH_TIMEOUT(findIn(content(dialog), fieldHere)->property("value").toInt(), typed, GuiSite::WaitMs);
    QVERIFY2(holdsEdit(dialog), "the typed field does not count as an edit");
    const QString picture = u"radio-%1-%2"_s.arg(transport, event).replace(u' ', u'-');
    const qsizetype told = snacks().size();
    // What the server holds before A's save: A's OK is to change nothing else.
    QVariantMap held = radioRecord();
    const auto keepsTheEdit = [&] {
        return dialog->property("visible").toBool() && holdsEdit(dialog)
               && findIn(content(dialog), fieldHere)->property("value").toInt() == typed;
    };
    QQuickItem *ok = positive(dialog);

    if (event == u"another gateway saved there") {
        QVERIFY(!saveThere(marks.at(0), marks.at(2), false).isEmpty());
        QVERIFY2(keepsTheEdit(), "the edit went with another gateway's save");
        held = radioRecord();
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(picture).isEmpty());
    } else if (event == u"removed there") {
        const QVariantList left = saveThere(marks.at(0), marks.at(1), true);
        QVERIFY(!left.isEmpty());
        const auto saysGone = [&] {
            QQuickItem *label = content(dialog) ? findIn(content(dialog), u"gatewayGoneLabel"_s) : nullptr;
            return label && label->isVisible();
        };
        QVERIFY2(QTest::qWaitFor(saysGone, GuiSite::WaitMs), "the dialog does not say that its gateway is gone");
        QVERIFY2(keepsTheEdit(), "the edit went with the gateway");
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        const QVariantMap gone = radioRecord();
        // OK stores nothing: the dialog stays with the edit and says why.
        QVERIFY(m_site->click(ok));
        const QString refusal = refusalOf(dialog);
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY2(refusal.contains(merge->property("subject").toString()), qPrintable(refusal));
        QVERIFY2(keepsTheEdit(), "the edit went with the save");
        QVERIFY(m_site->waitForFrame());
        const QStringList messages = snacks().mid(told);
        QVERIFY2(!messages.contains(u"Сохранено"_s) && !tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
        const QString written = differences(gone, radioRecord());
        QVERIFY2(written.isEmpty(), qPrintable(u"the OK on a gateway removed there wrote:\n"_s + written));
        QCOMPARE(rows(transport), left);
        QVERIFY(m_site->click(dialog->property("negativeButton").value<QQuickItem *>()));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
        return;
    } else if (event == u"save refused") {
        RefusedChanges refused(*m_site, u"Settings"_s, u"backend/storage.sqlite"_s, RefusedChanges::Additions);
        QVERIFY(refused.active());
        QVERIFY(m_site->click(ok));
        const QString refusal = refusalOf(dialog);
        QVERIFY2(refusal.contains(u"Не удалось сохранить изменения"_s), qPrintable(refusal));
        TARVIK_STEP(closeCentralReport(*m_site, reasonOf(refusal)));
        QVERIFY2(keepsTheEdit(), "the refused edit went");
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        QVERIFY(refused.lift());
    } else {
        // The connection is lost as the server stops, with nothing sent or with the save in
        // flight. The server, started again, moves the radio rows of its settings among its
        // own gateways: the dialog's gateway is gone from the list, which the dialog says,
        // keeping the edit shown; OK stores nothing, neither on the list nor on the gateway the
        // server made of the row.
        const bool inFlight = event == u"connection lost with the save in flight";
        const QStringList gateways = gatewayIds();
        const auto dropMade = qScopeGuard([&] { removeGatewaysBut(gateways); });
        bool sent = false;
        ServerOutage outage(*m_site, [&] {
            if (!inFlight)
                return;
            // Pressed and released at once: the save goes out before this thread hears of the
            // server's stop.
            sent = ok->isVisible() && ok->isEnabled();
            QTest::mouseClick(ok->window(), Qt::LeftButton, {},
                              ok->mapToScene(QPointF(ok->width() / 2, ok->height() / 2)).toPoint());
        });
        QVERIFY(outage.lost());
        if (inFlight) {
            QVERIFY2(sent, "the save could not be sent");
            QVERIFY2(!refusalOf(dialog).isEmpty(), "the dialog does not say that its save was cut off");
            QVERIFY(closeAnyReport());
        }
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(keepsTheEdit(), "the edit went with the connection");
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(picture).isEmpty());
        QVERIFY(outage.restore());
        QVERIFY(pageShows(rows(transport)));
        QVERIFY2(rows(transport).size() <= own, "the server, started again, kept the radio rows in its settings");
        const auto saysGone = [&] {
            QQuickItem *label = content(dialog) ? findIn(content(dialog), u"gatewayGoneLabel"_s) : nullptr;
            return label && label->isVisible();
        };
        QVERIFY2(QTest::qWaitFor(saysGone, GuiSite::WaitMs), "the dialog does not say that its gateway is gone");
        QVERIFY2(keepsTheEdit(), "the edit went once the server was back");
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(picture + u"-back"_s).isEmpty());
        const QVariantMap back = radioRecord();
        const QVariantMap made = gatewaysRecord();
        QVERIFY(m_site->click(ok));
        QVERIFY(QTest::qWaitFor([&] { return dialog->property("refusal").toString().contains(
                                                     u"больше нет на сервере"_s); },
                                GuiSite::WaitMs));
        QVERIFY2(keepsTheEdit(), "the edit went with the save");
        QVERIFY(m_site->waitForFrame());
        const QStringList messages = snacks().mid(told);
        QVERIFY2(!messages.contains(u"Сохранено"_s) && !tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));
        QString written = differences(back, radioRecord());
        QVERIFY2(written.isEmpty(), qPrintable(u"the OK on a gateway gone wrote:\n"_s + written));
        written = differences(made, gatewaysRecord());
        QVERIFY2(written.isEmpty(), qPrintable(u"the OK on a gateway gone wrote onto the server's gateways:\n"_s + written));
        QVERIFY(m_site->click(dialog->property("negativeButton").value<QQuickItem *>()));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
        return;
    }

    // After another gateway's save, or with the store writing again: the list as the server
    // holds it, the edit still one, nothing taken for another station's change, and the
    // server as it was.
    QVERIFY(pageShows(held.value(transport).toList()));
    QVERIFY2(QTest::qWaitFor(keepsTheEdit, GuiSite::WaitMs), "the edit went once the server was back");
    QString written = differences(held, radioRecord());
    QVERIFY2(written.isEmpty(), qPrintable(u"the server holds a save the dialog did not make:\n"_s + written));
    QStringList messages = snacks().mid(told);
    QVERIFY2(!messages.contains(u"Сохранено"_s) && !tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));

    // Saved now: the typed field on the case's gateway, and nothing else anywhere.
    const qsizetype beforeSave = snacks().size();
    QVERIFY(accept(dialog));
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(beforeSave).contains(u"Сохранено"_s); }, GuiSite::WaitMs));
    QVariantMap expected = held;
    QVariantList list = expected.value(transport).toList();
    QVariantMap row = list.value(own).toMap();
    row.insert(keyHere, typed);
    list[own] = row;
    expected.insert(transport, list);
    written = differences(expected, radioRecord());
    QVERIFY2(written.isEmpty(), qPrintable(u"the save did not write the typed field alone:\n"_s + written));
    QVERIFY2(!tellsOfClash(snacks().mid(beforeSave)), qPrintable(snacks().mid(beforeSave).join(u" | "_s)));
}

// The PWM table on the settings screen, a byte typed, while the connection is lost and comes
// back with nothing sent: the screen stays on the table with the byte typed as an edit, the
// server holds what it held, and the save once back stores that byte alone.
void tst_SettingsOnSite::pwmTableThroughALostConnection()
{
    const QPointer<QQuickItem> page = pwmScreenPage();
    QVERIFY(page);
    const QVariantMap held = radioRecord();
    const QVariantMap stored = held.value(u"pwm"_s).toMap();
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor60Power"_s), stored.value(u"60"_s).toInt());
    const int typed = stored.value(u"60"_s).toInt() == 140 ? 141 : 140;
    // The table as the case found it, whatever the case left.
    const auto restore = qScopeGuard([&] {
        m_site->waitConnected();
        otherStationSaves([&](QVariantMap &attributes) {
            attributes.insert(u"pwm"_s, stored);
            attributes.remove(u"radio"_s);
        });
    });
    QVERIFY(::typeInto(*m_site, findIn(page, u"pwm byteFor60Power"_s), QString::number(typed)));
    QTRY_COMPARE(fieldValue(page, u"pwm byteFor60Power"_s), typed);
    QTRY_VERIFY_WITH_TIMEOUT(page->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    const qsizetype told = snacks().size();
    const auto keepsTheEdit = [&] {
        return page && page->isVisible() && settingsScreen()->property("currentIndex").toInt() == 0
               && page->property("hasUnsavedEdits").toBool() && fieldValue(page, u"pwm byteFor60Power"_s) == typed;
    };
    {
        ServerOutage outage(*m_site);
        QVERIFY(outage.lost());
        QVERIFY(m_site->waitForFrame());
        QVERIFY2(keepsTheEdit(), "the edit went with the connection");
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"pwm-connection-lost"_s).isEmpty());
        QVERIFY(outage.restore());
    }
    QVERIFY(QTest::qWaitFor([&] { return m_site->evaluate(u"settingsController.backendSettingsReceived"_s).toBool(); },
                            GuiSite::WaitMs));
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(keepsTheEdit(), "the edit went once the server was back");
    QString written = differences(held, radioRecord());
    QVERIFY2(written.isEmpty(), qPrintable(u"the server holds a save the table did not make:\n"_s + written));
    const QStringList messages = snacks().mid(told);
    QVERIFY2(!messages.contains(u"Сохранено"_s) && !tellsOfClash(messages), qPrintable(messages.join(u" | "_s)));

    const qsizetype beforeSave = snacks().size();
    QVERIFY(m_site->click(m_site->item(u"settingsSaveButton"_s)));
    QVERIFY(QTest::qWaitFor([&] { return snacks().mid(beforeSave).contains(u"Сохранено"_s); }, GuiSite::WaitMs));
    QVariantMap expected = held;
    QVariantMap pwm = stored;
    pwm.insert(u"60"_s, typed);
    expected.insert(u"pwm"_s, pwm);
    written = differences(expected, radioRecord());
    QVERIFY2(written.isEmpty(), qPrintable(u"the save did not write the typed byte alone:\n"_s + written));
    QVERIFY(!tellsOfClash(snacks().mid(beforeSave)));
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
}

// The list of accounts read anew before an edited account is saved does not come, the server
// standing still: OK leaves the account's form open with the typed password and says why, and
// nothing is sent. Once the server goes again, its late list sends nothing either: closed, the
// form has stored nothing.
void tst_SettingsOnSite::accountSaveWithoutTheListKeepsTheForm()
{
    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator());
    const QString typed = u"unread-pass"_s;
    clickInPage(u"userRow operator"_s);
    QObject *dialog = userDialog();
    QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool() && content(dialog); },
                            GuiSite::WaitMs));
    QQuickItem *form = content(dialog);
    QQuickItem *password = findIn(form, u"passwordField"_s);
    QVERIFY(password);
    QVERIFY(typeInto(password, typed));
    QVERIFY(QTest::qWaitFor([&] { return password->property("text").toString() == typed; }, GuiSite::WaitMs));
    QVERIFY(positive(dialog)->isEnabled());
    {
        ServerHold hold(*m_site);
        QVERIFY(hold.held());
        m_site->click(positive(dialog));
        const QString refusal = refusalOf(dialog);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(refusal, u"Не сохранено: сервер не прислал список пользователей"_s);
        QCOMPARE(content(dialog), form);
        QCOMPARE(password->property("text").toString(), typed);
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"account-form-list-unread"_s).isEmpty());
    }
    m_site->pressKey(Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));
    QVERIFY(!logsIn(u"operator"_s, typed));
    QVERIFY(logsIn(u"operator"_s, u"op-pass"_s));
}

// An account's form open while the connection is lost and comes back: its access lists keep
// their headings, rows and ticks all along, as they showed them, until the server's reading
// comes, which reads the same.
void tst_SettingsOnSite::accountFormKeepsItsListsThroughAnOutage()
{
    m_window->setProperty("page", u"users"_s);
    TARVIK_STEP(addOperator(true));
    clickInPage(u"userRow operator"_s);
    QObject *dialog = userDialog();
    QVERIFY(QTest::qWaitFor([&] { return dialog->property("opened").toBool() && content(dialog); },
                            GuiSite::WaitMs));
    const auto close = qScopeGuard([&] {
        QMetaObject::invokeMethod(dialog, "close");
        QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs);
    });
    QQuickItem *form = content(dialog);
    QVERIFY(findIn(form, u"restrictionBox"_s)->property("checked").toBool());
    // Each shown list's headings and rows, top to bottom, a row with its tick.
    const auto lists = [&] {
        QStringList shown;
        for (const QString &name : {u"partsWhitelist"_s, u"zonesWhitelist"_s, u"buttonsWhitelist"_s,
                                    u"indicatorsWhitelist"_s, u"imagesWhitelist"_s}) {
            QQuickItem *list = findIn(form, name);
            if (!list || !list->isVisible())
                continue;
            QList<QQuickItem *> items;
            for (QQuickItem *child : list->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (child->isVisible())
                    items << child;
            }
            std::sort(items.begin(), items.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
            for (QQuickItem *item : items) {
                if (item->objectName() == u"zoneRow"_s) {
                    shown << u"%1: %2 [%3]"_s.arg(name, item->property("text").toString(),
                                                  item->property("checked").toBool() ? u"x"_s : u" "_s);
                } else if (QQuickItem *heading = findIn(item, u"zoneSectionHeader"_s)) {
                    shown << u"%1: -- %2"_s.arg(name, heading->property("text").toString());
                }
            }
        }
        return shown;
    };
    QStringList before;
    QTRY_VERIFY_WITH_TIMEOUT((before = lists()).filter(u"[x]"_s).size() == 2, GuiSite::WaitMs);
    QVERIFY2(before.filter(u"zonesWhitelist: -- "_s).size() > 0, qPrintable(before.join(u'\n')));
    {
        ServerOutage outage(*m_site);
        QVERIFY(outage.lost());
        QVERIFY(m_site->waitForFrame());
        QVERIFY(waitForStillPicture(*m_site));
        QCOMPARE(lists(), before);
        QVERIFY(!m_site->screenshot(u"account-form-connection-lost"_s).isEmpty());
        QVERIFY(outage.restore());
    }
    QTRY_COMPARE_WITH_TIMEOUT(lists(), before, GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN(tst_SettingsOnSite)

#include "tst_settingsonsite.moc"
