// The plan parts (sheets of the site plan) that the logged-in user may see, for QML
// (context property "shopPartsListModel"): the parts the server last published, filtered
// through the current user's whitelist and merged into the rows by uid. The rows are
// filtered again from the data cache whenever the current user's whitelist differs from the
// one they were filtered with, so that a whitelist lifted or narrowed shows at once. Edits
// are only sent: the rows change with the server's next publication. GUI thread.
#pragma once

#include "model/shoppart.h"
#include "models/uidkeyabstractlistmodel.h"

#include <QJSValue>
#include <QStringList>

#include <optional>
#include <vector>

class UsersListModel;

class ShopPartsListModel : public UidKeyAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        UidRole = Qt::UserRole + 1,
        NameRole,
        SortRole,
    };
    Q_ENUM(Roles)

    // Both must outlive the model.
    ShopPartsListModel(AbstractBackendCommunicator *communicator, UsersListModel *usersModel,
                       QObject *parent = nullptr);
    ~ShopPartsListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<Model::ShopPart> &parts() const { return m_parts; }

public slots:
    void onPartsReceived(const std::vector<Model::ShopPart> &parts);

public:
    // Sends one new part with the default name; a function `callback` receives the array
    // of uid texts the server reports once it has added it.
    Q_INVOKABLE void addShopPart(QJSValue callback);
    // Sends one part per text (a text that is no uid gives the null uid), also none.
    Q_INVOKABLE void removeShopParts(const QStringList &uids);
    // Sends the row's part under the new name; nothing when no row has the uid (any form). A
    // function `answer` hears the server's answer: the refusal's text, empty once it took
    // the change (SaveAnswer::toScript). True when the change went, and so will be answered.
    Q_INVOKABLE bool changeShopPartName(const QString &uid, const QString &name,
                                        const QJSValue &answer = QJSValue());

private:
    void onUsersChanged();

    AbstractBackendCommunicator *m_communicator = nullptr;
    std::vector<Model::ShopPart> m_parts;
    UsersListModel *m_usersModel = nullptr;
    // The whitelist the rows were last filtered with.
    std::optional<QSet<QUuid>> m_appliedWhitelist;
};
