#include "hardware/host_devices/loramodemlines.h"

#include "hardware/host_devices/serialpacket.h"

#include <QRegularExpression>
#include <QString>

using namespace Qt::StringLiterals;

bool isLoRaProbeAnswer(const QByteArray &answer)
{
    return answer.startsWith("GETRF");
}

std::optional<QByteArray> loraReadyRemainder(const QByteArray &reply)
{
    if (reply.left(5) != "READY")
        return std::nullopt;
    const qsizetype lineEnd = reply.indexOf('\n');
    return lineEnd >= 0 ? reply.mid(lineEnd + 1) : QByteArray();
}

bool loraReportComplete(const QByteArray &heard)
{
    return heard.contains(']');
}

std::optional<LoRaHeardFrame> parseLoRaReport(const QByteArray &heard)
{
    if (!heard.startsWith("RX["))
        return std::nullopt;
    const qsizetype end = heard.lastIndexOf(']');
    LoRaHeardFrame report;
    report.strength = loraSignalStrength(end < 0 ? heard : heard.mid(end));
    report.frame = end < 0 ? heard.mid(3) : heard.mid(3, end - 3);
    return report;
}

int loraSignalStrength(const QByteArray &text)
{
    static const QRegularExpression rssi(u"RSSI\\=(\\-?[0-9]+)"_s);
    const QRegularExpressionMatch match = rssi.match(QString::fromLatin1(text));
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int value = match.captured(1).toInt(&ok, 10);
    return ok ? value : 0;
}

bool isLoRaFrameDelivered(const QByteArray &frame, const QByteArray &address, bool promiscuous)
{
    return promiscuous || SerialPacket::parse(frame).destMac == address;
}
