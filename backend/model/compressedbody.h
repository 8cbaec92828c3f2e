// Bodies compressed with qCompress, as the API's messages carry them: qUncompress allocates
// the size that the body's first four bytes declare before it inflates anything, so a size a
// peer declares is checked before the body is inflated. Usable on any thread.
#pragma once

#include <QByteArray>

#include <optional>

namespace CompressedBody {

// zlib cannot expand data more than about 1032 times; a body claiming more is forged.
inline constexpr qint64 MaxCompressionRatio = 1032;

// The uncompressed size of a qCompress body, or nothing when its declared size exceeds
// `limit` or could not come from a body of this length; `reason` says which.
std::optional<qint64> checkedUncompressedSize(const QByteArray &body, qint64 limit,
                                              const char **reason = nullptr);

} // namespace CompressedBody
