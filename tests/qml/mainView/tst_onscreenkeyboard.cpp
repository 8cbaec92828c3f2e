// The on-screen keyboard of a touch panel in a real window of the client started with the
// virtual keyboard's input method ("--keyboard"): shown only while a text field has the focus
// and a layout is chosen, at most 1024 pixels wide on a black band, following the layouts.
#include "guisite.h"
#include "sitesteps.h"

#include "storage/appdirectory.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// An operator who chose the British layout.
void writeLayouts(const QString &)
{
    // The folder comes from AppDirectory and the argument is ignored, so AppDirectory must already
    // resolve to the test's own data when this callback runs.
    const QDir folder = AppDirectory(u"frontend"_s).dataDir();
    // QFile::open creates no missing folders. mkpath also succeeds when the folder is already
    // there.
    QVERIFY(QDir().mkpath(folder.path()));
    QFile file(folder.filePath(u"frontend_locale.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QVariantMap choice{{u"locale"_s, u"ru_RU"_s},
                             {u"activeLayouts"_s, QStringList{u"en_GB"_s}}};
    file.write(QJsonDocument::fromVariant(choice).toJson());
}

// Called twice, for the test's main and for the GuiSite in initTestCase, so both get the same
// options.
GuiSite::Options siteOptions()
{
    GuiSite::Options options;
    options.keyboard = true;
    options.demonstration = false;
    options.prepareHome = writeLayouts;
    return options;
}

} // namespace

// All cases share one window and one keyboard. Each expects to start with the keyboard hidden and
// en_GB as the only layout, so a case that changes the layouts puts en_GB back before it ends.
class tst_OnscreenKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void showsWhileAFieldHasTheFocus();
    void widthFollowsTheWindow_data();
    void widthFollowsTheWindow();
    void layoutsReachAnOpenKeyboard();
    void noKeyboardWithoutALayout();

private:
    QQuickItem *item(const QString &objectName) const { return m_site->item(objectName); }
    // Searched from the window as a plain QObject; the position, size and visibility are then read
    // as properties. Needs m_host to be set.
    QObject *keyboard() const { return m_host->findChild<QObject *>(u"onscreenKeyboard"_s); }
    bool keyboardShown() const { return keyboard()->property("visible").toBool(); }
    QQuickItem *wrapper() const { return keyboard()->property("wrapper").value<QQuickItem *>(); }
    // A failing QVERIFY returns only from the helper it stands in, hence the calls through
    // TARVIK_STEP.
    void setLayouts(const QStringList &layouts);
    QStringList keyboardLocales() const;
    void focusField();

    std::unique_ptr<GuiSite> m_site;
    QQuickWindow *m_host = nullptr;
};

void tst_OnscreenKeyboard::initTestCase()
{
    // Qt picks the input method while the application object is created, so here the variable can
    // only be checked, no longer set.
    QCOMPARE(qgetenv("QT_IM_MODULE"), QByteArray("qtvirtualkeyboard"));
    m_site = std::make_unique<GuiSite>(siteOptions());
    QVERIFY(m_site->window());
    m_host = m_site->showWindow(QUrl::fromLocalFile(QStringLiteral(TARVIK_KEYBOARD_HOST)));
    QVERIFY(m_host);
    // The expected widths, bands and sample points in showsWhileAFieldHasTheFocus are worked out
    // from this 1600 by 900 size.
    m_host->resize(1600, 900);
    m_host->requestActivate();
    // An item gets active focus only in an active window, and focusField waits for exactly that.
    QVERIFY(QTest::qWaitForWindowActive(m_host));
    QVERIFY(wrapper());
}

// Qt Test runs this after each case and each data row, failed ones too.
void tst_OnscreenKeyboard::cleanup()
{
    // The focus leaves the field: the input method hides the keyboard.
    m_site->click(item(u"plainButton"_s));
    QTRY_VERIFY(!keyboardShown());
}

void tst_OnscreenKeyboard::setLayouts(const QStringList &layouts)
{
    QVERIFY(QMetaObject::invokeMethod(m_host, "setLayouts", Q_ARG(QVariant, layouts)));
}

QStringList tst_OnscreenKeyboard::keyboardLocales() const
{
    // If the call fails, this stays invalid and converts to an empty list, which no comparison
    // here expects.
    QVariant locales;
    QMetaObject::invokeMethod(m_host, "keyboardLocales", Q_RETURN_ARG(QVariant, locales));
    return locales.toStringList();
}

void tst_OnscreenKeyboard::focusField()
{
    QQuickItem *field = item(u"typingField"_s);
    m_site->click(field);
    QTRY_VERIFY(field->hasActiveFocus());
}

void tst_OnscreenKeyboard::showsWhileAFieldHasTheFocus()
{
    // This is the layout that writeLayouts stored before the start; no setLayouts call has run
    // yet.
    QCOMPARE(keyboardLocales(), QStringList{u"en_GB"_s});
    QVERIFY(!keyboardShown());
    QCOMPARE(wrapper()->height(), 0.0);

    TARVIK_STEP(focusField());
    QTRY_VERIFY(keyboardShown());
    QTRY_VERIFY(wrapper()->height() > 100);
    QObject *popup = keyboard();
    // The popup spans the whole window, while the wrapper inside it holds the narrower panel.
    QCOMPARE(popup->property("width").toReal(), 1600.0);
    QTRY_COMPARE(popup->property("height").toReal(), wrapper()->height());
    // At the bottom of the window.
    QTRY_COMPARE(popup->property("y").toReal() + popup->property("height").toReal(), 900.0);

    // Once the popup's opening transition is over.
    QTRY_COMPARE_WITH_TIMEOUT(popup->property("scale").toReal(), 1.0, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(popup->property("opacity").toReal(), 1.0, GuiSite::WaitMs);
    QVERIFY(waitForStillPicture(*m_site));
    const QString path = m_site->screenshot(u"keyboard"_s);
    QVERIFY(!path.isEmpty());
    const QImage shot(path);
    const qreal ratio = m_host->devicePixelRatio();
    // The middle of the panel's height, scaled from window units to the picture's pixels: a panel
    // 400 high gives 700, or 1400 at a ratio of 2.
    const int y = int((900 - wrapper()->height() / 2) * ratio);
    // Black bands beside the 1024-pixel panel, the panel itself drawn.
    for (const int x : {10, 150, 280, 1320, 1450, 1590})
        QCOMPARE(shot.pixelColor(int(x * ratio), y), QColor(Qt::black));
    // The panel covers x from 288 to 1312, as (1600 - 1024) / 2 = 288. The loop takes 100 samples
    // inside it, from 300 to 1290, and more than 10 must differ from black.
    int drawn = 0;
    for (int x = 300; x < 1300; x += 10)
        drawn += shot.pixelColor(int(x * ratio), y) != QColor(Qt::black);
    QVERIFY2(drawn > 10, qPrintable(u"%1 drawn samples on the panel"_s.arg(drawn)));
}

void tst_OnscreenKeyboard::widthFollowsTheWindow_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<qreal>("panelWidth");
    QTest::addColumn<qreal>("band");
    // The band is half of what the panel leaves free: (1100 - 1024) / 2 = 38 in the next row, and
    // 0 once the window is no wider than 1024.
    QTest::addRow("1600: bands of 288") << 1600 << 1024.0 << 288.0;
    QTest::addRow("1100: at most 1024") << 1100 << 1024.0 << 38.0;
    QTest::addRow("1024: the whole width") << 1024 << 1024.0 << 0.0;
    QTest::addRow("800: the whole width") << 800 << 800.0 << 0.0;
}

void tst_OnscreenKeyboard::widthFollowsTheWindow()
{
    QFETCH(int, windowWidth);
    QFETCH(qreal, panelWidth);
    QFETCH(qreal, band);
    m_host->resize(windowWidth, 900);
    TARVIK_STEP(focusField());
    QTRY_VERIFY(keyboardShown());
    QTRY_COMPARE(keyboard()->property("width").toReal(), qreal(windowWidth));
    QTRY_COMPARE(wrapper()->width(), panelWidth);
    // The panel's left edge in the window equals the left band, which shows that the panel is
    // centred.
    QTRY_COMPARE(wrapper()->mapToScene(QPointF(0, 0)).x(), band);
    m_site->click(item(u"plainButton"_s));
    QTRY_VERIFY(!keyboardShown());
    m_host->resize(1600, 900);
}

void tst_OnscreenKeyboard::layoutsReachAnOpenKeyboard()
{
    TARVIK_STEP(focusField());
    QTRY_VERIFY(keyboardShown());
    TARVIK_STEP(setLayouts({u"en_GB"_s, u"de_DE"_s}));
    // The parentheses keep the comma between the braces from splitting the macro's argument.
    QTRY_COMPARE(keyboardLocales(), (QStringList{u"en_GB"_s, u"de_DE"_s}));
    // Checked at once, without retrying: the new layouts must arrive without closing the keyboard.
    QVERIFY(keyboardShown());
    TARVIK_STEP(setLayouts({u"en_GB"_s}));
    QTRY_COMPARE(keyboardLocales(), QStringList{u"en_GB"_s});
    QVERIFY(keyboardShown());
}

void tst_OnscreenKeyboard::noKeyboardWithoutALayout()
{
    TARVIK_STEP(focusField());
    QTRY_VERIFY(keyboardShown());
    // Taking the last layout away hides an open keyboard.
    TARVIK_STEP(setLayouts({}));
    QTRY_VERIFY(!keyboardShown());
    QVERIFY(!keyboard()->property("showKeyboard").toBool());
    // The focus has to leave the field first, or the next click would bring no change of focus to
    // test.
    m_site->click(item(u"plainButton"_s));
    TARVIK_STEP(focusField());
    QVERIFY(m_site->waitForFrame());
    // Only a bounded wait shows that the keyboard does not come up late.
    QTest::qWait(500);
    QVERIFY(!keyboardShown());
    QVERIFY(!wrapper()->isEnabled());
    QVERIFY(!m_site->screenshot(u"keyboard-no-layout"_s).isEmpty());

    // The field still has the focus, so the returning layout alone brings the keyboard up, with no
    // further click.
    TARVIK_STEP(setLayouts({u"en_GB"_s}));
    QTRY_VERIFY(keyboardShown());
}

TARVIK_GUI_TEST_MAIN_WITH(tst_OnscreenKeyboard, siteOptions())
#include "tst_onscreenkeyboard.moc"
