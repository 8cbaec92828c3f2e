// The plan grid picture drawn at build time and the resize handle drawing, read back from the
// module's resources pixel by pixel.
#include <QImage>
#include <QImageReader>
#include <QTest>

using namespace Qt::StringLiterals;

// Checks two picture resources at chosen pixels and as a whole. Qt Test runs gridPicture and
// handleDrawing once per row of the function with the same name plus _data, so column names and
// types must match the QFETCH lines. The cases share no state: each loads its picture afresh and
// converts it to ARGB32 before reading pixels.
class tst_TileImages : public QObject
{
    Q_OBJECT

private slots:
    void gridPicture_data();
    void gridPicture();
    void gridLinesAreWhite();
    void handleDrawing_data();
    void handleDrawing();
};

void tst_TileImages::gridPicture_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("alpha");
    // Major lines at 0 and 32, minor at 16 and 48, and the pixels beside them.
    QTest::addRow("corner") << 0 << 0 << 255;
    QTest::addRow("major column") << 0 << 7 << 255;
    QTest::addRow("major row") << 9 << 32 << 255;
    QTest::addRow("majors crossing") << 32 << 32 << 255;
    // Here a major column crosses a minor row, and in the next row a minor column crosses a major
    // one: full alpha must win both ways.
    QTest::addRow("major over minor") << 32 << 16 << 255;
    QTest::addRow("minor over major") << 48 << 0 << 255;
    QTest::addRow("minor column") << 16 << 5 << 118;
    QTest::addRow("minor row") << 40 << 48 << 118;
    QTest::addRow("minors crossing") << 16 << 48 << 143;
    QTest::addRow("minors crossing far") << 48 << 48 << 143;
    QTest::addRow("beside major") << 1 << 5 << 0;
    QTest::addRow("before major") << 31 << 5 << 0;
    QTest::addRow("beside minor") << 17 << 5 << 0;
    QTest::addRow("before minor") << 15 << 5 << 0;
    QTest::addRow("last pixel") << 63 << 63 << 0;
}

void tst_TileImages::gridPicture()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, alpha);
    const QImage grid(u":/images/grid_32px.png"_s);
    QVERIFY(!grid.isNull());
    QCOMPARE(grid.size(), QSize(64, 64));
    // Asked of the picture as loaded, since after the conversion to ARGB32 the answer would be yes
    // for any picture.
    QVERIFY(grid.hasAlphaChannel());
    const QImage argb = grid.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(argb.pixel(x, y)), alpha);
}

void tst_TileImages::gridLinesAreWhite()
{
    const QImage grid = QImage(u":/images/grid_32px.png"_s).convertToFormat(QImage::Format_ARGB32);
    // Converting a null image gives a null image, so a failed load is still caught here.
    QVERIFY(!grid.isNull());
    int lines = 0;
    for (int y = 0; y < grid.height(); ++y) {
        for (int x = 0; x < grid.width(); ++x) {
            const QRgb pixel = grid.pixel(x, y);
            // Any alpha above 0 counts as a line, so a faint stray pixel would upset the total
            // below.
            if (qAlpha(pixel) == 0)
                continue;
            ++lines;
            // ARGB32 stores colour apart from alpha, so a minor line at 118 still reads as full
            // white. The mask drops the opaque alpha that rgb() adds.
            QCOMPARE(QColor::fromRgb(pixel).rgb() & 0xffffff, 0xffffffu);
        }
    }
    // Four lines each way of 64 pixels, crossings counted once.
    QCOMPARE(lines, 4 * 64 + 4 * 64 - 16);
}

void tst_TileImages::handleDrawing_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<int>("alpha");
    // The points mirror each other about x = 64: 85 and 43 lie 21 away, 72 and 56 lie 8, 120 and 8
    // lie 56.
    QTest::addRow("right triangle inside") << QPoint(85, 64) << u"#fefefe"_s << 255;
    QTest::addRow("left triangle inside") << QPoint(43, 64) << u"#fefefe"_s << 255;
    QTest::addRow("right triangle's back edge") << QPoint(72, 64) << u"#000000"_s << 255;
    QTest::addRow("left triangle's back edge") << QPoint(56, 64) << u"#000000"_s << 255;
    QTest::addRow("right tip") << QPoint(120, 64) << u"#000000"_s << 255;
    QTest::addRow("left tip") << QPoint(8, 64) << u"#000000"_s << 255;
    QTest::addRow("between the triangles") << QPoint(64, 64) << QString() << 0;
    QTest::addRow("above the right tip") << QPoint(120, 20) << QString() << 0;
}

void tst_TileImages::handleDrawing()
{
    QFETCH(QPoint, point);
    QFETCH(QString, colour);
    QFETCH(int, alpha);
    QImageReader reader(u":/images/tile_handle.svg"_s);
    // The points in the rows are pixels of a 128 × 128 drawing, so another default size would move
    // them off the shapes.
    QCOMPARE(reader.size(), QSize(128, 128));
    const QImage handle = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!handle.isNull(), qPrintable(reader.errorString()));
    const QRgb pixel = handle.pixel(point);
    QCOMPARE(qAlpha(pixel), alpha);
    // Rows with alpha 0 give no colour to compare. name() returns lower-case #rrggbb without
    // alpha, the form the rows use.
    if (alpha)
        QCOMPARE(QColor::fromRgb(pixel).name(), colour);
}

QTEST_MAIN(tst_TileImages)
#include "tst_tileimages.moc"
