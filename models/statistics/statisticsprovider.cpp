#include "models/statistics/statisticsprovider.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/clientcontext.h"
#include "storage/clock.h"

#include <QDebug>
#include <QMetaMethod>

#include <algorithm>

namespace {

// Auto shows minute samples only for short, recent periods: the server keeps its minute
// rows for a limited time.
constexpr qint64 autoMinuteAgeDays = 89;
constexpr qint64 autoMinuteSpanDays = 7;

} // namespace

StatisticsProvider::StatisticsProvider(QObject *parent)
    : StatisticsProvider(parent, Clock::system())
{ }

StatisticsProvider::StatisticsProvider(QObject *parent, const Clock &clock)
    : QObject(parent)
    , m_communicator(ClientContext::communicator())
    , m_clock(clock)
{
    qRegisterMetaType<StatisticsProvider::Request *>("StatisticsProvider::Request*");
    qRegisterMetaType<Model::Statistics>("Model::Statistics");
    if (!m_communicator)
        qWarning() << "StatisticsProvider: no communicator; every query delivers an empty result";
}

StatisticsProvider::~StatisticsProvider()
{
    for (const std::unique_ptr<Request> &request : m_requests)
        request->discard();
    // Deleted in list order; a request emits nothing when it goes.
    for (std::unique_ptr<Request> &request : m_requests)
        request.reset();
}

void StatisticsProvider::setFrom(const QDateTime &from)
{
    if (from == m_from)
        return;
    m_from = from;
    emit fromChanged();
    emit resolutionSecondsChanged();
}

void StatisticsProvider::setTo(const QDateTime &to)
{
    if (to == m_to)
        return;
    m_to = to;
    emit toChanged();
    emit resolutionSecondsChanged();
}

void StatisticsProvider::setResolution(int resolution)
{
    if (resolution == m_resolution)
        return;
    m_resolution = resolution;
    emit resolutionChanged();
    emit resolutionSecondsChanged();
}

int StatisticsProvider::resolutionSeconds() const
{
    switch (m_resolution) {
    case Minute:
        return 60;
    case Hour:
        return 3600;
    case Auto:
        return m_from.daysTo(m_clock.now()) <= autoMinuteAgeDays
                        && m_from.daysTo(m_to) <= autoMinuteSpanDays
                ? 60
                : 3600;
    default:
        return 0;
    }
}

QStringList StatisticsProvider::objects() const
{
    QStringList texts;
    texts.reserve(qsizetype(m_objects.size()));
    for (const QUuid &uid : m_objects)
        texts.append(uid.toString(QUuid::WithBraces));
    return texts;
}

void StatisticsProvider::setObjects(const QStringList &objects)
{
    m_objects.clear();
    m_objects.reserve(std::size_t(objects.size()));
    for (const QString &text : objects)
        m_objects.push_back(QUuid::fromString(text));
    emit objectsChanged();
}

void StatisticsProvider::setTypes(const QStringList &types)
{
    if (types == m_types)
        return;
    m_types = types;
    emit typesChanged();
}

void StatisticsProvider::requestStatistics()
{
    if (m_objects.empty() || !m_communicator) {
        onStatisticsReceived(nullptr);
        return;
    }
    m_loading = true;
    emit loadingChanged();

    Request::Entities entities;
    entities.reserve(m_objects.size() * std::size_t(std::max<qsizetype>(m_types.size(), 1)));
    for (const QUuid &uid : m_objects) {
        if (m_types.isEmpty()) {
            entities.emplace_back(uid, QString());
            continue;
        }
        for (const QString &type : m_types)
            entities.emplace_back(uid, type);
    }
    auto request = std::make_unique<Request>(m_communicator, m_from, m_to, entities, m_resolution);
    connect(request.get(), &Request::discarded, this, &StatisticsProvider::onDiscarded);
    connect(request.get(), &Request::received, this, &StatisticsProvider::onStatisticsReceived);
    // Only a query still running goes on for a new one: one given up stays in the list until
    // its reply, and delivers nothing (a period left and come back to before its answer).
    if (!m_requests.empty() && !m_requests.back()->givenUp()) {
        if (*m_requests.back() == *request)
            return; // the running query goes on and delivers
        m_requests.back()->discard();
    }
    m_requests.push_back(std::move(request));
    m_requests.back()->start();
}

std::unique_ptr<StatisticsProvider::Request> StatisticsProvider::takeRequest(Request *request)
{
    const auto found = std::find_if(m_requests.begin(), m_requests.end(),
                                    [request](const std::unique_ptr<Request> &held) {
                                        return held.get() == request;
                                    });
    if (found == m_requests.end())
        return nullptr;
    std::unique_ptr<Request> taken = std::move(*found);
    m_requests.erase(found);
    return taken;
}

void StatisticsProvider::onStatisticsReceived(Request *request)
{
    if (request) {
        // Taken out before the signals, so that a receiver that starts a new query finds the
        // list without it; deleted once they have run.
        const std::unique_ptr<Request> finished = takeRequest(request);
        deliver(request->statistics());
    } else {
        deliver(Model::Statistics());
    }
    m_loading = false;
    emit loadingChanged();
}

void StatisticsProvider::onDiscarded(Request *request)
{
    takeRequest(request);
}

void StatisticsProvider::deliver(const Model::Statistics &statistics)
{
    // Set before the results go out, so that their receivers read the failure of this one.
    if (m_failure != statistics.failure) {
        m_failure = statistics.failure;
        emit failureChanged();
    }
    emit rawStatisticsReceived(statistics);
    // The variant form of a long period is costly to build; most views take the native one.
    if (isSignalConnected(QMetaMethod::fromSignal(&StatisticsProvider::statisticsReceived)))
        emit statisticsReceived(Model::Statistics::toVariant(statistics));
}
