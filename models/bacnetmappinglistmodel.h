// The BACnet settings screen's editor: a working copy of the server's BACnet mapping (the
// BACnet/IP device's settings and one row per object the server generated), with the rows
// that share object type and instance number marked "duplicate". It takes only the readings
// it asked for itself; edits stay local until `save`. A reading replaces the copy while it
// holds no unsaved edits; with edits, what another station changed is taken into every
// setting and object (keyed by what it exposes) not edited here, and `serverChanged` tells
// that it changed one that is, until `takeServerMapping` or a save. A save reads the server's
// mapping first and sends it with this station's edits on it (models/fieldmerge.h), saying
// so where they go over another station's change. Only a copy of what the connected server
// sent is saved: before its first reading, and
// from a change of server or a lost connection until the next reading, `save` and
// `resetEntries` are refused (a change of server also drops the copy). Each reading also
// tells whether the server's BACnet/IP device serves its mapping (`serverError`). GUI thread.
#pragma once

#include "model/bacnetmapping.h"
#include "models/fieldmerge.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <optional>

class AbstractBackendCommunicator;

class BacnetMappingListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged FINAL)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged
                       FINAL)
    Q_PROPERTY(int deviceId READ deviceId WRITE setDeviceId NOTIFY deviceIdChanged FINAL)
    Q_PROPERTY(QString interfaceName READ interfaceName WRITE setInterfaceName NOTIFY
                       interfaceNameChanged FINAL)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged FINAL)
    Q_PROPERTY(QString natGlobalIPv4 READ natGlobalIPv4 WRITE setNatGlobalIPv4 NOTIFY
                       natGlobalIPv4Changed FINAL)
    Q_PROPERTY(QString broadcastIPv4 READ broadcastIPv4 WRITE setBroadcastIPv4 NOTIFY
                       broadcastIPv4Changed FINAL)
    Q_PROPERTY(int apduTimeout READ apduTimeout WRITE setApduTimeout NOTIFY apduTimeoutChanged
                       FINAL)
    Q_PROPERTY(int apduRetries READ apduRetries WRITE setApduRetries NOTIFY apduRetriesChanged
                       FINAL)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged FINAL)
    Q_PROPERTY(bool allowTimeChange READ allowTimeChange WRITE setAllowTimeChange NOTIFY
                       allowTimeChangeChanged FINAL)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged FINAL)
    Q_PROPERTY(QStringList availableInterfaces READ availableInterfaces NOTIFY
                       availableInterfacesChanged FINAL)
    Q_PROPERTY(bool hasEdits READ hasEdits NOTIFY hasEditsChanged FINAL)
    Q_PROPERTY(bool serverChanged READ serverChanged NOTIFY serverChangedChanged FINAL)
    // The fields of those changes, as paths of the merge's record ("deviceId",
    // "entries.<key>.description"; see models/fieldmerge.h), for the page to name them.
    Q_PROPERTY(QStringList clashes READ clashes NOTIFY clashesChanged FINAL)
    Q_PROPERTY(bool received READ received NOTIFY receivedChanged FINAL)
    // Why the server's device does not serve its enabled mapping, as the last reading said;
    // empty while it serves, is off, or the server does not tell.
    Q_PROPERTY(QString serverError READ serverError NOTIFY serverErrorChanged FINAL)
    // The most bytes of UTF-8 the server's device serves of its name, its location or a
    // description: the server refuses a mapping with a longer one.
    Q_PROPERTY(int servedTextBytes READ servedTextBytes CONSTANT FINAL)

public:
    enum Roles {
        TypeRole = Qt::UserRole + 1,
        ObjectTypeRole,
        InstanceIdRole,
        UnitsRole,
        NameRole,
        DescriptionRole,
        UidRole,
        PropertyRole,
        ArrayIndexRole,
        MultiplierRole,
        EnumItemsRole,
        DuplicateRole,
        // The value the entry exposes (its uid, source, property and element), which stays
        // the same while its object is renamed or renumbered.
        KeyRole,
    };

    BacnetMappingListModel(AbstractBackendCommunicator *communicator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Model::BacnetMapping &mapping() const { return m_mapping; }

    bool enabled() const { return m_mapping.enabled; }
    void setEnabled(bool value);
    QString deviceName() const { return m_mapping.deviceName; }
    void setDeviceName(const QString &value);
    int deviceId() const { return int(m_mapping.deviceId); }
    // A negative instance is refused: the stored one stays and is announced again.
    void setDeviceId(int value);
    QString interfaceName() const { return m_mapping.interfaceName; }
    void setInterfaceName(const QString &value);
    int port() const { return m_mapping.port; }
    // Outside 0 to 65535: refused as above.
    void setPort(int value);
    QString natGlobalIPv4() const { return m_mapping.natGlobalIPv4; }
    void setNatGlobalIPv4(const QString &value);
    QString broadcastIPv4() const { return m_mapping.broadcastIPv4; }
    void setBroadcastIPv4(const QString &value);
    int apduTimeout() const { return m_mapping.apduTimeout; }
    // Outside 0 to 65535: refused as above.
    void setApduTimeout(int value);
    int apduRetries() const { return m_mapping.apduRetries; }
    // Outside 0 to 255: refused as above.
    void setApduRetries(int value);
    QString location() const { return m_mapping.location; }
    void setLocation(const QString &value);
    bool allowTimeChange() const { return m_mapping.allowTimeChange; }
    void setAllowTimeChange(bool value);
    QString locale() const { return m_mapping.locale; }
    void setLocale(const QString &value);
    QStringList availableInterfaces() const { return m_mapping.availableInterfaces; }
    // Whether the copy differs from the server's mapping it was read from (or last saved as).
    bool hasEdits() const { return m_hasEdits; }
    // Whether a reading found the server's mapping changed in a setting or object that the
    // copy holds edited.
    bool serverChanged() const { return m_serverMapping.has_value(); }
    QStringList clashes() const { return m_clashes.paths(); }
    // Whether the copy is one of the mapping the connected server sent (see above).
    bool received() const { return m_received; }
    QString serverError() const { return m_serverError; }
    static int servedTextBytes() { return int(Model::BacnetMapping::MaxServedTextBytes); }

public slots:
    void onBacnetMappingUpdated(const QUuid &replyId, const Model::BacnetMapping &updated);

public:
    // Reads "objectType", "description", "multiplier" and "instanceId" of `values`.
    Q_INVOKABLE void setEntry(int index, const QVariantMap &values);
    // Reads the server's mapping; unsaved edits stay (see above).
    Q_INVOKABLE void refresh();
    // Reads the server's mapping and takes it, edits or not.
    Q_INVOKABLE void reload();
    // Reads the server's mapping, puts this station's edits on it (`savedOverOtherStation`
    // where they go over another station's change) and sends it. After the server accepted
    // the mapping, a reading of what it stored: `saved()` when its device serves it,
    // `savedNotServed` with the reason when it does not, `savedNotReadBack` when that reading
    // does not come; `saveRefused()` when the server refused the mapping or did not answer in
    // time. False, with a warning and nothing sent, while `received` is false.
    Q_INVOKABLE bool save();
    // Sends the mapping without entries, so that the server generates every entry anew;
    // refused as `save`.
    Q_INVOKABLE bool resetEntries();
    // Drops the edits: the copy becomes the server's mapping as last read.
    Q_INVOKABLE void takeServerMapping();
    // The row of the entry with that key (role "key"); -1 when there is none.
    Q_INVOKABLE int rowOfKey(const QString &key) const;
    // The bytes of `text` in UTF-8, as the server counts them against servedTextBytes.
    Q_INVOKABLE int utf8Bytes(const QString &text) const;
    // Whether the server takes `text` as the map's address of that key ("interface_name",
    // "broadcast_ipv4", "nat_global_ipv4"): by the server's own rule.
    Q_INVOKABLE bool usableAddress(const QString &key, const QString &text) const;

signals:
    void saved();
    void savedNotServed(const QString &error);
    void savedNotReadBack();
    void serverErrorChanged();
    // The server refused the mapping (its reason goes to the communicator's error report) or
    // did not answer the save in time: the copy keeps its edits.
    void saveRefused();
    // The mapping to save holds an edit of this station over a change that another station
    // saved, in the fields of `clashes` (paths as in the property).
    void savedOverOtherStation(const QStringList &clashes);
    void enabledChanged();
    void deviceNameChanged();
    void deviceIdChanged();
    void interfaceNameChanged();
    void portChanged();
    void natGlobalIPv4Changed();
    void broadcastIPv4Changed();
    void apduTimeoutChanged();
    void apduRetriesChanged();
    void localeChanged();
    void locationChanged();
    void allowTimeChangeChanged();
    void availableInterfacesChanged();
    void hasEditsChanged();
    void serverChangedChanged();
    void clashesChanged();
    void receivedChanged();

private:
    void takeMapping(const Model::BacnetMapping &mapping);
    // A reading of this connection: replaces the copy, or stays beside its edits (see above).
    void takeReading(const Model::BacnetMapping &updated);
    // Takes the server's `latest` into what the copy holds unedited; the fields that clash
    // with an edit of the copy.
    QStringList mergeWith(const Model::BacnetMapping &latest);
    void setCopy(const Model::BacnetMapping &mapping);
    // The save's reading came: the copy merged with it goes to the server.
    void saveOver(const Model::BacnetMapping &latest);
    void noteEdit();
    void setServerMapping(std::optional<Model::BacnetMapping> mapping);
    void setReceived(bool received);
    // Notes what the reading says of the device and gives the mapping without it.
    Model::BacnetMapping takeServerState(const Model::BacnetMapping &read);
    // A reading asked before this is another connection's and is dropped.
    void newConnection();
    // Where the communicator now speaks to another server than the copy's, the copy goes.
    void leaveAnotherServer();
    void rebuildDuplicates();
    bool isDuplicate(const Model::BacnetMapping::Entry &entry) const;
    // Each row's duplicate mark, in row order.
    QList<bool> duplicateMarks() const;
    // Tells the rows whose marks differ from `before`, except those in `told`.
    void announceDuplicateMarks(const QList<bool> &before, const QList<int> &told);

    AbstractBackendCommunicator *const m_communicator;
    // Changes with each change of server and lost connection.
    QUuid m_replyId;
    // The reading that tells what became of the last save; null when none is awaited.
    QUuid m_readBackId;
    QString m_serverError;
    // The server the copy came from, or is to come from.
    QString m_serverAddress;
    Model::BacnetMapping m_mapping;
    // The server's mapping as last read (or saved): what the copy's edits are edits of.
    Model::BacnetMapping m_base;
    // The server's mapping last read while the copy held edits that clash with it.
    std::optional<Model::BacnetMapping> m_serverMapping;
    // The fields of those clashes.
    FieldMerge::StandingClashes m_clashes;
    // The clashes as last announced.
    QStringList m_announcedClashes;
    // The reading a save waits for; null while none does.
    QUuid m_saveReadId;
    // The save that waits is a reset of the objects.
    bool m_resetOnSave = false;
    bool m_hasEdits = false;
    // The next reading replaces the copy whatever it holds.
    bool m_takeNextReading = false;
    bool m_received = false;
    // Whether m_base is a mapping the server of m_serverAddress sent (or took).
    bool m_baseFromServer = false;
    QHash<std::pair<quint32, quint32>, int> m_duplicateCounts;
};
