// Script actions, the older form of scenario: a script with the declarations of its
// parameters, and the wrapper that applies one to zones. Legacy documents still
// carry them. Plain values, usable on any thread.
#pragma once

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <variant>
#include <vector>

namespace Model {

struct ActionBlueprintInstance;

// One declared parameter of a script action; its kind (0 to 4) selects the data.
struct ParameterDeclaration
{
    // Kind 0, and the empty data of kind 3 and of unknown kinds.
    struct DataFilters
    {
        QStringList stateDataFilter;
        QStringList persistentDataFilter;
    };
    // Kind 1.
    struct Number
    {
        double defaultValue = 0;
        double minimumValue = 0;
        double maximumValue = 0;
    };
    // Kind 2.
    struct Text
    {
        QString defaultValue;
    };
    // Kind 4.
    struct TypeFilter
    {
        QStringList typeFilter;
    };
    using Declaration = std::variant<DataFilters, Number, Text, TypeFilter>;

    ParameterDeclaration() = default;
    ParameterDeclaration(const QString &identificator, const QString &description, quint64 type);
    ParameterDeclaration(const QString &identificator, const QString &description,
                         const QStringList &stateDataFilter,
                         const QStringList &persistentDataFilter);
    ParameterDeclaration(const QString &identificator, const QString &description,
                         double defaultValue, double minimumValue, double maximumValue);
    ParameterDeclaration(const QString &identificator, const QString &description,
                         const QString &defaultValue);
    ParameterDeclaration(const QString &identificator, const QString &description);
    ParameterDeclaration(const QString &identificator, const QString &description,
                         const QStringList &typeFilter);

    // Declaration map; the reader translates the description ("DefaultActions").
    // Defined in tarvik_conversion.
    static ParameterDeclaration fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    QString identificator;
    QString description;
    quint64 type = 0;
    Declaration declaration;
};

struct Action
{
    Action() = default;
    Action(const QUuid &uid, const QString &name, const QString &script, const QString &category,
           const std::vector<ParameterDeclaration> &parametersDeclaration);

    // Script action map; defined in tarvik_conversion.
    static Action fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    QUuid uid;
    QString name;
    QString script;
    QString category;
    std::vector<ParameterDeclaration> parametersDeclaration;
};

struct ActionWrapper
{
    // Wrapper map and the blueprint instance that replaces the wrapper; defined in
    // tarvik_conversion.
    static ActionWrapper fromVariant(const QVariant &variant);
    QVariant toVariant() const;
    ActionBlueprintInstance toBlueprintInstance() const;

    QUuid action;
    QSet<QUuid> controlledZones;
    QVariantMap passedParameters;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::ActionWrapper)
