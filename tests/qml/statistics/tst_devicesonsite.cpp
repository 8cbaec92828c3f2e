// The device charts tab in a window of the client on the demonstration site, whose statistics
// store holds two days of minute rows of a zone's lamps and of a meter, written before its
// server started: the zone's charts, a search over names, the comparison switched on and off
// from the time row.
#include "guisite.h"
#include "statisticsfiller.h"

#include "models/statistics/devicestatisticsprovidermodel.h"

#include <QAbstractItemModelTester>
#include <QJSValue>
#include <QQmlListReference>
#include <QQmlProperty>

using namespace Qt::StringLiterals;

class tst_DevicesOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoneChartsShowTheStore();
    void search();
    void comparison();

private:
    QQuickItem *tab() const { return m_site->item(u"devicesTab"_s); }
    QQuickItem *list() const { return m_site->item(u"chartsList"_s); }
    int listed() const { return QQmlProperty::read(list(), u"count"_s).toInt(); }
    // The row roles a chart shows.
    static QObject *rowOf(QQuickItem *chart)
    {
        const QVariant model = chart->property("model");
        return model.canConvert<QJSValue>() && model.value<QJSValue>().isQObject()
                ? model.value<QJSValue>().toQObject()
                : model.value<QObject *>();
    }
    static int seriesCount(QQuickItem *chart)
    {
        return QQmlListReference(chart, "valueSources").count();
    }
    // The chart delegates in list order.
    QList<QQuickItem *> charts() const;
    void search(const QString &text);

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QUuid m_zone;
    QString m_zoneName;
    QString m_lampType;
    QDateTime m_filledFrom;
};

QList<QQuickItem *> tst_DevicesOnSite::charts() const
{
    QList<QQuickItem *> result;
    auto *content = list()->property("contentItem").value<QQuickItem *>();
    for (QQuickItem *child : content->childItems()) {
        if (child->objectName() == u"devicesChart"_s && child->isVisible())
            result.append(child);
    }
    std::sort(result.begin(), result.end(),
              [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
    return result;
}

void tst_DevicesOnSite::search(const QString &text)
{
    QQuickItem *field = m_site->item(u"filterField"_s);
    QVERIFY(field);
    m_site->click(field);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->pressKey(Qt::Key_Backspace);
    m_site->typeText(text);
    QTRY_COMPARE(field->property("text").toString(), text);
}

void tst_DevicesOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());

    // The zone of the site's first lamp, and its first meter.
    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QTRY_VERIFY_WITH_TIMEOUT(devices.rowCount() > 0 && !devices.deviceTypes().isEmpty(),
                             GuiSite::WaitMs);
    QUuid meter;
    QString meterType;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const QString url = item.descriptor.url.toString();
        if (m_zone.isNull() && url.contains(u"Lamp"_s) && !item.descriptor.zoneUid.isNull()) {
            m_zone = item.descriptor.zoneUid;
            m_lampType = url;
        }
        if (meter.isNull()
            && devices.deviceTypes().value(item.descriptor.url).commonType
                    == u"polling_rs_electric_meter"_s) {
            meter = item.descriptor.uid;
            meterType = url;
        }
    }
    QVERIFY2(!m_zone.isNull(), "the demonstration site has no lamp in a zone");
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.uid == m_zone)
            m_zoneName = zone.name;
    }
    QVERIFY(!m_zoneName.isEmpty());

    // Yesterday and today, every minute.
    m_filledFrom = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
    std::vector<StatisticsFiller::Owner> owners{
            StatisticsFiller::lampZone(m_zone, m_lampType, m_zoneName)};
    if (!meter.isNull())
        owners.push_back(StatisticsFiller::meter(meter, meterType));
    QVERIFY(m_site->seedBeforeStart([&](const QString &folder) {
        return StatisticsFiller::fill(folder, owners, m_filledFrom, 2 * 24 * 60);
    }));

    DeviceStatisticsProviderModel *rows = &m_site->shell().models()->deviceStatistics;
    m_tester = std::make_unique<QAbstractItemModelTester>(
            rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/DevicesSite.qml"_s)));
    QVERIFY(tab());
}

void tst_DevicesOnSite::zoneChartsShowTheStore()
{
    // The tab starts at the first zone in sort order.
    QQuickItem *picker = m_site->item(u"zonePicker"_s);
    QVERIFY(picker);
    QTRY_VERIFY(picker->isVisible());
    auto *zones = picker->property("model").value<QAbstractItemModel *>();
    QVERIFY(zones);
    QTRY_VERIFY(zones->rowCount() > 0);
    QTRY_COMPARE(tab()->property("zoneUid").toString(),
                 zones->data(zones->index(0, 0), zones->roleNames().key("uid")).toString());
    // The lamps' zone, chosen through the picker's own selection.
    QVERIFY(picker->setProperty("selector", m_zone.toString()));
    QTRY_COMPARE(tab()->property("zoneUid").toString(), m_zone.toString());

    // The zone's lamps: one power chart, then their savings, filled from the store.
    QTRY_VERIFY_WITH_TIMEOUT(listed() >= 2, GuiSite::WaitMs);
    QList<QQuickItem *> shown;
    int power = -1;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        shown = charts();
        power = -1;
        for (int i = 0; i < shown.size(); ++i) {
            QObject *model = rowOf(shown[i]);
            if (model && model->property("deviceUid").toString() == m_zone.toString()
                && model->property("deviceType").toString() == m_lampType
                && model->property("loaded").toBool())
                return (power = i) >= 0;
        }
        return false;
    }()), GuiSite::WaitMs);
    QVERIFY(power + 1 < shown.size());
    QObject *powerRow = rowOf(shown[power]);
    QObject *savingsRow = rowOf(shown[power + 1]);
    QCOMPARE(savingsRow->property("fieldName").toString(), u"Степень экономии, %"_s);
    QTRY_VERIFY_WITH_TIMEOUT(savingsRow->property("loaded").toBool(), GuiSite::WaitMs);

    // Today's minutes as the filler wrote them at the server.
    const QVariantList points = powerRow->property("points").toList();
    QCOMPARE(points.size(), 24 * 60);
    const qint64 today = 24 * 60;
    for (int minute = 0; minute < points.size(); minute += 97)
        QCOMPARE(points[minute].toDouble(), double(StatisticsFiller::lampPowerAt(today + minute)));
    QCOMPARE(powerRow->property("maxValue").toDouble(), 110.0);

    // The chart draws them: no busy indicator, no placeholder, the value axis up to 110.
    QQuickItem *chart = shown[power];
    QVERIFY(!chart->property("busyIndicator").value<QQuickItem *>()->isVisible());
    QVERIFY(!chart->property("placeholder").value<QQuickItem *>()->isVisible());
    QCOMPARE(chart->property("yRange").value<QObject *>()->property("to").toDouble(), 110.0);
    QCOMPARE(seriesCount(chart), 1);
    QVERIFY(!m_site->screenshot(u"Devices"_s).isEmpty());
}

void tst_DevicesOnSite::search()
{
    auto *placeholder = m_site->item(u"chartsPlaceholder"_s);
    QVERIFY(placeholder);
    const int all = listed();
    QVERIFY(all >= 2);

    // A field name in any case: only the savings rows stay.
    search(u"ЭКОНОМИИ"_s);
    QTRY_VERIFY(listed() >= 1 && listed() < all);
    for (QQuickItem *chart : charts()) {
        QObject *model = rowOf(chart);
        QCOMPARE(model->property("fieldName").toString(), u"Степень экономии, %"_s);
    }
    // Literal: a pattern character matches only itself.
    search(u"Степень.экономии"_s);
    QTRY_COMPARE(listed(), 0);
    QVERIFY(placeholder->isVisible());
    QCOMPARE(placeholder->property("text").toString(),
             u"В зоне нет устройств, удовлетворяющих критерий поиска"_s);

    // One chart fills the list less 12 px, but never under 400.
    search(u"Статистика зоны"_s);
    QTRY_VERIFY(listed() >= 1);
    search(u"экономии"_s);
    QTRY_VERIFY(listed() >= 1);
    if (listed() == 1) {
        const qreal height = list()->height();
        QTRY_COMPARE(charts().value(0)->height(), std::max(height - 12, 400.0));
    }

    search(QString());
    QTRY_COMPARE(listed(), all);
    QVERIFY(!placeholder->isVisible());
}

void tst_DevicesOnSite::comparison()
{
    QQuickItem *add = m_site->item(u"addComparisonButton"_s);
    QVERIFY(add);
    m_site->click(add);
    QObject *timeRow = m_site->item(u"timeRow"_s);
    const QDateTime from = timeRow->property("comparisonFrom").toDateTime();
    const QString legend = u"Данные от "_s + from.toString(u"yyyy-MM-dd HH:mm"_s);
    QTRY_VERIFY(!charts().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (QQuickItem *chart : charts()) {
            auto *entry = chart->findChild<QQuickItem *>(u"comparisonLegend"_s);
            if (!entry || !entry->isVisible() || entry->property("text").toString() != legend)
                return false;
        }
        return true;
    }()), GuiSite::WaitMs);
    // The lamps' comparison (yesterday, also in the store) drawn as a second series.
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        for (QQuickItem *chart : charts()) {
            QObject *model = rowOf(chart);
            if (model->property("deviceUid").toString() == m_zone.toString()
                && model->property("loaded").toBool()
                && model->property("comparisonPoints").toList().size() == 24 * 60)
                return seriesCount(chart) == 2;
        }
        return false;
    }()), GuiSite::WaitMs);
    QVERIFY(!m_site->screenshot(u"DevicesComparison"_s).isEmpty());

    QQuickItem *remove = m_site->item(u"removeComparisonButton"_s);
    QVERIFY(remove);
    m_site->click(remove);
    QTRY_VERIFY(([&] {
        for (QQuickItem *chart : charts()) {
            if (chart->findChild<QQuickItem *>(u"comparisonLegend"_s)->isVisible()
                || seriesCount(chart) > 1)
                return false;
        }
        return true;
    }()));
}

TARVIK_GUI_TEST_MAIN(tst_DevicesOnSite)

#include "tst_devicesonsite.moc"
