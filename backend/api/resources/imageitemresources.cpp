/*
 * Describes image items to the shared record handlers and serves reading one, reading all and
 * posting itself. A post takes one of two paths, chosen by the type of its first entity: a
 * "binary_wrapper" upload becomes one new item, and anything else is read as changes to existing
 * items. An upload passes the access check, the size limit and the number rules in that order
 * before the controller sees it. Both paths end in a change report or a denial. Nothing is kept
 * between requests: items are read and changed through the backend state that the dispatcher
 * gives.
 */
#include "api/resources/imageitemresources.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapiimageitem.h"
#include "model/keyvaluemessage.h"
#include "model/resulterror.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"

using namespace Qt::StringLiterals;

namespace {

// Heads the change reports of both kinds of post; single records go by the entity type
// "image_item" instead.
const QString resourceName = u"image_items"_s;

// Answers a picture over the size limit, for which the controller is not asked at all.
Model::Result creationFailed()
{
    return Model::Result::makeError(Model::ResultError::ImageItemCreationFailed);
}

// The numbers an upload carries as text, where they read as numbers, else the text: the
// item's rules judge them as any change's.
const QStringList &uploadNumbers()
{
    // Built once, on first use, which C++ makes safe when several pool threads arrive together.
    // The list decides both what numbersOf() reads and which rules refusedNumbers() applies; a key
    // added here must also be copied into the item by fromUpload().
    static const QStringList keys{u"x"_s, u"y"_s, u"width"_s, u"height"_s};
    return keys;
}

QVariantMap numbersOf(const JsonAPI::Entity &upload)
{
    QVariantMap numbers;
    for (const QString &key : uploadNumbers()) {
        const auto found = upload.attributes.constFind(key);
        // An absent key stays out of the map, so the rules see it as missing and not as 0.
        if (found == upload.attributes.cend())
            continue;
        // The text is read in the C locale whatever the user's language: " 12.5 " gives the number
        // 12.5, while "12,5" and an empty value fail to parse and stay text for the rules to
        // judge.
        const QString text = QString::fromUtf8(found->toByteArray()).trimmed();
        bool number = false;
        const double value = text.toDouble(&number);
        numbers.insert(key, number ? QVariant(value) : QVariant(text));
    }
    return numbers;
}

// The upload's numbers that the item's rules refuse.
JsonAPI::AttributeRefusals refusedNumbers(const JsonAPI::Entity &upload)
{
    // numbersOf() yields these four keys and no others, so a rule on another attribute would be
    // put to a map that can never hold it.
    Model::AttributeRules rules;
    for (const Model::AttributeRule &rule : JsonAPI::ImageItem::changeRules()) {
        if (uploadNumbers().contains(rule.name))
            rules.push_back(rule);
    }
    // The rules are those of changes, but they are read in addition mode because an upload creates
    // its item.
    return JsonAPI::checkAttributes(rules, numbersOf(upload), JsonAPI::ReadMode::Addition);
}

} // namespace

namespace ImageItemResources {

RecordResource::RecordKind<Model::ImageItem> imageItems(const JsonAPIDispatcher &dispatcher)
{
    // The functions stored below keep a reference to the state and not to the dispatcher, so the
    // state must outlive the returned kind.
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::ImageItem> kind;
    kind.entityType = u"image_item"_s;
    kind.notFoundCode = u"image_item_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Изображение не найдено");
    kind.write = JsonAPI::ImageItem::toVariant;
    kind.read = JsonAPI::ImageItem::fromVariant;
    // Each call takes a fresh list from the controller and indexes it by uid; were a uid listed
    // twice, the later item would win.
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
    // These texts are filled in by position, so their order must follow the members of the
    // structure. The text refusing a change also serves an upload to a sheet the user may not
    // reach, and both refusals of a removal share one text.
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
    // The upload path in post() does not test this flag itself: it passes its results to
    // collectRequestUids() directly.
    kind.addedJoinWhitelist = true;
    kind.rules = RecordResource::sameRules(JsonAPI::ImageItem::changeRules);
    return kind;
}

Model::ImageItem fromUpload(const JsonAPI::Entity &upload)
{
    // Reads without judging. A number that is missing or does not parse ends as 0 in the item, so
    // refusedNumbers() must look at the upload and not at the item to tell "abc" from "0".
    Model::ImageItem item;
    item.name = QString::fromUtf8(upload.attribute<QByteArray>(u"name"_s));
    // The 16 raw bytes of the uid, most significant first; any other length is no sheet.
    const QByteArray part = upload.attribute<QByteArray>(u"part_uid"_s);
    // Otherwise partUid keeps its default value, and that is the uid for which post() then checks
    // access.
    if (part.size() == 16)
        item.partUid = QUuid::fromRfc4122(part);
    const QVariantMap numbers = numbersOf(upload);
    item.x = numbers.value(u"x"_s).toDouble();
    item.y = numbers.value(u"y"_s).toDouble();
    item.width = numbers.value(u"width"_s).toDouble();
    item.height = numbers.value(u"height"_s).toDouble();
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
    // Both keys are sent even when the file is gone; the error above is kept for a uid that names
    // no item.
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
    // The emptiness test must come first, as front() of an empty list is undefined. Only the first
    // entity of an upload is read; others after it are ignored.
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
            // The empty list tells the journal that nothing was added. A picture of exactly
            // maxImageBytes still passes.
            journalAdding({});
            return RecordResource::changeReport(resourceName, {creationFailed()});
        }
        if (const JsonAPI::AttributeRefusals refused = refusedNumbers(request.data.front());
            !refused.empty()) {
            journalAdding({});
            // The uid is left empty because the refused item was never created.
            return RecordResource::changeReport(
                    resourceName,
                    {RecordResource::refusedAttributesResult(dispatcher, request, {}, refused)});
        }
        // Added first and journalled after, the reverse of a change: the journal entry's scope is
        // taken from the result, which exists only once the controller has answered.
        const RecordResource::Results results = kind.add({item});
        journalAdding(results);
        dispatcher.collectRequestUids(request.user, results);
        return RecordResource::changeReport(resourceName, results);
    }

    // A JSON post changes existing items only; entities without a uid are dropped.
    const std::vector<JsonAPI::Entity> entities = request.existingEntities();
    std::vector<Model::ImageItem> items = RecordResource::readAll(kind, entities);
    if (items.empty())
        return RecordResource::changeReport(resourceName, {});
    // One item out of the user's reach denies the whole request, before any item is changed.
    if (RecordResource::firstRefused(request.user, items, kind.guardExisting) >= 0) {
        RecordResource::journal(dispatcher, request, kind.texts.changeRefused,
                                JournalScope::everyone());
        return RecordResource::accessDenied();
    }
    // Invalid values, unlike missing access, stop only their own item. The refusals open the
    // report and the results of the changes follow, so the report need not be in request order.
    RecordResource::Results results = RecordResource::refuseInvalid(
            dispatcher, request, kind, entities, items, JsonAPI::ReadMode::Change);
    // When no item is left, neither the journal nor the controller is called and the report holds
    // the refusals alone.
    if (!items.empty()) {
        RecordResource::journal(dispatcher, request, kind.texts.changing,
                                RecordResource::journalScope(kind, items));
        const RecordResource::Results changed = kind.change(items);
        results.insert(results.end(), changed.begin(), changed.end());
    }
    return RecordResource::changeReport(resourceName, results);
}

} // namespace ImageItemResources
