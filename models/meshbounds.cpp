#include "models/meshbounds.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MeshBounds {

namespace {

// The file ends in a table of its meshes (offset, number, padding: 16 bytes each) and a
// footer of 16 bytes: its mark, version, the table's offset and the number of meshes.
constexpr quint32 FileMark = 555777497;
constexpr quint32 FileVersion = 1;
constexpr quint64 FooterSize = 16;
constexpr quint64 EntrySize = 16;
// Each mesh starts with its mark, version (16 bits), flags (16 bits) and size, then the
// 56 bytes of its buffer and subset counts.
constexpr quint32 MeshMark = 3365961549;
constexpr quint16 OldestVersion = 3;
// Version 5 added a lightmap size to each subset; Quick 3D of this Qt reads no later one.
constexpr quint16 NewestVersion = 5;
constexpr quint64 MeshHeaderSize = 12;
constexpr quint64 MeshTableSize = 56;
constexpr quint64 VertexEntrySize = 16;
// Count, offset, the box's six floats, name offset and length; with version 5 the lightmap
// size's two values after them.
constexpr quint64 SubsetSize = 40;
constexpr quint64 LightmapSubsetSize = 48;
constexpr quint64 SubsetBoxAt = 8;

class Reader
{
public:
    explicit Reader(QIODevice &device)
        : m_device(device)
        , m_size(device.isSequential() || device.size() < 0 ? 0 : quint64(device.size()))
    { }

    quint64 size() const { return m_size; }

    // `length` bytes at `at`, or nothing when any of them lies outside the device.
    std::optional<QByteArray> bytes(quint64 at, quint64 length)
    {
        if (at > m_size || length > m_size - at || !m_device.seek(qint64(at)))
            return std::nullopt;
        QByteArray data = m_device.read(qint64(length));
        if (quint64(data.size()) != length)
            return std::nullopt;
        return data;
    }

private:
    QIODevice &m_device;
    quint64 m_size;
};

template<typename T>
T at(const QByteArray &data, quint64 offset)
{
    return qFromLittleEndian<T>(data.constData() + offset);
}

float floatAt(const QByteArray &data, quint64 offset)
{
    const quint32 bits = at<quint32>(data, offset);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Where Quick 3D's reader offsets each block after the mesh's header: it pads every block to
// four bytes and then by four more when it already ended on four (one to four bytes always).
quint64 padded(quint64 counter)
{
    return counter + 4 - counter % 4;
}

struct Place
{
    quint64 offset = 0;
    quint64 tableAt = 0; // where the table of meshes begins, which no mesh may reach into
};

// The mesh the scene takes: number 0 if there is one, else the lowest, a later entry of the
// same number replacing an earlier one.
std::optional<Place> chosenMesh(Reader &reader)
{
    if (reader.size() < FooterSize)
        return std::nullopt;
    const quint64 footerAt = reader.size() - FooterSize;
    const std::optional<QByteArray> footer = reader.bytes(footerAt, FooterSize);
    if (!footer || at<quint32>(*footer, 0) != FileMark || at<quint32>(*footer, 4) != FileVersion)
        return std::nullopt;
    const quint64 count = at<quint32>(*footer, 12);
    if (count == 0 || count > footerAt / EntrySize)
        return std::nullopt;
    // The table stands right before the footer, which says so.
    const quint64 tableAt = footerAt - count * EntrySize;
    if (at<quint32>(*footer, 8) != tableAt)
        return std::nullopt;
    const std::optional<QByteArray> table = reader.bytes(tableAt, count * EntrySize);
    if (!table)
        return std::nullopt;
    std::optional<quint32> chosenId;
    quint64 offset = 0;
    for (quint64 i = 0; i < count; ++i) {
        const quint32 id = at<quint32>(*table, i * EntrySize + 8);
        if (!chosenId || id <= *chosenId) {
            chosenId = id;
            offset = at<quint64>(*table, i * EntrySize);
        }
    }
    return Place{offset, tableAt};
}

} // namespace

std::optional<Box> read(QIODevice &device)
{
    if (!device.isOpen() || !device.isReadable())
        return std::nullopt;
    Reader reader(device);
    const std::optional<Place> place = chosenMesh(reader);
    if (!place || place->offset > place->tableAt
        || place->tableAt - place->offset < MeshHeaderSize + MeshTableSize)
        return std::nullopt;
    const std::optional<QByteArray> head
            = reader.bytes(place->offset, MeshHeaderSize + MeshTableSize);
    if (!head || at<quint32>(*head, 0) != MeshMark)
        return std::nullopt;
    const quint16 version = at<quint16>(*head, 4);
    if (version < OldestVersion || version > NewestVersion)
        return std::nullopt;
    const quint64 table = MeshHeaderSize;
    const quint64 vertexEntries = at<quint32>(*head, table + 4);
    const quint64 vertexDataSize = at<quint32>(*head, table + 16);
    const quint64 indexDataSize = at<quint32>(*head, table + 28);
    const quint64 subsetCount = at<quint32>(*head, table + 36);
    if (subsetCount == 0)
        return std::nullopt; // a mesh without subsets draws nothing

    // From the mesh's table on, every length checked against the size the mesh states, which
    // must end before the table of meshes: no sum of lying lengths can pass it, and a mesh
    // cut short runs into the table.
    const quint64 start = place->offset + MeshHeaderSize;
    const quint64 room = at<quint32>(*head, 8);
    if (room < MeshTableSize || room > place->tableAt - start)
        return std::nullopt;
    quint64 counter = MeshTableSize;
    if (vertexEntries > room / VertexEntrySize)
        return std::nullopt;
    counter = padded(counter + vertexEntries * VertexEntrySize);
    for (quint64 i = 0; i < vertexEntries; ++i) {
        const std::optional<QByteArray> nameLength = reader.bytes(start + counter, 4);
        if (!nameLength)
            return std::nullopt;
        const quint64 length = at<quint32>(*nameLength, 0);
        if (length > room)
            return std::nullopt;
        counter = padded(counter + 4 + length);
    }
    for (const quint64 length : {vertexDataSize, indexDataSize}) {
        if (counter > room || length > room - counter)
            return std::nullopt;
        counter = padded(counter + length);
    }
    const quint64 subsetSize = version >= 5 ? LightmapSubsetSize : SubsetSize;
    if (counter > room || subsetCount > (room - counter) / subsetSize)
        return std::nullopt;
    const std::optional<QByteArray> subsets
            = reader.bytes(start + counter, subsetCount * subsetSize);
    if (!subsets)
        return std::nullopt;

    std::optional<Box> box;
    for (quint64 i = 0; i < subsetCount; ++i) {
        float values[6];
        for (int k = 0; k < 6; ++k) {
            values[k] = floatAt(*subsets, i * subsetSize + SubsetBoxAt + quint64(k) * 4);
            if (!std::isfinite(values[k]))
                return std::nullopt;
        }
        const QVector3D minimum(values[0], values[1], values[2]);
        const QVector3D maximum(values[3], values[4], values[5]);
        if (!box) {
            box = Box{minimum, maximum};
            continue;
        }
        box->minimum = QVector3D(std::min(box->minimum.x(), minimum.x()),
                                 std::min(box->minimum.y(), minimum.y()),
                                 std::min(box->minimum.z(), minimum.z()));
        box->maximum = QVector3D(std::max(box->maximum.x(), maximum.x()),
                                 std::max(box->maximum.y(), maximum.y()),
                                 std::max(box->maximum.z(), maximum.z()));
    }
    return box;
}

} // namespace MeshBounds
