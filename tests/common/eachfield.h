// Another station changing each field of a record alone beside an editor that has the record
// open on its FieldMerge (qml/controls/FieldMerge.qml): the fields are the merge's own record
// of the server (`server`), so a field the editor gains is walked too without a list kept
// beside it. GUI thread; part of tarvik_test_gui_site.
#pragma once

#include "guisite.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace EachField {

// The paths of a record's fields, as its merge joins them: a map's keys one by one, an empty
// map as a field of its own.
QStringList leaves(const QVariantMap &record);

// The leaves of `after` that differ from `before` (an empty map filled or emptied counts by its
// entries): what a save wrote.
QStringList changedLeaves(const QVariantMap &before, const QVariantMap &after);

// A function of the editor's merge called by name ("changes", "labelsOf"), its result as plain
// variants; invalid, with a warning, where the merge has no such function.
QVariant callMerge(QObject *merge, const char *method, const QVariant &argument = QVariant());
// A map handed over from QML, as plain variants.
QVariantMap mapOf(const QVariant &value);
// The merge's record of the server, as plain variants.
QVariantMap serverOf(QObject *merge);

// Station B changes the field at `path` of the record alone, away from `value` (its value in
// the merge's record), and makes it reach the editor where no publication does (a read of the
// device asked anew); false where it was refused.
using Change = std::function<bool(const QString &path, const QVariant &value)>;

// For each field of the merge's record of the server but those edited here and `skipped`
// (fields that cannot take another valid value): station B changes it alone; the change
// reaches the merge, and the field shows it (the merge counts no field as edited here that was
// not), and the edit here stays in the record to save through each change. Every field has a
// label for a notice of a clash. The faults found, one a line: empty when there are none. `changed` collects the paths that B changed, with B's values.
QStringList takeEachField(GuiSite &site, QObject *merge, const Change &change,
                          const QStringList &skipped = {}, QVariantMap *changed = nullptr);

} // namespace EachField
