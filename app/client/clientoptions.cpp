/*
 * Turns the parsed command line and one environment variable into a plain value object, then
 * applies that object to the process in two steps. The options are registered first and read back
 * from the processed parser; the port variable is read after that, because its upper limit depends
 * on how many demonstration files were given. One step writes variables that Qt reads while it
 * starts, so it comes before the application object; the other uses facilities that need that
 * object.
 */
#include "app/client/clientoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QStyleHints>
#include <QSurfaceFormat>
#include <QtGlobal>
#include <QtQuick3D/QQuick3D>

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// In the order in which they are tested.
constexpr std::array<std::pair<QStringView, ClientOptions::Renderer>, 6> rendererOptions{{
        {u"mesa", ClientOptions::Renderer::Mesa},
        {u"auto", ClientOptions::Renderer::Auto},
        {u"opengl", ClientOptions::Renderer::OpenGL},
        {u"vulkan", ClientOptions::Renderer::Vulkan},
        {u"d3d11", ClientOptions::Renderer::D3D11},
        {u"metal", ClientOptions::Renderer::Metal},
}};

} // namespace

void ClientOptions::addOptions(QCommandLineParser &parser)
{
    // The names here and those asked for in `read` must agree: for a name it was never given, the
    // parser only prints a warning and answers as if the option were absent.
    parser.addOptions({
            {u"mesa"_s, u"Use software OpenGL emulation through MESA"_s},
            {u"opengl"_s, u"Force native native OpenGL renderer"_s},
            {u"vulkan"_s, u"Force Vulkan renderer"_s},
            {u"d3d11"_s, u"Force Direct3D 11 (Windows) renderer"_s},
            {u"metal"_s, u"Force Metal (MacOS) renderer"_s},
            {u"auto"_s, u"Force auto renderer detection"_s},
            {u"keyboard"_s, QObject::tr("Activate virtual keyboard module")},
            {u"kiosk"_s, QObject::tr("Activate public terminal mode")},
            {u"ignore-compat"_s, QObject::tr("Don't check server version")},
            {u"fullscreen"_s, QObject::tr("Launch program in fullscreen mode")},
            {u"preload-demo"_s, u"Launch in demo-mode with supplied .tkb2 file loaded"_s,
             u"file"_s},
            {u"no-server"_s, u"Disable all embedded servers"_s},
    });
    parser.addVersionOption();
    parser.addHelpOption();
}

ClientOptions ClientOptions::read(const QCommandLineParser &parser)
{
    ClientOptions options;
    // Table order counts, not the order on the command line: `--vulkan --opengl` gives OpenGL,
    // whose row comes first.
    for (const auto &[name, renderer] : rendererOptions) {
        if (parser.isSet(name.toString())) {
            options.renderer = renderer;
            break;
        }
    }
    options.keyboard = parser.isSet(u"keyboard"_s);
    options.kiosk = parser.isSet(u"kiosk"_s);
    options.ignoreCompat = parser.isSet(u"ignore-compat"_s);
    options.fullscreen = parser.isSet(u"fullscreen"_s);
    options.noServer = parser.isSet(u"no-server"_s);
    options.demoFiles = parser.values(u"preload-demo"_s);
    return options;
}

bool ClientOptions::readEnvironment(QString *error)
{
    const QString text = qEnvironmentVariable("TARVIK_EMBEDDED_PORT");
    if (text.isEmpty())
        return true;
    // The servers bind their port and the next: the embedded one, or a pair per archive.
    const int last = 65535 - 1 - 2 * int(demoFiles.size());
    // No number reads as 0.
    const int port = text.toInt();
    // Without demonstration files the limit is 65535 - 1 - 0 = 65534; with two of them it is
    // 65530. Digits too large for an int also arrive as 0 and fail the lower bound.
    if (port < 1 || port > last) {
        if (error)
            *error = u"TARVIK_EMBEDDED_PORT must be a port number from 1 to %1, not \"%2\""_s.arg(last).arg(text);
        return false;
    }
    firstEmbeddedPort = port;
    return true;
}

void ClientOptions::prepareEnvironment() const
{
    switch (renderer) {
    case Renderer::Unchanged:
        break;
    case Renderer::Mesa:
        qputenv("QT_OPENGL_DLL", "opengl32sw.dll");
        // The DLL above names Windows' software library; on Linux Mesa's own switch picks
        // its software rasteriser.
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        // Qt takes this attribute into account only when it is set before the application object
        // is created.
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, true);
        qputenv("QSG_RHI_BACKEND", "opengl");
        break;
    case Renderer::Auto:
        // Unlike Unchanged, this also drops a backend that the caller's environment had chosen, so
        // Qt Quick picks its own.
        qunsetenv("QSG_RHI_BACKEND");
        break;
    case Renderer::OpenGL:
        qputenv("QSG_RHI_BACKEND", "opengl");
        break;
    case Renderer::Vulkan:
        qputenv("QSG_RHI_BACKEND", "vulkan");
        break;
    case Renderer::D3D11:
        qputenv("QSG_RHI_BACKEND", "d3d11");
        break;
    case Renderer::Metal:
        qputenv("QSG_RHI_BACKEND", "metal");
        break;
    }
    if (keyboard)
        qputenv("QT_IM_MODULE", "qtvirtualkeyboard");
    // Lets XMLHttpRequest in QML read local files, which Qt 6 refuses by default.
    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    // The client's controls are Material ones: the plain QtQuick.Controls types that the
    // screens and dialogs use (Button, Dialog, Menu, ...) must take that style too, not the
    // platform's default.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
}

void ClientOptions::configureApplication() const
{
    QGuiApplication::setWindowIcon(QIcon(u":/images/TarvikLogo.png"_s));
    QLoggingCategory::setFilterRules(loggingRules());
    // The -1 leaves the sample count to Qt Quick 3D. The default format must be in place before
    // the first window, as it reaches only those created later.
    const QSurfaceFormat format = QQuick3D::idealSurfaceFormat(-1);
    qDebug() << format;
    QSurfaceFormat::setDefaultFormat(format);
    if (kiosk)
        QGuiApplication::styleHints()->setUseHoverEffects(false);
}

QString ClientOptions::loggingRules()
{
    // Later rules override earlier ones, so the blanket rule has to stay first; `default` and
    // `qml` then get their debug output back. The last two rules give no level and so silence
    // warnings of their categories too.
    return u"*.debug=false\ndefault.debug=true\nqml.debug=true\nzmqAComm=false\ntarvik.sql=false"_s;
}
