// Drawing a device-year at hourly steps (8,784 points, a leap year) in three series with the
// charts module's LineChart, from handing it the values until the frame that shows them is
// rendered (the window grabbed, which renders a frame and reads it back). Beside it, in the
// same run and at the same size, QPainter::drawPolyline of the same three point lists into an
// image, antialiased: the least any drawing of them costs. Also printed: a grab of an unchanged
// frame (the read-back alone) and the core count. The goal: the chart takes at most 10 times
// the polylines.
//
// Run (needs a display, e.g. under xvfb-run): bench_charts [repetitions]. Each figure is the
// median of the repetitions.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#ifdef TARVIK_STATIC_QML_PLUGINS
#include <QtQml/qqmlextensionplugin.h>
Q_IMPORT_QML_PLUGIN(chartsPlugin)
#endif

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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import charts
        Window {
            width: 1200; height: 400; visible: true; color: "white"
            property alias chart: chart
            property var data: [[], [], []]
            LineChart {
                id: chart
                anchors.fill: parent
                valueSources: [
                    ArraySource { array: data[0] }, ArraySource { array: data[1] },
                    ArraySource { array: data[2] }]
                colorSource: ArraySource { array: ["#00a84c", "#0071c9", "#f24941"] }
                yRange.automatic: false
                yRange.from: 0
                yRange.to: 120
            }
        }
    )", QUrl());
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
    for (int round = 0; round <= repetitions; ++round) {
        QVariantList data;
        for (int s = 0; s < seriesCount; ++s)
            data.append(QVariant(series(s, round)));
        const double ms = timeMs([&] {
            const int before = chart->property("drawCount").toInt();
            window->setProperty("data", data);
            // The chart redraws on a later turn of the event loop, once for all changes.
            while (chart->property("drawCount").toInt() == before)
                QCoreApplication::processEvents();
            (void)window->grabWindow();
        });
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
    std::printf("LineChart, values to rendered frame: %.2f ms\n", chartMedian);
    std::printf("  of which the grab of an unchanged frame: %.2f ms\n", median(grabMs));
    std::printf("QPainter::drawPolyline into an image:  %.2f ms\n", polylineMedian);
    std::printf("ratio: %.2f (goal: at most 10)\n", chartMedian / polylineMedian);
    return 0;
}
