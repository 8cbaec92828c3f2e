#include "model/meshfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::StringLiterals;

namespace MeshFile {

namespace {

// The file ends in a table of its meshes (offset, number, padding: 16 bytes each) and a
// footer of 16 bytes: its mark, version, an offset of the table and the number of meshes.
constexpr quint32 FileMark = 555777497;
constexpr quint32 FileVersion = 1;
constexpr quint64 FooterSize = 16;
constexpr quint64 EntrySize = 16;
// Each mesh starts with its mark, version (16 bits), flags (16 bits) and size, then the
// 56 bytes of its table: attribute count at 4, stride at 8, vertex bytes at 16, index type
// at 20, index bytes at 28, subset count at 36, draw mode at 48, winding at 52.
constexpr quint32 MeshMark = 3365961549;
constexpr quint16 OldestVersion = 3;
// Version 5 added a lightmap size to each subset; Quick 3D of this Qt reads no later one.
constexpr quint16 NewestVersion = 5;
constexpr quint64 MeshHeaderSize = 12;
constexpr quint64 MeshTableSize = 56;
// Name offset, component type, component count, offset in the vertex.
constexpr quint64 VertexEntrySize = 16;
// Count, offset, the box's six floats, name offset and length; with version 5 the lightmap
// size's two values after them.
constexpr quint64 SubsetSize = 40;
constexpr quint64 LightmapSubsetSize = 48;
constexpr quint64 SubsetBoxAt = 8;
// A name longer than this is no attribute name balsam writes.
constexpr quint64 LongestAttributeName = 256;

// Quick 3D's component types, numbered as its mesh files number them.
enum ComponentType : quint32 {
    UnsignedInt8 = 1,
    Int8,
    UnsignedInt16,
    Int16,
    UnsignedInt32,
    Int32,
    UnsignedInt64,
    Int64,
    Float16,
    Float32,
    Float64,
};
constexpr quint32 FirstDrawMode = 1; // points
constexpr quint32 LastDrawMode = 7;  // triangles
constexpr quint32 FirstWinding = 1;
constexpr quint32 LastWinding = 2;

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

Check refused(const QString &why)
{
    return {std::nullopt, why};
}

struct Place
{
    quint64 offset = 0;
    quint64 tableAt = 0; // where the table of meshes begins, which no mesh may reach into
};

// The mesh the scene takes: number 0 if there is one, else the lowest, a later entry of the
// same number replacing an earlier one.
std::optional<Place> chosenMesh(Reader &reader, QString *error)
{
    if (reader.size() < FooterSize) {
        *error = u"the file is too short for a mesh file"_s;
        return std::nullopt;
    }
    const quint64 footerAt = reader.size() - FooterSize;
    const std::optional<QByteArray> footer = reader.bytes(footerAt, FooterSize);
    if (!footer || at<quint32>(*footer, 0) != FileMark || at<quint32>(*footer, 4) != FileVersion) {
        *error = u"the file does not end in a mesh file's footer"_s;
        return std::nullopt;
    }
    const quint64 count = at<quint32>(*footer, 12);
    if (count == 0 || count > footerAt / EntrySize) {
        *error = u"the file's number of meshes does not fit it"_s;
        return std::nullopt;
    }
    // The table stands right before the footer. Quick 3D finds it there by the count alone:
    // the footer's offset of it is not read (Qt's own meshes have 0 there).
    const quint64 tableAt = footerAt - count * EntrySize;
    const std::optional<QByteArray> table = reader.bytes(tableAt, count * EntrySize);
    if (!table) {
        *error = u"the file's table of meshes does not fit it"_s;
        return std::nullopt;
    }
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

int componentSize(quint32 type)
{
    switch (type) {
    case UnsignedInt8:
    case Int8:
        return 1;
    case UnsignedInt16:
    case Int16:
    case Float16:
        return 2;
    case UnsignedInt32:
    case Int32:
    case Float32:
        return 4;
    case UnsignedInt64:
    case Int64:
    case Float64:
        return 8;
    default:
        return 0;
    }
}

// The types the renderer makes a vertex input of; it has none for the others.
bool isAttributeType(quint32 type, quint32 count)
{
    return (type == Float32 || type == Int32 || type == UnsignedInt32) && count >= 1 && count <= 4;
}

} // namespace

Check check(QIODevice &device)
{
    if (!device.isOpen() || !device.isReadable())
        return refused(u"the file cannot be read"_s);
    Reader reader(device);
    QString error;
    const std::optional<Place> place = chosenMesh(reader, &error);
    if (!place)
        return refused(error);
    if (place->offset > place->tableAt
        || place->tableAt - place->offset < MeshHeaderSize + MeshTableSize)
        return refused(u"the mesh does not start within the file"_s);
    const std::optional<QByteArray> head
            = reader.bytes(place->offset, MeshHeaderSize + MeshTableSize);
    if (!head || at<quint32>(*head, 0) != MeshMark)
        return refused(u"the mesh does not start with a mesh's mark"_s);
    const quint16 version = at<quint16>(*head, 4);
    if (version < OldestVersion || version > NewestVersion)
        return refused(u"mesh version %1 is not one this program reads"_s.arg(version));

    // From the mesh's table on, every length is checked against the size the mesh states,
    // which must end before the table of meshes: no sum of lying lengths can pass it, and a
    // mesh cut short runs into the table.
    const quint64 start = place->offset + MeshHeaderSize;
    const quint64 room = at<quint32>(*head, 8);
    if (room < MeshTableSize || room > place->tableAt - start)
        return refused(u"the mesh's stated size does not fit the file"_s);
    const quint64 table = MeshHeaderSize;
    const quint64 attributeCount = at<quint32>(*head, table + 4);
    const quint64 stride = at<quint32>(*head, table + 8);
    const quint64 vertexBytes = at<quint32>(*head, table + 16);
    const quint32 indexType = at<quint32>(*head, table + 20);
    const quint64 indexBytes = at<quint32>(*head, table + 28);
    const quint64 subsetCount = at<quint32>(*head, table + 36);
    const quint32 drawMode = at<quint32>(*head, table + 48);
    const quint32 winding = at<quint32>(*head, table + 52);
    if (drawMode < FirstDrawMode || drawMode > LastDrawMode)
        return refused(u"the mesh's draw mode %1 is unknown"_s.arg(drawMode));
    if (winding < FirstWinding || winding > LastWinding)
        return refused(u"the mesh's winding %1 is unknown"_s.arg(winding));
    if (attributeCount == 0 || attributeCount > room / VertexEntrySize)
        return refused(u"the mesh's attribute count %1 does not fit it"_s.arg(attributeCount));
    if (stride == 0)
        return refused(u"the mesh's vertices have no size"_s);
    if (vertexBytes == 0 || vertexBytes % stride != 0)
        return refused(u"the mesh's vertex data (%1 bytes) is no whole number of %2-byte vertices"_s
                               .arg(vertexBytes)
                               .arg(stride));
    const int indexSize = componentSize(indexType);
    if (indexType != UnsignedInt16 && indexType != UnsignedInt32)
        return refused(u"the mesh's index type %1 is not one of 16 or 32 bits"_s.arg(indexType));
    if (indexBytes % quint64(indexSize) != 0)
        return refused(u"the mesh's index data (%1 bytes) is no whole number of indices"_s.arg(
                indexBytes));
    if (subsetCount == 0)
        return refused(u"the mesh has no subsets, and would draw nothing"_s);

    // The attributes: each of a type the renderer takes, within the vertex, one of them the
    // position the scene reads for bounds and picking.
    quint64 counter = MeshTableSize;
    const std::optional<QByteArray> entries
            = reader.bytes(start + counter, attributeCount * VertexEntrySize);
    if (!entries)
        return refused(u"the mesh's attributes run past the file"_s);
    counter = padded(counter + attributeCount * VertexEntrySize);
    if (counter > room)
        return refused(u"the mesh's attributes run past its stated size"_s);
    bool hasPosition = false;
    for (quint64 i = 0; i < attributeCount; ++i) {
        const quint32 type = at<quint32>(*entries, i * VertexEntrySize + 4);
        const quint32 components = at<quint32>(*entries, i * VertexEntrySize + 8);
        const quint64 offset = at<quint32>(*entries, i * VertexEntrySize + 12);
        if (!isAttributeType(type, components))
            return refused(u"attribute %1 has %2 components of type %3, which the renderer does not take"_s
                                   .arg(i)
                                   .arg(components)
                                   .arg(type));
        if (offset > stride || quint64(components) * quint64(componentSize(type)) > stride - offset)
            return refused(u"attribute %1 lies outside the %2-byte vertex"_s.arg(i).arg(stride));

        const std::optional<QByteArray> nameLength = reader.bytes(start + counter, 4);
        if (!nameLength || counter + 4 > room)
            return refused(u"the name of attribute %1 runs past the mesh"_s.arg(i));
        const quint64 length = at<quint32>(*nameLength, 0);
        if (length < 2 || length > LongestAttributeName)
            return refused(u"the name of attribute %1 has a length (%2) no name has"_s.arg(i).arg(
                    length));
        if (length > room - counter - 4)
            return refused(u"the name of attribute %1 runs past the mesh"_s.arg(i));
        const std::optional<QByteArray> name = reader.bytes(start + counter + 4, length);
        if (!name || name->back() != '\0')
            return refused(u"the name of attribute %1 is not ended"_s.arg(i));
        if (qstrcmp(name->constData(), "attr_pos") == 0) {
            if (type != Float32 || components != 3)
                return refused(u"the mesh's positions are not three 32-bit numbers"_s);
            hasPosition = true;
        }
        counter = padded(counter + 4 + length);
        if (counter > room)
            return refused(u"the name of attribute %1 runs past the mesh"_s.arg(i));
    }
    if (!hasPosition)
        return refused(u"the mesh has no positions"_s);

    const quint64 vertexAt = counter;
    if (vertexBytes > room - counter)
        return refused(u"the mesh's vertex data runs past its stated size"_s);
    counter = padded(counter + vertexBytes);
    if (counter > room || indexBytes > room - counter)
        return refused(u"the mesh's index data runs past its stated size"_s);
    const quint64 indexAt = counter;
    counter = padded(counter + indexBytes);
    const quint64 subsetSize = version >= 5 ? LightmapSubsetSize : SubsetSize;
    if (counter > room || subsetCount > (room - counter) / subsetSize)
        return refused(u"the mesh's subsets run past its stated size"_s);
    const std::optional<QByteArray> subsets = reader.bytes(start + counter, subsetCount * subsetSize);
    if (!subsets || !reader.bytes(start + vertexAt, vertexBytes))
        return refused(u"the mesh's data runs past the file"_s);
    counter = padded(counter + subsetCount * subsetSize);

    // Every index names a vertex of the data: the renderer draws what it names.
    const quint64 vertexCount = vertexBytes / stride;
    const quint64 indexCount = indexBytes / quint64(indexSize);
    const std::optional<QByteArray> indices = reader.bytes(start + indexAt, indexBytes);
    if (!indices)
        return refused(u"the mesh's index data runs past the file"_s);
    for (quint64 i = 0; i < indexCount; ++i) {
        const quint64 index = indexSize == 2 ? at<quint16>(*indices, i * 2)
                                             : at<quint32>(*indices, i * 4);
        if (index >= vertexCount)
            return refused(u"index %1 names vertex %2 of %3"_s.arg(i).arg(index).arg(vertexCount));
    }

    // Subsets within the indices (the vertices, for a mesh without indices), with finite
    // boxes, and their names within the mesh.
    const quint64 drawn = indexCount > 0 ? indexCount : vertexCount;
    Bounds bounds;
    for (quint64 i = 0; i < subsetCount; ++i) {
        const quint64 count = at<quint32>(*subsets, i * subsetSize);
        const quint64 first = at<quint32>(*subsets, i * subsetSize + 4);
        if (first > drawn || count > drawn - first)
            return refused(u"subset %1 draws elements %2 to %3 of %4"_s.arg(i)
                                   .arg(first)
                                   .arg(first + count)
                                   .arg(drawn));
        float values[6];
        for (int k = 0; k < 6; ++k) {
            values[k] = floatAt(*subsets, i * subsetSize + SubsetBoxAt + quint64(k) * 4);
            if (!std::isfinite(values[k]))
                return refused(u"subset %1 has a box that is not finite"_s.arg(i));
        }
        for (int k = 0; k < 3; ++k) {
            bounds.minimum[size_t(k)] = i == 0 ? values[k] : std::min(bounds.minimum[size_t(k)], values[k]);
            bounds.maximum[size_t(k)] = i == 0 ? values[k + 3]
                                               : std::max(bounds.maximum[size_t(k)], values[k + 3]);
        }
    }
    for (quint64 i = 0; i < subsetCount; ++i) {
        const quint64 nameUnits = at<quint32>(*subsets, i * subsetSize + 36);
        if (nameUnits > (room - counter) / 2)
            return refused(u"the name of subset %1 runs past the mesh"_s.arg(i));
        counter = padded(counter + nameUnits * 2);
        if (counter > room)
            return refused(u"the name of subset %1 runs past the mesh"_s.arg(i));
    }
    return {bounds, QString()};
}

Check check(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return refused(u"the file cannot be read"_s);
    return check(buffer);
}

} // namespace MeshFile
