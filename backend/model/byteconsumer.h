// Sequential reader over a byte string for the length-prefixed message formats.
// A read past the end logs a warning (unless the reader is quiet: its caller reports
// the failure itself), sets the failure flag and leaves the position unchanged, so
// parsers can keep what they read before the shortage.
// The warning shows the input in hex, only its first loggedBytes bytes and its size
// when it is longer. Plain value, usable on any thread.
#pragma once

#include <QByteArray>

#include <cstdint>

class ByteConsumer
{
public:
    static constexpr qsizetype loggedBytes = 64;

    enum Shortage { Warn, Quiet };

    explicit ByteConsumer(const QByteArray &input, Shortage shortage = Warn);

    // Unsigned 32-bit little-endian length; 0 on shortage.
    uint32_t readLength();
    // n bytes; empty on shortage. Reading 0 bytes always succeeds.
    QByteArray readBytes(qsizetype n);

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_position == m_input.size(); }
    qsizetype position() const { return m_position; }
    qsizetype remaining() const { return m_input.size() - m_position; }

private:
    void warnShortage(qsizetype wanted) const;

    QByteArray m_input;
    qsizetype m_position = 0;
    bool m_failed = false;
    Shortage m_shortage = Warn;
};
