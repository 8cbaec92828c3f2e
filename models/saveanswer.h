// A change sent to the server, from the settings screen, the radio gateways or an editor of a
// stored record: what its answer means for the operator.
#pragma once

#include "communicator/abstractbackendcommunicator.h"
#include "model/result.h"

#include <QJSValue>
#include <QString>

#include <functional>
#include <vector>

namespace SaveAnswer {

// Why a save of the server settings was not tried: the connected server's settings have not
// come yet.
QString notYetReceived();
// What the answer to a save came to: empty when the server took it; else why not. An answer
// of an earlier connection (`sameConnection` false) says nothing of this server's record; a
// save never sent is said to be one.
QString refusal(bool sameConnection, const std::vector<Model::Result::Error> &errors);
// Why a save was not sent for want of a connection.
QString notSent();
// What an editor hears where the record it saves is on no row of its list: while connected,
// `removed` (another station removed it); while not, the save is not sent, as the list is empty
// for want of a connection and tells nothing of the record.
QString missingRecord(const AbstractBackendCommunicator &communicator, const QString &removed);
// The callback of a save sent now through `communicator`, whose answer `tell` hears as the
// refusal's text, empty once the server took the save. An answer that came with the
// connection gone (ended, or another begun, since the send), or while not connected, says
// so. `communicator` outlives its callbacks, as it holds them.
using Tell = std::function<void(const QString &refusal)>;
AbstractBackendCommunicator::ErrorsCallback told(const AbstractBackendCommunicator &communicator,
                                                 Tell tell);
// As told, for the script function `answer`; anything but a function hears nothing. The
// errors reach the central report all the same.
AbstractBackendCommunicator::ErrorsCallback toScript(const AbstractBackendCommunicator &communicator,
                                                     QJSValue answer);
// Calls the script function with the arguments while its engine is there: an answer may come
// as the client ends, after the engine. False when nothing was called.
bool callScript(QJSValue function, const QJSValueList &arguments = {});

} // namespace SaveAnswer
