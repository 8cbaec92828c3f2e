// Runtime permissions on a platform without them: each request is granted once, inside the
// call, and never denied; nothing is remembered between calls.
#include "system/runtimepermissionsmanager.h"

#include "tarviktest.h"

#include <QSignalSpy>

class TestRuntimePermissionsManager : public QObject
{
    Q_OBJECT

private slots:
    void grantedAtOnce_data();
    void grantedAtOnce();
};

void TestRuntimePermissionsManager::grantedAtOnce_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("granted");
    QTest::addColumn<QByteArray>("denied");
    QTest::addRow("storage") << QByteArray("getStoragePermission")
                             << QByteArray(SIGNAL(storageGranted()))
                             << QByteArray(SIGNAL(storageDenied()));
    QTest::addRow("sms") << QByteArray("getSmsPermission") << QByteArray(SIGNAL(smsGranted()))
                         << QByteArray(SIGNAL(smsDenied()));
    QTest::addRow("location") << QByteArray("getLocationPermission")
                              << QByteArray(SIGNAL(locationGranted()))
                              << QByteArray(SIGNAL(locationDenied()));
}

void TestRuntimePermissionsManager::grantedAtOnce()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, granted);
    QFETCH(QByteArray, denied);

    RuntimePermissionsManager manager;
    QList<QSignalSpy *> spies;
    const QByteArray allSignals[] = {SIGNAL(storageGranted()), SIGNAL(smsGranted()),
                                     SIGNAL(locationGranted()), SIGNAL(storageDenied()),
                                     SIGNAL(smsDenied()), SIGNAL(locationDenied())};
    for (const QByteArray &signal : allSignals)
        spies.append(new QSignalSpy(&manager, signal.constData()));
    const auto counts = [&] {
        QList<int> result;
        for (QSignalSpy *spy : spies)
            result.append(int(spy->count()));
        return result;
    };
    const auto index = [&](const QByteArray &signal) {
        return int(std::find(std::begin(allSignals), std::end(allSignals), signal)
                   - std::begin(allSignals));
    };

    // Called as QML calls it; the spies count without an event loop turn, so the signal
    // came inside the call.
    QVERIFY(QMetaObject::invokeMethod(&manager, request.constData(), Qt::DirectConnection));
    QList<int> expected(6, 0);
    expected[index(granted)] = 1;
    QCOMPARE(counts(), expected);

    QVERIFY(QMetaObject::invokeMethod(&manager, request.constData(), Qt::DirectConnection));
    expected[index(granted)] = 2;
    QCOMPARE(counts(), expected);
    QCOMPARE(spies[index(denied)]->count(), 0);
    qDeleteAll(spies);
}

TARVIK_TEST_MAIN(TestRuntimePermissionsManager)
#include "tst_runtimepermissionsmanager.moc"
