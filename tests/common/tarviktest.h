// Entry points for the project's Qt Test executables: every test runs with
// QStandardPaths in test mode so nothing lands in a real user's folders, and with the
// backend's record types registered, as the programs do at start.
#pragma once

#include "model/backendmetatypes.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#define TARVIK_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        QStandardPaths::setTestModeEnabled(true);                                              \
        QCoreApplication app(argc, argv);                                                      \
        app.setApplicationName(QStringLiteral("tarvik-test"));                                 \
        Model::registerBackendTypes();                                                         \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }

// The same for tests that create Qt Quick items (a QGuiApplication; the file includes
// <QGuiApplication>). The tests run on the offscreen platform that CTest sets.
#define TARVIK_GUI_APP_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        QStandardPaths::setTestModeEnabled(true);                                              \
        QGuiApplication app(argc, argv);                                                       \
        app.setApplicationName(QStringLiteral("tarvik-test"));                                 \
        Model::registerBackendTypes();                                                         \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
