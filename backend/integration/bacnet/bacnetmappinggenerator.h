// Builds the BACnet object map from the site's zones, buttons and end devices, keeping the
// instance numbers, descriptions, multipliers, units and object-type choices of a previous
// map for the values it already had. A one-shot object: the constructor does the whole run
// on the caller's thread, reading the site through its copy accessors.
#pragma once

#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicetypeinfo.h"
#include "model/zone.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class BacnetSite;

class BacnetMappingGenerator
{
public:
    struct DeviceInfo
    {
        QUrl url;
        QUuid uid;
        QString name;
        QUuid zoneUid;
        // Shared by the devices of a type: thousands of lamps need no copy each.
        std::shared_ptr<const Model::DeviceTypeInfo> typeInfo;
    };

    BacnetMappingGenerator(const BacnetSite &site, const Model::BacnetMapping &previous);

    Model::BacnetMapping mapping() const { return m_output; }

    // The BACnet engineering unit of a device kind's state field; no-units when none is known.
    static quint16 unitsFor(const QString &commonType, const QString &field);

private:
    using Entry = Model::BacnetMapping::Entry;

    void generate(const Model::BacnetMapping &previous);
    void buildEntries();
    std::vector<Entry> devicePropertyEntries(const DeviceInfo &device) const;
    std::vector<Entry> arrayEntries(const DeviceInfo &device,
                                    const Model::DeviceTypeInfo::Parameter &field) const;
    void addView(Model::BacnetMapping::View view);
    void addLastViewToView(const QUuid &uid, quint32 nodeType, quint32 relationship);
    void addEntry(Entry entry);
    void addEntryToLastView();
    std::optional<quint32> nextInstanceId(Model::BacnetMapping::ObjectType type);
    void noteInstanceId(Model::BacnetMapping::ObjectType type, quint32 instance);
    QString word(const char *sourceText) const;

    const BacnetSite &m_site;
    QString m_locale;
    std::vector<Model::Zone> m_zones;
    std::vector<Model::Button> m_buttons;
    std::vector<DeviceInfo> m_devices;
    QHash<QByteArray, Entry> m_previousEntries;
    QHash<int, quint32> m_highest;
    // Numbers in use per object type, from the previous map and this run.
    QHash<int, QSet<quint32>> m_used;
    QHash<QUuid, Model::BacnetMapping::View> m_previousViews;
    quint32 m_viewCounter = 0;
    Model::BacnetMapping m_output;
};
