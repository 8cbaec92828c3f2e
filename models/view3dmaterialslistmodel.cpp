/*
 * Keeps a ready flag for each texture slot of each published material and tells views which roles
 * changed. setBundle brings the rows in line with a bundle and reads the flags of new rows and
 * changed slots from the textures model; after that onTextureReady keeps the flags current. The
 * textures model must have taken the bundle first, since the flags are answered from its rows. A
 * readiness change made by setBundle shows up as dataChanged alone, so whoever follows
 * materialReady has to ask isMaterialReady again after a bundle.
 */
#include "models/view3dmaterialslistmodel.h"

#include "models/view3dtextureslistmodel.h"

#include <QHash>
#include <QSet>

View3DMaterialsListModel::View3DMaterialsListModel(View3DTexturesListModel *textures,
                                                   QObject *parent)
    : QAbstractListModel(parent)
    , m_textures(textures)
{
    // The textures model also emits textureReady while it takes a bundle, before setBundle runs
    // here, so the slot then works on the rows of the previous bundle.
    connect(m_textures, &View3DTexturesListModel::textureReady, this,
            &View3DMaterialsListModel::onTextureReady);
}

int View3DMaterialsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant View3DMaterialsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Item &item = m_rows[std::size_t(index.row())];
    const Model::View3DMaterial &m = item.material;
    switch (role) {
    case NameRole:
        return m.name;
    case BaseColorRole:
        return m.baseColor;
    case RoughnessRole:
        return m.roughness;
    case RoughnessMapRole:
        return m.roughnessMap;
    case CullModeRole:
        return Model::View3DMaterial::cullModeToString(m.cullMode);
    case AlphaModeRole:
        return Model::View3DMaterial::alphaModeToString(m.alphaMode);
    case HasTextureRole:
        return m.hasTexture();
    case MetalnessRole:
        return m.metalness;
    case MetalnessMapRole:
        return m.metalnessMap;
    case IndexOfRefractionRole:
        return m.indexOfRefraction;
    case NormalStrengthRole:
        return m.normalStrength;
    case NormalMapRole:
        return m.normalMap;
    case SpecularAmountRole:
        return m.specularAmount;
    case SpecularTintRole:
        return m.specularTint;
    case SpecularMapRole:
        return m.specularMap;
    case ClearcoatAmountRole:
        return m.clearcoatAmount;
    case ClearcoatMapRole:
        return m.clearcoatMap;
    case ClearcoatRoughnessAmountRole:
        return m.clearcoatRoughnessAmount;
    case ThicknessFactorRole:
        return m.thicknessFactor;
    case ThicknessMapRole:
        return m.thicknessMap;
    case ReadyRole:
        return item.ready();
    default:
        return {};
    }
}

QHash<int, QByteArray> View3DMaterialsListModel::roleNames() const
{
    // Delegates bind to these names, so renaming one breaks the QML that uses it, and a role left
    // out here cannot be reached by name.
    static const QHash<int, QByteArray> roles{
            {NameRole, "name"},
            {BaseColorRole, "baseColor"},
            {RoughnessRole, "roughness"},
            {RoughnessMapRole, "roughnessMap"},
            {CullModeRole, "cullMode"},
            {AlphaModeRole, "alphaMode"},
            {HasTextureRole, "hasTexture"},
            {MetalnessRole, "metalness"},
            {MetalnessMapRole, "metalnessMap"},
            {IndexOfRefractionRole, "indexOfRefraction"},
            {NormalStrengthRole, "normalStrength"},
            {NormalMapRole, "normalMap"},
            {SpecularAmountRole, "specularAmount"},
            {SpecularTintRole, "specularTint"},
            {SpecularMapRole, "specularMap"},
            {ClearcoatAmountRole, "clearcoatAmount"},
            {ClearcoatMapRole, "clearcoatMap"},
            {ClearcoatRoughnessAmountRole, "clearcoatRoughnessAmount"},
            {ThicknessFactorRole, "thicknessFactor"},
            {ThicknessMapRole, "thicknessMap"},
            {ReadyRole, "ready"},
    };
    return roles;
}

bool View3DMaterialsListModel::mapReady(const QString &map) const
{
    // A name without a row in the textures model counts as not ready, so a material that names a
    // texture the bundle lacks is not ready when its row is made.
    return map.isEmpty() || m_textures->isTextureReady(map);
}

bool View3DMaterialsListModel::baseColorReady(const QString &baseColor) const
{
    // With "#ff8800" the slot is ready at once, while "oak" is ready only when the texture of that
    // name is.
    return baseColor.startsWith(u'#') || m_textures->isTextureReady(baseColor);
}

// Asks the textures model about the slots instead of leaving the flags at false: a texture that is
// ready by now sent its textureReady before this row existed, so no signal would set the flag.
View3DMaterialsListModel::Item
View3DMaterialsListModel::makeItem(const Model::View3DMaterial &material) const
{
    Item item;
    item.material = material;
    item.baseColorReady = baseColorReady(material.baseColor);
    item.normalMapReady = mapReady(material.normalMap);
    if (!material.normalMap.isEmpty())
        qCDebug(view3DLog) << "Nmap" << material.normalMap << item.normalMapReady;
    item.roughnessMapReady = mapReady(material.roughnessMap);
    item.metalnessMapReady = mapReady(material.metalnessMap);
    item.specularMapReady = mapReady(material.specularMap);
    item.clearcoatMapReady = mapReady(material.clearcoatMap);
    item.thicknessMapReady = mapReady(material.thicknessMap);
    return item;
}

namespace {

// Exact comparison, so that a NaN always counts as a change.
bool numberChanged(double a, double b)
{
    return !(a == b);
}

} // namespace

// Works in three passes: drops the rows whose name is gone, updates the rest in place, then
// appends the new names. Rows that stay keep their own order rather than the bundle's: rows A, B,
// C and a bundle of C, D, A give A, C, D.
void View3DMaterialsListModel::setBundle(const Model::View3DBundle &bundle)
{
    QHash<QString, const Model::View3DMaterial *> materials;
    for (const Model::View3DMaterial &material : bundle.materials)
        materials.insert(material.name, &material);

    // i moves on only when a row stays; after an erase the next row has slid into place i and must
    // be looked at too.
    for (int i = 0; i < int(m_rows.size());) {
        if (materials.contains(m_rows[std::size_t(i)].material.name)) {
            ++i;
            continue;
        }
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }

    QSet<QString> present;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &item = m_rows[std::size_t(i)];
        // Never null here: the pass above removed the rows whose name is not in the map.
        const Model::View3DMaterial &m = *materials.value(item.material.name);
        // A reference to the row's own material, not a copy, so the comparisons have to come
        // before item.material is overwritten below.
        const Model::View3DMaterial &old = item.material;
        const bool wasReady = item.ready();
        QList<int> roles;
        if (m.alphaMode != old.alphaMode)
            roles << AlphaModeRole;
        if (m.cullMode != old.cullMode)
            roles << CullModeRole;
        if (m.baseColor != old.baseColor) {
            roles << BaseColorRole << HasTextureRole;
            // A slot's flag is looked up again only when its name changes; for an unchanged name
            // onTextureReady has followed the texture's signals.
            item.baseColorReady = baseColorReady(m.baseColor);
        }
        if (numberChanged(m.roughness, old.roughness))
            roles << RoughnessRole;
        if (m.roughnessMap != old.roughnessMap) {
            roles << RoughnessMapRole;
            item.roughnessMapReady = mapReady(m.roughnessMap);
        }
        if (numberChanged(m.metalness, old.metalness))
            roles << MetalnessRole;
        if (m.metalnessMap != old.metalnessMap) {
            roles << MetalnessMapRole;
            item.metalnessMapReady = mapReady(m.metalnessMap);
        }
        if (numberChanged(m.indexOfRefraction, old.indexOfRefraction))
            roles << IndexOfRefractionRole;
        if (numberChanged(m.normalStrength, old.normalStrength))
            roles << NormalStrengthRole;
        if (m.normalMap != old.normalMap) {
            roles << NormalMapRole;
            item.normalMapReady = mapReady(m.normalMap);
        }
        if (numberChanged(m.specularAmount, old.specularAmount))
            roles << SpecularAmountRole;
        if (numberChanged(m.specularTint, old.specularTint))
            roles << SpecularTintRole;
        if (m.specularMap != old.specularMap) {
            roles << SpecularMapRole;
            item.specularMapReady = mapReady(m.specularMap);
        }
        if (numberChanged(m.clearcoatAmount, old.clearcoatAmount))
            roles << ClearcoatAmountRole;
        if (numberChanged(m.clearcoatRoughnessAmount, old.clearcoatRoughnessAmount))
            roles << ClearcoatRoughnessAmountRole;
        if (m.clearcoatMap != old.clearcoatMap) {
            roles << ClearcoatMapRole;
            item.clearcoatMapReady = mapReady(m.clearcoatMap);
        }
        if (numberChanged(m.thicknessFactor, old.thicknessFactor))
            roles << ThicknessFactorRole;
        if (m.thicknessMap != old.thicknessMap) {
            roles << ThicknessMapRole;
            item.thicknessMapReady = mapReady(m.thicknessMap);
        }
        item.material = m;
        // Swapping one ready map for another tells the map's role but not this one, as the row was
        // ready before and still is.
        if (item.ready() != wasReady)
            roles << ReadyRole;
        // A material the bundle brought as it was is not told: every save of a 3D item
        // publishes the whole bundle. (An empty list would tell the views that any role may
        // have changed.)
        if (!roles.isEmpty())
            emit dataChanged(index(i), index(i), roles);
        present.insert(m.name);
    }

    // New materials go at the end, one row each: a name that comes twice in the bundle is skipped
    // the second time.
    for (const Model::View3DMaterial &material : bundle.materials) {
        if (present.contains(material.name))
            continue;
        present.insert(material.name);
        const int row = int(m_rows.size());
        beginInsertRows({}, row, row);
        m_rows.push_back(makeItem(material));
        endInsertRows();
    }
}

// Searches by name and stops at the first hit, which is the only one because setBundle makes no
// second row for a name.
bool View3DMaterialsListModel::isMaterialReady(const QString &name) const
{
    for (const Item &item : m_rows) {
        if (item.material.name == name)
            return item.ready();
    }
    return true;
}

void View3DMaterialsListModel::onTextureReady(const QString &name, bool ready)
{
    qCDebug(view3DLog) << name << "ready" << ready;
    // An empty slot needs no texture, whatever a nameless texture's state.
    if (name.isEmpty())
        return;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        Item &item = m_rows[std::size_t(i)];
        const bool wasReady = item.ready();
        const Model::View3DMaterial &m = item.material;
        if (m.baseColor == name)
            item.baseColorReady = ready;
        if (m.roughnessMap == name)
            item.roughnessMapReady = ready;
        if (m.metalnessMap == name)
            item.metalnessMapReady = ready;
        if (m.normalMap == name)
            item.normalMapReady = ready;
        if (m.specularMap == name)
            item.specularMapReady = ready;
        if (m.clearcoatMap == name)
            item.clearcoatMapReady = ready;
        if (m.thicknessMap == name)
            item.thicknessMapReady = ready;
        // A material waiting for "oak" and "oak_n" stays quiet when the first becomes ready, as
        // one flag is still false, and is reported when the second does. A texture used in two
        // slots of one material gives one report, since both flags are set before this test.
        if (item.ready() == wasReady)
            continue;
        emit materialReady(m.name, item.ready());
        emit dataChanged(index(i), index(i), {ReadyRole});
    }
}
