// The converter's answer lines as the RS485-over-TCP gateway reads them, apart from the
// gateway so that they can be read without a connection.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One "rs485-raw" answer line of the converter: whether the bus frame went out and had a
// reply, and the reply's bytes (each number of "data" taken to its low eight bits).
struct RS485TCPAnswer
{
    bool success = false;
    QByteArray data;
};

// The answer a line (without its line feed) carries for the gateway holding converterId
// (0 for one that holds none); nothing for a line that is no JSON object, no "rs485-raw"
// answer or one with another gateway's "id". A line without "id" answers any gateway.
std::optional<RS485TCPAnswer> parseRS485TCPAnswer(const QByteArray &line, quint16 converterId);
