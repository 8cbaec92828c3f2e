// The device types a server offers, one row per type description as the server renders it
// for the client's locale, for the add and edit screens. Keyed by the type's url; rows stand
// in ascending sortOrder, equal orders as published. A republication with the same urls in
// the same order changes rows in place, naming exactly the roles that changed; any other
// list resets the model. Roles are numbered from Qt::UserRole + 1 so that Qt's own roles
// (display, decoration, font...) stay free for proxies and views; QML reads names only.
// Read-only. GUI thread.
#pragma once

#include "model/devicetypeinfo.h"

#include <QAbstractListModel>
#include <QUrl>

#include <vector>

class AbstractBackendCommunicator;

class DeviceTypesListModelBase : public QAbstractListModel
{
    Q_OBJECT
    // Every state field of the types, once by its name, with its description as the first
    // type in the rows' order that has it calls it: {"identificator", "description"} maps.
    // What a blueprint node that names a device field by its system name offers to choose.
    Q_PROPERTY(QVariantList stateFields READ stateFields NOTIFY stateFieldsChanged)

public:
    enum Roles {
        UrlRole = Qt::UserRole + 1,
        AddressDefinitionRole,
        VersionRole,
        NameRole,
        SubNamesRole,
        DescriptionRole,
        TagsRole,
        CommonTypeRole,
        ParametersRole,
        FunctionsRole,
        StatisticsRole,
        HasRadioRole,
        RadioWhitelistRole,
        AddressExtensionsRole,
        SortOrderRole,
    };
    Q_ENUM(Roles)

    // The communicator is the subclasses' source; this base connects nothing.
    explicit DeviceTypesListModelBase(AbstractBackendCommunicator *communicator,
                                      QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Role name to value of the first row with that url; undefined in QML when none has it.
    Q_INVOKABLE QVariant getByUrl(const QUrl &url) const;
    // The description of the state field with that name in the first type that has one, in
    // the rows' order: what a device field that a blueprint names by its system name is
    // called. Empty when no type has such a field.
    Q_INVOKABLE QString stateDescription(const QString &identificator) const;
    // The text a card shows for a device's value of one field of its type (a parameter or
    // state field map as a device row's typeInfo holds it, or with its "definition" map as
    // these rows hold it): a choice by its item, a boolean as the reader's "Да" or "Нет" in
    // whichever form it arrives ("true", 1), a password as a fixed mask, an interval in the
    // largest unit that holds it whole, a number in its shortest form, a list or map as JSON.
    // Empty for a missing or null value.
    QVariantList stateFields() const;
    Q_INVOKABLE QString valueText(const QVariantMap &field, const QVariant &value) const;
    static QString fieldValueText(const QVariantMap &field, const QVariant &value);

    const std::vector<Model::DeviceTypeInfo> &types() const { return m_types; }

signals:
    void stateFieldsChanged();

public slots:
    void onDeviceTypesUpdated(const std::vector<Model::DeviceTypeInfo> &deviceTypes);

private:
    std::vector<Model::DeviceTypeInfo> m_types;
};
