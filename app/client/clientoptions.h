// The command line of the `tarvik` program and the process set-up around the creation of the
// GUI application object: the environment Qt Quick reads at start, then the window icon,
// the logging rules, the Quick 3D surface format and the kiosk style. The program's entry
// and the screen tests (which start the client in-process as the program does) both use it.
// Main thread, before the event loop.
#pragma once

#include <QString>
#include <QStringList>

class QCommandLineParser;

struct ClientOptions
{
    // The first renderer option given, in the order of the enumeration, decides.
    enum class Renderer { Unchanged, Mesa, Auto, OpenGL, Vulkan, D3D11, Metal };

    // The embedded server's port (it binds the next one too); the demonstration servers take
    // theirs from two above it, two apart.
    static constexpr int DefaultEmbeddedPort = 23150;

    Renderer renderer = Renderer::Unchanged;
    bool keyboard = false;
    bool kiosk = false;
    bool ignoreCompat = false;
    bool fullscreen = false;
    bool noServer = false;
    // Every "preload-demo" value, in the order given.
    QStringList demoFiles;
    int firstEmbeddedPort = DefaultEmbeddedPort;

    // The twelve options, then the standard version and help options.
    static void addOptions(QCommandLineParser &parser);
    // The values of a parser that has processed the arguments.
    static ClientOptions read(const QCommandLineParser &parser);
    // Takes the embedded server's port from "TARVIK_EMBEDDED_PORT" when it is set and not empty,
    // so that two runs of the program on one machine (two test runs side by side) serve on
    // ports of their own. False, with the reason and nothing changed, when it is not a number
    // whose ports, for the embedded server and every demonstration archive, all exist.
    bool readEnvironment(QString *error);

    // Writes the renderer's, the input method's and QML's file-access variables, and asks
    // for software OpenGL when "mesa" decides. Before the GUI application object exists.
    void prepareEnvironment() const;
    // The window icon, the logging rules, the Quick 3D surface format and, in kiosk mode, no
    // hover effects. Right after the GUI application object exists.
    void configureApplication() const;

    // The logging filter rules, one per line.
    static QString loggingRules();
};
