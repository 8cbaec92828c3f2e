// The shared controls in a window of the client on the demonstration site: the per-connection
// view settings across saved connections.
#include "guisite.h"

#include "communicator/connectionslistmodel.h"

#include <QQmlProperty>

using namespace Qt::StringLiterals;

class tst_ControlsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connectionStorageFollowsTheConnection();

private:
    ConnectionsListModel &connections() { return *m_site->shell().connectionsListModel(); }
    // The row of the saved connection of that name, -1 when there is none.
    int row(const QString &name);
    QVariantMap savedStorage(const QString &name);
    QObject *storage() const
    {
        return m_site->window()->property("connectionStorage").value<QObject *>();
    }

    std::unique_ptr<GuiSite> m_site;
};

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
    QVERIFY(connections().add(u"A"_s, address, u"admin"_s, u"rpjda"_s));
    QVERIFY(connections().add(u"B"_s, address, u"admin"_s, u"rpjda"_s,
                              QVariantMap{{u"view3DEnabled"_s, true}, {u"foreign"_s, u"kept"_s}}));

    QObject *settings = storage();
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
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        QCOMPARE(settings->property(qPrintable(it.key())), it.value());

    const QString shopUid = u"{6f1c2a4e-0d3b-4b7a-9a51-2c8e5f0b7d11}"_s;
    QVERIFY(settings->setProperty("shopUid", shopUid));
    QVERIFY(settings->setProperty("shopScale", 2.5));
    QVERIFY(settings->setProperty("shopZoomLocked", true));
    QVERIFY(settings->setProperty("desktopEnabled", false));
    QCOMPARE(savedStorage(u"A"_s).value(u"shopUid"_s), shopUid);
    QCOMPARE(savedStorage(u"A"_s).value(u"shopScale"_s), 2.5);

    // B: its own 3D choice at once, defaults for the rest, its undeclared key untouched.
    connections().activate(row(u"B"_s));
    QCOMPARE(settings->property("view3DEnabled"), true);
    QCOMPARE(settings->property("shopUid"), u""_s);
    QCOMPARE(settings->property("shopScale"), 1.0);
    QCOMPARE(settings->property("shopZoomLocked"), false);
    QCOMPARE(settings->property("desktopEnabled"), true);
    QCOMPARE(savedStorage(u"B"_s).value(u"foreign"_s), u"kept"_s);
    QVERIFY(!QQmlProperty(settings, u"foreign"_s).isValid());
    QCOMPARE(savedStorage(u"B"_s).value(u"shopScale"_s), 1.0);

    // Back to A: its choices return, B's do not follow.
    connections().activate(row(u"A"_s));
    QVERIFY(m_site->waitConnected());
    QCOMPARE(settings->property("shopUid"), shopUid);
    QCOMPARE(settings->property("shopScale"), 2.5);
    QCOMPARE(settings->property("shopZoomLocked"), true);
    QCOMPARE(settings->property("desktopEnabled"), false);
    QCOMPARE(settings->property("view3DEnabled"), false);
    QCOMPARE(savedStorage(u"B"_s).value(u"shopUid"_s), u""_s);
}

TARVIK_GUI_TEST_MAIN(tst_ControlsOnSite)

#include "tst_controlsonsite.moc"
