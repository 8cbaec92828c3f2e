/*
 * Writes faults grouped by uid and the table of fault code texts, and reads both back. There are
 * two readers for the one grouped form: the first keeps each list whole as a history, the second
 * takes just the last element as the current fault, so the order within a list carries meaning.
 * Both build their faults through the same helper, which takes the uid from the group's key and
 * not from the element.
 */
#include "conversion/jsonapifault.h"

#include "conversion/jsonapivalues.h"

#include <QVariantList>
#include <QVariantMap>

#include <limits>

using namespace Qt::StringLiterals;

namespace JsonAPI::Fault {

namespace {

const QString byUidKey = u"by_uid"_s;

// The peer's code as its number, also one that this side's enumeration does not name (a
// newer server's kind of fault); missing or not a number reads as 0. A number beyond 32 bits
// is some fault all the same.
Model::Fault::GeneralFault codeFromVariant(const QVariant &value)
{
    // The number is read as 64 bits first so that the range can be checked before narrowing:
    // 4294967296 cut to 32 bits would become 0 and hide the fault, whereas here it gives
    // FaultDevice. Numeric text such as "12" converts too.
    bool ok = false;
    const qint64 code = value.toLongLong(&ok);
    if (!ok)
        return Model::Fault::FaultNone;
    if (code < std::numeric_limits<int32_t>::min() || code > std::numeric_limits<int32_t>::max())
        return Model::Fault::FaultDevice;
    return static_cast<Model::Fault::GeneralFault>(int32_t(code));
}

// An element with missing or unreadable values still yields a fault: a time in another format
// becomes an invalid QDateTime, and a detail code that is no number becomes 0.
Model::Fault faultFromMap(const QUuid &uid, const QVariantMap &map)
{
    // Wall-clock digits as the server recorded them, read as the reader's local time.
    const QDateTime time
            = QDateTime::fromString(map.value(u"time"_s).toString(), u"yyyy-MM-dd HH:mm:ss"_s);
    return Model::Fault(uid, time, codeFromVariant(map.value(u"error_code"_s)),
                        map.value(u"detail_code"_s).toInt());
}

} // namespace

QVariant faultsToVariant(const QHash<QUuid, std::vector<Model::Fault>> &faults)
{
    // A QVariantMap is ordered by key, so the uids go out in the same order however the hash
    // happens to hold them.
    QVariantMap byUid;
    for (auto it = faults.cbegin(); it != faults.cend(); ++it) {
        QVariantList list;
        for (const Model::Fault &fault : it.value())
            list.append(faultToMap(fault));
        byUid.insert(uidText(it.key()), list);
    }
    Entity entity(u"faults"_s, u"1"_s);
    entity.setAttribute(byUidKey, byUid);
    return entity.toVariant();
}

QVariant codesToVariant(const QHash<int, QString> &codes)
{
    QVariantList list;
    // The codes follow the hash's order, which is arbitrary, so a receiver has to find a text by
    // its code and not by its position.
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        list.append(QVariantMap{{u"code"_s, it.key()}, {u"text"_s, it.value()}});
    Entity entity(u"fault_codes"_s, u"1"_s);
    entity.setAttribute(u"codes"_s, list);
    return entity.toVariant();
}

QMap<QUuid, std::vector<Model::Fault>> faultsHistoryFromVariant(const Entity &entity)
{
    QMap<QUuid, std::vector<Model::Fault>> result;
    const QVariantMap byUid = entity.attribute<QVariantMap>(byUidKey);
    for (auto it = byUid.cbegin(); it != byUid.cend(); ++it) {
        const QUuid uid = QUuid::fromString(it.key());
        // The subscript creates the entry even when the list is empty, so a uid without faults
        // stays in the result. It also finds an existing entry again, which is how two spellings
        // of one uid are joined.
        std::vector<Model::Fault> &faults = result[uid];
        for (const QVariant &element : listFromVariant(it.value()))
            faults.push_back(faultFromMap(uid, element.toMap()));
    }
    return result;
}

QMap<QUuid, Model::Fault> faultsFromVariant(const Entity &entity)
{
    QMap<QUuid, Model::Fault> result;
    const QVariantMap byUid = entity.attribute<QVariantMap>(byUidKey);
    for (auto it = byUid.cbegin(); it != byUid.cend(); ++it) {
        const QVariantList list = listFromVariant(it.value());
        // Calling last() on an empty list is not allowed; skipping also means that a uid without a
        // current fault has no entry at all.
        if (list.isEmpty())
            continue;
        const QUuid uid = QUuid::fromString(it.key());
        // Insert replaces: where two names parse to one uid, the later in key order wins, so a
        // name in braces beats the same one without, "{" sorting after the digits and letters.
        result.insert(uid, faultFromMap(uid, list.last().toMap()));
    }
    return result;
}

QHash<int, QString> codesFromVariant(const Entity &entity)
{
    QHash<int, QString> codes;
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"codes"_s))) {
        const QVariantMap map = element.toMap();
        codes.insert(map.value(u"code"_s).toInt(), map.value(u"text"_s).toString());
    }
    return codes;
}

} // namespace JsonAPI::Fault
