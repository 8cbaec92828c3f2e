// The wire list of the graph editor on its own: rows in the order they were added, an
// input's row overwritten in place with only the source roles announced, lookups of a
// wire's source, and the notifications of clearing and removing.
#include "models/blueprintconnectionslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using Roles = BlueprintConnectionsListModel::Roles;

// Each test gets a fresh model, drives it through setConnection(), removeConnection() and clear(),
// and judges it by its signals and by what data() returns. A wire is identified by its destination
// index and input name together; the source side is the value stored under that key.
class tst_BlueprintConnectionsListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rolesAndRows();
    void overwriteKeepsPosition();
    void getSource_data();
    void getSource();
    void removeConnection();
    void clearAnnouncesReset();

private:
    // Builds a new index for each call, so it may be asked for a row past the end: the index is
    // then invalid and the result must be an invalid QVariant.
    QVariant role(int row, int role) const { return m_model->data(m_model->index(row), role); }

    std::unique_ptr<BlueprintConnectionsListModel> m_model;
    // Holds a plain pointer to the model, so it has to go before the model does; being declared
    // after it gives that order on destruction too.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_BlueprintConnectionsListModel::init()
{
    m_model = std::make_unique<BlueprintConnectionsListModel>();
    // In this mode a broken model rule fails the running test instead of only being logged.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_BlueprintConnectionsListModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
}

void tst_BlueprintConnectionsListModel::rolesAndRows()
{
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    m_model->setConnection(0, "out", 2, "a");
    m_model->setConnection(1, "sum", 2, "b");

    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(inserted.size(), 2);
    // The arguments of rowsInserted are parent, first and last, so [1][1] is the first row of the
    // second insertion: 1, the end of the list.
    QCOMPARE(inserted[1][1].toInt(), 1);
    QCOMPARE(role(0, Roles::SourceIndexRole), QVariant(0));
    QCOMPARE(role(0, Roles::DestinationIndexRole), QVariant(2));
    QCOMPARE(role(0, Roles::SourceOutputRole), QVariant("out"));
    QCOMPARE(role(0, Roles::DestinationInputRole), QVariant("a"));
    QCOMPARE(role(1, Roles::SourceOutputRole), QVariant("sum"));

    const QHash<int, QByteArray> names = m_model->roleNames();
    // Qt::UserRole is 256, so the roles start at 257; the plain numbers pin both the values of the
    // enum and the names that belong to them.
    QCOMPARE(names.value(257), "sourceIndex");
    QCOMPARE(names.value(258), "destinationIndex");
    QCOMPARE(names.value(259), "sourceOutput");
    QCOMPARE(names.value(260), "destinationInput");

    QVERIFY(!role(2, Roles::SourceIndexRole).isValid());
    QVERIFY(!role(0, Qt::DisplayRole).isValid());
    QCOMPARE(m_model->rowCount(m_model->index(0)), 0);
}

void tst_BlueprintConnectionsListModel::overwriteKeepsPosition()
{
    m_model->setConnection(0, "out", 2, "a");
    m_model->setConnection(1, "sum", 3, "b");
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    // Destination 2 with input "a" is already row 0, so the source there turns from 0/"out" into
    // 4/"level" and no third row appears.
    m_model->setConnection(4, "level", 2, "a");

    QCOMPARE(inserted.size(), 0);
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 0);
    QCOMPARE(changed[0][1].toModelIndex().row(), 0);
    // 258 and 260 form the key that found the row, so they cannot have changed and stay out of the
    // list.
    QCOMPARE(changed[0][2].value<QList<int>>(), (QList<int>{257, 259}));
    QCOMPARE(role(0, Roles::SourceIndexRole), QVariant(4));
    QCOMPARE(role(0, Roles::SourceOutputRole), QVariant("level"));
    QCOMPARE(role(0, Roles::DestinationInputRole), QVariant("a"));
}

void tst_BlueprintConnectionsListModel::getSource_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("expected");

    const QVariantMap wire{{"sourceIndex", 0},
                           {"sourceOutput", "out"},
                           {"destinationIndex", 2},
                           {"destinationInput", "a"}};
    QTest::addRow("connected input") << 2 << "a" << QVariant(wire);
    QTest::addRow("unconnected input") << 2 << "b" << QVariant();
    QTest::addRow("other node") << 1 << "a" << QVariant();
    QTest::addRow("names are case-sensitive") << 2 << "A" << QVariant();
}

void tst_BlueprintConnectionsListModel::getSource()
{
    QFETCH(int, destination);
    QFETCH(QString, input);
    QFETCH(QVariant, expected);

    m_model->setConnection(0, "out", 2, "a");
    QCOMPARE(m_model->getSource(destination, input), expected);
}

void tst_BlueprintConnectionsListModel::removeConnection()
{
    m_model->setConnection(0, "out", 2, "a");
    m_model->setConnection(1, "sum", 3, "b");
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);

    // Destination 2 and input "b" both occur, but in different rows; a match on one half must not
    // remove a wire.
    m_model->removeConnection(2, "b");
    QCOMPARE(removed.size(), 0);
    QCOMPARE(m_model->rowCount(), 2);

    m_model->removeConnection(2, "a");
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][1].toInt(), 0);
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(role(0, Roles::DestinationInputRole), QVariant("b"));
}

void tst_BlueprintConnectionsListModel::clearAnnouncesReset()
{
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    // Clearing a model without rows still counts as a reset, hence 1 here and 2 after the second
    // clear.
    m_model->clear();
    QCOMPARE(reset.size(), 1);

    m_model->setConnection(0, "out", 2, "a");
    m_model->clear();
    QCOMPARE(reset.size(), 2);
    QCOMPARE(m_model->rowCount(), 0);
}

TARVIK_TEST_MAIN(tst_BlueprintConnectionsListModel)
#include "tst_blueprintconnectionslistmodel.moc"
