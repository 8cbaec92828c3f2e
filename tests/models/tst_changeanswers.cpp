// The answer an editor hears to a change it sent, for every change operation of the client's
// communicator (its own list, AbstractBackendCommunicator::ChangeOperation): each operation an
// editor saves through a list model (zones, plan buttons, indicators, pictures, plan parts,
// devices, gateways, the 3D scene's items and camera points, the accounts, and a new device,
// gateway or account) with the server taking the change, refusing it with its reason, leaving
// it unanswered past the request's limit, the connection going before the answer, by a
// disconnect or by a new connection, and no connection at all, the lists kept or emptied or
// a login under way (a change never sent, said so at once); a zone's new picture likewise, and
// one whose file cannot be read. An operation the list holds that no row here drives names the
// case that takes it, or why no editor waits on its answer; one added to the list later gets a
// failing row.
#include "clientmodelfixture.h"
#include "testwaits.h"

#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapiimageitem.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapizone.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/shoppart.h"
#include "model/typedvalue.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"
#include "model/zone.h"
#include "models/buttonslistmodel.h"
#include "models/colortheme.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/imageitemslistmodel.h"
#include "models/indicatorslistmodel.h"
#include "models/shoppartslistmodel.h"
#include "models/userscontroller.h"
#include "models/view3dcamerapointslistmodel.h"
#include "models/view3ditemslistmodel.h"
#include "models/zoneslistmodel.h"

#include <QImage>
#include <QMetaEnum>
#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QUuid partUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa01}"_s);
const QUuid zoneUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa02}"_s);
const QUuid buttonUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa03}"_s);
const QUuid indicatorUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa04}"_s);
const QUuid deviceUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa05}"_s);
const QUuid gatewayUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa06}"_s);
const QUuid pictureUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa07}"_s);
const QUuid sceneItemUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa08}"_s);
const QUuid cameraUid = QUuid::fromString(u"{00000001-0000-0000-0000-00000000aa09}"_s);

using Operation = AbstractBackendCommunicator::ChangeOperation;

// The operations of the communicator's list that no row here drives: the case that takes the
// answer its editor hears, or why no editor waits on it.
const std::map<Operation, QString> &takenElsewhere()
{
    static const QString removal = u"a removal: asked for through a question, it leaves no edit to keep, and the "
                                   "list shows what the server holds; a refusal goes to the central report"_s;
    static const QString command = u"a command to the building, no stored record: no editor holds it"_s;
    static const QString tool = u"made by a tool (the plan's or the scene's, a list's button, a file, a copy), "
                                "no form: the list shows what the server made"_s;
    static const std::map<Operation, QString> operations{
            {Operation::AddZones, tool},
            {Operation::RemoveZones, removal},
            {Operation::AddDays, tool},
            {Operation::ChangeDays, u"tst_scheduledayslistmodel::changeRefusedOrUnansweredTold"_s},
            {Operation::RemoveDays, removal},
            {Operation::AddButtons, tool},
            {Operation::RemoveButtons, removal},
            {Operation::ChangeButtonStates, command},
            {Operation::AddShopParts, u"tst_shoppartslistmodel::addShopPart, which finds a refused or expired addition "
                                       "answered by nothing: the plan part's dialog is to hear it"_s},
            {Operation::RemoveShopParts, removal},
            {Operation::RemoveDevices, removal},
            {Operation::CallDeviceFunction, command},
            {Operation::RemoveRouterDevices, removal},
            {Operation::CallRouterDeviceFunction, command},
            {Operation::RunOneshotBlueprint, command},
            {Operation::RemoveUsers, removal},
            {Operation::ChangeUsersRoles, u"not sent by the client: no model calls it"_s},
            {Operation::SetSystemTime, u"tst_servertimecontroller::setTimeSendsAndCallsBack"_s},
            {Operation::AddImageItem, tool},
            {Operation::RemoveImageItems, removal},
            {Operation::AddIndicators, tool},
            {Operation::RemoveIndicators, removal},
            {Operation::AddBlueprints, tool},
            {Operation::AddBlueprintsWithDependencies, tool},
            {Operation::ChangeBlueprints, u"tst_actionslistmodel::serverAnswer(change …)"_s},
            {Operation::RemoveBlueprints, u"tst_actionslistmodel::serverAnswer(remove …)"_s},
            {Operation::RestoreBackup,
             u"tst_settingsmodel::refusedRestoreIsNoRestore, tst_settingsmodel::unansweredRestoreIsNoFailure"_s},
            {Operation::FactoryReset, u"asked for through a question; the server starts anew and the connection "
                                      "with it"_s},
            {Operation::SetSettings, u"tst_settingsmodel::writeAnswered"_s},
            {Operation::AddView3DBundle, tool},
            {Operation::RemoveView3DItems, removal},
            {Operation::SetPowerOnStatistics, u"tst_devicepoweronstatisticslistmodel"_s},
            {Operation::SetModbusMapping, u"tst_modbusmappinglistmodel::refusedSaveKeepsEditsConfirmedSaveReadsBack"_s},
            {Operation::SetBacnetMapping, u"tst_bacnetmappinglistmodel::saveWhoseReadBackFailsIsToldAsSaved"_s},
            {Operation::AddView3DCameraPoints, tool},
            {Operation::RemoveView3DCameraPoints, removal},
            {Operation::SetActiveActionProperties, command},
    };
    return operations;
}

} // namespace

class tst_ChangeAnswers : public QObject, private ClientModelFixture
{
    Q_OBJECT

public:
    // The models an editor saves through, each with the records of the site.
    struct Models
    {
        ZonesListModel *zones = nullptr;
        ButtonsListModel *buttons = nullptr;
        IndicatorsListModel *indicators = nullptr;
        ImageItemsListModel *pictures = nullptr;
        ShopPartsListModel *parts = nullptr;
        EndDevicesListModel *devices = nullptr;
        HostDevicesListModel *gateways = nullptr;
        View3DItemsListModel *sceneItems = nullptr;
        View3DCameraPointsListModel *cameras = nullptr;
        UsersController *accounts = nullptr;
    };
    // Sends one change through a model with `answer`; true when the model says it went.
    using Send = std::function<bool(tst_ChangeAnswers &test, const Models &models, const QJSValue &answer)>;
    // Sends one change no caller waits for through a model.
    using Go = std::function<void(const Models &models)>;
    // Ends the change's request as the case says.
    using End = std::function<void(FakeCommunicator &comm, const FakeCommunicator::Request &request)>;

private slots:
    void init();
    void cleanup();

    void changeAnswered_data();
    void changeAnswered();
    void pictureThatCannotBeReadAnswered();
    void changeNoOneAwaitsGoesWhileLoggingIn_data();
    void changeNoOneAwaitsGoesWhileLoggingIn();

private:
    // A zone's change to a picture shape with the file at `path`.
    static QVariantMap pictureChange(const QString &path)
    {
        return {{u"shape"_s, int(Model::ZoneShape::Image)},
                {u"imagePath"_s, QUrl::fromLocalFile(path).toString()}};
    }

    QJSValue recordOf(const QString &source) { return js(u"("_s + source + u")"_s); }
    Models models() const
    {
        return {m_zones.get(),    m_buttons.get(),    m_indicators.get(), m_pictures.get(),
                m_parts.get(),    m_devices.get(),    m_gateways.get(),   m_sceneItems.get(),
                m_cameras.get(),  m_accounts.get()};
    }
    void publishRecords();

    QTemporaryDir m_folder;
    ColorTheme m_colors;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<ZonesListModel> m_zones;
    std::unique_ptr<ButtonsListModel> m_buttons;
    std::unique_ptr<IndicatorsListModel> m_indicators;
    std::unique_ptr<ImageItemsListModel> m_pictures;
    std::unique_ptr<ShopPartsListModel> m_parts;
    std::unique_ptr<View3DItemsListModel> m_sceneItems;
    std::unique_ptr<View3DCameraPointsListModel> m_cameras;
    std::unique_ptr<UsersController> m_accounts;
};

void tst_ChangeAnswers::init()
{
    startClient();
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get());
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get());
    m_zones = std::make_unique<ZonesListModel>(m_comm.get(), m_devices.get(), m_users.get(),
                                               &m_colors);
    m_buttons = std::make_unique<ButtonsListModel>(m_comm.get(), m_users.get());
    m_indicators = std::make_unique<IndicatorsListModel>(m_comm.get(), m_users.get());
    m_pictures = std::make_unique<ImageItemsListModel>(m_comm.get(), m_users.get());
    m_parts = std::make_unique<ShopPartsListModel>(m_comm.get(), m_users.get());
    m_sceneItems = std::make_unique<View3DItemsListModel>(m_comm.get(), m_users.get());
    m_cameras = std::make_unique<View3DCameraPointsListModel>(m_comm.get(), m_users.get());
    m_accounts = std::make_unique<UsersController>(m_comm.get());
    connectClient();
    publishRecords();
    m_comm->requests.clear();
}

void tst_ChangeAnswers::cleanup()
{
    m_accounts.reset();
    m_cameras.reset();
    m_sceneItems.reset();
    m_parts.reset();
    m_pictures.reset();
    m_indicators.reset();
    m_buttons.reset();
    m_zones.reset();
    m_devices.reset();
    m_gateways.reset();
    stopClient();
}

void tst_ChangeAnswers::publishRecords()
{
    publishParts({Model::ShopPart(partUid, u"Склад"_s)});
    Model::Zone zone;
    zone.uid = zoneUid;
    zone.partUid = partUid;
    zone.name = u"Зал"_s;
    zone.width = 100;
    zone.height = 100;
    m_comm->publish("zones", entities(std::vector<Model::Zone>{zone}, JsonAPI::Zone::toVariant));
    Model::Button button;
    button.uid = buttonUid;
    button.partUid = partUid;
    button.name = u"Свет"_s;
    m_comm->publish("buttons",
                    entities(std::vector<Model::Button>{button}, JsonAPI::Button::toVariant));
    Model::Indicator indicator;
    indicator.uid = indicatorUid;
    indicator.partUid = partUid;
    indicator.label = u"Температура"_s;
    m_comm->publish("indicators", entities(std::vector<Model::Indicator>{indicator},
                                           JsonAPI::Indicator::toVariant));
    Model::ImageItem picture;
    picture.uid = pictureUid;
    picture.partUid = partUid;
    picture.name = u"Схема"_s;
    m_comm->publish("image_items", entities(std::vector<Model::ImageItem>{picture},
                                            JsonAPI::ImageItem::toVariant));
    const auto devices = [](const Model::DeviceDescriptor &device) {
        return std::vector<JsonAPI::Entity>{JsonAPI::Entity::fromVariant(
                JsonAPI::DeviceDescriptor::toVariant(device, JsonBackendCommunicator::clientVersion()))};
    };
    m_comm->publish("router_devices",
                    devices(Model::DeviceDescriptor(QUrl(u"DemoRouter.qml"_s), gatewayUid, QUuid(), 1,
                                                    Model::TypedValue(), QVariantMap(), QUuid())));
    m_comm->publish("devices", devices(Model::DeviceDescriptor(
                                       QUrl(u"Lamp.qml"_s), deviceUid, zoneUid, 1,
                                       Model::TypedValue::fromInteger(1), QVariantMap(), gatewayUid)));
    Model::View3DBundle scene;
    Model::View3DItem box;
    box.uid = sceneItemUid;
    box.partUid = partUid;
    box.name = u"Ящик"_s;
    scene.items.push_back(box);
    emit m_comm->view3DBundleReceived(scene);
    Model::View3DCameraPoint camera;
    camera.uid = cameraUid;
    camera.partUid = partUid;
    camera.name = u"Обзор"_s;
    m_comm->publish("view_3d_camera_points",
                    {JsonAPI::Entity::fromVariant(JsonAPI::View3DCameraPoint::toVariant(camera))});
    // The lists take what came on a later pass.
    QCoreApplication::processEvents();
}

void tst_ChangeAnswers::changeAnswered_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<Send>("send");
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("heard");
    QTest::addColumn<bool>("listsKept");
    QTest::addColumn<bool>("loggingIn");

    const QString zone = zoneUid.toString();
    const QString button = buttonUid.toString();
    const QString indicator = indicatorUid.toString();
    const QString device = deviceUid.toString();
    const QString gateway = gatewayUid.toString();
    // The editors' saves through the list models, by the communicator's operation each sends.
    struct Driver
    {
        Operation operation;
        const char *name;
        Send send;
    };
    const std::vector<Driver> drivers{
            {Operation::ChangeZones, "zone name",
             [zone](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 return m.zones->changeZoneName(zone, u"Переговорная"_s, answer);
             }},
            {Operation::ChangeZones, "zone presentation",
             [zone](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 return m.zones->changeZone(zone, {{u"maxTextSize"_s, 20}}, answer);
             }},
            {Operation::SetZoneImage, "zone picture",
             [zone](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 const QString path = t.m_folder.filePath(u"plan.png"_s);
                 QImage picture(8, 8, QImage::Format_RGB32);
                 picture.fill(Qt::darkCyan);
                 return picture.save(path) && m.zones->changeZone(zone, pictureChange(path), answer);
             }},
            {Operation::ChangeButtons, "plan button",
             [button](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 return m.buttons->changeButton(
                         t.recordOf(u"{ uid: '%1', name: 'Вход', defaultVisible: true }"_s.arg(button)),
                         answer);
             }},
            {Operation::ChangeIndicators, "indicator",
             [indicator](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 return m.indicators->changeIndicator(
                         t.recordOf(u"{ uid: '%1', label: 'Влажность' }"_s.arg(indicator)), answer);
             }},
            {Operation::ChangeImageItems, "picture",
             [](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 return m.pictures->change(pictureUid.toString(), {{u"name"_s, u"План"_s}}, answer);
             }},
            {Operation::ChangeShopParts, "plan part",
             [](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 return m.parts->changeShopPartName(partUid.toString(), u"Цех"_s, answer);
             }},
            {Operation::ChangeDevices, "device",
             [device](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 return m.devices->changeDevice(
                         t.recordOf(u"[{ uid: '%1', data: { level: 2 } }]"_s.arg(device)), answer);
             }},
            {Operation::ChangeRouterDevices, "gateway",
             [gateway](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 return m.gateways->changeDevice(
                         t.recordOf(u"{ uid: '%1', data: { port: 5 } }"_s.arg(gateway)), answer);
             }},
            // The scene's callback hears whether the server took the item, then why not.
            {Operation::ChangeView3DItem, "3D item",
             [](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 const QJSValue callback
                         = t.js(u"(function (answer) { return function (stored, refusal) {"
                                u" answer(stored ? '' : refusal) } })"_s)
                                   .call({answer});
                 m.sceneItems->change(sceneItemUid.toString(), {{u"name"_s, u"Бочка"_s}}, callback);
                 return true;
             }},
            {Operation::ChangeView3DCameraPoints, "camera point",
             [](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 return m.cameras->change(cameraUid.toString(), {{u"name"_s, u"Вход"_s}}, answer);
             }},
            {Operation::ChangeUsers, "account",
             [](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 m.accounts->changeUser(u"op"_s, QVariant(), u"user"_s, QVariant(), QJSValue(), answer);
                 return true;
             }},
            {Operation::AddDevices, "new device",
             [](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 m.devices->addDevice(t.recordOf(u"[{ url: 'Lamp.qml', zoneUid: '%1', address: 7 }]"_s
                                                         .arg(zoneUid.toString())),
                                      QJSValue(), answer);
                 return true;
             }},
            {Operation::AddRouterDevices, "new gateway",
             [](tst_ChangeAnswers &t, const Models &m, const QJSValue &answer) {
                 m.gateways->addDevice(t.recordOf(u"{ url: 'DemoRouter.qml', address: 2 }"_s), QJSValue(),
                                       answer);
                 return true;
             }},
            {Operation::AddUsers, "new account",
             [](tst_ChangeAnswers &, const Models &m, const QJSValue &answer) {
                 m.accounts->addUser(u"guard"_s, u"7781"_s, u"user"_s, QVariant(), QJSValue(), answer);
                 return true;
             }},
    };
    struct Outcome
    {
        const char *name;
        End end;
        QString heard;
    };
    const std::vector<Outcome> outcomes{
            {"taken",
             [](FakeCommunicator &c, const FakeCommunicator::Request &r) { c.replyUids(r, {}); },
             QString()},
            {"refused",
             [](FakeCommunicator &c, const FakeCommunicator::Request &r) {
                 c.replyErrors(r, {{u"store_refused"_s, u"Хранилище отказало в записи"_s, QString()}});
             },
             u"Не сохранено: Хранилище отказало в записи"_s},
            {"unanswered",
             [](FakeCommunicator &c, const FakeCommunicator::Request &) { c.expire(); },
             u"Не сохранено: Сервер не ответил"_s},
            {"disconnected",
             [](FakeCommunicator &c, const FakeCommunicator::Request &) { c.disconnectFromServer(); },
             u"Не сохранено: соединение с сервером прервалось"_s},
            // A new connection ends the requests before it tells its status.
            {"connected anew",
             [](FakeCommunicator &c, const FakeCommunicator::Request &) { c.login(); },
             u"Не сохранено: соединение с сервером прервалось"_s},
            // No connection when the change is made: nothing goes out, and the answer says so
            // at once, without waiting for a time-out.
            {"not sent", {}, u"Не сохранено: связи с сервером нет, изменения не отправлены"_s},
            // The same with the lists as the end of the connection leaves them, emptied: a
            // record on no row then is no record another station removed.
            {"not sent, the lists emptied", {}, u"Не сохранено: связи с сервером нет, изменения не отправлены"_s},
            // While the client logs in again, its socket open and the login unanswered: the
            // change would wait behind a login that may never be answered.
            {"not sent, logging in", {}, u"Не сохранено: связи с сервером нет, изменения не отправлены"_s},
    };
    const QMetaEnum operations = QMetaEnum::fromType<Operation>();
    for (int i = 0; i < operations.keyCount(); ++i) {
        const auto operation = Operation(operations.value(i));
        QVERIFY2(AbstractBackendCommunicator::changeRequest(operation).method != JsonAPI::Request::Invalid,
                 qPrintable(QString::fromLatin1(operations.key(i)) + u": no request on the communicator's list"_s));
        bool driven = false;
        for (const Driver &driver : drivers) {
            if (driver.operation != operation)
                continue;
            QVERIFY2(!takenElsewhere().count(operation),
                     qPrintable(QString::fromLatin1(operations.key(i)) + u": driven here and named elsewhere"_s));
            driven = true;
            for (const Outcome &outcome : outcomes) {
                QTest::addRow("%s: %s, %s", operations.key(i), driver.name, outcome.name)
                        << int(operation) << QString() << driver.send << outcome.end << outcome.heard
                        << (QByteArray(outcome.name) != "not sent, the lists emptied")
                        << (QByteArray(outcome.name) == "not sent, logging in");
            }
        }
        if (!driven) {
            const auto taken = takenElsewhere().find(operation);
            QTest::addRow("%s", operations.key(i))
                    << int(operation) << (taken != takenElsewhere().cend() ? taken->second : QString())
                    << Send() << End() << QString() << true << false;
        }
    }
}

void tst_ChangeAnswers::changeAnswered()
{
    QFETCH(int, operation);
    QFETCH(QString, elsewhere);
    QFETCH(Send, send);
    QFETCH(End, end);
    QFETCH(QString, heard);
    QFETCH(bool, listsKept);
    QFETCH(bool, loggingIn);
    if (!send && !elsewhere.isEmpty())
        QSKIP(qPrintable(elsewhere));
    QVERIFY2(send, "a change operation of the communicator that no row here drives and no case is named for");
    const AbstractBackendCommunicator::ChangeRequest sent
            = AbstractBackendCommunicator::changeRequest(Operation(operation));
    const QString resource = sent.resource;

    js(u"var heard = []"_s);
    const QJSValue answer = js(u"(function (refusal) { heard.push(refusal) })"_s);
    QVERIFY(answer.isCallable());
    const Models models = this->models();
    if (!end) {
        // The lists keep their records through the end of the connection: the editor's record
        // is there still, as in a form left open.
        m_comm->disconnectFromServer();
        if (loggingIn)
            m_comm->init(u"127.0.0.1:1"_s, u"admin"_s, u"rpjda"_s);
        if (listsKept)
            publishRecords();
        m_comm->requests.clear();
        send(*this, models, answer);
        QVERIFY2(QTest::qWaitFor([this] { return js(u"heard.length"_s).toInt() > 0; },
                                 TarvikTest::DefaultWaitMs),
                 "a change that never went out was not answered");
        QCOMPARE(js(u"heard"_s).toVariant().toStringList(), QStringList{heard});
        QVERIFY(m_comm->requests.isEmpty());
        return;
    }
    QVERIFY(send(*this, models, answer));
    // A picture goes once its file is read, off the window's thread.
    FakeCommunicator::Request request;
    QVERIFY2(QTest::qWaitFor([&] { return !(request = m_comm->take(resource)).id.isEmpty(); },
                             TarvikTest::DefaultWaitMs),
             qPrintable(u"no request of "_s + resource));
    // The request is the one the list gives for the operation.
    QCOMPARE(request.keyValue, sent.keyValue);
    if (!request.keyValue) {
        QCOMPARE(request.document.method, sent.method);
        QCOMPARE(request.document.data.size(), std::size_t(1));
    }
    // Nothing is heard before the answer.
    QCOMPARE(js(u"heard.length"_s).toInt(), 0);

    end(*m_comm, request);
    QCoreApplication::processEvents();
    QCOMPARE(js(u"heard.length"_s).toInt(), 1);
    QCOMPARE(js(u"heard[0]"_s).toString(), heard);
}

// A picture whose file holds nothing sends nothing, and the editor hears why.
void tst_ChangeAnswers::pictureThatCannotBeReadAnswered()
{
    js(u"var heard = []"_s);
    const QJSValue answer = js(u"(function (refusal) { heard.push(refusal) })"_s);
    QVERIFY(m_zones->changeZone(zoneUid.toString(), pictureChange(m_folder.filePath(u"none.png"_s)),
                                answer));
    QVERIFY(QTest::qWaitFor([this] { return js(u"heard.length"_s).toInt() > 0; },
                            TarvikTest::DefaultWaitMs));
    QCOMPARE(js(u"heard"_s).toVariant().toStringList(),
             QStringList{u"Не сохранено: Не удалось прочитать файл изображения"_s});
    QCOMPARE(m_comm->requests.size(), 0);
}

// A change that no editor waits for (a removal from a list's menu) goes out while the client
// logs in again, as it did: the login takes it along, where one that an editor waits for is
// answered as not sent.
void tst_ChangeAnswers::changeNoOneAwaitsGoesWhileLoggingIn_data()
{
    // The lists are empty while the client logs in: what can be sent then is a removal from a
    // list's menu, by uid, that no caller waits for; the login takes each along.
    QTest::addColumn<Go>("go");
    QTest::addColumn<QString>("resource");
    const auto one = [](const QUuid &uid) { return QStringList{uid.toString()}; };
    QTest::addRow("zone") << Go([one](const Models &m) { m.zones->removeZones(one(zoneUid)); })
                          << u"zones"_s;
    QTest::addRow("plan button") << Go([one](const Models &m) { m.buttons->removeButtons(one(buttonUid)); })
                                 << u"buttons"_s;
    QTest::addRow("indicator") << Go([one](const Models &m) { m.indicators->removeIndicators(one(indicatorUid)); })
                               << u"indicators"_s;
    QTest::addRow("plan part") << Go([one](const Models &m) { m.parts->removeShopParts(one(partUid)); })
                               << u"shop_parts"_s;
}

void tst_ChangeAnswers::changeNoOneAwaitsGoesWhileLoggingIn()
{
    QFETCH(Go, go);
    QFETCH(QString, resource);
    m_comm->disconnectFromServer();
    m_comm->init(u"127.0.0.1:1"_s, u"admin"_s, u"rpjda"_s);
    m_comm->requests.clear();
    go(models());
    const FakeCommunicator::Request change = m_comm->take(resource);
    QVERIFY2(!change.id.isEmpty(), "a change no one waits for was held back by the login");
    QCOMPARE(change.document.method, JsonAPI::Request::Delete);
}

QTEST_MAIN(tst_ChangeAnswers)
#include "tst_changeanswers.moc"
