// A native end-device type for three-phase Energomera meters on an RS-485 bus that runs
// the meter exchange itself ("ElectricMeterEnergomeraDevice"): each poll asks the meter
// in a fixed order for the phase powers, voltages, amperages, power factors and the
// accumulated energy with IEC 61107 text frames, writes every accepted reply into the
// component's state, counts unfinished polls, raises and clears the communication fault
// and records one statistics record per completed cycle.
//
// The component that uses it as its root declares persistentData "rsAddress" and the
// stateData values "state", "errors", "powers", "voltages", "amperages", "cosines" and
// "energy". The frames' road to the bus is a transport's: it derives from this type,
// sends what sendFrame() gets and hands each reply frame to onReplyReceived().
//
// Registered with the gateway components' native types, since it shares the gateways'
// IEC frame helpers. Lives in its devices controller's thread; takes no lock.
#pragma once

#include "devices/enddevice.h"
#include "hardware/router_devices/routedmeterbase.h"

#include <QByteArray>
#include <QTimer>

#include <vector>

class ElectricMeterEnergomeraDevice : public EndDevice
{
    Q_OBJECT

public:
    // An unanswered request is repeated after this long, while few polls have failed.
    static constexpr int replyTimeoutMs = 1000;
    // Polls in a row that failed before the phase values are zeroed and recorded once.
    static constexpr int zeroingFailureCount = 40;

    explicit ElectricMeterEnergomeraDevice(QObject *parent = nullptr);

    // The request frame for an address and a command text: "/?", the address, "!", SOH,
    // "R1", STX, the command, ETX and the check character over "R1" to ETX.
    static QByteArray buildRequestFrame(const QByteArray &address, const QByteArray &command);
    // A frame with SOH or STX, a later ETX and the check character right after the last
    // ETX, summed from the byte after the first SOH or STX through that ETX.
    static bool checkReplyFrame(const QByteArray &reply);
    // The parenthesised values right after the first "key(" of the reply; C-locale
    // numbers, text that is none gives 0.
    static std::vector<double> parseGroupValues(const QByteArray &reply, const QByteArray &key);

public slots:
    // Starts a new cycle with the powers request, counting an unfinished previous one as
    // a failed poll.
    void onPollingTimerTriggered();

protected:
    // One request frame for the bus; the transport's to send. Does nothing here.
    virtual void sendFrame(const QByteArray &frame);
    // One reply frame of the meter, from its SOH or STX through its check character.
    void onReplyReceived(const QByteArray &reply);

    int currentRequest() const { return m_currentRequest; }
    int failureCount() const { return m_failureCount; }

private:
    void onReplyTimeout();
    // Sends the request of the code (1 to 5) to the address and waits for its reply.
    void sendRequest(int request, const QByteArray &address);
    void setRequest(int request);
    // Parses the reply for the current request and writes its state value; false when
    // the number of values does not match.
    bool parseReply(int request, const QByteArray &reply);
    void saveStatistics();
    QByteArray address() const;
    void writeState(const QString &name, const QVariant &value);

    // A RoutedMeterBase::RequestType from none to energy.
    int m_currentRequest = RoutedMeterBase::RequestNone;
    int m_failureCount = 0;
    QTimer m_replyTimer;
};
