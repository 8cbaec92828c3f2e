// A value the server cannot take, sent in a change as an outside client's JSON carries it, is
// refused by name and stores nothing: the record reads back as it was, and the same after a
// restart. Through the dispatcher's JSON path, against a real server root with the real action
// engine and both maps' servers, on a site with records of every kind (recordsite.h).
#include "api/server/jsonapidispatcher.h"
#include "conversion/attributereader.h"
#include "conversion/standardblueprints.h"
#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/typedvalue.h"

#include "apitestsupport.h"
#include "dispatcherroot.h"
#include "recordsite.h"
#include "tarviktest.h"
#include "valuepaths.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace ApiTest;
using namespace Qt::StringLiterals;
using RecordSite::text;

namespace {

const QString adminPassword = u"rpjda"_s;
// A change leaves the attribute at the path out.
const QString leftOut = u"(left out)"_s;

QString compact(const QVariant &value)
{
    return QString::fromUtf8(
            QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact));
}

using Rule = Model::AttributeRule;
using Form = Model::AttributeRule::Form;

// One value a change cannot take: where the reader finds it, what it is, and the whole value
// that stands in place of the value walked (the left-out marker where it is taken out).
struct BadValue
{
    QString path;
    QString what;
    QVariant whole;
};

QString joined(const QString &path, const QString &name)
{
    return path.isEmpty() ? name : path + u'/' + name;
}

// A value the rule takes, where a walk goes below an attribute the record does not hold (an
// optional one, an empty list's element).
QVariant validFor(const Rule &rule)
{
    const auto clamped = [&rule](double value) {
        return std::min(std::max(value, rule.min), rule.max);
    };
    switch (rule.form) {
    case Form::Bool:
        return false;
    case Form::Integer:
        return qlonglong(clamped(0));
    case Form::Number:
        return clamped(0);
    case Form::Text:
    case Form::Any:
        return u"x"_s;
    case Form::Uid:
        return QUuid().toString();
    case Form::Digest:
    case Form::DateTime:
        return QString();
    case Form::Time:
        return u"08:00"_s;
    case Form::Enumeration:
        return rule.numbers ? QVariant(rule.values.value(0).toLongLong()) : QVariant(rule.values.value(0));
    case Form::TypedValue:
        return QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, 1}};
    case Form::Object: {
        QVariantMap map;
        for (const Rule &member : rule.members)
            map.insert(member.name, validFor(member));
        return map;
    }
    case Form::List:
        return QVariantList();
    case Form::Tuple: {
        QVariantList entries;
        for (const Rule &member : rule.members)
            entries.append(validFor(member));
        return entries;
    }
    }
    return {};
}

// The values of each class that applies to the rule, at `path`, as a whole value of the rule.
QList<BadValue> ownBadValues(const Rule &rule, const QString &path, bool change, bool present)
{
    QList<BadValue> bad;
    const auto add = [&](const char *what, const QVariant &value) {
        bad.append({path, QString::fromLatin1(what), value});
    };
    const bool number = rule.form == Form::Integer || rule.form == Form::Number;
    // The largest whole number a JSON number carries exactly.
    constexpr double exact = 9007199254740991.0;
    switch (rule.form) {
    case Form::Bool:
        add("wrong JSON type", u"true"_s);
        break;
    case Form::Integer:
    case Form::Number:
        add("wrong JSON type", u"12"_s);
        add("not a finite number, as text", u"nan"_s);
        break;
    case Form::Text:
        add("wrong JSON type", 7);
        break;
    case Form::Uid:
        add("wrong JSON type", 7);
        add("unknown value", u"not a uid"_s);
        break;
    case Form::Digest:
        add("wrong JSON type", 7);
        add("unknown value", u"not hexadecimal"_s);
        break;
    case Form::Time:
        add("wrong JSON type", 800);
        add("unknown value", u"25:00"_s);
        break;
    case Form::DateTime:
        add("wrong JSON type", 7);
        add("unknown value", u"yesterday"_s);
        break;
    case Form::Enumeration:
        if (rule.numbers) {
            add("wrong JSON type", rule.values.value(0));
            add("unknown value", rule.values.last().toLongLong() + 1);
            add("fraction", rule.values.value(0).toLongLong() + 0.5);
        } else {
            add("wrong JSON type", 7);
            add("unknown value", u"no such value"_s);
        }
        break;
    case Form::TypedValue:
        add("wrong JSON type", u"x"_s);
        add("unknown typed value type", QVariantMap{{u"type"_s, u"int"_s}, {u"value"_s, 7}});
        add("typed value of text for an integer",
            QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, u"abc"_s}});
        add("typed integer with a fraction",
            QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, 7.5}});
        add("typed double as text that is no finite number",
            QVariantMap{{u"type"_s, u"double"_s}, {u"value"_s, u"inf"_s}});
        break;
    case Form::Object:
        add("wrong JSON type", QVariantList());
        break;
    case Form::List:
    case Form::Tuple:
        add("wrong JSON type", QVariantMap());
        break;
    case Form::Any:
        break;
    }
    if (!rule.nullable && rule.form != Form::Any)
        add("null", QVariant::fromValue(nullptr));
    if (number && std::isfinite(rule.min) && rule.min > -exact)
        add("out of range below", rule.min - 1);
    if (number && std::isfinite(rule.max) && rule.max < exact)
        add("out of range above", rule.max + 1);
    if (rule.form == Form::Integer) {
        const double low = std::max(rule.min, -1e6);
        if (low + 0.5 <= rule.max)
            add("fraction", low + 0.5);
    }
    if (!rule.references.isEmpty() && present) {
        if (rule.form == Form::Uid)
            add("reference to nothing", QUuid::createUuid().toString());
        else if (rule.form == Form::Digest)
            add("reference to nothing", QString(u"ab"_s.repeated(32)));
        else
            add("reference to nothing", u"no such name"_s);
    }
    if (change && present && rule.absence == Rule::Absence::Refused && !rule.name.isEmpty())
        add("left out", leftOut);
    return bad;
}

// Every value a change cannot take under the rule and below it, for the value the record holds
// there (or a valid one where it holds none), each as a whole value of the rule.
QList<BadValue> badValues(const Rule &rule, const std::optional<QVariant> &value,
                          const QString &path, bool change)
{
    QList<BadValue> bad = ownBadValues(rule, path, change, value.has_value());
    const QVariant current = value ? *value : validFor(rule);
    switch (rule.form) {
    case Form::Object: {
        const QVariantMap map = current.toMap();
        for (const Rule &member : rule.members) {
            const auto found = map.constFind(member.name);
            const std::optional<QVariant> held
                    = found == map.cend() ? std::nullopt : std::optional<QVariant>(*found);
            for (const BadValue &below :
                 badValues(member, held, joined(path, member.name), change)) {
                QVariantMap changed = map;
                if (below.whole == leftOut && below.path == joined(path, member.name)) {
                    // Left out with what stands for it where it is missing.
                    changed.remove(member.name);
                    changed.remove(member.standIn);
                } else {
                    changed.insert(member.name, below.whole);
                }
                bad.append({below.path, below.what, changed});
            }
        }
        if (rule.closed) {
            QVariantMap changed = map;
            changed.insert(u"no_such_name"_s, 1);
            bad.append({joined(path, u"no_such_name"_s), u"a name it does not have"_s, changed});
        }
        break;
    }
    case Form::List: {
        QVariantList elements = current.toList();
        if (elements.isEmpty())
            elements.append(validFor(rule.element.front()));
        for (qsizetype i = 0; i < elements.size(); ++i) {
            for (const BadValue &below : badValues(rule.element.front(), elements[i],
                                                  joined(path, QString::number(i)), change)) {
                QVariantList changed = elements;
                changed[i] = below.whole;
                bad.append({below.path, below.what, changed});
            }
        }
        break;
    }
    case Form::Tuple: {
        QVariantList entries = current.toList();
        for (qsizetype i = 0; i < qsizetype(rule.members.size()); ++i) {
            if (i >= entries.size())
                entries.append(validFor(rule.members[std::size_t(i)]));
            for (const BadValue &below : badValues(rule.members[std::size_t(i)], entries[i],
                                                  joined(path, QString::number(i)), change)) {
                // An entry left out shortens the tuple.
                bad.append({below.path, below.what,
                            below.whole == leftOut ? QVariant(entries.mid(0, i))
                                                   : [&] {
                                                         QVariantList changed = entries;
                                                         changed[i] = below.whole;
                                                         return QVariant(changed);
                                                     }()});
            }
        }
        break;
    }
    default:
        break;
    }
    return bad;
}

// The text at `path` of the entity's attributes or relationships.
QString valueAt(const QVariant &entity, const QString &path)
{
    QStringList steps = path.split(u'/');
    if (path.startsWith(JsonAPI::relationshipsPrefix()))
        steps.insert(2, u"data"_s);
    else
        steps.prepend(u"attributes"_s);
    return ValuePaths::at(entity, steps).toString();
}

// The keys of `value` below `path` that the rule's table names no rule for: an attribute a
// record is served with and its reader's table does not know, which no walk would reach. An
// object whose rule names no member is free.
QStringList unruled(const Rule &rule, const QVariant &value, const QString &path)
{
    QStringList keys;
    if (rule.form == Form::Object && !rule.members.empty()) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto member = std::find_if(rule.members.cbegin(), rule.members.cend(),
                                             [&](const Rule &known) { return known.name == it.key(); });
            if (member == rule.members.cend())
                keys.append(joined(path, it.key()));
            else
                keys += unruled(*member, it.value(), joined(path, it.key()));
        }
    } else if (rule.form == Form::List && !rule.element.empty()) {
        const QVariantList elements = value.toList();
        for (qsizetype i = 0; i < elements.size(); ++i)
            keys += unruled(rule.element.front(), elements[i], joined(path, QString::number(i)));
    }
    return keys;
}

// The number of rules in the table, those below others included.
int ruleCount(const std::vector<Rule> &rules)
{
    int count = 0;
    for (const Rule &rule : rules)
        count += 1 + ruleCount(rule.members) + ruleCount(rule.element);
    return count;
}

} // namespace

class tst_RefusedAttributes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void namedValuesRefused_data();
    void namedValuesRefused();
    void integerLimitsPastTheirRangeRefused_data();
    void integerLimitsPastTheirRangeRefused();
    void everyValueAChangeCannotTakeRefused_data();
    void everyValueAChangeCannotTakeRefused();

private:
    // What the post refuses of the sample's records, with the faults found; `posts` counts
    // the posts sent.
    QStringList walk(const QString &resource, const RecordSite::Sample &sample, int &posts);

    // The record of the resource as the server serves it: by uid, or the one entity of a
    // resource that has one.
    QVariantMap served(const QString &resource, const QUuid &uid)
    {
        if (!uid.isNull())
            return m_server.records(resource).value(uid);
        return dataEntity(m_server.admin(u"GET"_s, resource));
    }

    DispatcherRoot::OnFolder m_server{adminPassword, RecordSite::services()};
    RecordSite::Site m_site;
    // What the walk went over, for the counts it reports.
    int m_resources = 0;
    int m_attributes = 0;
    int m_badValues = 0;
};

void tst_RefusedAttributes::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    QVERIFY(RecordSite::build(m_server, m_site));
}

void tst_RefusedAttributes::cleanupTestCase()
{
    qInfo().noquote() << u"Walked %1 resources, %2 attributes, %3 values a change cannot take"_s
                                 .arg(m_resources)
                                 .arg(m_attributes)
                                 .arg(m_badValues);
    m_server.stop();
}

void tst_RefusedAttributes::namedValuesRefused_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QUuid>("uid");
    // Below "attributes", keys and list indexes joined by "/".
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("named");

    const auto typed = [](const QString &type, const QVariant &value) {
        return QVariant(QVariantMap{{u"type"_s, type}, {u"value"_s, value}});
    };
    const QUuid counter = m_site.counter;
    QTest::addRow("device address of a type no typed value has")
            << u"devices"_s << counter << u"address"_s << typed(u"int"_s, 7) << u"address"_s;
    QTest::addRow("device address, an integer of text")
            << u"devices"_s << counter << u"address"_s << typed(u"integer"_s, u"abc"_s)
            << u"address"_s;
    QTest::addRow("device address, an integer of 7.5")
            << u"devices"_s << counter << u"address"_s << typed(u"integer"_s, 7.5) << u"address"_s;
    QTest::addRow("device version 1e12")
            << u"devices"_s << counter << u"version"_s << QVariant(1e12) << u"version"_s;
    QTest::addRow("zone max_text_size 1e12")
            << u"zones"_s << m_site.workshop << u"max_text_size"_s << QVariant(1e12)
            << u"max_text_size"_s;
    QTest::addRow("zone shape triangle")
            << u"zones"_s << m_site.workshop << u"shape"_s << QVariant(u"triangle"_s) << u"shape"_s;
    QTest::addRow("indicator indicator_type 1e12")
            << u"indicators"_s << m_site.indicator << u"indicator_type"_s << QVariant(1e12)
            << u"indicator_type"_s;
    QTest::addRow("indicator horizontal_alignment 1e12")
            << u"indicators"_s << m_site.indicator << u"horizontal_alignment"_s << QVariant(1e12)
            << u"horizontal_alignment"_s;
    QTest::addRow("indicator showing a property its device does not have")
            << u"indicators"_s << m_site.indicator << u"display_value_property"_s
            << QVariant(u"brightnes"_s) << u"display_value_property"_s;
    QTest::addRow("schedule point's value of a type no typed value has")
            << u"schedule_days"_s << m_site.workdays << u"points/1/blueprints/1/properties/0/value"_s
            << typed(u"int"_s, 40) << u"points"_s;
    QTest::addRow("Modbus entry naming a property its device does not have")
            << u"modbus_mapping"_s << QUuid() << u"device_properties/1/property"_s
            << QVariant(u"brightnes"_s) << u"device_properties"_s;
    QTest::addRow("3D item without materials")
            << u"view_3d_items"_s << m_site.tank << u"materials"_s << QVariant(leftOut)
            << u"materials"_s;
}

// Refused, naming the attribute; nothing is changed, before a restart or after it.
void tst_RefusedAttributes::namedValuesRefused()
{
    QFETCH(QString, resource);
    QFETCH(QUuid, uid);
    QFETCH(QString, path);
    QFETCH(QVariant, value);
    QFETCH(QString, named);

    const QVariantMap before = served(resource, uid);
    QVERIFY2(!before.isEmpty(), qPrintable(resource));
    const QVariantMap posted = ValuePaths::with(before, (u"attributes/"_s + path).split(u'/'),
                                                value == leftOut ? QVariant() : value)
                                       .toMap();
    QVERIFY(posted != before);
    const QVariantMap reply = m_server.adminAsJson(u"POST"_s, resource, QVariantList{posted});
    const QString answer = QString::fromUtf8(json(reply));
    QVERIFY2(!errorCode(reply).isEmpty(), qPrintable(u"not refused: "_s + answer));
    qInfo().noquote() << errorCode(reply) << errorTitle(reply);
    QVERIFY2(errorTitle(reply).contains(named), qPrintable(answer));
    QVERIFY2(reportedIds(reply, u"changed"_s).isEmpty(), qPrintable(answer));
    QCOMPARE(compact(served(resource, uid)), compact(before));
    QVERIFY(m_server.restart());
    QCOMPARE(compact(served(resource, uid)), compact(before));
}

QStringList tst_RefusedAttributes::walk(const QString &resource, const RecordSite::Sample &sample,
                                        int &posts)
{
    const JsonAPIDispatcher::Resource methods = m_server.dispatcher().resources().value(resource);
    const JsonAPI::Entity entity = JsonAPI::Entity::fromVariant(sample.entity);
    const Model::AttributeRules rules = methods.attributes(entity);
    m_attributes += ruleCount(rules);
    const QString prefix = JsonAPI::relationshipsPrefix();
    // The attributes as one object, each relationship as the list of its members.
    Rule attributes = Rule::object({});
    QList<BadValue> bad;
    for (const Rule &rule : rules) {
        if (!rule.name.startsWith(prefix)) {
            attributes.members.push_back(rule);
            continue;
        }
        const QString name = rule.name.mid(prefix.size());
        const QVariantMap relationships = sample.entity.value(u"relationships"_s).toMap();
        const std::optional<QVariant> held = relationships.contains(name)
                ? std::optional<QVariant>(relationships.value(name).toMap().value(u"data"_s))
                : std::nullopt;
        for (BadValue value : badValues(rule, held, rule.name, sample.change)) {
            // The document layer reads a relationship of another form as none, before any
            // reader sees it: only its members' values are the reader's.
            if (value.path == rule.name && value.what != u"left out"_s)
                continue;
            QVariantMap changed = relationships;
            if (value.whole == leftOut)
                changed.remove(name);
            else
                changed.insert(name, QVariantMap{{u"data"_s, value.whole}});
            QVariantMap whole = sample.entity;
            whole.insert(u"relationships"_s, changed);
            value.whole = whole;
            bad.append(value);
        }
    }
    for (BadValue value :
         badValues(attributes, sample.entity.value(u"attributes"_s), QString(), sample.change)) {
        // The entity's attributes are no attribute: an entity without them has none.
        if (value.path.isEmpty())
            continue;
        QVariantMap whole = sample.entity;
        whole.insert(u"attributes"_s, value.whole);
        value.whole = whole;
        bad.append(value);
    }

    QStringList faults;
    // Every attribute the record is served with is one its reader's table knows.
    if (sample.stored) {
        for (const QString &key : unruled(attributes, sample.entity.value(u"attributes"_s), {}))
            faults.append(key + u": served, and named by no rule of the reader's table"_s);
    }
    // A login of its own: a login refused or made under the administrator's would end its
    // session.
    const QByteArray identity = resource == u"auth"_s ? "walker" : "admin";
    for (const BadValue &value : std::as_const(bad)) {
        const QVariantMap reply = m_server.adminAsJson(u"POST"_s, resource,
                                                       QVariantList{value.whole}, identity);
        ++posts;
        const QString named = value.path.startsWith(prefix)
                ? value.path.section(u'/', 1, 1)
                : value.path.section(u'/', 0, 0);
        const QString what = u"%1 (%2)"_s.arg(value.path, value.what);
        // A reference to nothing may be named by what it named.
        const QString sent = value.what == u"reference to nothing"_s ? valueAt(value.whole, value.path)
                                                                    : QString();
        if (errorCode(reply).isEmpty())
            faults.append(what + u": not refused: "_s + QString::fromUtf8(json(reply)));
        else if (!errorTitle(reply).contains(named)
                 && (sent.isEmpty() || !errorTitle(reply).contains(sent)))
            faults.append(what + u": refused without naming it: "_s + errorTitle(reply));
        else if (!reportedIds(reply, u"changed"_s).isEmpty() || !reportedIds(reply, u"added"_s).isEmpty())
            faults.append(what + u": answered as taken beside the refusal"_s);
    }
    m_badValues += int(bad.size());
    return faults;
}

void tst_RefusedAttributes::integerLimitsPastTheirRangeRefused_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QVariant>("value");
    QTest::addRow("largest past a 64-bit integer") << u"max"_s << QVariant(1e300);
    QTest::addRow("smallest past a 64-bit integer") << u"min"_s << QVariant(-1e19);
    QTest::addRow("fraction") << u"max"_s << QVariant(2.5);
}

// A property's integer limits whose bound no integer holds would wrap into another when read
// (1.8e308 read as the smallest integer): refused by name, the blueprint as it was.
void tst_RefusedAttributes::integerLimitsPastTheirRangeRefused()
{
    QFETCH(QString, bound);
    QFETCH(QVariant, value);
    const QVariantMap before = m_server.records(u"blueprints"_s).value(m_site.blueprint);
    const QVariantList nodes = before.value(u"attributes"_s).toMap().value(u"nodes"_s).toList();
    QString path;
    for (qsizetype i = 0; i < nodes.size() && path.isEmpty(); ++i) {
        const QVariantList properties = nodes[i].toMap().value(u"properties"_s).toList();
        for (qsizetype j = 0; j < properties.size() && path.isEmpty(); ++j) {
            if (properties[j].toMap().value(u"value_limits"_s).toMap().value(u"type"_s) == u"integer"_s)
                path = u"attributes/nodes/%1/properties/%2/value_limits/"_s.arg(i).arg(j) + bound;
        }
    }
    QVERIFY2(!path.isEmpty(), "the site's blueprint has no property of integer limits");
    const QVariantMap reply = m_server.adminAsJson(
            u"POST"_s, u"blueprints"_s,
            QVariantList{ValuePaths::with(before, path.split(u'/'), value)});
    QCOMPARE(errorCode(reply), u"invalid_number"_s);
    QVERIFY2(errorTitle(reply).contains(path.mid(u"attributes/"_s.size())), qPrintable(errorTitle(reply)));
    QCOMPARE(compact(m_server.records(u"blueprints"_s).value(m_site.blueprint)), compact(before));
}

void tst_RefusedAttributes::everyValueAChangeCannotTakeRefused_data()
{
    QTest::addColumn<QString>("resource");
    const QHash<QString, JsonAPIDispatcher::Resource> &resources
            = m_server.dispatcher().resources();
    QStringList names = resources.keys();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        if (resources.value(name).post.handler)
            QTest::newRow(qPrintable(name)) << name;
    }
}

// Every resource the API takes a post for, every attribute its reader's table names, with
// each class of value that applies to it: each refused by name, nothing answered as taken, and
// the record the next server on the folder serves is the one served before.
void tst_RefusedAttributes::everyValueAChangeCannotTakeRefused()
{
    QFETCH(QString, resource);
    const RecordSite::Walk start = RecordSite::walkOf(m_server, m_site, resource);
    QVERIFY2(start.failure.isEmpty(), qPrintable(start.failure));
    ++m_resources;
    if (start.readsNothing) {
        qInfo("its post reads no record");
        return;
    }
    const std::optional<RecordSite::Sample> &sample = start.sample;
    QElapsedTimer timer;
    timer.start();
    int posts = 0;
    const QStringList faults = walk(resource, *sample, posts);
    qInfo().noquote() << resource << posts << "values refused in" << timer.elapsed() << "ms";
    QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    if (!sample->stored)
        return;
    const QUuid uid = QUuid::fromString(sample->entity.value(u"id"_s).toString());
    // What the server writes of its own for the editor may have changed meanwhile.
    QStringList servedOnly;
    for (const Rule &rule : start.rules) {
        if (rule.servedOnly)
            servedOnly.append(rule.name);
    }
    const auto kept = [&servedOnly](QVariantMap record) {
        QVariantMap attributes = record.value(u"attributes"_s).toMap();
        for (const QString &name : std::as_const(servedOnly))
            attributes.remove(name);
        record.insert(u"attributes"_s, attributes);
        return compact(record);
    };
    const auto servedNow = [&] {
        if (resource == u"users"_s)
            return m_server.records(resource).value(QUuid::createUuidV5(QUuid(), u"operator"_s));
        QVariantMap record = m_server.records(resource).value(uid);
        return record.isEmpty() ? served(resource, {}) : record;
    };
    QCOMPARE(kept(servedNow()), kept(sample->entity));
    QVERIFY(m_server.restart());
    QCOMPARE(kept(servedNow()), kept(sample->entity));
}

TARVIK_TEST_MAIN(tst_RefusedAttributes)
#include "tst_refusedattributes.moc"
