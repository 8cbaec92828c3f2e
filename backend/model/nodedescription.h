// Catalogue entry of one node type of the action engine: its texts and the
// declarations of its ports and properties. Plain values, usable on any thread.
#pragma once

#include "model/typedvalue.h"
#include "model/valuelimits.h"

#include <QMetaType>
#include <QString>

#include <vector>

namespace Model {

// One input or output port of a node type (outputs use the same record).
struct InputDeclaration
{
    InputDeclaration() = default;
    InputDeclaration(const QString &name, const QString &description,
                     const std::vector<TypedValue::Type> &acceptedTypes,
                     const QString &linkedProperty, const TypedValue &defaultValue,
                     const QString &helpText = QString());

    // Returns the declaration itself, so a node class can finish it before appending.
    InputDeclaration &setHelpText(const QString &text);

    // Declaration map; defined in tarvik_conversion.
    static InputDeclaration fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    QString name;
    QString description;
    QString helpText;
    std::vector<TypedValue::Type> acceptedTypes;
    QString linkedProperty;
    TypedValue defaultValue;
};

struct PropertyDeclaration
{
    PropertyDeclaration() = default;
    // Void limits give way to unbounded limits of the default value's type, so a
    // placed node always knows which editor its property needs.
    PropertyDeclaration(const QString &name, const QString &description,
                        const TypedValue &defaultValue, const ValueLimits &valueLimits,
                        const QString &helpText = QString());

    PropertyDeclaration &setHelpText(const QString &text);

    // Declaration map; defined in tarvik_conversion.
    static PropertyDeclaration fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    QString name;
    QString description;
    QString helpText;
    TypedValue defaultValue;
    ValueLimits valueLimits;
};

struct NodeDescription
{
    NodeDescription() = default;
    NodeDescription(const QString &type, const QString &name);

    // First declaration of that exact name, or null.
    const InputDeclaration *findInput(const QString &name) const;
    const InputDeclaration *findOutput(const QString &name) const;
    const PropertyDeclaration *findProperty(const QString &name) const;
    InputDeclaration *findInput(const QString &name);
    InputDeclaration *findOutput(const QString &name);
    PropertyDeclaration *findProperty(const QString &name);

    QString type;
    QString name;
    QString helpText;
    QString category;
    std::vector<InputDeclaration> inputs;
    std::vector<InputDeclaration> outputs;
    std::vector<PropertyDeclaration> properties;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::NodeDescription)
Q_DECLARE_METATYPE(std::vector<Model::NodeDescription>)
