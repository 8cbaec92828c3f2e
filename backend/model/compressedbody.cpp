/*
 * Judges a compressed body by its length and its first four bytes alone, inflating nothing.
 */
#include "model/compressedbody.h"

#include <QtEndian>

namespace CompressedBody {

std::optional<qint64> checkedUncompressedSize(const QByteArray &body, qint64 limit,
                                              const char **reason)
{
    // Must come first: the read below takes four bytes unconditionally.
    if (body.size() < 4) {
        if (reason)
            *reason = "compressed body shorter than its size field";
        return std::nullopt;
    }
    const qint64 declared = qFromBigEndian<quint32>(body.constData());
    if (declared > limit) {
        if (reason)
            *reason = "declared uncompressed size over the limit";
        return std::nullopt;
    }
    // With 104 bytes, 100 are payload, so at most 103200 may be declared; a bare four-byte body
    // passes only when declaring 0.
    if (declared > (body.size() - 4) * MaxCompressionRatio) {
        if (reason)
            *reason = "declared uncompressed size impossible for the compressed size";
        return std::nullopt;
    }
    return declared;
}

} // namespace CompressedBody
