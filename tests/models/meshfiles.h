// Quick 3D mesh files for the tests of what reads them: one as balsam made it from the plan's
// plane (a square of side 1 on the origin), and a writer of the same layout (Quick 3D's, its
// padding of one to four bytes after every block included) whose fields a test can set to
// anything, to make files of other versions, of several meshes or of lying lengths.
#pragma once

#include "models/meshbounds.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstring>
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

struct Mesh
{
    quint32 mark = 3365961549;
    quint16 version = 5;
    // The size stated, when not the one the bytes have.
    std::optional<quint32> size;
    QList<QByteArray> attributes{"attr_pos", "attr_norm"};
    // The counts and lengths as the table states them; the blocks written are of
    // `vertexBytes`, `indexBytes` and one subset a box whatever the table says.
    std::optional<quint32> statedAttributes;
    std::optional<quint32> statedNameLength;
    quint32 vertexBytes = 4 * 24;
    std::optional<quint32> statedVertexBytes;
    quint32 indexBytes = 6 * 2;
    std::optional<quint32> statedIndexBytes;
    QList<MeshBounds::Box> subsets{{{-1, -2, 0}, {1, 2, 3}}};
    std::optional<quint32> statedSubsets;

    QByteArray bytes() const
    {
        QByteArray out;
        put(out, mark);
        out.append(char(version & 0xff)).append(char(version >> 8)).append(2, '\0');
        put(out, 0u); // the size, set at the end
        const qsizetype headerEnd = out.size();
        put(out, 0u);
        put(out, statedAttributes.value_or(quint32(attributes.size())));
        put(out, 24u); // stride
        put(out, 0u);
        put(out, statedVertexBytes.value_or(vertexBytes));
        put(out, 5u); // 32-bit indices
        put(out, 0u);
        put(out, statedIndexBytes.value_or(indexBytes));
        put(out, 0u);
        put(out, statedSubsets.value_or(quint32(subsets.size())));
        put(out, 0u);
        put(out, 0u);
        put(out, 7u); // triangles
        put(out, 2u); // counter-clockwise
        for (qsizetype i = 0; i < attributes.size(); ++i) {
            put(out, 0u);
            put(out, 10u); // float
            put(out, 3u);
            put(out, quint32(12 * i));
        }
        pad(out, headerEnd);
        for (const QByteArray &name : attributes) {
            put(out, statedNameLength.value_or(quint32(name.size() + 1)));
            out.append(name).append('\0');
            pad(out, headerEnd);
        }
        out.append(QByteArray(vertexBytes, '\0'));
        pad(out, headerEnd);
        out.append(QByteArray(indexBytes, '\0'));
        pad(out, headerEnd);
        for (const MeshBounds::Box &box : subsets) {
            put(out, 6u);
            put(out, 0u);
            for (const QVector3D &corner : {box.minimum, box.maximum}) {
                put(out, corner.x());
                put(out, corner.y());
                put(out, corner.z());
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
