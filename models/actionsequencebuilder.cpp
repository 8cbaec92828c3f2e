/*
 * Collects wrapper objects declared as QML children and turns them into action records on demand.
 * QML fills the list through the static callbacks handed over in actions(), which work straight on
 * m_actions. toSequence() then walks that list and converts each live wrapper by way of
 * toWrapper(). registerQmlTypes() has to run before QML that uses either element is loaded.
 */
#include "models/actionsequencebuilder.h"

#include "conversion/standardblueprints.h"
#include "model/actionblueprintinstance.h"

#include <QQmlEngine>
#include <QUuid>

ActionWrapperBuilder::ActionWrapperBuilder(QObject *parent)
    : QObject(parent)
{
}

void ActionWrapperBuilder::setAction(const QString &action)
{
    if (action == m_action)
        return;
    m_action = action;
    emit actionChanged();
}

void ActionWrapperBuilder::setZones(const QStringList &zones)
{
    if (zones == m_zones)
        return;
    m_zones = zones;
    emit zonesChanged();
}

void ActionWrapperBuilder::setParams(const QVariant &params)
{
    if (params == m_params)
        return;
    m_params = params;
    emit paramsChanged();
}

Model::ActionWrapper ActionWrapperBuilder::toWrapper() const
{
    Model::ActionWrapper wrapper;
    for (const QString &zone : m_zones)
        wrapper.controlledZones.insert(QUuid::fromString(zone));
    wrapper.passedParameters = m_params.toMap();
    wrapper.action = QUuid::fromString(m_action);
    return wrapper;
}

ActionSequenceBuilder::ActionSequenceBuilder(QObject *parent)
    : QObject(parent)
{
}

QQmlListProperty<ActionWrapperBuilder> ActionSequenceBuilder::actions()
{
    // The address of m_actions travels as the property's data pointer, and wrappersOf() casts it
    // back. Changing the type of m_actions means changing that cast too, since the compiler cannot
    // check it through the void pointer.
    return QQmlListProperty<ActionWrapperBuilder>(this, &m_actions, &append, &count, &at, &clear,
                                                  &replace, &removeLast);
}

Model::ActionSequence ActionSequenceBuilder::toSequence() const
{
    Model::ActionSequence sequence;
    sequence.reserve(std::size_t(m_actions.size()));
    for (const QPointer<ActionWrapperBuilder> &wrapper : m_actions) {
        // An entry whose wrapper has been destroyed is skipped, so the sequence can be shorter
        // than count() reports: three entries with one gone give two instances.
        if (wrapper)
            sequence.push_back(wrapper->toWrapper().toBlueprintInstance());
    }
    return sequence;
}

QVariant ActionSequenceBuilder::toSequenceVariant() const
{
    return Model::ActionBlueprintInstance::listToVariant(toSequence());
}

QString ActionSequenceBuilder::getStandardAction(ActionSequenceBuilder::StandardAction action) const
{
    return Model::standardBlueprintUid(quint16(action)).toString(QUuid::WithBraces);
}

void ActionSequenceBuilder::registerQmlTypes()
{
    // The static's initialiser runs once, however often this is called, so the types are not
    // registered twice.
    static const bool registered = [] {
        qRegisterMetaType<Model::ActionWrapper>("Model::ActionWrapper");
        qRegisterMetaType<Model::ActionSequence>("Model::ActionSequence");
        qmlRegisterType<ActionSequenceBuilder>("ActionSequenceBuilder", 1, 0,
                                               "ActionSequenceBuilder");
        qmlRegisterType<ActionWrapperBuilder>("ActionWrapper", 1, 0, "ActionWrapper");
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

QList<QPointer<ActionWrapperBuilder>> &wrappersOf(QQmlListProperty<ActionWrapperBuilder> *list)
{
    return *static_cast<QList<QPointer<ActionWrapperBuilder>> *>(list->data);
}

} // namespace

void ActionSequenceBuilder::append(QQmlListProperty<ActionWrapperBuilder> *list,
                                   ActionWrapperBuilder *wrapper)
{
    wrappersOf(list).append(wrapper);
}

qsizetype ActionSequenceBuilder::count(QQmlListProperty<ActionWrapperBuilder> *list)
{
    // Entries of destroyed wrappers still count, which keeps the indexes of the others steady;
    // at() returns null for them.
    return wrappersOf(list).size();
}

ActionWrapperBuilder *ActionSequenceBuilder::at(QQmlListProperty<ActionWrapperBuilder> *list,
                                                qsizetype index)
{
    return wrappersOf(list).at(index).data();
}

void ActionSequenceBuilder::clear(QQmlListProperty<ActionWrapperBuilder> *list)
{
    // Forgets the pointers without deleting the wrappers.
    wrappersOf(list).clear();
}

void ActionSequenceBuilder::replace(QQmlListProperty<ActionWrapperBuilder> *list, qsizetype index,
                                    ActionWrapperBuilder *wrapper)
{
    // The index must be below count(); the former wrapper is dropped from the list, not deleted.
    wrappersOf(list)[index] = wrapper;
}

void ActionSequenceBuilder::removeLast(QQmlListProperty<ActionWrapperBuilder> *list)
{
    wrappersOf(list).removeLast();
}
