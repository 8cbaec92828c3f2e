/*
 * Reads the host's bytes as modem commands on the peer's thread: onFrame() cuts a burst into
 * commands, and handle() logs each one and writes the answer, if there is one. The setters and
 * accessors may run on another thread and share state with handle() only under mutex. A command is
 * logged before it is answered, so whoever has read READY finds the transmission in the log.
 */
#include "loramodempeer.h"

#include <QThread>

#include <algorithm>

LoRaModemPeer::LoRaModemPeer()
{
    // Starts the reading thread only here, when every member it uses is built.
    start();
}

LoRaModemPeer::~LoRaModemPeer()
{
    stop();
}

void LoRaModemPeer::setAnswersProbe(bool answers)
{
    QMutexLocker locker(&mutex);
    answersProbe = answers;
}

void LoRaModemPeer::setUnansweredTransmissions(int count)
{
    QMutexLocker locker(&mutex);
    unanswered = count;
}

void LoRaModemPeer::setReportAfterReady(const QByteArray &report, int delayMs)
{
    QMutexLocker locker(&mutex);
    reportAfterReady = report;
    reportDelayMs = delayMs;
}

bool LoRaModemPeer::receive(const QByteArray &frame, const QByteArray &trailer)
{
    return write("RX[" + frame + "]" + trailer);
}

QList<QByteArray> LoRaModemPeer::commands() const
{
    QMutexLocker locker(&mutex);
    return log;
}

int LoRaModemPeer::probeCount() const
{
    QMutexLocker locker(&mutex);
    return int(std::count(log.cbegin(), log.cend(), QByteArray("GETRF")));
}

QList<QByteArray> LoRaModemPeer::setRfLines() const
{
    QList<QByteArray> lines;
    // commands() takes the lock and returns a copy; locking here too would deadlock, as QMutex is
    // not recursive.
    for (const QByteArray &command : commands()) {
        if (command.startsWith("SETRF"))
            lines.append(command);
    }
    return lines;
}

QList<QByteArray> LoRaModemPeer::transmissions() const
{
    QList<QByteArray> frames;
    for (const QByteArray &command : commands()) {
        // Drops the three characters of TX[ and the closing bracket: TX[AB] has 6 characters, so 2
        // are kept from index 3.
        if (command.startsWith("TX["))
            frames.append(command.mid(3, command.size() - 4));
    }
    return frames;
}

void LoRaModemPeer::onFrame(const QByteArray &frame)
{
    // A slow read can join commands that the host wrote apart; split them as the modem's
    // command parser does.
    QByteArray rest = frame;
    while (!rest.isEmpty()) {
        qsizetype length = rest.size();
        if (rest.startsWith("GETRF")) {
            length = 5;
        } else if (rest.startsWith("SETRF")) {
            const qsizetype end = rest.indexOf("\r\n");
            // The line end belongs to the command; without one the rest of the burst is taken.
            length = end < 0 ? rest.size() : end + 2;
        }
        handle(rest.left(length));
        rest.remove(0, length);
    }
}

void LoRaModemPeer::handle(const QByteArray &command)
{
    QByteArray answer;
    QByteArray report;
    int delayMs = 0;
    {
        // Released before the write and the sleep below, so the test's calls never wait out
        // delayMs.
        QMutexLocker locker(&mutex);
        log.append(command);
        if (command == "GETRF") {
            if (answersProbe)
                answer = getRfReply;
        } else if (command.startsWith("TX[") && command.endsWith(']')) {
            if (unanswered > 0)
                --unanswered;
            else {
                answer = "READY\r\n";
                report = std::exchange(reportAfterReady, {});
                delayMs = reportDelayMs;
            }
        }
    }
    // No delay: the confirmation and the report leave in one write, as a modem's quick
    // answer reaches the reader together with its "READY".
    if (delayMs <= 0) {
        answer += report;
        report.clear();
    }
    if (!answer.isEmpty())
        write(answer);
    if (!report.isEmpty()) {
        QThread::msleep(delayMs);
        write(report);
    }
}
