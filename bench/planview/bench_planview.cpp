// The plan view with a full plan part beside an empty one, in the same client window: a small
// Qt harness on the demonstration site (GuiSite: the client as the program runs it, under Xvfb
// with Mesa). In-process, through the server's checked operations on its folder (BenchSite),
// it builds a part of 500 zones (200 rectangles, 150 triangles, 100 dots and 50 pictures, a
// tenth of them in manual mode) and 200 tiles (100 buttons, 60 indicators, 40 pictures), and
// an empty part. Each part is shown in turn by the plan screen itself (ShopScreen: zoom area,
// flickable, canvas and its four views) filling a 1280 × 800 window, the one window the
// client shows (the main window is hidden and its graphics released, as the program shows the
// plan in it); the harness records the time to load (up to the first frame drawn once every
// tile in view has made what it draws: tiles out of view make theirs between frames), what
// the tiles are made of (objects, items, texts, pictures, shader effects and offscreen
// textures per kind of tile), the resident memory a second after the load, the frame times
// (frameSwapped) while the flickable pans at scale 1 and the screen zooms from the whole canvas
// to 1 for 10 s, and again (still panning) while 50 zones switch manual mode through the API
// every second, and the resident memory, with where it goes (mappings, allocator, JavaScript
// heap, threads; at the end also what a garbage collection and trimming the allocator give
// back and what the plan window's scene graph keeps for what it no longer draws). Goals: the
// full part's first frame within 1 s on 15 cores and 3 s on two (taskset -c 12,13), its median
// frame time at most 3 times the empty part's, its 95th percentile at most 4 times; the
// resident memory with the full part open at most 300 MB.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench/planview/bench_planview
#include "benchsite.h"
#include "framerecorder.h"
#include "guisite.h"
#include "memorybreakdown.h"

#include "conversion/standardblueprints.h"
#include "model/actionblueprintinstance.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QThread>
#include <QtQuick/private/qquickitem_p.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int ZoneCount = 500;
constexpr int Columns = 28;
constexpr double CellWidth = 144;
constexpr double CellHeight = 128;

struct Figures
{
    double loadMs = 0;
    double panZoomMedian = 0;
    double panZoomP95 = 0;
    int panZoomFrames = 0;
    double switchingMedian = 0;
    double switchingP95 = 0;
    int switchingFrames = 0;
    // Processor time per frame (ms): the whole client process (GUI and render threads, the
    // software rasteriser's threads) and its GUI thread alone. Less shaken by other load on a
    // shared machine than the frame times.
    double panZoomCpu = 0;
    double panZoomGuiCpu = 0;
    double switchingCpu = 0;
    double switchingGuiCpu = 0;
    double residentMiB = 0;
    double anonymousMiB = 0;
    // A second after the load, before the pan and the zoom.
    double loadedResidentMiB = 0;
    double loadedAnonymousMiB = 0;
    double widestPan = 0;
    double smallestScale = 0;
};

// All resident pages, or (`field` "RssAnon:") the anonymous ones alone: a machine short of
// memory takes the pages of libraries and of the program away, never those.
double residentMiB(const QByteArray &field = "VmRSS:")
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

using FrameStats::percentile;

double cpuMs(int who)
{
    rusage usage{};
    if (getrusage(who, &usage) != 0)
        return 0;
    const auto ms = [](const timeval &time) {
        return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Processor time of the process and of the calling (GUI) thread since it was made.
struct CpuClock
{
    double process = cpuMs(RUSAGE_SELF);
    double gui = cpuMs(RUSAGE_THREAD);

    std::pair<double, double> perFrame(std::size_t frames) const
    {
        if (frames == 0)
            return {0, 0};
        return {(cpuMs(RUSAGE_SELF) - process) / double(frames),
                (cpuMs(RUSAGE_THREAD) - gui) / double(frames)};
    }
};

// What the tiles of the plan are made of, by the kind of tile (a zone by its shape view): the
// objects and items each holds, its texts and pictures, and what draws through a texture of
// its own (a shader effect source, an item layer) or a shader effect; "drawn" counts those
// that the window shows now (visible), which are the ones that hold a texture.
struct TileCensus
{
    int tiles = 0;
    int objects = 0;
    int items = 0;
    int texts = 0;
    int images = 0;
    int shaderEffects = 0;
    int drawnShaderEffects = 0;
    int effectSources = 0;
    int drawnEffectSources = 0;
    int layers = 0;
    int drawnLayers = 0;
    int shapes = 0;
    double drawnTextureMiB = 0;
};

void countTile(QObject *object, TileCensus &census)
{
    ++census.objects;
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        ++census.items;
        const bool drawn = item->isVisible();
        const double bytes = std::max(0.0, item->width()) * std::max(0.0, item->height()) * 4;
        if (item->inherits("QQuickText"))
            ++census.texts;
        if (item->inherits("QQuickImage"))
            ++census.images;
        if (item->inherits("QQuickShape"))
            ++census.shapes;
        if (item->inherits("QQuickShaderEffect")) {
            ++census.shaderEffects;
            census.drawnShaderEffects += drawn;
        }
        if (item->inherits("QQuickShaderEffectSource")) {
            ++census.effectSources;
            // A hidden source that an effect reads still renders its texture.
            const bool live = drawn || (item->parentItem() && item->parentItem()->isVisible());
            census.drawnEffectSources += live;
            if (live)
                census.drawnTextureMiB += bytes / (1024.0 * 1024.0);
        }
        QQuickItemPrivate *d = QQuickItemPrivate::get(item);
        if (d->extra.isAllocated() && d->extra->layer && d->extra->layer->enabled()) {
            ++census.layers;
            census.drawnLayers += drawn;
            if (drawn)
                census.drawnTextureMiB += bytes / (1024.0 * 1024.0);
        }
    }
    for (QObject *child : object->children())
        countTile(child, census);
}

QString tileKind(QQuickItem *tile)
{
    if (tile->objectName() == u"zoneTile"_s) {
        if (auto *loader = tile->findChild<QQuickItem *>(u"zoneViewLoader"_s)) {
            const QVariant view = loader->property("item");
            if (auto *item = view.value<QQuickItem *>())
                return item->objectName();
        }
        return u"zone (no view)"_s;
    }
    if (!tile->objectName().isEmpty())
        return tile->objectName();
    if (tile->findChild<QQuickItem *>(u"imagePicture"_s))
        return u"imageItemTile"_s;
    return QString::fromLatin1(tile->metaObject()->className());
}

void printCensus(QQuickWindow *window)
{
    QQuickItem *layer = nullptr;
    const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        if (layer)
            return;
        if (item->objectName() == u"tilesLayer"_s) {
            layer = item;
            return;
        }
        for (QQuickItem *child : item->childItems())
            find(child);
    };
    find(window->contentItem());
    if (!layer)
        return;
    std::map<QString, TileCensus> kinds;
    for (QQuickItem *tile : layer->childItems()) {
        TileCensus &census = kinds[tileKind(tile)];
        ++census.tiles;
        countTile(tile, census);
    }
    std::printf("tiles of the full part, per tile: objects, items, texts, images, shader effects "
                "(drawn), effect sources (drawn), layers (drawn), shapes; textures drawn in all\n");
    for (const auto &[kind, census] : kinds) {
        const double n = std::max(1, census.tiles);
        std::printf(
                "  %-22s %4d tiles: %6.1f objects %5.1f items %4.1f texts %4.1f images "
                "%4.2f effects (%4.2f) %4.2f sources (%4.2f) %4.2f layers (%4.2f) %4.2f shapes; "
                "%6.1f MiB\n",
                qPrintable(kind), census.tiles, census.objects / n, census.items / n,
                census.texts / n, census.images / n, census.shaderEffects / n,
                census.drawnShaderEffects / n, census.effectSources / n,
                census.drawnEffectSources / n, census.layers / n, census.drawnLayers / n,
                census.shapes / n, census.drawnTextureMiB);
    }
}

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Whether every tile in the flickable's view has made what it draws: a tile may make its
// face or zone view only once it is in view, or between frames while it is not.
bool viewComplete(QQuickWindow *window)
{
    QQuickItem *layer = findNamed(window->contentItem(), u"tilesLayer"_s);
    QQuickItem *flickable = findNamed(window->contentItem(), u"shopFlickable"_s);
    if (!layer || !flickable)
        return false;
    const QRectF view = layer->mapRectFromItem(flickable, flickable->boundingRect());
    for (QQuickItem *tile : layer->childItems()) {
        const QRectF box = tile->mapRectToItem(layer, tile->boundingRect());
        if (box.isEmpty() || !box.intersects(view))
            continue;
        for (const QString &name :
             {u"zoneViewLoader"_s, u"buttonTileFace"_s, u"indicatorTileFace"_s}) {
            const auto *loader = tile->findChild<QQuickItem *>(name);
            // Loader.Loading.
            if (loader && loader->property("status").toInt() == 2)
                return false;
        }
    }
    return true;
}

class Harness
{
public:
    bool build();
    bool show();
    Figures measure(const QString &partUid, int tiles);
    QMutex &rendererMutex() { return m_rendererMutex; }
    QQuickWindow *planWindow() const { return m_window; }

    GuiSite site;
    QString fullPart;
    QString emptyPart;
    QString glRenderer;

private:
    void switchManual(bool manual);
    int tileCount();

    QQuickWindow *m_window = nullptr;
    QMutex m_rendererMutex;
    std::unique_ptr<FrameRecorder> m_frames;
    QSet<QUuid> m_manualZones;
    QTemporaryDir m_folder;
};

bool Harness::build()
{
    // The picture of picture zones and picture tiles: a ring.
    QImage ring(128, 128, QImage::Format_ARGB32);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double distance = std::hypot(x + 0.5 - 64, y + 0.5 - 64);
            ring.setPixel(x, y, distance < 62 && distance > 28 ? qRgba(30, 60, 90, 255) : 0);
        }
    }
    const QString picturePath = m_folder.filePath(u"ring.png"_s);
    if (!ring.save(picturePath, "PNG"))
        return false;

    // The server's own checked operations on its folder while it is stopped; the client
    // connects again to a server that opens the part as a store it found at start.
    BenchSite::PlanPartSpec spec;
    spec.zones = ZoneCount;
    spec.columns = Columns;
    spec.cellWidth = CellWidth;
    spec.cellHeight = CellHeight;
    spec.picture = Model::ImageItem::Image::fromFile(picturePath);
    BenchSite::PlanPart plan;
    if (!site.seedBeforeStart([&](const QString &folder) {
            return BenchSite::buildInFolder(folder, [&](BenchSite::Builder &builder) {
                plan = BenchSite::addPlanPart(builder, spec);
                return plan.complete();
            });
        }))
        return false;
    fullPart = plan.part.toString();
    emptyPart = plan.emptyPart.toString();
    m_manualZones = QSet<QUuid>(plan.manualZones.begin(), plan.manualZones.end());
    // What the client holds of the part once it has connected again: all of it, or the
    // figures would be of a part that is not the one described.
    const auto inCache = [this, &plan] {
        const BackendDataCache &cache = site.communicator().cache();
        std::size_t zones = 0;
        for (const Model::Zone &zone : cache.zones())
            zones += zone.partUid == plan.part;
        std::size_t tiles = 0;
        for (const Model::Button &button : cache.buttons())
            tiles += button.partUid == plan.part;
        for (const Model::Indicator &indicator : cache.indicators())
            tiles += indicator.partUid == plan.part;
        for (const Model::ImageItem &item : cache.imageItems())
            tiles += item.partUid == plan.part;
        return zones == plan.zones.size()
                && tiles == plan.buttons.size() + plan.indicators.size() + plan.pictureTiles.size();
    };
    if (!QTest::qWaitFor(inCache, GuiSite::WaitMs)) {
        std::fprintf(stderr, "The client did not receive the whole plan part\n");
        return false;
    }
    switchManual(true);
    return true;
}

void Harness::switchManual(bool manual)
{
    const Model::ActionBlueprintInstance instance(manual ? Model::standardBlueprintUid5()
                                                         : Model::standardBlueprintUid3(),
                                                  {}, m_manualZones);
    site.communicator().runOneshotBlueprint({{instance}});
}

bool Harness::show()
{
    const QUrl host = QUrl::fromLocalFile(u"" TARVIK_BENCH_QML_DIR "/PlanViewHost.qml"_s);
    {
        QQmlComponent component(site.shell().engine(), host);
        if (!component.isReady()) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
    }
    m_window = site.showWindow(host);
    if (!m_window)
        return false;
    // Asked on the render thread, where the window's context is current.
    QObject::connect(
            m_window, &QQuickWindow::beforeRendering, m_window,
            [this] {
                QMutexLocker locker(&m_rendererMutex);
                if (!glRenderer.isEmpty())
                    return;
                if (QOpenGLContext *context = QOpenGLContext::currentContext()) {
                    const auto *name = context->functions()->glGetString(GL_RENDERER);
                    glRenderer = QString::fromLatin1(reinterpret_cast<const char *>(name));
                }
            },
            Qt::DirectConnection);
    m_frames = std::make_unique<FrameRecorder>(m_window);
    return true;
}

int Harness::tileCount()
{
    QVariant count;
    QMetaObject::invokeMethod(m_window, "tileCount", Q_RETURN_ARG(QVariant, count));
    return count.toInt();
}

Figures Harness::measure(const QString &partUid, int tiles)
{
    Figures figures;
    QElapsedTimer load;
    load.start();
    m_window->setProperty("uid", partUid);
    const bool loaded = QTest::qWaitFor(
            [&] { return m_window->property("loaded").toBool() && tileCount() >= tiles; },
            GuiSite::WaitMs);
    // The first frame drawn after every tile in view has made what it draws: the second swap
    // after the check, as the render thread may be drawing a frame synchronised before it.
    bool shown = false;
    QElapsedTimer waited;
    waited.start();
    while (!shown && waited.elapsed() < GuiSite::WaitMs) {
        const bool complete = viewComplete(m_window);
        const qint64 swapsBefore = m_frames->swaps();
        if (!QTest::qWaitFor([&] { return m_frames->swaps() >= swapsBefore + (complete ? 2 : 1); },
                             GuiSite::WaitMs))
            break;
        shown = complete;
    }
    // A part that never showed all its tiles has no load time.
    figures.loadMs = loaded && shown ? double(load.nsecsElapsed()) / 1e6 : -1;
    QTest::qWait(1000);
    figures.loadedResidentMiB = residentMiB();
    figures.loadedAnonymousMiB = residentMiB("RssAnon:");
    const QByteArray part = tiles > 0 ? "full" : "empty";
    MemoryBreakdown::print((part + " part, a second after the load").constData(),
                           site.shell().engine());
    if (tiles > 0)
        printCensus(m_window);

    // The pan and the zoom are the screen's own flickable and zoom: the harness notes how far
    // they went, so that a screen which refused them shows.
    const auto sample = [this](const char *property, int ms, auto pick) {
        double seen = m_window->property(property).toDouble();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            QTest::qWait(50);
            seen = pick(seen, m_window->property(property).toDouble());
        }
        return seen;
    };
    const CpuClock panZoomClock;
    m_frames->start();
    m_window->setProperty("panning", true);
    figures.widestPan = sample("contentX", 5000, [](double a, double b) { return std::max(a, b); });
    m_window->setProperty("panning", false);
    m_window->setProperty("zooming", true);
    figures.smallestScale
            = sample("canvasScale", 5000, [](double a, double b) { return std::min(a, b); });
    m_window->setProperty("zooming", false);
    const std::vector<double> panZoom = m_frames->stop();
    figures.panZoomMedian = percentile(panZoom, 0.5);
    figures.panZoomP95 = percentile(panZoom, 0.95);
    figures.panZoomFrames = int(panZoom.size());
    std::tie(figures.panZoomCpu, figures.panZoomGuiCpu) = panZoomClock.perFrame(panZoom.size());

    // Panning on, so that both parts draw frames, while the zones' manual marks change every
    // second.
    const CpuClock switchingClock;
    m_frames->start();
    m_window->setProperty("panning", true);
    for (int second = 0; second < 10; ++second) {
        switchManual(second % 2 == 1);
        QTest::qWait(1000);
    }
    m_window->setProperty("panning", false);
    const std::vector<double> switching = m_frames->stop();
    switchManual(true);
    figures.switchingMedian = percentile(switching, 0.5);
    figures.switchingP95 = percentile(switching, 0.95);
    figures.switchingFrames = int(switching.size());
    std::tie(figures.switchingCpu, figures.switchingGuiCpu)
            = switchingClock.perFrame(switching.size());
    figures.residentMiB = residentMiB();
    figures.anonymousMiB = residentMiB("RssAnon:");
    MemoryBreakdown::print((part + " part, after the pan, the zoom and the switching").constData(),
                           site.shell().engine());
    return figures;
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-6s load %8.1f ms | pan+zoom: %5d frames, median %7.2f ms, p95 %7.2f ms | "
                "manual switching: %5d frames, median %7.2f ms, p95 %7.2f ms | RSS %7.1f MiB "
                "(%.1f MiB after the load; anonymous %.1f, %.1f after the load) | "
                "pan to %.0f px, zoom down to %.3f\n",
                name, figures.loadMs, figures.panZoomFrames, figures.panZoomMedian,
                figures.panZoomP95, figures.switchingFrames, figures.switchingMedian,
                figures.switchingP95, figures.residentMiB, figures.loadedResidentMiB,
                figures.anonymousMiB, figures.loadedAnonymousMiB, figures.widestPan,
                figures.smallestScale);
    std::printf("%-6s processor time per frame: pan+zoom %6.2f ms (GUI thread %5.2f ms), "
                "manual switching %6.2f ms (GUI thread %5.2f ms)\n",
                name, figures.panZoomCpu, figures.panZoomGuiCpu, figures.switchingCpu,
                figures.switchingGuiCpu);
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
    QElapsedTimer building;
    building.start();
    if (!harness.build()) {
        std::fprintf(stderr, "The plan part could not be built\n");
        return 1;
    }
    std::printf("Built the plan part and the client received it in %.1f s\n",
                double(building.elapsed()) / 1000);
    if (!harness.show()) {
        std::fprintf(stderr, "The plan view did not load\n");
        return 1;
    }
    // The program shows the plan in its main window: the harness's window takes its place,
    // so the main window's own scene graph, render thread and buffers, which a user's client
    // would not have beside the plan, are let go before anything is measured.
    auto *main = qobject_cast<QQuickWindow *>(
            harness.site.shell().engine()->rootObjects().value(0));
    if (main && main != harness.planWindow()) {
        main->setPersistentGraphics(false);
        main->setPersistentSceneGraph(false);
        main->hide();
        main->releaseResources();
        if (!QTest::qWaitFor([main] { return !main->isExposed(); }, GuiSite::WaitMs)) {
            std::fprintf(stderr, "The client's main window did not hide\n");
            return 1;
        }
    }
    const Figures empty = harness.measure(harness.emptyPart, 0);
    const Figures full = harness.measure(harness.fullPart, ZoneCount + 200);
    // What the full part looked like at its top left corner, to see that it is the part
    // described; taken after the figures, as the grab costs memory of its own.
    const QString shot = u"" TARVIK_SCREENSHOT_FOLDER "/bench_planview_full.png"_s;
    if (QDir().mkpath(QFileInfo(shot).path()) && harness.planWindow()->grabWindow().save(shot))
        std::printf("The full part's screenshot: %s\n", qPrintable(shot));
    // What of it is garbage of the JavaScript heap or memory that the allocator keeps free.
    harness.site.shell().engine()->collectGarbage();
    QTest::qWait(200);
    MemoryBreakdown::print("full part, after a garbage collection", harness.site.shell().engine());
    malloc_trim(0);
    MemoryBreakdown::print("full part, after malloc_trim", harness.site.shell().engine());
    // What of the rest the plan window's scene graph keeps for what it no longer draws (pooled
    // batches and their buffers, unused textures).
    harness.planWindow()->releaseResources();
    harness.planWindow()->update();
    QTest::qWait(1000);
    malloc_trim(0);
    MemoryBreakdown::print("full part, after the plan window released its cached resources",
                           harness.site.shell().engine());
    QString renderer;
    {
        QMutexLocker locker(&harness.rendererMutex());
        renderer = harness.glRenderer;
    }
    std::printf("cores %d, GL renderer \"%s\"\n", QThread::idealThreadCount(),
                qPrintable(renderer));
    print("empty", empty);
    print("full", full);
    const double medianRatio = ratio(full.panZoomMedian, empty.panZoomMedian);
    const double p95Ratio = ratio(full.panZoomP95, empty.panZoomP95);
    std::printf("pan+zoom ratios: median %.2f (goal <= 3), p95 %.2f (goal <= 4)\n", medianRatio,
                p95Ratio);
    std::printf("manual switching ratios: median %.2f (goal <= 3), p95 %.2f (goal <= 4)\n",
                ratio(full.switchingMedian, empty.switchingMedian),
                ratio(full.switchingP95, empty.switchingP95));
    // A megabyte of the goal is 10^6 bytes.
    std::printf("resident memory with the full part open: %.1f MiB = %.1f MB (goal <= 300 MB), "
                "with the empty part %.1f MiB = %.1f MB\n",
                full.residentMiB, full.residentMiB * 1.048576, empty.residentMiB,
                empty.residentMiB * 1.048576);
    std::printf("processor time per frame ratios: pan+zoom %.2f, manual switching %.2f\n",
                ratio(full.panZoomCpu, empty.panZoomCpu),
                ratio(full.switchingCpu, empty.switchingCpu));
    std::fflush(stdout);
    harness.site.shutDown();
    return 0;
}
