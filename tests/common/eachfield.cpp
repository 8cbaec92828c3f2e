/*
 * Checks that an editor with an unsaved edit takes in another station's changes one field at a
 * time, without losing that edit. Records are handled as dotted paths to their leaves, and the
 * editor's merge object is reached only through its "server" property and its invokable methods.
 * For each untouched field the caller's callback makes the change, the code waits for the server's
 * value to move, then compares the merge's edits and its record to save with it. Failures are
 * gathered as texts, so an empty list means that all held.
 */
#include "eachfield.h"

#include "models/fieldmerge.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QMetaObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace EachField {

namespace {

// Only a non-empty map is descended into; an empty map or a list counts as a leaf itself. So {"a":
// {"b": 1, "c": {}}, "d": [1, 2]} gives "a.b", "a.c" and "d".
void leavesInto(QStringList &paths, const QVariantMap &record, const QString &prefix)
{
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const QString path = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().typeId() == QMetaType::QVariantMap && !it.value().toMap().isEmpty())
            leavesInto(paths, it.value().toMap(), path);
        else
            paths.append(path);
    }
}

// A value from QML's JavaScript can arrive wrapped in a QJSValue; it is unwrapped so that the type
// checks and path lookups see an ordinary map or list.
QVariant plain(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

QString compact(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

} // namespace

QStringList leaves(const QVariantMap &record)
{
    QStringList paths;
    leavesInto(paths, record, QString());
    return paths;
}

// Walks the leaves of both records, so a field found in only one of them is compared too.
QStringList changedLeaves(const QVariantMap &before, const QVariantMap &after)
{
    QStringList paths = leaves(before);
    for (const QString &path : leaves(after)) {
        if (!paths.contains(path))
            paths.append(path);
    }
    const auto isMap = [](const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; };
    QStringList changed;
    for (const QString &path : std::as_const(paths)) {
        const QVariant was = FieldMerge::valueAt(before, path);
        const QVariant is = FieldMerge::valueAt(after, path);
        // A path can be a leaf on one side and a branch on the other. When "a" goes from {} to
        // {"b": 1}, "a" is skipped here and only "a.b" is reported. An empty map that appears or
        // vanishes is therefore no change.
        if ((isMap(was) || !was.isValid()) && (isMap(is) || !is.isValid()))
            continue;
        if (!FieldMerge::same(was, is))
            changed << path;
    }
    return changed;
}

// An invalid argument, as a default QVariant is, means a call without arguments. A call that
// cannot be made logs a warning and gives an invalid value, which mapOf() turns into an empty map.
QVariant callMerge(QObject *merge, const char *method, const QVariant &argument)
{
    QVariant result;
    const bool called = argument.isValid()
            ? QMetaObject::invokeMethod(merge, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument))
            : QMetaObject::invokeMethod(merge, method, Q_RETURN_ARG(QVariant, result));
    if (!called)
        qWarning("the editor's merge has no %s()", method);
    return plain(result);
}

QVariantMap mapOf(const QVariant &value)
{
    return plain(value).toMap();
}

QVariantMap serverOf(QObject *merge)
{
    return mapOf(merge->property("server"));
}

// The edit must already be made in the editor when this is called. With fields name, x and y and
// an edit of name, name only has its label checked, while x and y are each changed through the
// callback.
QStringList takeEachField(GuiSite &site, QObject *merge, const Change &change, const QStringList &skipped,
                          QVariantMap *changed)
{
    if (!merge)
        return {u"the editor has no merge"_s};
    // Taken once, before any change: it decides which fields are left alone and is what the edit
    // is held against after each change.
    const QVariantMap edited = mapOf(callMerge(merge, "changes"));
    QStringList failures;
    if (edited.isEmpty())
        failures << u"the edit here is not among the editor's fields"_s;
    const QStringList paths = leaves(serverOf(merge));
    if (paths.size() < 2)
        failures << u"the merge's record holds %1 field(s)"_s.arg(paths.size());
    for (const QString &path : paths) {
        if (callMerge(merge, "labelsOf", QStringList{path}).toString().isEmpty())
            failures << path + u": a clash would go unnamed"_s;
        // This follows the label check, so edited and skipped fields still need a label.
        if (FieldMerge::valueAt(edited, path).isValid() || skipped.contains(path))
            continue;
        const QVariant before = FieldMerge::valueAt(serverOf(merge), path);
        if (!change(path, before)) {
            failures << path + u": station B's change was refused"_s;
            continue;
        }
        // The property is read anew on each try while events are processed. A callback that stores
        // the value already there runs into the time limit and counts as a failure.
        if (!QTest::qWaitFor([&] { return !FieldMerge::same(FieldMerge::valueAt(serverOf(merge), path), before); },
                             GuiSite::WaitMs)
            || !site.waitForFrame()) {
            failures << path + u": station B's change did not reach the editor"_s;
            continue;
        }
        const QVariant taken = FieldMerge::valueAt(serverOf(merge), path);
        if (changed)
            changed->insert(path, taken);
        // The field shows the server's value: it does not count as edited here, and the
        // record the editor would save holds it.
        const QVariantMap now = mapOf(callMerge(merge, "changes"));
        const QVariantMap record = mapOf(callMerge(merge, "record"));
        if (FieldMerge::valueAt(now, path).isValid())
            failures << u"%1: not taken in, the editor's edits are %2"_s.arg(path, compact(now));
        else if (!FieldMerge::same(FieldMerge::valueAt(record, path), taken))
            failures << u"%1: the record to save holds %2, not station B's %3"_s.arg(
                    path, FieldMerge::valueAt(record, path).toString(), taken.toString());
        // The edit here stays through each change: the record to save holds it (as an edit, or
        // as the server's where a change of another field made the server hold it too).
        for (const QString &own : leaves(edited)) {
            if (!FieldMerge::same(FieldMerge::valueAt(record, own), FieldMerge::valueAt(edited, own)))
                failures << u"%1: B's change of %2 took the edit here, the edits are %3"_s.arg(own, path,
                                                                                            compact(now));
        }
    }
    return failures;
}

} // namespace EachField
