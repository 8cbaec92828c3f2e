// The shared main of the Qt Quick Test executables (qmltestmain.cpp, compiled once); each
// executable's own main, written by tarvik_add_qml_test, calls it with what sets the suite apart.
#pragma once

class QObject;
class QQmlEngine;

struct TarvikQmlTestHooks
{
    // Of the executable's setup source: before the first test file (false ends the run as
    // failed), for each test file's engine, and after the last test file.
    bool (*start)() = nullptr;
    void (*engine)(QQmlEngine *engine) = nullptr;
    void (*finish)() = nullptr;
    // Registers the client's "ModelToArrayAdapter" and a "Backend" that stays disconnected
    // (qmltestclient.cpp); returns the object behind "Backend", which the main deletes before the
    // application.
    QObject *(*registerClientSingletons)() = nullptr;
    // Animations advance by one fixed step per tick (SteppingAnimationDriver) instead of the
    // test programs' ten frames a second (framerateanimationdriver.h): for suites that watch a
    // transition's middle.
    bool steppedAnimations = false;
};

int tarvikQmlTestMain(int argc, char **argv, const char *name, const char *sourceDir,
                      const TarvikQmlTestHooks &hooks);
