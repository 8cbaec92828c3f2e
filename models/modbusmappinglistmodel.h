// The Modbus TCP settings screen's editor: a working copy of the server's Modbus mapping
// (server switch, bind address, port, device id and the register map), one row per map
// item with the rows whose registers collide marked. Edits stay local until `save`. A read
// from the server replaces the copy while it holds no unsaved edits; with edits, what another
// station changed is taken into every field and entry (keyed by table and first register) not
// edited here, and `serverChanged` tells that it changed one that is, until
// `takeServerMapping` or a save. A save reads the server's map first and sends it with this
// station's edits on it (models/fieldmerge.h), saying so where they go over another
// station's change. Only a copy of what the connected server sent is saved: before its first
// read, and from a change of server or a lost connection until the next read, `save` is
// refused (a change of server also drops the copy). Each read also tells whether the server's
// Modbus TCP server serves its map (`serverError`). GUI thread.
#pragma once

#include "model/modbusmapping.h"
#include "models/fieldmerge.h"

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>

class AbstractBackendCommunicator;
class Clock;

class ModbusMappingListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool hasInvalid READ hasInvalid NOTIFY hasInvalidChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(int deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged)
    Q_PROPERTY(bool hasEdits READ hasEdits NOTIFY hasEditsChanged)
    Q_PROPERTY(bool serverChanged READ serverChanged NOTIFY serverChangedChanged)
    // The fields of those changes, as paths of the merge's record ("deviceId",
    // "items.<table>:<register>.uid"; see models/fieldmerge.h), for the page to name them.
    Q_PROPERTY(QStringList clashes READ clashes NOTIFY clashesChanged)
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged)
    // Why the server's enabled map is not served, as its last read said; empty while it is
    // served, is off, or the server tells nothing of it.
    Q_PROPERTY(QString serverError READ serverError NOTIFY serverErrorChanged)

public:
    // Fixed underlying type: QML and stored mappings can hand over a type number outside the
    // three, which the model keeps (see `change`), and that value must stay a valid TypeEnum.
    enum TypeEnum : int {
        TypeZone = Model::ModbusMapping::MapItem::TypeZone,
        TypeProperty = Model::ModbusMapping::MapItem::TypeProperty,
        TypeButton = Model::ModbusMapping::MapItem::TypeButton,
    };
    Q_ENUM(TypeEnum)

    enum PropertyNumberCastEnum {
        CastToFloat64 = Model::ModbusMapping::CastToFloat64,
        CastToFloat32 = Model::ModbusMapping::CastToFloat32,
        CastToInt64 = Model::ModbusMapping::CastToInt64,
        CastToInt32 = Model::ModbusMapping::CastToInt32,
        CastToUInt32 = Model::ModbusMapping::CastToUInt32,
        CastToInt16 = Model::ModbusMapping::CastToInt16,
        CastToUInt16 = Model::ModbusMapping::CastToUInt16,
    };
    Q_ENUM(PropertyNumberCastEnum)

    enum Roles {
        TypeRole = Qt::UserRole + 1,
        AddressRole,
        UidRole,
        SpanRole,
        PropertyRole,
        CastRole,
        CastStringRole,
        MultiplierRole,
        ArrayIndexRole,
        IsValidRole,
    };

    ModbusMappingListModel(AbstractBackendCommunicator *communicator, QObject *parent = nullptr);
    // Export files are stamped with the clock's local time.
    ModbusMappingListModel(AbstractBackendCommunicator *communicator, const Clock &clock,
                           QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasInvalid() const { return !m_invalidRows.isEmpty(); }
    bool enabled() const { return m_mapping.enabled; }
    void setEnabled(bool enabled);
    QString address() const { return m_mapping.bindAddress; }
    void setAddress(const QString &address);
    int port() const { return m_mapping.port; }
    // A value outside 0 to 65535 is refused: the stored port stays and is announced again,
    // so that the field shows it instead of the rejected text.
    void setPort(int port);
    int deviceId() const { return m_mapping.deviceId; }
    // A value outside 0 to 255 is refused as for the port.
    void setDeviceId(int deviceId);

    const Model::ModbusMapping &mapping() const { return m_mapping; }
    // Whether the copy differs from the server's mapping it was read from (or last saved as).
    bool hasEdits() const { return m_hasEdits; }
    // Whether a read found the server's mapping changed in a field or entry that the copy
    // holds edited.
    bool serverChanged() const { return m_serverMapping.has_value(); }
    QStringList clashes() const { return m_clashes.paths(); }
    // Whether the copy is one of the mapping the connected server sent (see above).
    bool received() const { return m_received; }
    QString serverError() const { return m_serverError; }

    // Reads the server's mapping; unsaved edits stay (see above).
    Q_INVOKABLE void update();
    // Reads the server's mapping and takes it, edits or not.
    Q_INVOKABLE void reload();
    // False, with a warning and nothing sent, while `received` is false. The server's map is
    // read, this station's edits put on it (`savedOverOtherStation` where they go over
    // another station's change; `notSaved` when the read brings none), and sent as it is
    // (the server is the one that refuses overlaps). Once the server took the map it is read
    // back: `saved` when the server serves it (or it is off), else `savedNotServed`;
    // `saveRefused` when it refused the map or did not answer in time.
    Q_INVOKABLE bool save();
    // An address outside 0 to 65535 adds or changes nothing.
    Q_INVOKABLE void add(int address, ModbusMappingListModel::TypeEnum type, const QUuid &uid,
                         const QVariantMap &properties);
    Q_INVOKABLE void change(int index, int address, ModbusMappingListModel::TypeEnum type,
                            const QUuid &uid, const QVariantMap &properties);
    Q_INVOKABLE void remove(int index);
    // Drops the edits: the copy becomes the server's mapping as last read.
    Q_INVOKABLE void takeServerMapping();
    // The row holding the entry that `entry` describes by the roles "type", "address", "uid",
    // "property", "arrayIndex", "cast" and "multiplier" (as a row's roles give them); -1 when
    // no row does, as after a read in which the server's entry changed or went.
    Q_INVOKABLE int rowOfEntry(const QVariantMap &entry) const;
    // The register after the highest end among the items of the type (of all items without
    // one): not the first gap. 0 when that would lie past register 65535.
    Q_INVOKABLE int nextUnusedAddress(ModbusMappingListModel::TypeEnum type) const;
    Q_INVOKABLE int nextUnusedAddress() const;
    // Whether the server binds `text` as its address: a numeric IPv4 address in four parts, or
    // an IPv6 one, by the server's own rule.
    Q_INVOKABLE bool usableAddress(const QString &text) const;
    // Writes the register map rows QML hands over (maps of "start", "end", "type", "name")
    // into a workbook in the Downloads folder; its path, or an empty text on failure.
    Q_INVOKABLE QString exportToExcelFile(const QVariantList &exportData) const;

signals:
    void saved();
    // The map to save holds an edit of this station over a change that another station
    // saved, in the fields of `clashes` (paths as in the property).
    void savedOverOtherStation(const QStringList &clashes);
    // Nothing was sent; `reason` says why, for the operator.
    void notSaved(const QString &reason);
    // The server stored the map but does not serve it; `error` says why.
    void savedNotServed(const QString &error);
    // The server stored the map, and the read that follows brought none back: whether it
    // serves the map is not known.
    void savedNotReadBack();
    // The server refused the map (its reason goes to the communicator's error report) or did
    // not answer the save in time: the copy keeps its edits.
    void saveRefused();
    void serverErrorChanged();
    void hasInvalidChanged();
    void enabledChanged();
    void portChanged();
    void deviceIdChanged();
    void addressChanged();
    void hasEditsChanged();
    void serverChangedChanged();
    void clashesChanged();
    void receivedChanged();

private:
    // Where the communicator now speaks to another server than the copy's, the copy goes.
    void leaveAnotherServer();
    void onMappingRead(const Model::ModbusMapping &mapping);
    // Takes the server's state from a read and leaves a copy without it, which is what may
    // be kept and sent back.
    Model::ModbusMapping takeServerState(const Model::ModbusMapping &read);
    void takeMapping(const Model::ModbusMapping &mapping);
    // Takes the server's `latest` into what the copy holds unedited; the fields that clash
    // with an edit of the copy.
    QStringList mergeWith(const Model::ModbusMapping &latest);
    void setCopy(const Model::ModbusMapping &mapping);
    void send(const Model::ModbusMapping &sent);
    void noteEdit();
    void setServerMapping(std::optional<Model::ModbusMapping> mapping);
    void setReceived(bool received);
    void recomputeInvalid();
    void announceValidity();
    int nextAfter(const std::optional<int> &type) const;

    AbstractBackendCommunicator *const m_communicator;
    const Clock &m_clock;
    // The server the copy came from, or is to come from.
    QString m_serverAddress;
    Model::ModbusMapping m_mapping;
    // The server's mapping as last read (or saved): what the copy's edits are edits of.
    Model::ModbusMapping m_base;
    // The server's mapping last read while the copy held edits that clash with it.
    std::optional<Model::ModbusMapping> m_serverMapping;
    // The fields of those clashes.
    FieldMerge::StandingClashes m_clashes;
    // The clashes as last announced.
    QStringList m_announcedClashes;
    bool m_hasEdits = false;
    bool m_received = false;
    // Whether m_base is a mapping the server of m_serverAddress sent (or took).
    bool m_baseFromServer = false;
    // Counts changes of server and lost connections: a reply of an earlier one is dropped.
    quint64 m_connection = 0;
    QSet<int> m_invalidRows;
    QString m_serverError;
};
