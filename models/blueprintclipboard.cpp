/*
 * Turns a blueprint into marked JSON text and back. Writing adds the nested blueprints and the
 * marker to the blueprint's own map; reading checks for the marker, parses the text to a map, and
 * leaves it to a second call to build the blueprints from that map. The two generic helpers carry
 * both directions and know nothing of blueprints.
 */
#include "models/blueprintclipboard.h"

#include "conversion/programversion.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <QVariantList>
#include <QVersionNumber>

#include <algorithm>

namespace BlueprintClipboard {

// Writing and reading share this string, so a text copied before it changes can no longer be
// pasted afterwards.
QString marker()
{
    return QStringLiteral("TarvikDured blueprint data");
}

QString metaInfo()
{
    return QStringLiteral("%1, version %2").arg(marker(), Model::programVersion().toString());
}

bool holdsBlueprintData(const QString &text)
{
    return text.contains(marker(), Qt::CaseSensitive);
}

QString write(const Model::ActionBlueprint &blueprint,
              const std::vector<Model::ActionBlueprint> &known)
{
    QVariantMap object = blueprint.toVariant().toMap();
    QVariantList dependencies;
    const QSet<QUuid> nested = blueprint.nestedBlueprintUids();
    // A QSet has no fixed order, so the dependencies may be listed differently from one copy to
    // the next even though the object keys are sorted.
    for (const QUuid &uid : nested) {
        const auto found = std::find_if(
                known.cbegin(), known.cend(),
                [&uid](const Model::ActionBlueprint &candidate) { return candidate.uid == uid; });
        if (found != known.cend())
            dependencies << found->toVariant();
    }
    // Both inserts replace an entry of the same name in the blueprint's own map.
    object.insert(QStringLiteral("dependencies"), dependencies);
    object.insert(QStringLiteral("meta_info"), metaInfo());
    return writeObject(object);
}

QString writeObject(const QVariantMap &object)
{
    // A JSON object keeps its keys sorted, and the indented form indents by four spaces.
    return QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(object)).toJson(QJsonDocument::Indented));
}

std::optional<QVariantMap> read(const QString &text)
{
    return readMarkedObject(text, marker());
}

std::optional<QVariantMap> readMarkedObject(const QString &text, const QString &marker)
{
    // The cheap search comes first, so unrelated text is turned away without being parsed.
    if (!text.contains(marker, Qt::CaseSensitive))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

Model::BlueprintWithDependencies blueprintWithDependencies(const QVariantMap &object)
{
    Model::BlueprintWithDependencies result;
    result.blueprint = Model::ActionBlueprint::fromVariant(object);
    const QVariant dependencies = object.value(QStringLiteral("dependencies"));
    // A missing key yields an invalid QVariant, which fails this test just as a string or an
    // object does.
    if (dependencies.typeId() == QMetaType::QVariantList) {
        const QVariantList list = dependencies.toList();
        result.dependencies.reserve(std::size_t(list.size()));
        for (const QVariant &entry : list)
            result.dependencies.push_back(Model::ActionBlueprint::fromVariant(entry));
    }
    return result;
}

} // namespace BlueprintClipboard
