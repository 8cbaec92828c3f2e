// The radio gateway list fed through the in-process communicator: rows from the published
// settings with their status figures carried over, the latency figures in 32-bit
// arithmetic, the summary texts, the port list, and the edits as the whole settings they
// post (refused while no settings have arrived), and the server's answer that tells each
// edit saved or refused.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "conversion/jsonapiradiostatus.h"
#include "conversion/jsonapisettings.h"
#include "models/radiodeviceslistmodel.h"

#include "tarviktest.h"
#include "testwaits.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>

#include <functional>
#include <memory>
#include <optional>

using Roles = RadioDevicesListModel::Roles;
using Type = RadioDevicesListModel::DeviceType;
using Edit = std::function<void(RadioDevicesListModel &)>;
using Expect = std::function<void(Model::Settings &)>;
using Answer = std::function<void(FakeCommunicator &, const FakeCommunicator::Request &)>;
// Registers the function types with Qt's meta-type system, through which addColumn and QFETCH
// carry them. The tables can then hold a piece of behaviour in a column, not just plain values.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(Answer)

namespace {

// Builds settings with the given number of gateways of each kind; a count of 0 leaves that list
// empty. The address or port name differs within a kind (0x3000, 0x3001 for MRF, 0x4000 up for
// LoRa, COM1 up for RS-485), so a test can tell which row it is looking at. Other fields keep
// their defaults. Two calls with the same counts give equal settings, and the tests on unchanged
// publications rest on that.
Model::Settings settingsWith(int mrf, int lora, int rs485)
{
    Model::Settings settings;
    for (int i = 0; i < mrf; ++i) {
        Model::MrfSettings row;
        row.hostAddress = quint16(0x3000 + i);
        settings.mrf.push_back(row);
    }
    for (int i = 0; i < lora; ++i) {
        Model::LoraSettings row;
        row.address = quint16(0x4000 + i);
        settings.lora.push_back(row);
    }
    for (int i = 0; i < rs485; ++i) {
        Model::Rs485Settings row;
        row.portName = QStringLiteral("COM%1").arg(i + 1);
        settings.rs485.push_back(row);
    }
    return settings;
}

// Puts the open flag last, with true as its default, while the record's constructor takes it
// third, before the three queue figures. Most callers can then write just the figures.
Model::RadioStatus status(Model::RadioType type, int index, quint32 low, quint32 normal,
                          quint32 high, bool open = true)
{
    return Model::RadioStatus(type, index, open, low, normal, high);
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. init and cleanup run around each table row too, so no row sees the model or
// communicator of another.
class tst_RadioDevicesListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsFromSettings();
    void settingsUpdates();
    void everyChangedGatewayTold_data();
    void everyChangedGatewayTold();
    void statusCarriesOver();
    void latencies_data();
    void latencies();
    void statusReplies();
    void summaryTexts_data();
    void summaryTexts();
    void summaryInEnglish();
    void ports();
    void edits_data();
    void edits();
    void editsBeforeSettings();
    void editsAfterAChangeOfServer();
    void answerOfAnEdit_data();
    void answerOfAnEdit();
    void lookups();

private:
    // Sends the settings as a converted entity rather than handing the object to the model, so the
    // conversion to and from the wire form is exercised as well.
    void publish(const Model::Settings &settings)
    {
        m_comm->publish("settings",
                        {JsonAPI::Entity::fromVariant(JsonAPI::Settings::toVariant(settings))});
    }
    // Asks for the status first and answers second: updateRadioStatus has to put the request in
    // the communicator before take can find it. The reply gives the client's own version as the
    // server's.
    void replyStatus(const std::vector<Model::RadioStatus> &records)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Model::RadioStatus &record : records)
            entities.push_back(
                    JsonAPI::Entity::fromVariant(JsonAPI::RadioStatus::toVariant(record)));
        JsonAPI::Response response(entities);
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        m_model->updateRadioStatus();
        m_comm->reply(m_comm->take("radio_status"), response);
    }
    // The settings the last edit posted; none when nothing was posted.
    std::optional<Model::Settings> posted()
    {
        const FakeCommunicator::Request request = m_comm->take("settings");
        if (request.id.isEmpty())
            return std::nullopt;
        // On failure QCOMPARE leaves its function with a plain return, which would not compile in
        // one that returns a value. The lambda, called on the spot, gives it a void function to
        // leave.
        [&] {
            QCOMPARE(request.document.method, JsonAPI::Request::Post);
            QCOMPARE(request.document.id.value_or(QString()), QStringLiteral("1"));
            QCOMPARE(request.document.data.size(), std::size_t(1));
        }();
        return JsonAPI::Settings::fromVariant(request.document.data.front());
    }
    // Goes through index() and data(), the way a view would read a row, so the attached model
    // tester's view of the model and the test's are the same.
    QVariant role(int row, int role) const { return m_model->data(m_model->index(row, 0), role); }

    // The order matters: the tester points at the model and the model at the communicator, so each
    // must outlive the one declared after it. Members are destroyed in reverse order, which keeps
    // this even without cleanup.
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<RadioDevicesListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_RadioDevicesListModel::init()
{
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    // Logging in may leave requests of its own in the list. They are dropped so that a later take
    // finds what the test itself caused.
    m_comm->requests.clear();
    m_model = std::make_unique<RadioDevicesListModel>(m_comm.get());
    // The tester follows the model's signals for the whole test and reports a broken model
    // contract, such as a wrong row count after a reset, as a test failure.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_RadioDevicesListModel::cleanup()
{
    // Taken down from the user to the used: the tester before the model it watches, the model
    // before the communicator it was given.
    m_tester.reset();
    m_model.reset();
    m_comm.reset();
}

void tst_RadioDevicesListModel::rowsFromSettings()
{
    QSignalSpy countChanged(m_model.get(), &RadioDevicesListModel::countChanged);
    publish(settingsWith(2, 1, 0));
    QCOMPARE(m_model->count(), 3);
    QCOMPARE(countChanged.size(), 1);
    // Pairs of type number and index within that type. Rows come grouped by kind, MRF (1) before
    // LoRa (3), and the index starts again at 0 for each kind, so row 2 is LoRa 0.
    const QList<std::pair<int, int>> keys{{1, 0}, {1, 1}, {3, 0}};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(role(row, Roles::DeviceTypeRole).toInt(), keys[row].first);
        QCOMPARE(role(row, Roles::DeviceIndexRole).toInt(), keys[row].second);
        // Without a status reply a new row counts as not working and its latency reads 0, rather
        // than being invalid.
        QCOMPARE(role(row, Roles::WorkingRole).toBool(), false);
        QCOMPARE(role(row, Roles::AverageLatencyRole).toUInt(), 0u);
    }
    QCOMPARE(role(1, Roles::ConfigRole).toMap().value("hostAddress").toInt(), 0x3001);
    QCOMPARE(role(2, Roles::ConfigRole).toMap().value("address").toInt(), 0x4000);
    QCOMPARE(role(2, Roles::ConfigRole).toMap().value("maximumReplyLength").toUInt(), 64u);
    // Addresses are shown in decimal: 0x3000 from settingsWith reads 12288. The channel 15 is the
    // default, as settingsWith does not set it.
    QCOMPARE(role(0, Roles::PrettyStringRole).toString(), QStringLiteral("MRF: 12288 Ch: 15"));
    QCOMPARE(m_model->roleNames().size(), 10);
    // The role numbers are fixed here at both ends, deviceType at 257 and prettyString at 266,
    // since Qt::UserRole is 256. The notification texts in other tests spell these numbers out, so
    // a role added or moved has to be followed there.
    QCOMPARE(m_model->roleNames().value(Qt::UserRole + 1), QByteArray("deviceType"));
    QCOMPARE(m_model->roleNames().value(Qt::UserRole + 10), QByteArray("prettyString"));
}

void tst_RadioDevicesListModel::settingsUpdates()
{
    publish(settingsWith(2, 1, 0));
    ModelNotifications seen(m_model.get());
    QSignalSpy countChanged(m_model.get(), &RadioDevicesListModel::countChanged);
    // The same gateways published again (another setting's save): no row is told.
    publish(settingsWith(2, 1, 0));
    QCOMPARE(seen.lines, QStringList());
    Model::Settings settings = settingsWith(2, 1, 0);
    settings.lora[0].spreadingFactor = 9;
    publish(settings);
    // Only the gateway that changed.
    QCOMPARE(seen.lines, QStringList{"change 2 1 [257,258,259,260,261,262,263,264,265,266]"});
    // The count signal comes with every publication here, even when the number of rows stays 3:
    // once for the unchanged settings and once for the changed ones. The later checks go on from
    // this figure, to 3, 4 and 5.
    QCOMPARE(countChanged.size(), 2);
    QCOMPARE(role(2, Roles::ConfigRole).toMap().value("spreadingFactor").toUInt(), 9u);

    // A gateway more or fewer is told as a reset, not as inserted or removed rows. A view
    // therefore loses its per-row state at that point.
    publish(settingsWith(2, 1, 1));
    QCOMPARE(seen.lines.last(), QStringLiteral("reset"));
    QCOMPARE(countChanged.size(), 3);
    QCOMPARE(m_model->count(), 4);
    publish(settingsWith(0, 0, 0));
    QCOMPARE(seen.lines.last(), QStringLiteral("reset"));
    QCOMPARE(m_model->count(), 0);
    // Nothing to change in no rows: no notification but the count's.
    seen.lines.clear();
    publish(settingsWith(0, 0, 0));
    QCOMPARE(seen.lines, QStringList());
    QCOMPARE(countChanged.size(), 5);
}

void tst_RadioDevicesListModel::everyChangedGatewayTold_data()
{
    // Rows of settingsWith(2, 1, 2): MRF 0, MRF 1, LoRa 0, RS-485 0, RS-485 1.
    QTest::addColumn<QList<int>>("changedRows");
    QTest::addRow("the first") << QList<int>{0};
    QTest::addRow("the last") << QList<int>{4};
    QTest::addRow("one of each kind") << QList<int>{0, 2, 3};
    QTest::addRow("two apart, the last among them") << QList<int>{1, 4};
}

// A publication that changes several gateways tells each of them, and only them.
void tst_RadioDevicesListModel::everyChangedGatewayTold()
{
    QFETCH(QList<int>, changedRows);

    publish(settingsWith(2, 1, 2));
    QCOMPARE(m_model->count(), 5);
    ModelNotifications seen(m_model.get());
    Model::Settings settings = settingsWith(2, 1, 2);
    // Maps a row back to its list: 0 and 1 are MRF, 2 is LoRa, and from 3 on RS-485 with row - 3
    // as the index, so row 4 is rs485[1]. The values written differ from the defaults (channel 15,
    // spreading factor 6, speed 9600); otherwise nothing would count as changed.
    for (const int row : std::as_const(changedRows)) {
        if (row < 2)
            settings.mrf[std::size_t(row)].hostChannel = 20;
        else if (row == 2)
            settings.lora[0].spreadingFactor = 9;
        else
            settings.rs485[std::size_t(row - 3)].speed = 19200;
    }
    publish(settings);
    // The comparison is of ordered lists, so the table's rows must be given in ascending order.
    // For {1, 4} it expects one notification for row 1 and then one for row 4, not a single one
    // spanning 1 to 4.
    QStringList expected;
    for (const int row : std::as_const(changedRows))
        expected << QStringLiteral("change %1 1 [257,258,259,260,261,262,263,264,265,266]").arg(row);
    QCOMPARE(seen.lines, expected);
}

void tst_RadioDevicesListModel::statusCarriesOver()
{
    publish(settingsWith(2, 0, 0));
    // The two records differ in all that is checked later: the first is open with an average of
    // 20, the second closed with 7. It is then clear whose figures a row shows.
    replyStatus({status(Model::RadioType::Mrf, 0, 100, 20, 0),
                 status(Model::RadioType::Mrf, 1, 0, 7, 0, false)});
    QCOMPARE(role(0, Roles::AverageLatencyRole).toUInt(), 20u);
    QCOMPARE(role(1, Roles::MediumQueueLatencyRole).toUInt(), 7u);

    // Row 0 removed: the former row 1 is (MRF, 0) now and shows row 0's figures until the
    // next status reply.
    Model::Settings settings = settingsWith(2, 0, 0);
    settings.mrf.erase(settings.mrf.begin());
    publish(settings);
    QCOMPARE(m_model->count(), 1);
    // The configuration is the second gateway's while the status is the first's, because status is
    // matched by type and index and not by address. The maximum of 60 is (100 + 20) / 2 from the
    // first record.
    QCOMPARE(role(0, Roles::ConfigRole).toMap().value("hostAddress").toInt(), 0x3001);
    QCOMPARE(role(0, Roles::WorkingRole).toBool(), true);
    QCOMPARE(role(0, Roles::MaximumLatencyRole).toUInt(), 60u);
}

// The expected figures fit this rule: the average is the normal figure when high is 0, else
// (normal + high) / 2 rounded down; the maximum is the larger of the average and (low + average) /
// 2. For 100, 20, 40 that gives 30 and 65. For 2, 20, 40 half the sum is 16, so the average of 30
// stands.
void tst_RadioDevicesListModel::latencies_data()
{
    QTest::addColumn<quint32>("low");
    QTest::addColumn<quint32>("normal");
    QTest::addColumn<quint32>("high");
    QTest::addColumn<quint32>("average");
    QTest::addColumn<quint32>("maximum");
    QTest::addRow("high idle") << 100u << 20u << 0u << 20u << 60u;
    QTest::addRow("high busy") << 100u << 20u << 40u << 30u << 65u;
    QTest::addRow("low below average") << 2u << 20u << 40u << 30u << 30u;
    QTest::addRow("odd halves") << 0u << 3u << 4u << 3u << 3u;
    // The server's figures in its width: the sum wraps.
    QTest::addRow("wrapping sum") << 0u << 0xFFFFFFFFu << 3u << 1u << 1u;
    // Here it is low + average that wraps: 0xFFFFFFFF + 2 becomes 1, whose half is 0, so the
    // average of 2 is the larger and remains the maximum.
    QTest::addRow("wrapping maximum") << 0xFFFFFFFFu << 2u << 0u << 2u << 2u;
}

void tst_RadioDevicesListModel::latencies()
{
    QFETCH(quint32, low);
    QFETCH(quint32, normal);
    QFETCH(quint32, high);
    QFETCH(quint32, average);
    QFETCH(quint32, maximum);
    publish(settingsWith(0, 1, 0));
    replyStatus({status(Model::RadioType::Lora, 0, low, normal, high)});
    QCOMPARE(role(0, Roles::LowQueueLatencyRole).toUInt(), low);
    QCOMPARE(role(0, Roles::MediumQueueLatencyRole).toUInt(), normal);
    QCOMPARE(role(0, Roles::HighQueueLatencyRole).toUInt(), high);
    QCOMPARE(role(0, Roles::AverageLatencyRole).toUInt(), average);
    QCOMPARE(role(0, Roles::MaximumLatencyRole).toUInt(), maximum);
}

void tst_RadioDevicesListModel::statusReplies()
{
    ModelNotifications seen(m_model.get());
    // A status reply that arrives before any settings finds no rows. It must neither create them
    // nor notify.
    replyStatus({status(Model::RadioType::Mrf, 0, 1, 2, 3)});
    QCOMPARE(seen.lines, QStringList());

    publish(settingsWith(1, 0, 2));
    seen.lines.clear();
    QSignalSpy countChanged(m_model.get(), &RadioDevicesListModel::countChanged);
    // The record for the absent LoRa gateway is skipped, the one after it applied.
    replyStatus({status(Model::RadioType::Lora, 0, 1, 1, 1),
                 status(Model::RadioType::Rs485, 1, 0, 5, 0)});
    // MRF 0, RS-485 0 and RS-485 1 are rows 0 to 2, so the applied record lands in row 2. A status
    // reply tells roles 260 to 265 and leaves out the type (257) and the summary text (266), which
    // do not depend on the status figures.
    QCOMPARE(seen.lines, QStringList{"change 2 1 [260,261,262,263,264,265]"});
    QCOMPARE(role(2, Roles::AverageLatencyRole).toUInt(), 5u);
    QCOMPARE(role(1, Roles::AverageLatencyRole).toUInt(), 0u);
    QCOMPARE(countChanged.size(), 0);
}

void tst_RadioDevicesListModel::summaryTexts_data()
{
    QTest::addColumn<QVariantMap>("config");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("text");
    QTest::addRow("mrf default") << Model::MrfSettings::toVariant({}).toMap() << int(Type::MRF) << 0
                                 << QVariant("MRF: 12288 Ch: 15");
    // The frequency is shown in millions with no trailing decimal: 434000000 reads 434, while
    // 868100000 in the next row reads 868.1.
    QTest::addRow("lora default") << Model::LoraSettings::toVariant({}).toMap() << int(Type::LoRa)
                                  << 0 << QVariant("LoRa 0: 12288 F: 434 SF: 6");
    QTest::addRow("lora 868.1") << QVariantMap{{"frequency", 868100000},
                                               {"address", 5},
                                               {"spreadingFactor", 12}}
                                << int(Type::LoRa) << 2 << QVariant("LoRa 2: 5 F: 868.1 SF: 12");
    // One decimal at most is kept, and 868150000 reads 868.1, not 868.2. The address and spreading
    // factor are absent from the map and read 0, as in the row with missing keys.
    QTest::addRow("lora 868.15") << QVariantMap{{"frequency", 868150000}} << int(Type::LoRa) << 1
                                 << QVariant("LoRa 1: 0 F: 868.1 SF: 0");
    QTest::addRow("rs485 raw")
            << QVariantMap{{"portName", "COM3"}, {"address", 1}, {"speed", 9600}, {"rawMode", true}}
            << int(Type::RS485) << 0 << QVariant("RS485 0 (COM3): 1 BAUD: 9600 RAW");
    QTest::addRow("rs485 no port")
            << QVariantMap{{"portName", ""}, {"address", 1}, {"speed", 9600}, {"rawMode", false}}
            << int(Type::RS485) << 0 << QVariant("RS485 0 (Выкл): 1 BAUD: 9600");
    QTest::addRow("missing keys") << QVariantMap() << int(Type::MRF) << 0
                                  << QVariant("MRF: 0 Ch: 0");
    // The types without a summary give an invalid QVariant rather than an empty string, and the
    // comparison tells the two apart.
    QTest::addRow("network") << QVariantMap() << int(Type::Network) << 0 << QVariant();
    QTest::addRow("none") << QVariantMap() << int(Type::None) << 0 << QVariant();
}

void tst_RadioDevicesListModel::summaryTexts()
{
    QFETCH(QVariantMap, config);
    QFETCH(int, type);
    QFETCH(int, index);
    QFETCH(QVariant, text);
    // summaryText is static and reads just the item it is given, so no settings or communicator
    // are involved. The type numbers are cast straight to Model::RadioType, which needs both enums
    // to agree on them.
    RadioDevicesListModel::Item item;
    item.status.deviceType = Model::RadioType(type);
    item.status.deviceIndex = index;
    item.config = config;
    QCOMPARE(RadioDevicesListModel::summaryText(item), text);
}

void tst_RadioDevicesListModel::summaryInEnglish()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    // The translator has to be in place before the settings are published and the text is read, so
    // the text is English whichever of the two moments produces it.
    QCoreApplication::installTranslator(&translator);
    Model::Settings settings = settingsWith(0, 0, 1);
    settings.rs485[0].portName.clear();
    publish(settings);
    // The text is copied while the translator is installed and compared after its removal. A
    // failing QCOMPARE leaves the function at once, and this way it cannot skip the removal.
    const QString text = role(0, Roles::PrettyStringRole).toString();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(text, QStringLiteral("RS485 0 (Disabled): 12288 BAUD: 9600"));
}

void tst_RadioDevicesListModel::ports()
{
    QSignalSpy changed(m_model.get(), &RadioDevicesListModel::availableComPortsChanged);
    // Plays one full round: the model asks for the ports, and the waiting request is answered with
    // the given list. Called several times, it shows which replies count as a change.
    const auto answer = [this](const QStringList &ports) {
        m_model->updateAvailablePorts();
        JsonAPI::Entity entity(QStringLiteral("available_com_ports"), QString());
        entity.setAttribute(QStringLiteral("ports"), ports);
        JsonAPI::Response response(entity.toVariant());
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        m_comm->reply(m_comm->take("available_com_ports"), response);
    };
    answer({"COM1", "COM3"});
    QCOMPARE(m_model->getAvailableComPorts(), (QStringList{"COM1", "COM3"}));
    QCOMPARE(m_model->property("availableComPorts").toStringList(), (QStringList{"COM1", "COM3"}));
    QCOMPARE(changed.size(), 1);
    // An equal list brings no signal, but the same ports in another order do, as the order is part
    // of what the list shows.
    answer({"COM1", "COM3"});
    QCOMPARE(changed.size(), 1);
    answer({"COM3", "COM1"});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(m_model->getAvailableComPorts(), (QStringList{"COM3", "COM1"}));
}

// Each row pairs an edit on the model with the same change made by hand to the settings that
// edits() publishes: 3 MRF, 2 LoRa and 2 RS-485. The indices are chosen for those counts. The
// explicit Edit and Expect are needed because a table column takes its exact type, and a bare
// lambda is not one.
void tst_RadioDevicesListModel::edits_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Expect>("expected");

    QTest::addRow("add LoRa") << Edit([](RadioDevicesListModel &m) { m.addDevice(Type::LoRa); })
                              << Expect([](Model::Settings &s) { s.lora.emplace_back(); });
    QTest::addRow("add MRF") << Edit([](RadioDevicesListModel &m) { m.addDevice(Type::MRF); })
                             << Expect([](Model::Settings &s) { s.mrf.emplace_back(); });
    QTest::addRow("add RS485") << Edit([](RadioDevicesListModel &m) { m.addDevice(Type::RS485); })
                               << Expect([](Model::Settings &s) { s.rs485.emplace_back(); });
    // An edit that changes nothing, here an unknown kind and below an index out of range, is still
    // posted, with the settings as they were. edits() requires a post for these rows too.
    QTest::addRow("add Network") << Edit([](RadioDevicesListModel &m) {
        m.addDevice(Type::Network);
    }) << Expect([](Model::Settings &) {});
    QTest::addRow("remove LoRa 0")
            << Edit([](RadioDevicesListModel &m) { m.removeDevice(Type::LoRa, 0); })
            << Expect([](Model::Settings &s) { s.lora.erase(s.lora.begin()); });
    QTest::addRow("remove RS485 1 (last)")
            << Edit([](RadioDevicesListModel &m) { m.removeDevice(Type::RS485, 1); })
            << Expect([](Model::Settings &s) { s.rs485.pop_back(); });
    QTest::addRow("remove RS485 2 (past the end)")
            << Edit([](RadioDevicesListModel &m) { m.removeDevice(Type::RS485, 2); })
            << Expect([](Model::Settings &) {});
    QTest::addRow("remove RS485 5")
            << Edit([](RadioDevicesListModel &m) { m.removeDevice(Type::RS485, 5); })
            << Expect([](Model::Settings &) {});
    QTest::addRow("remove MRF -1")
            << Edit([](RadioDevicesListModel &m) { m.removeDevice(Type::MRF, -1); })
            << Expect([](Model::Settings &) {});
    QTest::addRow("configure LoRa 1") << Edit([](RadioDevicesListModel &m) {
        m.setDeviceConfig(Type::LoRa, 1,
                          QVariantMap{{"frequency", 868100000},
                                      {"spreadingFactor", 7},
                                      {"address", 77},
                                      {"portName", "ttyUSB1"}});
    }) << Expect([](Model::Settings &s) {
        // The expected gateway is built from the map alone, so the edit replaces the whole entry:
        // its former address 0x4001 becomes 77, and a key left out of the map does not keep its
        // old value.
        s.lora[1] = Model::LoraSettings::fromVariant(QVariantMap{{"frequency", 868100000},
                                                                 {"spreadingFactor", 7},
                                                                 {"address", 77},
                                                                 {"portName", "ttyUSB1"}});
    });
    QTest::addRow("configure MRF 3 (past the end)") << Edit([](RadioDevicesListModel &m) {
        m.setDeviceConfig(Type::MRF, 3, QVariantMap{{"hostChannel", 20}});
    }) << Expect([](Model::Settings &) {});
}

void tst_RadioDevicesListModel::edits()
{
    QFETCH(Edit, edit);
    QFETCH(Expect, expected);
    Model::Settings settings = settingsWith(3, 2, 2);
    // A setting that has nothing to do with gateways. As an edit posts the settings as a whole,
    // one that dropped or reset this value would overwrite it on the server, and the comparison
    // below would fail.
    settings.pwm.byteFor80Power = 200;
    publish(settings);
    ModelNotifications seen(m_model.get());

    edit(*m_model);
    const std::optional<Model::Settings> sent = posted();
    QVERIFY(sent);
    // The change is applied to the local copy only after the edit, so the model cannot have seen
    // it. The comparison then covers the whole settings, not just the edited list.
    expected(settings);
    QCOMPARE(*sent, settings);
    // The rows wait for the server's publication.
    QCOMPARE(seen.lines, QStringList());
    QCOMPARE(m_model->count(), 7);
}

void tst_RadioDevicesListModel::editsBeforeSettings()
{
    QSignalSpy refused(m_model.get(), &RadioDevicesListModel::saveRefused);
    // ignoreMessage covers one message per call and must come before the message. It also makes
    // the test fail if the warning never appears, so this checks for three warnings as well as
    // silencing them.
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
    m_model->addDevice(Type::LoRa);
    m_model->setDeviceConfig(Type::MRF, 0, QVariantMap());
    m_model->removeDevice(Type::MRF, 0);
    QVERIFY(!posted());
    // Each refusal is said, with why: the page waits for an answer to every edit.
    QCOMPARE(refused.count(), 3);
    for (const QList<QVariant> &arguments : refused)
        QCOMPARE(arguments.front().toString(),
                 QStringLiteral("Не сохранено: настройки сервера ещё не получены"));
    // Once the server's settings are known, edits go out.
    publish(settingsWith(0, 2, 0));
    m_model->addDevice(Type::LoRa);
    const std::optional<Model::Settings> sent = posted();
    QVERIFY(sent);
    // The two published gateways plus the added one, which goes to the end with the default
    // values. The row count stays 2, since the model has not been sent the new settings back.
    QCOMPARE(sent->lora.size(), std::size_t(3));
    QCOMPARE(sent->lora[2].frequency, quint64(434000000));
    QCOMPARE(sent->lora[2].spreadingFactor, 6u);
    QCOMPARE(sent->lora[2].address, quint16(12288));
    QCOMPARE(m_model->count(), 2);
}

void tst_RadioDevicesListModel::editsAfterAChangeOfServer()
{
    publish(settingsWith(2, 1, 1));
    QCOMPARE(m_model->count(), 4);

    // Another server: what the first one published is no longer the server's record.
    QSignalSpy countChanged(m_model.get(), &RadioDevicesListModel::countChanged);
    // A second login stands for the change of server. Its own requests are cleared again, so that
    // posted() below would find only a post caused by the edits.
    m_comm->login();
    m_comm->requests.clear();
    QCOMPARE(m_model->count(), 0);
    QVERIFY(!countChanged.isEmpty());
    for (int i = 0; i < 3; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
    m_model->addDevice(Type::RS485);
    m_model->setDeviceConfig(Type::MRF, 1, QVariantMap{{"hostChannel", 20}});
    m_model->removeDevice(Type::LoRa, 0);
    QVERIFY(!posted());

    // The new server's own record is edited.
    publish(settingsWith(0, 0, 1));
    m_model->addDevice(Type::RS485);
    const std::optional<Model::Settings> sent = posted();
    QVERIFY(sent);
    // The lists hold the one published RS-485 gateway and the added one. Any MRF or LoRa entry
    // here would have been carried over from the first server and written to the second.
    QCOMPARE(sent->mrf.size(), std::size_t(0));
    QCOMPARE(sent->lora.size(), std::size_t(0));
    QCOMPARE(sent->rs485.size(), std::size_t(2));

    // Nor is a record kept while no server is connected.
    m_comm->disconnectFromServer();
    QCOMPARE(m_model->count(), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
    m_model->addDevice(Type::MRF);
    QVERIFY(!posted());
}

// Each edit's outcome is the server's answer to it, not its sending: taken, refused with the
// server's reason, unanswered in time, or cut off with its connection.
void tst_RadioDevicesListModel::answerOfAnEdit_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");

    // The three edits aim at gateways present in settingsWith(1, 1, 1), which answerOfAnEdit()
    // publishes, so the outcome depends on the answer and not on a bad index.
    const Edit add([](RadioDevicesListModel &m) { m.addDevice(Type::LoRa); });
    const Edit change([](RadioDevicesListModel &m) {
        m.setDeviceConfig(Type::MRF, 0, QVariantMap{{"hostChannel", 20}});
    });
    const Edit remove([](RadioDevicesListModel &m) { m.removeDevice(Type::RS485, 0); });
    const Answer taken([](FakeCommunicator &c, const FakeCommunicator::Request &request) {
        JsonAPI::Response response(std::vector<JsonAPI::Entity>{
                JsonAPI::Entity(QStringLiteral("response"), QString())});
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        c.reply(request, response);
    });
    // Two errors in one answer: the message is expected to give the text of both, in order and
    // joined with a semicolon, and not their codes.
    const Answer refused([](FakeCommunicator &c, const FakeCommunicator::Request &request) {
        c.replyErrors(request, {{QStringLiteral("settings_error"),
                                 QStringLiteral("Недопустимая частота"), QString()},
                                {QStringLiteral("store_refused"),
                                 QStringLiteral("Хранилище отказало"), QString()}});
    });
    const Answer none([](FakeCommunicator &c, const FakeCommunicator::Request &) { c.expire(); });
    const Answer cut([](FakeCommunicator &c, const FakeCommunicator::Request &) {
        c.disconnectFromServer();
    });
    // A new connection ends the requests of the last one before it tells its status.
    const Answer anew([](FakeCommunicator &c, const FakeCommunicator::Request &) { c.login(); });
    const QString bothReasons = QStringLiteral("Не сохранено: Недопустимая частота; Хранилище отказало");
    QTest::addRow("add taken") << add << taken << true << QString();
    QTest::addRow("change taken") << change << taken << true << QString();
    QTest::addRow("removal taken") << remove << taken << true << QString();
    QTest::addRow("add refused") << add << refused << false << bothReasons;
    QTest::addRow("change refused") << change << refused << false << bothReasons;
    QTest::addRow("removal refused") << remove << refused << false << bothReasons;
    QTest::addRow("change unanswered")
            << change << none << false << QStringLiteral("Не сохранено: Сервер не ответил");
    QTest::addRow("change cut off") << change << cut << false
                                    << QStringLiteral("Не сохранено: соединение с сервером прервалось");
    QTest::addRow("change connected anew")
            << change << anew << false << QStringLiteral("Не сохранено: соединение с сервером прервалось");
}

void tst_RadioDevicesListModel::answerOfAnEdit()
{
    QFETCH(Edit, edit);
    QFETCH(Answer, answer);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    publish(settingsWith(1, 1, 1));
    QSignalSpy saved(m_model.get(), &RadioDevicesListModel::saved);
    QSignalSpy refused(m_model.get(), &RadioDevicesListModel::saveRefused);

    edit(*m_model);
    // The request is taken before the answer is played, because the answers that reply need it.
    // Timing out, cutting off and logging in anew act on the communicator as a whole and ignore
    // it.
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("settings"));
    QVERIFY(!request.id.isEmpty());
    // Sent is not saved.
    QCOMPARE(saved.count(), 0);
    QCOMPARE(refused.count(), 0);

    answer(*m_comm, request);
    // A request cut off with its connection is released on the next turn of the loop.
    QTRY_VERIFY_WITH_TIMEOUT(saved.count() + refused.count() > 0, TarvikTest::DefaultWaitMs);
    // Exactly one of the two signals must come, and once. The wait above ends at the first of
    // either, so both counts are checked to catch a save that is also told as refused.
    QCOMPARE(saved.count(), taken ? 1 : 0);
    QCOMPARE(refused.count(), taken ? 0 : 1);
    if (!taken)
        QCOMPARE(refused.front().front().toString(), message);
}

void tst_RadioDevicesListModel::lookups()
{
    publish(settingsWith(1, 1, 1));
    QCOMPARE(m_model->indexForDevice(Type::LoRa, 0), 1);
    QCOMPARE(m_model->indexForDevice(Type::RS485, 0), 2);
    // A kind that is present with an index that is not, and a kind that has no rows, both give -1
    // rather than a nearby row.
    QCOMPARE(m_model->indexForDevice(Type::LoRa, 1), -1);
    QCOMPARE(m_model->indexForDevice(Type::Network, 0), -1);
    const QVariantMap outside = m_model->get(7);
    // A row outside the list still gives a map with all ten role names as keys, each with an
    // invalid value, so a caller can look up a name without checking the row first.
    QCOMPARE(outside.size(), 10);
    for (const QVariant &value : outside)
        QVERIFY(!value.isValid());
    QCOMPARE(m_model->get(1).value("deviceType").toInt(), 3);
    QVERIFY(!role(0, Qt::DisplayRole).isValid());
    // One past the last role, 266, and the standard display role both give nothing: the data is
    // reachable through the model's own roles alone.
    QVERIFY(!role(0, Qt::UserRole + 11).isValid());
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp;
// without it the class's meta-object code would be missing at link time.
TARVIK_TEST_MAIN(tst_RadioDevicesListModel)
#include "tst_radiodeviceslistmodel.moc"
