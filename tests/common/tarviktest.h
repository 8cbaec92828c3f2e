// Entry points for the project's Qt Test executables: every test runs with
// QStandardPaths in test mode so nothing lands in a real user's folders.
#pragma once

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#define TARVIK_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char *argv[])                                                           \
    {                                                                                          \
        QStandardPaths::setTestModeEnabled(true);                                              \
        QCoreApplication app(argc, argv);                                                      \
        app.setApplicationName(QStringLiteral("tarvik-test"));                                 \
        TestObject tc;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                             \
        return QTest::qExec(&tc, argc, argv);                                                  \
    }
