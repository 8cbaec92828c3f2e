// The client settings' PIN page over a stored PIN that this client's key no longer opens, the
// lock at start off, so the station is open: saving the page asks for that PIN as it does for
// any set PIN, and since none can be given, for the login of an administrator of the connected
// server; until then the settings keep their values, so no one at the station replaces a PIN it
// cannot read. Driven by mouse and keys in the main window of a client connected to a real
// server.
#include "foreignpincode.h"
#include "guisite.h"
#include "liveserver.h"
#include "sitesteps.h"

#include "communicator/connectionslistmodel.h"

using namespace Qt::StringLiterals;

namespace {

GuiSite::Options siteOptions()
{
    return foreignPinSite(false);
}

} // namespace

class tst_UnreadablePincodeSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savingWaitsForTheServersAdministrator();
    void cleanupTestCase();

private:
    QObject *lock() const { return m_site->object(u"pincodeLock"_s); }
    QQuickItem *screen() const { return m_site->item(u"clientSettingsEditor"_s); }
    QVariant setting(const char *name) const
    {
        return singleton(*m_site, "FrontendSettings")->property(name);
    }
    // The settings page with the client's tab and its PIN page chosen by clicks.
    void openPincodePage();
    void typeInto(const QString &field, const QString &text);

    LiveServer m_server;
    std::unique_ptr<GuiSite> m_site;
};

void tst_UnreadablePincodeSettings::initTestCase()
{
    QVERIFY(m_server.start());
    m_site = std::make_unique<GuiSite>(siteOptions());
    QVERIFY(m_site->window());
    ConnectionsListModel &connections = *m_site->shell().connectionsListModel();
    QVERIFY(connections.add(u"Цех"_s, m_server.address(), u"admin"_s, u"rpjda"_s));
    connections.activate(0);
    QTRY_COMPARE(m_site->communicator().status(), int(AbstractBackendCommunicator::Connected));
    QVERIFY(setting("pincodeUnreadable").toBool());
    QVERIFY(!setting("usePincode").toBool());
    QVERIFY(lock());
    QVERIFY(!lock()->property("visible").toBool());
}

void tst_UnreadablePincodeSettings::openPincodePage()
{
    QVERIFY(showLink(*m_site, u"settings"_s));
    QTRY_VERIFY(m_site->item(u"settingsTabs"_s));
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"settingsTab_client"_s); },
                                   [this] { return screen() && screen()->isVisible(); }));
    QVERIFY(chooseInEditor(*m_site, screen(), u"PIN-код"_s));
    QTRY_VERIFY(m_site->item(u"clientUsePincode"_s));
}

void tst_UnreadablePincodeSettings::typeInto(const QString &field, const QString &text)
{
    QQuickItem *found = nullptr;
    QTRY_VERIFY((found = m_site->item(field)));
    QTRY_VERIFY(found->isVisible());
    QVERIFY(::typeInto(*m_site, found, text));
    QCOMPARE(found->property("text").toString(), text);
}

// "Глобальный PIN-код" ticked and saved: the lock asks for the server's administrator, the
// settings stay as they were, also once the lock is dismissed; the administrator's login
// saves the page, and the new PIN given at the lock is the PIN, not the empty field that was
// all the page could show of the old one.
void tst_UnreadablePincodeSettings::savingWaitsForTheServersAdministrator()
{
    TARVIK_STEP(openPincodePage());
    QQuickItem *box = m_site->item(u"clientUsePincode"_s);
    QVERIFY(box);
    QVERIFY(!box->property("checked").toBool());
    QVERIFY(m_site->click(box));
    QTRY_VERIFY(box->property("checked").toBool());
    QVERIFY(m_site->click(m_site->item(u"clientSettingsSaveFab"_s)));
    // The save's own lock, not the station's that idling brings.
    QTRY_VERIFY(lock()->property("opened").toBool() && lock()->property("canBeDismissed").toBool());
    QTRY_VERIFY(m_site->item(u"pincodeAdminLogin"_s)
                && m_site->item(u"pincodeAdminLogin"_s)->isVisible());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"client-settings-pincode-unreadable"_s).isEmpty());
    QCOMPARE(setting("usePincode").toBool(), false);
    QCOMPARE(setting("pincode").toString(), QString());
    QVERIFY(setting("pincodeUnreadable").toBool());

    // Dismissed, the lock saves nothing.
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!lock()->property("visible").toBool());
    QCOMPARE(setting("usePincode").toBool(), false);
    QCOMPARE(setting("pincode").toString(), QString());
    QVERIFY(setting("pincodeUnreadable").toBool());

    // Saved again, with the administrator's login.
    QVERIFY(m_site->click(m_site->item(u"clientSettingsSaveFab"_s)));
    QTRY_VERIFY(lock()->property("opened").toBool());
    TARVIK_STEP(typeInto(u"pincodeAdminLogin"_s, u"admin"_s));
    TARVIK_STEP(typeInto(u"pincodeAdminPassword"_s, u"rpjda"_s));
    TARVIK_STEP(typeInto(u"pincodeField"_s, u"2468"_s));
    QCOMPARE(setting("usePincode").toBool(), false);
    m_site->pressKey(Qt::Key_Return);
    QTRY_VERIFY(!lock()->property("visible").toBool());
    QTRY_COMPARE(setting("usePincode").toBool(), true);
    QCOMPARE(setting("pincode").toString(), u"2468"_s);
    QVERIFY(!setting("pincodeUnreadable").toBool());
}

void tst_UnreadablePincodeSettings::cleanupTestCase()
{
    m_site.reset();
}

TARVIK_GUI_TEST_MAIN_WITH(tst_UnreadablePincodeSettings, siteOptions())
#include "tst_unreadablepincodesettings.moc"
