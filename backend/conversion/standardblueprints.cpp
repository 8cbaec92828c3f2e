/*
 * Assembles the server's built-in blueprints along two paths. The set-power, mode and all-nodes
 * blueprints are put together node by node through systemBlueprint and placeNode, while the sensor
 * and timer blueprints are parsed from JSON resources by resourceBlueprint, which then overwrites
 * their identity and patches texts and limits from one table. A blueprint's number joins the
 * parts: it yields the uid and, for the resource blueprints, also picks the bit that selects table
 * rows. Node uids come from the same number scheme, with numbers kept apart from those of the
 * blueprints.
 */
#include "conversion/standardblueprints.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <initializer_list>

namespace Model {

namespace {

// QT_TRANSLATE_NOOP only marks a literal for extraction and yields it unchanged, so the blueprints
// carry the Russian source text and nothing is translated in this code.
const char *const indoorSensorName
        = QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность по ВНУТРЕННЕМУ датчику освещенности");
const char *const setPowerName = QT_TRANSLATE_NOOP("StandardBlueprints", "Установить мощность");
const char *const automaticModeName
        = QT_TRANSLATE_NOOP("StandardBlueprints", "Перевести в автоматический режим");
const char *const outdoorSensorName
        = QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность по ВНЕШНЕМУ датчику освещенности");
const char *const manualModeName
        = QT_TRANSLATE_NOOP("StandardBlueprints", "Перевести в ручной режим");
const char *const allNodesName = QT_TRANSLATE_NOOP("StandardBlueprints", "Отладка: все узлы");
const char *const indoorSensorPidName = QT_TRANSLATE_NOOP(
        "StandardBlueprints", "Мощность по ВНУТРЕННЕМУ датчику освещенности (PID)");
const char *const astroTimerName
        = QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность по астрономическому таймеру");
const char *const powerDescription = QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность, %");

// Node uids of the blueprints built in code, fixed so that instances and stored
// values keep addressing the same nodes.
const quint16 valueNodeNumber = 100;
// Used by the set-power blueprint and by both mode blueprints, so this uid identifies a node only
// together with its blueprint.
const quint16 outputNodeNumber = 101;

// Each bit is 1u shifted by the blueprint's number: 1, 4, 7 and 8. resourceBlueprint tests exactly
// that bit, so a value here and the number passed by the matching make function have to change
// together.
enum BuiltIn : unsigned {
    IndoorSensor = 1u << 1,
    OutdoorSensor = 1u << 4,
    IndoorSensorPid = 1u << 7,
    AstroTimer = 1u << 8,
};

// One row serves several blueprints: the property is looked up by its global name in each
// blueprint whose bit is set in the mask.
struct Patch
{
    const char *globalName;
    const char *description;
    // BuiltIn bits joined with |; a blueprint whose bit is absent is not expected to have the
    // property and gives no warning.
    unsigned builtIns;
};

// Texts of the exposed properties of the resource blueprints, applied in this order.
const Patch patches[] = {
        {"lightSensor", QT_TRANSLATE_NOOP("StandardBlueprints", "Датчик освещенности"),
         IndoorSensor | OutdoorSensor | IndoorSensorPid},
        {"errorMargin", QT_TRANSLATE_NOOP("StandardBlueprints", "Ошибка регулирования, лк"),
         IndoorSensor | IndoorSensorPid},
        {"targetLux", QT_TRANSLATE_NOOP("StandardBlueprints", "Целевая освещенность, лк"),
         IndoorSensor | IndoorSensorPid},
        {"minBrightness",
         QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность 100%, если освещенность меньше"),
         OutdoorSensor},
        {"maxBrightness",
         QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность 0%, если освещенность больше"),
         OutdoorSensor},
        {"lowerBound", QT_TRANSLATE_NOOP("StandardBlueprints", "Нижняя граница мощности, %"),
         IndoorSensor | OutdoorSensor | IndoorSensorPid},
        {"upperBound", QT_TRANSLATE_NOOP("StandardBlueprints", "Верхняя граница мощности, %"),
         IndoorSensor | OutdoorSensor | IndoorSensorPid},
        {"latitude", QT_TRANSLATE_NOOP("StandardBlueprints", "Координаты, широта"), AstroTimer},
        {"longitude", QT_TRANSLATE_NOOP("StandardBlueprints", "Координаты, долгота"), AstroTimer},
        {"sunriseOffsetMinutes",
         QT_TRANSLATE_NOOP("StandardBlueprints", "Отступ от рассвета, минуты"), AstroTimer},
        {"sunsetOffsetMinutes", QT_TRANSLATE_NOOP("StandardBlueprints", "Отступ от заката, минуты"),
         AstroTimer},
        {"sunrisePower", QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность после рассвета, %"),
         AstroTimer},
        {"sunsetPower", QT_TRANSLATE_NOOP("StandardBlueprints", "Мощность после заката, %"),
         AstroTimer},
        {"sunriseIndicator", QT_TRANSLATE_NOOP("StandardBlueprints", "Индикатор времени рассвета"),
         AstroTimer},
        {"sunsetIndicator", QT_TRANSLATE_NOOP("StandardBlueprints", "Индикатор времени заката"),
         AstroTimer},
};

// The resources name only the polling sensor; DALI light sensors measure as well.
ValueLimits lightSensorLimits()
{
    return ValueLimits::fromEntityLimits(
            EntityKind::Device,
            {QStringLiteral("PollingLightSensor.qml"), QStringLiteral("Dali1LightSensor.qml")},
            false);
}

ActionBlueprint systemBlueprint(const char *name, quint16 number)
{
    // The names hold Cyrillic text, so they are decoded as UTF-8; Latin-1 decoding would garble
    // them.
    ActionBlueprint blueprint(QString::fromUtf8(name), standardBlueprintUid(number));
    blueprint.system = true;
    return blueprint;
}

// The returned reference points into blueprint.nodes. Finish using it before placing another node,
// because growing the container may move its elements.
NodeInstance &placeNode(ActionBlueprint &blueprint, const QString &type, const QUuid &uid, double x,
                        double y)
{
    blueprint.addNode(type, uid);
    // Relies on addNode appending the new node at the end.
    NodeInstance &node = blueprint.nodes.back();
    node.x = x;
    node.y = y;
    return node;
}

// Shared by the automatic and manual blueprints, which differ only in name, number and the enum
// value stored in the single node: 1 for automatic, 0 for manual.
ActionBlueprint modeBlueprint(const char *name, quint16 number, qint64 mode)
{
    ActionBlueprint blueprint = systemBlueprint(name, number);
    NodeInstance &node = placeNode(blueprint, QStringLiteral("output_mode"),
                                   standardBlueprintUid(outputNodeNumber), 128, 256);
    node.property(QStringLiteral("mode")).value = TypedValue::fromEnum(EnumValue(mode));
    return blueprint;
}

// Loads the JSON first and overwrites name, system flag and uid afterwards, so whatever the
// resource says about these three has no effect.
ActionBlueprint resourceBlueprint(const QString &path, const char *name, quint16 number)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Compiled into the program, so this means a broken build, not bad data.
        qWarning("Standard blueprint %s cannot be read: %s", qPrintable(path),
                 qPrintable(file.errorString()));
        return ActionBlueprint();
    }
    QJsonParseError error;
    // Invalid JSON does not return early as an unreadable file does. The null document becomes an
    // invalid variant, and the result still receives its name, uid and system flag.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("Standard blueprint %s is not valid JSON: %s", qPrintable(path),
                 qPrintable(error.errorString()));

    ActionBlueprint blueprint = ActionBlueprint::fromVariant(document.toVariant());
    blueprint.name = QString::fromUtf8(name);
    blueprint.system = true;
    blueprint.uid = standardBlueprintUid(number);

    for (const Patch &patch : patches) {
        // For number 4 the tested bit is 16, which selects five rows: lightSensor, minBrightness,
        // maxBrightness, lowerBound and upperBound. The number must stay below the bit width of
        // unsigned for the shift to be defined.
        if (!(patch.builtIns & (1u << number)))
            continue;
        const QString globalName = QString::fromLatin1(patch.globalName);
        NodePropertyInstance *property = blueprint.findPropertyByGlobalName(globalName);
        // A global name missing from the resource costs only its own patch; the remaining rows are
        // still applied.
        if (!property) {
            qWarning("Standard blueprint %s has no property %s", qPrintable(path),
                     patch.globalName);
            continue;
        }
        property->userDescription = QString::fromUtf8(patch.description);
        // Only the sensor choice has its limits replaced; the other properties keep the limits
        // read from the resource.
        if (globalName == QLatin1String("lightSensor"))
            property->valueLimits = lightSensorLimits();
    }
    return blueprint;
}

} // namespace

QUuid standardBlueprintUid(quint16 number)
{
    // Number 8 gives {00000d9a-0008-0000-0000-000000000008}. Number 300 is 0x012c, so the second
    // group is 012c and the last byte 2c. The second group holds the full number and alone keeps
    // uids distinct.
    const auto low = uchar(number & 0xff);
    return QUuid(0x00000d9a, number, 0, 0, 0, 0, 0, 0, 0, 0, low);
}

// The numbered accessors must agree with the numbers the make functions pass. For example,
// makeModeBlueprint passes 5 and its result is therefore found under standardBlueprintUid5.
QUuid standardBlueprintUid1()
{
    return standardBlueprintUid(1);
}

QUuid standardBlueprintUid2()
{
    return standardBlueprintUid(2);
}

QUuid standardBlueprintUid3()
{
    return standardBlueprintUid(3);
}

QUuid standardBlueprintUid4()
{
    return standardBlueprintUid(4);
}

QUuid standardBlueprintUid5()
{
    return standardBlueprintUid(5);
}

QUuid standardBlueprintUid6()
{
    return standardBlueprintUid(6);
}

QUuid standardBlueprintUid7()
{
    return standardBlueprintUid(7);
}

QUuid standardBlueprintUid8()
{
    return standardBlueprintUid(8);
}

// Builds two nodes, an exposed integer and an output, and feeds the first into the second.
ActionBlueprint makeSetPowerBlueprint()
{
    ActionBlueprint blueprint = systemBlueprint(setPowerName, 2);
    const QUuid valueNode = standardBlueprintUid(valueNodeNumber);
    const QUuid outputNode = standardBlueprintUid(outputNodeNumber);

    // An instance gives the power in percent under the global name "power".
    NodePropertyInstance &power
            = placeNode(blueprint, QStringLiteral("type/integer"), valueNode, 128, 256)
                      .property(QStringLiteral("value"));
    power.exposed = true;
    power.value.assignConverted(TypedValue::fromInteger(0));
    // Limits the exposed value to whole percents from 0 to 100; the initial 0 lies within them.
    power.valueLimits = ValueLimits::fromIntegerLimits(0, 100);
    power.userDescription = QString::fromUtf8(powerDescription);
    power.globalName = QStringLiteral("power");

    // Placed only after the power property is completely filled in, since adding this node may
    // invalidate the reference held in power. The text "power" here is the value of the output
    // node's own setting, separate from the global name given above.
    placeNode(blueprint, QStringLiteral("output"), outputNode, 640, 256)
            .property(QStringLiteral("property"))
            .value
            = TypedValue::fromString(QStringLiteral("power"));

    // The nodes are addressed by uid, not by reference, so the connection does not depend on where
    // they are stored.
    blueprint.setNodeInputConnection(valueNode, QStringLiteral("value"), outputNode,
                                     QStringLiteral("value"));
    return blueprint;
}

// Despite its general name this makes the automatic mode blueprint; makeModeBlueprint makes the
// manual one.
ActionBlueprint makeOutputModeBlueprint()
{
    return modeBlueprint(automaticModeName, 3, 1);
}

ActionBlueprint makeModeBlueprint()
{
    return modeBlueprint(manualModeName, 5, 0);
}

// Node uids are random here, unlike those of the other blueprints built in code, so two calls give
// different uids for the same node type.
ActionBlueprint makeAllNodesBlueprint(const std::vector<NodeDescription> &descriptions)
{
    ActionBlueprint blueprint = systemBlueprint(allNodesName, 6);
    // Starts one column to the left, because the first non-empty category moves x on by 384, from
    // -256 to 128.
    double x = -256;
    double y = 128;
    QString category;
    for (const auto &description : descriptions) {
        // Compares with the preceding description only, so the input has to be grouped by
        // category: the sequence A, B, A would open three columns.
        if (description.category != category) {
            category = description.category;
            y = 128;
            x += 384;
        }
        placeNode(blueprint, description.type, QUuid::createUuid(), x, y);
        // Leaves room for the node's height, with a property counting twice as much as an input or
        // output. Two inputs, one output and one property give 32 * (4 + 2 + 1 + 2) = 288.
        y += 32.0
             * double(4 + description.inputs.size() + description.outputs.size()
                      + 2 * description.properties.size());
    }
    return blueprint;
}

// The number 1 matches the IndoorSensor bit; a different number would select other rows of the
// patch table.
ActionBlueprint makeIndoorSensorBlueprint()
{
    return resourceBlueprint(QStringLiteral(":/standard_blueprints/indoor_sensor.json"),
                             indoorSensorName, 1);
}

ActionBlueprint makeOutdoorSensorBlueprint()
{
    return resourceBlueprint(QStringLiteral(":/standard_blueprints/outdoor_sensor.json"),
                             outdoorSensorName, 4);
}

ActionBlueprint makeIndoorSensorPidBlueprint()
{
    return resourceBlueprint(QStringLiteral(":/standard_blueprints/indoor_sensor_pid.json"),
                             indoorSensorPidName, 7);
}

ActionBlueprint makeAstroTimerBlueprint()
{
    return resourceBlueprint(QStringLiteral(":/standard_blueprints/astrotimer.json"),
                             astroTimerName, 8);
}

} // namespace Model
