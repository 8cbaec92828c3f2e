// A LoRa radio modem on a serial line, speaking its text dialogue: "GETRF" is answered
// with the radio settings, "SETRF …" lines are taken, "TX[frame]" is confirmed with
// "READY" (or, to stand for a busy or faulty radio, left unanswered a chosen number of
// times), and receive() reports a frame from the air as "RX[frame]" with its signal
// strength. Every command is recorded.
#pragma once

#include "serialwirepeer.h"

#include <QList>

class LoRaModemPeer final : public SerialWirePeer
{
public:
    LoRaModemPeer();
    ~LoRaModemPeer() override;

    void setAnswersProbe(bool answers);
    // The next `count` transmissions get no "READY".
    void setUnansweredTransmissions(int count);
    // After the next confirmed transmission, the modem reports this text (a frame heard
    // in answer) delayMs after "READY"; with 0, in the same write as "READY".
    void setReportAfterReady(const QByteArray &report, int delayMs);
    // A frame heard on the air, followed by the modem's trailer text.
    bool receive(const QByteArray &frame, const QByteArray &trailer = "RSSI=-87\r\n");

    QList<QByteArray> commands() const; // "GETRF", "SETRF …\r\n", "TX[…]" and anything else
    int probeCount() const;
    QList<QByteArray> setRfLines() const;
    QList<QByteArray> transmissions() const; // the frames inside "TX[…]"

    static constexpr const char *getRfReply = "GETRF FREQ=434000000;PWR=20;BW=7;SF=7;CR=1;PRL=8\r\n";

protected:
    void onFrame(const QByteArray &frame) override;

private:
    void handle(const QByteArray &command);

    mutable QMutex mutex;
    bool answersProbe = true; // guarded by mutex
    int unanswered = 0; // guarded by mutex
    QByteArray reportAfterReady; // guarded by mutex
    int reportDelayMs = 0; // guarded by mutex
    QList<QByteArray> log; // guarded by mutex
};
