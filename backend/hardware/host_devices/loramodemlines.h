// What the LoRa modem says on its serial line, as the serial LoRa host port reads it, apart
// from the port so that it can be read without a modem.
#pragma once

#include <QByteArray>

#include <optional>

// The modem's answer to "GETRF" opens with the same word.
bool isLoRaProbeAnswer(const QByteArray &answer);

// What the modem sent after its "READY" confirmation of a transmission, in the same read
// (from the line after the confirmation's); nothing when the reply is no confirmation.
std::optional<QByteArray> loraReadyRemainder(const QByteArray &reply);

// Whether the bytes heard so far hold a report up to its frame's end, so that no more
// listening is needed for it.
bool loraReportComplete(const QByteArray &heard);

// A frame the modem reports heard: "RX[" frame "]" followed by "RSSI=" and the signal
// strength. A report cut short before its "]" keeps all bytes after "RX[" as the frame.
struct LoRaHeardFrame
{
    QByteArray frame;
    int strength = 0;
};

// Nothing when the bytes are no "RX[" report.
std::optional<LoRaHeardFrame> parseLoRaReport(const QByteArray &heard);

// Signal strength from the text after a received frame; 0 when there is none.
int loraSignalStrength(const QByteArray &text);

// Whether a frame heard is delivered: every one in promiscuous mode, otherwise those whose
// destination is the port's address.
bool isLoRaFrameDelivered(const QByteArray &frame, const QByteArray &address, bool promiscuous);
