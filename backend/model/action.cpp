/*
 * Builds script action values, where the constructor overload chosen for a parameter fixes both
 * its kind number and the variant alternative that holds its data.
 */
#include "action.h"

namespace Model {

// The only overload that takes the kind from the caller. It leaves the variant at its first
// alternative, so a declaration made here with type 1 holds empty DataFilters and no Number; the
// kind alone does not prove which alternative is held.
ParameterDeclaration::ParameterDeclaration(const QString &identificator, const QString &description,
                                           quint64 type)
    : identificator(identificator)
    , description(description)
    , type(type)
{ }

ParameterDeclaration::ParameterDeclaration(const QString &identificator, const QString &description,
                                           const QStringList &stateDataFilter,
                                           const QStringList &persistentDataFilter)
    : identificator(identificator)
    , description(description)
    , type(0)
    , declaration(DataFilters{stateDataFilter, persistentDataFilter})
{ }

// The default comes before the bounds: (5, 0, 10) means default 5 within 0 to 10. Nothing is
// clamped or checked here.
ParameterDeclaration::ParameterDeclaration(const QString &identificator, const QString &description,
                                           double defaultValue, double minimumValue,
                                           double maximumValue)
    : identificator(identificator)
    , description(description)
    , type(1)
    , declaration(Number{defaultValue, minimumValue, maximumValue})
{ }

ParameterDeclaration::ParameterDeclaration(const QString &identificator, const QString &description,
                                           const QString &defaultValue)
    : identificator(identificator)
    , description(description)
    , type(2)
    , declaration(Text{defaultValue})
{ }

// Kind 3 has no data of its own, so the variant keeps its default, empty DataFilters.
ParameterDeclaration::ParameterDeclaration(const QString &identificator, const QString &description)
    : identificator(identificator)
    , description(description)
    , type(3)
{ }

// Differs from the text overload only in the third argument's type: a QStringList gives kind 4, a
// QString kind 2.
ParameterDeclaration::ParameterDeclaration(const QString &identificator, const QString &description,
                                           const QStringList &typeFilter)
    : identificator(identificator)
    , description(description)
    , type(4)
    , declaration(TypeFilter{typeFilter})
{ }

Action::Action(const QUuid &uid, const QString &name, const QString &script,
               const QString &category,
               const std::vector<ParameterDeclaration> &parametersDeclaration)
    : uid(uid)
    , name(name)
    , script(script)
    , category(category)
    , parametersDeclaration(parametersDeclaration)
{ }

} // namespace Model
