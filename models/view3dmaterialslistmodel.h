// The materials of the published 3D scene, for QML: one row per material, matched between
// bundles by name, with for each of its seven texture slots (base colour and six maps)
// whether the texture it names is ready in the textures model. A row is ready when all
// seven are; `materialReady` reports a change of that caused by a texture's readiness.
// Owned and fed by the 3D items model, after its textures model took the same bundle.
// GUI thread.
#pragma once

#include "model/view3dbundle.h"

#include <QAbstractListModel>

#include <vector>

class View3DTexturesListModel;

class View3DMaterialsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // In the order of the material's fields: the clearcoat map comes before the clearcoat
    // roughness.
    enum Roles {
        NameRole = Qt::UserRole + 1,
        BaseColorRole,
        RoughnessRole,
        RoughnessMapRole,
        CullModeRole,
        AlphaModeRole,
        HasTextureRole,
        MetalnessRole,
        MetalnessMapRole,
        IndexOfRefractionRole,
        NormalStrengthRole,
        NormalMapRole,
        SpecularAmountRole,
        SpecularTintRole,
        SpecularMapRole,
        ClearcoatAmountRole,
        ClearcoatMapRole,
        ClearcoatRoughnessAmountRole,
        ThicknessFactorRole,
        ThicknessMapRole,
        ReadyRole,
    };

    struct Item
    {
        Model::View3DMaterial material;
        bool baseColorReady = false;
        bool normalMapReady = false;
        bool roughnessMapReady = false;
        bool metalnessMapReady = false;
        bool specularMapReady = false;
        bool clearcoatMapReady = false;
        bool thicknessMapReady = false;

        bool ready() const
        {
            return baseColorReady && normalMapReady && roughnessMapReady && metalnessMapReady
                    && specularMapReady && clearcoatMapReady && thicknessMapReady;
        }
    };

    // The textures model is not owned and must outlive this one.
    explicit View3DMaterialsListModel(View3DTexturesListModel *textures,
                                      QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setBundle(const Model::View3DBundle &bundle);
    // False only for a material that has a row and is not ready: an unknown name has
    // nothing to wait for.
    bool isMaterialReady(const QString &name) const;

signals:
    // A row's readiness changed because a texture's did.
    void materialReady(const QString &name, bool ready);

private:
    void onTextureReady(const QString &name, bool ready);
    Item makeItem(const Model::View3DMaterial &material) const;
    // A map is ready when empty, else when its texture is; the base colour when it is a
    // colour value, else when its texture is (the empty name counts as ready).
    bool mapReady(const QString &map) const;
    bool baseColorReady(const QString &baseColor) const;

    View3DTexturesListModel *m_textures;
    std::vector<Item> m_rows;
};
