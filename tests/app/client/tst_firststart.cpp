// The first start of the client as the README runs it: demonstration mode on the archive
// the build makes, on an empty HOME, up to Connected.
#include "guisite.h"

#include <QFileInfo>
#include <QImage>
#include <QQmlComponent>

using namespace Qt::StringLiterals;

// The tests share one running site and Qt Test runs them in the order of declaration.
// leavesNothingBehind() shuts that site down, so it has to stay last.
class tst_FirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheDemonstrationSite();
    void cacheHoldsTheArchivesSite();
    void filesToOpenAreRecordedNotOpened();
    void leavesNothingBehind();

private:
    std::unique_ptr<GuiSite> m_site;
};

void tst_FirstStart::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    // Qt Test runs none of the other tests when this function fails, so they can rely on a
    // connected client.
    QVERIFY(m_site->waitConnected());
}

void tst_FirstStart::showsTheDemonstrationSite()
{
    QCOMPARE(m_site->window()->title(), u"Tarvik Dured 5.8.0"_s);
    QCOMPARE(m_site->window()->size(), GuiSite::WindowSize);
    QCOMPARE(m_site->evaluate(u"connectionsListModel.currentConnectionName"_s).toString(),
             u"Цех Тарвик"_s);
    // A loaded machine may take its time between the connection and the version reply.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"Backend.versionMajor + '.' + Backend.versionMinor"
                                               " + '.' + Backend.versionPatch"_s)
                                      .toString(),
                              u"5.8.0"_s, GuiSite::WaitMs);
    // The site opens on its desktop, with the administrator's entries and login.
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s,
                              GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"sidebarEntry_settings"_s), GuiSite::WaitMs);
    QCOMPARE(m_site->text(u"userButton"_s), u"admin"_s);
    // Waits for the page stack to settle, so that the screenshot does not catch a page in
    // transition.
    QTRY_VERIFY(!m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool());

    const QString path = m_site->screenshot(u"first-start"_s);
    QVERIFY(!path.isEmpty());
    const QImage shot(path);
    // The picture is in device pixels and WindowSize in logical ones: at a ratio of 2, a width of
    // 100 gives 200 pixels.
    QCOMPARE(shot.size(), GuiSite::WindowSize * m_site->window()->devicePixelRatio());
    // Rendered, not blank: the texts darken some pixels of the white window.
    int dark = 0;
    // Looks at every second pixel of every second row, a quarter of them all. More than 100 dark
    // samples thus stand for roughly 400 dark pixels.
    for (int y = 0; y < shot.height(); y += 2) {
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 128;
    }
    QVERIFY2(dark > 100, qPrintable(u"%1 dark pixels"_s.arg(dark)));
}

// Asks the server for its lists through the API and holds the client's cache against them.
void tst_FirstStart::cacheHoldsTheArchivesSite()
{
    const std::optional<QVariantMap> zones = m_site->api(u"GET"_s, u"zones"_s);
    QVERIFY(zones);
    const QVariantList serverZones = zones->value(u"data"_s).toList();
    // An empty list would let the count comparison below pass with 0 against 0 before anything was
    // cached.
    QVERIFY(!serverZones.isEmpty());
    const std::optional<QVariantMap> devices = m_site->api(u"GET"_s, u"devices"_s);
    QVERIFY(devices);
    const QVariantList serverDevices = devices->value(u"data"_s).toList();
    QVERIFY(!serverDevices.isEmpty());

    const BackendDataCache &cache = m_site->communicator().cache();
    // The cache fills while the event loop runs, so the counts are waited for before the zones are
    // compared one by one.
    QTRY_COMPARE_WITH_TIMEOUT(qsizetype(cache.zones().size()), serverZones.size(),
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(qsizetype(cache.deviceDescriptors().size()), serverDevices.size(),
                              GuiSite::WaitMs);
    QStringList cachedZones;
    for (const Model::Zone &zone : cache.zones())
        cachedZones.append(zone.uid.toString(QUuid::WithoutBraces));
    for (const QVariant &zone : serverZones) {
        // The cached ids are written without braces, so they are removed here as well: "{ab-cd}"
        // and "ab-cd" both become "ab-cd".
        const QString id = zone.toMap().value(u"id"_s).toString().remove(u'{').remove(u'}');
        QVERIFY2(cachedZones.contains(id), qPrintable(id));
    }
}

// A screen's "Открыть" reaches the recording opener, in order, through both ways the client
// opens a file.
void tst_FirstStart::filesToOpenAreRecordedNotOpened()
{
    // The list covers the whole run of the site, so this test relies on no earlier one having
    // opened a file.
    QCOMPARE(m_site->openedFiles(), QStringList());
    // The space and the Cyrillic letters show that such a name arrives unchanged.
    const QUrl first = QUrl::fromLocalFile(m_site->home() + u"/Downloads/Отчет 1.xlsx"_s);
    const QUrl second = QUrl::fromLocalFile(m_site->home() + u"/second.xlsx"_s);
    QQmlComponent component(m_site->shell().engine());
    // The binding of "opened" makes both calls while the object is created. Since && stops at the
    // first false, the second file is opened only after the first call succeeded, which fixes the
    // order.
    component.setData("import QtQml\n"
                      "import VuraroduRozovedo\n"
                      "QtObject {\n"
                      "    property url first\n"
                      "    property url second\n"
                      "    property bool opened: Qt.openUrlExternally(first)\n"
                      "        && QmlFileDialogHelper.openFileExternally(second)\n"
                      "}\n",
                      QUrl(u"file:///opener.qml"_s));
    // The two URLs are passed as initial properties so that they are set before the binding runs.
    // Set afterwards, they would come too late for its first evaluation. The caller owns the
    // created object.
    std::unique_ptr<QObject> opener(component.createWithInitialProperties(
            {{u"first"_s, first}, {u"second"_s, second}}));
    QVERIFY2(opener, qPrintable(component.errorString()));
    QVERIFY(opener->property("opened").toBool());
    QCOMPARE(m_site->openedFiles(), QStringList({first.toString(), second.toString()}));
}

void tst_FirstStart::leavesNothingBehind()
{
    // Taken while the site still runs, as are the paths below, because they are needed after the
    // shutdown. An empty list would leave the loop with nothing to check.
    const QStringList folders = m_site->shell().temporaryFolders();
    QVERIFY(!folders.isEmpty());
    const QString frontend = m_site->home() + u"/.local/share/.tarviksmart/frontend"_s;
    m_site->shutDown();
    for (const QString &folder : folders)
        QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    QVERIFY(!QFileInfo::exists(frontend));
}

TARVIK_GUI_TEST_MAIN(tst_FirstStart)
#include "tst_firststart.moc"
