/*
 * Answers hardware requests by reading the shared backend state and turning it into JSON:API
 * replies. Radio status and serial ports are plain reads, while on-hours go through a record kind
 * for reading and a handler of their own for corrections. That handler tests each correction
 * against the rules, journals the request, then passes on what fitted and reports one result per
 * correction. The fault query checks its range and device count before it touches the store, and
 * the number of rows found before it builds the reply.
 */
#include "api/resources/hardwareresources.h"

#include "api/resources/historyresources.h"
#include "api/resources/listedrecords.h"
#include "conversion/jsonapifault.h"
#include "conversion/jsonapipoweron.h"
#include "devices/enddevicescontroller.h"
#include "devices/faultscontroller.h"
#include "model/jsonapientity.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Holds no offset, so Qt reads the text as local time.
const QString faultTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;

// Full decoding turns "2024-03-01%2010:00:00" into text that fits the format. A plus sign is not
// decoded to a space, so "2024-03-01+10:00:00" gives an invalid time, which rangeWithin later
// refuses.
QDateTime queryTime(const QUrlQuery &query, const QString &key)
{
    // A missing or malformed time stays invalid and is passed on as it is.
    return QDateTime::fromString(query.queryItemValue(key, QUrl::FullyDecoded), faultTimeFormat);
}

} // namespace

namespace HardwareResources {

JsonAPIDispatcher::Reply getRadioStatus(const JsonAPIDispatcher &dispatcher,
                                        const JsonAPI::Request &request)
{
    Q_UNUSED(dispatcher);
    Q_UNUSED(request);
    // No gateway of this server reports a radio status any more (the state's list is always
    // empty), but clients still ask for the list.
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(QVariantList()));
}

JsonAPIDispatcher::Reply getComPorts(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    // The ports form one entity with the fixed id "1" and the whole list in a single attribute.
    JsonAPI::Entity ports(u"available_com_ports"_s, u"1"_s);
    ports.setAttribute(u"ports"_s, dispatcher.state().availableComPorts());
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(ports.toVariant()));
}

// Fills in the parts by which the shared record code reads, converts and checks these records.
// Corrections don't pass through here for storing: postPowerOn does that.
RecordResource::RecordKind<Model::DevicePowerOnInfo> powerOn(const JsonAPIDispatcher &dispatcher)
{
    const PowerOnStatisticsController &counters = dispatcher.state().powerOnStatisticsController();
    RecordResource::RecordKind<Model::DevicePowerOnInfo> kind;
    kind.entityType = u"power_on_statistics"_s;
    kind.notFoundCode = u"power_on_statistics_not_found"_s;
    kind.notFoundTitle
            = QT_TRANSLATE_NOOP("SystemMessage", "Не найдена статистика по наработке для "
                                                 "запрошенного устройства");
    kind.write = JsonAPI::DevicePowerOnInfo::toVariant;
    kind.read = JsonAPI::DevicePowerOnInfo::fromVariant;
    // Captures a reference, so the counters are read when the function is called, not when the
    // kind is built. The controller must outlive the kind.
    kind.records = [&counters] {
        return counters.powerOnStatistics();
    };
    kind.rules = RecordResource::sameRules(JsonAPI::DevicePowerOnInfo::changeRules);
    return kind;
}

// Keeps the report in the order of the request although refused corrections are left out of the
// change. With three corrections and the second refused, fitting holds the first and third and
// places holds 0 and 2. The refusal sits in results[1], and changed[1] lands in results[2].
JsonAPIDispatcher::Reply postPowerOn(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request)
{
    const QString reportType = u"power_on_statistics"_s;
    const std::vector<JsonAPI::Entity> entities = request.existingEntities();
    // A request without entities gets an empty report and leaves no journal entry.
    if (entities.empty())
        return RecordResource::changeReport(reportType, {});
    BackendState &state = dispatcher.state();
    // A correction its rules refuse is answered before anything is stored; the other
    // corrections of the request go on, in their places.
    const Model::AttributeRules rules = JsonAPI::DevicePowerOnInfo::changeRules();
    // Sized up front so that refusals and later results can be written by index.
    std::vector<Model::Result> results(entities.size());
    std::vector<Model::DevicePowerOnInfo> fitting;
    std::vector<std::size_t> places;
    // Read by those who see the zone of a device corrected.
    const QHash<QUuid, Model::DeviceDescriptor> devices
            = state.endDevicesController().deviceDescriptors();
    QSet<QUuid> zones;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        // Converted before the rules are checked, as both the zone lookup and the refusal need the
        // uid.
        const Model::DevicePowerOnInfo correction
                = JsonAPI::DevicePowerOnInfo::fromVariant(entities[i]);
        // Collected ahead of the rule check, so the zones of refused corrections count for the
        // journal entry too. A uid missing from the hash yields the zone of a default-constructed
        // descriptor.
        zones.insert(devices.value(correction.uid).zoneUid);
        if (const auto refused = RecordResource::refusedByRules(dispatcher, request, rules,
                                                                entities[i],
                                                                JsonAPI::ReadMode::Change,
                                                                correction.uid)) {
            results[i] = *refused;
            continue;
        }
        fitting.push_back(correction);
        // Must grow in step with fitting: places[j] is the request index of fitting[j].
        places.push_back(i);
    }
    // One entry covers the whole request. It is written before the change and also when every
    // correction was refused.
    RecordResource::journal(
            dispatcher, request,
            QT_TRANSLATE_NOOP("SystemMessage", "Изменение времени наработки устройств"),
            JournalScope::aboutAny(zones));
    if (!fitting.empty()) {
        // The results are matched to the corrections by position, so they must come back in the
        // order of fitting. The loop stops at the shorter of the two lists.
        const std::vector<Model::Result> changed = state.apiChangePowerOnStatistics(fitting);
        for (std::size_t j = 0; j < changed.size() && j < places.size(); ++j)
            results[places[j]] = changed[j];
    }
    return RecordResource::changeReport(reportType, results);
}

// The checks run from cheap to costly: presence of a query, range, number of devices, and only
// then the read from the store.
JsonAPIDispatcher::Reply getFaults(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request)
{
    if (!request.query) {
        return dispatcher.errorReply(
                request.locale, u"faults_no_query"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "В запросе сбоев отсутствуют параметры"));
    }
    const QUrlQuery &query = *request.query;
    const QString uidsText = query.queryItemValue(u"uids"_s, QUrl::FullyDecoded);
    // Text that is not a JSON array gives an empty array here, not an error.
    const QJsonArray elements = QJsonDocument::fromJson(uidsText.toUtf8()).array();
    // Bounded like the journal: a range of days with both ends, a number of devices and of
    // faults in the reply, so that one request cannot hold the store and the memory.
    const QueryLimits &limits = dispatcher.queryLimits();
    const QDateTime from = queryTime(query, u"from"_s);
    const QDateTime to = queryTime(query, u"to"_s);
    // Also refuses a missing or malformed bound, since an invalid time never counts as within the
    // range.
    if (!HistoryResources::rangeWithin(from, to, limits.faultDays))
        return HistoryResources::rangeRefused(dispatcher, request, limits.faultDays);
    // Counted before any element is converted. Exactly faultUids devices still pass.
    if (elements.size() > limits.faultUids) {
        const QString title = dispatcher.systemMessage(
                request.locale,
                QT_TRANSLATE_NOOP("SystemMessage",
                                  "Слишком много устройств в запросе: не больше %1"));
        return JsonAPIDispatcher::jsonReply(JsonAPI::Response::error(
                u"query_size_error"_s, title.arg(limits.faultUids)));
    }
    std::vector<QUuid> uids;
    uids.reserve(std::size_t(elements.size()));
    for (const QJsonValue &element : elements)
        uids.push_back(QUuid::fromString(element.toString()));
    bool read = false;
    const QHash<QUuid, std::vector<Model::Fault>> history
            = dispatcher.state().faultsController().getFaultsHistory(uids, from, to, &read,
                                                                     limits.faultRows);
    // An unreadable store is not an empty history: the client would show "no faults".
    if (!read) {
        return dispatcher.errorReply(
                request.locale, u"storage_error"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Не удалось прочитать историю сбоев"));
    }
    // The limit holds for the sum over all devices. With a limit of 5, two devices with 3 and 4
    // faults make 7 and are refused, though neither exceeds it alone.
    qint64 rows = 0;
    for (const std::vector<Model::Fault> &faults : history)
        rows += qint64(faults.size());
    if (rows > limits.faultRows)
        return HistoryResources::rowsRefused(dispatcher, request, limits.faultRows);
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::Fault::faultsToVariant(history)));
}

} // namespace HardwareResources
