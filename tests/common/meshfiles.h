// Quick 3D mesh files for the tests of what reads them: one as balsam made it from the plan's
// plane (a square of side 1 on the origin), and a writer of the same layout (Quick 3D's, its
// padding of one to four bytes after every block included) whose fields a test can set to
// anything, to make files of other versions, of several meshes, of lying lengths or of
// damaged fields. What the writer makes by default passes the mesh check.
#pragma once

#include "model/meshfile.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <utility>

namespace MeshFiles {

// bin/balsam of Qt 6.4 on plane.obj: three attributes, four vertices, one subset.
inline QByteArray balsamPlane()
{
    return QByteArray::fromHex(
            "4d7fa0c8050000009401000000000000030000002000000000000000800000000500000000000000"
            "18000000000000000100000000000000000000000700000002000000000000000a00000003000000"
            "00000000000000000a000000030000000c000000000000000a000000020000001800000000000000"
            "09000000617474725f706f73000000000a000000617474725f6e6f726d0000000900000061747472"
            "5f75763000000000000000bf000000bf0000000000000000000000000000803f0000000000000000"
            "0000003f000000bf0000000000000000000000000000803f0000803f000000000000003f0000003f"
            "0000000000000000000000000000803f0000803f0000803f000000bf0000003f0000000000000000"
            "000000000000803f000000000000803f000000000000000001000000020000000000000002000000"
            "03000000000000000600000000000000000000bf000000bf000000000000003f0000003f00000000"
            "0000000010000000000000000000000000000000440065006600610075006c0074004d0061007400"
            "65007200690061006c0000000000000000000000000000000100000000000000d97d202101000000"
            "a001000001000000");
}

inline void put(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void put(QByteArray &out, float value)
{
    quint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    put(out, bits);
}

// Quick 3D pads after every block, counting from the end of the mesh's header.
inline void pad(QByteArray &out, qsizetype headerEnd)
{
    out.append(QByteArray(4 - (out.size() - headerEnd) % 4, '\0'));
}

// One attribute of the vertices: a name, Quick 3D's component type and count, and where in
// the vertex it lies (by default after the attributes before it).
struct Attribute
{
    Attribute(const char *name, quint32 type = 10, quint32 components = 3)
        : name(name)
        , type(type)
        , components(components)
    { }

    QByteArray name;
    quint32 type; // 10: 32-bit float
    quint32 components;
    std::optional<quint32> offset;
};

struct Mesh
{
    quint32 mark = 3365961549;
    quint16 version = 5;
    // The size stated, when not the one the bytes have.
    std::optional<quint32> size;
    QList<Attribute> attributes{"attr_pos", "attr_norm"};
    // The vertex's size; by default the attributes' sizes together.
    std::optional<quint32> stride;
    // The counts and lengths as the table states them; the blocks written are of
    // `vertexBytes`, `indices` and the subsets whatever the table says.
    std::optional<quint32> statedAttributes;
    std::optional<quint32> statedNameLength;
    // Four vertices of two attributes of three floats.
    quint32 vertexBytes = 4 * 24;
    std::optional<quint32> statedVertexBytes;
    quint32 indexType = 5; // 32 bits; 3 for 16 bits
    QList<quint32> indices{0, 1, 2, 0, 2, 3};
    std::optional<quint32> statedIndexBytes;
    QList<MeshFile::Bounds> subsets{{{-1, -2, 0}, {1, 2, 3}}};
    // Where each subset's indices begin, and how many it draws.
    quint32 subsetOffset = 0;
    quint32 subsetCount = 6;
    std::optional<quint32> statedSubsets;
    quint32 drawMode = 7; // triangles
    quint32 winding = 2;  // counter-clockwise

    quint32 vertexSize() const
    {
        if (stride)
            return *stride;
        quint32 size = 0;
        for (const Attribute &attribute : attributes)
            size += attribute.components * 4;
        return size;
    }

    QByteArray bytes() const
    {
        QByteArray indexBlock;
        for (const quint32 index : indices) {
            if (indexType == 3) {
                char bytes[2];
                qToLittleEndian(quint16(index), bytes);
                indexBlock.append(bytes, 2);
            } else {
                put(indexBlock, index);
            }
        }
        QByteArray out;
        put(out, mark);
        out.append(char(version & 0xff)).append(char(version >> 8)).append(2, '\0');
        put(out, 0u); // the size, set at the end
        const qsizetype headerEnd = out.size();
        put(out, 0u);
        put(out, statedAttributes.value_or(quint32(attributes.size())));
        put(out, vertexSize());
        put(out, 0u);
        put(out, statedVertexBytes.value_or(vertexBytes));
        put(out, indexType);
        put(out, 0u);
        put(out, statedIndexBytes.value_or(quint32(indexBlock.size())));
        put(out, 0u);
        put(out, statedSubsets.value_or(quint32(subsets.size())));
        put(out, 0u);
        put(out, 0u);
        put(out, drawMode);
        put(out, winding);
        quint32 offset = 0;
        for (const Attribute &attribute : attributes) {
            put(out, 0u);
            put(out, attribute.type);
            put(out, attribute.components);
            put(out, attribute.offset.value_or(offset));
            offset = attribute.offset.value_or(offset) + attribute.components * 4;
        }
        pad(out, headerEnd);
        for (const Attribute &attribute : attributes) {
            put(out, statedNameLength.value_or(quint32(attribute.name.size() + 1)));
            out.append(attribute.name).append('\0');
            pad(out, headerEnd);
        }
        out.append(QByteArray(vertexBytes, '\0'));
        pad(out, headerEnd);
        out.append(indexBlock);
        pad(out, headerEnd);
        for (const MeshFile::Bounds &box : subsets) {
            put(out, subsetCount);
            put(out, subsetOffset);
            for (const std::array<float, 3> &corner : {box.minimum, box.maximum}) {
                for (const float value : corner)
                    put(out, value);
            }
            put(out, 0u);
            put(out, 2u); // "s" and its terminator in UTF-16
            if (version >= 5) {
                put(out, 0u);
                put(out, 0u);
            }
        }
        pad(out, headerEnd);
        for (qsizetype i = 0; i < subsets.size(); ++i) {
            out.append("s\0\0\0", 4);
            pad(out, headerEnd);
        }
        const quint32 written = size.value_or(quint32(out.size() - headerEnd));
        qToLittleEndian(written, out.data() + 8);
        return out;
    }
};

// A file of meshes, each with its number, and the table and footer after them; `tableAt`
// replaces the table's offset the footer states, `count` the number of meshes.
inline QByteArray file(const QList<std::pair<quint32, QByteArray>> &meshes,
                       std::optional<quint32> tableAt = {}, std::optional<quint32> count = {},
                       quint32 mark = 555777497, quint32 version = 1)
{
    QByteArray out;
    QList<std::pair<quint32, quint64>> entries;
    for (const auto &[id, bytes] : meshes) {
        entries.append({id, quint64(out.size())});
        out.append(bytes);
    }
    const quint32 table = quint32(out.size());
    for (const auto &[id, offset] : entries) {
        char bytes[8];
        qToLittleEndian(offset, bytes);
        out.append(bytes, 8);
        put(out, id);
        put(out, 0u);
    }
    put(out, mark);
    put(out, version);
    put(out, tableAt.value_or(table));
    put(out, count.value_or(quint32(entries.size())));
    return out;
}

// A file of that one mesh.
inline QByteArray fileOf(const Mesh &mesh)
{
    return file({{1, mesh.bytes()}});
}

} // namespace MeshFiles
