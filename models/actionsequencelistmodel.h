// The action-instance editor's list (QML element "ActionSequenceListModel" 1.0): one row per
// blueprint instance of the sequence being edited, its parameters shown as the instance's
// blueprint exposes them. It works on copies in memory: QML writes `blueprints` and
// `actionSequence` and reads the edited sequence back from `actionSequence`; nothing goes to
// the server from here. GUI thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/propertymanualcontrol.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVariantList>

#include <vector>

class ActionSequenceListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(std::vector<Model::ActionBlueprint> blueprints READ blueprints WRITE setBlueprints
                       NOTIFY blueprintsChanged)
    Q_PROPERTY(QVariant actionSequence READ actionSequence WRITE setActionSequence NOTIFY
                       actionSequenceChanged)

public:
    enum Roles {
        BlueprintRole = Qt::UserRole + 1,
        ZonesRole,
        PropertiesRole,
        ValuesRole,
    };
    Q_ENUM(Roles)

    explicit ActionSequenceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    std::vector<Model::ActionBlueprint> blueprints() const;
    // Stored values stay as they are: the rows are reconciled on the next sequence written.
    void setBlueprints(const std::vector<Model::ActionBlueprint> &blueprints);
    QVariant actionSequence() const;
    // Drops values the row's blueprint no longer exposes and adds newly exposed ones with
    // their defaults; rows of unknown blueprints keep theirs.
    void setActionSequence(const QVariant &sequence);

    // The sequence as edited with, in place of a parameter's value, the text being typed into
    // its field and not yet confirmed: `typed` holds a map per row, by parameter name, of those
    // texts (a row without one may be left out). What the cards show, as the merge of the
    // editor holding them reads their edits; converted as setPropertyValue converts a value.
    Q_INVOKABLE QVariant typedSequence(const QVariantList &typed) const;
    // Whether that sequence differs from `sequence` as this model would hold it (its values
    // reconciled with the blueprints): the actions were edited here, or a text is typed.
    Q_INVOKABLE bool typedDiffersFrom(const QVariant &sequence, const QVariantList &typed) const;

    // Operations on a row; an index outside the rows does nothing.
    Q_INVOKABLE void setPropertyValue(int index, const QString &name, const QVariant &value);
    Q_INVOKABLE void setPropertyControl(int index, const QString &name,
                                        Model::PropertyManualControl::ControlType value);
    Q_INVOKABLE void add();
    Q_INVOKABLE void remove(int index);
    Q_INVOKABLE void setZones(int index, const QVariantList &zones);
    Q_INVOKABLE void setBlueprint(int index, const QString &uid);

    const std::vector<Model::ActionBlueprintInstance> &rows() const { return m_rows; }

    static void registerQmlType();

signals:
    void blueprintsChanged();
    void actionSequenceChanged();

private:
    bool isRow(int index) const { return index >= 0 && index < int(m_rows.size()); }
    // The rows with the blueprints' exposed properties, as setActionSequence holds them.
    std::vector<Model::ActionBlueprintInstance> reconciled(
            std::vector<Model::ActionBlueprintInstance> rows) const;
    std::vector<Model::ActionBlueprintInstance> typedRows(const QVariantList &typed) const;
    Model::ActionBlueprint blueprintOf(const QUuid &uid) const;
    QVariantList propertiesOf(const Model::ActionBlueprintInstance &row) const;
    QVariantList valuesOf(const Model::ActionBlueprintInstance &row) const;
    // What each row shows, role by role in shownRoles' order; the rows whose values differ
    // from `before` (the same rows, as they showed) are told of those roles.
    static QList<int> shownRoles();
    std::vector<QVariantList> shownRows() const;
    void announceChangedRows(const std::vector<QVariantList> &before);

    QHash<QUuid, Model::ActionBlueprint> m_blueprints;
    std::vector<Model::ActionBlueprintInstance> m_rows;
};
