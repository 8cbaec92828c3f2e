// The client's editors name themselves where they are made: every object that holds edits or
// sends a change of a stored record or a setting carries `EditorRegistry.editor: "<name>"`
// (import controls), or holds a FieldMerge, which names its editor by its own `editor`. The
// registry keeps, for the run, each name with the QML files whose objects took it, and the
// editors alive; the tests of the editors take their rows from these names (in the QML files)
// and check a run's editors against them. GUI thread.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class EditorRegistration;

class EditorRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An editor names itself through the attached EditorRegistry.editor.")
    QML_ATTACHED(EditorRegistration)

public:
    static EditorRegistration *qmlAttachedProperties(QObject *object);

    // `editor` is the editor of that name, made from the QML of `file`.
    static void add(QObject *editor, const QString &name, const QUrl &file);
    // Every name an editor took in this run, with the files of the editors that took it.
    static QMap<QString, QStringList> made();
    // The editors of that name alive now.
    static QList<QObject *> alive(const QString &name);

private:
    EditorRegistry() = default;
};

// The attached registration of one editor: its name, once set, is the editor's in the registry.
class EditorRegistration : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit EditorRegistration(QObject *editor);

    QString editor() const { return m_editor; }
    void setEditor(const QString &editor);

signals:
    void editorChanged();

private:
    QString m_editor;
};
