// Building a plan part through the JSON API as an integrator's script or a site import does:
// a server instance in a thread of this process, logged in from a raw DEALER, adds one plan
// part, then 500 zones (200 rectangles, 150 triangles, 100 dots, 50 pictures, each picture
// zone followed by the upload of its picture) and 200 tiles (100 buttons, 60 indicators, 40
// pictures) one request at a time, each reply awaited before the next request goes. A raw
// SUB socket subscribed to every topic stands for the client: it takes every published
// update off the wire on a thread of its own, uncompresses and parses it (what any client
// must do with it) and counts the zones and tiles of the last lists; the build ends when
// the last lists have reached it. The client's models are measured by their own benchmarks.
// Beside it, in the same run: the same requests (same bodies) sent one at a time to a bare
// cppzmq ROUTER that echoes them, and as many "ping" round trips through the API: the floors
// that the transport and the API's request path give; and the same site built in-process
// through the server's checked operations (the benchmarks' site helper), without the API.
// usage: bench_sitebuild [zones] [tiles]; TARVIK_BENCH_NO_SUBSCRIBER=1 builds without the
// subscriber. The goal: 500 zones and 200 tiles within 5 s (7 ms an item).
#include "benchapiclient.h"
#include "benchechoserver.h"
#include "benchsite.h"

#include "conversion/jsonapibutton.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapizone.h"
#include "model/imageitem.h"
#include "model/keyvaluemessage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <zmq.hpp>

using namespace Qt::StringLiterals;
using namespace BenchApi;

namespace {

using Steady = std::chrono::steady_clock;

double processCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// One request as it goes on the wire: a JSON document or a key/value message.
struct Request
{
    enum Kind { Zone, ZoneImage, Button, Indicator, ImageItem };
    Kind kind = Zone;
    QByteArray body;
    bool keyValue = false;
    int zone = -1; // the zone whose picture a ZoneImage request uploads
};

const char *kindNames[] = {"zones", "zone pictures", "buttons", "indicators", "picture tiles"};

QByteArray post(const QString &resource, const QVariant &entity)
{
    return document({{"method", "POST"},
                     {"link", resource + u"/"_s},
                     {"client_version", "5.8.0"},
                     {"data", QVariantList{entity}}});
}

// The server stores pictures as they come, without decoding them: bytes of a PNG's size
// with its signature stand for one.
QByteArray picturePng()
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; png.size() < 2048; ++i)
        png.append(char((i * 131 + 7) & 0xff));
    return png;
}

constexpr int Columns = 28;

Model::Zone zoneAt(int i, const QUuid &part, const QString &hash)
{
    Model::Zone zone;
    zone.partUid = part;
    zone.name = u"Зона %1"_s.arg(i + 1);
    zone.x = 16 + 144 * (i % Columns);
    zone.y = 16 + 128 * (i / Columns);
    zone.width = 128;
    zone.height = 112;
    const int kind = i % 10;
    zone.shape = kind < 4 ? Model::ZoneShape::Rect
            : kind < 7    ? Model::ZoneShape::Tri
            : kind < 9    ? Model::ZoneShape::Dot
                          : Model::ZoneShape::Image;
    if (zone.shape == Model::ZoneShape::Dot)
        zone.shapeParams = {{u"size"_s, 48}};
    if (zone.shape == Model::ZoneShape::Image)
        zone.shapeParams = {{u"hash"_s, hash}};
    return zone;
}

// The requests of the build, zones first; a picture zone's upload names the zone by the uid
// its addition got, so its body is made when that uid is known (`zoneImage`).
std::vector<Request> buildRequests(int zones, int tiles, const QUuid &part, const QString &hash,
                                   const QByteArray &picture)
{
    std::vector<Request> requests;
    for (int i = 0; i < zones; ++i) {
        // A picture zone names its picture once the upload has stored it.
        const Model::Zone zone = zoneAt(i, part, QString());
        requests.push_back({Request::Zone, post(u"zones"_s, JsonAPI::Zone::toVariant(zone))});
        if (zone.shape == Model::ZoneShape::Image)
            requests.push_back({Request::ZoneImage, {}, true, i});
    }
    const int buttons = tiles / 2;
    const int indicators = tiles * 3 / 10;
    for (int i = 0; i < tiles; ++i) {
        const double x = 144 * (i % Columns) + 96;
        const double y = 128 * (i / Columns) + 80;
        if (i < buttons) {
            Model::Button button;
            button.partUid = part;
            button.name = u"Кнопка %1"_s.arg(i + 1);
            button.x = x;
            button.y = y;
            button.width = 48;
            button.height = 48;
            button.onColor = u"#4caf50"_s;
            button.offColor = u"#9e9e9e"_s;
            requests.push_back(
                    {Request::Button, post(u"buttons"_s, JsonAPI::Button::toVariant(button))});
        } else if (i < buttons + indicators) {
            Model::Indicator indicator;
            indicator.partUid = part;
            indicator.label = u"Датчик %1"_s.arg(i - buttons + 1);
            indicator.icon = u"thermostat"_s;
            indicator.x = x;
            indicator.y = y;
            indicator.width = 96;
            indicator.height = 48;
            requests.push_back({Request::Indicator,
                                post(u"indicators"_s, JsonAPI::Indicator::toVariant(indicator))});
        } else {
            KeyValueMessage message("image_items");
            message.add("part_uid", part.toRfc4122());
            message.add("image", picture);
            message.add("format", "png");
            message.add("x", QByteArray::number(x));
            message.add("y", QByteArray::number(y));
            message.add("width", "48");
            message.add("height", "48");
            message.add("name", u"Картинка %1"_s.arg(i + 1).toUtf8());
            requests.push_back({Request::ImageItem, message.toByteArray(), true});
        }
    }
    return requests;
}

QByteArray zoneImageBody(const Model::Zone &zone, const QByteArray &picture)
{
    KeyValueMessage message("zone_image");
    message.add("image", picture);
    message.add("format", "png");
    message.add("zone", QJsonDocument::fromVariant(JsonAPI::Zone::toVariant(zone))
                                .toJson(QJsonDocument::Indented));
    return message.toByteArray();
}

void send(zmq::socket_t &dealer, const Request &request)
{
    if (!request.keyValue) {
        sendRequest(dealer, "b", request.body);
        return;
    }
    // A key/value request names its resource in the header, as the client sends it.
    const KeyValueMessage message = KeyValueMessage::fromByteArray(request.body);
    const KeyValueMessage::Pair *topic = message.find("topic");
    const QByteArray header
            = MessageHeader(MessageHeader::KeyValue, topic ? topic->second : QByteArray())
                      .toByteArray();
    dealer.send(zmq::message_t(), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(header.constData(), size_t(header.size())), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(request.body.constData(), size_t(request.body.size())),
                zmq::send_flags::none);
}

// The first uid a change report names; null when it reports an error or names none.
QUuid reportedUid(const QByteArray &reply)
{
    const QByteArray text = qUncompress(reply);
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    if (object.contains(u"errors"_s)) {
        std::fprintf(stderr, "refused: %s\n", text.constData());
        return {};
    }
    static const QRegularExpression uid(
            u"[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"_s);
    const QJsonObject relationships
            = object.value(u"data"_s).toObject().value(u"relationships"_s).toObject();
    const QByteArray related = QJsonDocument(relationships).toJson(QJsonDocument::Compact);
    const QRegularExpressionMatch match = uid.match(QString::fromUtf8(related));
    if (!match.hasMatch()) {
        std::fprintf(stderr, "no uid in the report: %s\n", text.constData());
        return {};
    }
    return QUuid::fromString(match.captured());
}

// Every published update, off the wire as a client takes it: uncompressed and parsed; the
// entity counts of the last list of each topic.
class Subscriber
{
public:
    Subscriber(zmq::context_t &context, quint16 port)
        : m_socket(context, zmq::socket_type::sub)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        m_socket.set(zmq::sockopt::rcvhwm, 0);
        m_socket.set(zmq::sockopt::subscribe, "");
        m_socket.connect("tcp://127.0.0.1:" + std::to_string(port));
        m_thread = std::thread([this] { run(); });
    }

    ~Subscriber()
    {
        m_stop = true;
        m_thread.join();
    }

    int count(const QByteArray &topic)
    {
        std::lock_guard lock(m_mutex);
        return m_counts.value(topic, -1);
    }
    qint64 messages() const { return m_messages; }
    qint64 bytes() const { return m_bytes; }
    double decodeMs() const { return double(m_decodeNs) / 1e6; }
    void reset()
    {
        m_messages = 0;
        m_bytes = 0;
        m_decodeNs = 0;
    }

private:
    void run()
    {
        zmq::pollitem_t item{m_socket.handle(), 0, ZMQ_POLLIN, 0};
        while (!m_stop) {
            if (zmq::poll(&item, 1, std::chrono::milliseconds(20)) <= 0)
                continue;
            for (;;) {
                std::vector<QByteArray> frames;
                zmq::message_t message;
                if (!m_socket.recv(message, zmq::recv_flags::dontwait))
                    break;
                frames.emplace_back(static_cast<const char *>(message.data()),
                                    qsizetype(message.size()));
                while (message.more()) {
                    (void)m_socket.recv(message);
                    frames.emplace_back(static_cast<const char *>(message.data()),
                                        qsizetype(message.size()));
                }
                take(frames);
            }
        }
    }

    void take(const std::vector<QByteArray> &frames)
    {
        if (frames.size() < 4)
            return;
        QElapsedTimer timer;
        timer.start();
        const QByteArray body = qUncompress(frames.back());
        const QJsonDocument document = QJsonDocument::fromJson(body);
        const QJsonValue data = document.object().value(u"data"_s);
        m_decodeNs += timer.nsecsElapsed();
        ++m_messages;
        m_bytes += frames.back().size();
        std::lock_guard lock(m_mutex);
        m_counts.insert(frames.front(), data.isArray() ? int(data.toArray().size()) : 1);
    }

    zmq::socket_t m_socket;
    std::mutex m_mutex;
    QHash<QByteArray, int> m_counts;
    std::atomic<qint64> m_messages{0};
    std::atomic<qint64> m_bytes{0};
    std::atomic<qint64> m_decodeNs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Build
{
    double totalMs = 0;
    double kindMs[5] = {};
    int kindCount[5] = {};
    double lastListsMs = 0; // from the last reply until the subscriber had the last lists
    double cpuMs = 0;
    bool ok = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int zones = argc > 1 ? std::atoi(argv[1]) : 500;
    const int tiles = argc > 2 ? std::atoi(argv[2]) : 200;
    const bool subscribed = qgetenv("TARVIK_BENCH_NO_SUBSCRIBER").isEmpty();
    const QByteArray picture = picturePng();
    const QString hash = QString::fromLatin1(
            Model::imageHash(Model::ImageItem::Image(picture, u"png"_s)).toHex());
    zmq::context_t context;

    QTemporaryDir folder;
    const quint16 port = ApiTest::freePortPair();
    ServerThread server(folder.path(), port);
    server.begin();
    zmq::socket_t dealer(context, zmq::socket_type::dealer);
    dealer.set(zmq::sockopt::linger, 0);
    dealer.connect("tcp://127.0.0.1:" + std::to_string(port));
    if (!loginAsAdmin(dealer))
        return 1;
    std::unique_ptr<Subscriber> subscriber;
    if (subscribed)
        subscriber = std::make_unique<Subscriber>(context, quint16(port + 1));

    sendRequest(dealer, "part",
                post(u"shop_parts"_s, JsonAPI::ShopPart::toVariant(Model::ShopPart({}, u"Нагрузка"_s))));
    const QUuid part = reportedUid(receiveReply(dealer));
    if (part.isNull())
        return 1;
    std::vector<Request> requests = buildRequests(zones, tiles, part, hash, picture);
    // The subscriber has had the replay of every topic before the build starts.
    if (subscriber) {
        const auto start = Steady::now();
        while (subscriber->count("shop_parts") != 1 && Steady::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        subscriber->reset();
    }

    Build build;
    std::vector<QUuid> zoneUids(static_cast<std::size_t>(zones));
    const double cpuStart = processCpuSeconds();
    const auto start = Steady::now();
    int zoneIndex = 0;
    build.ok = true;
    for (Request &request : requests) {
        const auto begun = Steady::now();
        if (request.kind == Request::ZoneImage) {
            Model::Zone zone = zoneAt(request.zone, part, hash);
            zone.uid = zoneUids[std::size_t(request.zone)];
            request.body = zoneImageBody(zone, picture);
        }
        send(dealer, request);
        const QUuid uid = reportedUid(receiveReply(dealer));
        if (uid.isNull()) {
            build.ok = false;
            break;
        }
        if (request.kind == Request::Zone)
            zoneUids[std::size_t(zoneIndex++)] = uid;
        build.kindMs[request.kind] += std::chrono::duration<double, std::milli>(Steady::now() - begun).count();
        ++build.kindCount[request.kind];
    }
    const auto replied = Steady::now();
    if (subscriber && build.ok) {
        const int buttons = tiles / 2;
        const int indicators = tiles * 3 / 10;
        const auto complete = [&] {
            return subscriber->count("zones") == zones && subscriber->count("buttons") == buttons
                    && subscriber->count("indicators") == indicators
                    && subscriber->count("image_items") == tiles - buttons - indicators;
        };
        while (!complete() && Steady::now() - replied < std::chrono::seconds(120))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        build.ok = complete();
        if (!build.ok)
            std::fprintf(stderr, "the subscriber never had the last lists\n");
    }
    const auto end = Steady::now();
    build.totalMs = std::chrono::duration<double, std::milli>(end - start).count();
    build.lastListsMs = std::chrono::duration<double, std::milli>(end - replied).count();
    build.cpuMs = (processCpuSeconds() - cpuStart) * 1e3;
    const int requestCount = int(requests.size());

    // As many API round trips of "ping", on the same session.
    const QByteArray ping = document({{"method", "GET"}, {"link", "ping"}, {"client_version", "5.8.0"}});
    const auto pingStart = Steady::now();
    for (int i = 0; i < requestCount; ++i) {
        sendRequest(dealer, "p", ping);
        receiveReply(dealer);
    }
    const double pingMs = std::chrono::duration<double, std::milli>(Steady::now() - pingStart).count();

    // The same bodies echoed by a bare ROUTER.
    double echoMs = 0;
    {
        BenchEcho::EchoServer echo(context);
        zmq::socket_t raw(context, zmq::socket_type::dealer);
        raw.set(zmq::sockopt::linger, 0);
        raw.connect(echo.endpoint());
        const auto echoStart = Steady::now();
        for (const Request &request : requests) {
            send(raw, request);
            receiveReply(raw);
        }
        echoMs = std::chrono::duration<double, std::milli>(Steady::now() - echoStart).count();
    }

    // The same plan part through the checked operations in-process, as the benchmarks that
    // need such a site build it.
    double inProcessMs = 0;
    {
        QTemporaryDir seeded;
        BenchSite::PlanPartSpec spec;
        spec.zones = zones;
        spec.buttons = tiles / 2;
        spec.indicators = tiles * 3 / 10;
        spec.pictureTiles = tiles - spec.buttons - spec.indicators;
        spec.picture = Model::ImageItem::Image(picture, u"png"_s);
        const auto seedStart = Steady::now();
        const bool seededOk = BenchSite::buildInFolder(seeded.path(), [&](BenchSite::Builder &builder) {
            return BenchSite::addPlanPart(builder, spec).complete();
        });
        inProcessMs = std::chrono::duration<double, std::milli>(Steady::now() - seedStart).count();
        if (!seededOk) {
            std::printf("the in-process build failed\n");
            return 1;
        }
    }

    const int items = zones + tiles;
    std::printf("cores %d, %d zones and %d tiles (%d items, %d requests), one at a time, "
                "each awaited; subscriber %s\n",
                QThread::idealThreadCount(), zones, tiles, items, requestCount,
                subscribed ? "on every topic (raw SUB, uncompresses and parses)" : "none");
    if (!build.ok) {
        std::printf("the build failed\n");
        return 1;
    }
    for (int kind = 0; kind < 5; ++kind) {
        if (build.kindCount[kind] == 0)
            continue;
        std::printf("  %-14s %4d requests, %8.1f ms, %6.2f ms each\n", kindNames[kind],
                    build.kindCount[kind], build.kindMs[kind],
                    build.kindMs[kind] / build.kindCount[kind]);
    }
    std::printf("build                  %8.1f ms, %6.2f ms an item (goal <= 5000 ms, 7 ms an "
                "item); last lists reached the subscriber %.1f ms after the last reply; "
                "process CPU %.0f ms\n",
                build.totalMs, build.totalMs / items, build.lastListsMs, build.cpuMs);
    if (subscriber) {
        std::printf("published              %lld updates, %.1f MiB compressed, the subscriber "
                    "spent %.1f ms uncompressing and parsing them\n",
                    static_cast<long long>(subscriber->messages()),
                    double(subscriber->bytes()) / (1 << 20), subscriber->decodeMs());
    }
    std::printf("API ping round trips   %8.1f ms for %d, %6.3f ms each\n", pingMs, requestCount,
                pingMs / requestCount);
    std::printf("raw echo round trips   %8.1f ms for %d, %6.3f ms each\n", echoMs, requestCount,
                echoMs / requestCount);
    std::printf("in-process build        %8.1f ms for the same plan part (and its lamps) "
                "through the checked operations, with start and stop of the instance\n",
                inProcessMs);
    std::printf("build / ping %.1f, build / echo %.1f\n", build.totalMs / pingMs,
                build.totalMs / echoMs);
    return 0;
}
