// The qCompress format (a 4-byte big-endian length of the data, then a zlib stream), written
// with a compressor kept per thread: zlib's set-up allocates and clears some 300 KiB, which
// would otherwise be paid again for every reply. Usable on any thread.
#pragma once

#include <QByteArray>

namespace QCompressFormat {

// The same bytes as qCompress(data, level).
QByteArray compress(const QByteArray &data, int level);

} // namespace QCompressFormat
