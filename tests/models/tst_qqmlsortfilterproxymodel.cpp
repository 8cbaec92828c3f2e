// The in-project SortFilterProxyModel core as QML creates it: role names instead of
// numbers, the filter value and pattern, lists of filters, sorters and proxy roles (small
// ones of the test's own), and nothing filtered or sorted before the element is complete.
#include "models/qqmlsortfilterproxymodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <memory>

using qqsfpm::QQmlSortFilterProxyModel;

namespace {

// Each test builds a proxy from a snippet of QML text over a six-row source model and compares the
// rows it shows with a written-out list. init() makes the engine and source anew, create() wraps
// the snippet and leaves the proxy in m_proxy, and names() reads the visible rows back. The helper
// filter, sorter and proxy role read source values by role name through the proxy they are handed,
// so they depend on the names that init() gives the roles. A model tester is attached to each
// proxy that create() makes, so later changes to it or its source are checked for consistency too.
constexpr int NameRole = Qt::UserRole + 1;
constexpr int SizeRole = Qt::UserRole + 2;

// Rows whose size is a multiple of `divisor`.
class MultipleOf : public qqsfpm::Filter
{
    Q_OBJECT
    Q_PROPERTY(int divisor MEMBER m_divisor WRITE setDivisor)
public:
    // The new divisor is stored before invalidate(), so filtering set off by that call reads the
    // new value. liveChanges() relies on this to see other rows right after the call. The divisor
    // must not be 0, as filterRow() divides by it.
    void setDivisor(int divisor)
    {
        m_divisor = divisor;
        invalidate();
    }

protected:
    // A value that does not convert to a number reads as 0, which is a multiple of any divisor, so
    // such a row is kept.
    bool filterRow(const QModelIndex &index, const QQmlSortFilterProxyModel &proxy) const override
    {
        return proxy.sourceData(index, QStringLiteral("size")).toInt() % m_divisor == 0;
    }

private:
    // Every integer is a multiple of 1, so the filter keeps all rows until a divisor is set.
    int m_divisor = 1;
};

// Shorter names first.
class NameLength : public qqsfpm::Sorter
{
    Q_OBJECT
protected:
    // Negative when the left name is shorter: "fig" against "pear" gives 3 - 4 = -1. Equal lengths
    // give 0, which leaves the order of such rows to the proxy.
    int compare(const QModelIndex &left, const QModelIndex &right,
                const QQmlSortFilterProxyModel &proxy) const override
    {
        return int(proxy.sourceData(left, QStringLiteral("name")).toString().size()
                   - proxy.sourceData(right, QStringLiteral("name")).toString().size());
    }
};

// The name in capitals.
class Shout : public qqsfpm::ProxyRole
{
    Q_OBJECT
public:
    // Worked out from the source name on each call and stored nowhere, so there is no copy to
    // refresh when the name changes.
    QVariant data(const QModelIndex &index, const QQmlSortFilterProxyModel &proxy) override
    {
        return proxy.sourceData(index, QStringLiteral("name")).toString().toUpper();
    }
};

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of a function
// that has a _data partner, so changes to the source do not reach the next run.
class tst_QQmlSortFilterProxyModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filteringAndSorting_data();
    void filteringAndSorting();
    void nothingBeforeCompletion();
    void liveChanges();
    void proxyRoles();
    void accessors();
    void countLevels_data();
    void countLevels();

private:
    // The returned pointer is only borrowed: m_proxy owns the object until cleanup() or the next
    // create(). Null means that the QML did not load.
    QQmlSortFilterProxyModel *create(const QByteArray &body);
    QStringList names(const QAbstractItemModel *model) const;

    // Members are destroyed in reverse order, so the tester goes before the proxy it watches, and
    // the engine goes last. cleanup() keeps the same order.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QStandardItemModel> m_source;
    std::unique_ptr<QQmlSortFilterProxyModel> m_proxy;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_QQmlSortFilterProxyModel::initTestCase()
{
    // Registration runs twice, so all the tests work with types left by a repeated call.
    qqsfpm::registerQmlTypes();
    qqsfpm::registerQmlTypes();
    // The helpers get a module of their own, which the QML text must import beside the proxy's.
    qmlRegisterType<MultipleOf>("TestParts", 1, 0, "MultipleOf");
    qmlRegisterType<NameLength>("TestParts", 1, 0, "NameLength");
    qmlRegisterType<Shout>("TestParts", 1, 0, "Shout");
}

void tst_QQmlSortFilterProxyModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_source = std::make_unique<QStandardItemModel>();
    // These names are what filterRoleName, sortRoleName and the helpers refer to; names() uses the
    // numbers instead.
    m_source->setItemRoleNames({{NameRole, "name"}, {SizeRole, "size"}});
    const std::pair<const char *, int> rows[]
            = {{"pear", 4}, {"fig", 3}, {"apple", 6}, {"kiwi", 2}, {"banana", 6}, {"Date", 9}};
    for (const auto &[name, size] : rows) {
        auto *item = new QStandardItem;
        item->setData(QString::fromLatin1(name), NameRole);
        item->setData(size, SizeRole);
        // The model takes ownership of the item.
        m_source->appendRow(item);
    }
    // The context keeps a plain pointer and does not own the model. The name must match the
    // "sourceModel: source" binding in create().
    m_engine->rootContext()->setContextProperty("source", m_source.get());
}

void tst_QQmlSortFilterProxyModel::cleanup()
{
    m_tester.reset();
    m_proxy.reset();
    m_source.reset();
    m_engine.reset();
}

QQmlSortFilterProxyModel *tst_QQmlSortFilterProxyModel::create(const QByteArray &body)
{
    QQmlComponent component(m_engine.get());
    // The body lands inside the braces, after the source binding, so it may be empty or hold
    // several bindings split by semicolons or line breaks.
    component.setData("import SortFilterProxyModel 0.2\nimport TestParts 1.0\n"
                      "SortFilterProxyModel { sourceModel: source\n"
                              + body + "\n}",
                      QUrl("proxy.qml"));
    m_proxy.reset(qobject_cast<QQmlSortFilterProxyModel *>(component.create()));
    if (!m_proxy) {
        qWarning() << component.errorString();
        return nullptr;
    }
    // In this mode a broken model rule, such as wrong row signals, is reported as a failure of the
    // running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_proxy.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return m_proxy.get();
}

QStringList tst_QQmlSortFilterProxyModel::names(const QAbstractItemModel *model) const
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result << model->data(model->index(row, 0), NameRole).toString();
    return result;
}

void tst_QQmlSortFilterProxyModel::filteringAndSorting_data()
{
    // Column names must match the QFETCH variables in filteringAndSorting().
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"pear", "fig", "apple", "kiwi", "banana", "Date"};

    QTest::addRow("plain") << QByteArray() << all;
    QTest::addRow("filter value") << QByteArray("filterRoleName: \"size\"; filterValue: 6")
                                  << QStringList{"apple", "banana"};
    QTest::addRow("value without role") << QByteArray("filterValue: 6") << all;
    // Matching minds case: "Date" starts with a capital and so falls outside [a-d].
    QTest::addRow("pattern") << QByteArray("filterRoleName: \"name\"; filterPattern: \"^[a-d]\"")
                             << QStringList{"apple", "banana"};
    // Both conditions must hold: apple and banana pass the value 6, but "6" does not match the
    // pattern "7".
    QTest::addRow("value and pattern")
            << QByteArray("filterRoleName: \"size\"; filterValue: 6; filterPattern: \"7\"")
            << QStringList();
    // Unlike a missing role name, which switches the value filter off, an unknown one leaves no
    // row that matches.
    QTest::addRow("unknown role") << QByteArray("filterRoleName: \"colour\"; filterValue: 6")
                                  << QStringList();
    QTest::addRow("filter") << QByteArray("filters: [MultipleOf { divisor: 3 }]")
                            << QStringList{"fig", "apple", "banana", "Date"};
    // A row must pass every filter: divisor 3 leaves 3, 6, 6 and 9, then divisor 2 drops 3 and 9.
    QTest::addRow("filters together")
            << QByteArray("filters: [MultipleOf { divisor: 3 }, MultipleOf { divisor: 2 }]")
            << QStringList{"apple", "banana"};
    QTest::addRow("inverted") << QByteArray("filters: [MultipleOf { divisor: 3; inverted: true }]")
                              << QStringList{"pear", "kiwi"};
    QTest::addRow("disabled") << QByteArray("filters: [MultipleOf { divisor: 3; enabled: false }]")
                              << all;
    // Ties keep the source order: apple before banana.
    QTest::addRow("sort role") << QByteArray("sortRoleName: \"size\"")
                               << QStringList{"kiwi", "fig", "pear", "apple", "banana", "Date"};
    // Descending order is not the ascending list reversed: apple still comes before banana, as in
    // the source.
    QTest::addRow("sort role descending")
            << QByteArray("sortRoleName: \"size\"; ascendingSortOrder: false")
            << QStringList{"Date", "apple", "banana", "pear", "fig", "kiwi"};
    QTest::addRow("sorter") << QByteArray("sorters: [NameLength {}]")
                            << QStringList{"fig", "pear", "kiwi", "Date", "apple", "banana"};
    // The sorter only settles ties of the sort role. Both sizes of 6 tie, and descending length
    // puts banana (6 letters) before apple (5).
    QTest::addRow("sort role before sorters") << QByteArray(
            "sortRoleName: \"size\"; sorters: [NameLength { sortOrder: Qt.DescendingOrder }]")
                                              << QStringList{"kiwi",   "fig",   "pear",
                                                             "banana", "apple", "Date"};
    // Capitals sort before small letters, hence "Date" first.
    QTest::addRow("text sort") << QByteArray("sortRoleName: \"name\"")
                               << QStringList{"Date", "apple", "banana", "fig", "kiwi", "pear"};
    QTest::addRow("filtered and sorted")
            << QByteArray("sortRoleName: \"name\"; ascendingSortOrder: false\n"
                          "filters: [MultipleOf { divisor: 2 }]")
            << QStringList{"pear", "kiwi", "banana", "apple"};
}

void tst_QQmlSortFilterProxyModel::filteringAndSorting()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, shown);
    QVERIFY(create(body));
    QCOMPARE(names(m_proxy.get()), shown);
    QCOMPARE(m_proxy->count(), shown.size());
}

void tst_QQmlSortFilterProxyModel::nothingBeforeCompletion()
{
    // create() would complete the element at once, so this test drives the two creation steps
    // itself.
    QQmlComponent component(m_engine.get());
    component.setData("import SortFilterProxyModel 0.2\nimport TestParts 1.0\n"
                      "SortFilterProxyModel { sortRoleName: \"size\"\n"
                      "filters: [MultipleOf { divisor: 2 }] }",
                      QUrl("proxy.qml"));
    std::unique_ptr<QObject> object(component.beginCreate(m_engine->rootContext()));
    auto *proxy = qobject_cast<QQmlSortFilterProxyModel *>(object.get());
    QVERIFY2(proxy, qPrintable(component.errorString()));
    QVERIFY(!proxy->isCompleted());
    // QML evaluates bindings only while completing: the source is set here instead.
    proxy->setSourceModel(m_source.get());
    QCOMPARE(names(proxy), (QStringList{"pear", "fig", "apple", "kiwi", "banana", "Date"}));
    // Only now do the filter and sort role take effect: 3 and 9 are dropped, and the rest are
    // ordered 2, 4, 6, 6.
    component.completeCreate();
    QCOMPARE(names(proxy), (QStringList{"kiwi", "pear", "apple", "banana"}));
}

void tst_QQmlSortFilterProxyModel::liveChanges()
{
    QVERIFY(create("sortRoleName: \"size\"; filters: [MultipleOf { divisor: 2 }]"));
    // Attached after create(), so signals from building the proxy are not counted.
    QSignalSpy countChanged(m_proxy.get(), &QQmlSortFilterProxyModel::countChanged);
    QCOMPARE(names(m_proxy.get()), (QStringList{"kiwi", "pear", "apple", "banana"}));

    auto *filter = qobject_cast<MultipleOf *>(m_proxy->filters().value(0));
    QVERIFY(filter);
    filter->setDivisor(3);
    QCOMPARE(names(m_proxy.get()), (QStringList{"fig", "apple", "banana", "Date"}));
    filter->setInverted(true);
    QCOMPARE(names(m_proxy.get()), (QStringList{"kiwi", "pear"}));
    // A disabled filter lets every row through, even though it is still inverted.
    filter->setEnabled(false);
    QCOMPARE(m_proxy->count(), 6);
    // The three filter changes take the count from 4 to 4, 2 and 6. The first trades kiwi and pear
    // for fig and Date, so the total alone does not show it.
    QVERIFY(countChanged.size() >= 3);

    m_proxy->setAscendingSortOrder(false);
    QCOMPARE(names(m_proxy.get()).first(), QStringLiteral("Date"));
    // An empty role name turns role sorting off, and the descending flag then has no effect.
    m_proxy->setSortRoleName(QString());
    // Back to the source's order.
    QCOMPARE(names(m_proxy.get()), (QStringList{"pear", "fig", "apple", "kiwi", "banana", "Date"}));

    // Source changes are filtered and sorted as they come.
    m_proxy->setSortRoleName("size");
    m_proxy->setAscendingSortOrder(true);
    // Pear drops from 4 to 1, below kiwi's 2, and must move to the front without any call on the
    // proxy.
    m_source->item(0)->setData(1, SizeRole);
    QCOMPARE(names(m_proxy.get()).first(), QStringLiteral("pear"));
    m_proxy->setFilterRoleName("size");
    m_proxy->setFilterValue(6);
    QCOMPARE(names(m_proxy.get()), (QStringList{"apple", "banana"}));
    auto *item = new QStandardItem;
    item->setData("cherry", NameRole);
    item->setData(6, SizeRole);
    // Inserted at the top of the source, cherry ties with apple and banana at 6 and so comes
    // first.
    m_source->insertRow(0, item);
    QCOMPARE(names(m_proxy.get()), (QStringList{"cherry", "apple", "banana"}));
    // An invalid value switches the value filter off although its role name stays set, so the six
    // first rows and cherry all show.
    m_proxy->setFilterValue(QVariant());
    QCOMPARE(m_proxy->count(), 7);
}

void tst_QQmlSortFilterProxyModel::proxyRoles()
{
    // The small-letter names hold no capital "A", so rows can match only if the filter reads the
    // computed role. FIG and KIWI have none and drop out.
    QVERIFY(create("sortRoleName: \"loud\"; filterRoleName: \"loud\"; filterPattern: \"A\"\n"
                   "proxyRoles: [Shout { name: \"loud\" }]"));
    const int loud = m_proxy->roleForName("loud");
    // Numbered after the source's largest role.
    QCOMPARE(loud, SizeRole + 1);
    QCOMPARE(m_proxy->roleNames().value(loud), QByteArray("loud"));
    QCOMPARE(m_proxy->roleNames().value(NameRole), QByteArray("name"));
    // Sorted by the capitals, so "apple" and "Date" no longer sort apart by case.
    QStringList loudNames;
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        loudNames << m_proxy->data(m_proxy->index(row, 0), loud).toString();
    QCOMPARE(loudNames, (QStringList{"APPLE", "BANANA", "DATE", "PEAR"}));
}

void tst_QQmlSortFilterProxyModel::accessors()
{
    QVERIFY(create("sortRoleName: \"name\""));
    QCOMPARE(m_proxy->roleForName("size"), SizeRole);
    QCOMPARE(m_proxy->roleForName("colour"), -1);
    const QVariantMap first = m_proxy->get(0);
    QCOMPARE(first.value("name").toString(), QStringLiteral("Date"));
    QCOMPARE(first.value("size").toInt(), 9);
    QCOMPARE(m_proxy->get(1, "name").toString(), QStringLiteral("apple"));
    // Rows run from 0 to 5, so 6 is the first one past the end.
    QVERIFY(m_proxy->get(6).isEmpty());
    QVERIFY(!m_proxy->get(-1, "name").isValid());
    QVERIFY(!m_proxy->get(0, "colour").isValid());
    // "Date" is the source's last row.
    QCOMPARE(m_proxy->mapToSource(0), 5);
    QCOMPARE(m_proxy->mapFromSource(5), 0);
    QCOMPARE(m_proxy->mapToSource(6), -1);
    QCOMPARE(m_proxy->mapFromSource(-1), -1);
    // Names follow the source: another source's roles replace the first one's.
    QStandardItemModel other;
    other.setItemRoleNames({{NameRole, "colour"}});
    m_proxy->setSourceModel(&other);
    // The same role number now answers to another name, so names must be looked up afresh when the
    // source changes.
    QCOMPARE(m_proxy->roleForName("colour"), NameRole);
    QCOMPARE(m_proxy->roleForName("size"), -1);
    // The QML part below reads the first source's names, so that source has to be back in place.
    m_proxy->setSourceModel(m_source.get());
    QCOMPARE(m_proxy->roleForName("size"), SizeRole);

    // From QML too.
    QQmlComponent component(m_engine.get());
    component.setData(
            "import QtQml\nQtObject { property var proxy\n"
            "function firstName() { return proxy.get(0).name + proxy.get(1, \"name\") }\n}",
            QUrl("reader.qml"));
    std::unique_ptr<QObject> reader(component.create());
    QVERIFY2(reader, qPrintable(component.errorString()));
    reader->setProperty("proxy", QVariant::fromValue<QObject *>(m_proxy.get()));
    QVariant text;
    // An untyped QML function returns its result as a QVariant, so the return argument must have
    // that type.
    QVERIFY(QMetaObject::invokeMethod(reader.get(), "firstName", Q_RETURN_ARG(QVariant, text)));
    QCOMPARE(text.toString(), QStringLiteral("Dateapple"));
}

void tst_QQmlSortFilterProxyModel::countLevels_data()
{
    QTest::addColumn<QVariantList>("powers");
    QTest::addColumn<QVariantList>("expected"); // level, count, level, count, ...
    // A marker, not a power: countLevels() gives such a row a map without the "power" key. The
    // text must equal the one compared there.
    const QVariant none = QStringLiteral("no power key");

    // 37.9 and 37.2 both fall to level 37, and 99.999 to 99 rather than 100. Levels come in
    // ascending order.
    QTest::addRow("cut down to the integer")
            << QVariantList{37.9, 37.2, 100, 0, 99.999} << QVariantList{0, 1, 37, 2, 99, 1, 100, 1};
    // Rounding goes down, not towards zero: -0.5 joins -1 at level -1 instead of counting as 0.
    QTest::addRow("below zero") << QVariantList{-0.5, -1} << QVariantList{-1, 2};
    QTest::addRow("texts and yes/no as numbers")
            << QVariantList{QStringLiteral("42.5"), QStringLiteral(" 7 "), true, false}
            << QVariantList{0, 1, 1, 1, 7, 1, 42, 1};
    QTest::addRow("null and empty text are 0")
            << QVariantList{QVariant::fromValue(nullptr), QString()} << QVariantList{0, 2};
    // The text, the list and the row without the key are skipped rather than counted as 0, leaving
    // just the 3.
    QTest::addRow("no number left out")
            << QVariantList{QStringLiteral("abc"), QVariantList{1, 2}, none, 3}
            << QVariantList{3, 1};
    QTest::addRow("no rows") << QVariantList{} << QVariantList{};
}

// The proxy's own rows are counted: a row its filter drops, with a power of its own, is not.
void tst_QQmlSortFilterProxyModel::countLevels()
{
    QFETCH(QVariantList, powers);
    QFETCH(QVariantList, expected);
    m_source->clear();
    m_source->setItemRoleNames({{NameRole, "name"}, {SizeRole, "state"}});
    const auto addRow = [this](const QString &name, const QVariantMap &state) {
        auto *item = new QStandardItem;
        item->setData(name, NameRole);
        item->setData(state, SizeRole);
        m_source->appendRow(item);
    };
    // Level 55 is in none of the expected lists, so counting this filtered-out row would fail
    // every case.
    addRow(QStringLiteral("meter"), {{"power", 55}});
    for (const QVariant &power : std::as_const(powers)) {
        if (power == QStringLiteral("no power key"))
            addRow(QStringLiteral("lamp"), {{"level", 3}});
        else
            addRow(QStringLiteral("lamp"), {{"power", power}});
    }
    QVERIFY(create("filterRoleName: \"name\"; filterValue: \"lamp\""));
    QVariantList flat;
    for (const QVariant &entry : m_proxy->countLevels("state", "power")) {
        const QVariantMap map = entry.toMap();
        flat << map.value("level").toDouble() << map.value("count").toInt();
    }
    QVariantList wanted;
    // Even positions hold levels and odd ones counts, converted to the same types as in flat so
    // that the lists compare like with like.
    for (int i = 0; i < expected.size(); ++i)
        wanted << (i % 2 == 0 ? QVariant(expected[i].toDouble()) : QVariant(expected[i].toInt()));
    QCOMPARE(flat, wanted);
    QVERIFY(m_proxy->countLevels("colour", "power").isEmpty());
}

// The .moc include below is needed because the Q_OBJECT classes are declared in this source file
// and not in a header.
TARVIK_TEST_MAIN(tst_QQmlSortFilterProxyModel)
#include "tst_qqmlsortfilterproxymodel.moc"
