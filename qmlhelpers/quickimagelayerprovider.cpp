#include "qmlhelpers/quickimagelayerprovider.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QMutexLocker>
#include <QTimer>
#include <QUrl>

namespace imagelayer_detail {

struct Pending
{
    QList<ImageLayerImageResponse *> responses;
    quint64 request = 0; // tells a time-out of this request from one of an earlier one
};

struct SharedState
{
    QMutex mutex;
    QHash<QString, QByteArray> cache;
    QHash<QUuid, Pending> pending;
    quint64 nextRequest = 0;

    // Under the mutex.
    void forget(ImageLayerImageResponse *response)
    {
        auto entry = pending.find(response->m_waitingFor);
        if (entry != pending.end())
            entry->responses.removeAll(response);
    }
};

} // namespace imagelayer_detail

using imagelayer_detail::SharedState;

ImageLayerImageResponse::ImageLayerImageResponse(const QSize &requestedSize)
    : m_requestedSize(requestedSize)
{ }

ImageLayerImageResponse::~ImageLayerImageResponse()
{
    if (m_state) {
        QMutexLocker lock(&m_state->mutex);
        m_state->forget(this);
    }
    // A factory handed over with `textureFactory` belongs to its receiver; one never taken
    // (a cancelled response, or one dropped unread) is still ours.
    delete m_textureFactory;
}

QQuickTextureFactory *ImageLayerImageResponse::textureFactory() const
{
    QQuickTextureFactory *factory = m_textureFactory;
    m_textureFactory = nullptr;
    return factory;
}

QString ImageLayerImageResponse::errorString() const
{
    return m_error;
}

void ImageLayerImageResponse::cancel()
{
    m_cancelled = true;
}

void ImageLayerImageResponse::finishWithImageData(const QByteArray &data)
{
    m_image = QImage::fromData(data);
    if (m_requestedSize.width() >= 0 && m_requestedSize.height() >= 0
        && m_image.size() != m_requestedSize && !m_image.isNull()) {
        m_image = m_image.scaled(m_requestedSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!m_image.isNull())
        m_textureFactory = QQuickTextureFactory::textureFactoryForImage(m_image);
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
}

void ImageLayerImageResponse::finishWithError(const QString &error)
{
    m_error = error;
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
}

QuickImageLayerProvider::QuickImageLayerProvider(AbstractBackendCommunicator *communicator,
                                                 int responseTimeoutMs)
    : m_state(std::make_shared<SharedState>())
    , m_communicator(communicator)
    , m_responseTimeoutMs(responseTimeoutMs)
    , m_context(std::make_unique<QObject>())
{
    QObject::connect(communicator, &AbstractBackendCommunicator::statusChanged, m_context.get(),
                     [this](AbstractBackendCommunicator::Status status) {
                         if (status == AbstractBackendCommunicator::Disconnected
                             || status == AbstractBackendCommunicator::Connecting)
                             clearCache();
                     });
    QObject::connect(communicator, &AbstractBackendCommunicator::imageReceived, m_context.get(),
                     [this](const QUuid &uid, const Model::ImageItem::Image &image) {
                         onImageReceived(uid, image);
                     },
                     Qt::QueuedConnection);
}

QuickImageLayerProvider::~QuickImageLayerProvider()
{
    // Responses still waiting no longer have a provider to finish them; they keep the shared
    // state alive until they are gone.
    QMutexLocker lock(&m_state->mutex);
    m_state->pending.clear();
}

QString QuickImageLayerProvider::cacheKey(const QUuid &uid)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(uid.toString(QUuid::WithBraces)));
}

QQuickImageResponse *QuickImageLayerProvider::requestImageResponse(const QString &id,
                                                                   const QSize &requestedSize)
{
    auto *response = new ImageLayerImageResponse(requestedSize);
    QMutexLocker lock(&m_state->mutex);
    const auto cached = m_state->cache.constFind(id);
    if (cached != m_state->cache.cend()) {
        response->finishWithImageData(*cached);
        return response;
    }
    const QUuid uid = QUuid::fromString(QString::fromLatin1(
            QByteArray::fromPercentEncoding(id.toLatin1())));
    response->m_state = m_state;
    response->m_waitingFor = uid;
    auto entry = m_state->pending.find(uid);
    if (entry != m_state->pending.end()) {
        entry->responses.append(response);
        return response;
    }
    const quint64 request = ++m_state->nextRequest;
    m_state->pending.insert(uid, {{response}, request});
    // The communicator belongs to the GUI thread: asked there, never from a loading thread.
    AbstractBackendCommunicator *communicator = m_communicator;
    QObject *context = m_context.get();
    QMetaObject::invokeMethod(
            context,
            [this, communicator, context, uid, request] {
                communicator->getImage(uid);
                QTimer::singleShot(m_responseTimeoutMs, context,
                                   [this, uid, request] { expire(uid, request); });
            },
            Qt::QueuedConnection);
    return response;
}

void QuickImageLayerProvider::clearCache()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->cache.clear();
}

void QuickImageLayerProvider::onImageReceived(const QUuid &uid,
                                              const Model::ImageItem::Image &image)
{
    QMutexLocker lock(&m_state->mutex);
    const auto entry = m_state->pending.constFind(uid);
    if (entry == m_state->pending.cend())
        return;
    for (ImageLayerImageResponse *response : entry->responses) {
        response->finishWithImageData(image.data);
    }
    m_state->cache.insert(cacheKey(uid), image.data);
    m_state->pending.remove(uid);
}

void QuickImageLayerProvider::expire(const QUuid &uid, quint64 request)
{
    QMutexLocker lock(&m_state->mutex);
    const auto entry = m_state->pending.constFind(uid);
    if (entry == m_state->pending.cend() || entry->request != request)
        return;
    for (ImageLayerImageResponse *response : entry->responses) {
        response->finishWithError(QStringLiteral("The picture of image item %1 did not arrive")
                                          .arg(uid.toString(QUuid::WithoutBraces)));
    }
    m_state->pending.remove(uid);
}
