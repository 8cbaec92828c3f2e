// The live controls that the running blueprint instances (active actions) offer for the
// selected zones, for QML: the creatable type "ZonePropertyControlsModel" of
// "ZonePropertyControlsModel" 1.0. Controls come from the blueprints' "property_control/…"
// nodes and from older blueprints' properties with a manual-control kind; equal controls
// of several actions make one row that writes to all of them. Rows are removed, refreshed
// and appended one at a time, never reset, so a slider being dragged keeps its delegate.
// GUI thread.
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <vector>

class AbstractBackendCommunicator;

class ZonePropertyControlsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList selectedZones READ selectedZones WRITE setSelectedZones NOTIFY
                       selectedZonesChanged FINAL)
    Q_PROPERTY(bool manual READ manual WRITE setManual NOTIFY manualChanged FINAL)

public:
    enum Control {
        ControlButtons = 0,
        ControlSwitch = 1,
        ControlSlider = 2,
        ControlMenu = 3,
    };
    Q_ENUM(Control)

    enum Roles {
        DescriptionRole = Qt::UserRole + 1,
        ValueRole,
        ControlRole,
        MinRole,
        MaxRole,
        StepRole,
        EnumRole,
    };
    Q_ENUM(Roles)

    // One action property a row writes.
    struct Target
    {
        QUuid actionUid;
        QUuid blueprintUid;
        QString propertyKey;
    };

    struct Item
    {
        Control control = ControlButtons;
        std::vector<Target> targets;
        QString description;
        QVariant value;
        double min = 0;
        double max = 0;
        double step = 0;
        QStringList enumItems;

        // Same widget, range, texts and description; value and targets do not count.
        bool sameControl(const Item &other) const;
    };

    struct ActionControls
    {
        QUuid uid;
        QUuid blueprintUid;
        bool manual = false;
        QSet<QUuid> zones;
        std::vector<Item> controls;
    };

    // At most this many value texts per control.
    static constexpr int MaxTexts = 1000;

    // The communicator is the client's (ClientContext); without one the model stays empty.
    explicit ZonePropertyControlsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList selectedZones() const { return m_selectedZones; }
    void setSelectedZones(const QStringList &zones);
    bool manual() const { return m_manual; }
    void setManual(bool manual);

    // Writes value into every action the row stands for, in one request carrying the
    // current selection and mode. The row follows the server's next publication.
    Q_INVOKABLE void setPropertyValue(int index, const QVariant &value);

    static void registerQmlType();

signals:
    void selectedZonesChanged();
    void manualChanged();

private slots:
    void onActiveActionUpdated(const std::vector<Model::ActiveAction> &actions);
    void onActiveActionsUpdatedCompat(const std::vector<Model::ActionBlueprint> &blueprints,
                                      const std::vector<Model::ActiveAction> &actions);

private:
    void updateRows();

    AbstractBackendCommunicator *m_communicator = nullptr;
    std::vector<Item> m_rows;
    std::vector<ActionControls> m_actionControls;
    QStringList m_selectedZones;
    bool m_manual = false;
};
