// The baseline of the client's start-up: an empty QML window, set up as the tarvik program
// sets itself up (same options, environment, application object, logging rules and surface
// format; a compiled QML module loaded from the resources), that logs "First frame" when
// the window first swaps.
#include "app/client/clientoptions.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>

int main(int argc, char *argv[])
{
    const ClientOptions options;
    options.prepareEnvironment();
    QApplication app(argc, argv);
    options.configureApplication();

    std::atomic<bool> logged = false;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/BenchEmptyWindow/EmptyWindow.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&logged] {
                if (!logged.exchange(true)) {
                    std::fputs("First frame\n", stdout);
                    std::fflush(stdout);
                }
            },
            Qt::DirectConnection);
    return QApplication::exec();
}
