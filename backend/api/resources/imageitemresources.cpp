#include "api/resources/imageitemresources.h"

#include "conversion/jsonapiimageitem.h"
#include "conversion/recordnumbers.h"
#include "model/keyvaluemessage.h"
#include "model/resulterror.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"

using namespace Qt::StringLiterals;

namespace {

const QString resourceName = u"image_items"_s;

Model::Result creationFailed()
{
    return Model::Result::makeError(Model::ResultError::ImageItemCreationFailed);
}

double numberOf(const JsonAPI::Entity &upload, const QString &key)
{
    // Text that is no number reads as 0.
    return upload.attribute<QByteArray>(key).toDouble();
}

} // namespace

namespace ImageItemResources {

RecordResource::RecordKind<Model::ImageItem> imageItems(const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::ImageItem> kind;
    kind.entityType = u"image_item"_s;
    kind.notFoundCode = u"image_item_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Изображение не найдено");
    kind.write = JsonAPI::ImageItem::toVariant;
    kind.read = JsonAPI::ImageItem::fromVariant;
    kind.records = [&state] {
        QHash<QUuid, Model::ImageItem> items;
        for (const Model::ImageItem &item : state.imageItemsController().imageItems())
            items.insert(item.uid, item);
        return items;
    };
    kind.add = RecordResource::operation(state, &BackendState::apiAddImageItems);
    kind.change = RecordResource::operation(state, &BackendState::apiChangeImageItems);
    kind.remove = RecordResource::operation(state, &BackendState::apiRemoveImageItems);
    const char *removeRefused = QT_TRANSLATE_NOOP(
            "SystemMessage", "В удалении изображений отказано, недостаточно привилегий");
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление изображений"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение изображений"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении изображений отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление изображения"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление изображений"),
                  removeRefused,
                  removeRefused};
    kind.guardNew = [](const Model::ImageItem &item) { return QList<QUuid>{item.partUid}; };
    kind.guardExisting = [](const Model::ImageItem &item) { return QList<QUuid>{item.uid}; };
    kind.addedJoinWhitelist = true;
    kind.invalidNumbers = [](const Model::ImageItem &item) { return RecordNumbers::invalid(item); };
    return kind;
}

Model::ImageItem fromUpload(const JsonAPI::Entity &upload)
{
    Model::ImageItem item;
    item.name = QString::fromUtf8(upload.attribute<QByteArray>(u"name"_s));
    // The 16 raw bytes of the uid, most significant first; any other length is no sheet.
    const QByteArray part = upload.attribute<QByteArray>(u"part_uid"_s);
    if (part.size() == 16)
        item.partUid = QUuid::fromRfc4122(part);
    item.x = numberOf(upload, u"x"_s);
    item.y = numberOf(upload, u"y"_s);
    item.width = numberOf(upload, u"width"_s);
    item.height = numberOf(upload, u"height"_s);
    // "PNG" names the same type as "png": the type check and the file suffix take it so.
    item.image = Model::ImageItem::Image(
            upload.attribute<QByteArray>(u"image"_s),
            QString::fromUtf8(upload.attribute<QByteArray>(u"format"_s)).toLower());
    return item;
}

JsonAPIDispatcher::Reply getOne(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    const std::optional<Model::ImageItem> item
            = dispatcher.state().imageItemsController().imageItem(RecordResource::linkUid(request));
    if (!item) {
        return dispatcher.errorReply(request.locale, u"image_item_not_found"_s,
                                     QT_TRANSLATE_NOOP("SystemMessage", "Изображение не найдено"));
    }
    // An item whose file is gone answers an empty picture.
    const Model::ImageItem::Image image = item->image.value_or(Model::ImageItem::Image());
    KeyValueMessage reply("image_items");
    reply.add("image", image.data);
    reply.add("format", image.format.toUtf8());
    return {JsonAPIDispatcher::Reply::KeyValue, reply.toByteArray()};
}

JsonAPIDispatcher::Reply getAll(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    QVariantList entities;
    for (const Model::ImageItem &item : dispatcher.state().imageItemsController().imageItems())
        entities.append(JsonAPI::ImageItem::toVariant(item));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

JsonAPIDispatcher::Reply post(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request)
{
    const RecordResource::RecordKind<Model::ImageItem> kind = imageItems(dispatcher);
    if (!request.data.empty() && request.data.front().type == u"binary_wrapper"_s) {
        const Model::ImageItem item = fromUpload(request.data.front());
        if (!request.user.canAccessZone(item.partUid)) {
            RecordResource::journal(dispatcher, request, kind.texts.changeRefused,
                                    JournalScope::everyone());
            return RecordResource::accessDenied();
        }
        // An upload that adds nothing is about the sheet it was for.
        const auto journalAdding = [&](const RecordResource::Results &added) {
            RecordResource::journal(dispatcher, request, kind.texts.adding,
                                    added.empty() || added.front().error()
                                            ? JournalScope::about(item.partUid)
                                            : RecordResource::journalScopeOfAdded(kind, added));
        };
        // The controller refuses a type that could not be a plain file suffix.
        if (item.image->data.size() > RecordResource::maxImageBytes) {
            journalAdding({});
            return RecordResource::changeReport(resourceName, {creationFailed()});
        }
        if (const QStringList invalid = kind.invalidNumbers(item); !invalid.isEmpty()) {
            journalAdding({});
            return RecordResource::changeReport(
                    resourceName,
                    {RecordResource::invalidNumbersResult(dispatcher, request, {}, invalid)});
        }
        const RecordResource::Results results = kind.add({item});
        journalAdding(results);
        dispatcher.collectRequestUids(request.user, results);
        return RecordResource::changeReport(resourceName, results);
    }

    // A JSON post changes existing items only; entities without a uid are dropped.
    std::vector<Model::ImageItem> items = RecordResource::readAll(kind, request.existingEntities());
    if (items.empty())
        return RecordResource::changeReport(resourceName, {});
    if (RecordResource::firstRefused(request.user, items, kind.guardExisting) >= 0) {
        RecordResource::journal(dispatcher, request, kind.texts.changeRefused,
                                JournalScope::everyone());
        return RecordResource::accessDenied();
    }
    RecordResource::Results results
            = RecordResource::refuseInvalidNumbers(dispatcher, request, kind.invalidNumbers, items);
    if (!items.empty()) {
        RecordResource::journal(dispatcher, request, kind.texts.changing,
                                RecordResource::journalScope(kind, items));
        const RecordResource::Results changed = kind.change(items);
        results.insert(results.end(), changed.begin(), changed.end());
    }
    return RecordResource::changeReport(resourceName, results);
}

} // namespace ImageItemResources
