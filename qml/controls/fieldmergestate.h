// The state behind an editor's FieldMerge: for one record, the server's values as last taken
// in, the values the editor's fields began with (or last took from the server), and the
// fields that another station changed while they were edited here. The editor hands in its
// fields as a map (see models/fieldmerge.h for how maps merge); FieldMerge.qml is the type
// editors use. GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AbstractBackendCommunicator;

class FieldMergeState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // Which editor of the client this is: every FieldMerge names one, which registers the
    // object that holds the merge as that editor (EditorRegistry).
    Q_PROPERTY(QString editor READ editor WRITE setEditor NOTIFY editorChanged REQUIRED)

    // Whether `begin` was called since the last `end`.
    Q_PROPERTY(bool begun READ begun NOTIFY begunChanged)
    // The fields that another station changed while they were edited here, as the last
    // server record taken in left them; `clashesIn` tells which of them are edited still.
    Q_PROPERTY(QStringList clashes READ clashes NOTIFY clashesChanged)
    // Counts the changes of what the fields began with (begin, end, take, settle): a binding
    // on `edited` reads it, since the fields alone do not tell when their beginning moved.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // Whether the server's records are readings: not while the client's communicator is not
    // connected, when the lists it empties tell nothing of the server. Without a communicator
    // (a form tested alone) the records handed in are the server's.
    Q_PROPERTY(bool connected READ connected NOTIFY connectedChanged)
    // The record was on the server and the connected server's list holds it no more: another
    // station removed it. An emptied list while not connected is no reading, and a record
    // never held (a uid the client does not know) is not gone.
    Q_PROPERTY(bool gone READ gone NOTIFY goneChanged)

public:
    explicit FieldMergeState(QObject *parent = nullptr);

    QString editor() const { return m_editor; }
    void setEditor(const QString &editor);

    void classBegin() override {}
    void componentComplete() override;

    bool begun() const { return m_begun; }
    QStringList clashes() const { return m_clashes; }
    int revision() const { return m_revision; }
    bool connected() const { return m_connected; }
    bool gone() const;

    // The editor shows `shown`, filled from the server's `server`.
    Q_INVOKABLE void begin(const QVariantMap &server, const QVariantMap &shown);
    Q_INVOKABLE void end();
    // The server now holds `latest`: the fields left as they were here that the editor is to
    // show anew, with the server's values, nested as in the record. A field edited here and
    // changed differently on the server is a clash; `changedElsewhere` tells of them, or of
    // the fields taken in while the editor holds edits. A record handed in while not
    // connected is no reading, nor is that record again once connected: nothing is taken.
    Q_INVOKABLE QVariantMap take(const QVariantMap &latest, const QVariantMap &shown);
    // The whole record as the last `take` merged it: the server's values for the fields taken
    // in (or removed there), the edits for the others; what the fields show once the editor has
    // taken the values in.
    Q_INVOKABLE QVariantMap takenRecord() const { return m_taken; }
    // The server kept what a save of this editor sent: `values` maps paths (as in `clashes`)
    // to the values sent, in the form of the fields. They count as the server's and as what
    // the fields began with, no clash stands on them any more, and the server's next record
    // shows them anew in its own form (a number written otherwise) without any question.
    Q_INVOKABLE void settle(const QVariantMap &values);
    // Another station's change of the fields at these paths was named by an editor of a part of
    // the record (a field's dialog, which merges on its own), whose edit the fields then took
    // in: they count as clashes from now on, so that a save writing the edit over that change
    // says so as for a clash of the fields' own. Nothing before `begin`.
    Q_INVOKABLE void keepClashes(const QStringList &paths);
    // What the operator changed: the fields of `shown` that differ from what they began with.
    Q_INVOKABLE QVariantMap edits(const QVariantMap &shown) const;
    Q_INVOKABLE bool edited(const QVariantMap &shown) const;
    // The record to save: the edited fields of `shown`, and the server's `latest` for every
    // other field.
    Q_INVOKABLE QVariantMap merged(const QVariantMap &latest, const QVariantMap &shown) const;
    // What `begin` and `take` hold: the server's record as last taken in, and the fields as
    // they began; with them another merge goes on where this one's editor is gone.
    Q_INVOKABLE QVariantMap serverRecord() const { return m_server; }
    Q_INVOKABLE QVariantMap beganRecord() const { return m_began; }
    // The fields a save of `shown` writes over another station's change: the clashes whose
    // fields `shown` still holds edited, and those where `latest` differs from what was last
    // taken in (none when `latest` is what was).
    Q_INVOKABLE QStringList clashesIn(const QVariantMap &shown,
                                      const QVariantMap &latest = {}) const;
    // The server's record as the editor reads it now: a map while the server holds it, null
    // (or undefined) while its list holds no such row. The last map is held on for the record
    // a station removed; `forget` lets go of it, for an editor opened anew.
    Q_INVOKABLE void hold(const QVariant &server);
    Q_INVOKABLE void forget();
    // What stands for a record the server holds no row of: while connected the record as it
    // was last held (its removal is no change of its fields), otherwise the emptied record.
    Q_INVOKABLE QVariantMap heldRecord() const;

signals:
    void editorChanged();
    void begunChanged();
    void clashesChanged();
    // Another station saved the record while it was edited here; `clashes` are the fields it
    // changed that are edited here too (none: what it changed was taken in beside the edits).
    void changedElsewhere(const QStringList &clashes);
    void revisionChanged();
    void connectedChanged();
    void goneChanged();

private:
    void setClashes(const QStringList &clashes);
    bool connectedNow() const;
    void moved();
    void setHeld(bool present, const std::optional<QVariantMap> &held);

    QString m_editor;
    bool m_begun = false;
    QVariantMap m_server;
    QVariantMap m_began;
    QVariantMap m_taken;
    QStringList m_clashes;
    int m_revision = 0;
    QPointer<AbstractBackendCommunicator> m_communicator;
    bool m_connected = true;
    // The record the lists held while the connection was down, until the server's next one.
    std::optional<QVariantMap> m_offline;
    bool m_present = true;
    std::optional<QVariantMap> m_held;
};
