// The main of every Qt Quick Test executable (tarvik_add_qml_test): a QApplication (Qt Charts
// needs widgets), the client's import path and registrations, and the support object
// "TestSupport" of the import "TarvikTest" 1.0 for screenshots and model checks, the
// client's palette (the singleton "Colors" of "colors" 1.0), its date helpers ("DateTools"),
// its quaternion helper ("Quat" of "QuaternionHelper")
// and the enumeration holders "Fault" ("Faults") and "RadioDevicesListModel" ("radio"). Any QML
// warning during the run fails the executable, so a broken binding cannot pass unseen.
// Defines: TARVIK_QML_TEST_NAME, TARVIK_QML_TEST_SOURCE_DIR, TARVIK_SCREENSHOT_FOLDER; with
// TARVIK_QML_TEST_CLIENT_SINGLETONS also the client's "ModelToArrayAdapter" and a "Backend" that
// stays disconnected, for components that use them; TARVIK_QML_TEST_SETUP for an executable
// that brings a setup source (tarvik_add_qml_test's SETUP), which then defines the three
// functions declared below.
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

#ifdef TARVIK_QML_TEST_CLIENT_SINGLETONS
#include "fakecommunicator.h"
#include "qmlhelpers/modeltolistadapter.h"
#endif

#include <cstdio>
#include <memory>
#include <vector>
#include <dlfcn.h>

#ifdef TARVIK_QML_TEST_SETUP
// Of the executable's setup source: before the first test file (false ends the run as failed),
// for each test file's engine, and after the last test file.
bool tarvikQmlTestStart();
void tarvikQmlTestEngine(QQmlEngine *engine);
void tarvikQmlTestFinish();
#endif

namespace {

class TestSupport : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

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
    explicit Setup(TestSupport &support)
        : m_support(support)
    {
    }

    QStringList warnings;

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        fluid::registerTypes(engine);
#ifdef TARVIK_QML_TEST_SETUP
        tarvikQmlTestEngine(engine);
#endif
        connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors) {
                if (!m_support.takeExpected(error.toString()))
                    warnings.append(error.toString());
            }
        });
    }

private:
    TestSupport &m_support;
};

} // namespace

int main(int argc, char **argv)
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
#ifdef TARVIK_QML_TEST_CLIENT_SINGLETONS
    FakeCommunicator backend;
    qmlRegisterSingletonInstance<AbstractBackendCommunicator>("Backend", 1, 0, "Backend", &backend);
    qmlRegisterType<ModelToListAdapter>("ModelToArrayAdapter", 1, 0, "ModelToArrayAdapter");
#endif

#ifdef TARVIK_QML_TEST_SETUP
    if (!tarvikQmlTestStart()) {
        std::fprintf(stderr, "FAIL: the test setup did not start\n");
        tarvikQmlTestFinish();
        return 1;
    }
#endif
    Setup setup(support);
    const int result = quick_test_main_with_setup(argc, argv, TARVIK_QML_TEST_NAME,
                                                  TARVIK_QML_TEST_SOURCE_DIR, &setup);
#ifdef TARVIK_QML_TEST_SETUP
    tarvikQmlTestFinish();
#endif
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
