/*
 * Setting the attached `editor` property hands the attachee, the name and its QML context's base
 * URL to EditorRegistry::add. That fills one process-wide record, which made() and alive() read.
 * Its file lists only grow, while its editor entries are weak pointers that never keep an object
 * alive.
 */
#include "editorregistry.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>

#include <utility>
#include <vector>

namespace {

struct Made
{
    QMap<QString, QStringList> files;
    std::vector<std::pair<QString, QPointer<QObject>>> editors;
};

Made &registry()
{
    static Made made;
    return made;
}

} // namespace

EditorRegistration *EditorRegistry::qmlAttachedProperties(QObject *object)
{
    return new EditorRegistration(object);
}

void EditorRegistry::add(QObject *editor, const QString &name, const QUrl &file)
{
    Made &made = registry();
    QStringList &files = made.files[name];
    const QString path = file.toString();
    // Two editors named alike from one file leave one path here but two entries in `editors`.
    if (!files.contains(path))
        files.append(path);
    // Editors gone since are dropped as others come.
    std::erase_if(made.editors, [](const auto &entry) { return entry.second.isNull(); });
    made.editors.emplace_back(name, editor);
}

QMap<QString, QStringList> EditorRegistry::made()
{
    return registry().files;
}

QList<QObject *> EditorRegistry::alive(const QString &name)
{
    QList<QObject *> editors;
    for (const auto &[editorName, editor] : registry().editors) {
        // Dead entries are purged only in add(), so one may still be null here.
        if (editorName == name && editor)
            editors.append(editor.data());
    }
    return editors;
}

// Parenting to the attachee lets setEditor find it through parent(), and ends both together.
EditorRegistration::EditorRegistration(QObject *editor)
    : QObject(editor)
{
}

void EditorRegistration::setEditor(const QString &editor)
{
    if (editor == m_editor)
        return;
    m_editor = editor;
    emit editorChanged();
    if (editor.isEmpty()) {
        qmlWarning(parent()) << "an editor named by an empty text";
        return;
    }
    const QQmlContext *context = qmlContext(parent());
    // Without a context, the file is recorded as an empty path.
    EditorRegistry::add(parent(), editor, context ? context->baseUrl() : QUrl());
}
