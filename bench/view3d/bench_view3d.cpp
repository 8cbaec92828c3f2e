// The 3D building screen at the size of a large building beside a bare Quick 3D scene of the
// same models: a small Qt harness on the demonstration site (GuiSite: the client as the
// program runs it, under Xvfb with Mesa's llvmpipe). Through the API it adds two plan parts,
// 500 zones on the first, a bundle of 700 items there (500 zone proxies on a plane, each drawn
// with its outline, and 200 blocks of 3,072 triangles) and a camera point on each part. In an
// 800 × 600 window, one after the other:
// - the screen on the empty part;
// - the screen on the large part (700 items and 500 outlines: 1,200 models);
// - a plain View3D drawing the same 1,200 models with DefaultMaterials, with the screen's
//   environment (MSAA high, depth pre-pass), camera and five lights.
// For each: the build time (from the scene's creation until all its models have their mesh
// and a frame is drawn; median of three), the frames drawn in 3 s while nothing changes, and
// the mean and 95th percentile frame time (frameSwapped) while the camera goes once round the
// scene in 10 s. Goal: the large screen at most 1.5 times the plain scene, and no frame while
// nothing changes.
// The drag case, after those: the large part's camera point lists 100 of its zones and the
// zone panel is unfolded; a scripted drag over the screen's mouse handler (one pointer move
// each animation frame) turns the camera over the large part, and the same over the empty
// part, beside the plain scene whose camera turns by the same yaw steps. Mean and 95th
// percentile frame time over 10 s each; goal: the large screen at most 1.5 times the plain
// scene.
// Preview: the camera point edit drawer opened on each part's point and its distance slider
// dragged by the mouse for 10 s (up and back twice), which moves the scene camera at every
// step, beside the plain scene with its camera's distance moved along the same path; the
// mean and 95th percentile frame time of each. Goal: the large screen at most 1.5 times the
// plain scene.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench/view3d/bench_view3d
// "--builds N" measures only the build of the large screen and of the plain scene, N times
// in turn, with their medians; "--teardowns N" builds and drops each N times, right after its
// creation, after its first frame or while it orbits.
#include "bundlezip.h"
#include "framerecorder.h"
#include "guisite.h"

#include "model/view3dcamerapoint.h"
#include "models/view3ditemslistmodel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlExpression>
#include <QQuickItem>
#include <QtQuick3D/qquick3dobject.h>
#include <QThread>
#include <QVector3D>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int ZoneColumns = 25;
constexpr int ZoneRows = 20;
constexpr int ZoneCount = ZoneColumns * ZoneRows;
constexpr int BlockColumns = 20;
constexpr int BlockRows = 10;
constexpr int BlockCount = BlockColumns * BlockRows;
// Each zone proxy with its outline, and the blocks.
constexpr int LargeModels = 2 * ZoneCount + BlockCount;
constexpr int Builds = 3;
constexpr QSize WindowSize(800, 600);
// The zones the large part's camera point lists in the drag case.
constexpr int ListedZones = 100;

// Where the zone proxies and blocks stand, in scene units around the origin.
QVector3D zonePosition(int i)
{
    return {float((i % ZoneColumns - (ZoneColumns - 1) / 2.0) * 2.0),
            float((i / ZoneColumns - (ZoneRows - 1) / 2.0) * 1.5), 0};
}
const QVector3D zoneScale(1.6f, 1.1f, 1);
QVector3D blockPosition(int i)
{
    return {float((i % BlockColumns - (BlockColumns - 1) / 2.0) * 2.5),
            float((i / BlockColumns - (BlockRows - 1) / 2.0) * 3.0), 0.02f};
}
const QVector3D blockScale(0.8f, 0.8f, 0.8f);

QByteArray readFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A scene turned by the scripted drag.
struct DragFigures
{
    // Rows of the zone panel (-1 for the plain scene, which has none).
    int listed = -1;
    int moves = 0;
    double turnedDegrees = 0;
    int frames = 0;
    double mean = 0;
    double p95 = 0;
};

struct Figures
{
    double buildMs = -1;
    int models = 0;
    qint64 idleFrames = 0;
    int orbitFrames = 0;
    double orbitMean = 0;
    double orbitP95 = 0;
};

class Harness
{
public:
    bool seed();
    bool show();
    std::optional<Figures> measure(const QString &name, const QString &mode, const QString &part,
                                   int models);
    int builtModels();
    QSize windowSize() const { return m_window->size(); }
    // Frame times while the drawer's distance slider is dragged (the screens), or while the
    // plain scene's camera distance follows the same path.
    std::optional<Figures> measurePreview(const QString &mode, const QString &part, int models,
                                          double *swept);
    std::optional<double> buildTime(const QString &mode, const QString &part, int models)
    {
        return build(mode, part, models);
    }
    // Builds the scene and drops it again at one of three moments: right after its creation,
    // with its meshes still to load; after its first frame; or while it orbits, a frame being
    // drawn. False when the scene never came.
    bool buildAndDrop(const QString &mode, const QString &part, int models, int moment)
    {
        if (!m_window->property("mode").toString().isEmpty()) {
            m_window->setProperty("mode", QString());
            QTest::qWait(50);
        }
        m_window->setProperty("partUid", part);
        m_window->setProperty("mode", mode);
        bool came = true;
        if (moment == 1) {
            const qint64 swaps = m_frames->swaps();
            came = QTest::qWaitFor([&] { return m_frames->swaps() > swaps; }, GuiSite::WaitMs);
        } else if (moment == 2) {
            came = QTest::qWaitFor(
                    [&] { return m_window->property("ready").toBool() && builtModels() >= models; },
                    GuiSite::WaitMs);
            m_window->setProperty("orbiting", true);
            QTest::qWait(300);
        }
        m_window->setProperty("mode", QString());
        m_window->setProperty("orbiting", false);
        QTest::qWait(50);
        return came;
    }
    // The frames drawn during the last build.
    qint64 buildFrames() const { return m_buildFrames; }
    bool warmUp(int models)
    {
        return build(u"screen"_s, largePart, models, 3 * GuiSite::WaitMs).has_value();
    }

    // The drag case.
    bool listZonesAtLargePoint();
    std::optional<DragFigures> drag(const QString &name, const QString &mode, const QString &part,
                                    int models, int listed);
    // A QML expression on the benchmark's window; an error is printed, and gives nothing.
    QVariant evaluate(const QString &expression, QObject *scope)
    {
        QQmlExpression script(qmlContext(scope), scope, expression);
        const QVariant value = script.evaluate();
        if (script.hasError()) {
            std::fprintf(stderr, "%s\n", qPrintable(script.error().toString()));
            return {};
        }
        return value;
    }

    GuiSite site;
    QString largePart;
    QString emptyPart;
    std::vector<QUuid> zoneUids;
    std::vector<Model::View3DCameraPoint> points;

private:
    template<typename Add>
    std::vector<QUuid> waitAdded(Add add);
    std::optional<double> build(const QString &mode, const QString &part, int models,
                                int timeoutMs = GuiSite::WaitMs);

    QQuickWindow *m_window = nullptr;
    qint64 m_buildFrames = 0;
    std::unique_ptr<FrameRecorder> m_frames;
};

template<typename Add>
std::vector<QUuid> Harness::waitAdded(Add add)
{
    std::vector<QUuid> uids;
    bool done = false;
    add([&](const std::vector<QUuid> &added) {
        uids = added;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, GuiSite::WaitMs))
        return {};
    return uids;
}

bool Harness::seed()
{
    AbstractBackendCommunicator &api = site.communicator();
    Model::ShopPart large;
    large.name = u"Большой корпус"_s;
    Model::ShopPart empty;
    empty.name = u"Пустой корпус"_s;
    const std::vector<QUuid> parts = waitAdded([&](auto done) {
        api.addShopParts({large, empty}, done);
    });
    if (parts.size() != 2)
        return false;
    largePart = parts[0].toString();
    emptyPart = parts[1].toString();

    std::vector<Model::Zone> zones;
    for (int i = 0; i < ZoneCount; ++i) {
        Model::Zone zone;
        zone.partUid = parts[0];
        zone.name = u"Зона %1"_s.arg(i + 1);
        zone.x = 16 + 144 * (i % ZoneColumns);
        zone.y = 16 + 128 * (i / ZoneColumns);
        zone.width = 128;
        zone.height = 112;
        zones.push_back(zone);
    }
    zoneUids = waitAdded([&](auto done) { api.addZones(zones, done); });
    if (zoneUids.size() != zones.size())
        return false;

    // The items carry their place in the manifest; the zone proxies take their zone's colour
    // and so get an outline.
    QJsonArray items;
    for (int i = 0; i < ZoneCount; ++i) {
        const QVector3D at = zonePosition(i);
        items.append(QJsonObject{{u"name"_s, u"Пол %1"_s.arg(i + 1)},
                                 {u"modelHash"_s, u"plane"_s},
                                 {u"x"_s, at.x()},
                                 {u"y"_s, at.y()},
                                 {u"z"_s, at.z()},
                                 {u"scaleX"_s, zoneScale.x()},
                                 {u"scaleY"_s, zoneScale.y()},
                                 {u"proxyType"_s, u"zone"_s},
                                 {u"proxyUid"_s, zoneUids[std::size_t(i)].toString()},
                                 {u"useProxyColor"_s, true}});
    }
    for (int i = 0; i < BlockCount; ++i) {
        const QVector3D at = blockPosition(i);
        items.append(QJsonObject{{u"name"_s, u"Блок %1"_s.arg(i + 1)},
                                 {u"modelHash"_s, u"block"_s},
                                 {u"x"_s, at.x()},
                                 {u"y"_s, at.y()},
                                 {u"z"_s, at.z()},
                                 {u"scaleX"_s, blockScale.x()},
                                 {u"scaleY"_s, blockScale.y()},
                                 {u"scaleZ"_s, blockScale.z()}});
    }
    const std::vector<BundleZip::Entry> entries{
            {u"manifest.json"_s, QJsonDocument(QJsonObject{{u"items"_s, items}}).toJson()},
            {u"plane.mesh"_s, readFile(TARVIK_PLANE_MESH)},
            {u"block.mesh"_s, readFile(TARVIK_BLOCK_MESH)}};
    if (entries[1].data.isEmpty() || entries[2].data.isEmpty())
        return false;
    const QByteArray archive = BundleZip::zip(entries);
    if (waitAdded([&](auto done) { api.addView3DBundle(archive, parts[0], done); }).size()
        != std::size_t(ZoneCount + BlockCount))
        return false;

    using Point = Model::View3DCameraPoint;
    points.clear();
    for (const QUuid &part : parts) {
        points.emplace_back(QUuid(), part, u"Обзор"_s, 0, 0, 0, 40, 50, -90, 1, 300, 0, 89, -180,
                            180, 60, 1, false, std::vector<Point::OpacityOverride>{},
                            std::vector<QUuid>{}, std::vector<Point::IndicatorOverride>{},
                            std::vector<Point::ButtonOverride>{}, QUuid());
    }
    const std::vector<QUuid> pointUids
            = waitAdded([&](auto done) { api.addView3DCameraPoints(points, done); });
    if (pointUids.size() != points.size())
        return false;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i].uid = pointUids[i];
    return true;
}

bool Harness::show()
{
    const QUrl host = QUrl::fromLocalFile(u"" TARVIK_BENCH_QML_DIR "/View3DHost.qml"_s);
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
    // The site shows its windows at its own size.
    m_window->resize(WindowSize);
    if (!QTest::qWaitFor([this] { return m_window->size() == WindowSize; }, GuiSite::WaitMs))
        return false;
    m_frames = std::make_unique<FrameRecorder>(m_window);

    // The plain scene: each zone proxy above its outline, as the screen draws them, and the
    // blocks.
    const QString plane = QUrl::fromLocalFile(QStringLiteral(TARVIK_PLANE_MESH)).toString();
    const QString block = QUrl::fromLocalFile(QStringLiteral(TARVIK_BLOCK_MESH)).toString();
    QVariantList models;
    for (int i = 0; i < ZoneCount; ++i) {
        const QVector3D at = zonePosition(i);
        models.append(QVariantMap{{u"source"_s, plane},
                                  {u"position"_s, at + QVector3D(0, 0, 0.01f)},
                                  {u"scale"_s, zoneScale},
                                  {u"color"_s, QColor(u"#8bc34a"_s)}});
        models.append(QVariantMap{{u"source"_s, plane},
                                  {u"position"_s, at},
                                  {u"scale"_s, zoneScale + QVector3D(0.05f, 0.05f, 0)},
                                  {u"color"_s, QColor(u"#455a24"_s)}});
    }
    for (int i = 0; i < BlockCount; ++i) {
        models.append(QVariantMap{{u"source"_s, block},
                                  {u"position"_s, blockPosition(i)},
                                  {u"scale"_s, blockScale},
                                  {u"color"_s, QColor(u"#cccccc"_s)}});
    }
    m_window->setProperty("plainModels", models);
    return true;
}

// Walked in C++: the scene is polled all through a build, and a walk in QML, which has to
// remember the nodes it saw in a Set (linear in this engine), cost the GUI thread more than
// the build it was timing.
int Harness::builtModels()
{
    QVariant scene;
    QMetaObject::invokeMethod(m_window, "sceneRoot", Q_RETURN_ARG(QVariant, scene));
    int count = 0;
    const std::function<void(QQuick3DObject *)> walk = [&](QQuick3DObject *node) {
        if (node->inherits("QQuick3DModel") && node->property("visible").toBool()
            && !node->property("source").toUrl().isEmpty())
            ++count;
        for (QQuick3DObject *child : node->childItems())
            walk(child);
    };
    if (auto *root = scene.value<QQuick3DObject *>())
        walk(root);
    return count;
}

// Milliseconds from the scene's creation until `models` models have their mesh and a frame
// is drawn after that, or nothing when that did not come.
std::optional<double> Harness::build(const QString &mode, const QString &part, int models,
                                     int timeoutMs)
{
    m_window->setProperty("mode", QString());
    QTest::qWait(500);
    m_window->setProperty("partUid", part);
    QElapsedTimer timer;
    timer.start();
    const qint64 framesBefore = m_frames->swaps();
    m_window->setProperty("mode", mode);
    if (!QTest::qWaitFor(
                [&] { return m_window->property("ready").toBool() && builtModels() >= models; },
                timeoutMs))
        return std::nullopt;
    // The frame that shows them may have been drawn between two looks, and a still scene
    // draws no other: one is asked for, which costs little if the scene has been drawn.
    const qint64 swaps = m_frames->swaps();
    m_window->update();
    if (!QTest::qWaitFor([&] { return m_frames->swaps() != swaps; }, GuiSite::WaitMs))
        return std::nullopt;
    m_buildFrames = m_frames->swaps() - framesBefore;
    return double(timer.nsecsElapsed()) / 1e6;
}

std::optional<Figures> Harness::measure(const QString &name, const QString &mode,
                                        const QString &part, int models)
{
    Figures figures;
    std::vector<qint64> builds;
    for (int i = 0; i < Builds; ++i) {
        const std::optional<double> ms = build(mode, part, models);
        if (!ms) {
            std::fprintf(stderr, "The %s scene never showed %d models and a frame (it has %d)\n",
                         qPrintable(mode), models, builtModels());
            return std::nullopt;
        }
        builds.push_back(qint64(*ms * 1e6));
    }
    std::sort(builds.begin(), builds.end());
    figures.buildMs = double(builds[builds.size() / 2]) / 1e6;
    // The camera's flight to the part's point and the outlines' first colours end.
    QTest::qWait(2000);
    figures.models = builtModels();

    const qint64 before = m_frames->swaps();
    QTest::qWait(3000);
    figures.idleFrames = m_frames->swaps() - before;
    // What was measured, to look at: "bench-view3d-<scene>.png" in the screenshots folder.
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_FOLDER));
    m_window->grabWindow().save(
            QStringLiteral(TARVIK_SCREENSHOT_FOLDER "/bench-view3d-%1.png").arg(name));

    m_frames->start();
    m_window->setProperty("orbiting", true);
    QTest::qWait(10000);
    m_window->setProperty("orbiting", false);
    const std::vector<double> orbit = m_frames->stop();
    figures.orbitFrames = int(orbit.size());
    figures.orbitMean = FrameStats::mean(orbit);
    figures.orbitP95 = FrameStats::percentile(orbit, 0.95);
    return figures;
}

// The large part's point names its first 100 zones (the empty part's none), and the zone
// panel is unfolded, as the connection keeps it.
bool Harness::listZonesAtLargePoint()
{
    Model::View3DCameraPoint point = points.front();
    point.zones.assign(zoneUids.begin(), zoneUids.begin() + ListedZones);
    AbstractBackendCommunicator &api = site.communicator();
    api.changeView3DCameraPoints({point});
    // Taken once the publication brings it back.
    if (!QTest::qWaitFor(
                [&] {
                    const auto &cached = api.cache().view3DCameraPoints();
                    return std::find(cached.begin(), cached.end(), point) != cached.end();
                },
                GuiSite::WaitMs))
        return false;
    points.front() = point;
    // In the main window's context, which imports the connection's storage.
    QObject *main = site.shell().engine()->rootObjects().value(0);
    site.evaluate(u"ConnectionStorage.view3DZonesCollapsed = false"_s, main);
    return site.evaluate(u"ConnectionStorage.view3DZonesCollapsed === false"_s, main).toBool();
}

// Frame times while the scripted drag turns the camera for 10 s, after the scene is built
// and its camera has come to the part's point; for the screen, once its zone panel lists
// `listed` rows, unfolded.
std::optional<DragFigures> Harness::drag(const QString &name, const QString &mode,
                                         const QString &part, int models, int listed)
{
    DragFigures figures;
    if (!build(mode, part, models)) {
        std::fprintf(stderr, "The %s scene never showed %d models and a frame (it has %d)\n",
                     qPrintable(mode), models, builtModels());
        return std::nullopt;
    }
    QTest::qWait(2000);
    if (mode == u"screen"_s) {
        QQmlExpression rows(site.shell().engine()->contextForObject(m_window), m_window,
                            u"screen.zoneInfoPanel.list.count"_s);
        QQmlExpression height(site.shell().engine()->contextForObject(m_window), m_window,
                              u"screen.zoneInfoPanel.list.height"_s);
        // The panel hides itself while it lists nothing; with rows it must be unfolded.
        if (!QTest::qWaitFor(
                    [&] {
                        return rows.evaluate().toInt() == listed
                               && (listed == 0 || height.evaluate().toDouble() > 40);
                    },
                    GuiSite::WaitMs)) {
            std::fprintf(stderr, "The zone panel lists %d zones in %.0f px, not %d unfolded\n",
                         rows.evaluate().toInt(), height.evaluate().toDouble(), listed);
            return std::nullopt;
        }
        figures.listed = rows.evaluate().toInt();
    }
    QDir().mkpath(QStringLiteral(TARVIK_SCREENSHOT_FOLDER));
    m_window->grabWindow().save(
            QStringLiteral(TARVIK_SCREENSHOT_FOLDER "/bench-view3d-drag-%1.png").arg(name));

    QMetaObject::invokeMethod(m_window, "startDrag");
    // Past the handler's click distance and into a steady pace.
    QTest::qWait(500);
    m_frames->start();
    const int movesBefore = m_window->property("dragMoves").toInt();
    const double turnedBefore = m_window->property("dragTurned").toDouble();
    QTest::qWait(10000);
    const std::vector<double> frames = m_frames->stop();
    figures.moves = m_window->property("dragMoves").toInt() - movesBefore;
    figures.turnedDegrees = m_window->property("dragTurned").toDouble() - turnedBefore;
    QMetaObject::invokeMethod(m_window, "stopDrag");
    figures.frames = int(frames.size());
    figures.mean = FrameStats::mean(frames);
    figures.p95 = FrameStats::percentile(frames, 0.95);
    return figures;
}

// Where the slider drag stands after `ms` of its 10 s: up from the stored distance to 90 % of
// the range and back, twice, as a hand would go.
double previewFraction(double start, qint64 ms)
{
    return start + (0.9 - start) * (0.5 - 0.5 * std::cos(2 * M_PI * double(ms) / 5000));
}

std::optional<Figures> Harness::measurePreview(const QString &mode, const QString &part, int models,
                                               double *swept)
{
    // A scene that is up already is kept.
    const bool shown = m_window->property("mode").toString() == mode
                       && m_window->property("partUid").toString() == part
                       && m_window->property("ready").toBool() && builtModels() >= models;
    if (!shown && !build(mode, part, models))
        return std::nullopt;
    // The camera's flight to the part's point ends.
    QTest::qWait(2000);
    Figures figures;
    figures.models = builtModels();
    constexpr qint64 DragMs = 10000;
    constexpr double From = 1;
    constexpr double To = 300;
    const double start = (40 - From) / (To - From);
    double lowest = 1e9;
    double highest = -1e9;
    const auto note = [&](double distance) {
        lowest = std::min(lowest, distance);
        highest = std::max(highest, distance);
    };
    QElapsedTimer clock;
    if (mode == u"plain"_s) {
        m_frames->start();
        clock.start();
        while (clock.elapsed() < DragMs) {
            m_window->setProperty("distance",
                                  From + previewFraction(start, clock.elapsed()) * (To - From));
            note(evaluate(u"activeCamera.distance"_s, m_window).toDouble());
            QTest::qWait(16);
        }
    } else {
        evaluate(u"screen.editCamera(screen.cameraSelector.selectedCamera.uid)"_s, m_window);
        if (!QTest::qWaitFor(
                    [this] {
                        return evaluate(u"screen.cameraEditDrawer.opened"_s, m_window).toBool();
                    },
                    GuiSite::WaitMs))
            return std::nullopt;
        QQuickItem *slider
                = evaluate(u"screen.cameraEditDrawer.editColumn.distanceRow.slider"_s, m_window)
                          .value<QQuickItem *>();
        QQuickItem *handle = slider ? slider->property("handle").value<QQuickItem *>() : nullptr;
        if (!handle)
            return std::nullopt;
        // The handle's centre at a fraction of the range, in the window.
        const qreal left = slider->property("leftPadding").toReal();
        const qreal travel = slider->property("availableWidth").toReal() - handle->width();
        const qreal y = handle->y() + handle->height() / 2;
        const auto at = [&](double fraction) {
            return slider->mapToScene(QPointF(left + fraction * travel + handle->width() / 2, y))
                    .toPoint();
        };
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, at(start));
        m_frames->start();
        clock.start();
        QPoint last = at(start);
        while (clock.elapsed() < DragMs) {
            last = at(previewFraction(start, clock.elapsed()));
            QTest::mouseMove(m_window, last);
            note(evaluate(u"activeCamera.distance"_s, m_window).toDouble());
            QTest::qWait(16);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, last);
    }
    const std::vector<double> frames = m_frames->stop();
    if (mode != u"plain"_s)
        evaluate(u"screen.cameraEditDrawer.close()"_s, m_window);
    figures.orbitFrames = int(frames.size());
    figures.orbitMean = FrameStats::mean(frames);
    figures.orbitP95 = FrameStats::percentile(frames, 0.95);
    *swept = highest - lowest;
    return figures;
}

void printPreview(const char *name, const Figures &figures, double swept)
{
    std::printf("%-13s models %5d | preview drag: %4d frames, mean %7.2f ms, p95 %7.2f ms, "
                "distance swept %.1f\n",
                name, figures.models, figures.orbitFrames, figures.orbitMean, figures.orbitP95,
                swept);
}

void print(const char *name, const Figures &figures)
{
    std::printf("%-13s models %5d | build %8.1f ms | idle 3 s: %3lld frames | orbit: %4d frames, "
                "mean %7.2f ms, p95 %7.2f ms\n",
                name, figures.models, figures.buildMs, figures.idleFrames, figures.orbitFrames,
                figures.orbitMean, figures.orbitP95);
}

double ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

void print(const char *name, const DragFigures &figures)
{
    std::printf("%-13s zone panel %3d rows | drag: %4d moves, turned %7.1f deg | %4d frames, "
                "mean %7.2f ms, p95 %7.2f ms\n",
                name, figures.listed, figures.moves, figures.turnedDegrees, figures.frames,
                figures.mean, figures.p95);
}

// The drag case (see the top): false when a scene did not come or the panel did not list
// its zones.
bool runDragCase(Harness &harness, int own)
{
    if (!harness.listZonesAtLargePoint()) {
        std::fprintf(stderr, "The camera point's zones could not be changed\n");
        return false;
    }
    const std::optional<DragFigures> empty
            = harness.drag(u"empty"_s, u"screen"_s, harness.emptyPart, own, 0);
    const std::optional<DragFigures> large
            = empty ? harness.drag(u"large"_s, u"screen"_s, harness.largePart, own + LargeModels,
                                   ListedZones)
                    : std::nullopt;
    const std::optional<DragFigures> plain
            = large ? harness.drag(u"plain"_s, u"plain"_s, QString(), LargeModels, -1)
                    : std::nullopt;
    if (!plain)
        return false;
    std::printf("Drag case (one pointer move each animation frame, %d zones listed on the large "
                "part):\n",
                ListedZones);
    print("screen, empty", *empty);
    print("screen, large", *large);
    print("plain View3D", *plain);
    std::printf("large screen / plain while dragging: mean frame %.2f, p95 frame %.2f "
                "(goal <= 1.5); large / empty screen: mean frame %.2f\n",
                ratio(large->mean, plain->mean), ratio(large->p95, plain->p95),
                ratio(large->mean, empty->mean));
    return true;
}

// Each scene built and dropped `rounds` times, at the three moments of buildAndDrop in turn:
// dropping a 3D scene must never pull it from under the render thread.
bool teardownsOnly(Harness &harness, int rounds)
{
    if (!harness.buildTime(u"screen"_s, harness.emptyPart, 0)
        || !harness.warmUp(harness.builtModels() + LargeModels))
        return false;
    const int models = harness.builtModels();
    for (int i = 0; i < std::max(rounds, 1); ++i) {
        if (!harness.buildAndDrop(u"screen"_s, harness.largePart, models, i % 3)
            || !harness.buildAndDrop(u"plain"_s, QString(), LargeModels, i % 3)) {
            std::fprintf(stderr, "A scene never came in round %d\n", i + 1);
            return false;
        }
    }
    std::printf("%d builds and teardowns of the large screen and of the plain scene each\n",
                std::max(rounds, 1));
    return true;
}

// The large screen's and the plain scene's build times in turn, `rounds` times, with their
// medians.
bool buildsOnly(Harness &harness, int rounds)
{
    const std::optional<double> own = harness.buildTime(u"screen"_s, harness.emptyPart, 0);
    if (!own || !harness.warmUp(harness.builtModels() + LargeModels))
        return false;
    const int models = harness.builtModels();
    std::vector<double> screen;
    std::vector<double> plain;
    for (int i = 0; i < std::max(rounds, 1); ++i) {
        const std::optional<double> large
                = harness.buildTime(u"screen"_s, harness.largePart, models);
        const qint64 largeFrames = harness.buildFrames();
        const std::optional<double> bare = harness.buildTime(u"plain"_s, QString(), LargeModels);
        const qint64 bareFrames = harness.buildFrames();
        if (!large || !bare) {
            std::fprintf(stderr, "A scene never showed its models (%d)\n", harness.builtModels());
            return false;
        }
        screen.push_back(*large);
        plain.push_back(*bare);
        std::printf("round %d: large screen %8.1f ms (%lld frames), plain View3D %8.1f ms "
                    "(%lld frames)\n",
                    i + 1, *large, largeFrames, *bare, bareFrames);
        std::fflush(stdout);
    }
    std::sort(screen.begin(), screen.end());
    std::sort(plain.begin(), plain.end());
    const double large = screen[screen.size() / 2];
    const double bare = plain[plain.size() / 2];
    std::printf("cores %d, %d models: median build, large screen %.1f ms, plain View3D %.1f ms, "
                "ratio %.2f (goal <= 1.5)\n",
                QThread::idealThreadCount(), models, large, bare, ratio(large, bare));
    return true;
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
    QElapsedTimer seeding;
    seeding.start();
    if (!harness.seed()) {
        std::fprintf(stderr, "The parts, zones, bundle or camera points could not be added\n");
        return 1;
    }
    std::printf("Seeded through the API in %.1f s\n", double(seeding.elapsed()) / 1000);
    if (!harness.show()) {
        std::fprintf(stderr, "The benchmark's window did not load\n");
        return 1;
    }

    // "--builds N": only the build times, the large screen and the plain scene taken in turn
    // N times, for profiling the build.
    const QStringList arguments = app.arguments();
    const qsizetype buildsAt = arguments.indexOf(u"--builds"_s);
    if (buildsAt >= 0)
        return buildsOnly(harness, arguments.value(buildsAt + 1).toInt()) ? 0 : 1;
    const qsizetype teardownsAt = arguments.indexOf(u"--teardowns"_s);
    if (teardownsAt >= 0)
        return teardownsOnly(harness, arguments.value(teardownsAt + 1).toInt()) ? 0 : 1;

    // The screen's own models besides the items (none while viewing, unless it gains some).
    const std::optional<Figures> empty
            = harness.measure(u"empty"_s, u"screen"_s, harness.emptyPart, 0);
    if (!empty)
        return 1;
    const int own = empty->models;
    // Once, uncounted: the client fetches the meshes of its 700 rows.
    if (!harness.warmUp(own + LargeModels)) {
        std::fprintf(stderr, "The large part's models never all came (%d)\n",
                     harness.builtModels());
        return 1;
    }
    const std::optional<Figures> large
            = harness.measure(u"large"_s, u"screen"_s, harness.largePart, own + LargeModels);
    // The camera point edit drawer's preview over each scene; the plain scene's on the one
    // that was just orbited.
    double sweptEmpty = 0;
    double sweptLarge = 0;
    double sweptPlain = 0;
    const std::optional<Figures> previewEmpty
            = harness.measurePreview(u"screen"_s, harness.emptyPart, own, &sweptEmpty);
    const std::optional<Figures> previewLarge = harness.measurePreview(
            u"screen"_s, harness.largePart, own + LargeModels, &sweptLarge);
    const std::optional<Figures> plain
            = harness.measure(u"plain"_s, u"plain"_s, QString(), LargeModels);
    const std::optional<Figures> previewPlain
            = harness.measurePreview(u"plain"_s, QString(), LargeModels, &sweptPlain);
    if (!large || !plain)
        return 1;
    if (!previewEmpty || !previewLarge || !previewPlain) {
        std::fprintf(stderr, "The preview drag could not be played\n");
        return 1;
    }

    std::printf("cores %d, window %d x %d\n", QThread::idealThreadCount(),
                harness.windowSize().width(), harness.windowSize().height());
    print("screen, empty", *empty);
    print("screen, large", *large);
    print("plain View3D", *plain);
    std::printf("large screen / plain: build %.2f, mean frame %.2f, p95 frame %.2f (goal <= 1.5); "
                "frames while nothing changes: %lld (goal 0)\n",
                ratio(large->buildMs, plain->buildMs), ratio(large->orbitMean, plain->orbitMean),
                ratio(large->orbitP95, plain->orbitP95), large->idleFrames);
    std::fflush(stdout);
    printPreview("screen, empty", *previewEmpty, sweptEmpty);
    printPreview("screen, large", *previewLarge, sweptLarge);
    printPreview("plain View3D", *previewPlain, sweptPlain);
    std::printf("preview, large screen / plain: mean frame %.2f, p95 frame %.2f (goal <= 1.5)\n",
                ratio(previewLarge->orbitMean, previewPlain->orbitMean),
                ratio(previewLarge->orbitP95, previewPlain->orbitP95));

    if (!runDragCase(harness, own))
        return 1;
    std::fflush(stdout);
    harness.site.shutDown();
    return 0;
}
