// Fixed action sequences declared in QML: an `ActionSequenceBuilder` (import
// "ActionSequenceBuilder" 1.0) holds `ActionWrapper` children (import "ActionWrapper" 1.0),
// each naming a blueprint, its zones and its parameters, and turns them into the records
// that the plan controller runs and schedule points store. They cache nothing: every call
// reads the properties as they are. GUI thread.
#pragma once

#include "model/action.h"
#include "model/actionsequence.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QStringList>
#include <QVariant>

class ActionWrapperBuilder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(QStringList zones READ zones WRITE setZones NOTIFY zonesChanged)
    Q_PROPERTY(QVariant params READ params WRITE setParams NOTIFY paramsChanged)

public:
    explicit ActionWrapperBuilder(QObject *parent = nullptr);

    QString action() const { return m_action; }
    QStringList zones() const { return m_zones; }
    QVariant params() const { return m_params; }
    // Each emits only when the value differs (zones in order, text by text).
    void setAction(const QString &action);
    void setZones(const QStringList &zones);
    void setParams(const QVariant &params);

    // Texts that are no uids give the null uid; params that are no map give no parameters.
    Q_INVOKABLE Model::ActionWrapper toWrapper() const;

signals:
    void actionChanged();
    void zonesChanged();
    void paramsChanged();

private:
    QString m_action;
    QStringList m_zones;
    QVariant m_params;
};

class ActionSequenceBuilder : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "actions")
    Q_PROPERTY(QQmlListProperty<ActionWrapperBuilder> actions READ actions)

public:
    // Numbers of the built-in blueprints.
    enum StandardAction {
        ByIndoorLightSensor = 1,
        SetPower = 2,
        SetAutoMode = 3,
        ByOutdoorLightSensor = 4,
        SetManualMode = 5,
    };
    Q_ENUM(StandardAction)

    explicit ActionSequenceBuilder(QObject *parent = nullptr);

    // The wrappers belong to their QML parents, not to the builder.
    QQmlListProperty<ActionWrapperBuilder> actions();

    // One instance per wrapper, in list order; parameters in ascending key order.
    Q_INVOKABLE Model::ActionSequence toSequence() const;
    // The same as the client's list of instance maps.
    Q_INVOKABLE QVariant toSequenceVariant() const;
    // Braced uid text of the built-in blueprint of that number.
    Q_INVOKABLE QString getStandardAction(ActionSequenceBuilder::StandardAction action) const;

    // Makes both elements creatable in QML; once per process.
    static void registerQmlTypes();

private:
    static void append(QQmlListProperty<ActionWrapperBuilder> *list,
                       ActionWrapperBuilder *wrapper);
    static qsizetype count(QQmlListProperty<ActionWrapperBuilder> *list);
    static ActionWrapperBuilder *at(QQmlListProperty<ActionWrapperBuilder> *list, qsizetype index);
    static void clear(QQmlListProperty<ActionWrapperBuilder> *list);
    static void replace(QQmlListProperty<ActionWrapperBuilder> *list, qsizetype index,
                        ActionWrapperBuilder *wrapper);
    static void removeLast(QQmlListProperty<ActionWrapperBuilder> *list);

    // A wrapper destroyed while listed drops out of the sequence rather than dangle.
    QList<QPointer<ActionWrapperBuilder>> m_actions;
};
