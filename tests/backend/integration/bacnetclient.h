// Runs the independent BACnet/IP client of tests/peers/bacnet (node-bacnet from the npm
// registry) against a device on 127.0.0.1 and returns its results, one per request.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUdpSocket>
#include <QtTest/QTest>

namespace BacnetTest {

inline quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

// The broadcast address of a documentation network (RFC 5737) that no interface of this
// computer is on (a test machine may sit on one of them); empty when it is on all three.
inline QString broadcastOfNoInterface()
{
    for (const char *candidate : {"198.51.100.255", "203.0.113.255", "192.0.2.255"}) {
        const QHostAddress address(QString::fromLatin1(candidate));
        bool held = false;
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &interface : interfaces) {
            for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
                if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol
                    && entry.ip().isInSubnet(address, entry.prefixLength()))
                    held = true;
            }
        }
        if (!held)
            return address.toString();
    }
    return {};
}

inline QString clientScript()
{
    return QFINDTESTDATA("../../peers/bacnet/client.js");
}

// Tests check this first, so a machine without the client fails them with this reason
// instead of with empty results.
inline bool clientInstalled()
{
    const QString script = clientScript();
    const QDir folder = QFileInfo(script).dir();
    return !script.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()
        && QFileInfo::exists(folder.filePath(QStringLiteral("node_modules/node-bacnet")))
        && QFileInfo::exists(folder.filePath(QStringLiteral("node_modules/@bacnet-js/client")));
}

inline constexpr char notInstalledMessage[] =
        "The BACnet client is not installed: run scripts/setup.sh";

// The client's BACnet library: node-bacnet, or for reads of long texts, which node-bacnet
// cannot decode (254 bytes or more), its successor @bacnet-js/client.
enum class Library { NodeBacnet, BacnetJs };

// Empty, with a warning, when the client is not installed or does not answer in time.
inline QJsonArray runClient(quint16 devicePort, const QJsonArray &requests,
                            Library library = Library::NodeBacnet)
{
    if (!clientInstalled()) {
        qWarning("%s", notInstalledMessage);
        return {};
    }
    const QString script = clientScript();
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    QProcess process;
    QStringList arguments{script, QString::number(devicePort), QString::number(freeUdpPort()),
                          QString::fromUtf8(QJsonDocument(requests).toJson(QJsonDocument::Compact))};
    if (library == Library::BacnetJs)
        arguments << QStringLiteral("bacnet-js");
    process.start(node, arguments);
    if (!process.waitForFinished(30000)) {
        qWarning("The BACnet client did not finish");
        return {};
    }
    const QByteArray output = process.readAllStandardOutput();
    const QJsonArray results = QJsonDocument::fromJson(output).array();
    if (results.size() != requests.size())
        qWarning() << "The BACnet client said" << output << process.readAllStandardError();
    return results;
}

} // namespace BacnetTest
