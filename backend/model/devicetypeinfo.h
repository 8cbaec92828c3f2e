// One kind of end device as the whole system sees it: driver component, texts in one
// language, address form, parameters, state fields, functions and statistics.
// Plain value, usable on any thread.
#pragma once

#include "model/typedvalue.h"
#include "model/valuelimits.h"

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <vector>

namespace Model {

struct DeviceTypeInfo
{
    // Direction of a value: what a device reports and a user only reads is Out.
    enum class Access : qint32 {
        InOut = 0,
        In = 1,
        Out = 2,
    };

    // Shows an editor entry only while another value of the same device compares
    // true with a constant.
    struct VisibilityCondition
    {
        enum class Op : qint32 {
            Equal = 0,
            NotEqual = 1,
            Less = 2,
            Greater = 3,
            LessOrEqual = 4,
            GreaterOrEqual = 5,
            False = 6,
            None = 7,
        };

        VisibilityCondition() = default;
        VisibilityCondition(const QString &property, Op op, const QVariant &value);

        QString property;
        Op op = Op::None;
        QVariant value;
    };

    // One parameter, one state field or one function argument.
    struct Parameter
    {
        struct Limits
        {
            Limits();
            Limits(const ValueLimits &definition, const TypedValue &defaultValue);

            ValueLimits definition;
            TypedValue defaultValue;
        };

        QString identificator;
        QString description;
        Access access = Access::InOut;
        VisibilityCondition visibility;
        Limits limits;
    };

    struct Function
    {
        QString identificator;
        QString description;
        std::vector<Parameter> parameters;
    };

    struct Statistics
    {
        enum class Group : qint32 {
            None = 0,
            Zone = 1,
        };

        enum class IntervalStrategy : qint32 {
            Average = 0,
            Earliest = 1,
            Latest = 2,
            Min = 3,
            Max = 4,
        };

        struct Field
        {
            QString name;
            QString description;
            QString type;
            IntervalStrategy intervalStrategy = IntervalStrategy::Average;

            bool operator==(const Field &other) const = default;
        };

        Statistics();
        Statistics(const QUrl &interface, Group group, const std::vector<Field> &fields);

        QUrl interface;
        Group group = Group::None;
        std::vector<Field> fields;

        bool operator==(const Statistics &other) const = default;
    };

    static ValueLimits defaultAddressDefinition();
    static QString defaultEntryString();

    // The type of a device whose url names no known type.
    DeviceTypeInfo();
    // Every argument after the url defaults to the unknown type's value; a statistics
    // declaration without interface reports under this type's own url.
    explicit DeviceTypeInfo(
            const QUrl &url, qint32 version = 0, qint32 sortOrder = 0,
            const ValueLimits &addressDefinition = defaultAddressDefinition(),
            const QString &name = QStringLiteral("No name"), const QStringList &subNames = {},
            const QString &description = QStringLiteral("No description"),
            const QStringList &tags = {}, const QString &commonType = QStringLiteral("unknown"),
            const QString &locale = QStringLiteral("ru_RU"),
            const QString &entryString = defaultEntryString(),
            const std::vector<Parameter> &parameters = {}, const std::vector<Parameter> &state = {},
            const std::vector<Function> &functions = {}, const Statistics &statistics = {},
            bool hasRadio = true, const QSet<QString> &radioWhitelist = {},
            const QSet<QString> &addressExtensions = {});

    // Variant-map forms of the declarations, as in the descriptor files and the client
    // map. Defined in the conversion library (tarvik_conversion).
    static Parameter fieldFromVariant(const QVariant &variant);
    static QVariantMap fieldToVariant(const Parameter &parameter);
    static Parameter::Limits parameterFromVariant(const QVariantMap &map);
    static void parameterToVariant(QVariantMap &target, const TypedValue &defaultValue,
                                   const ValueLimits &definition);
    static VisibilityCondition visibilityConditionFromVariant(const QVariant &variant);
    static QVariant visibilityConditionToVariant(const VisibilityCondition &condition);
    static Access accessFromString(const QString &text);
    static QString accessToString(Access access);
    static Function functionFromVariant(const QVariant &variant);
    static QVariantMap functionToVariant(const Function &function);
    static Statistics statisticsFromVariant(const QVariant &variant);
    static QVariant statisticsToVariant(const Statistics &statistics);

    // Descriptor files and the client map. Defined in the conversion library.
    static DeviceTypeInfo fromDescriptorFile(const QVariantMap &map);
    static void applyTranslation(DeviceTypeInfo &target, const QVariantMap &translation);
    static QVariant toVariant(const DeviceTypeInfo &type);
    static bool isKnownType(const DeviceTypeInfo &type);
    static QVariantMap defaultParameterValues(const DeviceTypeInfo &type);
    static QVariantMap defaultStateValues(const DeviceTypeInfo &type);

    QUrl url;
    qint32 version = 0;
    qint32 sortOrder = 0;
    ValueLimits addressDefinition;
    QString name;
    QStringList subNames;
    QString description;
    QStringList tags;
    QString commonType;
    QString locale;
    QString entryString;
    bool hasRadio = true;
    QSet<QString> radioWhitelist;
    QSet<QString> addressExtensions;
    std::vector<Parameter> parameters;
    std::vector<Parameter> state;
    std::vector<Function> functions;
    Statistics statistics;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::DeviceTypeInfo)
Q_DECLARE_METATYPE(std::vector<Model::DeviceTypeInfo>)
