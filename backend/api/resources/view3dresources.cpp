/*
 * Serves the camera points, items, models and textures of the 3D scene. Camera points are
 * described once as a record kind, and the removal of a list uses that same description, so guard,
 * texts and removal cannot drift apart. Item removals write their journal entry first, because its
 * scope is worked out from the items as still stored; an import does so afterwards, when its items
 * are there to be found. Models and textures are looked up by digest and sent as key-value
 * messages, with an error reply where there is nothing to send.
 */
#include "api/resources/view3dresources.h"

#include "api/resources/listedrecords.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapiview3dbundle.h"
#include "model/keyvaluemessage.h"
#include "state/backendstate.h"
#include "state/view3ditemscontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QHash>
#include <QList>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString itemsReportType = u"view_3d_items"_s;
// The import reports under a type of its own, in success and refusal alike, although what it adds
// are items.
const QString archiveReportType = u"view_3d_bundle_archive"_s;

// A digest's hexadecimal text in either case; characters that are no hex digit are skipped.
QByteArray linkDigest(const JsonAPI::Request &request)
{
    // "0aFF" and "0a-ff" both give the two bytes 0x0a and 0xff. A link without an id gives an
    // empty digest, which goes to the lookup like any other.
    return QByteArray::fromHex(request.id.value_or(QString()).toLatin1());
}

const char *const removingItems = QT_TRANSLATE_NOOP("SystemMessage", "Удаление 3D объектов");

// What an entry of a request over 3D items is about: the items as stored (a removal names
// them by uid alone) and as sent.
JournalScope itemsScope(BackendState &state, const std::vector<Model::View3DItem> &items)
{
    // Indexed by uid once, so that a long request does not walk the whole bundle again for each of
    // its items.
    QHash<QUuid, Model::View3DItem> stored;
    for (const Model::View3DItem &item : state.view3DItemsController().bundle().items)
        stored.insert(item.uid, item);
    std::vector<QList<QUuid>> things;
    for (const Model::View3DItem &item : items) {
        // A stored item adds two lists, an unknown one only the list made from what was sent: one
        // of each gives three. With both lists, an item whose readers change is still in scope for
        // those who could read it before.
        if (const auto found = stored.constFind(item.uid); found != stored.cend())
            things.push_back(View3DItemsController::readerUids(*found));
        things.push_back(View3DItemsController::readerUids(item));
    }
    return JournalScope::aboutAnyOf(things);
}

} // namespace

namespace View3DResources {

// The functions of the kind capture references to the state and its controller, not copies. Both
// live outside this function, so the kind stays usable after the return, but no longer than the
// backend state does.
RecordResource::RecordKind<Model::View3DCameraPoint> cameraPoints(
        const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    const View3DCameraPointsController &points = state.view3DCameraPointsController();
    RecordResource::RecordKind<Model::View3DCameraPoint> kind;
    kind.entityType = u"view_3d_camera_points"_s;
    kind.notFoundCode = u"view_3d_camera_point_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "3D камера не найдена");
    kind.write = JsonAPI::View3DCameraPoint::toVariant;
    kind.read = JsonAPI::View3DCameraPoint::fromVariant;
    // Reads the points anew at each call. A caller that needs one consistent view over several
    // steps has to keep the returned hash.
    kind.records = [&points] {
        return points.cameraPoints();
    };
    kind.add = [&state](const std::vector<Model::View3DCameraPoint> &added) {
        return state.apiAddView3DCameraPoints(added);
    };
    kind.change = [&state](const std::vector<Model::View3DCameraPoint> &changed) {
        return state.apiChangeView3DCameraPoints(changed);
    };
    kind.remove = [&state](const std::vector<Model::View3DCameraPoint> &removed) {
        return state.apiRemoveView3DCameraPoints(removed);
    };
    // The stored point, so that the guard judges it by the part it is on; an unknown uid
    // gives a point on no part, which only a user without a whitelist may remove.
    kind.removal = [&points](const QUuid &uid) {
        Model::View3DCameraPoint point = points.cameraPoints().value(uid);
        // For an unknown uid the lookup gives a blank point. Setting the uid keeps on it what the
        // request asked for.
        point.uid = uid;
        return point;
    };
    // Filled by position, so the order must stay that of the fields. The last four are the removal
    // of one, the removal of many, and the refusals of each in the same order.
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление 3D камер"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение 3D камер"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении 3D камер отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление 3D камеры"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление 3D камер"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении 3D камеры отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении 3D камер отказано, недостаточно привилегий")};
    // A change is judged by the part it names and by the part the stored point is on, so
    // that no point is moved off a part the user may not reach; additions are not judged.
    kind.guardExisting = [&points](const Model::View3DCameraPoint &point) {
        // A point stored on part A and sent with part B gives B and A; sent with A it gives A
        // once. A uid that is not stored leaves just the part the request names.
        QList<QUuid> parts{point.partUid};
        const QHash<QUuid, Model::View3DCameraPoint> stored = points.cameraPoints();
        const auto found = stored.constFind(point.uid);
        if (found != stored.cend() && found->partUid != point.partUid)
            parts.append(found->partUid);
        return parts;
    };
    // This is why the check of a user's whitelist has to accept the uids of camera points beside
    // those of zones and the other kinds.
    kind.addedJoinWhitelist = true;
    kind.rules = RecordResource::sameRules(JsonAPI::View3DCameraPoint::changeRules);
    return kind;
}

// All or nothing as far as access goes: one point the user may not remove refuses the whole list,
// and none of it is removed.
JsonAPIDispatcher::Reply removeListedCameraPoints(const JsonAPIDispatcher &dispatcher,
                                                  const JsonAPI::Request &request)
{
    const RecordResource::RecordKind<Model::View3DCameraPoint> kind = cameraPoints(dispatcher);
    const QHash<QUuid, Model::View3DCameraPoint> stored = kind.records();
    std::vector<Model::View3DCameraPoint> points;
    for (const Model::View3DCameraPoint &listed :
         RecordResource::readListed(request, &JsonAPI::View3DCameraPoint::fromVariant)) {
        // Only the uid of a listed entry counts. The rest comes from the store, so that the guard
        // judges the part the point is on and not one that the request names.
        Model::View3DCameraPoint point = stored.value(listed.uid);
        point.uid = listed.uid;
        points.push_back(point);
    }
    // The answer is a position in the list, negative when no point is refused. Position 0 is a
    // refusal like any other, hence the comparison with >= 0.
    if (RecordResource::firstRefused(request.user, points, kind.guardExisting) >= 0) {
        RecordResource::journal(dispatcher, request, kind.texts.removeAllRefused,
                                JournalScope::everyone());
        return RecordResource::accessDenied();
    }
    // Written before the removal runs, so the entry stands whatever the removal then reports.
    RecordResource::journal(dispatcher, request, kind.texts.removingAll,
                            RecordResource::journalScope(kind, points));
    // An empty list does not reach the state: it gets an empty report, though the journal line
    // above is written for it too.
    return RecordResource::changeReport(kind.entityType, points.empty() ? RecordResource::Results()
                                                                        : kind.remove(points));
}

// Hands out the whole bundle in one reply. Nothing of the request is used, so user, locale and
// client version make no difference to it here.
JsonAPIDispatcher::Reply getScene(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(
            JsonAPI::View3DBundle::toVariant(dispatcher.state().view3DItemsController().bundle())));
}

JsonAPIDispatcher::Reply changeItems(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request)
{
    BackendState &state = dispatcher.state();
    return RecordResource::changeListed<Model::View3DItem>(
            dispatcher, request, &JsonAPI::View3DItem::fromVariant,
            JsonAPI::View3DItem::changeRules(),
            QT_TRANSLATE_NOOP("SystemMessage", "Изменение 3D объектов"),
            [&state](const std::vector<Model::View3DItem> &items) {
                // Looks at the bundle as it is at the moment of the call. The former state of an
                // item is found only if this runs before the change is applied.
                return itemsScope(state, items);
            },
            [&state](const std::vector<Model::View3DItem> &items) {
                return state.apiChangeView3DItems(items);
            },
            itemsReportType);
}

JsonAPIDispatcher::Reply removeItem(const JsonAPIDispatcher &dispatcher,
                                    const JsonAPI::Request &request)
{
    Model::View3DItem item;
    // The uid is all that the link gives; the other fields stay blank, and itemsScope finds the
    // stored item by it.
    item.uid = RecordResource::linkUid(request);
    // Must come before the removal. Afterwards the bundle no longer holds the item, and the scope
    // would rest on the blank one alone.
    RecordResource::journal(dispatcher, request, removingItems,
                            itemsScope(dispatcher.state(), {item}));
    return RecordResource::changeReport(itemsReportType,
                                        dispatcher.state().apiRemoveView3DItems({item}));
}

JsonAPIDispatcher::Reply removeListedItems(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request)
{
    const std::vector<Model::View3DItem> items
            = RecordResource::readListed(request, &JsonAPI::View3DItem::fromVariant);
    // The same order as for a single item, for the same reason. An empty list is journalled as
    // well and then passed on as it is, leaving the report to what the state returns.
    RecordResource::journal(dispatcher, request, removingItems,
                            itemsScope(dispatcher.state(), items));
    return RecordResource::changeReport(itemsReportType,
                                        dispatcher.state().apiRemoveView3DItems(items));
}

// Takes one archive for one part, from the first entity; further entities are not read. A request
// without data, of another type or for an unknown part falls through to the fixed error at the
// end, without a journal line from here.
JsonAPIDispatcher::Reply importArchive(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request)
{
    BackendState &state = dispatcher.state();
    // The test for emptiness has to come first, since front() of an empty vector is undefined.
    if (!request.data.empty() && request.data.front().type == u"binary_wrapper"_s) {
        const JsonAPI::Entity &upload = request.data.front();
        // Any length but 16 bytes reads as the null uid, which names no part.
        const QUuid part = QUuid::fromRfc4122(upload.attribute<QByteArray>(u"part_uid"_s));
        if (state.shopPartsController().contains(part)) {
            const RecordResource::Results results = state.apiAddView3DBundleArchive(
                    upload.attribute<QByteArray>(u"archive"_s), part);
            // Only a lone error counts as a refusal of the whole import. One uid and one error
            // count as an import of one item; two errors leave the item list empty, and the entry
            // is then about the part.
            const std::optional<Model::Result::Error> refused
                    = results.size() == 1 ? results.front().error() : std::nullopt;
            std::vector<Model::View3DItem> items;
            for (const Model::Result &result : results) {
                if (result.error())
                    continue;
                // Only the uid is known from the result. itemsScope looks up the rest in the
                // bundle, so this scope can be built only after the import.
                Model::View3DItem item;
                item.uid = QUuid::fromString(result.value().toString());
                items.push_back(item);
            }
            // A refusal is read by everyone, as every refusal is; an import that added nothing
            // is about the part it was for.
            if (refused)
                dispatcher.journal().logUser(
                        request.user.login,
                        QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                         "В добавлении 3D объекта отказано: %1")),
                        {refused->detail}, JournalScope::everyone());
            else
                RecordResource::journal(dispatcher, request,
                                        QT_TRANSLATE_NOOP("SystemMessage", "Добавление 3D объекта"),
                                        items.empty() ? JournalScope::about(part)
                                                      : itemsScope(state, items));
            return RecordResource::changeReport(archiveReportType, results);
        }
    }
    // Sent as it stands, the same in every locale, as clients expect it.
    return RecordResource::changeReport(
            archiveReportType,
            {Model::Result::makeError(u"view_3d_bundle_archive_error"_s,
                                      u"Не удалось добавить 3D объект"_s, QUuid().toString())});
}

JsonAPIDispatcher::Reply getModel(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request)
{
    // Versions compare number by number, not as text: 5.1.0 is below this and gets the model
    // unpacked, while 5.1.1 and 5.10.0 get it as stored.
    static const QVersionNumber packedModels(5, 1, 1);
    const std::optional<QByteArray> model
            = dispatcher.state().view3DItemsController().model(linkDigest(request));
    // A model stored without data counts as missing, so a client never gets a message with an
    // empty stored model in it.
    if (!model || model->isEmpty()) {
        // Built by hand because the title itself has a place for the id. It shows the id as the
        // link had it, not the digest read from it.
        const QString title = dispatcher.systemMessage(
                request.locale, QT_TRANSLATE_NOOP("SystemMessage", "3D модель не найдена '%1'"));
        return JsonAPIDispatcher::jsonReply(JsonAPI::Response::error(
                u"view_3d_model_not_found"_s, title.arg(request.id.value_or(QString()))));
    }
    KeyValueMessage reply("view_3d_model");
    // Models are kept in the form of qCompress, a four-byte length followed by zlib data. A client
    // that gets the packed form has to undo exactly that.
    reply.add("data", request.clientVersion < packedModels ? qUncompress(*model) : *model);
    return {JsonAPIDispatcher::Reply::KeyValue, reply.toByteArray()};
}

JsonAPIDispatcher::Reply getTexture(const JsonAPIDispatcher &dispatcher,
                                    const JsonAPI::Request &request)
{
    const std::optional<Model::View3DImage> texture
            = dispatcher.state().view3DItemsController().texture(linkDigest(request));
    if (!texture || texture->data.isEmpty()) {
        return dispatcher.errorReply(request.locale, u"view_3d_texture_not_found"_s,
                                     QT_TRANSLATE_NOOP("SystemMessage", "3D текстура не найдена"));
    }
    KeyValueMessage reply("view_3d_texture");
    // Sent as stored to every client version, unlike a model. The type goes along because the
    // bytes alone do not state it in the message.
    reply.add("data", texture->data);
    reply.add("type", texture->type.toUtf8());
    return {JsonAPIDispatcher::Reply::KeyValue, reply.toByteArray()};
}

} // namespace View3DResources
