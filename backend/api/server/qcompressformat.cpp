/*
 * Compresses into the qCompress layout with a zlib stream that is reset rather than rebuilt.
 * deflaterFor hands out the calling thread's Deflater for a level, created at first use, and
 * compress runs the whole input through it in one call. Levels outside 0 to 9, lengths beyond 32
 * bits and zlib failures fall back to qCompress.
 */
#include "api/server/qcompressformat.h"

#include <QtEndian>

#include <memory>

#include <zlib.h>

namespace QCompressFormat {

namespace {

// One deflate stream per thread and level, reset between uses.
class Deflater
{
public:
    explicit Deflater(int level)
    {
        m_ready = deflateInit(&m_stream, level) == Z_OK;
    }

    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }

    // zlib's state points back at its z_stream, so a copy would be unusable and would end the same
    // state twice.
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool ready() const { return m_ready; }
    z_stream &stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

Deflater *deflaterFor(int level)
{
    thread_local std::unique_ptr<Deflater> deflaters[10];
    if (level < 0 || level > 9)
        return nullptr;
    std::unique_ptr<Deflater> &deflater = deflaters[level];
    if (!deflater)
        deflater = std::make_unique<Deflater>(level);
    // A failed set-up stays stored and is not tried again on this thread.
    return deflater->ready() ? deflater.get() : nullptr;
}

} // namespace

QByteArray compress(const QByteArray &data, int level)
{
    Deflater *deflater = deflaterFor(level);
    if (!deflater || quint64(data.size()) > 0xffffffffu)
        return qCompress(data, level);
    z_stream &stream = deflater->stream();
    if (deflateReset(&stream) != Z_OK)
        return qCompress(data, level);

    // With room for the bound, a single Z_FINISH call can finish the stream; the buffer adds 4
    // bytes for the length.
    const uLong bound = deflateBound(&stream, uLong(data.size()));
    QByteArray out(qsizetype(bound) + 4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data() + 4);
    stream.avail_out = uInt(bound);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return qCompress(data, level);
    out.resize(qsizetype(stream.total_out) + 4);
    return out;
}

} // namespace QCompressFormat
