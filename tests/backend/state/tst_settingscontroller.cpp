/*
 * Runs a settings controller on a temporary storage and journal and checks what it holds in
 * memory, what it signals and what reaches the disk. Settings handed to load() are adopted and
 * stored, while nullopt makes it read the store. A change is accepted only after a load that
 * worked. A restart is played by building a second controller on the same site, so that its values
 * can come from the storage alone.
 */
#include "state/settingscontroller.h"

#include "statetestutils.h"
#include "tarviktest.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Fills two parts that are stored apart, the power table and one radio, so that equality after a
// reload covers both.
Model::Settings someSettings()
{
    Model::Settings settings;
    settings.pwm.byteFor60Power = 140;
    Model::MrfSettings radio;
    radio.hostPan = 0x1234;
    radio.hostChannel = 15;
    settings.mrf.push_back(radio);
    return settings;
}

} // namespace

class tst_SettingsController : public QObject
{
    Q_OBJECT

private slots:
    void beforeLoadDefault();
    void legacySettingsAreStored();
    void setSettingsAlwaysJournals();
    void failedSaveKeepsPrevious();
    void unreadableStoreRefusesChanges();
};

void tst_SettingsController::beforeLoadDefault()
{
    StateTest::Site site;
    SettingsController settings(site.storage, site.journal);
    QCOMPARE(settings.settings(), Model::Settings());
    QCOMPARE(settings.settings().pwm.byteFor100Power, 255);
}

void tst_SettingsController::legacySettingsAreStored()
{
    StateTest::Site site;
    {
        SettingsController settings(site.storage, site.journal);
        QSignalSpy changed(&settings, &SettingsController::settingsChanged);
        QVERIFY(settings.load(someSettings()));
        QCOMPARE(settings.settings(), someSettings());
        // The spy was attached before load(), so a signal sent while adopting the settings would
        // have been counted.
        QCOMPARE(changed.count(), 0);
    }
    SettingsController restarted(site.storage, site.journal);
    QVERIFY(restarted.load(std::nullopt));
    QCOMPARE(restarted.settings(), someSettings());
    QVERIFY(site.journalTexts().isEmpty());
}

void tst_SettingsController::setSettingsAlwaysJournals()
{
    StateTest::Site site;
    SettingsController settings(site.storage, site.journal);
    QVERIFY(settings.load(std::nullopt));
    QSignalSpy changed(&settings, &SettingsController::settingsChanged);

    QCOMPARE(settings.setSettings(someSettings()), ChangeResult::Done);
    // The same value a second time is not skipped as unchanged: it is saved, signalled and
    // journalled again, hence two of each below.
    QCOMPARE(settings.setSettings(someSettings()), ChangeResult::Done);

    QCOMPARE(changed.count(), 2);
    QCOMPARE(site.journalTexts(),
             (QStringList{u"Сохранены настройки"_s, u"Сохранены настройки"_s}));
    SettingsController restarted(site.storage, site.journal);
    QVERIFY(restarted.load(std::nullopt));
    QCOMPARE(restarted.settings(), someSettings());
}

void tst_SettingsController::failedSaveKeepsPrevious()
{
    StateTest::Site site;
    SettingsController settings(site.storage, site.journal);
    QVERIFY(settings.load(std::nullopt));
    const Model::Settings before = settings.settings();
    // The radio in someSettings() needs an insert into this table, so the save breaks at the
    // radios.
    QVERIFY(site.failWrites(u"Settings_Mrf"_s, u"INSERT"_s));
    QSignalSpy changed(&settings, &SettingsController::settingsChanged);

    QCOMPARE(settings.setSettings(someSettings()), ChangeResult::Refused);

    QCOMPARE(settings.settings(), before);
    QCOMPARE(changed.count(), 0);
    QVERIFY(site.journalTexts().isEmpty());
    // The power table went in the same group as the radios: it is not stored either.
    SettingsController restarted(site.storage, site.journal);
    QVERIFY(restarted.load(std::nullopt));
    QCOMPARE(restarted.settings(), before);
}

void tst_SettingsController::unreadableStoreRefusesChanges()
{
    StateTest::Site site;
    {
        SettingsController settings(site.storage, site.journal);
        QVERIFY(settings.load(std::nullopt));
        // Leaves a known radio in the store; the last check reads it back to prove that nothing
        // was overwritten.
        QCOMPARE(settings.setSettings(someSettings()), ChangeResult::Done);
    }
    // With one settings table gone the load fails as a whole, although the radio table can still
    // be read.
    QVERIFY(site.storageFile().exec(u"ALTER TABLE Settings_Lora RENAME TO Elsewhere"_s));
    SettingsController settings(site.storage, site.journal);

    QVERIFY(!settings.load(std::nullopt));

    // Accepting the defaults would replace the stored radio, and its 0x1234 would be lost.
    QCOMPARE(settings.setSettings(Model::Settings()), ChangeResult::Refused);
    QCOMPARE(site.storageFile().value(u"SELECT mrf_pan FROM Settings_Mrf"_s).toInt(), 0x1234);
}

TARVIK_TEST_MAIN(tst_SettingsController)
#include "tst_settingscontroller.moc"
