// Waiting for the scripted server to receive a request, in the order requests arrive.
#pragma once

#include "apiserverpeer.h"

#include <QTest>

// The next request with `id` after the first `seen` ones; `seen` moves past it. Fails the
// test and gives an empty request when none comes within the fixtures' limit.
inline ApiServerPeer::Request waitForRequest(const ApiServerPeer &peer, qsizetype &seen,
                                             const QByteArray &id)
{
    const auto arrived = [&] {
        for (qsizetype i = seen; i < peer.requests.size(); ++i) {
            if (peer.requests[i].id() == id) {
                seen = i + 1;
                return true;
            }
        }
        return false;
    };
    if (!QTest::qWaitFor(arrived, TarvikTest::DefaultWaitMs)) {
        QTest::qFail(qPrintable("no request " + id + " arrived"), __FILE__, __LINE__);
        return {};
    }
    return peer.requests[seen - 1];
}
