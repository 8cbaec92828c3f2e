// A credential store that never answers by itself (a locked keyring whose prompt never
// shows): it keeps each read's answer for the test to give late, or never.
#pragma once

#include "communicator/secretprotector.h"

#include <vector>

class SilentCredentialStore final : public SecretProtector::CredentialStore
{
public:
    void read(const QString &, const QString &, ReadAnswer answer) override
    {
        reads.push_back(std::move(answer));
    }
    void write(const QString &, const QString &, const QByteArray &, WriteAnswer) override
    {
        ++writes;
    }

    std::vector<ReadAnswer> reads;
    int writes = 0;
};
