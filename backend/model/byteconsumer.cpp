#include "byteconsumer.h"

#include <QDebug>
#include <QtEndian>

ByteConsumer::ByteConsumer(const QByteArray &input, Shortage shortage)
    : m_input(input)
    , m_shortage(shortage)
{
}

uint32_t ByteConsumer::readLength()
{
    if (remaining() < 4) {
        warnShortage(4);
        m_failed = true;
        return 0;
    }
    const uint32_t value = qFromLittleEndian<quint32>(m_input.constData() + m_position);
    m_position += 4;
    return value;
}

QByteArray ByteConsumer::readBytes(qsizetype n)
{
    if (n == 0)
        return {};
    // Compared as "n > remaining" so a huge stated length cannot overflow the sum.
    if (n < 0 || n > remaining()) {
        warnShortage(n);
        m_failed = true;
        return {};
    }
    QByteArray out = m_input.mid(m_position, n);
    m_position += n;
    return out;
}

void ByteConsumer::warnShortage(qsizetype wanted) const
{
    if (m_shortage == Quiet)
        return;
    // Inputs can be whole uploads: a long one is shown by its start and its size, so
    // that one short read cannot flood the log.
    if (m_input.size() <= loggedBytes) {
        qWarning() << "Byte consumer trying to consume" << wanted << "bytes when only"
                   << remaining() << "bytes are left in:" << m_input.toHex();
    } else {
        qWarning() << "Byte consumer trying to consume" << wanted << "bytes when only"
                   << remaining() << "bytes are left in:" << m_input.first(loggedBytes).toHex()
                   << "(first" << loggedBytes << "of" << m_input.size() << "bytes)";
    }
}
