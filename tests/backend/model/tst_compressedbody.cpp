// The check of a compressed body's declared size before it is inflated: the cap and the most
// zlib can expand a body of its length, each at the bound and one past it.
#include "model/compressedbody.h"

#include "tarviktest.h"

#include <QtEndian>

// Calls the check on hand-made bodies whose size field and length are chosen freely, then on a
// real one from qCompress.
class TestCompressedBody : public QObject
{
    Q_OBJECT

private slots:
    void declaredSize_data();
    void declaredSize();
    void realBodyPasses();
};

void TestCompressedBody::declaredSize_data()
{
    QTest::addColumn<quint32>("declared");
    QTest::addColumn<int>("streamBytes"); // bytes after the size field
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("reason");

    QTest::addRow("at the cap") << quint32(1000) << 100 << qint64(1000) << true << QByteArray();
    QTest::addRow("one past the cap") << quint32(1001) << 100 << qint64(1000) << false
                                      << QByteArray("declared uncompressed size over the limit");
    // 10 stream bytes allow 10 * 1032 = 10320 bytes. The limit of 1048576 is far above that, so
    // the ratio alone decides this row and the next.
    QTest::addRow("at the ratio") << quint32(10 * 1032) << 10 << qint64(1 << 20) << true
                                  << QByteArray();
    QTest::addRow("one past the ratio")
            << quint32(10 * 1032 + 1) << 10 << qint64(1 << 20) << false
            << QByteArray("declared uncompressed size impossible for the compressed size");
    // 4294967295 breaks both rules, as one stream byte allows 1032. The expected reason shows that
    // the cap is tested first. The size must also not turn negative on the way to qint64.
    QTest::addRow("largest size field") << quint32(0xffffffff) << 1 << qint64(512) << false
                                        << QByteArray("declared uncompressed size over the limit");
    // No stream bytes allow 0 bytes, and 0 is declared, so the body passes.
    QTest::addRow("size field only") << quint32(0) << 0 << qint64(1000) << true << QByteArray();
    QTest::addRow("shorter than the size field")
            << quint32(0) << -1 << qint64(1000) << false
            << QByteArray("compressed body shorter than its size field");
}

void TestCompressedBody::declaredSize()
{
    QFETCH(quint32, declared);
    QFETCH(int, streamBytes);
    QFETCH(qint64, limit);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, reason);

    QByteArray body(4, '\0');
    // The size field is the first four bytes in big-endian order, as qCompress writes it.
    qToBigEndian(declared, body.data());
    // The row with -1 cuts the field itself to three bytes, leaving no complete size to read.
    if (streamBytes < 0)
        body.chop(1);
    else
        body += QByteArray(streamBytes, 'x');
    const char *why = nullptr;
    const std::optional<qint64> size = CompressedBody::checkedUncompressedSize(body, limit, &why);
    QCOMPARE(size.has_value(), accepted);
    if (accepted)
        QCOMPARE(*size, qint64(declared));
    else
        QCOMPARE(QByteArray(why), reason);
}

void TestCompressedBody::realBodyPasses()
{
    const QByteArray text(100000, 'a'); // compresses far, but within zlib's reach
    const QByteArray body = qCompress(text);
    // The limit is inclusive: 100000 bytes pass with a limit of 100000 and are refused with 99999.
    // The reason argument can be left out.
    QCOMPARE(CompressedBody::checkedUncompressedSize(body, text.size()), qint64(text.size()));
    QCOMPARE(CompressedBody::checkedUncompressedSize(body, text.size() - 1), std::nullopt);
}

TARVIK_TEST_MAIN(TestCompressedBody)
#include "tst_compressedbody.moc"
