// JSON:API entities "faults" (faults grouped by the uid they belong to: a history reply,
// or the current fault of each uid as published) and "fault_codes" (the code texts of one
// locale). The range writer of current faults lives with the entity lists in the model.
// Stateless free functions, usable on any thread.
#pragma once

#include "model/fault.h"
#include "model/jsonapientity.h"
#include "model/jsonapientitylist.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <vector>

namespace JsonAPI::Fault {

// History form: every fault of each uid, in vector order; an empty vector gives an
// empty list under its uid.
QVariant faultsToVariant(const QHash<QUuid, std::vector<Model::Fault>> &faults);
QVariant codesToVariant(const QHash<int, QString> &codes);

// Every fault of every list. Names that parse to one uid (with and without braces, or
// no uid at all: the null uid) add to one entry.
QMap<QUuid, std::vector<Model::Fault>> faultsHistoryFromVariant(const Entity &entity);
// The last fault of each non-empty list.
QMap<QUuid, Model::Fault> faultsFromVariant(const Entity &entity);
// A later element with the same code replaces an earlier one.
QHash<int, QString> codesFromVariant(const Entity &entity);

} // namespace JsonAPI::Fault
