// Statistics as the server reads them back from its database: the blob schema stored as
// JSON beside each entity, then data blobs decoded by that schema into a series, sample by
// sample as the readers do, and into variants as the export does; the series is then read
// as the reply writer reads it.
// Input: one byte giving the schema's length, the schema text, one byte whose value
// modulo 8 plus one is the number of rows, then the rows' blobs, the bytes shared out in
// turn (the last takes the rest).
#include "fuzzentries.h"

#include "storage/statisticsdatabase.h"

#include <algorithm>

int fuzzStatistics(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype schemaLength = std::min<qsizetype>(data[0], qsizetype(size) - 1);
    const QByteArray schemaText(bytes + 1, schemaLength);
    qsizetype at = 1 + schemaLength;
    const int rows = at < qsizetype(size) ? data[at++] % 8 + 1 : 1;
    const QByteArray blobs(bytes + at, qsizetype(size) - at);

    const StatisticsDatabase::BlobSchema schema = StatisticsDatabase::schemaFromJson(schemaText);
    Model::Statistics::Series series(StatisticsDatabase::valueKinds(schema));
    const qsizetype share = blobs.size() / rows;
    for (int row = 0; row < rows; ++row) {
        const QByteArray blob = row + 1 < rows ? blobs.mid(row * share, share)
                                               : blobs.mid(row * share);
        // A minute apart, as the minute table keeps them.
        series.beginSample(qint64(row) * 60000, 3600);
        StatisticsDatabase::decodeNumbers(schema, blob, series);
        const QVariantList values = StatisticsDatabase::decodeBlob(schema, blob);
        // One value per field, whatever the blob holds.
        TARVIK_FUZZ_CHECK(values.size() == schema.size());
        (void)StatisticsDatabase::encodeBlob(schema, values);
    }
    TARVIK_FUZZ_CHECK(series.size() == size_t(rows));
    for (const Model::Statistics::SampleRef &sample : series) {
        TARVIK_FUZZ_CHECK(sample.valueCount() == schema.size());
        (void)sample.valueList();
        (void)sample.time();
    }
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzStatistics)
