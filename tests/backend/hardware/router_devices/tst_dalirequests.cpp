// The DALI request builders, the address bytes and the dimming curve.
#include "hardware/router_devices/dali/dalirouterrequest.h"

#include <QTest>

// Each group of builder calls is checked against literal bytes, so the expected numbers do not
// depend on the code under test. The `_data` slots fill the rows, and the slot of the same name
// runs once for each row.
class tst_DaliRequests : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void messageLessItem();
    void addressBytes_data();
    void addressBytes();
    void targets_data();
    void targets();
    void levelFromPercent_data();
    void levelFromPercent();
    void answerValue_data();
    void answerValue();
};

void tst_DaliRequests::defaults()
{
    const DaliRouterRequest request(QStringLiteral("gettime"));
    QCOMPARE(request.message, (QVariantMap{{"command", "gettime"}}));
    QCOMPARE(request.replyCommands, (QSet<QString>{"gettime"}));
    QCOMPARE(request.retries, 2);
    QCOMPARE(request.timeoutMs, 3000);
    QCOMPARE(request.retryDelayMs, 200);
    QCOMPARE(request.kind, 0);
}

void tst_DaliRequests::messageLessItem()
{
    // The handler counts its own calls through a captured reference. An item built this way has no
    // message, awaits no reply and is never retried, so its handler is its whole content; calling
    // it by hand must raise the count to exactly 1.
    int runs = 0;
    const DaliRouterRequest item = DaliRouterRequest::fromSendHandler([&runs] { ++runs; });
    QVERIFY(item.message.isEmpty());
    QVERIFY(item.replyCommands.isEmpty());
    QCOMPARE(item.retries, 0);
    QCOMPARE(item.timeoutMs, 0);
    QCOMPARE(item.onSend.size(), 1);
    item.onSend.front()();
    QCOMPARE(runs, 1);
}

void tst_DaliRequests::addressBytes_data()
{
    QTest::addColumn<QVariantList>("data");
    QTest::addColumn<QVariantList>("expected");
    // Runs the given builder calls on a fresh request and returns the list they left under "data",
    // so rows cannot influence each other.
    const auto build = [](auto apply) {
        DaliRouterRequest request(QStringLiteral("dali-raw"));
        apply(request);
        return request.message.value("data").toList();
    };
    // A short address takes the bits above the lowest one, and a command sets the lowest: 5 * 2 +
    // 1 = 11. The second byte is appended unchanged.
    QTest::newRow("short command then query")
            << build([](DaliRouterRequest &r) { r.appendShortCommand(5).appendByte(144); })
            << QVariantList{11, 144};
    // Arc power leaves the lowest bit clear: 3 * 2 = 6.
    QTest::newRow("short arc power") << build([](DaliRouterRequest &r) {
        r.appendShortArcPower(3).appendByte(229);
    }) << QVariantList{6, 229};
    // 66 keeps only its low six bits, which is 2, and 2 * 2 + 1 = 5.
    QTest::newRow("address above 63 keeps six bits")
            << build([](DaliRouterRequest &r) { r.appendShortCommand(64 + 2); }) << QVariantList{5};
    // Groups add 128 to the doubled number: 128 + 3 * 2 = 134. The command form below also sets
    // the lowest bit: 128 + 2 * 2 + 1 = 133.
    QTest::newRow("group arc power")
            << build([](DaliRouterRequest &r) { r.appendGroupArcPower(3); }) << QVariantList{134};
    QTest::newRow("group command")
            << build([](DaliRouterRequest &r) { r.appendGroupCommand(2); }) << QVariantList{133};
    // 300 - 256 = 44.
    QTest::newRow("byte takes low eight bits")
            << build([](DaliRouterRequest &r) { r.appendByte(300); }) << QVariantList{44};
    // The single number 11 is dropped, not turned into the first item of the new list.
    QTest::newRow("non-list data restarts the list") << build([](DaliRouterRequest &r) {
        r.setData(11).appendByte(1);
    }) << QVariantList{1};
}

void tst_DaliRequests::addressBytes()
{
    QFETCH(QVariantList, data);
    QFETCH(QVariantList, expected);
    QCOMPARE(data, expected);
    QCOMPARE(shortAddressByte(5, false), 11);
    QCOMPARE(shortAddressByte(5, true), 10);
    QCOMPARE(groupAddressByte(2, true), 132);
    QCOMPARE(groupAddressByte(2, false), 133);
}

void tst_DaliRequests::targets_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("targetsAddress");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("targetsGroup");
    // Only the first byte selects the target: 1 is address 0 with the command bit set. Number 0 is
    // worth a row because it must not be mistaken for "no target".
    QTest::newRow("command byte of 0") << QVariant(QVariantList{1, 144}) << 0 << true << 0 << false;
    QTest::newRow("command byte of 1") << QVariant(QVariantList{3, 144}) << 0 << false << 1 << false;
    QTest::newRow("arc byte of 7") << QVariant(QVariantList{14, 20}) << 7 << true << 7 << false;
    QTest::newRow("group 2 level") << QVariant(QVariantList{132, 229}) << 2 << true << 2 << true;
    // The low bits of 255 would read as group 15, so this row asks for exactly that group and
    // expects a refusal.
    QTest::newRow("broadcast is no group") << QVariant(QVariantList{255, 0}) << 63 << true << 15
                                           << false;
    // 11 would be the command byte of address 5, but outside a list it matches nothing.
    QTest::newRow("single number is no list") << QVariant(11) << 5 << false << 5 << false;
    QTest::newRow("empty list") << QVariant(QVariantList{}) << 0 << false << 0 << false;
}

void tst_DaliRequests::targets()
{
    QFETCH(QVariant, data);
    QFETCH(int, address);
    QFETCH(bool, targetsAddress);
    QFETCH(int, group);
    QFETCH(bool, targetsGroup);
    DaliRouterRequest request(QStringLiteral("dali-raw"));
    request.setData(data);
    QCOMPARE(request.targetsShortAddress(address), targetsAddress);
    QCOMPARE(request.targetsGroup(group), targetsGroup);
}

void tst_DaliRequests::levelFromPercent_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("level");
    // The levels follow 1 + 253 / 3 * (log10(percent) + 1), rounded. For 50 percent that is 1 +
    // 84.33 * 2.699 = 228.6, so 229.
    QTest::newRow("full") << 100.0 << 254;
    QTest::newRow("half") << 50.0 << 229;
    QTest::newRow("tenth") << 10.0 << 170;
    QTest::newRow("one") << 1.0 << 85;
    QTest::newRow("half of one") << 0.5 << 60;
    QTest::newRow("lowest on the curve") << 0.1 << 1;
    QTest::newRow("off") << 0.0 << 0;
    QTest::newRow("negative is off") << -5.0 << 0;
    // Beyond the curve: clamped, never wrapped to the mask value or a low level.
    QTest::newRow("just above full") << 101.0 << 254;
    // The bare formula gives about 338 here, whose low eight bits would be 82, a dim lamp instead
    // of a full one.
    QTest::newRow("far above full") << 1000.0 << 254;
    // The formula turns negative below the curve, but a lamp asked for any light must not go off,
    // so the level stays at 1.
    QTest::newRow("tiny but on") << 0.01 << 1;
}

void tst_DaliRequests::levelFromPercent()
{
    QFETCH(double, percent);
    QFETCH(int, level);
    QCOMPARE(daliLevelFromPercent(percent), level);
}

void tst_DaliRequests::answerValue_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<int>("value");
    QTest::newRow("number") << QVariantMap{{"data", 6}} << 6;
    QTest::newRow("list") << QVariantMap{{"data", QVariantList{9, 1}}} << 9;
    QTest::newRow("missing") << QVariantMap{} << -1;
    QTest::newRow("null") << QVariantMap{{"data", QVariant::fromValue(nullptr)}} << -1;
    QTest::newRow("empty list") << QVariantMap{{"data", QVariantList{}}} << -1;
}

void tst_DaliRequests::answerValue()
{
    QFETCH(QVariantMap, answer);
    QFETCH(int, value);
    const auto read = daliAnswerValue(answer);
    // -1 stands for "no value" in the rows, and the result is dereferenced only when it holds one.
    QCOMPARE(read ? int(*read) : -1, value);
}

QTEST_GUILESS_MAIN(tst_DaliRequests)
#include "tst_dalirequests.moc"
