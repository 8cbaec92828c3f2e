// The program's command line: the renderer choice, what reaches the shell and what the kiosk
// mode sets on the application.
#include "app/client/clientoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>

using namespace Qt::StringLiterals;

// Feeds argument lists through a real QCommandLineParser and checks what the resulting
// ClientOptions does to the process: environment variables, application attributes and style
// hints. The tests share parse(), then call prepareEnvironment(), readEnvironment() or
// configureApplication() on its result and read the process state back. That state outlives a test
// function, so init() resets part of it and the tests set or clear the rest themselves before
// comparing. main() creates the GUI application that the hover test needs.
class tst_ClientOptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void renderer_data();
    void renderer();
    void flagsAndArchives();
    void unknownOptionIsRefused();
    void environmentWithoutOptions();
    void embeddedPortFromTheEnvironment_data();
    void embeddedPortFromTheEnvironment();
    void kioskSwitchesHoverOff_data();
    void kioskSwitchesHoverOff();

private:
    static ClientOptions parse(const QStringList &arguments, bool *ok = nullptr);
};

ClientOptions tst_ClientOptions::parse(const QStringList &arguments, bool *ok)
{
    // The options are read even when parsing failed, so a caller that expects valid arguments has
    // to check ok. QCommandLineParser::parse() reports an error by its return value, where
    // process() would end the test program.
    QCommandLineParser parser;
    ClientOptions::addOptions(parser);
    // The parser skips the first entry as the program name; without it the first real argument
    // would be lost.
    const bool parsed = parser.parse(QStringList{u"tarvik"_s} + arguments);
    if (ok)
        *ok = parsed;
    return ClientOptions::read(parser);
}

void tst_ClientOptions::init()
{
    // Qt Test calls init() before every data row too, so a software row cannot pass its attribute
    // or variables on to the next. The backend starts with a marker value instead of unset, which
    // lets a row tell a value left alone from one overwritten or removed.
    qputenv("QSG_RHI_BACKEND", "from-user");
    qunsetenv("QT_OPENGL_DLL");
    qunsetenv("LIBGL_ALWAYS_SOFTWARE");
    qunsetenv("QT_IM_MODULE");
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, false);
}

void tst_ClientOptions::renderer_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Needed beside the value because qgetenv() gives an empty array both for an unset variable
    // and for an empty one.
    QTest::addColumn<bool>("backendSet");
    QTest::addColumn<QByteArray>("backend");
    QTest::addColumn<bool>("software");

    QTest::addRow("none") << QStringList{} << true << QByteArray("from-user") << false;
    // Automatic choice wins over a named backend in either order, and it removes even the value
    // the user had set.
    QTest::addRow("auto vulkan") << QStringList{u"--auto"_s, u"--vulkan"_s} << false
                                 << QByteArray() << false;
    QTest::addRow("vulkan auto") << QStringList{u"--vulkan"_s, u"--auto"_s} << false
                                 << QByteArray() << false;
    QTest::addRow("mesa opengl") << QStringList{u"--mesa"_s, u"--opengl"_s} << true
                                 << QByteArray("opengl") << true;
    // Software rendering goes through OpenGL, so the mesa option overrides the metal one: the
    // backend is "opengl" and not "metal".
    QTest::addRow("metal mesa") << QStringList{u"--metal"_s, u"--mesa"_s} << true
                                << QByteArray("opengl") << true;
    // This pair is tried in both orders with the same result: OpenGL wins by a fixed precedence,
    // not by coming last.
    QTest::addRow("d3d11 opengl") << QStringList{u"--d3d11"_s, u"--opengl"_s} << true
                                  << QByteArray("opengl") << false;
    QTest::addRow("opengl d3d11") << QStringList{u"--opengl"_s, u"--d3d11"_s} << true
                                  << QByteArray("opengl") << false;
    QTest::addRow("vulkan") << QStringList{u"--vulkan"_s} << true << QByteArray("vulkan") << false;
    QTest::addRow("d3d11 metal") << QStringList{u"--metal"_s, u"--d3d11"_s} << true
                                 << QByteArray("d3d11") << false;
    QTest::addRow("metal") << QStringList{u"--metal"_s} << true << QByteArray("metal") << false;
}

void tst_ClientOptions::renderer()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, backendSet);
    QFETCH(QByteArray, backend);
    QFETCH(bool, software);

    bool ok = false;
    const ClientOptions options = parse(arguments, &ok);
    QVERIFY(ok);
    options.prepareEnvironment();
    QCOMPARE(qEnvironmentVariableIsSet("QSG_RHI_BACKEND"), backendSet);
    QCOMPARE(qgetenv("QSG_RHI_BACKEND"), backend);
    QCOMPARE(QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL), software);
    // A row without software rendering expects both variables still empty, as init() left them.
    QCOMPARE(qgetenv("QT_OPENGL_DLL"), software ? QByteArray("opengl32sw.dll") : QByteArray());
    QCOMPARE(qgetenv("LIBGL_ALWAYS_SOFTWARE"), software ? QByteArray("1") : QByteArray());
    QCOMPARE(qgetenv("QML_XHR_ALLOW_FILE_READ"), QByteArray("1"));
}

void tst_ClientOptions::flagsAndArchives()
{
    bool ok = false;
    // The archive option is given in both spellings, with a separate value and with "=", and
    // between other flags. Repeating it adds to the list in command line order.
    const ClientOptions options
            = parse({u"--kiosk"_s, u"--preload-demo"_s, u"a.tkb2"_s, u"--keyboard"_s,
                     u"--preload-demo=b.tkb2"_s, u"--no-server"_s, u"--ignore-compat"_s,
                     u"--fullscreen"_s},
                    &ok);
    QVERIFY(ok);
    QVERIFY(options.kiosk);
    QVERIFY(options.keyboard);
    QVERIFY(options.noServer);
    QVERIFY(options.ignoreCompat);
    QVERIFY(options.fullscreen);
    QCOMPARE(options.demoFiles, (QStringList{u"a.tkb2"_s, u"b.tkb2"_s}));
    options.prepareEnvironment();
    // init() cleared this variable, so the value can only come from prepareEnvironment().
    QCOMPARE(qgetenv("QT_IM_MODULE"), QByteArray("qtvirtualkeyboard"));

    const ClientOptions plain = parse({});
    QVERIFY(!plain.kiosk && !plain.keyboard && !plain.noServer && !plain.ignoreCompat
            && !plain.fullscreen);
    QVERIFY(plain.demoFiles.isEmpty());
}

void tst_ClientOptions::unknownOptionIsRefused()
{
    // Starts as true, so that the check fails if parse() never writes the result.
    bool ok = true;
    parse({u"--sparkle"_s}, &ok);
    QVERIFY(!ok);
    // The option is known but its value is missing, which is a parse error as well.
    parse({u"--preload-demo"_s}, &ok);
    QVERIFY(!ok);
}

void tst_ClientOptions::environmentWithoutOptions()
{
    // init() leaves these two alone, and an earlier prepareEnvironment() or the caller's shell may
    // have set them. Cleared here, they show what the call itself sets.
    qunsetenv("QML_XHR_ALLOW_FILE_READ");
    qunsetenv("QT_QUICK_CONTROLS_STYLE");
    parse({}).prepareEnvironment();
    QCOMPARE(qgetenv("QML_XHR_ALLOW_FILE_READ"), QByteArray("1"));
    QCOMPARE(qgetenv("QT_QUICK_CONTROLS_STYLE"), QByteArray("Material"));
    QVERIFY(!qEnvironmentVariableIsSet("QT_IM_MODULE"));
    // Order matters in logging rules, since a later match overrides an earlier one: debug output
    // is first switched off everywhere, then on again for two categories.
    QCOMPARE(ClientOptions::loggingRules(),
             u"*.debug=false\ndefault.debug=true\nqml.debug=true\nzmqAComm=false\ntarvik.sql=false"_s);
}

void tst_ClientOptions::embeddedPortFromTheEnvironment_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<int>("port"); // 0: refused
    const QStringList oneArchive{u"--preload-demo"_s, u"a.tkb2"_s};
    const QStringList twoArchives{u"--preload-demo"_s, u"a.tkb2"_s, u"--preload-demo"_s, u"b.tkb2"_s};
    // A null array stands for an unset variable, and the non-null "" in the next row for one that
    // is set but empty. Both keep the default port.
    QTest::addRow("unset") << QStringList{} << QByteArray() << ClientOptions::DefaultEmbeddedPort;
    QTest::addRow("empty") << oneArchive << QByteArray("") << ClientOptions::DefaultEmbeddedPort;
    QTest::addRow("a port") << oneArchive << QByteArray("24600") << 24600;
    QTest::addRow("the first port") << QStringList{} << QByteArray("1") << 1;
    QTest::addRow("zero") << QStringList{} << QByteArray("0") << 0;
    QTest::addRow("negative") << QStringList{} << QByteArray("-23150") << 0;
    QTest::addRow("no number") << QStringList{} << QByteArray("http") << 0;
    // The whole text has to be a number; a valid port at its start is not enough.
    QTest::addRow("a number and more") << QStringList{} << QByteArray("23150x") << 0;
    // The embedded server binds its port and the next; each archive's server two more.
    QTest::addRow("embedded pair, last") << QStringList{} << QByteArray("65534") << 65534;
    // The highest port used is the first one plus 1, plus 2 for each archive. Here 65535 + 1 is
    // 65536, past the last valid port.
    QTest::addRow("embedded pair, one past") << QStringList{} << QByteArray("65535") << 0;
    // Four ports are needed: 65532 to 65535.
    QTest::addRow("one archive, last") << oneArchive << QByteArray("65532") << 65532;
    QTest::addRow("one archive, one past") << oneArchive << QByteArray("65533") << 0;
    // Six ports are needed: 65530 to 65535.
    QTest::addRow("two archives, last") << twoArchives << QByteArray("65530") << 65530;
    QTest::addRow("two archives, one past") << twoArchives << QByteArray("65531") << 0;
}

// Two runs of the program on one machine (two test runs side by side) must not meet on the
// servers' fixed ports: the environment moves them, and a value that names no port for every
// server is refused with the variable's name, leaving the default.
void tst_ClientOptions::embeddedPortFromTheEnvironment()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, variable);
    QFETCH(int, port);
    // isNull() and not isEmpty(), which would treat the "empty" row as unset.
    if (variable.isNull())
        qunsetenv("TARVIK_EMBEDDED_PORT");
    else
        qputenv("TARVIK_EMBEDDED_PORT", variable);
    // A failed check returns from the function early, and init() does not clear this variable; the
    // guard removes it on every way out.
    const auto restore = qScopeGuard([] { qunsetenv("TARVIK_EMBEDDED_PORT"); });
    bool ok = false;
    ClientOptions options = parse(arguments, &ok);
    QVERIFY(ok);
    QString error;
    QCOMPARE(options.readEnvironment(&error), port != 0);
    if (port == 0) {
        // The message has to quote the refused value along with the variable's name.
        QVERIFY2(error.contains(u"TARVIK_EMBEDDED_PORT"_s) && error.contains(QString::fromLatin1(variable)),
                 qPrintable(error));
        QCOMPARE(options.firstEmbeddedPort, ClientOptions::DefaultEmbeddedPort);
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(options.firstEmbeddedPort, port);
    }
}

void tst_ClientOptions::kioskSwitchesHoverOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hover");
    QTest::addRow("kiosk: off") << QStringList{u"--kiosk"_s} << false;
    QTest::addRow("kiosk among others: off")
            << QStringList{u"--mesa"_s, u"--kiosk"_s, u"--keyboard"_s} << false;
    QTest::addRow("no kiosk: left on") << QStringList{} << true;
    QTest::addRow("others without kiosk: left on")
            << QStringList{u"--fullscreen"_s, u"--keyboard"_s} << true;
}

// A public terminal is worked by touch: a hover effect would stay where the finger left.
void tst_ClientOptions::kioskSwitchesHoverOff()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hover);
    bool ok = false;
    const ClientOptions options = parse(arguments, &ok);
    QVERIFY(ok);
    QStyleHints *hints = QGuiApplication::styleHints();
    // The hints belong to the application and keep their value between rows. Switching hover on
    // first means that a kiosk row cannot decide the next one, and that "off" can only come from
    // configureApplication().
    hints->setUseHoverEffects(true);
    QVERIFY(hints->useHoverEffects());
    options.configureApplication();
    QCOMPARE(hints->useHoverEffects(), hover);
}

// The style hints that the kiosk mode sets belong to a GUI application, offscreen here. Without
// a display the offscreen platform keeps to its own surfaces; with one (the test command's X
// server) it loads that server's OpenGL for the surface format the options choose, and the
// driver is unloaded before the leak check, whose report then names no module.
int main(int argc, char *argv[])
{
    // Has to come before the application is constructed, because the platform plugin is loaded
    // there.
    qunsetenv("DISPLAY");
    QGuiApplication app(argc, argv);
    tst_ClientOptions tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_clientoptions.moc"
