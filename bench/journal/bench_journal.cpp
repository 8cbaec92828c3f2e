// One poll of the journal tab's list on a busy day: 20,000 entries of today. Timed from the
// list's update() until its provider has replaced the rows, the filter model has filtered
// them and the view stands at its newest entry; the reply reaches the real communicator as
// the server's bytes. Beside it, in the same run, the same reply only decoded into journal
// records, as the communicator decodes it: the least any code does with that reply. The
// goal: the poll takes at most three times the decode.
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
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int entryCount = 20000;

QByteArray dayReply(const QDateTime &from)
{
    static const QStringList users{QStringLiteral("admin"), QStringLiteral("operator"),
                                   QStringLiteral("Служба")};
    QVariantList entities;
    entities.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        const Model::LogEntry entry(from.addMSecs(qint64(i) * 86399999 / entryCount),
                                    Model::LogEntry::Cause(i % 3), users.at(i % 3),
                                    QStringLiteral("Изменение зоны «Цех %1»: яркость %2 %")
                                            .arg(i % 40)
                                            .arg(i % 101));
        entities.append(JsonAPI::LogEntry::toVariant(entry));
    }
    JsonAPI::Response response(entities);
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response.toJson();
}

// The baseline: the reply's bytes into journal records.
size_t decodeOnly(const QByteArray &reply)
{
    const JsonAPI::Response response
            = JsonAPI::Response::fromVariant(QJsonDocument::fromJson(reply).toVariant());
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
    QGuiApplication app(argc, argv);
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
    )", QUrl(QStringLiteral("qrc:/bench_journal/Host.qml")));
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
    const QByteArray reply = dayReply(from);

    // The first fetch of the view's creation is answered once, out of the timing.
    const auto answer = [&] {
        FakeCommunicator::Request request = communicator.takeLast(QStringLiteral("system_log"));
        communicator.requests.clear();
        if (!request.id.isEmpty())
            communicator.replyJson(request, reply);
        return !request.id.isEmpty();
    };
    QCoreApplication::processEvents();
    answer();

    std::vector<double> polls;
    std::vector<double> decodes;
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(provider, "update");
        if (!answer()) {
            std::fprintf(stderr, "no journal request\n");
            return 1;
        }
        // Replaced, filtered, and the view at its end; a second reset marks this poll's rows.
        int resets = 0;
        const QMetaObject::Connection counting = QObject::connect(
                provider, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
        while (resets == 0 || log->property("count").toInt() != entryCount
               || !log->property("atYEnd").toBool()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        polls.push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(counting);

        timer.restart();
        if (decodeOnly(reply) != size_t(entryCount))
            return 1;
        decodes.push_back(timer.nsecsElapsed() / 1e6);
    }

    const double poll = median(polls);
    const double decode = median(decodes);
    std::printf("journal poll of %d entries: %.1f ms\n", entryCount, poll);
    std::printf("decode of the same reply:   %.1f ms\n", decode);
    std::printf("ratio %.2f (goal at most 3), %d cores, %d repetitions\n", poll / decode,
                QThread::idealThreadCount(), repetitions);
    delete host;
    return 0;
}
