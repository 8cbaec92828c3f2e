#include "models/actionslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "conversion/programversion.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/scheduleday.h"
#include "models/blueprintclipboard.h"
#include "models/nodedocumentation.h"
#include "models/saveanswer.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVersionNumber>

#include <algorithm>

// Named, so that the helpers meet no namesake in the folder's batched build.
namespace ActionsListModelHelpers {
namespace {

QString ensureFinalDot(const QString &text)
{
    if (text.isEmpty() || text.endsWith(u'.'))
        return text;
    return text + u'.';
}

// The editors' text of a default value: its plain form as compact JSON (a text in
// quotation marks, numbers and truth values bare); empty for no value, which the help
// dialog reads as "needs a connection".
QString toJsonText(const Model::TypedValue &value)
{
    if (value.isVoid())
        return {};
    // A document holds an array or an object, never a bare value: the value is written as
    // the only element of an array and taken back out.
    const QByteArray text
            = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value.toPlainVariant())})
                      .toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QStringList typeNames(const std::vector<Model::TypedValue::Type> &types)
{
    QStringList names;
    for (Model::TypedValue::Type type : types)
        names << Model::TypedValue::typeToString(type);
    return names;
}

QVariantMap portHelp(const Model::NodeDescription &node, const Model::InputDeclaration &port)
{
    QString description = port.description;
    Model::TypedValue defaultValue = port.defaultValue;
    if (!port.linkedProperty.isEmpty()) {
        // A port that stands in for a property is described by it; a link to a property
        // the type lacks gives no default.
        if (const Model::PropertyDeclaration *property = node.findProperty(port.linkedProperty)) {
            description = property->description;
            defaultValue = property->defaultValue;
        } else {
            defaultValue = {};
        }
    }
    // The text of a void default is empty, as is that of an empty text: the flag tells the
    // help which inputs cannot run without a connection.
    return {{QStringLiteral("name"), port.name},
            {QStringLiteral("helpText"), ensureFinalDot(port.helpText)},
            {QStringLiteral("types"), typeNames(port.acceptedTypes)},
            {QStringLiteral("description"), description},
            {QStringLiteral("defaultValue"), toJsonText(defaultValue)},
            {QStringLiteral("defaultIsVoid"), defaultValue.isVoid()}};
}

QString entityKindText(Model::EntityKind kind)
{
    switch (kind) {
    case Model::EntityKind::Device:
        return ActionsListModel::tr("Устройство");
    case Model::EntityKind::Zone:
        return ActionsListModel::tr("Зона");
    case Model::EntityKind::Button:
        return ActionsListModel::tr("Кнопка");
    case Model::EntityKind::Part:
        return ActionsListModel::tr("Объект");
    case Model::EntityKind::Indicator:
        return ActionsListModel::tr("Индикатор");
    default:
        return {};
    }
}

// The readable name of a type under a limits map. Our limits records keep no limits for
// the elements of a list's list elements, so a list of lists is named from the map itself,
// as deep as the map goes; everything else goes through the records.
QString readableTypeOfMap(Model::TypedValue::Type type, const QVariant &limitsMap)
{
    if (type == Model::TypedValue::List) {
        const QVariant elementMap = limitsMap.toMap().value(QStringLiteral("elementLimits"));
        const Model::ValueLimits element = Model::ValueLimits::fromVariant(elementMap);
        if (element.type == Model::TypedValue::List && element.hasLimits())
            return ActionsListModel::tr("Список [%1]")
                    .arg(readableTypeOfMap(Model::TypedValue::List, elementMap));
    }
    return ActionsListModel::readableTypeName(type, Model::ValueLimits::fromVariant(limitsMap));
}

} // namespace
} // namespace ActionsListModelHelpers

ActionsListModel::ActionsListModel(AbstractBackendCommunicator *communicator, QObject *parent,
                                   const Clock &clock)
    : UidKeyAbstractListModel(parent)
    , m_communicator(communicator)
    , m_clock(clock)
{
    BackendDataCache *cache = &communicator->cache();
    connect(cache, &BackendDataCache::blueprintsChanged, this,
            &ActionsListModel::onBlueprintsUpdated);
    connect(cache, &BackendDataCache::actionNodesChanged, this,
            &ActionsListModel::onAvailableNodesUpdated);
    connect(communicator, &AbstractBackendCommunicator::statusChanged, this,
            &ActionsListModel::connectedChanged);
}

ActionsListModel::~ActionsListModel() = default;

int ActionsListModel::rowCount(const QModelIndex &) const
{
    return int(m_items.size());
}

QVariant ActionsListModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model()
        || index.row() >= int(m_items.size()))
        return {};
    const Item &item = m_items[std::size_t(index.row())];
    const Model::ActionBlueprint &blueprint = item.blueprint;
    switch (role) {
    case UidRole:
        return blueprint.uid.toString(QUuid::WithBraces);
    case NameRole:
        return blueprint.name;
    case SystemRole:
        return blueprint.system;
    case NodesRole: {
        QVariantList nodes;
        nodes.reserve(qsizetype(blueprint.nodes.size()));
        for (const Model::NodeInstance &node : blueprint.nodes)
            nodes << node.toVariant();
        return nodes;
    }
    case ParametersRole: {
        QVariantList parameters;
        parameters.reserve(qsizetype(item.parameters.size()));
        for (const Model::ExposedPropertyValue &value : item.parameters)
            parameters << value.toVariant();
        return parameters;
    }
    case SortRole:
        return (blueprint.system ? QStringLiteral("0") : QStringLiteral("1")) + blueprint.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActionsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {UidRole, "uid"},
            {NameRole, "name"},
            {SystemRole, "system"},
            {NodesRole, "nodes"},
            {ParametersRole, "parameters"},
            {SortRole, "sort"},
    };
    return names;
}

// ---------------------------------------------------------------------------------------
// Publications

void ActionsListModel::onBlueprintsUpdated(const std::vector<Model::ActionBlueprint> &blueprints)
{
    m_blueprints = blueprints;
    std::vector<Item> items;
    items.reserve(blueprints.size());
    for (const Model::ActionBlueprint &blueprint : blueprints)
        items.push_back({blueprint, blueprint.exposedProperties()});
    DiffTransform<std::vector, Item> merge(
            m_items, std::move(items), [](const Item &item) { return item.blueprint.uid; }, this);
    merge.apply();
    emit blueprintsChanged();
}

void ActionsListModel::onAvailableNodesUpdated(const std::vector<Model::NodeDescription> &nodes)
{
    m_availableNodes = nodes;
    emit availableNodesChanged(m_availableNodes);
}

QVariant ActionsListModel::availableNodesBlueprint() const
{
    Model::ActionBlueprint blueprint(QStringLiteral("All nodes"), QUuid());
    blueprint.nodes.reserve(m_availableNodes.size());
    for (const Model::NodeDescription &node : m_availableNodes)
        blueprint.addNode(node.type, QUuid::createUuid());
    return blueprint.toVariant();
}

bool ActionsListModel::connected() const
{
    return m_communicator->status() == AbstractBackendCommunicator::Connected;
}

QStringList ActionsListModel::availableNodesCategories() const
{
    QStringList categories;
    for (const Model::NodeDescription &node : m_availableNodes) {
        if (!categories.contains(node.category, Qt::CaseSensitive))
            categories << node.category;
    }
    return categories;
}

// ---------------------------------------------------------------------------------------
// Edits

void ActionsListModel::add(const QJSValue &callback)
{
    const Model::ActionBlueprint blueprint(tr("Новое действие"), QUuid());
    m_communicator->addBlueprints({blueprint}, immediateUidCallback(callback));
}

QString ActionsListModel::errorText(const std::vector<Model::Result::Error> &errors)
{
    QStringList lines;
    for (const Model::Result::Error &error : errors)
        lines << (error.detail.isEmpty() ? error.code : error.detail);
    return lines.join(u'\n');
}

AbstractBackendCommunicator::ErrorsCallback ActionsListModel::replyCallback(const QJSValue &callback)
{
    if (!callback.isCallable())
        return {};
    return [model = QPointer<ActionsListModel>(this),
            callback](const std::vector<Model::Result::Error> &errors) {
        if (!model)
            return;
        // The callback's result and script errors are the screen's own business.
        SaveAnswer::callScript(callback, {errorText(errors)});
    };
}

void ActionsListModel::change(const QVariant &blueprintMap, const QVariantList &sortOrder,
                              const QJSValue &callback)
{
    Model::ActionBlueprint blueprint = Model::ActionBlueprint::fromVariant(blueprintMap);
    QHash<QUuid, int> positions;
    for (int i = 0; i < sortOrder.size(); ++i)
        positions.insert(
                QUuid::fromString(sortOrder[i].toMap().value(QStringLiteral("uid")).toString()), i);
    const auto position = [&positions](const Model::NodeInstance &node) {
        return positions.value(node.uid, -1);
    };
    std::stable_sort(blueprint.nodes.begin(), blueprint.nodes.end(),
                     [&position](const Model::NodeInstance &a, const Model::NodeInstance &b) {
                         return position(a) < position(b);
                     });
    m_communicator->changeBlueprints({blueprint}, replyCallback(callback));
}

void ActionsListModel::remove(const QString &uid, const QJSValue &callback)
{
    m_communicator->removeBlueprints({Model::ActionBlueprint(QString(), QUuid::fromString(uid))},
                                     replyCallback(callback));
}

// ---------------------------------------------------------------------------------------
// Clipboard

const Model::ActionBlueprint *ActionsListModel::findBlueprint(const QUuid &uid) const
{
    const auto found = std::find_if(
            m_blueprints.cbegin(), m_blueprints.cend(),
            [&uid](const Model::ActionBlueprint &blueprint) { return blueprint.uid == uid; });
    return found == m_blueprints.cend() ? nullptr : &*found;
}

void ActionsListModel::copyToClipboard(const QString &uid)
{
    const Model::ActionBlueprint *blueprint = findBlueprint(QUuid::fromString(uid));
    if (!blueprint)
        return;
    QGuiApplication::clipboard()->setText(BlueprintClipboard::write(*blueprint, m_blueprints));
}

void ActionsListModel::addFromClipboard(const QJSValue &callback)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!BlueprintClipboard::holdsBlueprintData(text))
        return;
    const std::optional<QVariantMap> object = BlueprintClipboard::read(text);
    if (!object) {
        // The editor offered the paste because of the marker: say why nothing came of it.
        qWarning() << "The clipboard's blueprint data is not one JSON object; nothing is pasted";
        return;
    }
    Model::BlueprintWithDependencies pasted
            = BlueprintClipboard::blueprintWithDependencies(*object);
    pasted.blueprint.uid = QUuid();
    pasted.blueprint.system = false;
    pasted.blueprint.name = uniqueName(pasted.blueprint.name);
    m_communicator->addBlueprintsWithDependencies({pasted}, immediateUidCallback(callback));
}

QString ActionsListModel::uniqueName(const QString &name) const
{
    QSet<QString> taken;
    taken.reserve(qsizetype(m_blueprints.size()));
    for (const Model::ActionBlueprint &blueprint : m_blueprints)
        taken.insert(blueprint.name);
    if (!taken.contains(name))
        return name;
    for (int n = 1; n <= 998; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
        if (!taken.contains(candidate))
            return candidate;
    }
    return name + u' '
           + m_clock.now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// ---------------------------------------------------------------------------------------
// Node help

QStringList ActionsListModel::usesOf(const QString &uid) const
{
    const QUuid blueprint = QUuid::fromString(uid);
    QStringList uses;
    if (blueprint.isNull())
        return uses;
    const BackendDataCache &cache = m_communicator->cache();
    const auto runs = [&blueprint](const std::vector<Model::ActionBlueprintInstance> &instances) {
        return std::any_of(instances.cbegin(), instances.cend(),
                           [&blueprint](const Model::ActionBlueprintInstance &instance) {
                               return instance.blueprint == blueprint;
                           });
    };
    for (const Model::ScheduleDay &day : cache.scheduleDays()) {
        QStringList times;
        for (const Model::ScheduleDayPoint &point : day.points) {
            if (runs(point.actions))
                times << point.time.toString(QStringLiteral("HH:mm:ss"));
        }
        if (!times.isEmpty())
            uses << tr("расписание «%1»: %2").arg(day.name, times.join(QStringLiteral(", ")));
    }
    for (const Model::Button &button : cache.buttons()) {
        if (runs(button.blueprints))
            uses << tr("кнопка «%1»").arg(button.name);
    }
    for (const Model::ActionBlueprint &other : cache.blueprints()) {
        if (other.uid != blueprint && other.nestedBlueprintUids().contains(blueprint))
            uses << tr("схема действия «%1»").arg(other.name);
    }
    return uses;
}

QVariantMap ActionsListModel::getHelpForNodeType(const QString &type) const
{
    const auto found = std::find_if(
            m_availableNodes.cbegin(), m_availableNodes.cend(),
            [&type](const Model::NodeDescription &node) { return node.type == type; });
    if (found == m_availableNodes.cend())
        return {};
    const Model::NodeDescription &node = *found;

    QVariantList inputs;
    for (const Model::InputDeclaration &input : node.inputs)
        inputs << ActionsListModelHelpers::portHelp(node, input);
    QVariantList outputs;
    for (const Model::InputDeclaration &output : node.outputs)
        outputs << ActionsListModelHelpers::portHelp(node, output);
    QVariantList properties;
    const QString noDefault = tr("Отсутствует");
    const QHash<QUuid, QString> noNames;
    for (const Model::PropertyDeclaration &property : node.properties) {
        properties << QVariantMap{
                {QStringLiteral("name"), property.name},
                {QStringLiteral("description"), property.description},
                {QStringLiteral("helpText"),
                 ActionsListModelHelpers::ensureFinalDot(property.helpText)},
                {QStringLiteral("type"),
                 Model::TypedValue::typeToString(property.valueLimits.type)},
                {QStringLiteral("defaultValue"),
                 property.defaultValue.toDisplayString(property.valueLimits, &noNames, noDefault)},
                {QStringLiteral("limits"),
                 property.valueLimits.toVariant(Model::programVersion())}};
    }
    return {{QStringLiteral("type"), node.type},
            {QStringLiteral("name"), node.name},
            {QStringLiteral("helpText"), ActionsListModelHelpers::ensureFinalDot(node.helpText)},
            {QStringLiteral("inputs"), inputs},
            {QStringLiteral("outputs"), outputs},
            {QStringLiteral("properties"), properties}};
}

QString ActionsListModel::readableTypeName(Model::TypedValue::Type type,
                                           const Model::ValueLimits &limits)
{
    switch (type) {
    case Model::TypedValue::Integer:
        return tr("Целое число");
    case Model::TypedValue::Double:
        return tr("Дробное число");
    case Model::TypedValue::Bool:
        return tr("Логическое значение");
    case Model::TypedValue::String:
        return tr("Строка");
    case Model::TypedValue::List: {
        const Model::ListLimits list = limits.listLimits();
        const Model::ValueLimits element = Model::ValueLimits::fromElementLimits(list);
        if (list.listType != Model::TypedValue::Void && element.hasLimits())
            return tr("Список [%1]").arg(readableTypeName(list.listType, element));
        return tr("Список");
    }
    case Model::TypedValue::Entity: {
        const QString kind
                = ActionsListModelHelpers::entityKindText(limits.entityLimits().entityType);
        if (kind.isEmpty())
            return tr("Сущность");
        return tr("Сущность (%1)").arg(kind);
    }
    case Model::TypedValue::Enum:
        return tr("Перечисление");
    default:
        return QStringLiteral("--");
    }
}

QString ActionsListModel::getHumanReadableType(const QString &type, const QJSValue &limits) const
{
    return ActionsListModelHelpers::readableTypeOfMap(Model::TypedValue::typeFromString(type),
                                                      limits.toVariant());
}

QString ActionsListModel::dumpTypstNodeDocumentation() const
{
    return NodeDocumentation::typst(m_availableNodes);
}
