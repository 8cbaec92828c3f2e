// Steps of the two-station screen tests that go over every field of an editor's record: the
// editor's FieldMerge (objectName "fieldMerge") holds the record as the server answers it,
// and station B (the raw API client) changes each of its fields alone while this station
// keeps an edit of its own.
#pragma once

#include "guisite.h"
#include "models/fieldmerge.h"

#include <QJSValue>
#include <QJsonDocument>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace FieldWalk {

using namespace Qt::StringLiterals;

inline QVariantMap mapOf(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant().toMap()
                                                              : value.toMap();
}

// A function of the merge, its JavaScript answer as a plain variant.
inline QVariant callMerge(QObject *merge, const char *method, const QVariant &argument = QVariant())
{
    QVariant result;
    const bool called = argument.isValid()
            ? QMetaObject::invokeMethod(merge, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument))
            : QMetaObject::invokeMethod(merge, method, Q_RETURN_ARG(QVariant, result));
    if (!called)
        qWarning("the editor's merge has no %s()", method);
    return result.metaType() == QMetaType::fromType<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
}

inline void leavesInto(QStringList &paths, const QVariantMap &record, const QString &prefix)
{
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const QString path = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().typeId() == QMetaType::QVariantMap && !it.value().toMap().isEmpty())
            leavesInto(paths, it.value().toMap(), path);
        else
            paths.append(path);
    }
}

// The paths of a record's fields, as its merge joins them: a map's keys one by one, an empty
// map as a field of its own.
inline QStringList leaves(const QVariantMap &record)
{
    QStringList paths;
    leavesInto(paths, record, QString());
    return paths;
}

// The leaves of `after` that differ from `before`.
inline QStringList changedLeaves(const QVariantMap &before, const QVariantMap &after)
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
        // An empty map filled (or emptied): its entries are leaves of their own.
        if ((isMap(was) || !was.isValid()) && (isMap(is) || !is.isValid()))
            continue;
        if (!FieldMerge::same(was, is))
            changed << path;
    }
    return changed;
}

inline QString compact(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// Station B changes each field of the merge's record alone (`changeAlone(path, value)`, away
// from the value the merge holds, false where the server refused it) while the edit here
// stays: the change reaches the editor, whose field takes it in (no field counts as edited
// that was not), and every field has a label for a notice. The paths of `cannotChange` are
// left to the label check alone. The fields gone over go to `walked`; the answer is the
// list of faults, empty when there is none.
inline QStringList takesEachField(QObject *merge, GuiSite &site,
                                  const std::function<bool(const QString &path, const QVariant &value)> &changeAlone,
                                  const QStringList &cannotChange = {}, QStringList *walked = nullptr)
{
    if (!merge)
        return {u"the editor has no field merge"_s};
    const auto server = [merge] { return mapOf(merge->property("server")); };
    const QVariantMap edited = mapOf(callMerge(merge, "changes"));
    if (edited.isEmpty())
        return {u"the edit here is not among the editor's fields"_s};
    const QStringList paths = leaves(server());
    if (paths.size() < 2)
        return {u"the editor's record holds %1 field(s)"_s.arg(paths.size())};
    QStringList failures;
    for (const QString &path : paths) {
        const QString label = callMerge(merge, "labelsOf", QStringList{path}).toString();
        if (label.isEmpty())
            failures << path + u": a clash would go unnamed"_s;
        if (FieldMerge::valueAt(edited, path).isValid() || cannotChange.contains(path))
            continue;
        if (walked)
            walked->append(path);
        const QVariant before = FieldMerge::valueAt(server(), path);
        if (!changeAlone(path, before)) {
            failures << path + u": station B's change was refused"_s;
            continue;
        }
        if (!QTest::qWaitFor([&] { return !FieldMerge::same(FieldMerge::valueAt(server(), path), before); },
                             GuiSite::WaitMs)
            || !site.waitForFrame()) {
            failures << path + u": station B's change did not reach the editor"_s;
            continue;
        }
        // The field shows the server's value: it does not count as edited here.
        const QVariantMap now = mapOf(callMerge(merge, "changes"));
        if (FieldMerge::valueAt(now, path).isValid())
            failures << u"%1: not taken in, the editor's edits are %2"_s.arg(path, compact(now));
        // And the edit here stays what it was.
        for (const QString &own : leaves(edited)) {
            if (!FieldMerge::same(FieldMerge::valueAt(now, own), FieldMerge::valueAt(edited, own)))
                failures << u"%1: B's change of %2 took the edit here, the edits are %3"_s.arg(own, path,
                                                                                            compact(now));
        }
    }
    return failures;
}

} // namespace FieldWalk
