// The indicators on the plans that the logged-in user may see, for QML: the context
// property "indicatorsListModel". Each row merges three sources: the published indicator,
// the run-time overrides of its latest indicator state (opacity, text, colours, icon), and
// the current value of the device property a value indicator shows, with the unit its
// device type gives that property. A device the server no longer has shows no value, even
// while its last state stays in the cache. Rows follow the data cache's indicator list;
// states, devices and device values update rows in place, each announcing only the roles it
// touched. The edits only send requests. GUI thread.
#pragma once

#include "models/planitems.h"
#include "models/uidkeyabstractlistmodel.h"

#include "model/devicestate.h"
#include "model/indicator.h"

#include <QHash>
#include <QJSValue>
#include <QStringList>

#include <vector>

class UsersListModel;

class IndicatorsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        PartUidRole,
        IndicatorTypeRole,
        VisibleRole,
        OpacityRole,
        DefaultOpacityRole,
        LabelRole,
        TextRole,
        IconRole,
        XRole,
        YRole,
        WidthRole,
        HeightRole,
        TextColorRole,
        IconColorRole,
        ValueDeviceRole,
        ValuePropertyRole,
        SortRole,
        HorizontalAlignmentRole,
    };
    Q_ENUM(Roles)

    // Indicator types: a text shows its label, a value its device property.
    static constexpr uint32_t TextType = 0;
    static constexpr uint32_t ValueType = 1;

    struct Item
    {
        Model::Indicator indicator;
        Model::IndicatorState state; // only the uid while none is published
        QVariant value; // of the shown device property; empty when unknown or the device is gone
        QString unit; // of the shown device property, from its type; empty when it has none
    };

    // Both must outlive the model.
    IndicatorsListModel(AbstractBackendCommunicator *communicator, UsersListModel *usersModel,
                        QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The state's text, else a value indicator's device value (a map or list as compact
    // JSON) followed by its unit, else the label.
    static QString displayedText(const Item &row);
    // The unit a device type's state field names at the end of its description, after the
    // last ", " ("Температура, °C" gives "°C"); empty when it names none.
    static QString unitOf(const QString &description);
    // The value of one property of one device in the table; empty when either is missing.
    static QVariant displayedValue(const QHash<QUuid, Model::DeviceState> &states,
                                   const QUuid &device, const QString &property);

public slots:
    void onIndicatorsUpdated(const std::vector<Model::Indicator> &updated);
    void onIndicatorStatesUpdated(const std::vector<Model::IndicatorState> &updated);
    void onDeviceStatesUpdated(const QHash<QUuid, Model::DeviceState> &all,
                               const std::vector<Model::DeviceState> &states);
    // The cache's devices or device types changed: which devices exist and the units of
    // their fields.
    void onDevicesUpdated();

public:
    // value: {partUid, width, height, textColor, iconColor, horizontalAlignment[, x, y]}; a
    // missing size or colour takes the indicator's default. Without both "x" and "y" it goes
    // to the right of the part's indicators, bottom-aligned, or below them when it would pass
    // the plan's width. The callback gets the new uid once its row exists.
    Q_INVOKABLE void addIndicator(const QJSValue &value, const QJSValue &callback);
    // value: {uid, and the fields to change by role name}; "valueDevice" and
    // "valueProperty" together set the shown property, or clear it when either is empty. A
    // function `answer` hears the server's answer: the refusal's text, empty once it took
    // the change (SaveAnswer::toScript). True when the change went, and so will be answered.
    Q_INVOKABLE bool changeIndicator(const QJSValue &value, const QJSValue &answer = QJSValue());
    Q_INVOKABLE void moveIndicatorsByOffset(const QStringList &uids, double offsetX,
                                            double offsetY);
    Q_INVOKABLE void removeIndicators(const QStringList &uids);

private:
    void onUsersChanged();
    const Item *findRow(const QUuid &uid) const;
    // The row's value and unit as the cache and the known devices give them now.
    void fillValue(Item &row, const QHash<QUuid, Model::DeviceState> &states) const;

    AbstractBackendCommunicator *m_communicator;
    UsersListModel *m_usersModel;
    std::vector<Item> m_rows;
    QHash<QUuid, Model::IndicatorState> m_states;
    // The devices the server has, each with the units of its type's state fields by name.
    QHash<QUuid, QHash<QString, QString>> m_devices;
    PlanItems::AccessFilter m_access;
};
