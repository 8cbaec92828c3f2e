// A text label of the legacy project documents. Plain value, usable on any thread.
#pragma once

#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QUuid>

namespace Model {

struct TextLabel
{
    bool operator==(const TextLabel &other) const = default;

    QUuid uid;
    QUuid partUid;
    QString text;
    QPointF position;
    double width = 0;
    double height = 0;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::TextLabel)
