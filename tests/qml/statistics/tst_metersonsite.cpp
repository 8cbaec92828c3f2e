// The electricity tab of the statistics page in the client's main window on the demonstration
// site, whose statistics store holds forty days of hourly rows and two days of minute rows of
// both its meters, written before its server started: the hourly table by day, week, month and
// year, a click on a row opening the meter's graph page with its quantities and comparison, and
// every kind of export read back from the Downloads folder.
#include "awayfrommidnight.h"
#include "guisite.h"
#include "sitesteps.h"
#include "statisticsfiller.h"
#include "xlsxreadback.h"

#include "model/zone.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonObject>
#include <QLocale>
#include <QQmlProperty>
#include <QRectF>
#include <QRegularExpression>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The meters' energy grows by one kWh an hour, shared evenly by the phases (equal powers).
constexpr double EnergyPerHour = 1.0;

QVariant jsToVariant(const QVariant &value)
{
    return value.canConvert<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// Visible items below `root` with that object name, in tree order.
void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &found)
{
    if (!root->isVisible())
        return;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        collect(child, name, found);
}
QList<QQuickItem *> allNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (root)
        collect(root, name, found);
    return found;
}
QQuickItem *withText(QQuickItem *root, const QString &text)
{
    if (!root->isVisible())
        return nullptr;
    if (root->property("text").toString() == text && root->width() > 0)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = withText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

class tst_MetersOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void todayByHourAgreesWithTable();
    void daysWithoutDataAgree();
    void runningPeriodReadingIsOfToday_data();
    void runningPeriodReadingIsOfToday();
    void dayTable();
    void numbers_data();
    void numbers();
    void footerSizesEveryCell();
    void periodRows_data();
    void periodRows();
    void rowClickOpensGraphPage();
    void comparisonFollowsTheRangeLength();
    void exportKinds_data();
    void exportKinds();
    void exportWithoutMetersIsNotOffered();
    void guardWithoutMetersHasNothingToExport();
    void exportRefusesAWrongDate();
    void exportRefusesFromAfterTo_data();
    void exportRefusesFromAfterTo();
    void guardListsAndExportsOnlyItsMeters();
    void periodListFitsAndKeepsEveryPhase();

private:
    QQuickItem *table() const { return m_site->item(u"metersHourlyTable"_s); }
    QAbstractItemModel *tableModel() const
    {
        return table()->property("model").value<QAbstractItemModel *>();
    }
    QObject *tableProvider() const { return table()->property("provider").value<QObject *>(); }
    QObject *timeRow() const { return m_site->item(u"statisticsTimeRow"_s); }
    // Chooses a period kind on the statistics page's row by its button, steps on to the
    // running period (the row keeps the day an earlier case left it on) and from there back
    // `back` periods; then waits for the table's answer.
    void choosePeriod(const QString &kind, int back = 0);
    void waitForTable();
    // A whole past day, as the day table leaves the row (yesterday); chosen so where a case
    // runs alone, on today's day that has no whole hour of the meters yet.
    void chooseWholeDay()
    {
        if (timeRow()->property("type").toString() == u"day"_s
            && timeRow()->property("from").toDateTime().date() < QDate::currentDate())
            return;
        TARVIK_STEP(choosePeriod(u"day"_s, 1));
    }
    // The row delegates the list has made, by row.
    QMap<int, QQuickItem *> rowDelegates() const;
    QQuickItem *rowDelegate(int row);
    QString tableText(const QString &expression);
    QObject *openExportDialog();
    QObject *tabObject(const char *name) const
    {
        return m_site
                ->evaluate(u"mainWindow.pageStack.currentItem.currentScreen.%1"_s.arg(
                        QLatin1String(name)))
                .value<QObject *>();
    }
    QString waitForSnackbar();
    // The readings of the time row's period exported by the export dialog's interval of that
    // text, the workbook's cells as read back; a screenshot of the tab under `screenshot`
    // once the wait is over. Empty when a step failed.
    QJsonObject exportReadings(const QString &interval, const QString &screenshot);
    // The graph page opened by a click on the 14:00 row in that meter's group of the table.
    QObject *openGraphPage(int meter);

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QStringList m_meterUids; // in sort order
    QStringList m_meterNames;
    QDateTime m_filledFrom;
    QDateTime m_hourlyEnd; // the hourly history's end: its last hour's start plus an hour
};

void tst_MetersOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());

    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && !devices.deviceTypes().isEmpty(),
                             GuiSite::WaitMs);
    const QHash<QUrl, Model::DeviceTypeInfo> &types = devices.deviceTypes();
    std::vector<const DevicesListModelBase::Item *> meters;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (types.value(item.descriptor.url).commonType == u"polling_rs_electric_meter"_s)
            meters.push_back(&item);
    }
    QVERIFY2(meters.size() == 2, "the demonstration site has two electricity meters");
    std::sort(meters.begin(), meters.end(),
              [](const auto *a, const auto *b) { return a->sort < b->sort; });

    // Forty days of hourly rows up to now, and minute rows from the day before yesterday,
    // both on one reading that grows by a kWh an hour.
    m_filledFrom = QDateTime(QDate::currentDate().addDays(-40), QTime(0, 0));
    const QDateTime minutesFrom(QDate::currentDate().addDays(-2), QTime(0, 0));
    const qint64 offset = m_filledFrom.secsTo(minutesFrom) / 60;
    const qint64 hours = m_filledFrom.secsTo(QDateTime::currentDateTime()) / 3600;
    m_hourlyEnd = m_filledFrom.addSecs(hours * 3600);
    const qint64 minutes = minutesFrom.secsTo(QDateTime::currentDateTime()) / 60;
    std::vector<StatisticsFiller::Owner> hourly;
    std::vector<StatisticsFiller::Owner> minutely;
    for (const DevicesListModelBase::Item *item : meters) {
        m_meterUids.append(item->descriptor.uid.toString(QUuid::WithBraces));
        m_meterNames.append(item->prettyString);
        const QString type = types.value(item->descriptor.url).statistics.interface.toString();
        StatisticsFiller::Owner owner
                = StatisticsFiller::meter(item->descriptor.uid, type, item->prettyString);
        hourly.push_back(owner);
        const auto valuesAt = owner.valuesAt;
        owner.valuesAt = [valuesAt, offset](qint64 minute) {
            return valuesAt(minute + offset);
        };
        minutely.push_back(owner);
    }
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        return StatisticsFiller::fill(folder, hourly, m_filledFrom, hours,
                                      StatisticsDatabase::Hourly)
               && StatisticsFiller::fill(folder, minutely, minutesFrom, minutes);
    }));

    // The client takes the site in anew from the restarted server: the table asks for the
    // meters once both are listed again.
    QVERIFY(QTest::qWaitFor(
            [&] {
                int listed = 0;
                for (const DevicesListModelBase::Item &item : devices.devices())
                    listed += int(m_meterUids.contains(item.descriptor.uid.toString(QUuid::WithBraces)));
                return listed == 2;
            },
            GuiSite::WaitMs));
    QVERIFY(showLink(*m_site, u"statistics"_s));
    // The tab bar may still be laid out after the restart: the click waits until the tab stands
    // still, and comes again where it did not take.
    QVERIFY(m_site->clickWhenStill([this] { return m_site->item(u"statisticsTab_1"_s); },
                                   [this] { return table() != nullptr; }));
    // The table shows while the tab still slides in; the title bar's buttons are the meters'
    // (export among them) once the slide has ended and the tabs' stack holds the meters' screen.
    const auto screenHeld = [this] {
        auto *stack = m_site->item(u"statisticsStack"_s);
        auto *holder = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
        return holder && holder->objectName() == u"statisticsMetersScreen"_s;
    };
    QTRY_VERIFY_WITH_TIMEOUT(screenHeld(), GuiSite::WaitMs);
    QVERIFY(QTest::qWaitFor(
            [this] { return tableModel()->property("filter").toStringList().size() == 2; },
            GuiSite::WaitMs));
    m_tester = std::make_unique<QAbstractItemModelTester>(
            tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Each case starts on the table: a case that failed on the graph page goes back first.
void tst_MetersOnSite::init()
{
    if (m_site->evaluate(u"nav.currentLink"_s).toString() == u"meter_graph"_s)
        m_site->click(m_site->item(u"leftActionButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"statistics"_s,
                              GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(table(), GuiSite::WaitMs);
    // The graph page slides away over the tab: until it has gone, a click lands on it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"pageStack.busy"_s).toBool(), GuiSite::WaitMs);
    // A message an earlier case caused has gone: the export cases read the message their
    // own export brings.
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                             GuiSite::WaitMs);
}

void tst_MetersOnSite::waitForTable()
{
    QTRY_VERIFY_WITH_TIMEOUT(!tableProvider()->property("loading").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
}

void tst_MetersOnSite::choosePeriod(const QString &kind, int back)
{
    QQuickItem *button = m_site->item(kind + u"RadioButton"_s);
    QVERIFY(button);
    const QVariantList before{timeRow()->property("type"), timeRow()->property("from"),
                              timeRow()->property("to")};
    QSignalSpy loading(tableProvider(), SIGNAL(loadingChanged()));
    m_site->click(button);
    QTRY_COMPARE(timeRow()->property("type").toString(), kind);
    for (int step = 0; step < 400 && timeRow()->property("to").toDateTime().date()
                                             < QDate::currentDate(); ++step) {
        const QDateTime from = timeRow()->property("from").toDateTime();
        m_site->click(m_site->item(u"nextButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(timeRow()->property("from").toDateTime() > from, GuiSite::WaitMs);
    }
    QVERIFY2(timeRow()->property("to").toDateTime().date() >= QDate::currentDate(),
             qPrintable(timeRow()->property("to").toDateTime().toString(Qt::ISODate)));
    for (int i = 0; i < back; ++i) {
        const QDateTime from = timeRow()->property("from").toDateTime();
        m_site->click(m_site->item(u"previousButton"_s));
        QTRY_VERIFY(timeRow()->property("from").toDateTime() < from);
    }
    const QVariantList after{timeRow()->property("type"), timeRow()->property("from"),
                             timeRow()->property("to")};
    // Each change asks; the last answer is in once loading ends after it.
    if (after != before) {
        QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 2
                                         && !tableProvider()->property("loading").toBool(),
                                 GuiSite::WaitMs);
    }
    QVERIFY(m_site->waitForFrame());
}

QMap<int, QQuickItem *> tst_MetersOnSite::rowDelegates() const
{
    QMap<int, QQuickItem *> rows;
    auto *list = m_site->item(u"metersTableList"_s);
    auto *content = list->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems()) {
        if (child->objectName() == u"metersTableRow"_s && child->isVisible())
            rows.insert(child->property("index").toInt(), child);
    }
    return rows;
}

QQuickItem *tst_MetersOnSite::rowDelegate(int row)
{
    auto *list = m_site->item(u"metersTableList"_s);
    constexpr int Center = 1;
    // Positioned again until the list has made the row and shows it: a list that lays its
    // rows out anew meanwhile (the table's answer taken in) makes its delegates again.
    QQuickItem *shown = nullptr;
    (void)QTest::qWaitFor(
            [&] {
                QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row),
                                          Q_ARG(int, Center));
                m_site->waitForFrame();
                shown = rowDelegates().value(row);
                return shown != nullptr;
            },
            GuiSite::WaitMs);
    return shown;
}

QString tst_MetersOnSite::tableText(const QString &expression)
{
    return m_site->evaluate(expression, table()).toString();
}

void tst_MetersOnSite::dayTable()
{
    // Yesterday, a whole day: a row per hour, each with a kWh shared by three phases.
    TARVIK_STEP(choosePeriod(u"day"_s, 1));
    QAbstractItemModel *model = tableModel();
    QCOMPARE(model->rowCount(), 24);
    QCOMPARE(jsToVariant(QQmlProperty::read(table(), u"model.header"_s)).toStringList(), [&] {
        QStringList sorted = m_meterUids;
        sorted.sort();
        return sorted;
    }());

    // The header band: per meter its name, its reading at the day's end, the captions.
    const QList<QQuickItem *> names = allNamed(table(), u"meterName"_s);
    QCOMPARE(names.size(), 2);
    QStringList shownNames;
    for (QQuickItem *name : names)
        shownNames.append(name->property("text").toString());
    QVERIFY(shownNames.contains(m_meterNames.value(0))
            && shownNames.contains(m_meterNames.value(1)));
    const QString day = timeRow()->property("to").toDateTime().toString(u"yyyy-MM-dd"_s);
    for (QQuickItem *reading : allNamed(table(), u"meterReading"_s))
        QVERIFY2(reading->property("text").toString().startsWith(u"Потреблено на %1: "_s.arg(day)),
                 qPrintable(reading->property("text").toString()));
    QStringList captions;
    for (QQuickItem *caption : allNamed(table(), u"columnCaption"_s))
        captions.append(caption->property("text").toString());
    QCOMPARE(captions.mid(0, 4), (QStringList{u"Фаза A\nкВт-ч"_s, u"Фаза B\nкВт-ч"_s,
                                              u"Фаза C\nкВт-ч"_s, u"Сумма\nкВт-ч"_s}));
    QCOMPARE(captions.size(), 8);
    // Every text of the band within its own box and the box within the band: a long meter
    // name wrapped in its one-line box ran out above the band.
    QQuickItem *band = m_site->item(u"metersHeaderBand"_s);
    QVERIFY(band);
    const QList<QQuickItem *> headerTexts = allNamed(table(), u"meterName"_s)
                                            + allNamed(table(), u"meterReading"_s)
                                            + allNamed(table(), u"columnCaption"_s);
    for (QQuickItem *label : headerTexts) {
        const QString text = label->property("text").toString();
        QVERIFY2(label->property("contentHeight").toDouble() <= label->height() + 0.5,
                 qPrintable(u"%1: %2 high in %3"_s.arg(text)
                                    .arg(label->property("contentHeight").toDouble())
                                    .arg(label->height())));
        QVERIFY2(label->property("contentWidth").toDouble() <= label->width() + 0.5,
                 qPrintable(text));
        const QRectF box = label->mapRectToItem(band, QRectF(0, 0, label->width(), label->height()));
        QVERIFY2(box.top() >= -0.5 && box.bottom() <= band->height() + 0.5, qPrintable(text));
    }

    // Rows "HH:00" from 00:00 to 23:00; a middle hour carries a third of a kWh per phase.
    for (int row : {0, 14, 23}) {
        QQuickItem *delegate = rowDelegate(row);
        QVERIFY2(delegate, qPrintable(QString::number(row)));
        const QList<QQuickItem *> labels = allNamed(delegate, u"timeLabel"_s);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->property("text").toString(),
                 u"%1:00"_s.arg(row, 2, 10, QChar(u'0')));
    }
    const QList<QQuickItem *> cells = allNamed(rowDelegate(14), u"meterCell"_s);
    QCOMPARE(cells.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const bool sum = i % 4 == 3;
        QCOMPARE(cells[i]->property("text").toString(), sum ? u"1"_s : u"0.333"_s);
    }

    // The footer: "Итого" and each meter's day, 24 kWh, the sum in bold.
    QCOMPARE(m_site->item(u"footerTitle"_s)->property("text").toString(), u"Итого"_s);
    const QList<QQuickItem *> footer = allNamed(table(), u"footerCell"_s);
    QCOMPARE(footer.size(), 8);
    const QVariantList totals
            = jsToVariant(QQmlProperty::read(table(), u"model.footer"_s)).toList();
    for (int i = 0; i < 8; ++i) {
        const double value
                = totals.value(i / 4)
                          .toMap()
                          .value(QStringList{u"p0"_s, u"p1"_s, u"p2"_s, u"sum"_s}.at(i % 4))
                          .toDouble();
        QCOMPARE(footer[i]->property("text").toString(),
                 QString::number(std::round(value * 1000) / 1000, 'g', 12));
        QCOMPARE(footer[i]->property("font").value<QFont>().bold(), i % 4 == 3);
        if (i % 4 == 3)
            QVERIFY2(std::abs(value - 24 * EnergyPerHour) <= 1, qPrintable(QString::number(value)));
    }
    QVERIFY(!m_site->item(u"metersTablePlaceholder"_s)->isVisible());
    QVERIFY(!m_site->screenshot(u"Meters"_s).isEmpty());
}

void tst_MetersOnSite::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addRow("three decimals, rounded") << 1.23456 << u"1.235"_s;
    QTest::addRow("a half up") << 0.0005 << u"0.001"_s;
    QTest::addRow("below half a thousandth") << 0.0004 << u"0"_s;
    QTest::addRow("no trailing zeros") << 1.5 << u"1.5"_s;
    QTest::addRow("whole") << 24.0 << u"24"_s;
}

void tst_MetersOnSite::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QCOMPARE(tableText(u"String(roundData(%1))"_s.arg(value, 0, 'g', 17)), shown);
}

void tst_MetersOnSite::footerSizesEveryCell()
{
    TARVIK_STEP(chooseWholeDay());
    QQuickItem *measure = m_site->item<QQuickItem>(u"cellWidthMeasure"_s);
    QVERIFY(measure);
    // The real footer: its largest sum rounded up.
    const QVariantList totals
            = jsToVariant(QQmlProperty::read(table(), u"model.footer"_s)).toList();
    double largest = 0;
    for (const QVariant &total : totals)
        largest = std::max(largest, total.toMap().value(u"sum"_s).toDouble());
    QCOMPARE(measure->property("text").toString(), u"%1.000"_s.arg(std::ceil(largest)));

    // Texts from footers: the largest sum rounded up; nothing positive gives 0.000.
    QCOMPARE(tableText(u"widthText([{sum: 1234.2}, {sum: 17.5}])"_s), u"1235.000"_s);
    QCOMPARE(tableText(u"widthText([{sum: 17.5}, {sum: 1234.2}])"_s), u"1235.000"_s);
    QCOMPARE(tableText(u"widthText([])"_s), u"0.000"_s);
    QCOMPARE(tableText(u"widthText([{sum: -3}, {sum: 0}])"_s), u"0.000"_s);

    // Each cell of rows, header and footer takes the width of the measured text plus 16,
    // never less than 96: a footer of 1234.2 widens them all.
    for (const QString &text : {u"0.000"_s, u"1235.000"_s, u"123456789012345.000"_s}) {
        m_site->evaluate(u"widthMeasure.text = \"%1\""_s.arg(text), table());
        QVERIFY(m_site->waitForFrame());
        const double expected = std::max(96.0, measure->implicitWidth() + 16);
        QCOMPARE(table()->property("cellWidth").toDouble(), expected);
        QList<QQuickItem *> cells = allNamed(table(), u"meterCell"_s);
        cells += allNamed(table(), u"footerCell"_s);
        cells += allNamed(table(), u"columnCaption"_s);
        QVERIFY(cells.size() > 16);
        for (QQuickItem *cell : cells)
            QCOMPARE(cell->width(), expected);
        if (text.size() > 10)
            QVERIFY(expected > 96);
    }
    m_site->evaluate(u"widthMeasure.text = widthText(model.footer)"_s, table());
}

void tst_MetersOnSite::periodRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("week: a day a row, weekday names") << u"week"_s;
    QTest::addRow("month: a day a row, dd.MM") << u"month"_s;
    QTest::addRow("year: a month a row, month names") << u"year"_s;
}

void tst_MetersOnSite::periodRows()
{
    QFETCH(QString, kind);
    // The period before the current one is whole; this year's months all have rows.
    TARVIK_STEP(choosePeriod(kind, kind == u"year"_s ? 0 : 1));
    const QDateTime from = timeRow()->property("from").toDateTime();
    const QDateTime to = timeRow()->property("to").toDateTime();
    // A year has a row for each month from the first with readings (the store's first).
    const QDate firstMonth = std::max(from.date(), m_filledFrom.date());
    const int expectedRows = kind == u"year"_s
                                     ? QDate::currentDate().month() - firstMonth.month() + 1
                                     : int(from.daysTo(to)) + 1;
    QAbstractItemModel *model = tableModel();
    QCOMPARE(model->rowCount(), expectedRows);
    const int timeRole = model->roleNames().key("time");
    const QLocale locale;
    for (int row : {0, expectedRows - 1}) {
        const QDateTime time = model->index(row, 0).data(timeRole).toDateTime();
        QString expected;
        if (kind == u"week"_s) {
            QCOMPARE(time.date(), from.date().addDays(row));
            expected = locale.standaloneDayName(time.date().dayOfWeek(), QLocale::ShortFormat);
        } else if (kind == u"month"_s) {
            QCOMPARE(time.date(), from.date().addDays(row));
            expected = time.toString(u"dd.MM"_s);
        } else {
            const int month = firstMonth.month() + row;
            QCOMPARE(time.date(), QDate(from.date().year(), month, 1));
            expected = locale.standaloneMonthName(month, QLocale::ShortFormat);
        }
        QQuickItem *delegate = rowDelegate(row);
        QVERIFY(delegate);
        QCOMPARE(allNamed(delegate, u"timeLabel"_s).value(0)->property("text").toString(),
                 expected);
    }
}

void tst_MetersOnSite::rowClickOpensGraphPage()
{
    TARVIK_STEP(choosePeriod(u"day"_s, 1));
    const QDateTime day = timeRow()->property("from").toDateTime();
    const QString second
            = jsToVariant(QQmlProperty::read(table(), u"model.header"_s)).toStringList().value(1);

    // A click on the 14:00 row in the second meter's group.
    QObject *page = nullptr;
    TARVIK_STEP(page = openGraphPage(1));
    QTRY_COMPARE(page->property("graphObject").toString(), second);

    // The hour of the clicked row, as an hour.
    auto *row2 = qobject_cast<QQuickItem *>(page->property("graphTimeRow").value<QObject *>());
    QVERIFY(row2);
    QCOMPARE(row2->property("type").toString(), u"hour"_s);
    QCOMPARE(row2->property("from").toDateTime(), day.addSecs(14 * 3600));
    QCOMPARE(row2->property("to").toDateTime(), day.addSecs(15 * 3600));
    auto *tabs = page->property("meterTabs").value<QQuickItem *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->property("count").toInt(), 2);
    QCOMPARE(tabs->property("currentIndex").toInt(), m_meterUids.indexOf(second));

    // The chart draws the hour's minutes, one line per phase, the tiles filled.
    auto *chart = page->property("chart").value<QQuickItem *>();
    QVERIFY(chart);
    auto *provider = chart->property("provider").value<QObject *>();
    auto *helper = chart->property("phaseHelper").value<QObject *>();
    const auto lineCounts = [chart] {
        QList<int> counts;
        for (const QVariant &line : jsToVariant(chart->property("lineModels")).toList())
            counts.append(line.value<QAbstractItemModel *>()->rowCount());
        return counts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!provider->property("loading").toBool()
                                     && lineCounts() == (QList<int>{60, 60, 60}),
                             GuiSite::WaitMs);
    QCOMPARE(provider->property("objects").toStringList(), QStringList{second});
    QVERIFY(!chart->property("loadingPlaceholder").value<QQuickItem *>()->isVisible());
    QCOMPARE(helper->property("fields").toStringList(),
             (QStringList{u"power_0"_s, u"power_1"_s, u"power_2"_s}));
    const QList<QQuickItem *> tiles = allNamed(chart, u"meterTileValue"_s);
    QCOMPARE(tiles.size(), 9);
    for (QQuickItem *tile : tiles)
        QVERIFY2(tile->property("text").toDouble() > 200,
                 qPrintable(tile->property("text").toString()));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"MeterGraphPage"_s).isEmpty());

    // Each quantity recomputes from the data in hand, with its own rounding and captions.
    struct Quantity
    {
        QString key;
        QString field;
        int decimals;
        QString caption;
    };
    const QList<Quantity> quantities = {
            {u"U"_s, u"voltage_"_s, 0, u"НАПРЯЖЕНИЕ ПО ФАЗЕ A"_s},
            {u"I"_s, u"amperage_"_s, 1, u"СИЛА ТОКА ПО ФАЗЕ A"_s},
            {u"C"_s, u"cosphi_"_s, 2, u"COSΦ ПО ФАЗЕ A"_s},
            {u"P"_s, u"power_"_s, 0, u"МОЩНОСТЬ ПО ФАЗЕ A"_s},
    };
    QSignalSpy requests(provider, SIGNAL(loadingChanged()));
    for (const Quantity &quantity : quantities) {
        m_site->click(m_site->item(u"parameterButton_"_s + quantity.key));
        QTRY_COMPARE(chart->property("paramType").toString(), quantity.key);
        QCOMPARE(helper->property("fields").toStringList(),
                 (QStringList{quantity.field + u"0"_s, quantity.field + u"1"_s,
                              quantity.field + u"2"_s}));
        QCOMPARE(helper->property("decimals").toInt(), quantity.decimals);
        QCOMPARE(allNamed(chart, u"meterLegendCaption"_s).value(0)->property("text").toString(),
                 quantity.caption);
        QTRY_VERIFY_WITH_TIMEOUT(lineCounts() == (QList<int>{60, 60, 60}), GuiSite::WaitMs);
        // The tiles settle on the values of the store, with at most the quantity's decimals.
        const auto tilesRounded = [&] {
            const QList<QQuickItem *> tiles = allNamed(chart, u"meterTileValue"_s);
            for (QQuickItem *tile : tiles) {
                const QString text = tile->property("text").toString();
                const qsizetype point = text.indexOf(u'.');
                if (text.toDouble() <= 200
                    || (point >= 0 && text.size() - point - 1 > quantity.decimals))
                    return false;
            }
            return tiles.size() == 9;
        };
        QTRY_VERIFY2(tilesRounded(), qPrintable(quantity.key + u": "_s
                                                + allNamed(chart, u"meterTileValue"_s)
                                                          .value(0)
                                                          ->property("text")
                                                          .toString()));
    }
    QCOMPARE(requests.size(), 0);

    // Comparison: a second chart over the hour before, both charts sharing the height.
    const double fullHeight = chart->height();
    auto *comparison = page->property("comparisonChart").value<QQuickItem *>();
    QVERIFY(!comparison->isVisible());
    m_site->click(m_site->item(u"addComparisonButton"_s));
    QTRY_VERIFY(comparison->isVisible());
    auto *comparisonProvider = comparison->property("provider").value<QObject *>();
    QTRY_VERIFY_WITH_TIMEOUT(!comparisonProvider->property("loading").toBool()
                                     && !comparison->property("loadingPlaceholder")
                                                 .value<QQuickItem *>()
                                                 ->isVisible(),
                             GuiSite::WaitMs);
    const auto comparisonLines = [comparison] {
        QList<int> counts;
        for (const QVariant &line : jsToVariant(comparison->property("lineModels")).toList())
            counts.append(line.value<QAbstractItemModel *>()->rowCount());
        return counts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(comparisonLines() == (QList<int>{60, 60, 60}), GuiSite::WaitMs);
    QCOMPARE(comparison->property("from").toDateTime(), day.addSecs(13 * 3600));
    QCOMPARE(comparison->property("to").toDateTime(), day.addSecs(14 * 3600));
    QCOMPARE(m_site->item(u"cmpLabel1"_s)->property("text").toString(),
             u"Данные от %1"_s.arg(day.addSecs(14 * 3600).toString(u"yyyy-MM-dd HH:mm"_s)));
    QCOMPARE(m_site->item(u"cmpLabel2"_s)->property("text").toString(),
             u"Данные от %1"_s.arg(day.addSecs(13 * 3600).toString(u"yyyy-MM-dd HH:mm"_s)));
    QVERIFY(chart->height() < fullHeight);
    QCOMPARE(comparison->height(), chart->height());
    // Each chart holds its legend and tiles.
    QVERIFY(chart->height() >= chart->property("detailsHeight").toDouble());
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"MeterGraphPageComparison"_s).isEmpty());

    // Narrower than 960 px: every chart at least 1024 px high, the column scrolls.
    QVERIFY(m_site->resize(QSize(900, 800)));
    QTRY_VERIFY(page->property("compact").toBool());
    QTRY_VERIFY(chart->height() >= 1024 && comparison->height() >= 1024);
    QVERIFY(m_site->item(u"meterGraphFlickable"_s)->property("interactive").toBool());
    QVERIFY(m_site->resize(GuiSite::WindowSize));
    QTRY_VERIFY(!page->property("compact").toBool());

    // The other meter's tab shows that meter.
    QQuickItem *firstTab = nullptr;
    for (QQuickItem *button : allNamed(tabs, u"meterTab"_s)) {
        if (button->property("uid").toString() != second)
            firstTab = button;
    }
    QVERIFY(firstTab);
    m_site->click(firstTab);
    QTRY_COMPARE(page->property("graphObject").toString(), firstTab->property("uid").toString());
    QTRY_COMPARE(provider->property("objects").toStringList(),
                 QStringList{firstTab->property("uid").toString()});
    QTRY_COMPARE(tabs->property("currentIndex").toInt(),
                 m_meterUids.indexOf(firstTab->property("uid").toString()));
    QTRY_VERIFY_WITH_TIMEOUT(!provider->property("loading").toBool()
                                     && lineCounts() == (QList<int>{60, 60, 60}),
                             GuiSite::WaitMs);

    // Back to the table.
    m_site->click(m_site->item(u"leftActionButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"statistics"_s,
                              GuiSite::WaitMs);
    QTRY_VERIFY(table());
}

// The comparison keeps its start when the range moves, but takes the range's length: a month
// of another length is another window, fetched anew rather than left with the old one's data.
void tst_MetersOnSite::comparisonFollowsTheRangeLength()
{
    TARVIK_STEP(choosePeriod(u"day"_s, 1));
    QObject *page = nullptr;
    TARVIK_STEP(page = openGraphPage(0));
    auto *graphRow = qobject_cast<QQuickItem *>(page->property("graphTimeRow").value<QObject *>());
    QVERIFY(graphRow);
    auto *comparison = page->property("comparisonChart").value<QQuickItem *>();
    QVERIFY(comparison);
    auto *provider = comparison->property("provider").value<QObject *>();
    auto *helper = comparison->property("phaseHelper").value<QObject *>();
    QVERIFY(provider && helper);
    const auto button = [&](const QString &name) {
        return allNamed(graphRow, name).value(0);
    };
    // The comparison holds the statistics of its own window: the last of them lie in the
    // window's last day, neither before it nor after its end.
    const auto endsInItsWindow = [&] {
        const QDateTime to = comparison->property("to").toDateTime();
        QDateTime last;
        for (const QDateTime &end : helper->property("dataEnd").value<QList<QDateTime>>()) {
            if (end.isValid() && (!last.isValid() || end > last))
                last = end;
        }
        return !provider->property("loading").toBool() && last.isValid() && last <= to
               && last > to.addDays(-1);
    };
    const auto windowText = [&] {
        QStringList ends;
        for (const QDateTime &end : helper->property("dataEnd").value<QList<QDateTime>>())
            ends.append(end.toString(Qt::ISODateWithMs));
        return u"window %1 .. %2, data ending %3"_s.arg(
                comparison->property("from").toDateTime().toString(Qt::ISODateWithMs),
                comparison->property("to").toDateTime().toString(Qt::ISODateWithMs),
                ends.join(u", "_s));
    };

    QVERIFY(button(u"monthRadioButton"_s));
    m_site->click(button(u"monthRadioButton"_s));
    QTRY_COMPARE(graphRow->property("type").toString(), u"month"_s);
    QVERIFY(button(u"addComparisonButton"_s));
    m_site->click(button(u"addComparisonButton"_s));
    QTRY_VERIFY(comparison->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(endsInItsWindow(), qPrintable(windowText()), GuiSite::WaitMs);
    const QDateTime comparisonFrom = comparison->property("from").toDateTime();

    // Back month by month until one of another length: two steps at most (July and August,
    // December and January are the only neighbours of one length).
    const auto length = [&] {
        return graphRow->property("from").toDateTime().msecsTo(
                graphRow->property("to").toDateTime());
    };
    const qint64 firstLength = length();
    for (int step = 0; step < 2 && length() == firstLength; ++step) {
        const QDateTime from = graphRow->property("from").toDateTime();
        QVERIFY(button(u"previousButton"_s));
        m_site->click(button(u"previousButton"_s));
        QTRY_COMPARE(graphRow->property("from").toDateTime(), from.addMonths(-1));
    }
    QVERIFY(length() != firstLength);
    QCOMPARE(comparison->property("from").toDateTime(), comparisonFrom);
    QCOMPARE(comparisonFrom.msecsTo(comparison->property("to").toDateTime()), length());
    QTRY_VERIFY2_WITH_TIMEOUT(endsInItsWindow(), qPrintable(windowText()), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"MeterGraphComparisonOtherLength"_s).isEmpty());

    m_site->click(m_site->item(u"leftActionButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"statistics"_s,
                              GuiSite::WaitMs);
}

QObject *tst_MetersOnSite::openExportDialog()
{
    auto *page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
    auto *bar = page ? page->property("appBar").value<QQuickItem *>() : nullptr;
    if (!bar)
        return nullptr;
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (item->isVisible() && item->inherits("QQuickAbstractButton")
            && item->property("toolTip").toString() == u"Экспорт"_s)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    QQuickItem *button = find(bar);
    if (!button)
        return nullptr;
    m_site->click(button);
    QObject *dialog = tabObject("exportDialog");
    QObject *found = nullptr;
    if (!QTest::qWaitFor(
                [&] {
                    found = dialog ? dialog->property("item").value<QObject *>() : nullptr;
                    return dialog && dialog->property("opened").toBool() && found;
                },
                GuiSite::WaitMs))
        return nullptr;
    return found;
}

QObject *tst_MetersOnSite::openGraphPage(int meter)
{
    QQuickItem *row = rowDelegate(14);
    if (!row || allNamed(row, u"meterGroup"_s).size() != 2) {
        QTest::qFail("the 14:00 row with a group per meter", __FILE__, __LINE__);
        return nullptr;
    }
    // The group is found anew at each frame, and its row brought into view again: a table's
    // answer taken in meanwhile makes the rows again.
    auto *list = m_site->item(u"metersTableList"_s);
    if (!m_site->clickWhenStill(
                [&] {
                    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 14), Q_ARG(int, 1));
                    return allNamed(rowDelegates().value(14), u"meterGroup"_s).value(meter);
                },
                [&] { return m_site->evaluate(u"nav.currentLink"_s).toString() == u"meter_graph"_s; })) {
        QTest::qFail("the 14:00 row's meter group took no click", __FILE__, __LINE__);
        return nullptr;
    }
    QObject *page = nullptr;
    if (!QTest::qWaitFor(
                [&] {
                    page = m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
                    return m_site->evaluate(u"nav.currentLink"_s).toString() == u"meter_graph"_s
                           && !m_site->evaluate(u"pageStack.busy"_s).toBool() && page;
                },
                GuiSite::WaitMs)) {
        QTest::qFail("the graph page opened", __FILE__, __LINE__);
        return nullptr;
    }
    return page;
}

QJsonObject tst_MetersOnSite::exportReadings(const QString &interval, const QString &screenshot)
{
    QObject *content = openExportDialog();
    QObject *dialog = tabObject("exportDialog");
    QObject *waitDialog = tabObject("exportWaitDialog");
    auto *periodField = content ? content->property("periodField").value<QQuickItem *>() : nullptr;
    if (!periodField || !dialog || !waitDialog || !pickInMenu(*m_site, periodField, interval)) {
        QTest::qFail("the export dialog did not take the interval", __FILE__, __LINE__);
        return {};
    }
    const QDir downloads(m_site->home() + u"/Downloads"_s);
    const QStringList before = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    m_site->click(dialog->property("positiveButton").value<QQuickItem *>());
    if (waitForSnackbar().isEmpty()
        || !QTest::qWaitFor([waitDialog] { return !waitDialog->property("visible").toBool(); },
                            GuiSite::WaitMs)) {
        QTest::qFail("the export did not end", __FILE__, __LINE__);
        return {};
    }
    m_site->waitForFrame();
    m_site->screenshot(screenshot);
    QStringList added = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    for (const QString &old : before)
        added.removeAll(old);
    if (added.size() != 1) {
        QTest::qFail(qPrintable(u"%1 new files"_s.arg(added.size())), __FILE__, __LINE__);
        return {};
    }
    return XlsxReadBack::read(downloads.filePath(added.first())).value(u"cells"_s).toObject();
}

QString tst_MetersOnSite::waitForSnackbar()
{
    QString text;
    (void)QTest::qWaitFor(
            [&] {
                text = m_site->evaluate(u"snackbar.queueTop ? snackbar.queueTop.text : \"\""_s)
                               .toString();
                return !text.isEmpty();
            },
            GuiSite::WaitMs);
    return text;
}

void tst_MetersOnSite::exportKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QList<int>>("uncheckPhases");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("columnHeaders");

    QTest::addRow("readings") << 0 << u"Показания счетчиков"_s << QList<int>{}
                              << u"Показания счетчиков"_s << QStringList{u"показания, кВт-ч"_s};
    QTest::addRow("consumption") << 1 << u"Энергопотребление за период"_s << QList<int>{}
                                 << u"Энергопотребление"_s << QStringList{u"потребление, кВт-ч"_s};
    QTest::addRow("average power of phase B")
            << 2 << u"Среднюю мощность"_s << QList<int>{0, 2, 3} << u"Средняя мощность"_s
            << QStringList{u"фаза B, кВт"_s};
}

void tst_MetersOnSite::exportKinds()
{
    QFETCH(int, type);
    QFETCH(QString, typeText);
    QFETCH(QList<int>, uncheckPhases);
    QFETCH(QString, fileName);
    QFETCH(QStringList, columnHeaders);

    TARVIK_STEP(choosePeriod(u"day"_s, 1));
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    // Every opening starts afresh: the first type, the whole interval, all boxes checked.
    auto *typeField = content->property("typeField").value<QQuickItem *>();
    auto *periodField = content->property("periodField").value<QQuickItem *>();
    QCOMPARE(typeField->property("selectedIndex").toInt(), 0);
    QCOMPARE(periodField->property("selectedIndex").toInt(), 4);
    const QList<QQuickItem *> meterBoxes = allNamed(m_site->window()->contentItem(), u"meterBox"_s);
    QCOMPARE(meterBoxes.size(), 2);
    QCOMPARE(meterBoxes[0]->property("text").toString(), m_meterNames[0]);
    for (QQuickItem *box : meterBoxes)
        QVERIFY(box->property("checked").toBool());

    if (type != 0) {
        m_site->click(typeField);
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = withText(m_site->window()->contentItem(), typeText))
                    && entry != typeField);
        m_site->click(entry);
        QTRY_COMPARE(typeField->property("selectedIndex").toInt(), type);
    }
    const QList<QQuickItem *> phaseBoxes = [&] {
        QList<QQuickItem *> boxes;
        for (int i = 0; i < 4; ++i)
            boxes.append(m_site->item(u"phaseBox_%1"_s.arg(i)));
        return boxes;
    }();
    for (QQuickItem *box : phaseBoxes)
        QTRY_COMPARE(box && box->isVisible(), type == 2);
    for (int phase : uncheckPhases) {
        m_site->click(phaseBoxes[phase]);
        QTRY_VERIFY(!phaseBoxes[phase]->property("checked").toBool());
    }

    const QDir downloads(m_site->home() + u"/Downloads"_s);
    const QStringList before = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    QObject *waitDialog = tabObject("exportWaitDialog");
    QVERIFY(waitDialog);
    QSignalSpy waitShown(waitDialog, SIGNAL(aboutToShow()));
    m_site->click(dialog->property("positiveButton").value<QQuickItem *>());

    const QString text = waitForSnackbar();
    QTRY_VERIFY(!waitDialog->property("visible").toBool());
    QCOMPARE(waitShown.size(), 1);
    QStringList added = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    for (const QString &old : before)
        added.removeAll(old);
    QCOMPARE(added.size(), 1);
    const QString path = downloads.filePath(added.first());
    QCOMPARE(text, u"Отчет по электропотреблению сохранен в '%1'"_s.arg(path));
    QVERIFY2(QRegularExpression(u"^%1_\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.xlsx$"_s.arg(fileName))
                     .match(added.first())
                     .hasMatch(),
             qPrintable(added.first()));
    if (type == 2)
        QVERIFY(!m_site->screenshot(u"MetersExport"_s).isEmpty());

    // "Открыть" hands the file to the desktop: clicked while the message still shows, before
    // the slow read of the workbook.
    const QStringList openedBefore = m_site->openedFiles();
    QQuickItem *open = nullptr;
    QTRY_VERIFY((open = withText(m_site->window()->contentItem(), u"Открыть"_s)));
    m_site->click(open);
    QTRY_COMPARE(m_site->openedFiles().size(), openedBefore.size() + 1);
    QCOMPARE(QUrl(m_site->openedFiles().last()).toLocalFile(), path);

    // The workbook: a column per meter (and per chosen phase), named as the kind says, on a
    // sheet named so too.
    const QJsonObject book = XlsxReadBack::read(path);
    QVERIFY(!book.isEmpty());
    QCOMPARE(book.value(u"sheets"_s).toArray(), QJsonArray{fileName});
    const QJsonObject cells = book.value(u"cells"_s).toObject();
    QStringList headers;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        static const QRegularExpression row2(u"^[A-Z]+2$"_s);
        if (row2.match(it.key()).hasMatch())
            headers.append(it.value().toObject().value(u"value"_s).toString());
    }
    for (const QString &name : m_meterNames) {
        for (const QString &column : columnHeaders)
            QVERIFY2(headers.contains(name + u", "_s + column), qPrintable(headers.join(u" | "_s)));
    }
    if (type == 2) {
        for (const QString &other : {u"фаза A, кВт"_s, u"фаза C, кВт"_s, u"сумма, кВт"_s}) {
            for (const QString &header : headers)
                QVERIFY2(!header.endsWith(other), qPrintable(header));
        }
    }

    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                             GuiSite::WaitMs);
}

// Today by the hour: the workbook has a row for each hour the table shows and none for the
// hours still to come; the running hour's row carries the note after the meters' columns.
void tst_MetersOnSite::todayByHourAgreesWithTable()
{
    // By way of another period, so that today's table is asked for afresh; then forward to
    // today from a day an earlier case left.
    TARVIK_STEP(choosePeriod(u"week"_s));
    TARVIK_STEP(choosePeriod(u"day"_s));
    for (int step = 0; step < 60 && timeRow()->property("from").toDateTime().date()
                                            < QDate::currentDate(); ++step) {
        const QDateTime from = timeRow()->property("from").toDateTime();
        QSignalSpy loading(tableProvider(), SIGNAL(loadingChanged()));
        m_site->click(m_site->item(u"nextButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(timeRow()->property("from").toDateTime() > from, GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 2
                                         && !tableProvider()->property("loading").toBool(),
                                 GuiSite::WaitMs);
    }
    QCOMPARE(timeRow()->property("from").toDateTime().date(), QDate::currentDate());
    TARVIK_STEP(waitForTable());
    QAbstractItemModel *model = tableModel();
    QList<QDateTime> tableHours;
    for (int row = 0; row < model->rowCount(); ++row)
        tableHours.append(model->index(row, 0).data(Qt::UserRole + 1).toDateTime());
    const QDateTime hourStart(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0));
    QVERIFY(!tableHours.isEmpty());
    QVERIFY2(tableHours.last() >= hourStart.addSecs(-3600) && tableHours.last() <= hourStart,
             qPrintable(tableHours.last().toString(Qt::ISODate)));

    const QJsonObject cells = exportReadings(u"1 час"_s, u"MetersTableToday"_s);
    QVERIFY(!cells.isEmpty());
    const QDateTime exportedBy = QDateTime::currentDateTime();

    // Rows 3 on: the hours up to the running one, which the table shows too.
    QList<QDateTime> fileHours;
    for (int row = 3; cells.contains(u"A%1"_s.arg(row)); ++row)
        fileHours.append(QDateTime::fromString(cells[u"A%1"_s.arg(row)][u"value"].toString(),
                                               Qt::ISODate));
    QVERIFY(!fileHours.isEmpty());
    QVERIFY2(fileHours.last() <= exportedBy,
             qPrintable(fileHours.last().toString(Qt::ISODate)));
    QCOMPARE(fileHours.first(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    for (const QDateTime &hour : std::as_const(fileHours))
        QVERIFY2(tableHours.contains(hour) || hour == fileHours.last(),
                 qPrintable(hour.toString(Qt::ISODate)));
    for (const QDateTime &hour : std::as_const(tableHours))
        QVERIFY2(fileHours.contains(hour), qPrintable(hour.toString(Qt::ISODate)));
    const int lastRow = 2 + int(fileHours.size());
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        static const QRegularExpression address(u"^[A-Z]+(\\d+)$"_s);
        QVERIFY2(address.match(it.key()).captured(1).toInt() <= lastRow, qPrintable(it.key()));
    }
    // Time, a column per meter, then the note in the running hour's row alone.
    QCOMPARE(cells[u"D2"][u"value"].toString(), u"Примечание"_s);
    QVERIFY2(cells[u"D%1"_s.arg(lastRow)][u"value"].toString().startsWith(
                     u"Период ещё не закончился: значение на "_s),
             qPrintable(cells[u"D%1"_s.arg(lastRow)][u"value"].toString()));
    QVERIFY(!cells.contains(u"D%1"_s.arg(lastRow - 1)));
    // Every hour of the hourly history has its own reading; an hour after it (the running
    // one, whose hourly row is not written yet) reads "no data" rather than the hour before's
    // reading again.
    for (int row = 3; row <= lastRow; ++row) {
        const bool seeded = fileHours.at(row - 3) < m_hourlyEnd;
        for (const QString &column : {u"B"_s, u"C"_s}) {
            const QJsonObject cell = cells[column + QString::number(row)].toObject();
            if (seeded)
                QVERIFY2(cell[u"kind"].toString() == u"n"_s, qPrintable(column + QString::number(row)));
            else // The running site may have written this hour's reading itself meanwhile.
                QVERIFY2(cell[u"kind"].toString() == u"n"_s
                                 || cell[u"value"].toString() == u"Нет данных"_s,
                         qPrintable(column + QString::number(row)));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                             GuiSite::WaitMs);
}

// The month in which the seeded history begins: its days before that have no samples, and
// the table marks them as the workbook does ("Нет данных"), not as nothing consumed.
void tst_MetersOnSite::daysWithoutDataAgree()
{
    const QDate first = m_filledFrom.date();
    if (first.day() == 1)
        QSKIP("the history begins on the first of its month: no day of it lacks data");
    const QDate today = QDate::currentDate();
    const int back = (today.year() * 12 + today.month()) - (first.year() * 12 + first.month());
    TARVIK_STEP(choosePeriod(u"month"_s, back));
    QCOMPARE(timeRow()->property("from").toDateTime().date(), QDate(first.year(), first.month(), 1));
    TARVIK_STEP(waitForTable());
    QAbstractItemModel *model = tableModel();
    QVERIFY(model->rowCount() >= first.day());
    for (int row = 0; row < first.day(); ++row) {
        const bool empty = row < first.day() - 1;
        const QVariantList values = model->index(row, 0).data(Qt::UserRole + 2).toList();
        QCOMPARE(values.size(), 2);
        for (const QVariant &value : values)
            QCOMPARE(value.toMap().value(u"hasData"_s).toBool(), !empty);
    }
    // On the screen: a dash in every cell of an empty day, numbers from the first day on.
    for (const int row : {0, first.day() - 2, first.day() - 1}) {
        const bool empty = row < first.day() - 1;
        QQuickItem *delegate = rowDelegate(row);
        QVERIFY2(delegate, qPrintable(QString::number(row)));
        const QList<QQuickItem *> cells = allNamed(delegate, u"meterCell"_s);
        QCOMPARE(cells.size(), 8);
        for (QQuickItem *cell : cells)
            QVERIFY2((cell->property("text").toString() == u"—"_s) == empty,
                     qPrintable(u"row %1: %2"_s.arg(row).arg(cell->property("text").toString())));
    }

    // The workbook by days: "Нет данных" for the same days, readings from the first one on.
    const QJsonObject cells = exportReadings(u"1 день"_s, u"MetersTableEmptyDays"_s);
    QVERIFY(!cells.isEmpty());
    for (int day = 1; day <= first.day(); ++day) {
        const int row = 2 + day;
        QCOMPARE(cells[u"A%1"_s.arg(row)][u"value"].toString(),
                 QDate(first.year(), first.month(), day).startOfDay().toString(Qt::ISODate));
        for (const QString &column : {u"B"_s, u"C"_s}) {
            const QJsonObject cell = cells[column + QString::number(row)].toObject();
            if (day < first.day())
                QCOMPARE(cell[u"value"].toString(), u"Нет данных"_s);
            else
                QCOMPARE(cell[u"kind"].toString(), u"n"_s);
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                             GuiSite::WaitMs);
}

void tst_MetersOnSite::runningPeriodReadingIsOfToday_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("week") << u"week"_s;
    QTest::addRow("month") << u"month"_s;
    QTest::addRow("year") << u"year"_s;
}

// The header's reading of a period still running is the latest there is: it is dated today,
// not at the period's end still to come.
void tst_MetersOnSite::runningPeriodReadingIsOfToday()
{
    QFETCH(QString, kind);
    TARVIK_STEP(choosePeriod(kind));
    for (int step = 0; step < 60 && timeRow()->property("to").toDateTime().date()
                                            < QDate::currentDate(); ++step) {
        const QDateTime to = timeRow()->property("to").toDateTime();
        m_site->click(m_site->item(u"nextButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(timeRow()->property("to").toDateTime() > to, GuiSite::WaitMs);
    }
    TARVIK_STEP(waitForTable());
    const QDate to = timeRow()->property("to").toDateTime().date();
    QVERIFY2(timeRow()->property("from").toDateTime().date() <= QDate::currentDate()
                     && to >= QDate::currentDate(),
             qPrintable(to.toString(Qt::ISODate)));
    const QList<QQuickItem *> readings = allNamed(table(), u"meterReading"_s);
    QCOMPARE(readings.size(), 2);
    const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    for (QQuickItem *reading : readings)
        QVERIFY2(reading->property("text").toString().startsWith(u"Потреблено на %1: "_s.arg(today)),
                 qPrintable(reading->property("text").toString()));
}

// No meter chosen is nothing to export: the export button stays off until a meter is ticked
// again, and no file is asked for, rather than one that then fails.
void tst_MetersOnSite::exportWithoutMetersIsNotOffered()
{
    TARVIK_STEP(chooseWholeDay());
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    // Closed however the case ends: the site's clicks stop once it has failed.
    auto close = qScopeGuard([dialog] { QMetaObject::invokeMethod(dialog, "close"); });
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(exportButton);
    QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), GuiSite::WaitMs);
    const QList<QQuickItem *> boxes = allNamed(m_site->window()->contentItem(), u"meterBox"_s);
    QVERIFY(!boxes.isEmpty());
    for (QQuickItem *box : boxes) {
        m_site->click(box);
        QTRY_VERIFY(!box->property("checked").toBool());
    }
    QTRY_VERIFY(!exportButton->isEnabled());
    QVERIFY(!m_site->screenshot(u"MetersExportNoMeterChosen"_s).isEmpty());
    const QDir downloads(m_site->home() + u"/Downloads"_s);
    const qsizetype files = downloads.entryList({u"*.xlsx"_s}, QDir::Files).size();
    QObject *waitDialog = tabObject("exportWaitDialog");
    m_site->click(exportButton);
    QTest::qWait(300);
    QVERIFY(!waitDialog->property("visible").toBool());
    QVERIFY(dialog->property("visible").toBool());
    QCOMPARE(m_site->evaluate(u"snackbar.queueTop.text"_s).toString(), QString());
    // The last one ticked again, the export is there.
    m_site->click(boxes.last());
    QTRY_VERIFY(exportButton->isEnabled());
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(downloads.entryList({u"*.xlsx"_s}, QDir::Files).size(), files);
}

// Limited to a zone without meters, the operator's export lists none, says so, and offers
// nothing to export.
void tst_MetersOnSite::guardWithoutMetersHasNothingToExport()
{
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QSet<QUuid> meterZones;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        if (m_meterUids.contains(item.descriptor.uid.toString(QUuid::WithBraces)))
            meterZones.insert(item.descriptor.zoneUid);
    }
    const Model::Zone *bare = nullptr;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (!meterZones.contains(zone.uid))
            bare = &zone;
    }
    QVERIFY2(bare, "the demonstration site has a zone without meters");
    const QSet<QUuid> whitelist{bare->partUid, bare->uid};

    auto lift = qScopeGuard([this] { QVERIFY(m_site->loginAsAdmin()); });
    QVERIFY(m_site->loginAsGuard(whitelist));
    QTRY_VERIFY_WITH_TIMEOUT(table(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tableModel()->property("filter").toStringList(), QStringList(),
                              GuiSite::WaitMs);
    TARVIK_STEP(chooseWholeDay());
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    auto close = qScopeGuard([dialog = QPointer<QObject>(dialog)] {
        if (dialog)
            QMetaObject::invokeMethod(dialog, "close");
    });
    QVERIFY(allNamed(m_site->window()->contentItem(), u"meterBox"_s).isEmpty());
    QQuickItem *none = nullptr;
    QTRY_VERIFY((none = withText(m_site->window()->contentItem(), u"В системе нет счетчиков"_s)));
    QVERIFY(none->isVisible());
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!m_site->screenshot(u"MetersExportGuardWithoutMeters"_s).isEmpty());
    m_site->click(exportButton);
    QTest::qWait(300);
    QVERIFY(!tabObject("exportWaitDialog")->property("visible").toBool());
    QCOMPARE(m_site->evaluate(u"snackbar.queueTop.text"_s).toString(), QString());
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    close.dismiss();

    lift.dismiss();
    QVERIFY(m_site->loginAsAdmin());
    QTRY_COMPARE_WITH_TIMEOUT(tableModel()->property("filter").toStringList().size(), 2,
                              GuiSite::WaitMs);
}

// A date typed in another form than yyyy-MM-dd is the field's error: it stays as typed, the
// period keeps its last date and nothing can be exported until the date is mended.
void tst_MetersOnSite::exportRefusesAWrongDate()
{
    TARVIK_STEP(chooseWholeDay());
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    auto *from = content->property("fromField").value<QQuickItem *>();
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(from && exportButton);
    QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), GuiSite::WaitMs);
    QCOMPARE(from->property("hasError").toBool(), false);
    const QDateTime before = from->property("selectedDate").toDateTime();

    m_site->click(from);
    QTRY_VERIFY_WITH_TIMEOUT(from->property("textInput").value<QQuickItem *>()->hasActiveFocus(),
                             GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(u"24-05-17"_s);
    m_site->pressKey(Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(from->property("hasError").toBool(), GuiSite::WaitMs);
    QCOMPARE(from->property("text").toString(), u"24-05-17"_s);
    QCOMPARE(from->property("selectedDate").toDateTime(), before);
    QVERIFY(!exportButton->isEnabled());
    QVERIFY(!m_site->screenshot(u"MetersExportWrongDate"_s).isEmpty());

    m_site->click(from);
    QTRY_VERIFY_WITH_TIMEOUT(from->property("textInput").value<QQuickItem *>()->hasActiveFocus(),
                             GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(u"20240517"_s);
    QTRY_COMPARE_WITH_TIMEOUT(from->property("text").toString(), u"2024-05-17"_s, GuiSite::WaitMs);
    QVERIFY(!from->property("hasError").toBool());
    QCOMPARE(from->property("selectedDate").toDateTime().date(), QDate(2024, 5, 17));
    QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), GuiSite::WaitMs);
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
}

void tst_MetersOnSite::exportRefusesFromAfterTo_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("refused");
    // `days` from the day the other field holds.
    QTest::addRow("from the day after to") << u"fromField"_s << 1 << true;
    QTest::addRow("to the day before from") << u"toField"_s << -1 << true;
    QTest::addRow("from on the day of to") << u"fromField"_s << 0 << false;
    QTest::addRow("to a day after from") << u"toField"_s << 1 << false;
}

// A period whose first day comes after its last is refused at the fields, each saying what is
// wrong, and nothing can be asked of the server; a period of one day or more exports.
void tst_MetersOnSite::exportRefusesFromAfterTo()
{
    QFETCH(QString, field);
    QFETCH(int, days);
    QFETCH(bool, refused);

    TARVIK_STEP(chooseWholeDay());
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    // Closed afterwards however the case ended: the site's clicks stop once it has failed.
    const auto closeDialog = qScopeGuard([dialog] {
        QMetaObject::invokeMethod(dialog, "close");
        (void)QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs);
    });
    auto *typed = content->property(field.toLatin1()).value<QQuickItem *>();
    auto *other = content->property(field == u"fromField"_s ? "toField" : "fromField").value<QQuickItem *>();
    auto *exportButton = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(typed && other && exportButton);
    QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), GuiSite::WaitMs);
    const QDate day = other->property("selectedDate").toDateTime().date().addDays(days);
    QVERIFY(typeInto(*m_site, typed, day.toString(u"yyyy-MM-dd"_s)));
    m_site->pressKey(Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(typed->property("selectedDate").toDateTime().date(), day, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(exportButton->isEnabled(), !refused, GuiSite::WaitMs);
    // Both fields say what is wrong with the pair, each from its side.
    QCOMPARE(typed->property("hasError").toBool(), refused);
    QCOMPARE(other->property("hasError").toBool(), refused);
    if (refused) {
        QQuickItem *from = field == u"fromField"_s ? typed : other;
        QQuickItem *to = field == u"fromField"_s ? other : typed;
        QCOMPARE(from->property("errorText").toString(), u"Начало периода позже его конца"_s);
        QCOMPARE(to->property("errorText").toString(), u"Конец периода раньше его начала"_s);
        if (field == u"fromField"_s) {
            // Once the message of an earlier case has gone from over the dialog.
            QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                                     GuiSite::WaitMs);
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(u"MetersExportFromAfterTo"_s).isEmpty());
        }
        // Mended at the other field: the period is whole again.
        QVERIFY(typeInto(*m_site, other, day.toString(u"yyyy-MM-dd"_s)));
        m_site->pressKey(Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(exportButton->isEnabled(), GuiSite::WaitMs);
        QVERIFY(!typed->property("hasError").toBool());
        QVERIFY(!other->property("hasError").toBool());
    }
}

// Before main, so that Qt and the server read the moved clock from their start.
[[maybe_unused]] static const bool movedAwayFromMidnight = TarvikTest::moveLocalTimeAwayFromMidnight();

// An operator limited to the first meter's zone and plan part: the table asks for that
// meter alone, the export dialog offers it alone and the workbook has its columns only.
void tst_MetersOnSite::guardListsAndExportsOnlyItsMeters()
{
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QHash<QString, QUuid> zoneOf;
    for (const DevicesListModelBase::Item &item : devices.devices())
        zoneOf.insert(item.descriptor.uid.toString(QUuid::WithBraces), item.descriptor.zoneUid);
    const QUuid zone = zoneOf.value(m_meterUids[0]);
    QVERIFY(!zone.isNull());
    QVERIFY2(zoneOf.value(m_meterUids[1]) != zone, "the site's meters are in two zones");
    const std::vector<Model::Zone> &zones = m_site->communicator().cache().zones();
    const auto found = std::find_if(zones.cbegin(), zones.cend(),
                                    [&zone](const Model::Zone &z) { return z.uid == zone; });
    QVERIFY(found != zones.cend());

    auto lift = qScopeGuard([this] { QVERIFY(m_site->loginAsAdmin()); });
    QVERIFY(m_site->loginAsGuard({found->partUid, zone}));
    QTRY_VERIFY_WITH_TIMEOUT(table(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(tableModel()->property("filter").toStringList(),
                              QStringList{m_meterUids[0]}, GuiSite::WaitMs);
    TARVIK_STEP(chooseWholeDay());
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    const QList<QQuickItem *> meterBoxes = allNamed(m_site->window()->contentItem(), u"meterBox"_s);
    QCOMPARE(meterBoxes.size(), 1);
    QCOMPARE(meterBoxes[0]->property("text").toString(), m_meterNames[0]);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!m_site->screenshot(u"MetersExportGuard"_s).isEmpty());

    const QDir downloads(m_site->home() + u"/Downloads"_s);
    const QStringList before = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    m_site->click(dialog->property("positiveButton").value<QQuickItem *>());
    QVERIFY(waitForSnackbar().startsWith(u"Отчет по электропотреблению сохранен"_s));
    QStringList added = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    for (const QString &old : before)
        added.removeAll(old);
    QCOMPARE(added.size(), 1);
    const QJsonObject cells
            = XlsxReadBack::read(downloads.filePath(added.first())).value(u"cells"_s).toObject();
    QStringList headers;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        static const QRegularExpression row2(u"^[A-Z]+2$"_s);
        if (row2.match(it.key()).hasMatch())
            headers.append(it.value().toObject().value(u"value"_s).toString());
    }
    QVERIFY2(std::any_of(headers.cbegin(), headers.cend(),
                         [this](const QString &h) { return h.startsWith(m_meterNames[0] + u", "_s); }),
             qPrintable(headers.join(u" | "_s)));
    for (const QString &header : headers)
        QVERIFY2(!header.startsWith(m_meterNames[1] + u", "_s), qPrintable(header));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                             GuiSite::WaitMs);

    lift.dismiss();
    QVERIFY(m_site->loginAsAdmin());
    QTRY_COMPARE_WITH_TIMEOUT(tableModel()->property("filter").toStringList().size(), 2,
                              GuiSite::WaitMs);
}

// With the phase boxes shown the dialog is taller than the window: its period list opens
// wholly inside the window, a click on "1 час" picks it and nothing under the list, and the
// workbook has a column for each phase the dialog shows ticked.
void tst_MetersOnSite::periodListFitsAndKeepsEveryPhase()
{
    TARVIK_STEP(chooseWholeDay());
    QObject *content = openExportDialog();
    QVERIFY(content);
    QObject *dialog = tabObject("exportDialog");
    auto *typeField = content->property("typeField").value<QQuickItem *>();
    auto *periodField = content->property("periodField").value<QQuickItem *>();
    m_site->click(typeField);
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = withText(m_site->window()->contentItem(), u"Среднюю мощность"_s))
                && entry != typeField);
    m_site->click(entry);
    QTRY_COMPARE(typeField->property("selectedIndex").toInt(), 2);
    QList<QQuickItem *> phaseBoxes;
    for (int i = 0; i < 4; ++i)
        phaseBoxes.append(m_site->item(u"phaseBox_%1"_s.arg(i)));
    for (QQuickItem *box : phaseBoxes)
        QTRY_VERIFY(box && box->isVisible() && box->property("checked").toBool());

    QObject *popup = periodField->property("popup").value<QObject *>();
    QVERIFY(popup);
    QVERIFY(m_site->click(periodField));
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QQuickItem *hour = nullptr;
    QTRY_VERIFY((hour = withText(m_site->window()->contentItem(), u"1 час"_s)) && hour != periodField);
    const QRectF shown = hour->mapRectToScene(QRectF(0, 0, hour->width(), hour->height()));
    QVERIFY(!m_site->screenshot(u"MetersExportPeriodList"_s).isEmpty());
    QVERIFY2(shown.top() >= 0 && shown.bottom() <= m_site->window()->height(),
             qPrintable(u"\"1 час\" at %1..%2 of a window %3 high"_s.arg(shown.top())
                                .arg(shown.bottom()).arg(m_site->window()->height())));
    QVERIFY(m_site->click(hour));
    QTRY_COMPARE_WITH_TIMEOUT(periodField->property("selectedIndex").toInt(), 0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
    for (QQuickItem *box : phaseBoxes)
        QVERIFY2(box->property("checked").toBool(), qPrintable(box->objectName()));
    // One naming: the file is to name each phase as the dialog's box does, as the table does.
    QStringList phases;
    for (QQuickItem *box : phaseBoxes.mid(0, 3)) {
        const QString text = box->property("text").toString();
        phases.append(text.left(1).toLower() + text.mid(1) + u", кВт"_s);
    }
    QCOMPARE(phases, (QStringList{u"фаза A, кВт"_s, u"фаза B, кВт"_s, u"фаза C, кВт"_s}));
    phases.append(u"сумма, кВт"_s);

    const QDir downloads(m_site->home() + u"/Downloads"_s);
    const QStringList before = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    m_site->click(dialog->property("positiveButton").value<QQuickItem *>());
    QVERIFY(waitForSnackbar().startsWith(u"Отчет по электропотреблению сохранен"_s));
    QStringList added = downloads.entryList({u"*.xlsx"_s}, QDir::Files);
    for (const QString &old : before)
        added.removeAll(old);
    QCOMPARE(added.size(), 1);
    const QJsonObject cells
            = XlsxReadBack::read(downloads.filePath(added.first())).value(u"cells"_s).toObject();
    QStringList headers;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        static const QRegularExpression row2(u"^[A-Z]+2$"_s);
        if (row2.match(it.key()).hasMatch())
            headers.append(it.value().toObject().value(u"value"_s).toString());
    }
    for (const QString &name : m_meterNames) {
        for (const QString &phase : std::as_const(phases))
            QVERIFY2(headers.contains(name + u", "_s + phase), qPrintable(headers.join(u" | "_s)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"snackbar.queueTop.text"_s).toString().isEmpty(),
                             GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN(tst_MetersOnSite)
#include "tst_metersonsite.moc"
