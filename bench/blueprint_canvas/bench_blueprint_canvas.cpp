// The blueprint editor's canvas beside the same canvas with plain tiles, in one client window:
// a small Qt harness on the demonstration site (GuiSite: the client as the program runs it,
// under Xvfb with Mesa). Through the API it adds a blueprint of 200 "+ Сложение" nodes on a
// 20 × 10 grid and 300 connections (a chain through every node, the first node's result into
// 19 more, every second node into the one after next), so that the first node carries 20
// curves. The two canvases are opened by turns at scale 0.5 in the 1280 × 800 window; the
// harness records the time from opening until every tile exists, every curve found both its
// tiles and a frame shows them (the previous canvas closed and gone beforehand, outside the
// timing), and then for each canvas the time from each mouse move of a drag of the first tile
// to the next frame on screen.
// The baseline canvas has the same node model, tile view and curves, each tile a rectangle with
// one Text per field. Goal: the editor's canvas at most 3 times the baseline, both figures.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench/blueprint_canvas/bench_blueprint_canvas
#include "benchtiming.h"
#include "guisite.h"

#include "model/actionblueprint.h"

#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int NodeCount = 200;
constexpr int ConnectionCount = 300;
constexpr int Columns = 20;
constexpr int OpenRounds = 7;
constexpr int DragSteps = 120;
// How long a closed canvas is given to go, with its deferred deletions and a frame without it.
constexpr int SettleMs = 500;

struct Figures
{
    double openMs = -1;
    double frameMedianMs = -1;
    double frameP95Ms = -1;
};

Model::ActionBlueprint makeBlueprint()
{
    Model::ActionBlueprint blueprint(u"Нагрузка холста"_s, QUuid());
    std::vector<QUuid> nodes;
    for (int i = 0; i < NodeCount; ++i) {
        const QUuid uid = blueprint.addNode(u"math/add"_s, QUuid::createUuid());
        nodes.push_back(uid);
        Model::NodeInstance *node = blueprint.findNode(uid);
        node->x = 64 + 320 * (i % Columns);
        node->y = 64 + 256 * (i / Columns);
    }
    int connections = 0;
    const auto connect = [&](int from, int to, const QString &input) {
        blueprint.setNodeInputConnection(nodes[std::size_t(from)], u"result"_s,
                                         nodes[std::size_t(to)], input);
        ++connections;
    };
    for (int i = 1; i < NodeCount; ++i)
        connect(i - 1, i, u"input1"_s);
    for (int i = 1; i < 20; ++i)
        connect(0, i, u"input2"_s);
    for (int i = 20; connections < ConnectionCount; ++i)
        connect(i - 2, i, u"input2"_s);
    return blueprint;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

class Harness
{
public:
    bool build();
    bool show();
    // The median opening time of each canvas; false when one did not open in time.
    bool measureOpening(Figures &plain, Figures &editor);
    void measureDrag(const QString &mode, Figures &figures);

    GuiSite site;

private:
    bool complete() const;
    // Outside the timing: one canvas's teardown must not count against the next one's opening.
    void closeCanvas();
    // The time from opening the canvas to the first frame that shows it whole; -1 on a
    // time-out.
    double openOnce(const QString &mode);

    QString m_uid;
    QQuickWindow *m_window = nullptr;
    qint64 m_swaps = 0;
};

bool Harness::build()
{
    const Model::ActionBlueprint blueprint = makeBlueprint();
    std::vector<QUuid> added;
    bool done = false;
    site.communicator().addBlueprints({blueprint}, [&](const std::vector<QUuid> &uids) {
        added = uids;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, GuiSite::WaitMs) || added.size() != 1)
        return false;
    m_uid = added.front().toString(QUuid::WithBraces);
    return true;
}

bool Harness::show()
{
    const QUrl host = QUrl::fromLocalFile(u"" TARVIK_BENCH_QML_DIR "/BlueprintCanvasHost.qml"_s);
    m_window = site.showWindow(host);
    if (!m_window)
        return false;
    QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window, [this] { ++m_swaps; });
    m_window->setProperty("uid", m_uid);
    return true;
}

bool Harness::complete() const
{
    if (m_window->property("tileCount").toInt() != NodeCount
        || m_window->property("curveCount").toInt() != ConnectionCount)
        return false;
    QVariant shown;
    QMetaObject::invokeMethod(m_window, "visibleCurves", Q_RETURN_ARG(QVariant, shown));
    return shown.toInt() == ConnectionCount;
}

void Harness::closeCanvas()
{
    m_window->setProperty("mode", QString());
    // Waiting also delivers deferred deletions, each round of which may post the next.
    QTest::qWait(SettleMs);
}

double Harness::openOnce(const QString &mode)
{
    closeCanvas();
    QElapsedTimer timer;
    timer.start();
    m_window->setProperty("mode", mode);
    if (BenchTiming::waitFor([this] { return complete(); }, GuiSite::WaitMs)) {
        // The first frame that shows the whole canvas.
        const qint64 swapsAtCompletion = m_swaps;
        if (BenchTiming::waitFor([&] { return m_swaps != swapsAtCompletion; }, GuiSite::WaitMs))
            return double(timer.nsecsElapsed()) / 1e6;
    }
    QVariant shown;
    QMetaObject::invokeMethod(m_window, "visibleCurves", Q_RETURN_ARG(QVariant, shown));
    std::fprintf(stderr,
                 "%s: the canvas showed %d of %d tiles and %d of %d curves (%d of %d drawn)\n",
                 qPrintable(mode), m_window->property("tileCount").toInt(), NodeCount,
                 m_window->property("curveCount").toInt(), ConnectionCount, shown.toInt(),
                 ConnectionCount);
    return -1;
}

bool Harness::measureOpening(Figures &plain, Figures &editor)
{
    // The two canvases take turns, each first in every other round, so that the machine
    // speeding up or slowing down during the run weighs on both alike.
    std::vector<double> plainMs;
    std::vector<double> editorMs;
    for (int round = 0; round < OpenRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool plainTurn = (round + turn) % 2 == 0;
            const double ms = openOnce(plainTurn ? u"plain"_s : u"editor"_s);
            if (ms < 0)
                return false;
            (plainTurn ? plainMs : editorMs).push_back(ms);
        }
    }
    plain.openMs = percentile(plainMs, 0.5);
    editor.openMs = percentile(editorMs, 0.5);
    return true;
}

void Harness::measureDrag(const QString &mode, Figures &figures)
{
    if (openOnce(mode) < 0)
        return;
    QTest::qWait(500);

    // The hub tile's top strip, where a drag takes the tile, in window coordinates.
    auto *hub = m_window->property("hub").value<QQuickItem *>();
    if (!hub)
        return;
    const QPoint start = hub->mapToScene(QPointF(hub->width() / 2, 12)).toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, {}, start);
    std::vector<double> frames;
    for (int step = 1; step <= DragSteps; ++step) {
        const int offset = step % 80 < 40 ? step % 40 : 40 - step % 40;
        const QPoint to = start + QPoint(offset * 8, offset * 3);
        const qint64 before = m_swaps;
        QElapsedTimer timer;
        timer.start();
        QTest::mouseMove(m_window, to);
        if (!QTest::qWaitFor([&] { return m_swaps != before; }, 2000))
            continue;
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, start);
    figures.frameMedianMs = percentile(frames, 0.5);
    figures.frameP95Ms = percentile(frames, 0.95);
    std::printf("%-6s open %8.1f ms (median of %d) | drag of a tile with 20 curves: %3zu frames, "
                "median %7.2f ms, p95 %7.2f ms\n",
                qPrintable(mode), figures.openMs, OpenRounds, frames.size(), figures.frameMedianMs,
                figures.frameP95Ms);
}

double ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!GuiSite::prepareProcess())
        return 1;
    QApplication app(argc, argv);
    GuiSite::configureApplication();
    // The site's traffic would drown the figures.
    QLoggingCategory::setFilterRules(u"*.debug=false\nzmqAComm.*=false"_s);

    Harness harness;
    if (!harness.site.window() || !harness.site.waitConnected()) {
        std::fprintf(stderr, "The demonstration site did not start\n");
        return 1;
    }
    if (!harness.build()) {
        std::fprintf(stderr, "The blueprint could not be added through the API\n");
        return 1;
    }
    if (!harness.show()) {
        std::fprintf(stderr, "The canvas window did not load\n");
        return 1;
    }
    std::printf("cores %d\n", QThread::idealThreadCount());
    Figures plain;
    Figures editor;
    if (!harness.measureOpening(plain, editor)) {
        harness.site.shutDown();
        return 1;
    }
    harness.measureDrag(u"plain"_s, plain);
    harness.measureDrag(u"editor"_s, editor);
    std::printf("editor/plain: open %.2f, drag frame median %.2f, p95 %.2f (goal <= 3)\n",
                ratio(editor.openMs, plain.openMs),
                ratio(editor.frameMedianMs, plain.frameMedianMs),
                ratio(editor.frameP95Ms, plain.frameP95Ms));
    std::fflush(stdout);
    harness.site.shutDown();
    return (plain.frameMedianMs < 0 || editor.frameMedianMs < 0) ? 1 : 0;
}
