// The main of every Qt Quick Test executable (tarvik_add_qml_test): a QApplication (Qt Charts
// needs widgets), the client's import path and registrations, and the support object
// "TestSupport" of the import "TarvikTest" 1.0 for screenshots, model checks and the limit of
// every wait on the program ("waitMs": tryCompare, tryVerify and waitForRendering wait five
// seconds otherwise, too short for a sanitized client on a machine whose cores are all busy), the
// client's palette (the singleton "Colors" of "colors" 1.0), its date helpers ("DateTools"),
// its quaternion helper ("Quat" of "QuaternionHelper")
// and the enumeration holders "Fault" ("Faults") and "RadioDevicesListModel" ("radio"). Any QML
// warning during the run fails the executable, so a broken binding cannot pass unseen.
// Compiled once into a library (tests/common/CMakeLists.txt): each executable's own main,
// which tarvik_add_qml_test writes, names the suite and its folder and passes the hooks of its
// setup source and the client's singletons (qmltestclient.cpp) when it has them.
#include "qmltestmain.h"
#include "framerateanimationdriver.h"
#include "steppinganimationdriver.h"
#include "testwaits.h"

#include "communicator/connectionstorageaccessor.h"
#include "model/fault.h"
#include "models/colortheme.h"
#include "models/qqmlsortfilterproxymodel.h"
#include "models/radiodeviceslistmodel.h"
#include "qmlhelpers/applicationjsconsole.h"
#include "qml/Fluid/Core/fluidcore.h"
#include "qmlhelpers/datetools.h"
#include "qmlhelpers/quaternionhelper.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include <dlfcn.h>

namespace {

class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int waitMs READ waitMs CONSTANT)

public:
    using QObject::QObject;

    // The fixtures' limit of a wait on the program, for the timeout argument of every wait.
    int waitMs() const { return TarvikTest::DefaultWaitMs; }

    // Whether the Material Icons font draws the icon "category/name" (directly or through the
    // provider's replacement name), so that icon lists can be checked against the font.
    Q_INVOKABLE bool hasMaterialIcon(const QString &name) const
    {
        return fluid::MaterialIconProvider::hasIcon(name);
    }

    // Saves what the item shows to <build>/screenshots/<name>.png; false (with a warning, which
    // fails the run) when it cannot.
    Q_INVOKABLE bool screenshot(QQuickItem *item, const QString &name)
    {
        if (!item || !item->window() || name.isEmpty()) {
            qWarning("screenshot: no item in a window, or no name");
            return false;
        }
        QQuickWindow *window = item->window();
        const QImage full = window->grabWindow();
        const qreal ratio = window->effectiveDevicePixelRatio();
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRect area = QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect();
        const QImage image = full.copy(area.intersected(full.rect()));
        QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_FOLDER));
        const QString path = QStringLiteral(TARVIK_SCREENSHOT_FOLDER "/%1.png").arg(name);
        if (image.isNull() || !image.save(path)) {
            qWarning("screenshot: cannot write %s", qPrintable(path));
            return false;
        }
        return true;
    }

    // The largest difference of a colour channel between what two items of one window show,
    // pixel by pixel; -1 (with a warning) when they are not in one window or differ in size.
    Q_INVOKABLE int maxColourDifference(QQuickItem *first, QQuickItem *second)
    {
        if (!first || !second || !first->window() || first->window() != second->window()
            || first->size() != second->size()) {
            qWarning("maxColourDifference: two items of one size in one window are needed");
            return -1;
        }
        QQuickWindow *window = first->window();
        const QImage full = window->grabWindow().convertToFormat(QImage::Format_ARGB32);
        const qreal ratio = window->effectiveDevicePixelRatio();
        const auto area = [&](QQuickItem *item) {
            const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return full.copy(QRectF(scene.topLeft() * ratio, scene.size() * ratio).toAlignedRect());
        };
        const QImage a = area(first);
        const QImage b = area(second);
        if (a.size() != b.size()) {
            qWarning("maxColourDifference: the items lie partly outside the window");
            return -1;
        }
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                largest = std::max({largest, std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                                    std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                    std::abs(qBlue(lineA[x]) - qBlue(lineB[x])),
                                    std::abs(qAlpha(lineA[x]) - qAlpha(lineB[x]))});
            }
        }
        return largest;
    }

    // Makes a fresh temporary folder tree that lives until the run ends and returns its URL.
    // Each entry is a path relative to the folder, with ":<bytes>" for a file of that size
    // (zero bytes without) or a trailing "/" for a folder. Empty on failure, with a warning.
    Q_INVOKABLE QUrl makeTemporaryTree(const QStringList &entries)
    {
        auto *dir = new QTemporaryDir;
        m_folders.emplace_back(dir);
        if (!dir->isValid()) {
            qWarning("makeTemporaryTree: no temporary folder");
            return QUrl();
        }
        for (const QString &entry : entries) {
            const QString path = entry.section(QLatin1Char(':'), 0, 0);
            const qint64 size = entry.section(QLatin1Char(':'), 1).toLongLong();
            const QString full = dir->filePath(path);
            if (path.endsWith(QLatin1Char('/'))) {
                if (!QDir().mkpath(full)) {
                    qWarning("makeTemporaryTree: cannot make %s", qPrintable(full));
                    return QUrl();
                }
                continue;
            }
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile file(full);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size) {
                qWarning("makeTemporaryTree: cannot write %s", qPrintable(full));
                return QUrl();
            }
        }
        return QUrl::fromLocalFile(dir->path());
    }

    // From now until the run ends, QML warnings that contain the fragment are expected: they
    // no longer fail the run, and warningsSeen counts them.
    Q_INVOKABLE void expectWarnings(const QString &fragment)
    {
        if (!fragment.isEmpty() && !m_expected.contains(fragment))
            m_expected.insert(fragment, 0);
    }
    Q_INVOKABLE int warningsSeen(const QString &fragment) const
    {
        return m_expected.value(fragment);
    }
    // Whether the warning was expected; counted when it was.
    bool takeExpected(const QString &warning)
    {
        for (auto it = m_expected.begin(); it != m_expected.end(); ++it) {
            if (warning.contains(it.key())) {
                ++it.value();
                return true;
            }
        }
        return false;
    }

    // Checks every change the model reports for consistency until the model goes away; a
    // fault fails the running test function.
    Q_INVOKABLE void testModel(QAbstractItemModel *model)
    {
        if (model)
            new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest,
                                         model);
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
    QHash<QString, int> m_expected;
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup(TestSupport &support, const TarvikQmlTestHooks &hooks)
        : m_support(support), m_hooks(hooks)
    {
    }

    QStringList warnings;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        fluid::registerTypes(engine);
        if (m_hooks.engine)
            m_hooks.engine(engine);
        connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors) {
                if (!m_support.takeExpected(error.toString()))
                    warnings.append(error.toString());
            }
        });
    }

private:
    TestSupport &m_support;
    const TarvikQmlTestHooks &m_hooks;
};

} // namespace

int tarvikQmlTestMain(int argc, char **argv, const char *name, const char *sourceDir,
                      const TarvikQmlTestHooks &hooks)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "A QML test needs a display: run it under xvfb-run\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    // Mesa unloads its software driver when the last display closes, before the leak check at
    // exit; kept mapped, what it keeps until exit meets its suppression (cmake/lsan.supp).
    for (const QString &driver :
         QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs)) {
        const QByteArray path = QStringLiteral("/usr/lib/%1/dri/swrast_dri.so").arg(driver).toLocal8Bit();
        if (QFileInfo::exists(QString::fromLocal8Bit(path)))
            dlopen(path.constData(), RTLD_NOW | RTLD_NODELETE);
    }
    QApplication app(argc, argv);
    // Before the first window.
    installTestFrameRate();
    // Declared after the application, so deleted before it.
    std::unique_ptr<SteppingAnimationDriver> steppedAnimations;
    if (hooks.steppedAnimations) {
        steppedAnimations = std::make_unique<SteppingAnimationDriver>();
        steppedAnimations->install();
    }
    qqsfpm::registerQmlTypes();
    // The base of the controls' per-connection settings singleton, which every import of the
    // module resolves; without saved connections it stores nothing.
    qmlRegisterType<ConnectionStorageAccessor>("ConnectionStorageAccessor", 1, 0,
                                               "ConnectionStorageAccessor");
    // The console model, which controls read, without the program's log behind it.
    qmlRegisterSingletonType<ApplicationJsConsole>(
            "ApplicationConsole", 1, 0, "ApplicationConsole",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new ApplicationJsConsole(engine);
            });
    static TestSupport support;
    qmlRegisterSingletonInstance("TarvikTest", 1, 0, "TestSupport", &support);
    // The client's palette, as the shell registers it.
    static ColorTheme colors;
    qmlRegisterSingletonInstance("colors", 1, 0, "Colors", &colors);
    // As the shell registers them.
    qmlRegisterSingletonType<DateTools>("DateTools", 1, 0, "DateTools",
                                        [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                            return new DateTools(engine);
                                        });
    qmlRegisterSingletonType<QuaternionHelper>("QuaternionHelper", 1, 0, "Quat",
                                               [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                                   return new QuaternionHelper(engine);
                                               });
    qmlRegisterUncreatableMetaObject(Model::Fault::staticMetaObject, "Faults", 1, 0, "Fault",
                                     QStringLiteral("Only for GeneralFault enums"));
    qmlRegisterUncreatableType<RadioDevicesListModel>(
            "radio", 1, 0, "RadioDevicesListModel",
            QStringLiteral("Only enums, for other things use global object radioDevicesListModel"));
    // Declared after the application, so deleted before it.
    std::unique_ptr<QObject> clientBackend(
            hooks.registerClientSingletons ? hooks.registerClientSingletons() : nullptr);

    if (hooks.start && !hooks.start()) {
        std::fprintf(stderr, "FAIL: the test setup did not start\n");
        if (hooks.finish)
            hooks.finish();
        return 1;
    }
    Setup setup(support, hooks);
    const int result = quick_test_main_with_setup(argc, argv, name, sourceDir, &setup);
    if (hooks.finish)
        hooks.finish();
    if (!setup.warnings.isEmpty()) {
        std::fprintf(stderr, "FAIL: %lld QML warning(s) during the run:\n",
                     static_cast<long long>(setup.warnings.size()));
        for (const QString &warning : std::as_const(setup.warnings))
            std::fprintf(stderr, "  %s\n", qPrintable(warning));
        return result ? result : 1;
    }
    return result;
}

#include "qmltestmain.moc"
