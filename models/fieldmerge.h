// How an editor's copy of a stored record and another station's save of the same record come
// together, field by field: a field the operator changed here keeps the change, any other
// takes what the server holds now, and a field that both changed to different values is a
// clash, which the editor names. A record is a map of fields; a field whose value is a map
// is merged key by key (a device's parameters, a list of entries keyed by what tells them
// apart), any other value as a whole. A missing or null value is a field that is not there:
// an entry added or removed on one side. Plain functions over values, any thread.
#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace FieldMerge {

struct Outcome
{
    // The record to show and to save.
    QVariantMap merged;
    // The fields (paths of keys joined by ".") that the server changed and the editor had
    // left as they were: the merge took the server's values for them.
    QStringList taken;
    // The fields changed here and, differently, on the server: the merge kept this
    // station's values.
    QStringList clashes;
    // The fields changed here to what the server now holds as well.
    QStringList agreed;
};

// Whether two values are the same field value: numbers by value whatever their types, maps
// and lists element by element, and a missing value the same as a null one.
bool same(const QVariant &a, const QVariant &b);

// `server` is what the server held when the edit began, `began` what the editor showed
// then (the same record as a rule; it may differ where the editor shows a default for a
// field the server does not hold), `shown` what it shows now, `latest` what the server holds
// now. A field counts as edited here where `shown` differs from `began`, as changed by the
// server where `latest` differs from `server`.
Outcome merge(const QVariantMap &server, const QVariantMap &began, const QVariantMap &shown,
              const QVariantMap &latest);
// The same where the editor began from the server's record as it was.
Outcome merge(const QVariantMap &base, const QVariantMap &shown, const QVariantMap &latest);

// The fields of `shown` that differ from `began`, nested as in the record; a field removed
// here is not among them.
QVariantMap edits(const QVariantMap &began, const QVariantMap &shown);

// The clashes a working copy keeps over the server's readings, one after another: a clash
// stands while the copy holds its field otherwise than the server.
class StandingClashes
{
public:
    // `merge` of the copy with the server's `latest`; the clashes of this merge are in the
    // outcome, those that stand (of this merge or an earlier one) in `paths`.
    Outcome merge(const QVariantMap &base, const QVariantMap &copy, const QVariantMap &latest);
    const QStringList &paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }
    void clear() { m_paths.clear(); }

private:
    QStringList m_paths;
};

// The value at a path of `merge`'s lists in a record; a missing value when there is none.
QVariant valueAt(const QVariantMap &record, const QString &path);
// `record` with the value at the path set (a missing value removes it), making the maps on
// the way.
void setValueAt(QVariantMap &record, const QString &path, const QVariant &value);

} // namespace FieldMerge
