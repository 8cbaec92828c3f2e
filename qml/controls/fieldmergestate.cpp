#include "fieldmergestate.h"

#include "models/fieldmerge.h"

#include <QQmlInfo>

FieldMergeState::FieldMergeState(QObject *parent)
    : QObject(parent)
{
}

const QStringList &FieldMergeState::editors()
{
    static const QStringList names{
            // The plan's forms.
            QStringLiteral("zone name"),
            QStringLiteral("zone presentation"),
            QStringLiteral("button form"),
            QStringLiteral("indicator form"),
            QStringLiteral("picture form"),
            // Devices and gateways.
            QStringLiteral("device form"),
            QStringLiteral("gateway form"),
            // The blueprint editor and the 3D scene.
            QStringLiteral("blueprint"),
            QStringLiteral("3D item"),
            QStringLiteral("camera point"),
            // The server's settings.
            QStringLiteral("Modbus map"),
            QStringLiteral("BACnet settings"),
            QStringLiteral("PWM table"),
            QStringLiteral("account form"),
            QStringLiteral("backup settings"),
            QStringLiteral("MRF gateway"),
            QStringLiteral("LoRa gateway"),
            QStringLiteral("RS485 gateway"),
            QStringLiteral("network settings"),
            QStringLiteral("time and date"),
    };
    return names;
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
    if (!editors().contains(m_editor))
        qmlWarning(this) << "the editor \"" << m_editor
                         << "\" is not on the list of editors (FieldMergeState::editors)";
}

void FieldMergeState::begin(const QVariantMap &server, const QVariantMap &shown)
{
    m_server = server;
    m_began = shown;
    setClashes({});
    if (!m_begun) {
        m_begun = true;
        emit begunChanged();
    }
    moved();
}

void FieldMergeState::end()
{
    m_server.clear();
    m_began.clear();
    m_taken.clear();
    setClashes({});
    if (m_begun) {
        m_begun = false;
        emit begunChanged();
    }
    moved();
}

QVariantMap FieldMergeState::take(const QVariantMap &latest, const QVariantMap &shown)
{
    if (!m_begun || FieldMerge::same(latest, m_server))
        return {};
    const FieldMerge::Outcome outcome = FieldMerge::merge(m_server, m_began, shown, latest);
    m_taken = outcome.merged;
    QVariantMap values;
    for (const QString &path : outcome.taken) {
        const QVariant value = FieldMerge::valueAt(latest, path);
        FieldMerge::setValueAt(values, path, value);
        FieldMerge::setValueAt(m_began, path, value);
    }
    // Changed here to what the server now holds: no edit any more.
    for (const QString &path : outcome.agreed)
        FieldMerge::setValueAt(m_began, path, FieldMerge::valueAt(latest, path));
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
    for (const QString &path : outcome.taken)
        FieldMerge::setValueAt(after, path, FieldMerge::valueAt(latest, path));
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
