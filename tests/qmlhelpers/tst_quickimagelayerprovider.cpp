// The image-layer provider through the in-process communicator: one server request per uid,
// the cache and its key, scaling, the cache cleared when the connection drops, a request
// from a loading thread, and the time-out of a picture that never comes.
#include "qmlhelpers/quickimagelayerprovider.h"

#include "fakecommunicator.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The fill colour does not matter to the tests; they recognise a picture by its size alone, so
// each test picks a size to look for afterwards.
QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The answer the provider expects to an image request: the encoded bytes under "image" and the
// name of their encoding under "format".
KeyValueMessage imageMessage(const QByteArray &bytes)
{
    KeyValueMessage message("image_items");
    message.add("image", bytes);
    message.add("format", "png");
    return message;
}

// The size of the response's texture; an invalid size when it has none.
QSize textureSize(QQuickImageResponse *response)
{
    // textureFactory() hands a new factory to the caller, which has to delete it.
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    return factory ? factory->textureSize() : QSize();
}

} // namespace

// A request travels in steps: the provider returns a response at once, the event loop brings the
// server request into communicator->requests, the test takes it and replies, and the response then
// emits finished. Tests therefore wait with QTRY_COMPARE, which keeps the event loop running,
// before they look at requests or results. Each test gets a fresh communicator and provider, so no
// cached picture passes from one to the next.
class TestQuickImageLayerProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twoRequestsOneGetImage();
    void cacheKeyForms();
    void clearedOnConnecting();
    void notAUid();
    void requestFromLoadingThread();
    void pictureNeverComes();

private:
    // The provider works on a plain pointer to the communicator, so the communicator is declared
    // first and outlives it even without cleanup().
    std::unique_ptr<FakeCommunicator> communicator;
    std::unique_ptr<QuickImageLayerProvider> provider;
};

void TestQuickImageLayerProvider::init()
{
    communicator = std::make_unique<FakeCommunicator>();
    communicator->login();
    // Whatever the login left in the list is dropped, so that the tests can count picture requests
    // from zero.
    communicator->requests.clear();
    provider = std::make_unique<QuickImageLayerProvider>(communicator.get(), 200);
}

void TestQuickImageLayerProvider::cleanup()
{
    // The provider goes first, while the communicator it points to still exists.
    provider.reset();
    communicator.reset();
}

void TestQuickImageLayerProvider::twoRequestsOneGetImage()
{
    const QUuid uid = QUuid::createUuid();
    // The key is the uid's text with its braces percent-encoded, { as %7B and } as %7D.
    const QString id = QuickImageLayerProvider::cacheKey(uid);
    QVERIFY(id.startsWith(u"%7B"_s) && id.endsWith(u"%7D"_s));
    // All three ask for the same uid before any answer has come, so they must share one server
    // request although their requested sizes differ.
    std::unique_ptr<QQuickImageResponse> scaled(provider->requestImageResponse(id, {10, 20}));
    std::unique_ptr<QQuickImageResponse> natural(provider->requestImageResponse(id, {-1, -1}));
    std::unique_ptr<QQuickImageResponse> oneSide(provider->requestImageResponse(id, {10, -1}));
    QSignalSpy scaledDone(scaled.get(), &QQuickImageResponse::finished);
    QSignalSpy naturalDone(natural.get(), &QQuickImageResponse::finished);
    // Asked in the GUI thread's event loop, once.
    QTRY_COMPARE(communicator->requests.size(), 1);
    const FakeCommunicator::Request request = communicator->take(u"image_items"_s);
    // The link carries the uid without braces, so the provider has turned the encoded id back into
    // a uid.
    QVERIFY(request.link.contains(uid.toString(QUuid::WithoutBraces)));
    communicator->replyKeyValue(request, imageMessage(pngOf({4, 3})));
    QTRY_COMPARE(scaledDone.size(), 1);
    QTRY_COMPARE(naturalDone.size(), 1);
    // The 4x3 picture becomes exactly 10x20, so scaling does not keep the proportions. With only
    // one side given, as in {10, -1}, the picture keeps its natural size.
    QCOMPARE(textureSize(scaled.get()), QSize(10, 20));
    QCOMPARE(textureSize(natural.get()), QSize(4, 3));
    QCOMPARE(textureSize(oneSide.get()), QSize(4, 3));
    QVERIFY(scaled->errorString().isEmpty());

    // From the cache: no server request, finished on a later pass of the event loop.
    std::unique_ptr<QQuickImageResponse> cached(provider->requestImageResponse(id, {4, 3}));
    // The spy is attached after the response was returned, as a real caller's connection would be.
    // A finished emitted inside requestImageResponse would be lost and the wait below would run
    // out.
    QSignalSpy cachedDone(cached.get(), &QQuickImageResponse::finished);
    QCOMPARE(cachedDone.size(), 0);
    QTRY_COMPARE(cachedDone.size(), 1);
    QCOMPARE(textureSize(cached.get()), QSize(4, 3));
    // One more pass of the event loop, so that a server request still queued would appear before
    // the list is checked to be empty.
    QCoreApplication::processEvents();
    QCOMPARE(communicator->requests.size(), 0);
}

void TestQuickImageLayerProvider::cacheKeyForms()
{
    const QUuid uid = QUuid::createUuid();
    std::unique_ptr<QQuickImageResponse> first(
            provider->requestImageResponse(QuickImageLayerProvider::cacheKey(uid), {-1, -1}));
    QTRY_COMPARE(communicator->requests.size(), 1);
    communicator->replyKeyValue(communicator->take(u"image_items"_s), imageMessage(pngOf({2, 2})));
    // Attached after the reply was given, so the test relies on finished arriving on a later pass
    // of the event loop.
    QSignalSpy done(first.get(), &QQuickImageResponse::finished);
    QTRY_COMPARE(done.size(), 1);
    // Another text of the same uid misses the cache and asks the server again.
    std::unique_ptr<QQuickImageResponse> plain(
            provider->requestImageResponse(uid.toString(QUuid::WithoutBraces), {-1, -1}));
    // take() removed the first request from the list, so a count of 1 means a second one was made.
    QTRY_COMPARE(communicator->requests.size(), 1);
}

void TestQuickImageLayerProvider::clearedOnConnecting()
{
    const QUuid uid = QUuid::createUuid();
    const QString id = QuickImageLayerProvider::cacheKey(uid);
    std::unique_ptr<QQuickImageResponse> first(provider->requestImageResponse(id, {-1, -1}));
    QTRY_COMPARE(communicator->requests.size(), 1);
    communicator->replyKeyValue(communicator->take(u"image_items"_s), imageMessage(pngOf({2, 2})));
    QSignalSpy done(first.get(), &QQuickImageResponse::finished);
    QTRY_COMPARE(done.size(), 1);
    // A new connection: the server's pictures may have changed.
    communicator->login();
    // Removes what the new login recorded; the count below is then that of the picture request
    // alone.
    communicator->requests.clear();
    std::unique_ptr<QQuickImageResponse> again(provider->requestImageResponse(id, {-1, -1}));
    QTRY_COMPARE(communicator->requests.size(), 1);
    QCOMPARE(communicator->requests.first().resource(), u"image_items"_s);
}

void TestQuickImageLayerProvider::notAUid()
{
    // A text that is no uid parses to the null uid, and the request is still sent, with that uid
    // in its link.
    std::unique_ptr<QQuickImageResponse> response(
            provider->requestImageResponse(u"no-uid"_s, {-1, -1}));
    QTRY_COMPARE(communicator->requests.size(), 1);
    QVERIFY(communicator->requests.first().link.contains(
            QUuid().toString(QUuid::WithoutBraces)));
}

void TestQuickImageLayerProvider::requestFromLoadingThread()
{
    QThread loader;
    loader.start();
    QObject worker;
    worker.moveToThread(&loader);
    const QUuid uid = QUuid::createUuid();
    QQuickImageResponse *response = nullptr;
    // The call runs in the loader's thread while this one blocks until it returns, which makes it
    // valid to capture the locals by reference and to read response straight afterwards.
    QMetaObject::invokeMethod(
            &worker,
            [&] {
                response = provider->requestImageResponse(QuickImageLayerProvider::cacheKey(uid),
                                                          {-1, -1});
            },
            Qt::BlockingQueuedConnection);
    QVERIFY(response);
    // The direct connection runs the lambda in whichever thread emits finished, so the counter has
    // to be atomic.
    QAtomicInt finished = 0;
    connect(response, &QQuickImageResponse::finished, response, [&finished] { ++finished; },
            Qt::DirectConnection);
    QTRY_COMPARE(communicator->requests.size(), 1);
    communicator->replyKeyValue(communicator->take(u"image_items"_s), imageMessage(pngOf({3, 3})));
    QTRY_COMPARE(finished.loadAcquire(), 1);
    QCOMPARE(textureSize(response), QSize(3, 3));
    // The response was created in the loader's thread and is deleted there too, before that
    // thread's event loop is ended.
    QMetaObject::invokeMethod(&worker, [response] { delete response; },
                              Qt::BlockingQueuedConnection);
    worker.moveToThread(nullptr);
    // A QThread must not be destroyed while it runs: quit() ends its event loop and wait() blocks
    // until the thread has finished.
    loader.quit();
    loader.wait();
}

void TestQuickImageLayerProvider::pictureNeverComes()
{
    const QUuid uid = QUuid::createUuid();
    // Two responses wait on the same unanswered request, to show that the time-out ends every
    // waiting one and not just the first.
    std::unique_ptr<QQuickImageResponse> first(
            provider->requestImageResponse(QuickImageLayerProvider::cacheKey(uid), {-1, -1}));
    std::unique_ptr<QQuickImageResponse> second(
            provider->requestImageResponse(QuickImageLayerProvider::cacheKey(uid), {-1, -1}));
    QSignalSpy firstDone(first.get(), &QQuickImageResponse::finished);
    QSignalSpy secondDone(second.get(), &QQuickImageResponse::finished);
    QTRY_COMPARE(communicator->requests.size(), 1);
    // The server never answers: both responses end with an error instead of waiting for ever.
    QTRY_COMPARE(firstDone.size(), 1);
    QTRY_COMPARE(secondDone.size(), 1);
    QVERIFY(!first->errorString().isEmpty());
    QCOMPARE(first->textureFactory(), nullptr);
    // A destroyed waiting response is skipped; the next request asks the server again.
    communicator->requests.clear();
    std::unique_ptr<QQuickImageResponse> third(
            provider->requestImageResponse(QuickImageLayerProvider::cacheKey(uid), {-1, -1}));
    // Destroyed before the event loop has run, so the server request goes out when nobody waits
    // for it any more.
    third.reset();
    QTRY_COMPARE(communicator->requests.size(), 1);
    communicator->replyKeyValue(communicator->take(u"image_items"_s), imageMessage(pngOf({1, 1})));
    // Gives the reply time to be handled with its response gone. Nothing is compared afterwards;
    // the test passes if handling it does not touch the destroyed object.
    QTest::qWait(50);
}

QTEST_MAIN(TestQuickImageLayerProvider)
#include "tst_quickimagelayerprovider.moc"
