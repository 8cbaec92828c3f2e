// Pictures of a plan's image items for Qt Quick, by item uid: one server request per uid
// whatever the number of waiting responses, the encoded bytes cached until the connection
// drops, each response scaled to its own requested size.
//
// Qt Quick calls `requestImageResponse` from its image loading threads; the communicator is
// a GUI-thread object and is only ever called there, through a queued call. A response
// whose picture has not come within `ResponseTimeoutMs` finishes with an error text.
#pragma once

#include "model/imageitem.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickAsyncImageProvider>
#include <QUuid>

#include <memory>

class AbstractBackendCommunicator;
class ImageLayerImageResponse;

namespace imagelayer_detail {
struct SharedState;
}

class ImageLayerImageResponse : public QQuickImageResponse
{
public:
    explicit ImageLayerImageResponse(const QSize &requestedSize);
    ~ImageLayerImageResponse() override;

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override;
    void cancel() override;

private:
    friend class QuickImageLayerProvider;
    friend struct imagelayer_detail::SharedState;

    void finishWithImageData(const QByteArray &data);
    void finishWithError(const QString &error);

    QImage m_image;
    mutable QQuickTextureFactory *m_textureFactory = nullptr;
    bool m_cancelled = false;
    QSize m_requestedSize;
    QString m_error;
    // Set when the response is put in the provider's table; it takes itself out of it on
    // destruction, under the provider's mutex. Never reset from another thread.
    std::shared_ptr<imagelayer_detail::SharedState> m_state;
    QUuid m_waitingFor;
};

class QuickImageLayerProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr int ResponseTimeoutMs = 35000;

    explicit QuickImageLayerProvider(AbstractBackendCommunicator *communicator,
                                     int responseTimeoutMs = ResponseTimeoutMs);
    ~QuickImageLayerProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id,
                                              const QSize &requestedSize) override;

    // The cache key of a uid: its braced text, percent-encoded ("%7B…%7D").
    static QString cacheKey(const QUuid &uid);

private:
    void clearCache();
    void onImageReceived(const QUuid &uid, const Model::ImageItem::Image &image);
    void expire(const QUuid &uid, quint64 request);

    std::shared_ptr<imagelayer_detail::SharedState> m_state;
    AbstractBackendCommunicator *m_communicator;
    const int m_responseTimeoutMs;
    // Lives in the provider's (GUI) thread: the context of the communicator's signals, the
    // queued requests and the time-outs.
    std::unique_ptr<QObject> m_context;
};
