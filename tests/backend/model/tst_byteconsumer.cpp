/*
 * Reads lengths and byte runs from a buffer with ByteConsumer and checks what happens when too few
 * bytes are left. A shortage must log one exact warning, return an empty result, set the failed
 * state and leave the position alone. init() turns unannounced warnings into failures, so
 * shortageWarning() has to announce its message before the read that causes it.
 */
#include "model/byteconsumer.h"

#include "tarviktest.h"

#include <QRegularExpression>

class tst_ByteConsumer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void reads();
    void shortageWarning_data();
    void shortageWarning();
};

// Qt Test calls this before each test function and each data row, so the rule covers all of them.
void tst_ByteConsumer::init()
{
    // Every warning a case does not announce is a failure.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void tst_ByteConsumer::reads()
{
    // The size is given because the zero bytes would otherwise end the string. The literal is
    // split because "a" to "f" are hex digits and would be taken into the \x00 escape. The first
    // four bytes are the length 3, lowest byte first.
    ByteConsumer consumer(QByteArray("\x03\x00\x00\x00" "abcdef", 10));
    QCOMPARE(consumer.readLength(), 3u);
    QCOMPARE(consumer.readBytes(3), QByteArray("abc"));
    // Reading nothing is no shortage. Of the 10 bytes, 4 and 3 are used, so 3 remain.
    QCOMPARE(consumer.readBytes(0), QByteArray());
    QCOMPARE(consumer.remaining(), 3);
    QVERIFY(!consumer.failed());
    QCOMPARE(consumer.readBytes(3), QByteArray("def"));
    QVERIFY(consumer.atEnd());
    QVERIFY(!consumer.failed());
}

void tst_ByteConsumer::shortageWarning_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<qsizetype>("skip");
    QTest::addColumn<qsizetype>("wanted"); // -1: a length read
    QTest::addColumn<QString>("message");

    QTest::addRow("length from three bytes")
            << QByteArray("\x01\x02\x03") << qsizetype(0) << qsizetype(-1)
            << QStringLiteral(R"(Byte consumer trying to consume 4 bytes when only 3 bytes are left in: "010203")");
    // Two bytes are skipped first, yet the dump still begins with 61 62, the skipped ones.
    QTest::addRow("whole input shown, not only its rest")
            << QByteArray("abcd") << qsizetype(2) << qsizetype(3)
            << QStringLiteral(R"(Byte consumer trying to consume 3 bytes when only 2 bytes are left in: "61626364")");
    // A negative size is handled as a shortage and does not move the position backwards.
    QTest::addRow("negative size")
            << QByteArray("a") << qsizetype(0) << qsizetype(-5)
            << QStringLiteral(R"(Byte consumer trying to consume -5 bytes when only 1 bytes are left in: "61")");

    const QByteArray limit(ByteConsumer::loggedBytes, '\xab');
    QTest::addRow("input of exactly the logged size")
            << limit << qsizetype(0) << qsizetype(65)
            << QStringLiteral("Byte consumer trying to consume 65 bytes when only 64 bytes are left "
                              "in: \"%1\"")
                       .arg(QString::fromLatin1(limit.toHex()));

    // The 65th byte is missing from the dump, so the expected hex is still that of the first 64,
    // followed by the note on the total.
    QByteArray longer = limit + QByteArray("\x01", 1);
    QTest::addRow("one byte longer")
            << longer << qsizetype(0) << qsizetype(66)
            << QStringLiteral("Byte consumer trying to consume 66 bytes when only 65 bytes are left "
                              "in: \"%1\" (first 64 of 65 bytes)")
                       .arg(QString::fromLatin1(limit.toHex()));

    // An upload of 10 MiB cut short by one byte.
    QByteArray upload(10 * 1024 * 1024, '\x5a');
    // A different first byte shows that the dump starts at the beginning: 01 and 63 bytes of 5a
    // make up the 64.
    upload[0] = '\x01';
    QTest::addRow("large upload")
            << upload << qsizetype(0) << qsizetype(upload.size() + 1)
            << QStringLiteral("Byte consumer trying to consume 10485761 bytes when only 10485760 "
                              "bytes are left in: \"01%1\" (first 64 of 10485760 bytes)")
                       .arg(QString::fromLatin1(QByteArray(63, '\x5a').toHex()));
}

void tst_ByteConsumer::shortageWarning()
{
    QFETCH(QByteArray, input);
    QFETCH(qsizetype, skip);
    QFETCH(qsizetype, wanted);
    QFETCH(QString, message);

    ByteConsumer consumer(input);
    QCOMPARE(consumer.readBytes(skip).size(), skip);
    // Must come before the read. It exempts this one message from the rule in init(), and the test
    // fails if the message never arrives.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    // The two reads report failure differently: a length comes back as 0, a byte run as empty.
    // Both can also be genuine results, so failed() has to be asked.
    if (wanted == -1) {
        QCOMPARE(consumer.readLength(), 0u);
    } else {
        QCOMPARE(consumer.readBytes(wanted), QByteArray());
    }
    QVERIFY(consumer.failed());
    // The shortage leaves the position where it was.
    QCOMPARE(consumer.position(), skip);
}

TARVIK_TEST_MAIN(tst_ByteConsumer)
#include "tst_byteconsumer.moc"
