// Drawing a device-year at hourly steps (8,784 points, a leap year) in three series with the
// charts module's LineChart, from handing it the values until the frame that shows them is
// rendered: Qt Charts has drawn the series into its image (or, where the scene graph runs on
// OpenGL, holds them as OpenGL series, which the frame draws), and the window is grabbed, which
// renders a frame and reads it back. Beside it, in the same run and at the same size,
// QPainter::drawPolyline of the same three point lists into an image, antialiased: the least
// any drawing of them costs. Also printed: a grab of an unchanged frame (the read-back alone)
// and the core count. The goal: the chart takes at most 10 times the polylines.
//
// Then a meter's year: the demonstration site (GuiSite: the client as the program runs it,
// under Xvfb with Mesa) with an hourly row of both its electricity meters for every hour of
// 2024 (8,784) written into its statistics store before its server starts; `MetersChart` in
// a 1280 × 800 window of the client over 2024 as a year, from `refresh()` until its helper's
// `plotFinished`, the three phase lines drawn with all their points, drawn by Qt Charts (into
// its image, or as OpenGL series) and the frame rendered (grabbed). Beside it, in the same run, the
// same statistics request (period, meter, resolution) sent through the client's communicator and
// decoded alone, until its result is there. The goal: the chart takes at most 2 times the bare
// request.
//
// Run under xvfb-run -a -s "-screen 0 1920x1080x24": bench_charts [repetitions, 15] [case: "line"
// or "meter", both by default]. Each figure is the median of the repetitions (the meter year
// uses a third of them, at least 3).
#include "benchtiming.h"
#include "guisite.h"
#include "statisticsfiller.h"

#include "models/statistics/statisticsrequest.h"

#include <QAbstractSeries>
#include <QApplication>
#include <QChart>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int points = 8784;
constexpr int seriesCount = 3;
constexpr QSize size(1200, 400);

QVariantList series(int which, int round)
{
    QVariantList values;
    values.reserve(points);
    for (int i = 0; i < points; ++i)
        values.append(50 + 40 * std::sin((i + round * 7) / (24.0 + which * 5)) + (i * 13 % 17));
    return values;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Calls back at the chart's draws, at its result's arrival and at its helper's end of
// plotting, on the spot.
class DrawWatch : public QObject
{
    Q_OBJECT

public:
    explicit DrawWatch(std::function<void()> onDrawn)
        : onDrawn(std::move(onDrawn))
    { }

    std::function<void()> onDrawn;
    std::function<void()> onFinished;
    std::function<void()> onReceived;

public slots:
    void drawn() { onDrawn(); }
    void received()
    {
        if (onReceived)
            onReceived();
    }
    void finished()
    {
        if (onFinished)
            onFinished();
    }
};

// A dot of a chart's graphics scene that paints nothing and counts the renderings of the
// scene: Qt Charts draws its series into an image on a later turn of the event loop than the
// one that hands them over, and a grab before that shows the old image.
class PaintProbe : public QGraphicsItem
{
public:
    int paints = 0;

    QRectF boundingRect() const override { return QRectF(0, 0, 1, 1); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { ++paints; }
};

// Puts a probe into the scene of a LineChart's view, once it has a series, and waits for its
// first rendering; null before or when it never comes.
PaintProbe *probeScene(QQuickItem *lineChart)
{
    auto *view = lineChart->property("view").value<QQuickItem *>();
    QAbstractSeries *first = nullptr;
    if (!view
        || !QMetaObject::invokeMethod(view, "series", Q_RETURN_ARG(QAbstractSeries *, first),
                                      Q_ARG(int, 0))
        || !first || !first->chart() || !first->chart()->scene()) {
        return nullptr;
    }
    auto *probe = new PaintProbe;
    probe->setZValue(1e6);
    first->chart()->scene()->addItem(probe);
    // The probe's arrival renders the scene once more: not in a measured round.
    return QTest::qWaitFor([probe] { return probe->paints > 0; }, GuiSite::WaitMs) ? probe
                                                                                   : nullptr;
}

// Whether the LineChart's view draws its lines with OpenGL (Qt Charts' accelerated series,
// which the scene graph renders in the window's frame) rather than into its image.
bool drawsWithOpenGL(QQuickItem *lineChart)
{
    auto *view = lineChart->property("view").value<QQuickItem *>();
    QAbstractSeries *first = nullptr;
    return view
           && QMetaObject::invokeMethod(view, "series", Q_RETURN_ARG(QAbstractSeries *, first),
                                        Q_ARG(int, 0))
           && first && first->useOpenGL();
}

const char *drawingOf(bool openGL)
{
    return openGL ? "OpenGL series of Qt Charts, in the window's frame"
                  : "QPainter, into the view's image";
}

// Runs the event loop until the scene of `probe` has been rendered after `paints`.
bool waitRendered(const PaintProbe *probe, int paints)
{
    return BenchTiming::waitFor([&] { return probe->paints > paints; }, GuiSite::WaitMs);
}

int lineChartCase(int repetitions)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import charts
        Window {
            width: 1200; height: 400; visible: true; color: "white"
            property alias chart: chart
            // Not "data": that would take the place of the window's list of children, and the
            // chart would stand outside the window, never shown.
            property var lines: [[], [], []]
            LineChart {
                id: chart
                anchors.fill: parent
                valueSources: [
                    ArraySource { array: lines[0] }, ArraySource { array: lines[1] },
                    ArraySource { array: lines[2] }]
                colorSource: ArraySource { array: ["#00a84c", "#0071c9", "#f24941"] }
                yRange.automatic: false
                yRange.from: 0
                yRange.to: 120
            }
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "the chart window did not load: %s\n",
                     qPrintable(component.errorString()));
        return 1;
    }
    window->resize(size);
    QCoreApplication::processEvents();
    auto *chart = window->property("chart").value<QQuickItem *>();
    if (!chart) {
        std::fprintf(stderr, "no chart\n");
        return 1;
    }

    // The chart: values in, series filled, frame rendered.
    std::vector<double> chartMs;
    std::vector<double> grabMs;
    PaintProbe *probe = nullptr;
    bool openGL = false;
    for (int round = 0; round <= repetitions; ++round) {
        QVariantList data;
        for (int s = 0; s < seriesCount; ++s)
            data.append(QVariant(series(s, round)));
        bool rendered = true;
        const double ms = timeMs([&] {
            const int before = chart->property("drawCount").toInt();
            window->setProperty("lines", data);
            // The chart redraws on a later turn of the event loop, once for all changes.
            while (chart->property("drawCount").toInt() == before)
                QCoreApplication::processEvents();
            // Lines of OpenGL series leave the view's image as it was: the grab draws them.
            if (probe && !openGL)
                rendered = waitRendered(probe, probe->paints);
            (void)window->grabWindow();
        });
        if (!rendered) {
            std::fprintf(stderr, "The chart's view never rendered its series\n");
            return 1;
        }
        if (!probe && !(probe = probeScene(chart))) {
            std::fprintf(stderr, "The chart's view has no series\n");
            return 1;
        }
        openGL = drawsWithOpenGL(chart);
        const double grab = timeMs([&] { (void)window->grabWindow(); });
        if (round > 0) { // the first builds the series
            chartMs.push_back(ms);
            grabMs.push_back(grab);
        }
    }

    // The baseline: the same points as polylines into an image of the same size.
    std::vector<double> polylineMs;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int round = 1; round <= repetitions; ++round) {
        std::vector<QPolygonF> lines;
        for (int s = 0; s < seriesCount; ++s) {
            const QVariantList values = series(s, round);
            QPolygonF line;
            line.reserve(points);
            for (int i = 0; i < points; ++i) {
                line.append(QPointF(double(i) * (size.width() - 1) / (points - 1),
                                    size.height() * (1 - values[i].toDouble() / 120)));
            }
            lines.push_back(line);
        }
        polylineMs.push_back(timeMs([&] {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            for (int s = 0; s < seriesCount; ++s) {
                painter.setPen(QPen(QColor::fromHsv(s * 120, 255, 200), 2));
                painter.drawPolyline(lines[s]);
            }
        }));
    }

    const double chartMedian = median(chartMs);
    const double polylineMedian = median(polylineMs);
    std::printf("cores: %d, repetitions: %d, %d series of %d points at %dx%d\n",
                QThread::idealThreadCount(), repetitions, seriesCount, points, size.width(),
                size.height());
    std::printf("LineChart, values to rendered frame: %.2f ms (lines drawn by %s)\n", chartMedian,
                drawingOf(openGL));
    std::printf("  of which the grab of an unchanged frame: %.2f ms\n", median(grabMs));
    std::printf("QPainter::drawPolyline into an image:  %.2f ms\n", polylineMedian);
    std::printf("ratio: %.2f (goal: at most 10)\n", chartMedian / polylineMedian);
    std::fflush(stdout);
    return 0;
}

QObject *child(QObject *parent, const char *property)
{
    return parent ? parent->property(property).value<QObject *>() : nullptr;
}

int meterYearCase(int repetitions)
{
    using namespace Qt::StringLiterals;
    GuiSite site;
    if (!site.window() || !site.waitConnected()) {
        std::fprintf(stderr, "The demonstration site did not start\n");
        return 1;
    }
    const EndDevicesListModel &devices = site.shell().models()->devices;
    (void)QTest::qWaitFor(
            [&] { return devices.rowCount() > 0 && !devices.deviceTypes().isEmpty(); },
            GuiSite::WaitMs);
    const QHash<QUrl, Model::DeviceTypeInfo> &types = devices.deviceTypes();
    std::vector<StatisticsFiller::Owner> meters;
    for (const DevicesListModelBase::Item &item : devices.devices()) {
        const Model::DeviceTypeInfo type = types.value(item.descriptor.url);
        if (type.commonType == u"polling_rs_electric_meter"_s) {
            meters.push_back(StatisticsFiller::meter(
                    item.descriptor.uid, type.statistics.interface.toString(), item.prettyString));
        }
    }
    if (meters.empty()) {
        std::fprintf(stderr, "The demonstration site has no electricity meter\n");
        return 1;
    }
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2025, 1, 1), QTime(0, 0));
    const qint64 hours = from.secsTo(to) / 3600;
    if (!site.seedBeforeStart([&](const QString &folder) {
            return StatisticsFiller::fill(folder, meters, from, hours, StatisticsDatabase::Hourly);
        })) {
        std::fprintf(stderr, "The statistics store could not be seeded\n");
        return 1;
    }
    const QString meter = meters.front().uid.toString(QUuid::WithBraces);

    QQuickWindow *window
            = site.showWindow(QUrl::fromLocalFile(u"" TARVIK_BENCH_QML_DIR "/MeterYearHost.qml"_s));
    QObject *chart = child(window, "chart");
    QObject *helper = child(chart, "phaseHelper");
    QObject *provider = child(chart, "provider");
    QObject *background = child(chart, "chartBackground");
    // The plot area's LineChart is the one item of the background with a draw count.
    QQuickItem *lineChart = nullptr;
    if (background) {
        for (QQuickItem *item : background->findChildren<QQuickItem *>()) {
            if (item->metaObject()->indexOfProperty("drawCount") >= 0) {
                lineChart = item;
                break;
            }
        }
    }
    if (!chart || !helper || !provider || !lineChart
        || lineChart->metaObject()->indexOfProperty("drawCount") < 0) {
        std::fprintf(stderr, "The meter chart did not load\n");
        return 1;
    }
    provider->setProperty("objects", QStringList{meter});
    const QVariantList lineModels = chart->property("lineModels").toList();
    const auto pointCounts = [&lineModels] {
        std::vector<int> counts;
        for (const QVariant &model : lineModels) {
            auto *rows = model.value<QAbstractItemModel *>();
            counts.push_back(rows ? rows->rowCount() : -1);
        }
        return counts;
    };
    // The lines' points as the chart handed them to the view, at the draw itself: a later
    // chunk of the same turn of the event loop must not count as drawn.
    std::vector<int> drawnCounts;
    bool plotted = false;
    // Only a draw after the round's plotting shows its lines: one pending from before (an
    // earlier round's last draw) would show the old lines, which have the same counts.
    PaintProbe *probe = nullptr;
    bool openGL = false;
    int paintsAtDraw = 0;
    QElapsedTimer timer;
    qint64 drawnAt = 0;
    DrawWatch watch([&] {
        if (plotted) {
            drawnCounts = pointCounts();
            paintsAtDraw = probe ? probe->paints : 0;
            drawnAt = timer.nsecsElapsed();
        }
    });
    QObject::connect(lineChart, SIGNAL(drawCountChanged()), &watch, SLOT(drawn()),
                     Qt::DirectConnection);
    QObject::connect(helper, SIGNAL(plotFinished()), &watch, SLOT(finished()),
                     Qt::DirectConnection);
    QObject::connect(provider, SIGNAL(rawStatisticsReceived(Model::Statistics)), &watch,
                     SLOT(received()), Qt::DirectConnection);
    // Where a round's time goes: until the result is delivered, until the lines are plotted.
    qint64 receivedAt = 0;
    qint64 plottedAt = 0;
    watch.onFinished = [&] {
        plotted = true;
        plottedAt = timer.nsecsElapsed();
    };
    watch.onReceived = [&] {
        receivedAt = timer.nsecsElapsed();
    };

    std::vector<double> chartMs;
    std::vector<double> receivedMs;
    std::vector<double> plottedMs;
    std::vector<double> drawnMs;
    std::vector<double> renderedMs;
    std::vector<int> points;
    for (int round = 0; round <= repetitions; ++round) {
        plotted = false;
        drawnCounts.clear();
        timer.start();
        QMetaObject::invokeMethod(chart, "refresh");
        if (!BenchTiming::waitFor([&] { return plotted; }, GuiSite::WaitMs)) {
            std::fprintf(stderr, "The meter chart never finished plotting (failure: \"%s\")\n",
                         qPrintable(provider->property("failure").toString()));
            return 1;
        }
        points = pointCounts();
        (void)BenchTiming::waitFor([&] { return drawnCounts == points; }, GuiSite::WaitMs);
        // Then the view renders the drawn series into its image, unless they are OpenGL
        // series, which the grab draws.
        if (probe && !openGL && !waitRendered(probe, paintsAtDraw)) {
            std::fprintf(stderr, "The meter chart's view never rendered its lines\n");
            return 1;
        }
        const qint64 renderedAt = timer.nsecsElapsed();
        (void)window->grabWindow();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (drawnCounts != points) {
            std::fprintf(stderr, "The meter chart never drew its lines\n");
            return 1;
        }
        if (!probe && !(probe = probeScene(lineChart))) {
            std::fprintf(stderr, "The meter chart's view has no series\n");
            return 1;
        }
        openGL = drawsWithOpenGL(lineChart);
        if (round > 0) { // the first makes the chart's series
            chartMs.push_back(ms);
            receivedMs.push_back(double(receivedAt) / 1e6);
            plottedMs.push_back(double(plottedAt) / 1e6);
            drawnMs.push_back(double(drawnAt) / 1e6);
            renderedMs.push_back(double(renderedAt) / 1e6);
        }
    }
    for (const int count : points) {
        if (count != int(hours)) {
            std::fprintf(stderr, "A phase line has %d points, not %lld\n", count, hours);
            return 1;
        }
    }

    // The bare request: the same period, meter and resolution, sent and decoded.
    std::vector<double> requestMs;
    std::size_t samples = 0;
    const int resolution = provider->property("resolution").toInt();
    for (int round = 0; round <= repetitions; ++round) {
        StatisticsRequest request(&site.communicator(), from, to, {{meters.front().uid, QString()}},
                                  resolution);
        bool received = false;
        QObject::connect(&request, &StatisticsRequest::received, &request,
                         [&received] { received = true; });
        QElapsedTimer requestTimer;
        requestTimer.start();
        request.start();
        if (!BenchTiming::waitFor([&] { return received; }, GuiSite::WaitMs)) {
            std::fprintf(stderr, "The bare statistics request got no answer\n");
            return 1;
        }
        const double ms = double(requestTimer.nsecsElapsed()) / 1e6;
        if (!request.statistics().failure.isEmpty()) {
            std::fprintf(stderr, "The bare statistics request failed: %s\n",
                         qPrintable(request.statistics().failure));
            return 1;
        }
        samples = std::size_t(request.statistics().valueCount());
        if (round > 0)
            requestMs.push_back(ms);
    }

    const double chartMedian = median(chartMs);
    const double requestMedian = median(requestMs);
    std::printf("meter year: cores %d, repetitions %d, %d phase lines of %d points at %dx%d, "
                "%zu samples in the bare result\n",
                QThread::idealThreadCount(), repetitions, int(points.size()), points.front(),
                window->width(), window->height(), samples);
    std::printf("MetersChart, refresh() to plotted and drawn frame: %.2f ms (lines drawn by %s)\n",
                chartMedian, drawingOf(openGL));
    // The chart's own handler of the result (connected first) has run by then: it hands the
    // result to its helper, which reads it and computes the lines.
    std::printf(
            "  of which until the result was delivered and handed to the chart's helper: "
            "%.2f ms, until plotFinished: %.2f ms, until the lines went to Qt Charts: "
            "%.2f ms, until Qt Charts rendered its image (at once for OpenGL series): %.2f ms\n",
            median(receivedMs), median(plottedMs), median(drawnMs), median(renderedMs));
    std::printf("the same statistics request sent and decoded alone: %.2f ms\n", requestMedian);
    std::printf("ratio: %.2f (goal: at most 2)\n", chartMedian / requestMedian);
    std::fflush(stdout);
    site.shutDown();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace Qt::StringLiterals;
    if (!GuiSite::prepareProcess())
        return 1;
    QApplication app(argc, argv);
    GuiSite::configureApplication();
    // The site's traffic would drown the figures.
    QLoggingCategory::setFilterRules(u"*.debug=false\nzmqAComm.*=false"_s);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!only.isEmpty() && only != u"line"_s && only != u"meter"_s) {
        std::fprintf(stderr, "Unknown case \"%s\": \"line\" or \"meter\"\n", argv[2]);
        return 2;
    }
    if (only != u"meter"_s) {
        if (const int failed = lineChartCase(repetitions))
            return failed;
    }
    return only == u"line"_s ? 0 : meterYearCase(std::max(3, repetitions / 3));
}

#include "bench_charts.moc"
