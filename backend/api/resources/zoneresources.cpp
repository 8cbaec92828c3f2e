#include "api/resources/zoneresources.h"

#include "conversion/jsonapizone.h"
#include "conversion/recordnumbers.h"
#include "model/keyvaluemessage.h"
#include "model/resulterror.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace ZoneResources {

RecordResource::RecordKind<Model::Zone> zones(const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::Zone> kind;
    kind.entityType = u"zone"_s;
    kind.notFoundCode = u"zone_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Зона не найдена");
    kind.write = JsonAPI::Zone::toVariant;
    kind.read = JsonAPI::Zone::fromVariant;
    kind.records = [&state] { return state.zonesController().zones(); };
    // A zone sent without a name is named in the language its sender reads.
    kind.addInLocale = [&state](const std::vector<Model::Zone> &zones, const QString &locale) {
        return state.apiAddZones(zones, locale);
    };
    kind.change = RecordResource::operation(state, &BackendState::apiChangeZones);
    kind.remove = RecordResource::operation(state, &BackendState::apiRemoveZones);
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление зон"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение зон"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении зон отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление зоны"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление зон"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении зон отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении зон отказано, недостаточно привилегий")};
    // A new zone is placed on a plan part, which the user must be allowed to reach.
    kind.guardNew = [](const Model::Zone &zone) { return QList<QUuid>{zone.partUid}; };
    kind.guardExisting = [](const Model::Zone &zone) { return QList<QUuid>{zone.uid}; };
    kind.addedJoinWhitelist = true;
    kind.rules = RecordResource::sameRules(JsonAPI::Zone::changeRules);
    return kind;
}

JsonAPIDispatcher::Reply getImage(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request)
{
    // Characters that are no hex digit are skipped: garbage finds nothing.
    const QByteArray hash = QByteArray::fromHex(request.id.value_or(QString()).toLatin1());
    const std::optional<Model::ImageItem::Image> image
            = dispatcher.state().zonesController().zoneImage(hash);
    if (!image || image->data.isEmpty()) {
        return dispatcher.errorReply(request.locale, u"zone_image_not_found"_s,
                                     QT_TRANSLATE_NOOP("SystemMessage",
                                                       "Изображение зоны не найдено"));
    }
    KeyValueMessage reply("zone_image");
    reply.add("image", image->data);
    reply.add("format", image->format.toUtf8());
    return {JsonAPIDispatcher::Reply::KeyValue, reply.toByteArray()};
}

JsonAPIDispatcher::Reply postImage(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request)
{
    // A refused picture is journalled so, with the reason its answer gives.
    const auto refuse = [&dispatcher, &request](const Model::Result &refusal) {
        dispatcher.journal().logUser(
                request.user.login,
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                 "В изменении изображения зоны отказано: %1")),
                {refusal.error() ? refusal.error()->detail : QString()},
                JournalScope::everyone());
        return RecordResource::changeReport(u"zone_image"_s, {refusal});
    };
    // The two failures travel untranslated, as older clients show them.
    const auto failure = [&refuse](const char *message) {
        return refuse(
                Model::Result::makeError(u"zone_image_error"_s, QString::fromUtf8(message), {}));
    };
    if (request.data.empty() || request.data.front().type != u"binary_wrapper"_s)
        return failure("Не удалось добавить изображение для зоны - пустой запрос");
    const JsonAPI::Entity &upload = request.data.front();
    const QByteArray data = upload.attribute<QByteArray>(u"image"_s);
    if (data.size() > RecordResource::maxImageBytes)
        return failure("Не удалось добавить изображение для зоны - оно слишком велико");
    const Model::ImageItem::Image image(
            data, QString::fromUtf8(upload.attribute<QByteArray>(u"format"_s)).toLower());
    const QJsonDocument document
            = QJsonDocument::fromJson(upload.attribute<QByteArray>(u"zone"_s));
    const JsonAPI::Entity zoneEntity = JsonAPI::Entity::fromVariant(document.toVariant());
    const Model::Zone zone = JsonAPI::Zone::fromVariant(zoneEntity);

    // The upload replaces the zone as a whole: a change of the zone, guarded as one.
    if (!request.user.canAccessZone(zone.uid)) {
        RecordResource::journal(dispatcher, request,
                                QT_TRANSLATE_NOOP("SystemMessage",
                                                  "В изменении зон отказано, недостаточно "
                                                  "привилегий"),
                                JournalScope::everyone());
        return RecordResource::accessDenied();
    }
    const char *const notStored = "Не удалось добавить изображение для зоны - возможно оно пустое "
                                  "или отсутствует зона";
    BackendState &state = dispatcher.state();
    if (!state.zonesController().contains(zone.uid))
        return failure(notStored);
    // The zone it carries is read as any change of the zone.
    if (const auto refused = RecordResource::refusedByRules(
                dispatcher, request, JsonAPI::Zone::changeRules(), zoneEntity,
                JsonAPI::ReadMode::Change, zone.uid))
        return refuse(*refused);
    // It carries the zone's plan part too, which must exist as for any change of the zone.
    if (!state.shopPartsController().contains(zone.partUid)) {
        return refuse(Model::Result::makeError(Model::ResultError::ZoneChangePartMissing,
                                               {zone.partUid.toString()}));
    }
    if (state.zonesController().setZoneImage(zone, image) != ChangeResult::Done)
        return failure(notStored);
    return RecordResource::changeReport(u"zone_image"_s, {Model::Result::changed(zone.uid)});
}

} // namespace ZoneResources
