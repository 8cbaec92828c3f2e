// The error log: entries from QML and from the communicator's error replies, the last error
// kept after reading, the summary, and the order of the change signals.
#include "models/statistics/errorslistmodel.h"

#include "communicator/clientcontext.h"
#include "fakecommunicator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Records the model's signals by name, in the order they come.
QStringList *recordSignals(ErrorsListModel &model, QObject *context)
{
    // The list lives on the heap because the lambdas outlive this call. It is freed when the model
    // is destroyed, so the returned pointer must not be used after that.
    auto *names = new QStringList;
    QObject::connect(&model, &QObject::destroyed, context, [names] { delete names; });
    QObject::connect(&model, &ErrorsListModel::lastErrorChanged, context,
                     [names] { *names << u"lastErrorChanged"_s; });
    QObject::connect(&model, &ErrorsListModel::haveUnreadChanged, context,
                     [names] { *names << u"haveUnreadChanged"_s; });
    QObject::connect(&model, &ErrorsListModel::unreadErrorsChanged, context,
                     [names] { *names << u"unreadErrorsChanged"_s; });
    QObject::connect(&model, &ErrorsListModel::newError, context,
                     [names] { *names << u"newError"_s; });
    // The row numbers go into the name, so one insertion of several rows can be told from several
    // insertions of one: rows 1 to 3 at once read "rowsInserted 1-3".
    QObject::connect(&model, &ErrorsListModel::rowsInserted, context,
                     [names](const QModelIndex &, int first, int last) {
                         *names << u"rowsInserted %1-%2"_s.arg(first).arg(last);
                     });
    return names;
}

// Builds the map that lastError() is expected to give. All three keys are present even when the
// detail is empty, since QCOMPARE on maps fails on a missing key.
QVariantMap errorMap(const QString &code, const QString &title, const QString &detail)
{
    return {{u"code"_s, code}, {u"title"_s, title}, {u"detail"_s, detail}};
}

} // namespace

// Each test builds its own model, so no row, last error or recorded signal carries over from one
// test to the next.
class TestErrorsListModel : public QObject
{
    Q_OBJECT

private slots:
    void logErrorTwice();
    void summaryAndUnread();
    void receivedAtOnce();
    void readAllKeepsLastError();
    void dataBounds();
    void communicatorErrors();
};

void TestErrorsListModel::logErrorTwice()
{
    ErrorsListModel model;
    // The tester follows the model's own signals and reports any breach of the item model
    // contract, such as a row count that doesn't fit an insertion, as a failure of this test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList *names = recordSignals(model, this);
    // Before the first error the value is an invalid QVariant, not a map with empty texts.
    QVERIFY(!model.lastError().isValid());
    QVERIFY(!model.haveUnread());
    model.logError(u"a"_s, u"T"_s);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.lastError().toMap(), errorMap(u"a"_s, u"T"_s, QString()));
    QVERIFY(model.haveUnread());
    // The row comes first and newError last, so a handler of newError already finds the row, the
    // last error and the unread state up to date.
    QCOMPARE(*names, QStringList({u"rowsInserted 0-0"_s, u"lastErrorChanged"_s,
                                  u"haveUnreadChanged"_s, u"unreadErrorsChanged"_s,
                                  u"newError"_s}));
    names->clear();
    // The same error again: a second row and the change signals, but no new error.
    model.logError(u"a"_s, u"T"_s);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(*names, QStringList({u"rowsInserted 1-1"_s, u"lastErrorChanged"_s,
                                  u"haveUnreadChanged"_s, u"unreadErrorsChanged"_s}));
    names->clear();
    // A different detail alone makes it a new error, though code and title repeat.
    model.logError(u"a"_s, u"T"_s, u"more"_s);
    QCOMPARE(names->last(), u"newError"_s);
    QCOMPARE(model.lastError().toMap(), errorMap(u"a"_s, u"T"_s, u"more"_s));
}

void TestErrorsListModel::summaryAndUnread()
{
    ErrorsListModel model;
    QCOMPARE(model.summary(), QString());
    model.logError(u"c"_s, u"T"_s, u"D"_s);
    // The title goes under "error" and the code under "source"; the detail "D" is not passed on
    // here.
    QCOMPARE(model.unreadErrors(),
             QVariantList({QVariantMap{{u"error"_s, u"T"_s}, {u"source"_s, u"c"_s},
                                       {u"unread"_s, true}}}));
    ErrorsListModel titles;
    titles.logError(u"1"_s, u"X"_s);
    titles.logError(u"2"_s, u"Y"_s);
    titles.logError(u"3"_s, u"X"_s);
    titles.logError(u"4"_s, u"x"_s);
    // Each title appears once, at its first place, and case counts: X, Y, X, x gives three lines.
    // The unread list below still holds all four entries.
    QCOMPARE(titles.summary(), u"X\nY\nx"_s);
    QCOMPARE(titles.unreadErrors().size(), 4);
}

void TestErrorsListModel::receivedAtOnce()
{
    ErrorsListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.logError(u"first"_s, u"F"_s);
    // Attached after the first error, so that error's signals are not in the list.
    QStringList *names = recordSignals(model, this);
    model.onErrorsReceived({});
    QCOMPARE(*names, QStringList());
    QCOMPARE(model.rowCount(), 1);
    model.onErrorsReceived({{u"e1"_s, u"One"_s, QString()},
                            {u"e2"_s, u"Two"_s, QString()},
                            {u"e3"_s, u"Three"_s, u"{0a}"_s}});
    // The batch is one insertion, and each signal comes once for all three errors rather than once
    // per error.
    QCOMPARE(*names, QStringList({u"rowsInserted 1-3"_s, u"lastErrorChanged"_s,
                                  u"haveUnreadChanged"_s, u"unreadErrorsChanged"_s,
                                  u"newError"_s}));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.lastError().toMap(), errorMap(u"e3"_s, u"Three"_s, u"{0a}"_s));
    // Row 0 holds the error logged before the batch, so row 2 is the batch's second entry.
    QCOMPARE(model.data(model.index(2), ErrorsListModel::TitleRole), QVariant(u"Two"_s));
    QCOMPARE(model.data(model.index(2), ErrorsListModel::CodeRole), QVariant(u"e2"_s));
}

void TestErrorsListModel::readAllKeepsLastError()
{
    ErrorsListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.logError(u"a"_s, u"T"_s);
    model.logError(u"b"_s, u"U"_s, u"D"_s);
    QStringList *names = recordSignals(model, this);
    // The recorder doesn't listen for modelReset, so a spy of its own counts it.
    QSignalSpy reset(&model, &ErrorsListModel::modelReset);
    model.readAll();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.haveUnread());
    QCOMPARE(model.summary(), QString());
    QCOMPARE(model.unreadErrors(), QVariantList());
    QCOMPARE(model.lastError().toMap(), errorMap(u"b"_s, u"U"_s, u"D"_s));
    // lastErrorChanged is absent because readAll leaves the last error in place.
    QCOMPARE(*names, QStringList({u"haveUnreadChanged"_s, u"unreadErrorsChanged"_s}));
    names->clear();
    // With nothing left to read, both signals are still sent.
    model.readAll();
    QCOMPARE(*names, QStringList({u"haveUnreadChanged"_s, u"unreadErrorsChanged"_s}));
}

void TestErrorsListModel::dataBounds()
{
    ErrorsListModel model;
    model.logError(u"a"_s, u"T"_s, u"D"_s);
    QCOMPARE(model.data(model.index(0), ErrorsListModel::UnreadRole), QVariant(true));
    QCOMPARE(model.data(model.index(0), ErrorsListModel::DetailRole), QVariant(u"D"_s));
    QVERIFY(!model.data(model.index(0), Qt::UserRole + 5).isValid());
    // With one row, indexes 1 and -1 lie just outside on either side, and both must give an
    // invalid value.
    QVERIFY(!model.data(model.index(1), ErrorsListModel::CodeRole).isValid());
    QVERIFY(!model.data(model.index(-1), ErrorsListModel::CodeRole).isValid());
    QCOMPARE(model.rowCount(model.index(0)), 0);
    // The roles are checked by number, not by enum name, so reordering the enum fails here.
    QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("code"));
    QCOMPARE(model.roleNames().value(Qt::UserRole + 4), QByteArray("unread"));
}

void TestErrorsListModel::communicatorErrors()
{
    FakeCommunicator communicator;
    communicator.login();
    ErrorsListModel model;
    connect(&communicator, &AbstractBackendCommunicator::errorsReceived, &model,
            &ErrorsListModel::onErrorsReceived);
    QSignalSpy newError(&model, &ErrorsListModel::newError);
    communicator.getImage(QUuid::createUuid());
    const FakeCommunicator::Request request = communicator.takeLast(u"image_items"_s);
    QVERIFY(!request.id.isEmpty());
    communicator.replyErrors(request, {{u"image_load_failed"_s, u"No picture"_s, u"gone"_s}});
    // The wait runs the event loop, so the reply may arrive later. Once the row is seen, the
    // handler has run to its end and newError can be counted without waiting.
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(newError.size(), 1);
    QCOMPARE(model.lastError().toMap().value(u"code"_s), QVariant(u"image_load_failed"_s));
    QCOMPARE(model.lastError().toMap().value(u"title"_s), QVariant(u"No picture"_s));
}

QTEST_MAIN(TestErrorsListModel)
#include "tst_errorslistmodel.moc"
