// JSON:API entity "device": one configured end device or gateway, in the current form
// or, for peers below API version 4.10.0, in the older form (integer address, radio by
// type word and index). Also the masking of parameters entered with password echo,
// which never travel to a client in the clear. Stateless free functions, any thread; a list
// reader belongs to one thread at a time.
#pragma once

#include "model/attributerule.h"
#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"
#include "model/jsonapientity.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVersionNumber>

#include <memory>
#include <vector>

namespace JsonAPI::DeviceDescriptor {

QVariant toVariant(const Model::DeviceDescriptor &device, const QVersionNumber &peerVersion);
// Never fails: missing or mistyped keys read as zero values.
Model::DeviceDescriptor fromVariant(const Entity &entity, const QVersionNumber &peerVersion);
// What a client's change of a device of the type may carry under each attribute, in the
// current form: the type's parameters and no other in "persistent_data" (any, where the type
// is none the server knows). An end device is `inZone`; a gateway's zone names nothing. A
// parameter named in `asStored` is sent as the stored record holds it and taken as it is (a
// value an older server stored in another form stays editable); the type's limits of a
// parameter are the devices controller's to judge, in words of its own. The rules the reader
// of changes checks it against.
Model::AttributeRules changeRules(const Model::DeviceTypeInfo &type, bool inZone,
                                  const QStringList &asStored = {});

// Equal, and every value of the same type: QVariant's own comparison takes 1, 1.0, true,
// "1" and "true" as equal, and a record kept for an equal one would not be what was read.
// Quick where the two share their data.
bool identical(const Model::DeviceDescriptor &a, const Model::DeviceDescriptor &b);

// Reads the device lists a peer publishes one after another, each entity as fromVariant
// does. A list names a few types over thousands of devices: each url text is built into a
// url once, and a text the previous list had keeps that list's url. A device read exactly
// as the previous list had it (every value of the same type and equal) is handed out as
// that list's record, sharing its data: compared while its decoded data is still fresh,
// and a receiver comparing the list with what it holds finds the unchanged devices at a
// glance rather than value by value.
class ListReader
{
public:
    // The list, which the reader keeps to compare the next one with: shared, so that a
    // receiver may take the next list while it still holds this one.
    std::shared_ptr<const std::vector<Model::DeviceDescriptor>> read(
            const std::vector<Entity> &entities, const QVersionNumber &peerVersion);

private:
    QHash<QString, QUrl> m_urls; // the previous list's, by their text
    std::shared_ptr<const std::vector<Model::DeviceDescriptor>> m_devices; // the previous list
};

// The text sent in place of a password parameter's value.
QString passwordMask();
// Identificators of the type's parameters whose input hint is Password.
QSet<QString> passwordParameters(const Model::DeviceTypeInfo &type);
// The device as it may be sent to a client: every listed parameter that holds a
// non-empty value reads as the mask.
Model::DeviceDescriptor maskPasswords(const Model::DeviceDescriptor &device,
                                      const QSet<QString> &passwordParameters);
// A mask received back means "unchanged": each listed parameter of incoming that holds
// the mask takes the stored value again (or is dropped when none was stored).
void keepMaskedPasswords(Model::DeviceDescriptor &incoming, const Model::DeviceDescriptor &stored,
                         const QSet<QString> &passwordParameters);

} // namespace JsonAPI::DeviceDescriptor
