/*
 * Checks a key and value store from two sides: what reads return after values are set and unset,
 * and which signals those calls emit. Presence and validity are separate questions, asked with
 * hasValue and getValue. Each test function creates its own storage, so nothing carries over.
 */
#include "devices/devicesessionvariablestorage.h"

#include "tarviktest.h"

#include <QSignalSpy>

class tst_DeviceSessionVariables : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreKeptByExactKey();
    void everySetAndUnsetIsSignalled();
};

void tst_DeviceSessionVariables::valuesAreKeptByExactKey()
{
    DeviceSessionVariableStorage storage;
    QVERIFY(!storage.hasValue(QStringLiteral("level")));
    QVERIFY(!storage.getValue(QStringLiteral("level")).isValid());

    storage.setValue(QStringLiteral("level"), 40);
    // Differs from the key above only in case; it must neither overwrite that value nor vanish
    // when the other is unset.
    storage.setValue(QStringLiteral("Level"), 7);
    QCOMPARE(storage.getValue(QStringLiteral("level")).toInt(), 40);
    QCOMPARE(storage.getValue(QStringLiteral("Level")).toInt(), 7);

    // An invalid value is a stored value all the same.
    storage.setValue(QStringLiteral("empty"), QVariant());
    QVERIFY(storage.hasValue(QStringLiteral("empty")));
    QVERIFY(!storage.getValue(QStringLiteral("empty")).isValid());

    storage.unsetValue(QStringLiteral("level"));
    QVERIFY(!storage.hasValue(QStringLiteral("level")));
    QVERIFY(storage.hasValue(QStringLiteral("Level")));
}

void tst_DeviceSessionVariables::everySetAndUnsetIsSignalled()
{
    DeviceSessionVariableStorage storage;
    QSignalSpy changed(&storage, &DeviceSessionVariableStorage::valueChanged);
    QSignalSpy unset(&storage, &DeviceSessionVariableStorage::valueUnset);

    storage.setValue(QStringLiteral("a"), 1);
    // The repeated value is deliberate: a set is signalled even when nothing changes.
    storage.setValue(QStringLiteral("a"), 1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("a"));
    QCOMPARE(changed.at(1).at(1).toInt(), 1);

    // The key was never set, yet its removal is still announced.
    storage.unsetValue(QStringLiteral("missing"));
    QCOMPARE(unset.size(), 1);
    QCOMPARE(unset.at(0).at(0).toString(), QStringLiteral("missing"));
}

TARVIK_TEST_MAIN(tst_DeviceSessionVariables)
#include "tst_devicesessionvariables.moc"
