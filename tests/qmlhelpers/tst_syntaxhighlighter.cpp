// The script highlighter on the sample lines: which ranges get which colour, block
// comments across lines, escaped quotes and case-sensitive word lists.
#include "qmlhelpers/syntaxhighlighter.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;

using Slot = SyntaxHighlighter::ColorSlot;

namespace {

// A coloured stretch of one line: start and length count characters from the start of that line,
// not of the document.
struct Range
{
    int start;
    int length;
    int slot;
    bool operator==(const Range &) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and prints its text on a mismatch,
// for example "7+6 in slot" and the slot's number. QTest releases the result with delete[], which
// is why it comes from qstrdup.
char *toString(const Range &range)
{
    return qstrdup(QByteArray::number(range.start) + "+" + QByteArray::number(range.length)
                   + " in slot " + QByteArray::number(range.slot));
}

// The coloured ranges of one line, each named by the slot of its colour.
QList<Range> rangesOf(const SyntaxHighlighter &highlighter, const QTextBlock &block)
{
    QList<Range> ranges;
    // The highlighter puts its colours in the layout's additional formats; the document's own
    // character formats stay unchanged, so reading those would show nothing.
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // The slot is found back from the colour. This needs a different colour for each slot: if
        // two were equal, the later one would win. A colour that belongs to no slot leaves 0.
        int slot = 0;
        for (int s = Slot::Normal; s <= Slot::BuiltIn; ++s) {
            if (highlighter.color(Slot(s)) == range.format.foreground().color())
                slot = s;
        }
        ranges.append({range.start, range.length, slot});
    }
    // Lists are compared element by element, so the ranges are put in text order, whatever order
    // the highlighter set them in.
    std::sort(ranges.begin(), ranges.end(),
              [](const Range &a, const Range &b) { return a.start < b.start; });
    return ranges;
}

} // namespace

// Lets the list travel through the test table as a column type. The macro has to stand outside any
// namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(QList<Range>)

class TestSyntaxHighlighter : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void blockCommentAcrossLines();
    void colours();
};

void TestSyntaxHighlighter::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<Range>>("ranges");
    // Brackets and plain names such as x get no range, while the semicolon at 18 counts as an
    // operator. The comment runs from 20 to the end of the line.
    QTest::addRow("keywords and comment")
            << u"if (x) return null; // done"_s
            << QList<Range>{{0, 2, Slot::Keyword}, {7, 6, Slot::Keyword},
                            {14, 4, Slot::Keyword}, {18, 1, Slot::Operator},
                            {20, 7, Slot::Comment}};
    QTest::addRow("built-ins, operators and a number")
            << u"Math.max(a, 10)"_s
            << QList<Range>{{0, 4, Slot::BuiltIn}, {4, 1, Slot::Operator},
                            {5, 3, Slot::BuiltIn}, {10, 1, Slot::Operator},
                            {12, 2, Slot::Number}};
    // The line itself is 'it\'s', 7 characters long. The escaped quote at 4 does not close the
    // string, so one range covers it all.
    QTest::addRow("escaped apostrophe") << u"'it\\'s'"_s << QList<Range>{{0, 7, Slot::String}};
    QTest::addRow("case-sensitive keywords") << u"True NULL"_s << QList<Range>{};
    QTest::addRow("localeCompare unknown") << u"localeCompare localCompare"_s
                                           << QList<Range>{{14, 12, Slot::BuiltIn}};
    // A number is a run of decimal digits: 3.14 splits into 3, the operator and 14, and of 0x1F
    // only the leading 0 is coloured.
    QTest::addRow("decimal and hex")
            << u"3.14 0x1F"_s
            << QList<Range>{{0, 1, Slot::Number}, {1, 1, Slot::Operator}, {2, 2, Slot::Number},
                            {5, 1, Slot::Number}};
    QTest::addRow("unclosed string uncoloured") << u"\"open"_s << QList<Range>{};
    QTest::addRow("lone slash") << u"a / b"_s << QList<Range>{{2, 1, Slot::Operator}};
}

void TestSyntaxHighlighter::lines()
{
    QFETCH(QString, line);
    QFETCH(QList<Range>, ranges);
    // Declared before the highlighter, so that the highlighter is destroyed first, while its
    // document still exists.
    QTextDocument document(line);
    SyntaxHighlighter highlighter;
    highlighter.setDocument(&document);
    // Setting the document only schedules the highlighting.
    highlighter.rehighlight();
    QCOMPARE(rangesOf(highlighter, document.firstBlock()), ranges);
    // -1 is the state of a block for which none was set: no sample line, not even the one with the
    // unclosed string, carries anything over to the next.
    QCOMPARE(document.firstBlock().userState(), -1);
}

void TestSyntaxHighlighter::blockCommentAcrossLines()
{
    QTextDocument document(u"a = 1 /* open\nstill */ b\nc"_s);
    SyntaxHighlighter highlighter;
    highlighter.setDocument(&document);
    highlighter.rehighlight();
    const QTextBlock first = document.firstBlock();
    // The comment opens at 6 and is coloured to the end of the line, 7 characters, although its
    // closing mark is on the next line.
    QCOMPARE(rangesOf(highlighter, first),
             (QList<Range>{{2, 1, Slot::Operator}, {4, 1, Slot::Number}, {6, 7, Slot::Comment}}));
    // A state other than -1 tells the next line that it begins inside a comment.
    QCOMPARE(first.userState(), 4);
    const QTextBlock second = first.next();
    QCOMPARE(rangesOf(highlighter, second), (QList<Range>{{0, 8, Slot::Comment}}));
    QCOMPARE(second.userState(), -1);
    QCOMPARE(rangesOf(highlighter, second.next()), QList<Range>{});
}

void TestSyntaxHighlighter::colours()
{
    SyntaxHighlighter highlighter;
    // These six colours have to stay distinct, since rangesOf() tells the slots apart by colour.
    QCOMPARE(highlighter.color(Slot::Comment), QColor(0x80, 0x80, 0x80));
    QCOMPARE(highlighter.color(Slot::Number), QColor(0, 0x80, 0));
    QCOMPARE(highlighter.color(Slot::String), QColor(0x80, 0, 0));
    QCOMPARE(highlighter.color(Slot::Operator), QColor(0x80, 0x80, 0));
    QCOMPARE(highlighter.color(Slot::Keyword), QColor(0, 0, 0x80));
    QCOMPARE(highlighter.color(Slot::BuiltIn), QColor(0, 0x80, 0x80));
    // Detaching with no document is harmless.
    highlighter.doSetDocument(nullptr);
    QCOMPARE(highlighter.document(), nullptr);
}

QTEST_MAIN(TestSyntaxHighlighter)
#include "tst_syntaxhighlighter.moc"
