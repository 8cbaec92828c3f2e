// The Modbus mapping editor through the in-process communicator: which rows collide (per
// register table, ranges by cast, the end of the table), the next free register, settings
// and addresses outside their fields refused, reading and saving (a refused save keeps the
// edits, a confirmed one reads the server's mapping back), a reply after the model is gone,
// unsaved edits kept over a read (the server's change told, its mapping taken on request),
// dropped for another server and by a reload, an entry found by what it holds after a read
// moved it, and the register map workbook read back with openpyxl.
#include "clientmodelfixture.h"
#include "rangedsetting.h"

#include "conversion/jsonapimodbusmapping.h"
#include "manualclock.h"
#include "models/modbusmappinglistmodel.h"

#include "tarviktest.h"
#include "xlsxreadback.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QJsonArray>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

using Type = ModbusMappingListModel::TypeEnum;

// The same number gives an equal id in every call, so a check can rebuild the id it expects
// instead of keeping it from the setup. The base is not zero, so no id made here is the null one,
// and ids of different numbers differ in the first field, as in {3b000001-...} and {3b000002-...}.
QUuid numberedUid(quint32 number)
{
    return QUuid(0x3b000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// One item as the settings dialog adds it: a type, an address and, for a property, a cast.
struct NewItem
{
    Type type;
    int address;
    // Data rows that leave the cast out get one register. Zones and buttons carry the value too,
    // but the model ignores it for them, so it affects the expected result of properties alone.
    int cast = ModbusMappingListModel::CastToInt16;
};

// The map has no multiplier and no array index, so a property added with it takes the model's
// defaults for those, 1.0 and 0.
QVariantMap castProperties(int cast)
{
    return {{QStringLiteral("property"), QStringLiteral("power")},
            {QStringLiteral("cast"), cast}};
}

// The record goes through the same JSON conversion as a real reply, so a field that the conversion
// loses would be missing from the model as well. The reply names the client's own version as the
// server's, which makes the two equal.
JsonAPI::Response mappingReply(const Model::ModbusMapping &mapping)
{
    JsonAPI::Response response(std::vector<JsonAPI::Entity>{
            JsonAPI::Entity::fromVariant(JsonAPI::ModbusMapping::toVariant(mapping))});
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

// Reads the flags through the role, as a view would, with one value for each row in row order. An
// empty model gives an empty list, so comparing with the expected list also checks the row count.
QList<bool> validity(const ModbusMappingListModel &model)
{
    QList<bool> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row).data(ModbusMappingListModel::IsValidRole).toBool());
    return result;
}

} // namespace

// The test data columns hold their values by metatype. The macro has to stand outside any
// namespace, hence its place after the unnamed one is closed, where NewItem can still be written
// without a qualifier.
Q_DECLARE_METATYPE(QList<NewItem>)

class tst_ModbusMappingListModel : public QObject, private ClientModelFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each of its
    // data rows. Every row therefore starts with a new model that is empty and has read nothing
    // from the server.
    void init();
    void cleanup();

    void conflicts_data();
    void conflicts();
    void removingOneOfAConflictClearsBoth();
    void nextUnusedAddress_data();
    void nextUnusedAddress();
    void settingsOutsideTheirFieldsRefused_data();
    void settingsOutsideTheirFieldsRefused();
    void addressesOutsideTheTableRefused_data();
    void addressesOutsideTheTableRefused();
    void indexesOutOfBounds();
    void rolesOfEachType();
    void readReplacesTheWorkingCopy();
    void readKeepsEdits_data();
    void readKeepsEdits();
    void readRedrawsOnlyWhatChanged_data();
    void readRedrawsOnlyWhatChanged();
    void editWhileSavingStaysAnEdit();
    void saveSendsTheServersLatestBesideTheEdits_data();
    void saveSendsTheServersLatestBesideTheEdits();
    void saveWhoseFirstReadFailsSendsNothing();
    void clashOfAnEarlierReadToldOnSave();
    void anotherServerOrReloadReplacesEdits();
    void serverChosenWhileConnectingIsAnotherServer();
    void savedOnlyFromTheConnectedServersMapping();
    void entryFoundByWhatItHolds();
    void refusedSaveKeepsEditsConfirmedSaveReadsBack();
    void saveRefusedOrUnansweredTold_data();
    void saveRefusedOrUnansweredTold();
    void savedOnlyWhereTheServerServesTheMap();
    void saveWhoseReadBackFailsIsToldAsSaved_data();
    void saveWhoseReadBackFailsIsToldAsSaved();
    void replyAfterTheModelIsGone();
    void exportWorkbook();
    void exportWithoutRowsAndIntoMissingFolder();

private:
    // Answers the read that a save makes first with what the server holds; false when the
    // save made none.
    bool answerSaveRead(const Model::ModbusMapping &server)
    {
        // An empty id means that no such request was waiting. The request is taken from the queue
        // before its method is looked at, so after a false result the order of the requests is no
        // longer what the test expects; callers therefore stop on false with QVERIFY.
        const FakeCommunicator::Request read = m_comm->take(QStringLiteral("modbus_mapping"));
        if (read.id.isEmpty() || read.document.method != JsonAPI::Request::Get)
            return false;
        m_comm->reply(read, mappingReply(server));
        return true;
    }

    // The tester watches the model and must go first. Members are destroyed in reverse order of
    // declaration, so declaring it after the model keeps that true even without the explicit
    // resets in cleanup().
    std::unique_ptr<ModbusMappingListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ModbusMappingListModel::init()
{
    // The communicator has to exist and be connected before the model is made on it, so the model
    // begins its life with a connected server and a test need not wait for a status change before
    // it calls update().
    startClient();
    connectClient();
    m_model = std::make_unique<ModbusMappingListModel>(m_comm.get());
    // From here on the tester checks every signal of the model against its rows and indexes. A
    // wrong begin or end call around an insertion or removal fails the running test, even one that
    // checks nothing of the kind itself.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_ModbusMappingListModel::cleanup()
{
    // The reverse of the order in init(): the tester points to the model, and the model works
    // through the communicator that stopClient() ends. Both pointers may already be null, as after
    // replyAfterTheModelIsGone(); resetting a null pointer does nothing.
    m_tester.reset();
    m_model.reset();
    stopClient();
}

void tst_ModbusMappingListModel::conflicts_data()
{
    QTest::addColumn<QList<NewItem>>("items");
    QTest::addColumn<QList<bool>>("valid");

    // An entry takes as many 16-bit registers as its cast needs: one for int16, two for the 32-bit
    // casts and four for the 64-bit ones. The expected flags below follow from these ranges, with
    // entries compared inside the table of their own type.
    const int float64 = ModbusMappingListModel::CastToFloat64;
    const int float32 = ModbusMappingListModel::CastToFloat32;
    const int int32 = ModbusMappingListModel::CastToInt32;
    const int int64 = ModbusMappingListModel::CastToInt64;
    QTest::addRow("two zones at one register")
            << QList<NewItem>{{Type::TypeZone, 5}, {Type::TypeZone, 5}}
            << QList<bool>{false, false};
    QTest::addRow("a zone and a button at one register: separate tables")
            << QList<NewItem>{{Type::TypeZone, 5}, {Type::TypeButton, 5}}
            << QList<bool>{true, true};
    QTest::addRow("a zone and a property at one register: separate tables")
            << QList<NewItem>{{Type::TypeZone, 5}, {Type::TypeProperty, 5}}
            << QList<bool>{true, true};
    QTest::addRow("two buttons at neighbouring coils")
            << QList<NewItem>{{Type::TypeButton, 7}, {Type::TypeButton, 8}}
            << QList<bool>{true, true};
    // Four registers from 10 are 10, 11, 12 and 13, so 13 is the last one shared and the 14 of the
    // next row is the first free one. The pair fixes the end of the range from both sides.
    QTest::addRow("float64 at 10 and a property at its last register 13")
            << QList<NewItem>{{Type::TypeProperty, 10, float64}, {Type::TypeProperty, 13}}
            << QList<bool>{false, false};
    QTest::addRow("float64 at 10 and a property at 14")
            << QList<NewItem>{{Type::TypeProperty, 10, float64}, {Type::TypeProperty, 14}}
            << QList<bool>{true, true};
    // The same clash with the entries added the other way round. The later entry starts below the
    // earlier one and reaches up into it, which a comparison of start addresses in the order of
    // adding would miss.
    QTest::addRow("a property at 13 before a float64 at 10")
            << QList<NewItem>{{Type::TypeProperty, 13}, {Type::TypeProperty, 10, float64}}
            << QList<bool>{false, false};
    // The float32 covers 20 and 21, the int64 covers 21 to 24, so they share register 21. Moved on
    // by one, the int64 starts at 22 and the two only touch.
    QTest::addRow("float32 at 20 and int64 at 21")
            << QList<NewItem>{{Type::TypeProperty, 20, float32}, {Type::TypeProperty, 21, int64}}
            << QList<bool>{false, false};
    QTest::addRow("float32 at 20 and int64 at 22")
            << QList<NewItem>{{Type::TypeProperty, 20, float32}, {Type::TypeProperty, 22, int64}}
            << QList<bool>{true, true};
    // Two registers from 65535 would need 65536, which the table does not have, so an entry can be
    // invalid on its own with no other entry near it. From 65534 they end exactly on 65535.
    QTest::addRow("int32 at 65535 runs past the table")
            << QList<NewItem>{{Type::TypeProperty, 65535, int32}} << QList<bool>{false};
    QTest::addRow("int32 at 65534 ends at the last register")
            << QList<NewItem>{{Type::TypeProperty, 65534, int32}} << QList<bool>{true};
    QTest::addRow("a zone at 65535") << QList<NewItem>{{Type::TypeZone, 65535}}
                                     << QList<bool>{true};
    // The two rows at register 1 are not neighbours in the list. Both are marked, and the row
    // between them stays valid, so validity depends on the registers and not on the position of
    // the rows.
    QTest::addRow("only the colliding pair among three")
            << QList<NewItem>{{Type::TypeZone, 1}, {Type::TypeZone, 2}, {Type::TypeZone, 1}}
            << QList<bool>{false, true, false};
}

void tst_ModbusMappingListModel::conflicts()
{
    QFETCH(QList<NewItem>, items);
    QFETCH(QList<bool>, valid);

    // The signal is expected once for each add, whether or not the value turned. In the row with
    // zones at 1, 2 and 1 it comes three times, though hasInvalid() turns true only with the third
    // zone.
    QSignalSpy hasInvalidChanged(m_model.get(), &ModbusMappingListModel::hasInvalidChanged);
    for (const NewItem &item : items)
        m_model->add(item.address, item.type, numberedUid(1), castProperties(item.cast));
    // All the entries were added with the same uid, so a clash comes from type, address and cast
    // alone. One device mapped to several registers is no conflict.
    QCOMPARE(validity(*m_model), valid);
    QCOMPARE(m_model->hasInvalid(), valid.contains(false));
    QCOMPARE(hasInvalidChanged.size(), items.size());
}

void tst_ModbusMappingListModel::removingOneOfAConflictClearsBoth()
{
    m_model->add(5, Type::TypeZone, numberedUid(1), {});
    m_model->add(5, Type::TypeZone, numberedUid(2), {});
    QVERIFY(m_model->hasInvalid());

    QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy hasInvalidChanged(m_model.get(), &ModbusMappingListModel::hasInvalidChanged);
    // The first of the two goes, so the survivor moves up to row 0. Its uid is checked below to
    // make sure that the right one stayed.
    m_model->remove(0);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->index(0).data(ModbusMappingListModel::UidRole).toString(),
             numberedUid(2).toString());
    QCOMPARE(validity(*m_model), QList<bool>{true});
    QVERIFY(!m_model->hasInvalid());
    QCOMPARE(hasInvalidChanged.size(), 1);
    // The remaining entry changed in nothing but its validity, so one signal naming that single
    // role is enough and a view redraws no more than the mark.
    QCOMPARE(dataChanged.size(), 1);
    QCOMPARE(dataChanged[0][2].value<QList<int>>(), QList<int>{ModbusMappingListModel::IsValidRole});

    // Moving an item onto another one marks both; the edited row is announced whole.
    m_model->add(9, Type::TypeZone, numberedUid(3), {});
    // Signals from the removal and the add above are dropped, so the counts below belong to
    // change() alone.
    dataChanged.clear();
    m_model->change(1, 5, Type::TypeZone, numberedUid(3), {});
    QCOMPARE(validity(*m_model), (QList<bool>{false, false}));
    // Two signals in a fixed order: first the validity over rows 0 to 1, since the untouched zone
    // at 5 became invalid as well, then the edited row. The empty role list of the second means in
    // Qt that all roles may have changed.
    QCOMPARE(dataChanged.size(), 2);
    QCOMPARE(dataChanged[0][0].toModelIndex().row(), 0);
    QCOMPARE(dataChanged[0][1].toModelIndex().row(), 1);
    QCOMPARE(dataChanged[1][0].toModelIndex().row(), 1);
    QCOMPARE(dataChanged[1][1].toModelIndex().row(), 1);
    QVERIFY(dataChanged[1][2].value<QList<int>>().isEmpty());
}

// The result is one past the highest end among the entries counted, or 0 when there are none or
// when that end is the last register. Gaps below the highest end are not offered.
void tst_ModbusMappingListModel::nextUnusedAddress_data()
{
    QTest::addColumn<QList<NewItem>>("items");
    QTest::addColumn<int>("type"); // -1: over all items
    QTest::addColumn<int>("next");

    const int float32 = ModbusMappingListModel::CastToFloat32;
    const int float64 = ModbusMappingListModel::CastToFloat64;
    // The float32 at 100 covers 100 and 101. Asked for zones the answer is 3 + 1 = 4, asked for
    // properties it is 102, and over all entries the higher of the two ends counts, though the
    // zone lies in another table.
    const QList<NewItem> zoneAndFloat{{Type::TypeZone, 3}, {Type::TypeProperty, 100, float32}};
    QTest::addRow("no items") << QList<NewItem>{} << -1 << 0;
    QTest::addRow("no zones") << QList<NewItem>{{Type::TypeButton, 4}} << int(Type::TypeZone)
                              << 0;
    QTest::addRow("zone at 3, float32 at 100: zones") << zoneAndFloat << int(Type::TypeZone) << 4;
    QTest::addRow("zone at 3, float32 at 100: properties")
            << zoneAndFloat << int(Type::TypeProperty) << 102;
    QTest::addRow("zone at 3, float32 at 100: all") << zoneAndFloat << -1 << 102;
    QTest::addRow("after the highest end, not the first gap")
            << QList<NewItem>{{Type::TypeZone, 0}, {Type::TypeZone, 10}, {Type::TypeZone, 4}}
            << -1 << 11;
    // One past 65535 would be 65536, which no table has, so the answer falls back to 0. The next
    // row, with 65534 taken, shows that 65535 itself is still offered.
    QTest::addRow("a button at the last coil") << QList<NewItem>{{Type::TypeButton, 65535}}
                                               << int(Type::TypeButton) << 0;
    QTest::addRow("a button one before the last coil")
            << QList<NewItem>{{Type::TypeButton, 65534}} << int(Type::TypeButton) << 65535;
    // The four registers run from 65532 to 65535, so the end of the range decides the fallback to
    // 0 and not the start address, which alone would give 65533.
    QTest::addRow("float64 ending on the last register")
            << QList<NewItem>{{Type::TypeProperty, 65532, float64}} << -1 << 0;
}

void tst_ModbusMappingListModel::nextUnusedAddress()
{
    QFETCH(QList<NewItem>, items);
    QFETCH(int, type);
    QFETCH(int, next);

    for (const NewItem &item : items)
        m_model->add(item.address, item.type, numberedUid(1), castProperties(item.cast));
    // A negative type in the data stands for the overload without an argument; it is never passed
    // on as a type.
    QCOMPARE(type < 0 ? m_model->nextUnusedAddress() : m_model->nextUnusedAddress(Type(type)),
             next);
}

void tst_ModbusMappingListModel::settingsOutsideTheirFieldsRefused_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");

    // The port has 16 bits and the device id 8. The refused values are those that a plain
    // narrowing would turn into another valid number: 70000 into 4464, 65536 into 0, -1 into
    // 65535, and for the device id 300 into 44. The last column is what has to remain, the old
    // value for a refused one.
    QTest::addRow("port 70000 keeps 502") << QByteArray("port") << 70000 << 502;
    QTest::addRow("port 65536 keeps 502") << QByteArray("port") << 65536 << 502;
    QTest::addRow("port -1 keeps 502") << QByteArray("port") << -1 << 502;
    QTest::addRow("port 65535") << QByteArray("port") << 65535 << 65535;
    QTest::addRow("port 0") << QByteArray("port") << 0 << 0;
    QTest::addRow("device id 300 keeps 1") << QByteArray("deviceId") << 300 << 1;
    QTest::addRow("device id 256 keeps 1") << QByteArray("deviceId") << 256 << 1;
    QTest::addRow("device id -1 keeps 1") << QByteArray("deviceId") << -1 << 1;
    QTest::addRow("device id 255") << QByteArray("deviceId") << 255 << 255;
    QTest::addRow("device id 0") << QByteArray("deviceId") << 0 << 0;
}

void tst_ModbusMappingListModel::settingsOutsideTheirFieldsRefused()
{
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QFETCH(int, stored);

    // Without a mapping read from the server save() refuses to send. The reply is a default
    // record, which is where the 502 and the 1 expected after a refused value come from.
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")),
                  mappingReply(Model::ModbusMapping()));
    writeRangedSetting(m_model.get(), property, value, stored);
    // A failed check inside the helper returns from the helper alone. Without this test the
    // function would go on to the save and report further failures that follow from the first.
    if (QTest::currentTestFailed())
        return;
    // Sending stores what the field shows.
    QVERIFY(m_model->save());
    // This must be answered before the next take: the record goes out after the save's own read.
    // It goes out even where the value was refused and the copy holds no edit, so each data row
    // has a sent record to look at.
    QVERIFY(answerSaveRead(Model::ModbusMapping()));
    const Model::ModbusMapping sent = sentRecords(m_comm->take(QStringLiteral("modbus_mapping")),
                                                  JsonAPI::ModbusMapping::fromVariant)
                                              .at(0);
    QCOMPARE(property == "port" ? sent.port : sent.deviceId, stored);
}

void tst_ModbusMappingListModel::addressesOutsideTheTableRefused_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("taken");

    // The table runs from 0 to 65535, and both ends are tried from inside and outside. 70005 is
    // refused rather than cut to 16 bits, where it would become 70005 - 65536 = 4469.
    QTest::addRow("-1") << -1 << false;
    QTest::addRow("0") << 0 << true;
    QTest::addRow("65535") << 65535 << true;
    QTest::addRow("65536") << 65536 << false;
    QTest::addRow("70005 is not 4469") << 70005 << false;
}

void tst_ModbusMappingListModel::addressesOutsideTheTableRefused()
{
    QFETCH(int, address);
    QFETCH(bool, taken);

    // A zone at 4469 would collide with the wrapped address of 70005.
    m_model->add(4469, Type::TypeZone, numberedUid(1), {});
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // The expected warning has to be announced before the call that gives it. Qt Test fails the
    // test if the announced message never comes, so a refusal without a warning does not pass. The
    // announcement serves one message, hence the second one before change().
    if (!taken)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of range")));
    m_model->add(address, Type::TypeZone, numberedUid(2), {});
    QCOMPARE(m_model->rowCount(), taken ? 2 : 1);
    QCOMPARE(inserted.size(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(m_model->index(1).data(ModbusMappingListModel::AddressRole).toInt(), address);

    // The signals of the add are dropped, so the check after change() sees what that call
    // announced and nothing else.
    changed.clear();
    if (!taken)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of range")));
    m_model->change(0, address, Type::TypeZone, numberedUid(1), {});
    QCOMPARE(m_model->index(0).data(ModbusMappingListModel::AddressRole).toInt(),
             taken ? address : 4469);
    QCOMPARE(changed.isEmpty(), !taken);
    // Reads as "a refused address leaves nothing invalid". An accepted one puts row 0 on the
    // register of row 1: for address 0 both zones end at 0 and do collide, so that case is let
    // through.
    QVERIFY(!m_model->hasInvalid() || taken);
}

void tst_ModbusMappingListModel::indexesOutOfBounds()
{
    // One row means that 0 is the one valid index. -1 and 1, just below and just past it, try both
    // ends of the bounds check.
    m_model->add(1, Type::TypeZone, numberedUid(1), {});
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy hasInvalidChanged(m_model.get(), &ModbusMappingListModel::hasInvalidChanged);
    QTest::ignoreMessage(QtWarningMsg, "ModbusMappingListModel, remove index out of bounds");
    m_model->remove(-1);
    QTest::ignoreMessage(QtWarningMsg, "ModbusMappingListModel, remove index out of bounds");
    m_model->remove(1);
    QTest::ignoreMessage(QtWarningMsg, "ModbusMappingListModel, change index out of bounds");
    m_model->change(1, 2, Type::TypeZone, numberedUid(1), {});
    QTest::ignoreMessage(QtWarningMsg, "ModbusMappingListModel, change index out of bounds");
    m_model->change(-1, 2, Type::TypeZone, numberedUid(1), {});
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->index(0).data(ModbusMappingListModel::AddressRole).toInt(), 1);
    // A refused call has to return before it touches anything. Even hasInvalidChanged stays
    // silent, which a successful add gives each time.
    QVERIFY(changed.isEmpty());
    QVERIFY(removed.isEmpty());
    QVERIFY(hasInvalidChanged.isEmpty());
}

void tst_ModbusMappingListModel::rolesOfEachType()
{
    // The zone is given a property name and a cast on purpose: the checks below expect its
    // property, cast and multiplier roles to be invalid values, so these keys are not kept for a
    // zone.
    m_model->add(3, Type::TypeZone, numberedUid(1), castProperties(0));
    m_model->add(7, Type::TypeProperty, numberedUid(2), {});
    m_model->add(9, Type::TypeProperty, numberedUid(3),
                 {{QStringLiteral("property"), QStringLiteral("energy")},
                  {QStringLiteral("multiplier"), 0.5},
                  {QStringLiteral("cast"), int(ModbusMappingListModel::CastToUInt32)},
                  {QStringLiteral("arrayIndex"), 2}});
    m_model->add(0, Type::TypeButton, numberedUid(4), {});
    // A type outside the three adds nothing.
    m_model->add(0, Type(3), numberedUid(5), {});
    QCOMPARE(m_model->rowCount(), 4);

    // Collects every role under its name, so the checks use the names that roleNames() gives to
    // the outside. A renamed role shows up here as a missing value and not as a compile error.
    const auto row = [this](int row) {
        QVariantMap values;
        const QHash<int, QByteArray> names = m_model->roleNames();
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            values.insert(QString::fromLatin1(it.value()), m_model->index(row).data(it.key()));
        return values;
    };
    const QVariantMap zone = row(0);
    QCOMPARE(zone.value("type").toInt(), int(Type::TypeZone));
    QCOMPARE(zone.value("address").toInt(), 3);
    QCOMPARE(zone.value("uid").toString(), numberedUid(1).toString());
    QCOMPARE(zone.value("span").toInt(), 1);
    // An invalid value is different from an empty or zero one: it says that the role has no
    // meaning for this type. The property without keys below has valid defaults instead.
    QVERIFY(!zone.value("property").isValid());
    QVERIFY(!zone.value("cast").isValid());
    QVERIFY(!zone.value("multiplier").isValid());
    QVERIFY(zone.value("isValid").toBool());

    // A property without keys: the defaults.
    const QVariantMap plain = row(1);
    QCOMPARE(plain.value("property").toString(), QString());
    QCOMPARE(plain.value("multiplier").toDouble(), 1.0);
    QCOMPARE(plain.value("cast").toInt(), int(ModbusMappingListModel::CastToInt16));
    QCOMPARE(plain.value("castString").toString(), QStringLiteral("int16"));
    QCOMPARE(plain.value("span").toInt(), 1);
    QCOMPARE(plain.value("arrayIndex").toUInt(), 0u);

    const QVariantMap energy = row(2);
    QCOMPARE(energy.value("uid").toString(), numberedUid(3).toString());
    QCOMPARE(energy.value("property").toString(), QStringLiteral("energy"));
    QCOMPARE(energy.value("multiplier").toDouble(), 0.5);
    QCOMPARE(energy.value("castString").toString(), QStringLiteral("uint32"));
    // uint32 takes two registers, while the plain property above with its int16 default takes one.
    // The span is worked out from the cast and is not among the keys given to add().
    QCOMPARE(energy.value("span").toInt(), 2);
    QCOMPARE(energy.value("arrayIndex").toUInt(), 2u);

    QCOMPARE(row(3).value("type").toInt(), int(Type::TypeButton));
    QCOMPARE(row(3).value("uid").toString(), numberedUid(4).toString());
    // A role number that the model gives no data for yields an invalid value rather than some
    // neighbouring role's data.
    QVERIFY(!m_model->index(0).data(Qt::UserRole + 11).isValid());

    // A change to a type outside the three keeps the target and spans nothing.
    m_model->change(2, 9, Type(7), QUuid(), {});
    QCOMPARE(m_model->index(2).data(ModbusMappingListModel::SpanRole).toInt(), 0);
    QVERIFY(!m_model->index(2).data(ModbusMappingListModel::UidRole).isValid());
}

void tst_ModbusMappingListModel::readReplacesTheWorkingCopy()
{
    m_model->update();
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("modbus_mapping"));
    QCOMPARE(request.document.method, JsonAPI::Request::Get);

    Model::ModbusMapping server;
    server.enabled = true;
    server.port = 1502;
    server.bindAddress = QStringLiteral("127.0.0.1");
    server.deviceId = 17;
    // The server's map has two zones at register 5, so the read brings in a conflict. The model
    // works the marks out for rows it receives just as for rows added by hand.
    server.items.emplace_back(5, Model::ModbusMapping::ZoneItem(numberedUid(1)));
    server.items.emplace_back(5, Model::ModbusMapping::ZoneItem(numberedUid(2)));
    server.items.emplace_back(0, Model::ModbusMapping::ButtonItem(numberedUid(3)));

    QStringList order;
    using Signal = void (ModbusMappingListModel::*)();
    // The signals are listed with their names so that one list can record the order in which they
    // come. The order is part of what is checked: a handler of enabledChanged may already rely on
    // hasInvalid() being announced.
    const std::pair<const char *, Signal> announced[] = {
            {"hasInvalidChanged", &ModbusMappingListModel::hasInvalidChanged},
            {"enabledChanged", &ModbusMappingListModel::enabledChanged},
            {"addressChanged", &ModbusMappingListModel::addressChanged},
            {"portChanged", &ModbusMappingListModel::portChanged},
            {"deviceIdChanged", &ModbusMappingListModel::deviceIdChanged}};
    for (const auto &[name, signal] : announced) {
        // Before C++20 a structured binding cannot be captured by itself, so the name is copied
        // into a capture of its own. It points to a string literal and stays valid for as long as
        // the connection does.
        connect(m_model.get(), signal, this,
                [&order, name = name] { order.append(QString::fromLatin1(name)); });
    }
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_comm->reply(request, mappingReply(server));
    // One reset covers the whole read when an empty copy is filled. Where the rows stay in place
    // the model tells of single rows instead, as readRedrawsOnlyWhatChanged() checks.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(order, (QStringList{"hasInvalidChanged", "enabledChanged", "addressChanged",
                                 "portChanged", "deviceIdChanged"}));
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(validity(*m_model), (QList<bool>{false, false, true}));
    QVERIFY(m_model->hasInvalid());
    QVERIFY(m_model->enabled());
    QCOMPARE(m_model->port(), 1502);
    QCOMPARE(m_model->address(), QStringLiteral("127.0.0.1"));
    QCOMPARE(m_model->deviceId(), 17);
    QCOMPARE(m_model->index(2).data(ModbusMappingListModel::UidRole).toString(),
             numberedUid(3).toString());

    // A failed read leaves the copy as it is.
    m_model->update();
    m_comm->replyErrors(m_comm->take(QStringLiteral("modbus_mapping")),
                        {{QStringLiteral("internal"), QStringLiteral("Failed"), QString()}});
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(m_model->port(), 1502);
}

namespace {

// A zone at 1, a float32 property at 10, a button at 0.
Model::ModbusMapping threeItems()
{
    Model::ModbusMapping mapping;
    // Tests rely on the order here: row 0 is the zone, row 1 the property on registers 10 and 11,
    // row 2 the button. The port, the array index and the multiplier are not the default values,
    // so a value that fell back to its default on the way through JSON or a merge would be
    // noticed.
    mapping.port = 1502;
    mapping.items.emplace_back(1, Model::ModbusMapping::ZoneItem(numberedUid(1)));
    Model::ModbusMapping::PropertyItem property;
    property.uid = numberedUid(2);
    property.property = QStringLiteral("voltages");
    property.arrayIndex = 2;
    property.conversion = {Model::ModbusMapping::CastToFloat32, 0.5};
    mapping.items.emplace_back(10, property);
    mapping.items.emplace_back(0, Model::ModbusMapping::ButtonItem(numberedUid(3)));
    return mapping;
}

} // namespace

void tst_ModbusMappingListModel::readKeepsEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("server");

    // Four kinds of edit against three states of the server give twelve rows. The strings built
    // here are matched word for word in readKeepsEdits(), where "remove" is what is left after the
    // other three.
    for (const char *edit : {"port", "add", "change", "remove"}) {
        QTest::addRow("%s, the server's map as it was", edit) << QString::fromLatin1(edit) << u"same"_s;
        QTest::addRow("%s, the server's map changed elsewhere", edit)
                << QString::fromLatin1(edit) << u"elsewhere"_s;
        QTest::addRow("%s, the server's map changed there too", edit)
                << QString::fromLatin1(edit) << u"there"_s;
    }
}

// An edit of each kind, then a read. What the server changed elsewhere (a button added, the
// unit id) is taken in beside the edit; what it changed where the edit is (the port, the
// same register, the entry changed or removed here) keeps the edit, and the model says so.
void tst_ModbusMappingListModel::readKeepsEdits()
{
    QFETCH(QString, edit);
    QFETCH(QString, server);

    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    QCOMPARE(m_model->rowCount(), 3);
    QVERIFY(!m_model->hasEdits());
    QSignalSpy edits(m_model.get(), &ModbusMappingListModel::hasEditsChanged);
    if (edit == u"port")
        m_model->setPort(1503);
    else if (edit == u"add")
        m_model->add(20, Type::TypeZone, numberedUid(4), {});
    else if (edit == u"change")
        m_model->change(0, 5, Type::TypeZone, numberedUid(1), {});
    else
        m_model->remove(2);
    QVERIFY(m_model->hasEdits());
    // One edit gives one signal, as the flag turns once from false to true.
    QCOMPARE(edits.size(), 1);
    // The expectation starts from the copy with the edit already in it. Whatever the server
    // changed elsewhere is then added to it by hand, and for a clash it stays as it is: the edit
    // wins and the server's version is not shown.
    Model::ModbusMapping expected = m_model->mapping();

    Model::ModbusMapping stored = threeItems();
    if (server == u"elsewhere") {
        stored.deviceId = 7;
        stored.items.emplace_back(30, Model::ModbusMapping::ButtonItem(numberedUid(5)));
        expected.deviceId = 7;
        // The server's new entry is expected after the local rows. With the zone added here at 20
        // the rows end in 20 and then 30; with the button removed here they are 1, 10 and 30.
        expected.items.emplace_back(30, Model::ModbusMapping::ButtonItem(numberedUid(5)));
    } else if (server == u"there") {
        // Each change hits the spot of the edit: port 1600 against 1503, another zone at the
        // register 20 just used, or another device in place of the entry changed or removed here.
        // For "change" the zone at 1 became uid 6 there, while here it still is uid 1, moved to 5.
        if (edit == u"port")
            stored.port = 1600;
        else if (edit == u"add")
            stored.items.emplace_back(20, Model::ModbusMapping::ZoneItem(numberedUid(6)));
        else if (edit == u"change")
            stored.items[0] = {1, Model::ModbusMapping::ZoneItem(numberedUid(6))};
        else
            stored.items[2] = {0, Model::ModbusMapping::ButtonItem(numberedUid(6))};
    }
    QSignalSpy told(m_model.get(), &ModbusMappingListModel::serverChangedChanged);
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    QVERIFY(m_model->hasEdits());
    QCOMPARE(m_model->serverChanged(), server == u"there");
    QCOMPARE(told.size(), server == u"there" ? 1 : 0);
    QCOMPARE(m_model->port(), expected.port);
    QCOMPARE(m_model->deviceId(), expected.deviceId);
    QCOMPARE(m_model->rowCount(), int(expected.items.size()));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QCOMPARE(m_model->index(row).data(ModbusMappingListModel::AddressRole).toInt(),
                 expected.items[size_t(row)].address);
        // The target is one of three item types. Each has a uid, so a single generic visitor reads
        // it without asking which type it is.
        QCOMPARE(m_model->index(row).data(ModbusMappingListModel::UidRole).toString(),
                 std::visit([](const auto &target) { return target.uid.toString(); },
                            expected.items[size_t(row)].item));
    }

    // The same read again: a clash stays told while the edit stands.
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    // The second reading finds the server no different from the first, yet the clash must not be
    // forgotten. The state goes by edit and server's map together, not by what is new in the
    // latest read.
    QCOMPARE(m_model->serverChanged(), server == u"there");

    // The button takes the server's map; the next read shows it as it is.
    m_model->takeServerMapping();
    QVERIFY(!m_model->hasEdits());
    QVERIFY(!m_model->serverChanged());
    QCOMPARE(m_model->port(), stored.port);
    QCOMPARE(m_model->rowCount(), int(stored.items.size()));
    // With the edits given up there is nothing left to protect, so the next change of the same
    // port is taken in without a clash.
    stored.port = 1601;
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    QCOMPARE(m_model->port(), 1601);
}

void tst_ModbusMappingListModel::readRedrawsOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("changedRow");

    // Every field of an entry, each changed alone on the entry of a property.
    for (const bool edited : {false, true}) {
        const char *state = edited ? "a register edited" : "no edit";
        // An empty field name has two uses, told apart by the row: with -1 the server's map stays
        // as it was, with 2 the button is replaced by another one.
        QTest::addRow("%s, nothing changed", state) << edited << QString() << -1;
        for (const char *field :
             {"multiplier", "cast", "array index", "property", "device"}) {
            QTest::addRow("%s, the second entry's %s changed", state, field)
                    << edited << QString::fromLatin1(field) << 1;
        }
        // The coils' entry: its move frees or takes no register of the edited entry.
        QTest::addRow("%s, the last entry's address changed", state)
                << edited << QStringLiteral("address") << 2;
        QTest::addRow("%s, the last entry changed", state) << edited << QString() << 2;
    }
}

// The periodic read, and a read where another station changed another entry: no row is made
// anew, and only the entry that changed is told.
void tst_ModbusMappingListModel::readRedrawsOnlyWhatChanged()
{
    QFETCH(bool, edited);
    QFETCH(QString, field);
    QFETCH(int, changedRow);

    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    QCOMPARE(m_model->rowCount(), 3);
    if (edited)
        m_model->change(0, 5, Type::TypeZone, numberedUid(1), {});

    Model::ModbusMapping stored = threeItems();
    // A reference into the record that is sent later, so the writes below change the reply.
    // std::get throws if row 1 ever stops being a property, which keeps this test tied to the
    // order in threeItems().
    auto &property = std::get<Model::ModbusMapping::PropertyItem>(stored.items[1].item);
    if (field == u"multiplier")
        property.conversion.multiplier = 2;
    else if (field == u"cast")
        property.conversion.cast = Model::ModbusMapping::CastToInt32;
    else if (field == u"array index")
        property.arrayIndex = 3;
    else if (field == u"property")
        property.property = QStringLiteral("currents");
    else if (field == u"device")
        property.uid = numberedUid(8);
    else if (field == u"address")
        stored.items[2].address = 4;
    else if (changedRow == 2)
        stored.items[2] = {0, Model::ModbusMapping::ButtonItem(numberedUid(7))};

    // The "about to" signals are watched because they come before any change of the rows. Each of
    // them could make a view drop or rebuild its delegates, and with them the field that the user
    // is typing in.
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsAboutToBeMoved);
    QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));

    QCOMPARE(reset.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(layout.size(), 0);
    // Ranges are spread out into single rows, so one signal over several rows and several signals
    // over one row each count alike. A row told twice appears twice in the list and fails the
    // comparison.
    QList<int> rows;
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        const QModelIndex first = signal.at(0).toModelIndex();
        const QModelIndex last = signal.at(1).toModelIndex();
        for (int row = first.row(); row <= last.row(); ++row)
            rows.append(row);
    }
    QCOMPARE(rows, changedRow < 0 ? QList<int>() : QList<int>{changedRow});
    QCOMPARE(m_model->hasEdits(), edited);
    // The edited zone stays at 5 through the read, although the server still has it at 1, and the
    // checks above show that it was not announced again either.
    QCOMPARE(m_model->index(0).data(ModbusMappingListModel::AddressRole).toInt(), edited ? 5 : 1);
    // Just the replaced button brings a new uid. When its address alone moved to 4 it is still the
    // entry with uid 3.
    QCOMPARE(m_model->index(2).data(ModbusMappingListModel::UidRole).toString(),
             numberedUid(changedRow == 2 && field.isEmpty() ? 7 : 3).toString());
    QCOMPARE(m_model->index(1).data(ModbusMappingListModel::MultiplierRole).toDouble(),
             field == u"multiplier" ? 2.0 : 0.5);
}

void tst_ModbusMappingListModel::editWhileSavingStaysAnEdit()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    m_model->setPort(1503);
    m_model->save();
    QVERIFY(answerSaveRead(threeItems()));
    // The request is taken but not answered yet, so the zone added next falls between the sending
    // and the confirmation. The record sent holds port 1503 and three entries.
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("modbus_mapping"));
    m_model->add(20, Type::TypeZone, numberedUid(4), {});
    m_comm->replyUids(request, {});
    // The confirmation covers what was sent and no more. If it cleared every edit, the read back
    // below would remove the new zone from the page without a word.
    QVERIFY(m_model->hasEdits());
    const Model::ModbusMapping stored
            = sentRecords(request, JsonAPI::ModbusMapping::fromVariant).at(0);
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    // The three entries stored by the server and the zone added meanwhile. Port 1503 now stands on
    // both sides, so it counts neither as an edit nor as a clash.
    QCOMPARE(m_model->rowCount(), 4);
    QVERIFY(!m_model->serverChanged());
    // An edit undone is no edit.
    m_model->remove(3);
    // Edits are told by comparing with the server's map: with the zone gone the copy equals it
    // again. A flag set on each change could not fall back like this.
    QVERIFY(!m_model->hasEdits());
}

void tst_ModbusMappingListModel::saveSendsTheServersLatestBesideTheEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("over");

    // Station A added register 40; station B, since A's page read the map, set the address
    // and added register 30.
    QTest::addRow("another register and the address") << u"register"_s << false;
    // Both changed the port: A's goes, and the model says so.
    QTest::addRow("the same port") << u"port"_s << true;
    // B removed the button A changed.
    QTest::addRow("an entry removed there, changed here") << u"button"_s << true;
    // A set the address too: A's goes.
    QTest::addRow("the same address") << u"address"_s << true;
    // A changed the property entry's multiplier.
    QTest::addRow("an entry's multiplier") << u"multiplier"_s << false;
}

// The page's copy is older than the server's map, which another station saved meanwhile and
// no read brought: the save reads it, and sends it with this station's edits on it.
void tst_ModbusMappingListModel::saveSendsTheServersLatestBesideTheEdits()
{
    QFETCH(QString, edit);
    QFETCH(bool, over);

    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    Model::ModbusMapping latest = threeItems();
    // What the other station did in the meantime, the same in all data rows: an address and a zone
    // at 30. The branches below add the local edit and, for the port and the button, a further
    // change there that clashes with it.
    latest.bindAddress = u"127.0.0.1"_s;
    latest.items.emplace_back(30, Model::ModbusMapping::ZoneItem(numberedUid(8)));
    if (edit == u"register") {
        m_model->add(40, Type::TypeZone, numberedUid(4), {});
    } else if (edit == u"port") {
        m_model->setPort(1503);
        latest.port = 1600;
    } else if (edit == u"address") {
        m_model->setAddress(u"10.0.0.5"_s);
    } else if (edit == u"multiplier") {
        // change() replaces the whole entry, so all its other values are repeated as they were.
        // That leaves the multiplier as the one difference, 0.5 against 4.0.
        m_model->change(1, 10, Type::TypeProperty, numberedUid(2),
                        {{u"property"_s, u"voltages"_s}, {u"arrayIndex"_s, 2},
                         {u"cast"_s, int(ModbusMappingListModel::CastToFloat32)}, {u"multiplier"_s, 4.0}});
    } else {
        m_model->change(2, 0, Type::TypeButton, numberedUid(9), {});
        // The button is still the third entry, because the zone at 30 was added behind it. Its
        // removal there meets the new uid given to it here.
        latest.items.erase(latest.items.begin() + 2);
    }
    QSignalSpy overOther(m_model.get(), &ModbusMappingListModel::savedOverOtherStation);
    QVERIFY(m_model->save());
    // The save waits for its own reading: one request is out and it is the read. Sending the map
    // at once would overwrite the other station's entries with the old copy.
    QVERIFY(m_comm->requests.size() == 1);
    QVERIFY(answerSaveRead(latest));
    QCOMPARE(overOther.size(), over ? 1 : 0);
    const Model::ModbusMapping sent = sentRecords(m_comm->take(QStringLiteral("modbus_mapping")),
                                                  JsonAPI::ModbusMapping::fromVariant).at(0);
    QCOMPARE(sent.bindAddress, edit == u"address" ? u"10.0.0.5"_s : u"127.0.0.1"_s);
    QCOMPARE(sent.port, edit == u"port" ? 1503 : 1502);
    const auto *property = std::get_if<Model::ModbusMapping::PropertyItem>(
            &std::find_if(sent.items.begin(), sent.items.end(),
                          [](const Model::ModbusMapping::MapItem &item) { return item.address == 10; })
                     ->item);
    QVERIFY(property);
    QCOMPARE(property->conversion.multiplier, edit == u"multiplier" ? 4.0 : 0.5);
    // Each entry becomes "type:address uid", and both lists are sorted before they are compared,
    // so the order of the entries in the sent map does not matter. The types appear by number, 0
    // for a zone, 1 for a property and 2 for a button.
    QStringList registers;
    for (const Model::ModbusMapping::MapItem &item : sent.items)
        registers << u"%1:%2 %3"_s.arg(int(item.type)).arg(item.address).arg(
                std::visit([](const auto &target) { return target.uid.toString(); }, item.item));
    registers.sort();
    QStringList wanted{u"0:1 "_s + numberedUid(1).toString(), u"0:30 "_s + numberedUid(8).toString(),
                       u"1:10 "_s + numberedUid(2).toString()};
    // The button changed here is sent with its new uid 9, though the server no longer had the
    // entry. The edit goes over the removal, and savedOverOtherStation has told of it.
    wanted << (edit == u"button" ? u"2:0 "_s + numberedUid(9).toString()
                                 : u"2:0 "_s + numberedUid(3).toString());
    if (edit == u"register")
        wanted << u"0:40 "_s + numberedUid(4).toString();
    wanted.sort();
    QCOMPARE(registers, wanted);
    // The page shows what goes to the server.
    QCOMPARE(m_model->address(), sent.bindAddress);
    QCOMPARE(m_model->rowCount(), int(wanted.size()));
}

// A reading found another station's port over the one typed here; the save's own reading
// finds nothing new, and still says that the edit goes over that change.
void tst_ModbusMappingListModel::clashOfAnEarlierReadToldOnSave()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    m_model->setPort(1503);
    Model::ModbusMapping latest = threeItems();
    // Now three values are in play: 1502 as first read, 1503 typed here and 1600 on the server.
    // Typed and stored value both differ from the first, which is what makes it a clash.
    latest.port = 1600;
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(latest));
    QVERIFY(m_model->serverChanged());
    // The page names the field of the clash.
    QCOMPARE(m_model->clashes(), QStringList{QStringLiteral("port")});
    QSignalSpy overOther(m_model.get(), &ModbusMappingListModel::savedOverOtherStation);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(latest));
    QCOMPARE(overOther.size(), 1);
    // The signal carries the names of the fields that were overwritten, the same list that
    // clashes() gave before the save, so the message can say what was lost at the other station.
    QCOMPARE(overOther.at(0).at(0).toStringList(), QStringList{QStringLiteral("port")});
    QCOMPARE(sentRecords(m_comm->take(QStringLiteral("modbus_mapping")), JsonAPI::ModbusMapping::fromVariant)
                     .at(0).port,
             1503);
}

void tst_ModbusMappingListModel::saveWhoseFirstReadFailsSendsNothing()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    m_model->setPort(1503);
    QSignalSpy notSaved(m_model.get(), &ModbusMappingListModel::notSaved);
    QSignalSpy saved(m_model.get(), &ModbusMappingListModel::saved);
    QVERIFY(m_model->save());
    m_comm->replyErrors(m_comm->take(QStringLiteral("modbus_mapping")),
                        {{u"storage_error"_s, u"Не удалось прочитать"_s, QString()}});
    QCOMPARE(notSaved.size(), 1);
    // The signal brings a text for the user. Its wording is left open here; it must not be empty.
    QVERIFY(!notSaved.at(0).at(0).toString().isEmpty());
    QVERIFY(saved.isEmpty());
    // The save ends with the failed reading. Without the server's latest map the record cannot be
    // put together, so none is sent, and the port typed here waits as an edit for another try.
    QVERIFY(m_comm->requests.isEmpty());
    QCOMPARE(m_model->port(), 1503);
    QVERIFY(m_model->hasEdits());
}

void tst_ModbusMappingListModel::anotherServerOrReloadReplacesEdits()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    m_model->setPort(1503);
    m_comm->setAddress(QStringLiteral("tcp://192.0.2.7:8888"));
    // The edits go at the moment the address changes, before anything is read from the new server.
    // Left in place they would be put on a map they were never made for.
    QVERIFY(!m_model->hasEdits());
    Model::ModbusMapping other;
    other.port = 2502;
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(other));
    QCOMPARE(m_model->port(), 2502);
    QCOMPARE(m_model->rowCount(), 0);

    m_model->add(20, Type::TypeZone, numberedUid(4), {});
    // Unlike update(), which keeps the edits, reload() gives them up: the zone added above is not
    // among the three rows that come back.
    m_model->reload();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    QCOMPARE(m_model->rowCount(), 3);
    QVERIFY(!m_model->hasEdits());
}

// The connection made anew and, while it is still being made, another server chosen: the
// status stays "Connecting" and the address property is not the way it is set, yet the copy of
// the first server goes, and a late read of it brings nothing back. A connection of the new
// server that drops and comes back is no other server: the edits made since stay.
void tst_ModbusMappingListModel::serverChosenWhileConnectingIsAnotherServer()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    m_model->setPort(1503);
    // The same address as before, so this is a new connection to the same server. The copy and its
    // edit have to outlast it, even though the status leaves "Connected".
    m_comm->init(m_comm->address(), u"admin"_s, u"rpjda"_s);
    QCOMPARE(m_comm->status(), AbstractBackendCommunicator::Connecting);
    QCOMPARE(m_model->port(), 1503);
    QVERIFY(m_model->hasEdits());
    m_model->update();
    // The read is taken now but answered after the change of server, so that its reply belongs to
    // the first server while the model already works with the second.
    const FakeCommunicator::Request late = m_comm->take(QStringLiteral("modbus_mapping"));

    m_comm->login(u"admin"_s, u"admin"_s, u"127.0.0.1:2"_s);
    QCOMPARE(m_comm->status(), AbstractBackendCommunicator::Connected);
    QVERIFY(!m_model->hasEdits());
    QVERIFY(!m_model->received());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->port(), Model::ModbusMapping().port);
    // A reply that is right in form but from the previous server. Taken in, it would show that
    // server's three entries and set received(), after which a save could write them to the new
    // one.
    m_comm->reply(late, mappingReply(threeItems()));
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(!m_model->received());

    Model::ModbusMapping other;
    other.port = 2502;
    other.items.emplace_back(40, Model::ModbusMapping::ZoneItem(numberedUid(7)));
    // Clears what the login may have left in the queue, so the next take cannot return an older
    // request in place of the read that update() makes.
    m_comm->requests.clear();
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(other));
    QVERIFY(m_model->received());
    QCOMPARE(m_model->rowCount(), 1);
    m_model->setDeviceId(9);
    m_comm->disconnectFromServer();
    m_comm->login(u"admin"_s, u"admin"_s, u"127.0.0.1:2"_s);
    // The address is the same on both logins, so the unsaved device id outlives the dropped
    // connection. It is also kept over the read below, which still has the server's own value.
    QCOMPARE(m_model->deviceId(), 9);
    m_comm->requests.clear();
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(other));
    QCOMPARE(m_model->deviceId(), 9);
    QCOMPARE(m_model->port(), 2502);
    QVERIFY(m_model->hasEdits());
}

void tst_ModbusMappingListModel::savedOnlyFromTheConnectedServersMapping()
{
    const QRegularExpression refused(QStringLiteral("not saved"));
    // Before the first read the copy is the default record: saving it would empty the
    // server's register map and switch Modbus TCP off.
    QVERIFY(!m_model->received());
    m_model->setPort(1503);
    QTest::ignoreMessage(QtWarningMsg, refused);
    // The refusal shows in three ways: a false result, a warning and no request in the queue. The
    // port could be typed before the first read, but that does not make the copy fit to be sent.
    QVERIFY(!m_model->save());
    QVERIFY(m_comm->take(QStringLiteral("modbus_mapping")).id.isEmpty());

    QSignalSpy received(m_model.get(), &ModbusMappingListModel::receivedChanged);
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    QVERIFY(m_model->received());
    QCOMPARE(received.size(), 1);
    // The edit of the default record went with it.
    QCOMPARE(m_model->port(), 1502);
    QCOMPARE(m_model->rowCount(), 3);
    QVERIFY(!m_model->hasEdits());

    // A lost connection: the edits stay on screen, but nothing is saved until the server
    // has been read again.
    m_model->setDeviceId(9);
    m_comm->disconnectFromServer();
    // The lost connection takes back the permission to save but not the contents. Another station
    // may have changed the map while this one was away, so a new read has to come first.
    QVERIFY(!m_model->received());
    QCOMPARE(m_model->deviceId(), 9);
    m_comm->login();
    m_comm->requests.clear();
    QVERIFY(!m_model->received());
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!m_model->save());
    QVERIFY(m_comm->take(QStringLiteral("modbus_mapping")).id.isEmpty());
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    QVERIFY(m_model->received());
    QCOMPARE(m_model->deviceId(), 9);
    QVERIFY(m_model->hasEdits());
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(threeItems()));
    const Model::ModbusMapping resent = sentRecords(m_comm->take(QStringLiteral("modbus_mapping")),
                                                    JsonAPI::ModbusMapping::fromVariant).at(0);
    QCOMPARE(resent.deviceId, 9);
    // All entries go with the changed device id. The record sent is the whole map, so one with
    // fewer entries would remove the others from the server.
    QCOMPARE(resent.items.size(), threeItems().items.size());
    // Setting the server's own value again undoes this edit, so the port set next is the one edit
    // that the change of server has to drop.
    m_model->setDeviceId(threeItems().deviceId);

    // Another server: the last one's copy goes from the screen and cannot be saved over the
    // new one's map, nor can a read of the last server that answers late bring it back.
    m_model->setPort(1504);
    m_model->update();
    const FakeCommunicator::Request late = m_comm->take(QStringLiteral("modbus_mapping"));
    m_comm->setAddress(QStringLiteral("tcp://192.0.2.7:8888"));
    QVERIFY(!m_model->received());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->port(), Model::ModbusMapping().port);
    QVERIFY(!m_model->hasEdits());
    m_comm->reply(late, mappingReply(threeItems()));
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(!m_model->received());
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!m_model->save());
    QVERIFY(m_comm->take(QStringLiteral("modbus_mapping")).id.isEmpty());

    // Its own read: what is saved is an edit of it.
    Model::ModbusMapping other;
    // These values differ from the default record and from the first server's map. The record sent
    // below can have them only if it was built on this read, with the device id 9 put on top.
    other.port = 2502;
    other.enabled = true;
    other.items.emplace_back(40, Model::ModbusMapping::ZoneItem(numberedUid(7)));
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(other));
    QVERIFY(m_model->received());
    m_model->setDeviceId(9);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(other));
    const Model::ModbusMapping sent
            = sentRecords(m_comm->take(QStringLiteral("modbus_mapping")),
                          JsonAPI::ModbusMapping::fromVariant).at(0);
    QCOMPARE(sent.port, 2502);
    QVERIFY(sent.enabled);
    QCOMPARE(sent.items.size(), 1u);
    QCOMPARE(sent.deviceId, 9);
}

void tst_ModbusMappingListModel::entryFoundByWhatItHolds()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(threeItems()));
    // What a row's roles give, as the dialog keeps it.
    QVariantMap property;
    const QHash<int, QByteArray> names = m_model->roleNames();
    // The map is filled from all roles, including those worked out by the model such as the span.
    // It holds copies of the values, so it still describes the entry after a read has moved the
    // row, which a kept row number would not.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        property.insert(QString::fromLatin1(it.value()), m_model->index(1).data(it.key()));
    QCOMPARE(m_model->rowOfEntry(property), 1);

    // Another zone in front: the property is a row further on.
    Model::ModbusMapping moved = threeItems();
    moved.items.insert(moved.items.begin(), {50, Model::ModbusMapping::ZoneItem(numberedUid(6))});
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(moved));
    QCOMPARE(m_model->rowOfEntry(property), 2);

    // Each thing it holds tells it from another entry.
    const std::pair<const char *, QVariant> others[] = {{"address", 11},
                                                        {"type", int(Type::TypeZone)},
                                                        {"uid", numberedUid(9).toString()},
                                                        {"property", QStringLiteral("powers")},
                                                        {"arrayIndex", 3},
                                                        {"cast", int(ModbusMappingListModel::CastToInt16)},
                                                        {"multiplier", 1.0}};
    for (const auto &[role, value] : others) {
        QVariantMap changed = property;
        changed.insert(QString::fromLatin1(role), value);
        QVERIFY2(m_model->rowOfEntry(changed) < 0, role);
    }
    // An empty description matches nothing. It must not be taken as one that fits the first row.
    QCOMPARE(m_model->rowOfEntry({}), -1);
}

void tst_ModbusMappingListModel::refusedSaveKeepsEditsConfirmedSaveReadsBack()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")),
                  mappingReply(Model::ModbusMapping()));
    QSignalSpy saved(m_model.get(), &ModbusMappingListModel::saved);
    m_model->setEnabled(true);
    m_model->add(5, Type::TypeZone, numberedUid(1), {});
    // The two zones clash at register 5, which gives the server a reason to refuse. The model
    // marks the rows but does not hold the save back.
    m_model->add(5, Type::TypeZone, numberedUid(2), {});
    m_model->save();
    QVERIFY(answerSaveRead(Model::ModbusMapping()));
    FakeCommunicator::Request request = m_comm->take(QStringLiteral("modbus_mapping"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    // Invalid items are sent as they are: the server is the one that refuses them.
    QCOMPARE(sentRecords(request, JsonAPI::ModbusMapping::fromVariant).at(0).items.size(), 2u);
    m_comm->replyErrors(request, {{QStringLiteral("modbus_mapping_error"),
                                   QStringLiteral("Overlapping items"), QString()}});
    QVERIFY(saved.isEmpty());
    // A refused save is not followed by a read back. The rows and the enabled flag checked next
    // are still the local ones, ready to be corrected and sent again.
    QVERIFY(m_comm->requests.isEmpty());
    QCOMPARE(m_model->rowCount(), 2);
    QVERIFY(m_model->enabled());

    m_model->remove(1);
    m_model->save();
    QVERIFY(answerSaveRead(Model::ModbusMapping()));
    request = m_comm->take(QStringLiteral("modbus_mapping"));
    const Model::ModbusMapping sent = sentRecords(request, JsonAPI::ModbusMapping::fromVariant).at(0);
    QCOMPARE(sent.items.size(), 1u);
    QVERIFY(sent.enabled);
    m_comm->replyUids(request, {});
    // Saved once the read back says the server serves it.
    QVERIFY(saved.isEmpty());
    const FakeCommunicator::Request reread = m_comm->take(QStringLiteral("modbus_mapping"));
    QCOMPARE(reread.document.method, JsonAPI::Request::Get);
    // The rows show what the server stored.
    Model::ModbusMapping stored = sent;
    // The address is changed from 5 to 6 on purpose. If the model kept the map it had sent instead
    // of the one read back, the row would still show 5.
    stored.items.front().address = 6;
    m_comm->reply(reread, mappingReply(stored));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(m_model->index(0).data(ModbusMappingListModel::AddressRole).toInt(), 6);
}

void tst_ModbusMappingListModel::saveRefusedOrUnansweredTold_data()
{
    // The answer picks the branch that plays the server in the test, and "expired" is the one left
    // after the other two.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("refusals");
    QTest::addRow("stored") << QStringLiteral("stored") << 0;
    QTest::addRow("refused") << QStringLiteral("refused") << 1;
    QTest::addRow("no answer in time") << QStringLiteral("expired") << 1;
}

// The page that waits for a save's end learns of a refusal and of a save the server left
// unanswered, as of a stored one: neither ends without a word.
void tst_ModbusMappingListModel::saveRefusedOrUnansweredTold()
{
    QFETCH(QString, answer);
    QFETCH(int, refusals);
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")),
                  mappingReply(Model::ModbusMapping()));
    QSignalSpy refused(m_model.get(), &ModbusMappingListModel::saveRefused);
    m_model->setDeviceId(9);
    QVERIFY(m_model->save());
    // The save reads the server's map first and puts the edit on it.
    const FakeCommunicator::Request read = m_comm->take(QStringLiteral("modbus_mapping"));
    QCOMPARE(read.document.method, JsonAPI::Request::Get);
    m_comm->reply(read, mappingReply(Model::ModbusMapping()));
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("modbus_mapping"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    // The first reading has been answered and the map is on its way. Nothing may be reported as
    // refused yet, so the count below comes from the answer to the map alone.
    QVERIFY(refused.isEmpty());
    if (answer == QStringLiteral("stored"))
        m_comm->replyUids(request, {});
    else if (answer == QStringLiteral("refused"))
        m_comm->replyErrors(request, {{QStringLiteral("modbus_mapping_error"),
                                       QStringLiteral("Refused"), QString()}});
    else
        m_comm->expire();
    // A request that runs out of time gives the same signal as a refusal with errors. A page that
    // waits for the end of the save thus needs one handler for both.
    QCOMPARE(refused.size(), refusals);
    // A refused or unanswered map stays an edit of the copy.
    QCOMPARE(m_model->hasEdits(), refusals > 0);
}

// A map the server took but cannot serve is no "saved": the read back's reason comes instead,
// and stays the model's until a read finds the map served or off. The state the server told is
// never sent back with a map.
void tst_ModbusMappingListModel::savedOnlyWhereTheServerServesTheMap()
{
    Model::ModbusMapping notServed;
    notServed.enabled = true;
    // In the states used here the second value tells whether the map is served and the third gives
    // the reason when it is not. The reason shows in serverError() after a plain read, without any
    // save.
    notServed.serverState = {true, false, QStringLiteral("Port 1502 is held")};
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(notServed));
    QCOMPARE(m_model->serverError(), QStringLiteral("Port 1502 is held"));

    QSignalSpy saved(m_model.get(), &ModbusMappingListModel::saved);
    QSignalSpy notServedSaves(m_model.get(), &ModbusMappingListModel::savedNotServed);
    // Created after the first read, so the reason set by that read is not counted.
    QSignalSpy errorChanges(m_model.get(), &ModbusMappingListModel::serverErrorChanged);
    m_model->setPort(1503);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(notServed));
    FakeCommunicator::Request request = m_comm->take(QStringLiteral("modbus_mapping"));
    const QVariantMap attributes = request.document.entity().attributes;
    // The state read from the server is part of the model's record, but it describes the server
    // and is no setting. Both attributes must therefore be absent from the map sent, although the
    // record was read with a state in it.
    QVERIFY(!attributes.contains(QStringLiteral("listening")));
    QVERIFY(!attributes.contains(QStringLiteral("listen_error")));
    m_comm->replyUids(request, {});
    Model::ModbusMapping stored = sentRecords(request, JsonAPI::ModbusMapping::fromVariant).at(0);
    // The sent record has no state, so the one for the read back is set by hand. Its text names
    // the new port, which lets the checks below tell this reason from the one of the first read.
    stored.serverState = {true, false, QStringLiteral("Port 1503 is held")};
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    QVERIFY(saved.isEmpty());
    QCOMPARE(notServedSaves.size(), 1);
    QCOMPARE(notServedSaves.at(0).at(0).toString(), QStringLiteral("Port 1503 is held"));
    QCOMPARE(m_model->serverError(), QStringLiteral("Port 1503 is held"));
    // One change, from the text about port 1502 to that about 1503. The save's own reading in
    // between brought the same text again and so gave no signal.
    QCOMPARE(errorChanges.size(), 1);
    QCOMPARE(m_model->port(), 1503);
    QVERIFY(!m_model->hasEdits());

    // Saved again once the port is free: served, and the reason goes.
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(stored));
    request = m_comm->take(QStringLiteral("modbus_mapping"));
    m_comm->replyUids(request, {});
    stored.serverState = {true, true, QString()};
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(notServedSaves.size(), 1);
    QCOMPARE(m_model->serverError(), QString());

    // Off is no failure, whatever the server says of its listening.
    m_model->setEnabled(false);
    QVERIFY(m_model->save());
    // The reading at the start of the save still has the server enabled and served; the switch to
    // off is the local edit that is put on top of it.
    stored.serverState = {true, true, QString()};
    QVERIFY(answerSaveRead(stored));
    request = m_comm->take(QStringLiteral("modbus_mapping"));
    m_comm->replyUids(request, {});
    stored.enabled = false;
    stored.serverState = {true, false, QString()};
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    // Not listening counts as a failure just for a map that is enabled. This one is off, so the
    // save ends in saved() for the second time and the reason stays empty.
    QCOMPARE(saved.size(), 2);
    QCOMPARE(m_model->serverError(), QString());
}

void tst_ModbusMappingListModel::saveWhoseReadBackFailsIsToldAsSaved_data()
{
    readingsThatFailData();
}

// The server took the map; the read that follows brings none back. The station says it was
// saved and could not be read back, neither "saved" (served) nor nothing at all; the map
// sent is what the server holds, so the page has no edits left.
void tst_ModbusMappingListModel::saveWhoseReadBackFailsIsToldAsSaved()
{
    // The way in which the reading fails comes from the data rows that the fixture shares, and
    // failReading() plays it. The same outcome is expected for each of them.
    QFETCH(QString, readBack);
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")),
                  mappingReply(Model::ModbusMapping()));
    QSignalSpy saved(m_model.get(), &ModbusMappingListModel::saved);
    QSignalSpy notServed(m_model.get(), &ModbusMappingListModel::savedNotServed);
    QSignalSpy notReadBack(m_model.get(), &ModbusMappingListModel::savedNotReadBack);
    m_model->setPort(1503);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(Model::ModbusMapping()));
    m_comm->replyUids(m_comm->take(QStringLiteral("modbus_mapping")), {});
    // Checked before the read back is answered: the confirmation by itself ends the save with none
    // of the three signals, since the outcome is still open.
    QVERIFY(notReadBack.isEmpty());
    const FakeCommunicator::Request reread = m_comm->take(QStringLiteral("modbus_mapping"));
    QCOMPARE(reread.document.method, JsonAPI::Request::Get);
    failReading(*m_comm, reread, readBack);
    QCOMPARE(notReadBack.size(), 1);
    QVERIFY(saved.isEmpty());
    QVERIFY(notServed.isEmpty());
    QCOMPARE(m_model->port(), 1503);
    // The server confirmed the map, so the copy counts as stored even though it was not read back.
    // Kept as an edit, port 1503 would be held against a server that already has it.
    QVERIFY(!m_model->hasEdits());

    // A read back that comes says as before, and no more of the one that did not.
    QVERIFY(m_model->save());
    // The server took port 1503 in the first save, so the reading of the second has to say so. The
    // default 502 would look like a change made by another station.
    Model::ModbusMapping held;
    held.port = 1503;
    QVERIFY(answerSaveRead(held));
    m_comm->replyUids(m_comm->take(QStringLiteral("modbus_mapping")), {});
    Model::ModbusMapping stored;
    stored.port = 1503;
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")), mappingReply(stored));
    QCOMPARE(saved.size(), 1);
    // The count is still that of the first save. The failed read back left no mark in the model
    // that a later, complete save would report again.
    QCOMPARE(notReadBack.size(), 1);
}

void tst_ModbusMappingListModel::replyAfterTheModelIsGone()
{
    m_model->update();
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")),
                  mappingReply(Model::ModbusMapping()));
    m_model->update();
    // The model is destroyed with the read and the save still open. Their replies reach the
    // communicator later, when the completions no longer have a model to work on.
    QVERIFY(m_model->save());
    m_tester.reset();
    m_model.reset();
    // Under the sanitizers a completion that touched the model would fail here.
    m_comm->reply(m_comm->take(QStringLiteral("modbus_mapping")),
                  mappingReply(Model::ModbusMapping()));
    m_comm->replyUids(m_comm->take(QStringLiteral("modbus_mapping")), {});
    // A completion that went on after the model's end would have queued the next step of the save,
    // the sending of the map or the read back.
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_ModbusMappingListModel::exportWorkbook()
{
    // The headers, the sheet name and the file name are translated texts. With the English
    // catalogue installed they are checked in English here;
    // exportWithoutRowsAndIntoMissingFolder() checks the untranslated ones.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    QCoreApplication::installTranslator(&translator);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));

    // The clock stands still, which makes the file name known beforehand: 7 March 2024, 09:05:04
    // becomes 2024-03-07_090504. It is declared before the model that is made with it and so
    // outlives it.
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    ModbusMappingListModel model(m_comm.get(), clock);
    const QString path = model.exportToExcelFile(QVariantList{
            QVariantMap{{"start", 5}, {"end", 5}, {"type", "1 bit"}, {"name", "B"}},
            QVariantMap{{"start", 400007},
                        {"end", 400007},
                        {"type", "uint16"},
                        {"name", "Цех; освещение и вентиляция приточная"}},
            QVariant(QStringLiteral("not a map"))});
    // Removed right after the export and before any check, since a failing check leaves the
    // function at once and the following tests expect the untranslated texts.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(path, downloads + QStringLiteral("/Modbus map_2024-03-07_090504.xlsx"));

    const QJsonObject book = XlsxReadBack::read(path);
    // Its sheet named as the file is, not with the library's "Sheet1".
    QCOMPARE(book.value("sheets").toArray(), QJsonArray{QStringLiteral("Modbus map")});
    const QJsonObject cells = book.value("cells").toObject();
    QCOMPARE(cells.value("A1").toObject().value("value").toString(),
             QStringLiteral("Start register"));
    QCOMPARE(cells.value("B1").toObject().value("value").toString(), QStringLiteral("End register"));
    QCOMPARE(cells.value("C1").toObject().value("value").toString(), QStringLiteral("Data type"));
    QCOMPARE(cells.value("D1").toObject().value("value").toString(), QStringLiteral("Binding"));
    // The register is written as a number and gets its leading zeros from the cell format alone: 5
    // is shown as 000005 but still sorts and adds up as 5. The left alignment has to be set
    // because spreadsheets put numbers on the right.
    for (const char *cell : {"A2", "B2"}) {
        const QJsonObject number = cells.value(cell).toObject();
        QCOMPARE(number.value("value").toInt(), 5);
        QCOMPARE(number.value("type").toString(), QStringLiteral("int"));
        QCOMPARE(number.value("format").toString(), QStringLiteral("000000"));
        QCOMPARE(number.value("align").toString(), QStringLiteral("left"));
    }
    QCOMPARE(cells.value("A3").toObject().value("value").toInt(), 400007);
    QCOMPARE(cells.value("C2").toObject().value("value").toString(), QStringLiteral("1 bit"));
    QCOMPARE(cells.value("D2").toObject().value("value").toString(), QStringLiteral("B"));
    QCOMPARE(cells.value("D3").toObject().value("value").toString(),
             QStringLiteral("Цех; освещение и вентиляция приточная"));
    // The element that is no map: zeros and no texts.
    QCOMPARE(cells.value("A4").toObject().value("value").toInt(), 0);
    QVERIFY(!cells.contains("C4"));
    // One header row and one row for each of the three elements make row 4 the last one. The
    // element that is no map takes a row of its own instead of being skipped.
    QVERIFY(!cells.contains("A5"));
    // A and B fixed after the fit; D fitted to its longest text, C to its header.
    const QJsonObject widths = book.value("widths").toObject();
    QCOMPARE(widths.value("A").toDouble(), 20.0);
    QCOMPARE(widths.value("B").toDouble(), 20.0);
    // The limits are loose because a fitted width is an estimate from the text. They still tell
    // the three cases apart: fixed, fitted to a long text and fitted to a short header.
    QVERIFY(widths.value("D").toDouble() > 30.0);
    QVERIFY(widths.value("C").toDouble() >= 9.0);
    QVERIFY(widths.value("C").toDouble() < widths.value("D").toDouble());
}

void tst_ModbusMappingListModel::exportWithoutRowsAndIntoMissingFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    ManualClock clock(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    ModbusMappingListModel model(m_comm.get(), clock);
    const QString path = model.exportToExcelFile({});
    QCOMPARE(path, downloads + QStringLiteral("/Карта Modbus_2024-03-07_090504.xlsx"));
    const QJsonObject cells = XlsxReadBack::read(path).value("cells").toObject();
    // An export with no rows still gives a valid workbook with its header row, and the path is
    // returned as usual. QJsonObject gives its keys in sorted order, so the list can be compared
    // as it stands.
    QCOMPARE(cells.keys(), (QStringList{"A1", "B1", "C1", "D1"}));
    QCOMPARE(cells.value("A1").toObject().value("value").toString(),
             QStringLiteral("Начальный регистр"));

    // The folder is not made: without it nothing is written and the path is empty.
    QVERIFY(QDir(downloads).removeRecursively());
    QCOMPARE(model.exportToExcelFile({QVariantMap{{"start", 1}}}), QString());
    // The empty path alone would not show it: the export could have made the folder before it
    // failed. The removal above leaves none, so one found here would have come from the export.
    QVERIFY(!QFileInfo::exists(downloads));
}

// The class is declared in this source file and not in a header, so the code that moc makes for
// Q_OBJECT has to be included here, after the class. Without the include the program would not
// link.
TARVIK_TEST_MAIN(tst_ModbusMappingListModel)
#include "tst_modbusmappinglistmodel.moc"
