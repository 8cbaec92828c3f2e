#include "storage/settingsstorage.h"

#include <QSqlQuery>

#include <iterator>

using namespace Qt::StringLiterals;
using Model::LoraSettings;
using Model::MrfSettings;
using Model::Rs485Settings;
using Model::Settings;

namespace {

constexpr int storageVersion = 5;

// Keywords of the enumerations in their text columns; the first entry of each table
// stands for any value the table does not know, in both directions.
template<typename Enum>
struct Keyword
{
    Enum value;
    const char *text;
};

constexpr Keyword<RadioDutyCycle::DutyCycle> dutyCycles[] = {
        {RadioDutyCycle::Duty50, "duty50"}, {RadioDutyCycle::Duty100, "duty100"},
        {RadioDutyCycle::Duty33, "duty33"}, {RadioDutyCycle::Duty25, "duty25"},
        {RadioDutyCycle::Duty10, "duty10"}, {RadioDutyCycle::Duty1, "duty1"},
};
constexpr Keyword<RS485PortSettings::DataBits> dataBits[] = {
        {RS485PortSettings::DataBits8, "8bits"},
        {RS485PortSettings::DataBits7, "7bits"},
        {RS485PortSettings::DataBits6, "6bits"},
        {RS485PortSettings::DataBits5, "5bits"},
};
constexpr Keyword<RS485PortSettings::StopBits> stopBits[] = {
        {RS485PortSettings::StopBits1, "1stop"},
        {RS485PortSettings::StopBits1andHalf, "1.5stop"},
        {RS485PortSettings::StopBits2, "2stop"},
};
constexpr Keyword<RS485PortSettings::Parity> parities[] = {
        {RS485PortSettings::ParityNone, "none"}, {RS485PortSettings::ParityEven, "even"},
        {RS485PortSettings::ParityOdd, "odd"},   {RS485PortSettings::ParitySpace, "space"},
        {RS485PortSettings::ParityMark, "mark"},
};
constexpr Keyword<RS485PortSettings::FlowControl> flowControls[] = {
        {RS485PortSettings::ControlNone, "none"},
        {RS485PortSettings::ControlHardware, "hardware"},
        {RS485PortSettings::ControlSoftware, "software"},
};

template<typename Enum, size_t N>
QString toKeyword(const Keyword<Enum> (&table)[N], Enum value)
{
    for (const auto &entry : table) {
        if (entry.value == value)
            return QString::fromLatin1(entry.text);
    }
    return QString::fromLatin1(table[0].text);
}

template<typename Enum, size_t N>
Enum fromKeyword(const Keyword<Enum> (&table)[N], const QVariant &column)
{
    const QString text = column.toString().toLower();
    for (const auto &entry : table) {
        if (text == QLatin1StringView(entry.text))
            return entry.value;
    }
    return table[0].value;
}

quint8 byteColumn(const QVariant &value)
{
    return quint8(value.toULongLong() & 0xFF);
}

quint16 wordColumn(const QVariant &value)
{
    return quint16(value.toULongLong() & 0xFFFF);
}

quint32 uintColumn(const QVariant &value)
{
    return quint32(value.toULongLong());
}

bool savePowerTable(DbManager::Client &client, const Model::PwmSettings &pwm)
{
    return client.exec(u"INSERT OR REPLACE INTO Settings"
                       "  (id, pwm_100power, pwm_80power, pwm_60power, pwm_40power, pwm_20power,"
                       "   pwm_0power)"
                       "  VALUES (1, :pwm_100power, :pwm_80power, :pwm_60power, :pwm_40power,"
                       "          :pwm_20power, :pwm_0power)"_s,
                       {{u":pwm_100power"_s, int(pwm.byteFor100Power)},
                        {u":pwm_80power"_s, int(pwm.byteFor80Power)},
                        {u":pwm_60power"_s, int(pwm.byteFor60Power)},
                        {u":pwm_40power"_s, int(pwm.byteFor40Power)},
                        {u":pwm_20power"_s, int(pwm.byteFor20Power)},
                        {u":pwm_0power"_s, int(pwm.byteFor0Power)}});
}

// The columns of one gateway's row, by column name.
QVariantMap mrfRow(const MrfSettings &mrf)
{
    return {{u"mrf_pan"_s, int(mrf.hostPan)},
            {u"mrf_address"_s, int(mrf.hostAddress)},
            {u"mrf_channel"_s, int(mrf.hostChannel)},
            {u"mrf_duty_cycle"_s, toKeyword(dutyCycles, mrf.dutyCycle)}};
}

QVariantMap loraRow(const LoraSettings &lora)
{
    return {{u"lora_frequency"_s, qulonglong(lora.frequency)},
            {u"lora_power"_s, uint(lora.power)},
            {u"lora_bandwidth"_s, uint(lora.bandwidth)},
            {u"lora_spreading_factor"_s, uint(lora.spreadingFactor)},
            {u"lora_coding_rate"_s, uint(lora.codingRate)},
            {u"lora_address"_s, int(lora.address)},
            {u"lora_port_name"_s, lora.portName.isNull() ? u""_s : lora.portName},
            {u"lora_maximum_reply_length"_s, uint(lora.maximumReplyLength)},
            {u"lora_duty_cycle"_s, toKeyword(dutyCycles, lora.dutyCycle)}};
}

QVariantMap rs485Row(const Rs485Settings &bus)
{
    return {{u"rs485_address"_s, int(bus.address)},
            {u"rs485_speed"_s, uint(bus.speed)},
            {u"rs485_reply_wait_time"_s, uint(bus.replyWaitTime)},
            {u"rs485_port_name"_s, bus.portName.isNull() ? u""_s : bus.portName},
            {u"rs485_duty_cycle"_s, toKeyword(dutyCycles, bus.dutyCycle)},
            {u"rs485_data_bits"_s, toKeyword(dataBits, bus.dataBits)},
            {u"rs485_stop_bits"_s, toKeyword(stopBits, bus.stopBits)},
            {u"rs485_parity"_s, toKeyword(parities, bus.parity)},
            {u"rs485_flow_control"_s, toKeyword(flowControls, bus.flowControl)},
            {u"rs485_raw_mode"_s, bus.rawMode}};
}

// Writes one gateway list into its table, entry i as the row of id i, and drops the rows
// from the list's length on: they belong to gateways that are gone. The statement follows
// from the columns of the rows.
template<typename Entry>
bool saveGatewayList(DbManager::Client &client, const QString &table, const std::vector<Entry> &entries,
              QVariantMap (*row)(const Entry &))
{
    bool ok = true;
    for (size_t i = 0; ok && i < entries.size(); ++i) {
        const QVariantMap columns = row(entries[i]);
        QStringList names{u"id"_s};
        QVariantMap bindings{{u":id"_s, int(i)}};
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            names << it.key();
            bindings.insert(u':' + it.key(), it.value());
        }
        ok = client.exec(u"INSERT OR REPLACE INTO %1 (%2) VALUES (:%3)"_s.arg(
                                 table, names.join(u", "_s), names.join(u", :"_s)),
                         bindings);
    }
    return ok
           && client.exec(u"DELETE FROM %1 WHERE id >= :max_size"_s.arg(table),
                          {{u":max_size"_s, uint(entries.size())}});
}

} // namespace

SettingsStorage::SettingsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"Settings"_s, storageVersion)
{
    createOrUpgrade();
}

bool SettingsStorage::createOrUpgrade()
{
    const auto create = [this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS Settings ("
                             "  id                    INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                             "  pwm_100power          INTEGER NOT NULL,"
                             "  pwm_80power           INTEGER NOT NULL,"
                             "  pwm_60power           INTEGER NOT NULL,"
                             "  pwm_40power           INTEGER NOT NULL,"
                             "  pwm_20power           INTEGER NOT NULL,"
                             "  pwm_0power            INTEGER NOT NULL,"
                             "  mrf_pan               INTEGER NOT NULL,"
                             "  mrf_address           INTEGER NOT NULL,"
                             "  mrf_channel           INTEGER NOT NULL,"
                             "  lora_frequency        INTEGER NOT NULL,"
                             "  lora_power            INTEGER NOT NULL,"
                             "  lora_bandwidth        INTEGER NOT NULL,"
                             "  lora_spreading_factor INTEGER NOT NULL,"
                             "  lora_coding_rate      INTEGER NOT NULL,"
                             "  lora_address          INTEGER NOT NULL)"_s);
    };
    const auto addVersion4Columns = [this] {
        return m_client.exec(u"ALTER TABLE Settings_Lora"
                             "  ADD COLUMN lora_maximum_reply_length INTEGER NOT NULL DEFAULT 64"_s)
               && m_client.exec(u"ALTER TABLE Settings_Lora"
                                "  ADD COLUMN lora_duty_cycle TEXT NOT NULL DEFAULT 'duty50'"_s)
               && m_client.exec(u"ALTER TABLE Settings_Mrf"
                                "  ADD COLUMN mrf_duty_cycle TEXT NOT NULL DEFAULT 'duty50'"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS Settings_Rs485 ("
                                "  id                    INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  rs485_address         INTEGER NOT NULL,"
                                "  rs485_speed           INTEGER NOT NULL,"
                                "  rs485_reply_wait_time INTEGER NOT NULL,"
                                "  rs485_duty_cycle      TEXT NOT NULL DEFAULT 'duty50',"
                                "  rs485_port_name       TEXT NOT NULL DEFAULT '')"_s);
    };
    const auto addSerialColumns = [this] {
        const char *columns[] = {
                "rs485_data_bits TEXT NOT NULL DEFAULT '8bits'",
                "rs485_stop_bits TEXT NOT NULL DEFAULT '1stop'",
                "rs485_parity TEXT NOT NULL DEFAULT 'none'",
                "rs485_flow_control TEXT NOT NULL DEFAULT 'none'",
                "rs485_raw_mode BOOL NOT NULL DEFAULT 0",
        };
        for (const char *column : columns) {
            if (!m_client.exec(u"ALTER TABLE Settings_Rs485 ADD COLUMN "_s
                               + QString::fromLatin1(column)))
                return false;
        }
        return true;
    };
    return upgradeTables(create, {[this] { return splitSingleRow(); },
                                  [this] { return rebuildLoraTable(); }, addVersion4Columns,
                                  addSerialColumns});
}

// The first layout held one MRF radio and one LoRa modem in the power table's row.
bool SettingsStorage::splitSingleRow()
{
    Settings settings;
    const bool read = m_client.exec(
            u"SELECT pwm_100power, pwm_80power, pwm_60power, pwm_40power, pwm_20power,"
            "       pwm_0power, mrf_pan, mrf_address, mrf_channel, lora_frequency, lora_power,"
            "       lora_bandwidth, lora_spreading_factor, lora_coding_rate, lora_address"
            "  FROM Settings LIMIT 1"_s,
            [&settings](QSqlQuery &query) {
                if (!query.next())
                    return;
                settings.pwm.byteFor100Power = byteColumn(query.value(0));
                settings.pwm.byteFor80Power = byteColumn(query.value(1));
                settings.pwm.byteFor60Power = byteColumn(query.value(2));
                settings.pwm.byteFor40Power = byteColumn(query.value(3));
                settings.pwm.byteFor20Power = byteColumn(query.value(4));
                settings.pwm.byteFor0Power = byteColumn(query.value(5));
                if (byteColumn(query.value(8)) != 0) {
                    MrfSettings mrf;
                    mrf.hostPan = wordColumn(query.value(6));
                    mrf.hostAddress = wordColumn(query.value(7));
                    mrf.hostChannel = byteColumn(query.value(8));
                    settings.mrf.push_back(mrf);
                }
                if (query.value(9).toULongLong() != 0 && wordColumn(query.value(14)) != 0) {
                    LoraSettings lora;
                    lora.frequency = query.value(9).toULongLong();
                    lora.power = uintColumn(query.value(10));
                    lora.bandwidth = uintColumn(query.value(11));
                    lora.spreadingFactor = uintColumn(query.value(12));
                    lora.codingRate = uintColumn(query.value(13));
                    lora.address = wordColumn(query.value(14));
                    settings.lora.push_back(lora);
                }
            });
    if (!read)
        return false;

    bool ok = m_client.exec(u"DROP TABLE IF EXISTS Settings"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS Settings ("
                               "  id           INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                               "  pwm_100power INTEGER NOT NULL,"
                               "  pwm_80power  INTEGER NOT NULL,"
                               "  pwm_60power  INTEGER NOT NULL,"
                               "  pwm_40power  INTEGER NOT NULL,"
                               "  pwm_20power  INTEGER NOT NULL,"
                               "  pwm_0power   INTEGER NOT NULL)"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS Settings_Mrf ("
                               "  id          INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                               "  mrf_pan     INTEGER NOT NULL,"
                               "  mrf_address INTEGER NOT NULL,"
                               "  mrf_channel INTEGER NOT NULL)"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS Settings_Lora ("
                               "  id                    INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                               "  lora_transmitter      INTEGER NOT NULL,"
                               "  lora_frequency        INTEGER NOT NULL,"
                               "  lora_power            INTEGER NOT NULL,"
                               "  lora_bandwidth        INTEGER NOT NULL,"
                               "  lora_spreading_factor INTEGER NOT NULL,"
                               "  lora_coding_rate      INTEGER NOT NULL,"
                               "  lora_address          INTEGER NOT NULL)"_s);
    if (!ok)
        return false;

    if (settings.mrf.empty())
        settings.mrf.push_back(MrfSettings());
    const MrfSettings &mrf = settings.mrf.front();
    ok = savePowerTable(m_client, settings.pwm)
         && m_client.exec(u"INSERT OR REPLACE INTO Settings_Mrf (id, mrf_pan, mrf_address,"
                          "  mrf_channel) VALUES (0, :mrf_pan, :mrf_address, :mrf_channel)"_s,
                          {{u":mrf_pan"_s, int(mrf.hostPan)},
                           {u":mrf_address"_s, int(mrf.hostAddress)},
                           {u":mrf_channel"_s, int(mrf.hostChannel)}});
    for (size_t i = 0; ok && i < settings.lora.size(); ++i) {
        const LoraSettings &lora = settings.lora[i];
        ok = m_client.exec(u"INSERT OR REPLACE INTO Settings_Lora"
                           "  (id, lora_frequency, lora_power, lora_bandwidth,"
                           "   lora_spreading_factor, lora_coding_rate, lora_address,"
                           "   lora_transmitter)"
                           "  VALUES (:id, :lora_frequency, :lora_power, :lora_bandwidth,"
                           "          :lora_spreading_factor, :lora_coding_rate, :lora_address,"
                           "          :lora_transmitter)"_s,
                           {{u":id"_s, int(i)},
                            {u":lora_frequency"_s, qulonglong(lora.frequency)},
                            {u":lora_power"_s, uint(lora.power)},
                            {u":lora_bandwidth"_s, uint(lora.bandwidth)},
                            {u":lora_spreading_factor"_s, uint(lora.spreadingFactor)},
                            {u":lora_coding_rate"_s, uint(lora.codingRate)},
                            {u":lora_address"_s, int(lora.address)},
                            {u":lora_transmitter"_s, 1}});
    }
    return ok;
}

// The transmitter flag goes, the port name comes, and the ids close up in their order.
bool SettingsStorage::rebuildLoraTable()
{
    std::vector<LoraSettings> modems;
    const bool read = m_client.exec(
            u"SELECT lora_frequency, lora_power, lora_bandwidth, lora_spreading_factor,"
            "       lora_coding_rate, lora_address"
            "  FROM Settings_Lora ORDER BY id ASC"_s,
            [&modems](QSqlQuery &query) {
                while (query.next()) {
                    LoraSettings lora;
                    lora.frequency = query.value(0).toULongLong();
                    lora.power = uintColumn(query.value(1));
                    lora.bandwidth = uintColumn(query.value(2));
                    lora.spreadingFactor = uintColumn(query.value(3));
                    lora.codingRate = uintColumn(query.value(4));
                    lora.address = wordColumn(query.value(5));
                    modems.push_back(lora);
                }
            });
    bool ok = read && m_client.exec(u"DROP TABLE Settings_Lora"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS Settings_Lora ("
                               "  id                    INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                               "  lora_frequency        INTEGER NOT NULL,"
                               "  lora_power            INTEGER NOT NULL,"
                               "  lora_bandwidth        INTEGER NOT NULL,"
                               "  lora_spreading_factor INTEGER NOT NULL,"
                               "  lora_coding_rate      INTEGER NOT NULL,"
                               "  lora_address          INTEGER NOT NULL,"
                               "  lora_port_name        TEXT NOT NULL DEFAULT '')"_s);
    for (size_t i = 0; ok && i < modems.size(); ++i) {
        const LoraSettings &lora = modems[i];
        ok = m_client.exec(u"INSERT INTO Settings_Lora"
                           "  (id, lora_frequency, lora_power, lora_bandwidth,"
                           "   lora_spreading_factor, lora_coding_rate, lora_address,"
                           "   lora_port_name)"
                           "  VALUES (:id, :lora_frequency, :lora_power, :lora_bandwidth,"
                           "          :lora_spreading_factor, :lora_coding_rate, :lora_address,"
                           "          :lora_port_name)"_s,
                           {{u":id"_s, int(i)},
                            {u":lora_frequency"_s, qulonglong(lora.frequency)},
                            {u":lora_power"_s, uint(lora.power)},
                            {u":lora_bandwidth"_s, uint(lora.bandwidth)},
                            {u":lora_spreading_factor"_s, uint(lora.spreadingFactor)},
                            {u":lora_coding_rate"_s, uint(lora.codingRate)},
                            {u":lora_address"_s, int(lora.address)},
                            {u":lora_port_name"_s, u""_s}});
    }
    return ok;
}

Settings SettingsStorage::load(bool *ok)
{
    Settings settings;
    bool read = m_client.exec(u"SELECT pwm_100power, pwm_80power, pwm_60power, pwm_40power, pwm_20power,"
                  "       pwm_0power FROM Settings LIMIT 1"_s,
                  [&settings](QSqlQuery &query) {
                      if (!query.next())
                          return;
                      settings.pwm.byteFor100Power = byteColumn(query.value(0));
                      settings.pwm.byteFor80Power = byteColumn(query.value(1));
                      settings.pwm.byteFor60Power = byteColumn(query.value(2));
                      settings.pwm.byteFor40Power = byteColumn(query.value(3));
                      settings.pwm.byteFor20Power = byteColumn(query.value(4));
                      settings.pwm.byteFor0Power = byteColumn(query.value(5));
                  });

    std::vector<LoraSettings> lora;
    bool part = m_client.exec(u"SELECT lora_frequency, lora_power, lora_bandwidth, lora_spreading_factor,"
                      "       lora_coding_rate, lora_address, lora_port_name,"
                      "       lora_maximum_reply_length, lora_duty_cycle"
                      "  FROM Settings_Lora ORDER BY id ASC"_s,
                      [&lora](QSqlQuery &query) {
                          while (query.next()) {
                              LoraSettings modem;
                              modem.frequency = query.value(0).toULongLong();
                              modem.power = uintColumn(query.value(1));
                              modem.bandwidth = uintColumn(query.value(2));
                              modem.spreadingFactor = uintColumn(query.value(3));
                              modem.codingRate = uintColumn(query.value(4));
                              modem.address = wordColumn(query.value(5));
                              modem.portName = query.value(6).toString();
                              modem.maximumReplyLength = uintColumn(query.value(7));
                              modem.dutyCycle
                                      = fromKeyword(dutyCycles, query.value(8));
                              lora.push_back(modem);
                          }
                      });
    if (part)
        settings.lora = std::move(lora);
    read = read && part;

    std::vector<MrfSettings> mrf;
    part = m_client.exec(u"SELECT mrf_pan, mrf_address, mrf_channel, mrf_duty_cycle"
                      "  FROM Settings_Mrf ORDER BY id ASC"_s,
                      [&mrf](QSqlQuery &query) {
                          while (query.next()) {
                              MrfSettings radio;
                              radio.hostPan = wordColumn(query.value(0));
                              radio.hostAddress = wordColumn(query.value(1));
                              radio.hostChannel = byteColumn(query.value(2));
                              radio.dutyCycle
                                      = fromKeyword(dutyCycles, query.value(3));
                              mrf.push_back(radio);
                          }
                      });
    if (part)
        settings.mrf = std::move(mrf);
    read = read && part;

    std::vector<Rs485Settings> rs485;
    part = m_client.exec(u"SELECT rs485_address, rs485_speed, rs485_reply_wait_time, rs485_port_name,"
                      "       rs485_duty_cycle, rs485_data_bits, rs485_stop_bits, rs485_parity,"
                      "       rs485_flow_control, rs485_raw_mode"
                      "  FROM Settings_Rs485 ORDER BY id ASC"_s,
                      [&rs485](QSqlQuery &query) {
                          while (query.next()) {
                              Rs485Settings bus;
                              bus.address = wordColumn(query.value(0));
                              bus.speed = uintColumn(query.value(1));
                              bus.replyWaitTime = uintColumn(query.value(2));
                              bus.portName = query.value(3).toString();
                              bus.dutyCycle = fromKeyword(dutyCycles, query.value(4));
                              bus.dataBits = fromKeyword(dataBits, query.value(5));
                              bus.stopBits = fromKeyword(stopBits, query.value(6));
                              bus.parity = fromKeyword(parities, query.value(7));
                              bus.flowControl
                                      = fromKeyword(flowControls, query.value(8));
                              bus.rawMode = query.value(9).toBool();
                              rs485.push_back(bus);
                          }
                      });
    if (part)
        settings.rs485 = std::move(rs485);
    read = read && part;

    if (ok)
        *ok = read;
    return settings;
}

bool SettingsStorage::save(const Settings &settings)
{
    if (refusesWrites())
        return false;
    DbManager::Transaction transaction(m_client);
    const bool written = savePowerTable(m_client, settings.pwm)
                         && saveGatewayList(m_client, u"Settings_Mrf"_s, settings.mrf, mrfRow)
                         && saveGatewayList(m_client, u"Settings_Lora"_s, settings.lora, loraRow)
                         && saveGatewayList(m_client, u"Settings_Rs485"_s, settings.rs485, rs485Row);
    return transaction.finish() && written;
}
