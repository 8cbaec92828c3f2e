// Outcome of one ZeroMQ send or receive: sends and receives report failures in this record
// instead of throwing. Plain value, usable on any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zmqqt {

// The payload of operations that hand back nothing.
struct Nothing
{
    bool operator==(const Nothing &) const = default;
};

enum class Status {
    Ok = 0,
    WouldBlock = 1, // libzmq reported EAGAIN
    Error = 2,
};

template<typename Payload = Nothing>
struct Result
{
    using Status = zmqqt::Status;

    // WouldBlock counts as failure.
    bool failed() const { return status != Status::Ok; }

    Status status = Status::Ok;
    int errorNumber = 0; // set only when status is Error
    QString errorText;   // libzmq's text for errorNumber
    Payload payload{};
};

using Frames = QList<QByteArray>;
using SendResult = Result<>;
using ReceiveResult = Result<Frames>;
using ReceiveAllResult = Result<QList<Frames>>;

// The status for the result of one libzmq call: `rc` its return value, `error` the ZeroMQ
// error number at the time of the call.
template<typename Payload>
void setStatus(Result<Payload> &result, int rc, int error);

} // namespace zmqqt

#include "zmqqt/result_impl.h"
