// The buttons on the plans that the logged-in user may see, for QML: the context property
// "buttonsListModel". Each row is a published button with its plan part's uid and name, a
// sort key that lists the buttons part by part, and its live state (on or off, shown or
// hidden) from the data cache. Rows follow the communicator's button and part lists; the
// states update rows in place. The edits only send requests. GUI thread.
#pragma once

#include "models/planitems.h"
#include "models/uidkeyabstractlistmodel.h"

#include "model/button.h"
#include "model/shoppart.h"

#include <QHash>
#include <QJSValue>
#include <QSet>
#include <QStringList>

#include <vector>

class UsersListModel;

class ButtonsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        ToggleRole,
        AffectedZonesNamesRole,
        XRole,
        YRole,
        HeightRole,
        WidthRole,
        StateRole,
        OnColorRole,
        OffColorRole,
        ActionsRole,
        PartUidRole,
        PartNameRole,
        SortRole,
        VisibleRole,
        DefaultVisibleRole,
    };
    Q_ENUM(Roles)

    struct ButtonItem
    {
        Model::Button button;
        Model::ButtonState state; // only the uid while none is published
        QStringList affectedZonesNames; // nothing fills it yet
        QVariant actions; // the blueprints as QML reads them
        QString partUid; // of the part found, braced; the null uid's for an unknown part
        QString partName;
    };

    // Part names are padded to this width in the sort key.
    static constexpr qsizetype SortPartWidth = 16;

    // Both must outlive the model.
    ButtonsListModel(AbstractBackendCommunicator *communicator, UsersListModel *usersModel,
                     QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "part name padded with # to 16:part uid:button name".
    static QString sortKey(const ButtonItem &row);

public slots:
    void onButtonsReceived(const std::vector<Model::Button> &buttons);
    void onPartsReceived(const std::vector<Model::ShopPart> &parts);
    void onButtonStatesChanged(const QHash<QUuid, Model::ButtonState> &states);

public:
    // value: {partUid, width, height, onColor, offColor[, x, y]}; a missing size or colour
    // takes the button's default. Without both "x" and "y" the button goes to the right of
    // the part's buttons, bottom-aligned, or below them when it would pass the plan's
    // width. The callback gets the new uid once its row exists.
    Q_INVOKABLE void addButton(const QJSValue &value, const QJSValue &callback);
    Q_INVOKABLE void changeButtonGeometry(const QString &uid, double x, double y, double width,
                                          double height);
    Q_INVOKABLE void moveButtonsByOffset(const QStringList &uids, double offsetX,
                                         double offsetY);
    // value: {uid, name, toggle, onColor, offColor, defaultVisible, actions}. A function
    // `answer` hears the server's answer: the refusal's text, empty once it took the change
    // (SaveAnswer::toScript). True when the change went, and so will be answered.
    Q_INVOKABLE bool changeButton(const QJSValue &value, const QJSValue &answer = QJSValue());
    // Sends the press; when it can change no device, also says so through pressChangedNothing.
    Q_INVOKABLE void setButtonState(const QUuid &uid, int state);
    Q_INVOKABLE void removeButtons(const QStringList &uids);

    // What the operator reads when pressing the button (state 1) can change no device: a
    // button runs its actions in manual mode, and a device takes the values of such a run
    // only while it is in manual mode itself. So it is said when every zone of the button's
    // actions is in automatic mode (none of its devices in manual mode) and none of its
    // actions, nested ones included, writes past that rule (sets a mode, or writes a display
    // state, a button or the journal). Empty when the press may change something,
    // and for a release.
    QString pressWithoutEffect(const Model::Button &button, int state) const;

signals:
    void pressChangedNothing(const QString &text);

private:
    // Whether the blueprint, or one it runs, has a node whose writes do not wait for the
    // devices' manual mode: one that sets the mode, or writes a zone's or an indicator's
    // display state, a button or the journal; an unknown blueprint may do anything.
    bool mayActBeyondZoneDevices(const QUuid &blueprint, QSet<QUuid> &seen) const;
    void onUsersChanged();
    const ButtonItem *findRow(const QUuid &uid) const;

    AbstractBackendCommunicator *m_communicator;
    UsersListModel *m_usersModel;
    std::vector<ButtonItem> m_rows;
    QHash<QUuid, Model::ShopPart> m_parts;
    PlanItems::AccessFilter m_access;
};
