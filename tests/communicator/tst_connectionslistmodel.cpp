// Saved server connections: the table a new folder gets, passwords stored only protected
// (older plain rows rewritten, undecryptable ones read as empty), the current connection
// that follows the communicator through removals and relogins, the per-connection storage,
// and the one-time import of an older client's database.
#include "connectionsfixture.h"

#include "messagecapture.h"
#include "silentcredentialstore.h"
#include "sqlitefile.h"

#include "tarviktest.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>

using Init = ConnectionsFixture::Init;
using Connections = ConnectionsListModel;

namespace {

QString roleText(const Connections &model, int row, int role)
{
    return model.data(model.index(row), role).toString();
}

bool isActive(const Connections &model, int row)
{
    return model.data(model.index(row), Connections::ActiveRole).toBool();
}

// Names of the rows, temporary ones marked with "*".
QStringList rowNames(const Connections &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names.append(roleText(model, row, Connections::NameRole)
                     + (model.data(model.index(row), Connections::TemporaryRole).toBool() ? "*" : ""));
    }
    return names;
}

// Answers the newest login the communicator sent: accepted in `group`, or refused as the
// server refuses wrong credentials.
void answerLogin(FakeCommunicator &communicator, const QString &group)
{
    const auto request = std::find_if(communicator.requests.crbegin(), communicator.requests.crend(),
                                      [](const FakeCommunicator::Request &sent) {
                                          return sent.resource() == "auth";
                                      });
    QVERIFY(request != communicator.requests.crend());
    if (group.isEmpty()) {
        communicator.replyErrors(*request, {{"auth_error", "Incorrect login/password", QString()}});
        return;
    }
    JsonAPI::Entity entity("auth", "1");
    entity.setAttribute("group", group);
    JsonAPI::Response response(entity.toVariant());
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    communicator.reply(*request, response);
}

// Connection "A" saved and chosen as "admin", then a relogin's copy as "operator" with that
// password, which the server took.
void loginThroughACopy(ConnectionsFixture &fixture, Connections &model, const QString &password)
{
    QVERIFY(model.add("A", "127.0.0.1:23140", "admin", "pa"));
    model.activate(0);
    answerLogin(fixture.communicator, "admin");
    model.relogin(0, "operator", password);
    answerLogin(fixture.communicator, "user");
    QCOMPARE(rowNames(model), (QStringList{"A", "A*"}));
}

QStringList details(const Connections &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(roleText(model, row, Connections::DetailRole));
    return texts;
}

} // namespace

class TestConnectionsListModel : public QObject
{
    Q_OBJECT

private slots:
    void newFolderGivesEmptyTable();
    void userVersion_data();
    void userVersion();
    void addedRowComesBackProtected();
    void addRefusesDuplicate();
    void addressMustBeUsable_data();
    void addressMustBeUsable();
    void olderRowsAreRewrittenProtected();
    void undecryptablePasswordReadsAsEmpty();
    void silentCredentialStoreIsToldAndNothingIsStored();
    void rowsDifferingInPasswordOnly();
    void activateInitsCommunicator();
    void updateOfCurrentRowReconnects();
    void updateWithTheValuesItHolds_data();
    void updateWithTheValuesItHolds();
    void updateConnectsAnewOnlyForAnotherConnection_data();
    void updateConnectsAnewOnlyForAnotherConnection();
    void removeOnlyRowDisconnects();
    void removeKeepsCurrentConnection_data();
    void removeKeepsCurrentConnection();
    void reloginKeepsOneTemporaryRow();
    void keyNamesTheRowWhereverItMoves();
    void savedRowAddedAfterReloginBecomesCurrent();
    void refusedReloginReturnsToTheWorkingConnection();
    void refusedReloginOnACopyReturnsToThatCopy();
    void refusedLoginAsksAndKeepsTheNewPassword();
    void triedPasswordThatMakesATwinIsNotKept();
    void refusedReloginCopyKeepsTheNewPasswordInMemory();
    void rowsAlikeShowTheirLogins();
    void getConnectionIndexIgnoresName();
    void storedValues();
    void importRunsOncePerFileVersion();
    void currentIndexWriteActivates();
};

void TestConnectionsListModel::newFolderGivesEmptyTable()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(QFile::exists(fixture.dbPath()));
    const SqliteFile file(fixture.dbPath());
    QCOMPARE(file.value("PRAGMA user_version").toInt(), 1);
    QCOMPARE(file.value("SELECT count(*) FROM Connections").toInt(), 0);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->count(), 0);
    QCOMPARE(model->currentIndex(), -1);
    QCOMPARE(model->loaded(), true);
    QCOMPARE(model->currentConnectionName(), QString());
    QVERIFY(!model->getCurrentStorage().isValid());
    const QHash<int, QByteArray> roles = model->roleNames();
    QCOMPARE(roles.value(257), "name");
    QCOMPARE(roles.value(263), "temporary");
}

void TestConnectionsListModel::userVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("tableMade");
    QTest::addRow("0: the table is made") << 0 << true;
    QTest::addRow("1: as it is") << 1 << false;
    QTest::addRow("2: lowered, nothing else") << 2 << false;
}

void TestConnectionsListModel::userVersion()
{
    QFETCH(int, version);
    QFETCH(bool, tableMade);
    ConnectionsFixture fixture;
    QDir().mkpath(fixture.dbFolder());
    const SqliteFile file(fixture.dbPath());
    QVERIFY(file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    auto model = fixture.makeModel();
    QCOMPARE(file.value("PRAGMA user_version").toInt(), 1);
    QCOMPARE(file.value("SELECT count(*) FROM sqlite_master WHERE name = 'Connections'").toInt(),
             tableMade ? 1 : 0);
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(model->loaded());
}

void TestConnectionsListModel::addedRowComesBackProtected()
{
    ConnectionsFixture fixture;
    {
        auto model = fixture.makeModel();
        QSignalSpy counted(model.get(), &Connections::countChanged);
        QVERIFY(model->add("Office", "127.0.0.1:23140", "admin", "s3cret",
                           QVariantMap{{"shopScale", 1.5}, {"view3DEnabled", true}}));
        QVERIFY(model->add("Plain", "127.0.0.2", "user", "other"));
        QCOMPARE(counted.size(), 2);
        QCOMPARE(model->currentIndex(), -1); // adding does not activate
        QVERIFY(fixture.takeInits().isEmpty());
    }
    const SqliteFile file(fixture.dbPath());
    const QList<QVariantList> stored = file.rows(
            "SELECT name, password, storage FROM Connections ORDER BY id");
    QCOMPARE(stored.size(), 2);
    for (const QVariantList &row : stored) {
        const QString password = row.at(1).toString();
        QVERIFY2(password.startsWith("enc1:"), qPrintable(password));
        QVERIFY(!password.contains("s3cret") && !password.contains("other"));
    }
    QCOMPARE(QJsonDocument::fromJson(stored.at(1).at(2).toByteArray()).object(), QJsonObject());

    auto model = fixture.makeModel();
    QCOMPARE(rowNames(*model), (QStringList{"Office", "Plain"}));
    const QVariantMap office = model->get(0).toMap();
    QCOMPARE(office.value("address"), "127.0.0.1:23140");
    QCOMPARE(office.value("login"), "admin");
    QCOMPARE(office.value("password"), "s3cret");
    QCOMPARE(office.value("storage").toMap(),
             (QVariantMap{{"shopScale", 1.5}, {"view3DEnabled", true}}));
    QCOMPARE(office.size(), 5);
    QCOMPARE(roleText(*model, 0, Connections::PasswordRole), "s3cret");
    QCOMPARE(model->get(1).toMap().value("storage").toMap(), QVariantMap());
    QVERIFY(!model->get(2).isValid());
    QVERIFY(!model->data(model->index(0), Qt::DisplayRole).isValid());
}

void TestConnectionsListModel::addRefusesDuplicate()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("Office", "127.0.0.1", "admin", "pw"));
    QSignalSpy counted(model.get(), &Connections::countChanged);
    QVERIFY(!model->add("Office", "127.0.0.1", "admin", "pw"));
    QCOMPARE(model->lastError(), "такое подключение уже сохранено");
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(counted.size(), 0);
    // Any other value makes it another connection.
    QVERIFY(model->add("Office 2", "127.0.0.1", "admin", "pw"));
    QVERIFY(model->add("Office", "127.0.0.1", "admin", "pw2"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->lastError(), QString());
    // Nor does a change make a row another one's twin.
    QVERIFY(!model->update(2, "Office", "127.0.0.1", "admin", "pw"));
    QCOMPARE(model->lastError(), "такое подключение уже сохранено");
    QCOMPARE(model->get(2).toMap().value("password"), "pw2");
}

void TestConnectionsListModel::addressMustBeUsable_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("usable");
    QTest::addRow("none") << QString() << false;
    QTest::addRow("blanks") << "   " << false;
    QTest::addRow("port alone") << ":23140" << false;
    QTest::addRow("no port left for updates") << "10.0.0.5:65535" << false;
    QTest::addRow("last port that leaves one") << "10.0.0.5:65534" << true;
    QTest::addRow("host") << "10.0.0.5" << true;
    QTest::addRow("name and port") << "plant.local:23150" << true;
    QTest::addRow("IPv6 and port") << "[::1]:23150" << true;
}

// An address the communicator cannot connect to is neither added nor written over a saved one.
void TestConnectionsListModel::addressMustBeUsable()
{
    QFETCH(QString, address);
    QFETCH(bool, usable);
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QCOMPARE(model->isUsableAddress(address), usable);
    QCOMPARE(model->add("Office", address, "admin", "pw"), usable);
    QCOMPARE(model->rowCount(), usable ? 1 : 0);
    QCOMPARE(model->lastError(), usable ? QString() : "адрес сервера не указан или не подходит");

    QVERIFY(model->add("Plant", "127.0.0.2", "admin", "pp"));
    const int plant = model->rowCount() - 1;
    QCOMPARE(model->update(plant, "Plant", address, "admin", "pp"), usable);
    QCOMPARE(model->get(plant).toMap().value("address").toString(), usable ? address : "127.0.0.2");
    const SqliteFile file(fixture.dbPath());
    QCOMPARE(file.value("SELECT count(*) FROM Connections WHERE address = '127.0.0.2'").toInt(),
             usable ? 0 : 1);
}

void TestConnectionsListModel::olderRowsAreRewrittenProtected()
{
    ConnectionsFixture fixture;
    {
        auto model = fixture.makeModel();
    }
    const SqliteFile file(fixture.dbPath());
    QVERIFY(file.exec("INSERT INTO Connections (name, address, login, password, storage) VALUES"
                      " ('Old', '127.0.0.1', 'admin', 'rpjda', '{\"shopScale\": 2}')"));
    MessageCapture capture;
    auto model = fixture.makeModel();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->get(0).toMap().value("password"), "rpjda");
    QCOMPARE(model->get(0).toMap().value("storage").toMap(), (QVariantMap{{"shopScale", 2}}));
    const QString stored = file.value("SELECT password FROM Connections").toString();
    QVERIFY2(stored.startsWith("enc1:"), qPrintable(stored));
    // Still the same connection: it can be changed and removed by its values.
    QVERIFY(model->update(0, "Old", "127.0.0.1", "admin", "new"));
    QVERIFY(model->remove(0));
    QCOMPARE(file.value("SELECT count(*) FROM Connections").toInt(), 0);
    QVERIFY(!MessageCapture::logged("rpjda"));
}

void TestConnectionsListModel::undecryptablePasswordReadsAsEmpty()
{
    ConnectionsFixture fixture;
    {
        auto model = fixture.makeModel();
        QVERIFY(model->add("Office", "127.0.0.1", "admin", "s3cret"));
    }
    const SqliteFile file(fixture.dbPath());
    const QString stored = file.value("SELECT password FROM Connections").toString();
    // Another key: the old one is lost.
    QFile::remove(fixture.secrets.keyFilePath());
    SecretProtector::setSharedOptions([&] {
        SecretProtector::Options options;
        options.useCredentialStore = false;
        options.keyFilePath = fixture.secrets.keyFilePath();
        return options;
    }());
    MessageCapture capture;
    auto model = fixture.makeModel();
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->get(0).toMap().value("password"), QString());
    QVERIFY(MessageCapture::logged("does not decrypt"));
    QVERIFY(!MessageCapture::logged(stored));
    QVERIFY(!MessageCapture::logged("s3cret"));
    // The row keeps its stored text, so it can still be removed.
    QCOMPARE(file.value("SELECT password FROM Connections").toString(), stored);
    QVERIFY(model->remove(0));
    QCOMPARE(file.value("SELECT count(*) FROM Connections").toInt(), 0);
}

// A credential store that never answers holds the start only for its bound: the model
// comes, says that saved passwords are neither read nor stored in this run, reads its rows
// without their passwords and stores no new one.
void TestConnectionsListModel::silentCredentialStoreIsToldAndNothingIsStored()
{
    ConnectionsFixture fixture;
    {
        auto model = fixture.makeModel();
        QVERIFY(model->add("Office", "127.0.0.1", "admin", "s3cret"));
        QCOMPARE(model->property("secretsProblem").toString(), QString());
    }
    auto store = std::make_shared<SilentCredentialStore>();
    SecretProtector::setSharedOptions([&] {
        SecretProtector::Options options;
        options.keyFilePath = fixture.secrets.keyFilePath();
        options.store = store;
        // The bound under test: the store never answers by itself.
        options.storeWaitBound = std::chrono::milliseconds(50);
        return options;
    }());
    auto model = fixture.makeModel();
    QCOMPARE(store->reads.size(), size_t(1));
    QCOMPARE(model->property("secretsProblem").toString(),
             "Хранилище ключей не ответило: сохранённые пароли и PIN-код в этом запуске не "
             "читаются и не сохраняются");
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->get(0).toMap().value("password"), QString());
    QVERIFY(!model->add("Plant", "127.0.0.2", "admin", "other"));
    QCOMPARE(model->lastError(), "пароль нельзя сохранить защищённым: хранилище ключей не ответило");
    QCOMPARE(model->rowCount(), 1);
    const SqliteFile file(fixture.dbPath());
    QCOMPARE(file.value("SELECT count(*) FROM Connections").toInt(), 1);
    QCOMPARE(store->writes, 0);
}

void TestConnectionsListModel::rowsDifferingInPasswordOnly()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("Office", "127.0.0.1", "admin", "one"));
    QVERIFY(model->add("Office", "127.0.0.1", "admin", "two"));
    QVERIFY(model->update(1, "Office", "127.0.0.1", "admin", "three"));
    QVERIFY(model->remove(0));
    auto reloaded = fixture.makeModel();
    QCOMPARE(reloaded->rowCount(), 1);
    QCOMPARE(reloaded->get(0).toMap().value("password"), "three");
}

void TestConnectionsListModel::activateInitsCommunicator()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1:23140", "admin", "pa", QVariantMap{{"b", 2}, {"a", 1}}));
    QVERIFY(model->add("B", "127.0.0.2:23142", "user", "pb"));

    QStringList order;
    connect(model.get(), &Connections::currentIndexChanged, this, [&] { order << "index"; });
    connect(model.get(), &Connections::currentConnectionChanged, this, [&] { order << "connection"; });
    connect(model.get(), &Connections::storedValueChanged, this,
            [&](const QString &key, const QVariant &value) {
                order << key + "=" + value.toString();
            });
    connect(model.get(), &Connections::storageChanged, this, [&] { order << "storage"; });
    QSignalSpy activeChanged(model.get(), &Connections::dataChanged);

    model->activate(0);
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "admin", "pa"}}));
    QCOMPARE(order, (QStringList{"index", "connection", "a=1", "b=2", "storage"}));
    QCOMPARE(model->currentIndex(), 0);
    QVERIFY(isActive(*model, 0));
    QCOMPARE(model->currentConnectionName(), "A");
    QCOMPARE(model->currentPassword(), "pa");
    QCOMPARE(activeChanged.size(), 1);

    // The current row again: a new init and every signal again.
    order.clear();
    model->activate(0);
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "admin", "pa"}}));
    QCOMPARE(order, (QStringList{"index", "connection", "a=1", "b=2", "storage"}));

    activeChanged.clear();
    model->activate(1);
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.2:23142", "user", "pb"}}));
    QVERIFY(!isActive(*model, 0));
    QVERIFY(isActive(*model, 1));
    QCOMPARE(activeChanged.size(), 2);
    QCOMPARE(model->currentLogin(), "user");
    QCOMPARE(model->currentAddress(), "127.0.0.2:23142");

    // Outside the list: nothing.
    order.clear();
    model->activate(2);
    model->activate(-1);
    QVERIFY(order.isEmpty());
    QVERIFY(fixture.takeInits().isEmpty());
    QCOMPARE(model->currentIndex(), 1);
}

void TestConnectionsListModel::updateOfCurrentRowReconnects()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    model->activate(1);
    fixture.takeInits();

    QSignalSpy changed(model.get(), &Connections::dataChanged);
    QVERIFY(model->update(0, "A2", "127.0.0.3", "user", "pa2"));
    QVERIFY(fixture.takeInits().isEmpty()); // not the current row
    QCOMPARE(changed.size(), 1);
    // The detail under the name shows the new address.
    QCOMPARE(changed.first().at(2).value<QList<int>>(),
             (QList<int>{257, 258, 259, 260, Connections::DetailRole}));

    QVERIFY(model->update(1, "B", "127.0.0.4", "admin", "pb2"));
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.4", "admin", "pb2"}}));
    QVERIFY(!model->update(2, "C", "127.0.0.5", "admin", "pc"));
    // A change that would duplicate another row is refused and changes nothing.
    QVERIFY(!model->update(0, "B", "127.0.0.4", "admin", "pb2"));
    QCOMPARE(model->get(0).toMap().value("name"), "A2");

    auto reloaded = fixture.makeModel();
    QCOMPARE(reloaded->get(0).toMap().value("address"), "127.0.0.3");
    QCOMPARE(reloaded->get(1).toMap().value("password"), "pb2");
}

void TestConnectionsListModel::updateWithTheValuesItHolds_data()
{
    QTest::addColumn<int>("current");
    QTest::addRow("another row is current") << 1;
    QTest::addRow("the row itself is current") << 0;
}

// "Сохранить" in the edit dialog with nothing changed: the connection is no twin of itself.
// The row and the file keep what they held, and the station stays on the same server.
void TestConnectionsListModel::updateWithTheValuesItHolds()
{
    QFETCH(int, current);
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa", QVariantMap{{"shopScale", 1.5}}));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    model->activate(current);
    fixture.takeInits();
    const QVariant held = model->get(0);
    const SqliteFile file(fixture.dbPath());
    const QString stored = "SELECT name, address, login, storage FROM Connections ORDER BY id";
    const QList<QVariantList> before = file.rows(stored);

    QVERIFY(model->update(0, "A", "127.0.0.1", "admin", "pa"));
    QCOMPARE(model->lastError(), QString());
    QCOMPARE(model->get(0), held);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->currentIndex(), current);
    QCOMPARE(file.rows(stored), before);
    QCOMPARE(fixture.takeInits(), QList<Init>());
    auto reloaded = fixture.makeModel();
    QCOMPARE(reloaded->get(0), held);
}

void TestConnectionsListModel::updateConnectsAnewOnlyForAnotherConnection_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("values"); // name, address, login, password
    QTest::addColumn<bool>("anew");
    QTest::addRow("the current one renamed") << 0 << QStringList{"A2", "127.0.0.1", "admin", "pa"} << false;
    QTest::addRow("the current one re-addressed") << 0 << QStringList{"A", "127.0.0.3", "admin", "pa"} << true;
    QTest::addRow("the current one's login") << 0 << QStringList{"A", "127.0.0.1", "user", "pa"} << true;
    QTest::addRow("the current one's password") << 0 << QStringList{"A", "127.0.0.1", "admin", "pa2"} << true;
    QTest::addRow("another one re-addressed") << 1 << QStringList{"B", "127.0.0.4", "admin", "pb"} << false;
}

// A saved change connects the station anew only where it changes what the station is
// connected to: the current connection's address, login or password; what the window asks
// before such a change (`changesConnection`) says the same beforehand. A new name alone keeps
// the connection, and the name shown follows it.
void TestConnectionsListModel::updateConnectsAnewOnlyForAnotherConnection()
{
    QFETCH(int, row);
    QFETCH(QStringList, values);
    QFETCH(bool, anew);
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    model->activate(0);
    fixture.takeInits();
    QSignalSpy current(model.get(), &Connections::currentConnectionChanged);

    QCOMPARE(model->changesConnection(row, values[1], values[2], values[3]), anew);
    QVERIFY(model->update(row, values[0], values[1], values[2], values[3]));
    const QList<Init> expected = anew ? QList<Init>{{values[1], values[2], values[3]}} : QList<Init>();
    QCOMPARE(fixture.takeInits(), expected);
    QCOMPARE(model->currentIndex(), 0);
    if (row == 0) {
        QVERIFY(!current.isEmpty());
        QCOMPARE(model->currentConnectionName(), values[0]);
    }
    // Once saved, the same values again change nothing more.
    QVERIFY(!model->changesConnection(row, values[1], values[2], values[3]));
}

void TestConnectionsListModel::removeOnlyRowDisconnects()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    model->activate(0);
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connecting));
    QSignalSpy connection(model.get(), &Connections::currentConnectionChanged);
    QSignalSpy counted(model.get(), &Connections::countChanged);
    QSignalSpy index(model.get(), &Connections::currentIndexChanged);

    QVERIFY(model->remove(0));
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Disconnected));
    QCOMPARE(connection.size(), 1);
    QCOMPARE(counted.size(), 1);
    // No connection is current any more: a row added later is not taken for it.
    QCOMPARE(index.size(), 1);
    QCOMPARE(model->currentIndex(), -1);
    QCOMPARE(model->currentConnectionName(), QString());
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    QVERIFY(!isActive(*model, 0));
    QVERIFY(!model->setStoredValue("key", 1));
    QVERIFY(!model->remove(1));
}

void TestConnectionsListModel::removeKeepsCurrentConnection_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("removed");
    // The connection current afterwards, and whether it was initialised anew.
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("reconnected");

    QTest::addRow("a row before the current one") << 2 << 0 << "C" << false;
    QTest::addRow("a row after the current one") << 0 << 1 << "A" << false;
    QTest::addRow("the current one, rows follow") << 1 << 1 << "C" << true;
    QTest::addRow("the current last one") << 2 << 2 << "B" << true;
    QTest::addRow("none current") << -1 << 0 << "" << false;
}

void TestConnectionsListModel::removeKeepsCurrentConnection()
{
    QFETCH(int, current);
    QFETCH(int, removed);
    QFETCH(QString, after);
    QFETCH(bool, reconnected);

    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    for (const QString name : {"A", "B", "C"})
        QVERIFY(model->add(name, "127.0.0.1", name.toLower(), "pw"));
    model->activate(current);
    fixture.takeInits();

    QVERIFY(model->remove(removed));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->currentConnectionName(), after);
    const QList<Init> inits = fixture.takeInits();
    QCOMPARE(inits.size(), reconnected ? 1 : 0);
    if (reconnected)
        QCOMPARE(inits.first().login, after.toLower());
    for (int row = 0; row < model->rowCount(); ++row)
        QCOMPARE(isActive(*model, row), row == model->currentIndex());
    // Storage writes land on the connection that is served.
    if (!after.isEmpty()) {
        QVERIFY(model->setStoredValue("mark", after));
        auto reloaded = fixture.makeModel();
        for (int row = 0; row < reloaded->rowCount(); ++row) {
            const QVariantMap connection = reloaded->get(row).toMap();
            QCOMPARE(connection.value("storage").toMap().value("mark").toString(),
                     connection.value("name") == after ? after : QString());
        }
    }
}

void TestConnectionsListModel::reloginKeepsOneTemporaryRow()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa", QVariantMap{{"shopScale", 2}}));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    model->activate(0);
    fixture.takeInits();

    model->relogin(0, "user", "pu");
    model->relogin(0, "operator", "po");
    QCOMPARE(rowNames(*model), (QStringList{"A", "B", "A*"}));
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1", "user", "pu"},
                                               {"127.0.0.1", "operator", "po"}}));
    QCOMPARE(model->currentIndex(), 2);
    QCOMPARE(model->currentLogin(), "operator");
    QVERIFY(isActive(*model, 2));
    // The copy carries the storage and is never saved, nor can it be removed.
    QCOMPARE(model->getStoredValue("shopScale"), QVariant(2));
    QVERIFY(!model->remove(2));
    // Said why, for the operator.
    QCOMPARE(model->lastError(), "подключения нет в списке сохранённых");
    QVERIFY(!model->update(2, "X", "127.0.0.1", "x", "x"));
    QCOMPARE(SqliteFile(fixture.dbPath()).value("SELECT count(*) FROM Connections").toInt(), 2);
    // A relogin on the temporary row replaces it.
    model->relogin(2, "guest", "pg");
    QCOMPARE(rowNames(*model), (QStringList{"A", "B", "A*"}));
    QCOMPARE(model->currentLogin(), "guest");
    fixture.takeInits();

    model->activate(1);
    QCOMPARE(rowNames(*model), (QStringList{"A", "B"}));
    QCOMPARE(model->currentIndex(), 1);
    QCOMPARE(model->count(), 2);
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.2", "admin", "pb"}}));
    // Outside the list: nothing.
    model->relogin(5, "x", "y");
    QCOMPARE(model->rowCount(), 2);
}

// A row's key finds it wherever the rows before it going moves it, and finds nothing once it
// is gone: a dialog opened on a connection keeps its key, not its row.
void TestConnectionsListModel::keyNamesTheRowWhereverItMoves()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QCOMPARE(model->roleNames().value(ConnectionsListModel::KeyRole), "key");
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    model->activate(0);
    model->relogin(0, "user", "pu");
    QVERIFY(model->add("C", "127.0.0.3", "admin", "pc"));
    QCOMPARE(rowNames(*model), (QStringList{"A", "B", "A*", "C"}));
    QList<quint64> keys;
    for (int row = 0; row < model->rowCount(); ++row) {
        keys << model->index(row).data(ConnectionsListModel::KeyRole).toULongLong();
        QCOMPARE(model->rowOfKey(keys.last()), row);
    }
    QCOMPARE(QSet<quint64>(keys.cbegin(), keys.cend()).size(), 4);
    // Choosing a saved row discards the copy before C.
    model->activate(1);
    QCOMPARE(rowNames(*model), (QStringList{"A", "B", "C"}));
    QCOMPARE(model->rowOfKey(keys.at(3)), 2);
    QCOMPARE(model->rowOfKey(keys.at(2)), -1);
    QVERIFY(model->remove(0));
    QCOMPARE(model->rowOfKey(keys.at(0)), -1);
    QCOMPARE(model->rowOfKey(keys.at(1)), 0);
    QCOMPARE(model->rowOfKey(keys.at(3)), 1);
}

void TestConnectionsListModel::savedRowAddedAfterReloginBecomesCurrent()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    model->relogin(0, "user", "pu");
    // Saved from the relogin's credentials, then chosen.
    QVERIFY(model->add("A user", "127.0.0.1", "user", "pu"));
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*", "A user"}));
    fixture.takeInits();
    QSignalSpy index(model.get(), &Connections::currentIndexChanged);

    model->activate(2);
    QCOMPARE(rowNames(*model), (QStringList{"A", "A user"}));
    QCOMPARE(model->currentIndex(), 1);
    QCOMPARE(model->currentConnectionName(), "A user");
    QVERIFY(isActive(*model, 1));
    QVERIFY(!isActive(*model, 0));
    QCOMPARE(index.size(), 2);
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1", "user", "pu"}}));
}

void TestConnectionsListModel::refusedReloginReturnsToTheWorkingConnection()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1:23140", "admin", "pa"));
    model->activate(0);
    answerLogin(fixture.communicator, "admin");
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    fixture.takeInits();
    QSignalSpy refused(model.get(), &Connections::reloginRefused);

    model->relogin(0, "operator", "wrong");
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(refused.size(), 1, TarvikTest::DefaultWaitMs);
    QCOMPARE(refused.at(0).at(0).toString(), "operator");
    // The copy is gone and the saved connection serves again, with its own credentials.
    QCOMPARE(rowNames(*model), (QStringList{"A"}));
    QCOMPARE(model->currentIndex(), 0);
    QCOMPARE(model->currentLogin(), "admin");
    QVERIFY(isActive(*model, 0));
    answerLogin(fixture.communicator, "admin");
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "operator", "wrong"},
                                               {"127.0.0.1:23140", "admin", "pa"}}));
    // What the refused connection still had queued does not end the one that came back.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(fixture.communicator.getCurrentLogin(), "admin");

    // An accepted relogin stays, refused or not later.
    model->relogin(0, "operator", "po");
    answerLogin(fixture.communicator, "user");
    QCoreApplication::processEvents();
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    QCOMPARE(model->currentLogin(), "operator");
    QCOMPARE(refused.size(), 1);
}

void TestConnectionsListModel::refusedReloginOnACopyReturnsToThatCopy()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    loginThroughACopy(fixture, *model, "po");
    if (QTest::currentTestFailed())
        return;
    fixture.takeInits();

    // The copy that works stays until the new one is accepted.
    model->relogin(1, "guest", "wrong");
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*", "A*"}));
    QCOMPARE(model->currentLogin(), "guest");
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(model->currentLogin(), "operator", TarvikTest::DefaultWaitMs);
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    QCOMPARE(model->currentIndex(), 1);
    answerLogin(fixture.communicator, "user");
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "guest", "wrong"},
                                               {"127.0.0.1:23140", "operator", "po"}}));

    // Accepted, the new copy replaces the one before it.
    model->relogin(1, "admin", "pa");
    answerLogin(fixture.communicator, "admin");
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    QCOMPARE(model->currentIndex(), 1);
    QCOMPARE(model->currentLogin(), "admin");

    // A copy whose login is still awaited makes way for the next relogin, which returns to
    // the copy that worked before both.
    model->relogin(1, "first", "wrong");
    model->relogin(2, "second", "wrong");
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*", "A*"}));
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(model->currentLogin(), "admin", TarvikTest::DefaultWaitMs);
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    QCOMPARE(model->currentIndex(), 1);
}

// Another station's administrator set this connection's password anew: the station's next
// login is refused, and it is told as such, not as a server gone. A password tried in its
// place is kept for the saved connection once the server takes it, as the edit dialog would
// save it; a refused one changes nothing.
void TestConnectionsListModel::refusedLoginAsksAndKeepsTheNewPassword()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1:23140", "user", "old"));
    QVERIFY(model->add("B", "127.0.0.2:23140", "user", "other"));
    model->activate(0);
    answerLogin(fixture.communicator, "user");
    fixture.takeInits();
    QSignalSpy refusals(model.get(), &Connections::refusedLoginChanged);
    QCOMPARE(model->refusedLogin(), QString());

    // The session ended with the change; the login again with the old password is refused.
    fixture.communicator.reconnect();
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(model->refusedLogin(), "user", TarvikTest::DefaultWaitMs);
    QCOMPARE(refusals.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.communicator.status(),
                              int(AbstractBackendCommunicator::Disconnected),
                              TarvikTest::DefaultWaitMs);
    QCOMPARE(model->currentIndex(), 0);
    fixture.takeInits();

    // A wrong one is refused in turn and kept nowhere.
    QVERIFY(model->retryLogin("wrong"));
    QCOMPARE(model->refusedLogin(), QString());
    answerLogin(fixture.communicator, QString());
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "user", "wrong"}}));
    QTRY_COMPARE_WITH_TIMEOUT(model->refusedLogin(), "user", TarvikTest::DefaultWaitMs);
    QCOMPARE(model->get(0).toMap().value("password"), "old");

    // The new one gets in and stays the connection's, in the file too, without a second
    // login.
    QVERIFY(model->retryLogin("new"));
    answerLogin(fixture.communicator, "user");
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(model->refusedLogin(), QString());
    QCOMPARE(model->get(0).toMap().value("password"), "new");
    QCOMPARE(model->currentPassword(), "new");
    QCOMPARE(rowNames(*model), (QStringList{"A", "B"}));
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "user", "new"}}));
    QCoreApplication::processEvents();
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    {
        ConnectionsListModel reloaded(nullptr, nullptr, QDir(fixture.dbFolder()));
        QCOMPARE(reloaded.get(0).toMap().value("password"), "new");
        QCOMPARE(reloaded.get(1).toMap().value("password"), "other");
    }
    // The next connection of its own logs in with it.
    fixture.communicator.reconnect();
    // What was refused is the chosen connection's alone: another choice ends it.
    answerLogin(fixture.communicator, QString());
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "user", "new"}}));
    QTRY_COMPARE_WITH_TIMEOUT(model->refusedLogin(), "user", TarvikTest::DefaultWaitMs);
    model->activate(1);
    QCOMPARE(model->refusedLogin(), QString());
    // A relogin's copy refused is told as such, and is no refused connection.
    answerLogin(fixture.communicator, "user");
    QSignalSpy reloginRefused(model.get(), &Connections::reloginRefused);
    model->relogin(1, "operator", "wrong");
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(reloginRefused.size(), 1, TarvikTest::DefaultWaitMs);
    QCOMPARE(model->refusedLogin(), QString());
}

// The password the server took would make the saved connection a twin of another saved one:
// the station works with it, the connection keeps its own, and the operator is told.
void TestConnectionsListModel::triedPasswordThatMakesATwinIsNotKept()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1:23140", "user", "old"));
    QVERIFY(model->add("A", "127.0.0.1:23140", "user", "new"));
    model->activate(0);
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(model->refusedLogin(), "user", TarvikTest::DefaultWaitMs);
    QSignalSpy notKept(model.get(), &Connections::passwordNotKept);
    QVERIFY(model->retryLogin("new"));
    answerLogin(fixture.communicator, "user");
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(notKept.size(), 1);
    QCOMPARE(notKept.at(0).at(0).toString(), "A");
    QCOMPARE(notKept.at(0).at(1).toString(), "такое подключение уже сохранено");
    QCOMPARE(model->get(0).toMap().value("password"), "old");
    QCOMPARE(model->refusedLogin(), QString());
}

// A relogin's copy (never saved) whose password was set anew at another station: the password
// the server then takes is the copy's from then on, in memory only: no file to keep it in, so
// nothing to tell of, and the saved connection it was made from stays as it is.
void TestConnectionsListModel::refusedReloginCopyKeepsTheNewPasswordInMemory()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    loginThroughACopy(fixture, *model, "old");
    if (QTest::currentTestFailed())
        return;
    const int copy = model->currentIndex();
    QCOMPARE(copy, 1);
    const QVariant fileBefore = SqliteFile(fixture.dbPath())
                                        .value("SELECT group_concat(name || '|' || address || '|' "
                                               "|| login || '|' || password) FROM Connections");
    fixture.takeInits();
    QSignalSpy notKept(model.get(), &Connections::passwordNotKept);

    // The session ended with the change; the copy's login again is refused and asked for.
    fixture.communicator.reconnect();
    answerLogin(fixture.communicator, QString());
    QTRY_COMPARE_WITH_TIMEOUT(model->refusedLogin(), "operator", TarvikTest::DefaultWaitMs);
    QCOMPARE(model->currentIndex(), copy);
    fixture.takeInits();

    QVERIFY(model->retryLogin("new"));
    answerLogin(fixture.communicator, "user");
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(model->refusedLogin(), QString());
    QCOMPARE(model->currentIndex(), copy);
    QCOMPARE(model->currentPassword(), "new");
    QCOMPARE(model->get(copy).toMap().value("password"), "new");
    QCOMPARE(notKept.size(), 0);
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    QCOMPARE(model->get(0).toMap().value("password"), "pa");
    QCOMPARE(SqliteFile(fixture.dbPath())
                     .value("SELECT group_concat(name || '|' || address || '|' || login || '|' "
                            "|| password) FROM Connections"),
             fileBefore);
    fixture.takeInits();

    // Chosen again, the copy logs in with it.
    model->activate(copy);
    answerLogin(fixture.communicator, "user");
    QCOMPARE(fixture.communicator.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1:23140", "operator", "new"}}));
    QCOMPARE(rowNames(*model), (QStringList{"A", "A*"}));
    QCOMPARE(notKept.size(), 0);
}

void TestConnectionsListModel::rowsAlikeShowTheirLogins()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1:23140", "admin", "pa"));
    QVERIFY(model->add("B", "127.0.0.1:23140", "admin", "pb"));
    QCOMPARE(details(*model), (QStringList{"127.0.0.1:23140", "127.0.0.1:23140"}));
    QSignalSpy changed(model.get(), &Connections::dataChanged);

    // A copy under another login beside its saved row: both name their logins.
    model->activate(0);
    model->relogin(0, "operator", "po");
    QCOMPARE(details(*model), (QStringList{"admin · 127.0.0.1:23140", "127.0.0.1:23140",
                                           "operator · 127.0.0.1:23140"}));
    QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &arguments) {
        return arguments.at(2).value<QList<int>>().contains(Connections::DetailRole)
               && arguments.at(0).toModelIndex().row() == 0;
    }));
    // A copy under the same login too: the copy says it is one.
    model->relogin(0, "admin", "other");
    QCOMPARE(details(*model), (QStringList{"admin · 127.0.0.1:23140", "127.0.0.1:23140",
                                           "admin (временный вход) · 127.0.0.1:23140"}));
    // Renamed apart, each shows its address alone again.
    QVERIFY(model->update(1, "C", "127.0.0.1:23140", "admin", "pb"));
    model->activate(1);
    QCOMPARE(details(*model), (QStringList{"127.0.0.1:23140", "127.0.0.1:23140"}));
}

void TestConnectionsListModel::getConnectionIndexIgnoresName()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));
    QCOMPARE(model->getConnectionIndex("127.0.0.2", "admin", "pb"), 1);
    QCOMPARE(model->getConnectionIndex("127.0.0.2", "admin", "pa"), -1);
    model->relogin(0, "user", "pu");
    QCOMPARE(model->getConnectionIndex("127.0.0.1", "user", "pu"), 2);
}

void TestConnectionsListModel::storedValues()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa", QVariantMap{{"kept", "x"}}));
    QVERIFY(model->add("B", "127.0.0.2", "admin", "pb"));

    // Without a current connection.
    QSignalSpy stored(model.get(), &Connections::storedValueChanged);
    QSignalSpy storage(model.get(), &Connections::storageChanged);
    QCOMPARE(model->getStoredValue("kept", 7), QVariant(7));
    QVERIFY(!model->hasStoredValue("kept"));
    QVERIFY(!model->setStoredValue("kept", "y"));
    QCOMPARE(stored.size(), 0);
    QCOMPARE(storage.size(), 0);

    model->activate(0);
    stored.clear();
    storage.clear();
    QVERIFY(model->hasStoredValue("kept"));
    QCOMPARE(model->getStoredValue("kept", 7), QVariant("x"));
    // An absent key gives an invalid value, not the default.
    QVERIFY(!model->getStoredValue("absent", 7).isValid());
    QVERIFY(model->setStoredValue("shopScale", 1.25));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().at(0).toString(), "shopScale");
    QCOMPARE(storage.size(), 1);
    QCOMPARE(model->property("storage").toMap(), (QVariantMap{{"kept", "x"}, {"shopScale", 1.25}}));

    auto reloaded = fixture.makeModel();
    QCOMPARE(reloaded->get(0).toMap().value("storage").toMap(),
             (QVariantMap{{"kept", "x"}, {"shopScale", 1.25}}));
    QCOMPARE(reloaded->get(1).toMap().value("storage").toMap(), QVariantMap());
}

void TestConnectionsListModel::importRunsOncePerFileVersion()
{
    ConnectionsFixture fixture;
    const QString olderFolder = fixture.folder.filePath("offline/Databases");
    QDir().mkpath(olderFolder);
    const QString olderPath = olderFolder + "/0123abcd";
    const SqliteFile older(olderPath + ".sqlite");
    QVERIFY(older.exec("CREATE TABLE ConnectionTabs (name TEXT, address TEXT, login TEXT,"
                       " password TEXT, scale REAL)"));
    QVERIFY(older.exec("INSERT INTO ConnectionTabs VALUES ('Office', '127.0.0.1', 'admin',"
                       " 'rpjda', 1.5), ('Shop', '127.0.0.2', 'user', 'pw', 0.75)"));
    const QDateTime modified(QDate(2024, 3, 5), QTime(14, 7, 9));
    {
        QFile file(olderPath + ".sqlite");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    auto model = fixture.makeModel();
    QVERIFY(model->add("Shop", "127.0.0.2", "user", "pw"));
    model->importDeprecatedDatabase(olderPath);
    QVERIFY(QFile::exists(olderFolder + "/.tarvik-import.2024-03-05T14:07:09.0123abcd.sqlite"));
    QCOMPARE(rowNames(*model), (QStringList{"Shop", "Office"}));
    QCOMPARE(model->get(1).toMap().value("storage").toMap(), (QVariantMap{{"scale", 1.5}}));
    QCOMPARE(model->get(1).toMap().value("password"), "rpjda");
    QVERIFY(SqliteFile(fixture.dbPath())
                    .value("SELECT password FROM Connections WHERE name = 'Office'")
                    .toString()
                    .startsWith("enc1:"));

    // The same version of the file again: nothing, even where rows are missing.
    QVERIFY(model->remove(1));
    model->importDeprecatedDatabase(olderPath);
    QCOMPARE(rowNames(*model), (QStringList{"Shop"}));

    // Another version of it is imported once more.
    {
        QFile file(olderPath + ".sqlite");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
    }
    model->importDeprecatedDatabase(olderPath);
    QCOMPARE(rowNames(*model), (QStringList{"Shop", "Office"}));

    // No older file: nothing.
    model->importDeprecatedDatabase(olderFolder + "/missing");
    QCOMPARE(model->rowCount(), 2);
}

void TestConnectionsListModel::currentIndexWriteActivates()
{
    ConnectionsFixture fixture;
    auto model = fixture.makeModel();
    QVERIFY(model->add("A", "127.0.0.1", "admin", "pa"));
    QVERIFY(model->setProperty("currentIndex", 0));
    QCOMPARE(model->currentIndex(), 0);
    QCOMPARE(fixture.takeInits(), (QList<Init>{{"127.0.0.1", "admin", "pa"}}));
}

TARVIK_TEST_MAIN(TestConnectionsListModel)
#include "tst_connectionslistmodel.moc"
