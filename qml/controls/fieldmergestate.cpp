#include "fieldmergestate.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/clientcontext.h"
#include "editorregistry.h"
#include "models/fieldmerge.h"

#include <QJSValue>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QUrl>

FieldMergeState::FieldMergeState(QObject *parent)
    : QObject(parent)
{
    m_communicator = ClientContext::communicator();
    if (!m_communicator)
        return;
    m_connected = connectedNow();
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this, [this] {
        const bool connected = connectedNow();
        if (connected == m_connected)
            return;
        const bool wasGone = gone();
        m_connected = connected;
        emit connectedChanged();
        if (gone() != wasGone)
            emit goneChanged();
    });
}

bool FieldMergeState::connectedNow() const
{
    // Read from the communicator itself: the lists empty on the same change of its status,
    // and may be heard of before this object hears of the change.
    return !m_communicator || m_communicator->status() == AbstractBackendCommunicator::Connected;
}

void FieldMergeState::setEditor(const QString &editor)
{
    if (m_editor == editor)
        return;
    m_editor = editor;
    emit editorChanged();
}

void FieldMergeState::componentComplete()
{
    if (m_editor.isEmpty()) {
        qmlWarning(this) << "a merge that names no editor";
        return;
    }
    // The editor is the object that holds the merge, made from the same file.
    QObject *editor = parent() ? parent() : this;
    const QQmlContext *context = qmlContext(this);
    EditorRegistry::add(editor, m_editor, context ? context->baseUrl() : QUrl());
}

void FieldMergeState::begin(const QVariantMap &server, const QVariantMap &shown)
{
    m_server = server;
    m_began = shown;
    m_offline.reset();
    setClashes({});
    if (!m_begun) {
        m_begun = true;
        emit begunChanged();
    }
    moved();
}

void FieldMergeState::end()
{
    setHeld(true, std::nullopt);
    m_server.clear();
    m_began.clear();
    m_taken.clear();
    m_offline.reset();
    setClashes({});
    if (m_begun) {
        m_begun = false;
        emit begunChanged();
    }
    moved();
}

namespace {

// A branch the server no longer holds (a blueprint's node removed elsewhere) leaves the
// fields as they began as a whole: the emptied maps above its leaves would otherwise stand
// for it, and the editor, whose fields no longer hold it, would count as edited for good.
void dropEmptiedBranch(QVariantMap &began, const QVariantMap &latest, const QString &path)
{
    QString branch = path;
    for (qsizetype dot = branch.lastIndexOf(u'.'); dot > 0; dot = branch.lastIndexOf(u'.')) {
        branch.truncate(dot);
        if (FieldMerge::valueAt(latest, branch).isValid())
            return;
        const QVariant held = FieldMerge::valueAt(began, branch);
        if (held.metaType().id() != QMetaType::QVariantMap || !held.toMap().isEmpty())
            return;
        FieldMerge::setValueAt(began, branch, QVariant());
    }
}

} // namespace

QVariantMap FieldMergeState::take(const QVariantMap &latest, const QVariantMap &shown)
{
    if (!m_begun)
        return {};
    // What the lists hold while the connection is down (nothing, or a default record) is no
    // change of the server's; nor is it while the next connection has not filled them again.
    if (!connectedNow()) {
        m_offline = latest;
        return {};
    }
    if (m_offline) {
        if (FieldMerge::same(latest, *m_offline))
            return {};
        m_offline.reset();
    }
    if (FieldMerge::same(latest, m_server))
        return {};
    const FieldMerge::Outcome outcome = FieldMerge::merge(m_server, m_began, shown, latest);
    m_taken = outcome.merged;
    QVariantMap values;
    for (const QString &path : outcome.taken) {
        const QVariant value = FieldMerge::valueAt(latest, path);
        FieldMerge::setValueAt(values, path, value);
        FieldMerge::setValueAt(m_began, path, value);
        if (!value.isValid())
            dropEmptiedBranch(m_began, latest, path);
    }
    // Changed here to what the server now holds: no edit any more.
    for (const QString &path : outcome.agreed) {
        const QVariant value = FieldMerge::valueAt(latest, path);
        FieldMerge::setValueAt(m_began, path, value);
        if (!value.isValid())
            dropEmptiedBranch(m_began, latest, path);
    }
    m_server = latest;
    QStringList clashes = m_clashes;
    for (const QString &path : outcome.clashes) {
        if (!clashes.contains(path))
            clashes.append(path);
    }
    clashes.removeIf([&outcome](const QString &path) {
        return outcome.taken.contains(path) || outcome.agreed.contains(path);
    });
    setClashes(clashes);
    moved();
    // The fields as the editor is to show them once it has taken the values in.
    QVariantMap after = shown;
    for (const QString &path : outcome.taken) {
        const QVariant value = FieldMerge::valueAt(latest, path);
        FieldMerge::setValueAt(after, path, value);
        if (!value.isValid())
            dropEmptiedBranch(after, latest, path);
    }
    if (!outcome.clashes.isEmpty())
        emit changedElsewhere(outcome.clashes);
    else if (!outcome.taken.isEmpty() && edited(after))
        emit changedElsewhere({});
    return values;
}

void FieldMergeState::settle(const QVariantMap &values)
{
    if (!m_begun || values.isEmpty())
        return;
    QStringList clashes = m_clashes;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        FieldMerge::setValueAt(m_server, it.key(), it.value());
        FieldMerge::setValueAt(m_began, it.key(), it.value());
        const QString under = it.key() + u'.';
        clashes.removeIf([&it, &under](const QString &path) {
            return path == it.key() || path.startsWith(under);
        });
    }
    setClashes(clashes);
    moved();
}

void FieldMergeState::keepClashes(const QStringList &paths)
{
    if (!m_begun)
        return;
    QStringList clashes = m_clashes;
    for (const QString &path : paths) {
        if (!path.isEmpty() && !clashes.contains(path))
            clashes.append(path);
    }
    setClashes(clashes);
}

QVariantMap FieldMergeState::edits(const QVariantMap &shown) const
{
    return FieldMerge::edits(m_began, shown);
}

bool FieldMergeState::edited(const QVariantMap &shown) const
{
    return !FieldMerge::same(m_began, shown);
}

QVariantMap FieldMergeState::merged(const QVariantMap &latest, const QVariantMap &shown) const
{
    return FieldMerge::merge(m_server, m_began, shown, latest).merged;
}

QStringList FieldMergeState::clashesIn(const QVariantMap &shown, const QVariantMap &latest) const
{
    QStringList still;
    for (const QString &path : m_clashes) {
        if (!FieldMerge::same(FieldMerge::valueAt(shown, path), FieldMerge::valueAt(m_began, path)))
            still.append(path);
    }
    if (latest.isEmpty())
        return still;
    for (const QString &path : FieldMerge::merge(m_server, m_began, shown, latest).clashes) {
        if (!still.contains(path))
            still.append(path);
    }
    return still;
}

bool FieldMergeState::gone() const
{
    return m_connected && !m_present && m_held.has_value();
}

void FieldMergeState::hold(const QVariant &server)
{
    // A record of the editor's own making comes as a script value.
    const QVariant value = server.metaType() == QMetaType::fromType<QJSValue>()
            ? server.value<QJSValue>().toVariant()
            : server;
    if (value.metaType().id() == QMetaType::QVariantMap)
        setHeld(true, value.toMap());
    else
        setHeld(false, m_held);
}

void FieldMergeState::forget()
{
    setHeld(true, std::nullopt);
}

QVariantMap FieldMergeState::heldRecord() const
{
    if (m_held && (m_present || m_connected))
        return *m_held;
    return {};
}

void FieldMergeState::setHeld(bool present, const std::optional<QVariantMap> &held)
{
    const bool wasGone = gone();
    m_present = present;
    m_held = held;
    if (gone() != wasGone)
        emit goneChanged();
}

void FieldMergeState::moved()
{
    ++m_revision;
    emit revisionChanged();
}

void FieldMergeState::setClashes(const QStringList &clashes)
{
    if (clashes == m_clashes)
        return;
    m_clashes = clashes;
    emit clashesChanged();
}
