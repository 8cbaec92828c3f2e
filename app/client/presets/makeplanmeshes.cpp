// tarvik_make_plan_meshes: writes the 3D models of a demonstration site's plan parts, files
// in Quick 3D's mesh format, from the site's readable description: for each entry of its
// "scene", a floor slab under the part's zones and low walls round each zone, as plain boxes;
// for an entry that names a "zone", a thin patch on the floor within that zone's walls, which
// the 3D view draws in the zone's colour.
//
// Run by the build: tarvik_make_plan_meshes <description.json> <folder>. Each entry's model
// goes to "<folder>/<mesh>.mesh", where the preset generator reads it.
//
// A plan pixel is 1/32 of a scene unit, as the 3D view's zone nodes take it; Z is up and the
// plan's downward Y runs to -Y, so that a camera south of the model (yaw -90) sees the part
// as its plan lies. Each model is centred on the origin: an item at the origin shows it where
// a camera point that looks at the origin frames it. Two subsets, "floor" and "walls", take
// the item's two materials in that order.
#include "meshwriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr double PixelsPerUnit = 32;
// Round the zones, in plan pixels.
constexpr double FloorMargin = 32;
constexpr float FloorThickness = 0.2f;
constexpr float WallThickness = 0.15f;
constexpr float WallHeight = 1.0f;
// Raised enough to have a side: a model flat along an axis shows as nothing from there.
constexpr float PatchHeight = 0.12f;

class MeshBuilder
{
public:
    // An axis-aligned box, every face flat with four vertices of its own and wound
    // counter-clockwise seen from outside.
    void addBox(const QVector3D &low, const QVector3D &high)
    {
        if (!m_open) {
            m_open = MeshWriter::Subset{};
            m_open->offset = quint32(m_indices.size() / sizeof(quint32));
            m_open->minimum = low;
            m_open->maximum = high;
        }
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            for (const bool positive : {false, true}) {
                QVector3D normal;
                normal[axis] = positive ? 1.0f : -1.0f;
                const float plane = positive ? high[axis] : low[axis];
                const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                QVector3D points[4];
                for (int k = 0; k < 4; ++k) {
                    points[k][axis] = plane;
                    points[k][u] = corners[k][0] > 0 ? high[u] : low[u];
                    points[k][v] = corners[k][1] > 0 ? high[v] : low[v];
                }
                // u × v is the axis: the corners run counter-clockwise seen from its side.
                MeshWriter::appendQuad(m_vertices, m_indices, m_next, points, normal, corners,
                                       positive);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            m_open->minimum[axis] = std::min(m_open->minimum[axis], low[axis]);
            m_open->maximum[axis] = std::max(m_open->maximum[axis], high[axis]);
        }
    }

    // Ends the subset of the boxes added since the last one ended.
    void endSubset(const QString &name)
    {
        if (!m_open)
            return;
        m_open->name = name;
        m_open->count = quint32(m_indices.size() / sizeof(quint32)) - m_open->offset;
        m_subsets.push_back(*m_open);
        m_open.reset();
    }

    bool write(const QString &path, QString *error) const
    {
        return MeshWriter::write(path, m_vertices, m_indices, m_subsets, error);
    }

private:
    QByteArray m_vertices;
    QByteArray m_indices;
    quint32 m_next = 0;
    std::vector<MeshWriter::Subset> m_subsets;
    std::optional<MeshWriter::Subset> m_open;
};

QRectF zoneRect(const QJsonObject &zone)
{
    return {zone.value(u"x").toDouble(), zone.value(u"y").toDouble(),
            zone.value(u"width").toDouble(), zone.value(u"height").toDouble()};
}

// The part's zones: each one's plan rectangle by its key, and the rectangle round them all.
struct PartPlan
{
    QHash<QString, QRectF> rooms;
    std::vector<QRectF> inOrder;
    QRectF extent;
};

std::optional<PartPlan> planOf(const QJsonArray &zones, const QString &part, QString *error)
{
    PartPlan plan;
    for (const QJsonValue &value : zones) {
        const QJsonObject zone = value.toObject();
        if (zone.value(u"part").toString() != part)
            continue;
        const QRectF room = zoneRect(zone);
        if (!room.isValid()) {
            *error = QStringLiteral("zone \"%1\" has no area").arg(zone.value(u"name").toString());
            return std::nullopt;
        }
        plan.rooms.insert(zone.value(u"key").toString(), room);
        plan.inOrder.push_back(room);
        plan.extent = plan.extent.united(room);
    }
    if (plan.inOrder.empty()) {
        *error = QStringLiteral("plan part \"%1\" has no zones").arg(part);
        return std::nullopt;
    }
    return plan;
}

// A plan point in the scene of a model centred on the part's zones.
QVector3D sceneOf(const PartPlan &plan, double x, double y)
{
    const QPointF centre = plan.extent.center();
    return QVector3D(float((x - centre.x()) / PixelsPerUnit), float(-(y - centre.y()) / PixelsPerUnit),
                     0.0f);
}

// The patch of one zone: its rectangle within the walls, on the floor, as the part's model
// places it.
bool writeZone(const QJsonArray &zones, const QString &part, const QString &zoneKey,
               const QString &path, QString *error)
{
    const std::optional<PartPlan> plan = planOf(zones, part, error);
    if (!plan)
        return false;
    const auto room = plan->rooms.constFind(zoneKey);
    if (room == plan->rooms.constEnd()) {
        *error = QStringLiteral("plan part \"%1\" has no zone \"%2\"").arg(part, zoneKey);
        return false;
    }
    const QVector3D low = sceneOf(*plan, room->left(), room->bottom())
            + QVector3D(WallThickness, WallThickness, 0);
    const QVector3D high = sceneOf(*plan, room->right(), room->top())
            + QVector3D(-WallThickness, -WallThickness, PatchHeight);
    MeshBuilder mesh;
    mesh.addBox(low, high);
    mesh.endSubset(QStringLiteral("floor"));
    return mesh.write(path, error);
}

bool writePart(const QJsonArray &zones, const QString &part, const QString &path, QString *error)
{
    const std::optional<PartPlan> found = planOf(zones, part, error);
    if (!found)
        return false;
    const PartPlan &plan = *found;
    const QRectF &extent = plan.extent;
    const std::vector<QRectF> &rooms = plan.inOrder;
    const auto scene = [&plan](double x, double y) { return sceneOf(plan, x, y); };

    MeshBuilder mesh;
    const QRectF floor = extent.adjusted(-FloorMargin, -FloorMargin, FloorMargin, FloorMargin);
    const QVector3D floorLow = scene(floor.left(), floor.bottom());
    const QVector3D floorHigh = scene(floor.right(), floor.top());
    mesh.addBox(floorLow - QVector3D(0, 0, FloorThickness), floorHigh);
    mesh.endSubset(QStringLiteral("floor"));

    for (const QRectF &room : rooms) {
        const QVector3D low = scene(room.left(), room.bottom());
        const QVector3D high = scene(room.right(), room.top()) + QVector3D(0, 0, WallHeight);
        // The south and north walls run the room's whole width, the west and east ones
        // between them, so that no two boxes share a face's area.
        mesh.addBox(low, QVector3D(high.x(), low.y() + WallThickness, high.z()));
        mesh.addBox(QVector3D(low.x(), high.y() - WallThickness, low.z()), high);
        mesh.addBox(QVector3D(low.x(), low.y() + WallThickness, low.z()),
                    QVector3D(low.x() + WallThickness, high.y() - WallThickness, high.z()));
        mesh.addBox(QVector3D(high.x() - WallThickness, low.y() + WallThickness, low.z()),
                    QVector3D(high.x(), high.y() - WallThickness, high.z()));
    }
    mesh.endSubset(QStringLiteral("walls"));
    return mesh.write(path, error);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description.json> <folder>\n", argv[0]);
        return 2;
    }
    const QString descriptionFile = QString::fromLocal8Bit(argv[1]);
    QFile file(descriptionFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s cannot be read: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        std::fprintf(stderr, "%s is no JSON object: %s\n", argv[1],
                     qPrintable(parseError.errorString()));
        return 1;
    }
    const QJsonObject site = document.object();
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    for (const QJsonValue &value : site.value(u"scene").toArray()) {
        const QJsonObject model = value.toObject();
        const QString mesh = model.value(u"mesh").toString();
        QString error;
        const QString file = folder.filePath(mesh + QStringLiteral(".mesh"));
        const QJsonArray zones = site.value(u"zones").toArray();
        const QString part = model.value(u"part").toString();
        if (mesh.isEmpty() || mesh.contains(u'/')
            || !(model.contains(u"zone")
                         ? writeZone(zones, part, model.value(u"zone").toString(), file, &error)
                         : writePart(zones, part, file, &error))) {
            std::fprintf(stderr, "tarvik_make_plan_meshes: model \"%s\": %s\n", qPrintable(mesh),
                         qPrintable(error.isEmpty() ? QStringLiteral("no plain mesh name") : error));
            return 1;
        }
    }
    return 0;
}
