// Every kind the API takes changes for and stores, as its resource table lists them, and every
// value its records are served with, down to every entry of every list: each changed alone to
// another value is served as sent, and served the same by the next server on the same folder;
// one the server does not keep is refused by name. Each attribute left out of a change is
// refused by name, or, where its kind's reader says its absence stands for something, taken
// and kept. The kinds come from the dispatcher's table, the values from the records as the
// server writes them and the absences from the readers' own tables, so a kind, an attribute
// or an entry added later is walked too. Through the dispatcher's JSON path, against a real
// server root with the real action engine and both maps' servers, on a site of every kind
// (recordsite.h); the root is built anew on the same folder to restart.
#include "api/server/jsonapidispatcher.h"
#include "conversion/attributereader.h"
#include "conversion/jsonapidevice.h"
#include "model/attributerule.h"
#include "model/jsonapientity.h"

#include "apitestsupport.h"
#include "dispatcherroot.h"
#include "recordsite.h"
#include "tarviktest.h"
#include "valuepaths.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>
#include <optional>

using namespace ApiTest;
using DispatcherRoot::viaJson;
using namespace Qt::StringLiterals;
using Rule = Model::AttributeRule;

namespace {

const QString adminPassword = u"rpjda"_s;
// The relationships of an entity are walked beside its attributes, under this prefix.
const QString relationshipPrefix = JsonAPI::relationshipsPrefix();

QString compact(const QVariant &value)
{
    return QString::fromUtf8(
            QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact));
}

// A field's path within the entity: "attributes/points/1/time" or
// "relationships/zones/data/0/id".
QStringList stepsOf(const QString &field)
{
    if (field.startsWith(relationshipPrefix)) {
        QStringList steps = field.split(u'/');
        steps.insert(2, u"data"_s);
        return steps;
    }
    return (u"attributes/"_s + field).split(u'/');
}

using ValuePaths::holds;
using ValuePaths::with;

QVariant valueAt(const QVariant &value, const QStringList &steps)
{
    return ValuePaths::at(value, steps);
}

QVariant fieldOf(const QVariantMap &record, const QString &field)
{
    return valueAt(record, stepsOf(field));
}

// The fields of the record: every value that is no list or map (an empty one counts), every
// entry of every list and every member of every map, by path; and the paths of the members of
// maps, which a change may leave out.
void leavesOf(const QVariant &value, const QString &path, QStringList &leaves,
              QStringList &members)
{
    if (value.typeId() == QMetaType::QVariantMap && !value.toMap().isEmpty()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString below = path.isEmpty() ? it.key() : path + u'/' + it.key();
            members.append(below);
            leavesOf(it.value(), below, leaves, members);
        }
        return;
    }
    if (value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()) {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            leavesOf(list[i], path + u'/' + QString::number(i), leaves, members);
        return;
    }
    leaves.append(path);
}

struct Fields
{
    QStringList leaves;
    QStringList members;
};

Fields fieldsOf(const QVariantMap &record)
{
    Fields fields;
    leavesOf(record.value(u"attributes"_s), QString(), fields.leaves, fields.members);
    const QVariantMap relationships = record.value(u"relationships"_s).toMap();
    for (auto it = relationships.cbegin(); it != relationships.cend(); ++it) {
        const QString name = relationshipPrefix + it.key();
        fields.members.append(name);
        QStringList members;
        leavesOf(it.value().toMap().value(u"data"_s), name, fields.leaves, members);
    }
    return fields;
}

// The rule of the field, by its path in the rules' own terms ("points/1/time"); none where
// the rules name no such field (below a free object).
std::optional<Rule> ruleAt(const Model::AttributeRules &rules, const QString &field)
{
    QStringList steps = field.split(u'/');
    if (field.startsWith(relationshipPrefix))
        steps = QStringList{relationshipPrefix + steps.value(1)} + steps.mid(2);
    std::vector<Rule> members = rules;
    std::optional<Rule> found;
    for (const QString &step : std::as_const(steps)) {
        if (found && found->form == Rule::Form::List) {
            if (found->element.empty())
                return std::nullopt;
            const Rule element = found->element.front();
            found = element;
        } else if (found && found->form == Rule::Form::Tuple) {
            const qsizetype index = step.toLongLong();
            if (index >= qsizetype(found->members.size()))
                return std::nullopt;
            const Rule entry = found->members[std::size_t(index)];
            found = entry;
        } else {
            const auto it = std::find_if(members.cbegin(), members.cend(),
                                         [&step](const Rule &rule) { return rule.name == step; });
            if (it == members.cend())
                return std::nullopt;
            const Rule member = *it;
            found = member;
        }
        members = found->members;
    }
    return found;
}

// Whether the field, or one it lies below, is what the server writes of its own.
bool servedOnly(const Model::AttributeRules &rules, const QString &field)
{
    const QStringList steps = field.split(u'/');
    for (qsizetype i = 1; i <= steps.size(); ++i) {
        const std::optional<Rule> rule = ruleAt(rules, steps.mid(0, i).join(u'/'));
        if (rule && rule->servedOnly)
            return true;
    }
    return false;
}

// Served as sent: a uid in either of its text forms, and a secret as the mask a client is
// served in its place.
bool servedAsSent(const QVariant &served, const QVariant &sent)
{
    if (served == sent)
        return true;
    const QUuid uid = QUuid::fromString(served.toString());
    if (!uid.isNull() && uid == QUuid::fromString(sent.toString()))
        return true;
    return served == JsonAPI::DeviceDescriptor::passwordMask();
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Values of the same type as `value` and other than it, made from it alone: a flag turned,
// a number moved far (past what the record's other entries hold), by one either way or
// halved, a text lengthened, an empty list or map left as it is (its entries are walked where
// it has some).
QVariantList variedFrom(const QVariant &value)
{
    // None, where a text may stand.
    if (value.isNull())
        return {u"2"_s};
    if (value.typeId() == QMetaType::Bool)
        return {!value.toBool()};
    if (isNumber(value)) {
        const double number = value.toDouble();
        return {number + 1000, number + 1, number - 1, number / 2};
    }
    if (value.typeId() == QMetaType::QString)
        return {value.toString() + u" 2"_s};
    return {};
}

} // namespace

class tst_EachAttributeStored : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void eachAttributeKeptAcrossRestart_data();
    void eachAttributeKeptAcrossRestart();

private:
    // The record of the resource as it is served now: the sample's, by its id.
    QVariantMap served(const QString &resource, const QVariantMap &sample)
    {
        const QString id = sample.value(u"id"_s).toString();
        // Users are known by their login, which stands for a uid in the records' table.
        const QUuid uid = resource == u"users"_s ? QUuid::createUuidV5(QUuid(), id)
                                                 : QUuid::fromString(id);
        if (!uid.isNull())
            return m_server.records(resource).value(uid);
        return dataEntity(m_server.admin(u"GET"_s, resource));
    }
    // The values that could stand for `value` at `field` of the record: those the resource's
    // other records hold there first, then any record of the site for a uid, then what
    // `value` itself varies into.
    QVariantList candidates(const QString &resource, const QVariantMap &record,
                            const QString &field, const QVariant &value);

    DispatcherRoot::OnFolder m_server{adminPassword, RecordSite::services()};
    RecordSite::Site m_site;
    int m_kinds = 0;
    int m_fields = 0;
    int m_posts = 0;
};

void tst_EachAttributeStored::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    QVERIFY(RecordSite::build(m_server, m_site));
}

void tst_EachAttributeStored::cleanupTestCase()
{
    qInfo().noquote() << u"Walked %1 kinds, %2 fields, %3 posts"_s.arg(m_kinds).arg(m_fields).arg(m_posts);
    m_server.stop();
}

QVariantList tst_EachAttributeStored::candidates(const QString &resource, const QVariantMap &record,
                                                 const QString &field, const QVariant &value)
{
    QVariantList found;
    const auto offer = [&](const QVariant &candidate) {
        if (candidate.isValid() && candidate != value && !found.contains(candidate))
            found.append(candidate);
    };
    const QMap<QUuid, QVariantMap> kind = m_server.records(resource);
    const QStringList steps = stepsOf(field);
    for (const QVariantMap &other : kind) {
        if (other.value(u"id"_s) != record.value(u"id"_s)
            && other.value(u"type"_s) == record.value(u"type"_s) && holds(other, steps))
            offer(valueAt(other, steps));
    }
    // A uid names a record: any of the site's, or none; a text that is no uid is no reference.
    const bool reference = value.typeId() == QMetaType::QString
                           && (!QUuid::fromString(value.toString()).isNull()
                               || value == QUuid().toString()
                               || value == QUuid().toString(QUuid::WithoutBraces));
    if (reference) {
        for (auto it = m_server.dispatcher().resources().cbegin();
             it != m_server.dispatcher().resources().cend(); ++it) {
            if (!it->getAll.handler || !it->post.handler || !it->attributes)
                continue;
            const QMap<QUuid, QVariantMap> others = m_server.records(it.key());
            for (auto other = others.cbegin(); other != others.cend(); ++other)
                offer(other.key().toString());
        }
        offer(QUuid().toString());
        return found;
    }
    for (const QVariant &varied : variedFrom(value))
        offer(varied);
    return found;
}

void tst_EachAttributeStored::eachAttributeKeptAcrossRestart_data()
{
    QTest::addColumn<QString>("resource");
    // The kinds that keep what they take: resources that list records and take a post.
    const QHash<QString, JsonAPIDispatcher::Resource> &resources
            = m_server.dispatcher().resources();
    QStringList names = resources.keys();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const JsonAPIDispatcher::Resource resource = resources.value(name);
        if (resource.getAll.handler && resource.post.handler)
            QTest::newRow(qPrintable(name)) << name;
    }
}

// Each field of the kind's record alone: the first of its candidates that is answered as
// changed must be served as sent; refusals must name the field, the value or another field of
// the record, which the value would not fit. Each field left out is refused by name unless the
// kind's reader says what its absence stands for: then the change is taken, and a field whose
// stored value stays keeps it. Then the next server on the folder serves the record as the last
// change left it, field by field.
void tst_EachAttributeStored::eachAttributeKeptAcrossRestart()
{
    QFETCH(QString, resource);
    const RecordSite::Walk walk = RecordSite::walkOf(m_server, m_site, resource);
    QVERIFY2(walk.failure.isEmpty(), qPrintable(walk.failure));
    if (walk.readsNothing) {
        qInfo("its post reads no record");
        return;
    }
    const std::optional<RecordSite::Sample> &sample = walk.sample;
    if (!sample->stored) {
        qInfo("its records are not stored");
        return;
    }
    ++m_kinds;
    QElapsedTimer timer;
    timer.start();
    QVariantMap current = sample->entity;
    const QString key = current.value(u"id"_s).toString();
    const Fields fields = fieldsOf(current);
    const Model::AttributeRules &rules = walk.rules;
    m_fields += int(fields.leaves.size() + fields.members.size());
    QStringList faults;
    QStringList taken;
    QStringList refused;
    const auto post = [&](const QVariantMap &posted) {
        ++m_posts;
        return m_server.adminAsJson(u"POST"_s, resource, QVariantList{posted});
    };
    // The one entity of a resource that has one is answered with a plain success.
    const bool single = QUuid::fromString(key).isNull() && resource != u"users"_s;
    const auto answeredChanged = [&](const QVariantMap &reply) {
        return errorCode(reply).isEmpty()
                && (single || !reportedIds(reply, u"changed"_s).isEmpty());
    };
    // Whether a refusal names the field, the value sent, or another top field of the record.
    const auto namesIt = [&](const QVariantMap &reply, const QString &field, const QVariant &sent) {
        const QString title = errorTitle(reply);
        const QString top = field.startsWith(relationshipPrefix) ? field.section(u'/', 1, 1)
                                                                  : field.section(u'/', 0, 0);
        // The field's own name below its attribute (a device's parameter) names it too.
        const QString own = field.section(u'/', -1);
        if (title.contains(top) || errorCode(reply).contains(top)
            || (own.toLongLong() == 0 && own != u"0"_s && title.contains(u'\'' + own + u'\'')))
            return true;
        if (!sent.toString().isEmpty() && title.contains(sent.toString()))
            return true;
        const QVariantMap attributes = current.value(u"attributes"_s).toMap();
        return std::any_of(attributes.keyBegin(), attributes.keyEnd(),
                           [&title](const QString &other) { return title.contains(other); });
    };

    for (const QString &field : fields.leaves) {
        // A change of a list before it may have taken the entry.
        if (!holds(current, stepsOf(field)))
            continue;
        const QVariant value = fieldOf(current, field);
        // The record's key: another value names another record. What the server writes of
        // its own is not the change's.
        if ((value == key && !key.isEmpty()) || servedOnly(rules, field))
            continue;
        // A list of uids is a set: an entry another one repeats is one entry.
        const QVariantList siblings = valueAt(current, stepsOf(field.section(u'/', 0, -2))).toList();
        bool done = false;
        QStringList refusals;
        for (const QVariant &candidate : candidates(resource, current, field, value)) {
            if (field.contains(u'/') && siblings.contains(candidate))
                continue;
            const QVariantMap posted = with(current, stepsOf(field), candidate).toMap();
            const QVariantMap reply = post(posted);
            if (answeredChanged(reply)) {
                const QVariantMap servedNow = served(resource, current);
                // A list of numbers or uids may be a set, served in an order of its own.
                const QVariantList servedList
                        = valueAt(servedNow, stepsOf(field.section(u'/', 0, -2))).toList();
                if (!servedAsSent(fieldOf(servedNow, field), viaJson(candidate))
                    && !(field.contains(u'/') && servedList.contains(viaJson(candidate)))) {
                    faults.append(u"%1: answered changed to %2, served as %3"_s.arg(
                            field, compact(candidate), compact(fieldOf(servedNow, field))));
                }
                current = servedNow;
                taken.append(field);
                done = true;
                break;
            }
            if (errorCode(reply).isEmpty()) {
                faults.append(u"%1: %2 neither changed nor refused: %3"_s.arg(
                        field, compact(candidate), QString::fromUtf8(json(reply))));
                done = true;
                break;
            }
            if (!namesIt(reply, field, candidate)) {
                faults.append(u"%1: %2 refused without naming it: %3"_s.arg(
                        field, compact(candidate), errorTitle(reply)));
                done = true;
                break;
            }
            refusals.append(errorTitle(reply));
        }
        if (!done && !refusals.isEmpty())
            refused.append(field + u" ("_s + refusals.last() + u')');
    }

    // Each field left out of a change alone.
    for (const QString &field : fields.members) {
        const std::optional<Rule> rule = ruleAt(rules, field);
        // A member of a free object is the client's; the key of a record is no field.
        if (!rule || (field == u"login"_s && resource == u"users"_s))
            continue;
        if (!holds(current, stepsOf(field)))
            continue;
        const QVariant before = fieldOf(current, field);
        const QVariantMap reply = post(with(current, stepsOf(field), QVariant()).toMap());
        // What stands for it where it is missing is there.
        const bool standIn = !rule->standIn.isEmpty()
                && holds(current, stepsOf(field.section(u'/', 0, -2).isEmpty()
                                                  ? rule->standIn
                                                  : field.section(u'/', 0, -2) + u'/' + rule->standIn));
        if (rule->absence == Rule::Absence::Refused && !standIn) {
            if (answeredChanged(reply))
                faults.append(field + u": left out, answered changed"_s);
            else if (!namesIt(reply, field, QVariant()))
                faults.append(field + u": left out, refused without naming it: "_s + errorTitle(reply));
            continue;
        }
        if (!answeredChanged(reply)) {
            // Another field may need it (a stand-in left alone).
            if (errorCode(reply).isEmpty() || !namesIt(reply, field, QVariant()))
                faults.append(field + u": left out, where its absence stands for a value, not taken: "_s
                              + QString::fromUtf8(json(reply)));
            continue;
        }
        const QVariantMap servedNow = served(resource, current);
        if (rule->absence == Rule::Absence::Kept && fieldOf(servedNow, field) != before) {
            faults.append(u"%1: left out where the stored value stays, served as %2"_s.arg(
                    field, compact(fieldOf(servedNow, field))));
        }
        current = servedNow;
    }
    qInfo().noquote() << resource << "fields taken:" << taken.size() << "of" << fields.leaves.size()
                      << "in" << timer.elapsed() << "ms";
    if (!refused.isEmpty())
        qInfo().noquote() << resource << "fields refused by name:" << refused.join(u"; "_s);

    QVERIFY(m_server.restart());
    const QVariantMap stored = served(resource, current);
    // What the server writes of its own may have changed since.
    const Fields after = fieldsOf(current);
    for (const QString &field : after.leaves) {
        if (servedOnly(rules, field))
            continue;
        if (fieldOf(stored, field) != fieldOf(current, field)) {
            faults.append(u"%1: served %2, after a restart %3"_s.arg(
                    field, compact(fieldOf(current, field)), compact(fieldOf(stored, field))));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
}

TARVIK_TEST_MAIN(tst_EachAttributeStored)
#include "tst_eachattributestored.moc"
