// Definitions of result.h that need libzmq; included only by it.
#pragma once

#include <zmq.h>

namespace zmqqt {

template<typename Payload>
void setStatus(Result<Payload> &result, int rc, int error)
{
    if (rc >= 0) {
        result.status = Status::Ok;
        result.errorNumber = 0;
        result.errorText.clear();
    } else if (error == EAGAIN) {
        result.status = Status::WouldBlock;
        result.errorNumber = 0;
        result.errorText.clear();
    } else {
        result.status = Status::Error;
        result.errorNumber = error;
        result.errorText = QString::fromLocal8Bit(zmq_strerror(error));
    }
}

} // namespace zmqqt
