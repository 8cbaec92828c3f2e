// The textures of the published 3D scene, for QML: one row per texture, matched between
// bundles by name. A row is ready while its image lies verified in the 3D items' file cache
// under the image's SHA-256 digest; a missing image is asked of the server at a bundle
// update, at most once in 10 seconds per row, and stored only when its bytes match the
// digest. Every settling of a row's readiness is announced by `textureReady`, which the
// materials model follows. Owned and fed by the 3D items model. GUI thread.
#pragma once

#include "model/view3dbundle.h"
#include "storage/clock.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QLoggingCategory>
#include <QUrl>

#include <vector>

class AbstractBackendCommunicator;
class FileCache;

Q_DECLARE_LOGGING_CATEGORY(view3DLog)

class View3DTexturesListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        GenerateMipmapsRole,
        MipFilterRole,
        UriRole,
        ReadyRole,
    };

    struct Item
    {
        QString name;
        bool generateMipmaps = false;
        Model::View3DTexture::MipFilter mipFilter = Model::View3DTexture::None;
        QByteArray imageHash;
        QUrl uri; // empty while not ready
        QDateTime lastRequest; // UTC; invalid until requested, and after a new image hash
        bool ready = false;
    };

    // Neither the communicator, the cache nor the clock is owned; all must outlive the model.
    View3DTexturesListModel(AbstractBackendCommunicator *communicator, FileCache *cache,
                            QObject *parent = nullptr, const Clock &clock = Clock::system());

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setBundle(const Model::View3DBundle &bundle);
    // True for the empty name; otherwise the readiness of the first row of that name.
    bool isTextureReady(const QString &name) const;

    void onImageReceived(const QByteArray &hash, const Model::View3DImage &image);

    // Since the last image request of a row, the time before it may be asked again.
    static constexpr qint64 RequestIntervalSecs = 10;

signals:
    // A row's readiness was settled (not necessarily changed).
    void textureReady(const QString &name, bool ready);

private:
    // Sets uri and ready from the cache; true when the image is there and intact.
    bool settleFromCache(Item &item);
    void requestMissingImages();

    AbstractBackendCommunicator *m_communicator;
    FileCache *m_cache;
    std::vector<Item> m_rows;
    const Clock *m_clock;
};
