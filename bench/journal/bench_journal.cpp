// One poll of the journal tab's list on a busy day: 20,000 entries of today, and each poll
// brings the entries written since the one before (five, a BMS writing once a second, polled
// every five seconds). Timed from the list's update() until its provider holds the rows, the
// filter model has filtered them and the view stands at its newest entry; the reply reaches
// the real communicator as the server's bytes. Beside it, in the same run:
// - the same reply only decoded into journal records, as the communicator decodes it: the
//   least any code does with that reply;
// - the time the window's thread is held per poll: every piece of its work, each event it
//   handles (a queued slot, a timer, a frame) and the request and the reply's arrival, which
//   here are called directly; in all, and the longest single piece, which is what the operator
//   feels as a window that stands still. The goal: at most 50 ms in all.
// - the same for a fetch whose rows are all new (another range): how long the window stands
//   while a whole journal replaces another.
//
// Run: bench_journal [repetitions]. Each figure is the median of the repetitions.
#include "fakecommunicator.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapilogentry.h"
#include "models/qqmlsortfilterproxymodel.h"
#include "models/statistics/systemlogprovider.h"
#include "qml/Fluid/Core/fluidcore.h"
#include "qmlhelpers/datetools.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int entryCount = 20000;
constexpr int newPerPoll = 5;
// Entries 4 s apart: 20,000 and those of the polls fit in the day.
constexpr qint64 entrySpacingMs = 4000;

// The window's thread handling its events, each timed from its delivery to its return; the
// nested deliveries inside one count as part of it.
class TimedApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QGuiApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        QElapsedTimer timer;
        timer.start();
        const bool handled = QGuiApplication::notify(receiver, event);
        --m_depth;
        hold(timer.nsecsElapsed());
        return handled;
    }

    // Work of the window's thread outside an event, in nanoseconds.
    void hold(qint64 nanoseconds)
    {
        if (!m_counting)
            return;
        m_heldNs += nanoseconds;
        m_longestNs = std::max(m_longestNs, nanoseconds);
    }
    void startCounting()
    {
        m_heldNs = 0;
        m_longestNs = 0;
        m_counting = true;
    }
    void stopCounting() { m_counting = false; }
    double heldMs() const { return m_heldNs / 1e6; }
    double longestMs() const { return m_longestNs / 1e6; }

private:
    int m_depth = 0;
    bool m_counting = false;
    qint64 m_heldNs = 0;
    qint64 m_longestNs = 0;
};

// The journal of a day as the server sends it: `count` entries from `first` on, each the
// same at every call, so a later reply holds the earlier one's entries and those since.
// `variant` 1 makes another journal, its entries half way between, that shares none with it
// (the journal dates its entries to the second).
QByteArray dayReply(const QDateTime &from, int first, int count, int variant = 0)
{
    static const QStringList users{QStringLiteral("admin"), QStringLiteral("operator"),
                                   QStringLiteral("Служба")};
    QVariantList entities;
    entities.reserve(count);
    for (int i = first; i < first + count; ++i) {
        const Model::LogEntry entry(
                from.addMSecs(qint64(i) * entrySpacingMs + variant * entrySpacingMs / 2),
                Model::LogEntry::Cause(i % 3), users.at(i % 3),
                QStringLiteral("Изменение зоны «Цех %1»: яркость %2 %").arg(i % 40).arg(i % 101));
        entities.append(JsonAPI::LogEntry::toVariant(entry));
    }
    JsonAPI::Response response(entities);
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    // Compressed at the level the server's replies are.
    return qCompress(response.toJson(), 1);
}

// The baseline: the reply's bytes into journal records.
size_t decodeOnly(const QByteArray &reply)
{
    const JsonAPI::Response response = JsonAPI::Response::fromVariant(
            QJsonDocument::fromJson(qUncompress(reply)).toVariant());
    std::vector<Model::LogEntry> entries;
    entries.reserve(response.data.size());
    for (const JsonAPI::Entity &entity : response.data)
        entries.push_back(JsonAPI::LogEntry::fromVariant(entity));
    return entries.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    TimedApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    FakeCommunicator communicator;
    communicator.login();
    ClientContext::Objects objects;
    objects.communicator = &communicator;
    ClientContext::Scope scope(objects);

    DateTools dateTools;
    qmlRegisterSingletonInstance("DateTools", 1, 0, "DateTools", &dateTools);
    qmlRegisterSingletonInstance<AbstractBackendCommunicator>("Backend", 1, 0, "Backend",
                                                              &communicator);
    qmlRegisterType<SystemLogProvider>("SystemLogProvider", 1, 0, "SystemLogProvider");
    qqsfpm::registerQmlTypes();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    fluid::registerTypes(&engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import statistics
        Item {
            property alias log: log
            width: 1000
            height: 700
            TimeRow { id: row; visible: false }
            LogView { id: log; anchors.fill: parent; timeFilter: row; pollInterval: 3600000 }
        }
    )",
                      QUrl(QStringLiteral("qrc:/bench_journal/Host.qml")));
    QQuickWindow window;
    window.resize(1000, 700);
    auto *host = qobject_cast<QQuickItem *>(component.create());
    if (!host) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    host->setParentItem(window.contentItem());
    window.show();
    QObject *log = host->property("log").value<QObject *>();
    auto *provider = log->property("systemLog").value<QAbstractItemModel *>();
    const QDateTime from = QDate::currentDate().startOfDay();

    // The request answered as the server would; the time the window's thread spends on
    // sending it and on the reply's arrival counts as held.
    const auto answer = [&](const QByteArray &reply) {
        QElapsedTimer timer;
        timer.start();
        FakeCommunicator::Request request = communicator.takeLast(QStringLiteral("system_log"));
        communicator.requests.clear();
        if (!request.id.isEmpty())
            communicator.replyJson(request, reply, true);
        app.hold(timer.nsecsElapsed());
        return !request.id.isEmpty();
    };
    const auto ask = [&] {
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(provider, "update");
        app.hold(timer.nsecsElapsed());
    };
    // The rows in, filtered, and the view at its newest entry, with the last row the reply's.
    const auto shown = [&](int rows, const QDateTime &last) {
        return provider->rowCount() == rows && log->property("count").toInt() == rows
               && provider->index(rows - 1, 0).data(SystemLogProvider::TimeRole).toDateTime()
                          == last
               && log->property("atYEnd").toBool();
    };
    // One fetch and its answer, until shown; false when it never was.
    struct Fetch
    {
        double wallMs = 0;
        double heldMs = 0;
        double longestMs = 0;
    };
    const auto fetch = [&](const QByteArray &reply, int rows, const QDateTime &last,
                           Fetch &figures) {
        QElapsedTimer timer;
        timer.start();
        app.startCounting();
        ask();
        if (!answer(reply)) {
            std::fprintf(stderr, "no journal request\n");
            return false;
        }
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (shown(rows, last))
                loop.quit();
        });
        check.start(1);
        QTimer::singleShot(60000, &loop, [&loop] { loop.exit(1); });
        const int failed = shown(rows, last) ? 0 : loop.exec();
        app.stopCounting();
        figures = {timer.nsecsElapsed() / 1e6, app.heldMs(), app.longestMs()};
        if (failed) {
            std::fprintf(stderr,
                         "the journal's rows never came: %d rows, %d listed, last %s (%s "
                         "awaited), %s\n",
                         provider->rowCount(), log->property("count").toInt(),
                         qPrintable(provider->index(provider->rowCount() - 1, 0)
                                            .data(SystemLogProvider::TimeRole)
                                            .toDateTime()
                                            .toString(Qt::ISODateWithMs)),
                         qPrintable(last.toString(Qt::ISODateWithMs)),
                         log->property("atYEnd").toBool() ? "at the end" : "not at the end");
        }
        return failed == 0;
    };
    const auto lastTime = [&](int first, int count, int variant = 0) {
        return from.addMSecs(qint64(first + count - 1) * entrySpacingMs
                             + variant * entrySpacingMs / 2);
    };

    // The first fetch of the view's creation is answered once, out of the timing.
    QCoreApplication::processEvents();
    int rows = entryCount;
    Fetch figures;
    if (!fetch(dayReply(from, 0, rows), rows, lastTime(0, rows), figures))
        return 1;

    std::vector<double> polls;
    std::vector<double> held;
    std::vector<double> longest;
    std::vector<double> decodes;
    for (int r = 0; r < repetitions; ++r) {
        rows += newPerPoll;
        const QByteArray reply = dayReply(from, 0, rows);
        if (!fetch(reply, rows, lastTime(0, rows), figures))
            return 1;
        polls.push_back(figures.wallMs);
        held.push_back(figures.heldMs);
        longest.push_back(figures.longestMs);

        QElapsedTimer timer;
        timer.start();
        if (decodeOnly(reply) != size_t(rows))
            return 1;
        decodes.push_back(timer.nsecsElapsed() / 1e6);
    }

    // Whole journals that share no entry, one after the other.
    std::vector<double> replacedHeld;
    std::vector<double> replacedLongest;
    for (int r = 0; r < repetitions; ++r) {
        const int variant = r % 2 ? 0 : 1;
        if (!fetch(dayReply(from, 0, entryCount, variant), entryCount,
                   lastTime(0, entryCount, variant), figures))
            return 1;
        replacedHeld.push_back(figures.heldMs);
        replacedLongest.push_back(figures.longestMs);
    }

    const double poll = median(polls);
    const double decode = median(decodes);
    std::printf("journal poll of %d entries (%d new): %.1f ms\n", entryCount, newPerPoll, poll);
    std::printf("decode of the same reply:              %.1f ms\n", decode);
    std::printf("window's thread held per poll:         %.1f ms in all, longest %.1f ms "
                "(goal at most 50 ms)\n",
                median(held), median(longest));
    std::printf("window's thread held, all rows new:    %.1f ms in all, longest %.1f ms\n",
                median(replacedHeld), median(replacedLongest));
    std::printf("ratio poll/decode %.2f, %d cores, %d repetitions\n", poll / decode,
                QThread::idealThreadCount(), repetitions);
    delete host;
    return 0;
}
