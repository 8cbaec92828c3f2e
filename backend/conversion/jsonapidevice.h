// JSON:API entity "device": one configured end device or gateway, in the current form
// or, for peers below API version 4.10.0, in the older form (integer address, radio by
// type word and index). Also the masking of parameters entered with password echo,
// which never travel to a client in the clear. Stateless free functions, any thread.
#pragma once

#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"
#include "model/jsonapientity.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVersionNumber>

namespace JsonAPI::DeviceDescriptor {

QVariant toVariant(const Model::DeviceDescriptor &device, const QVersionNumber &peerVersion);
// Never fails: missing or mistyped keys read as zero values.
Model::DeviceDescriptor fromVariant(const Entity &entity, const QVersionNumber &peerVersion);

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
