// JSON texts for the codec tests: golden texts are compared after one trip through
// QJsonDocument, so key order and spacing in a test table do not matter.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

namespace GoldenJson {

inline QVariant parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in test table: %s (%s)", json.constData(),
               qPrintable(error.errorString()));
    return document.toVariant();
}

inline QByteArray compact(const QVariant &value)
{
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

inline QByteArray normalised(const QByteArray &json)
{
    return compact(parse(json));
}

} // namespace GoldenJson

#include "model/jsonapientity.h"

#include <QTest>

namespace GoldenJson {

// The record writes exactly the golden text, and the golden text read and written
// again gives itself: a reader that drops or bends a field shows up as a difference.
template<typename Record, typename Writer, typename Reader>
void checkRoundTrip(const Record &record, const QByteArray &golden, Writer write, Reader read)
{
    QCOMPARE(compact(write(record)), normalised(golden));
    const Record back = read(JsonAPI::Entity::fromVariant(parse(golden)));
    QCOMPARE(compact(write(back)), normalised(golden));
}

// What an entity from outside reads as, shown by writing the record it gives.
template<typename Writer, typename Reader>
void checkReadsAs(const QByteArray &input, const QByteArray &expected, Writer write, Reader read)
{
    QCOMPARE(compact(write(read(JsonAPI::Entity::fromVariant(parse(input))))),
             normalised(expected));
}

} // namespace GoldenJson
