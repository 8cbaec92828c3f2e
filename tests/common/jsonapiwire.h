// Entities as they cross the wire in tests: a writer's variant map through JSON text,
// and golden JSON texts read back into entities.
#pragma once

#include "model/jsonapientity.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

namespace JsonApiWire {

// The JSON object a peer receives for the writer's variant form.
inline QJsonObject json(const QVariant &entity)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(entity).toJson()).object();
}

// A golden text of the test itself; a typo in it is a fault of the fixture.
inline QJsonObject json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("golden JSON does not parse: %s", text.constData());
    return document.object();
}

inline QJsonObject json(const char *text)
{
    return json(QByteArray(text));
}

inline JsonAPI::Entity entity(const QJsonObject &object)
{
    return JsonAPI::Entity::fromVariant(object.toVariantMap());
}

inline JsonAPI::Entity entity(const QByteArray &text)
{
    return entity(json(text));
}

// The entity as the reader on the other side sees it.
inline JsonAPI::Entity received(const QVariant &written)
{
    return entity(json(written));
}

} // namespace JsonApiWire
