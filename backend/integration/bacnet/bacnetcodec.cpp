/*
 * Turns BACnet primitive values into tagged bytes and back. Writer methods append to one growing
 * buffer; apart from opening and closing tags, their tag octets come from header(), and multi-byte
 * contents go out highest byte first. Reader walks a borrowed buffer with a position and a failure
 * flag that is never reset: readTag() decodes a header, then the calling method consumes the
 * content it announces. The peeking tests work on a copy, so an optional element can be probed
 * before a consuming call, which fails the reader on a mismatch.
 */
#include "integration/bacnet/bacnetcodec.h"

#include <QString>

#include <cstring>

namespace Bacnet {

// Writes the tag octet: number in the high four bits, 0x08 for a context tag, length in the low
// three. Context tag 2 with one content byte gives 0x20 | 0x08 | 1 = 0x29. The caller must append
// exactly `length` bytes afterwards, except for a boolean, whose value travels in the length bits.
void Writer::header(quint8 number, bool context, quint32 length)
{
    quint8 first = context ? 0x08 : 0x00;
    // Four bits hold numbers up to 14; 15 there announces that the number follows in its own
    // octet. That octet must come before any extended length, the order in which readTag() takes
    // them.
    const bool extendedNumber = number > 14;
    first |= extendedNumber ? 0xF0 : quint8(number << 4);
    if (length <= 4) {
        m_data.append(char(first | length));
        if (extendedNumber)
            m_data.append(char(number));
        return;
    }
    m_data.append(char(first | 5));
    if (extendedNumber)
        m_data.append(char(number));
    // The low bits are now 5, meaning the length follows. One octet carries up to 253, since 254
    // and 255 announce a two-byte and a four-byte length: 300 becomes 254, 0x01, 0x2C.
    if (length <= 253) {
        m_data.append(char(length));
    } else if (length <= 0xFFFF) {
        m_data.append(char(254));
        m_data.append(char(length >> 8));
        m_data.append(char(length));
    } else {
        m_data.append(char(255));
        for (int shift = 24; shift >= 0; shift -= 8)
            m_data.append(char(length >> shift));
    }
}

// Uses the fewest bytes that hold the value, at least one, so zero is still one byte. For example
// 300 exceeds 0xFF and takes two: unsignedInt(300) yields 0x22, 0x01, 0x2C.
void Writer::unsignedData(quint8 number, bool context, quint32 value)
{
    int length = 1;
    if (value > 0xFFFFFF)
        length = 4;
    else if (value > 0xFFFF)
        length = 3;
    else if (value > 0xFF)
        length = 2;
    header(number, context, quint32(length));
    for (int i = length - 1; i >= 0; --i)
        m_data.append(char(value >> (8 * i)));
}

void Writer::null() { header(TagNull, false, 0); }

// An application boolean has no content: the length bits are the value, so true is the single
// octet 0x11 and false 0x10.
void Writer::boolean(bool value) { header(TagBoolean, false, value ? 1 : 0); }

void Writer::unsignedInt(quint32 value) { unsignedData(TagUnsigned, false, value); }

void Writer::signedInt(qint32 value)
{
    // The ranges are those of two's complement in one, two and three bytes, so the top bit of the
    // first byte sent is still the sign. -200 does not fit one byte and goes out as 0xFF, 0x38.
    int length = 4;
    if (value >= -128 && value <= 127)
        length = 1;
    else if (value >= -32768 && value <= 32767)
        length = 2;
    else if (value >= -8388608 && value <= 8388607)
        length = 3;
    header(TagSigned, false, quint32(length));
    const quint32 bits = quint32(value);
    for (int i = length - 1; i >= 0; --i)
        m_data.append(char(bits >> (8 * i)));
}

void Writer::real(float value)
{
    quint32 bits = 0;
    // Copying the bits gives the float's representation without a numeric conversion, and the
    // shifts then fix the byte order whatever the host's: 1.0 becomes 0x44, 0x3F, 0x80, 0x00,
    // 0x00.
    std::memcpy(&bits, &value, sizeof bits);
    header(TagReal, false, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_data.append(char(bits >> shift));
}

void Writer::doubleValue(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    header(TagDouble, false, 8);
    for (int shift = 56; shift >= 0; shift -= 8)
        m_data.append(char(bits >> shift));
}

void Writer::enumerated(quint32 value) { unsignedData(TagEnumerated, false, value); }

void Writer::characterString(const QByteArray &utf8)
{
    // The extra byte is the character set octet in front of the text, so even an empty string has
    // a content length of 1.
    header(TagCharacterString, false, quint32(utf8.size() + 1));
    m_data.append(char(0));
    m_data.append(utf8);
}

void Writer::bitString(const std::vector<bool> &bits)
{
    // Rounds up to whole bytes, and the content starts with one octet counting the unused bits at
    // the end. Ten bits need two bytes, so the length is 3 and the count is 16 - 10 = 6. An empty
    // vector gives just the count, 0.
    const quint32 byteCount = quint32((bits.size() + 7) / 8);
    header(TagBitString, false, byteCount + 1);
    m_data.append(char(byteCount * 8 - bits.size()));
    for (quint32 i = 0; i < byteCount; ++i) {
        quint8 octet = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const std::size_t index = std::size_t(i) * 8 + std::size_t(bit);
            // The first bit of the vector lands in the highest bit of the first byte; positions
            // past the end stay zero as padding.
            if (index < bits.size() && bits[index])
                octet |= quint8(0x80 >> bit);
        }
        m_data.append(char(octet));
    }
}

static quint32 packedObjectId(const ObjectId &id)
{
    // Ten bits of type sit above 22 bits of instance: type 8, instance 1234 packs to 0x020004D2.
    // Both parts are masked, so an oversized instance cannot spill into the type, but its high
    // bits are lost without notice.
    return (quint32(id.type & 0x3FF) << 22) | (id.instance & MaxInstance);
}

void Writer::objectId(const ObjectId &id)
{
    header(TagObjectId, false, 4);
    const quint32 packed = packedObjectId(id);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_data.append(char(packed >> shift));
}

void Writer::date(const Date &value)
{
    header(TagDate, false, 4);
    // The year is sent as an offset in one byte, 2024 as 124; 2155 gives 255, the "any" mark. The
    // other fields go out unchecked as their low eight bits.
    m_data.append(char(value.year - 1900));
    m_data.append(char(value.month));
    m_data.append(char(value.day));
    m_data.append(char(value.weekday));
}

void Writer::time(const Time &value)
{
    header(TagTime, false, 4);
    m_data.append(char(value.hour));
    m_data.append(char(value.minute));
    m_data.append(char(value.second));
    m_data.append(char(value.hundredths));
}

void Writer::contextUnsigned(quint8 tag, quint32 value) { unsignedData(tag, true, value); }

void Writer::contextEnumerated(quint8 tag, quint32 value) { unsignedData(tag, true, value); }

void Writer::contextObjectId(quint8 tag, const ObjectId &id)
{
    header(tag, true, 4);
    const quint32 packed = packedObjectId(id);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_data.append(char(packed >> shift));
}

// 0x0E is the context bit plus 6 in the length bits, which marks an opening tag: tag 3 gives 0x3E,
// and its closing tag 0x3F. Neither carries a length, and the caller must pair them, as the writer
// keeps no nesting state.
void Writer::openingTag(quint8 tag)
{
    if (tag > 14) {
        m_data.append(char(0xFE));
        m_data.append(char(tag));
    } else {
        m_data.append(char((tag << 4) | 0x0E));
    }
}

void Writer::closingTag(quint8 tag)
{
    if (tag > 14) {
        m_data.append(char(0xFF));
        m_data.append(char(tag));
    } else {
        m_data.append(char((tag << 4) | 0x0F));
    }
}

std::optional<quint8> Reader::byte()
{
    if (!m_ok || m_pos >= m_size) {
        fail();
        return std::nullopt;
    }
    return m_data[m_pos++];
}

std::optional<quint16> Reader::word()
{
    // Both bytes are read before either is tested; this is harmless because once the first read
    // fails the second fails too.
    const auto high = byte();
    const auto low = byte();
    if (!high || !low)
        return std::nullopt;
    return quint16(*high << 8 | *low);
}

bool Reader::skip(qsizetype count)
{
    // Comparing with the remaining size, rather than adding to m_pos, cannot overflow for a huge
    // count taken from the input.
    if (!m_ok || count < 0 || count > m_size - m_pos)
        return fail();
    m_pos += count;
    return true;
}

// Leaves m_pos at the first content byte. The announced length is not compared with the buffer
// here, so a method that touches the content directly must do that first.
std::optional<TagHeader> Reader::readTag()
{
    const auto first = byte();
    if (!first)
        return std::nullopt;
    TagHeader tag;
    tag.context = (*first & 0x08) != 0;
    tag.number = *first >> 4;
    if (tag.number == 15) {
        const auto extended = byte();
        if (!extended)
            return std::nullopt;
        if (*extended == 255) {
            fail();
            return std::nullopt;
        }
        tag.number = *extended;
    }
    const quint8 lengthBits = *first & 0x07;
    // In a context tag, 6 and 7 in the length bits are marks and not lengths, so this must be
    // decided before the length is decoded. Such a tag keeps length 0.
    if (tag.context && lengthBits == 6) {
        tag.opening = true;
        return tag;
    }
    if (tag.context && lengthBits == 7) {
        tag.closing = true;
        return tag;
    }
    if (!tag.context && (lengthBits == 6 || lengthBits == 7) && tag.number != TagBoolean) {
        // Opening and closing tags are context tags only.
        fail();
        return std::nullopt;
    }
    if (lengthBits < 5) {
        tag.length = lengthBits;
        return tag;
    }
    // For an application boolean the bits are the value, so 5 must not start an extended length.
    // Values above 1 are passed on and refused by applicationValue().
    if (!tag.context && tag.number == TagBoolean) {
        tag.length = lengthBits;
        return tag;
    }
    const auto extendedLength = byte();
    if (!extendedLength)
        return std::nullopt;
    if (*extendedLength <= 253) {
        tag.length = *extendedLength;
    } else if (*extendedLength == 254) {
        const auto length = word();
        if (!length)
            return std::nullopt;
        tag.length = *length;
    } else {
        const auto high = word();
        const auto low = word();
        if (!high || !low)
            return std::nullopt;
        tag.length = quint32(*high) << 16 | *low;
    }
    return tag;
}

// The copy takes only the pointer, sizes and flag, not the data. A truncated tag fails the copy
// alone, so this reader keeps its position and state.
std::optional<TagHeader> Reader::peekTag() const
{
    Reader copy = *this;
    return copy.readTag();
}

bool Reader::isOpeningTag(quint8 number) const
{
    const auto tag = peekTag();
    return tag && tag->opening && tag->number == number;
}

bool Reader::isClosingTag(quint8 number) const
{
    const auto tag = peekTag();
    return tag && tag->closing && tag->number == number;
}

bool Reader::isContextTag(quint8 number) const
{
    const auto tag = peekTag();
    return tag && tag->context && !tag->opening && !tag->closing && tag->number == number;
}

bool Reader::openingTag(quint8 number)
{
    const auto tag = readTag();
    if (!tag || !tag->opening || tag->number != number)
        return fail();
    return true;
}

bool Reader::closingTag(quint8 number)
{
    const auto tag = readTag();
    if (!tag || !tag->closing || tag->number != number)
        return fail();
    return true;
}

// Accepts one to four bytes, so a zero length fails, as does a longer number even if its leading
// bytes are zero. Bounds are checked byte by byte.
std::optional<quint32> Reader::unsignedContent(quint32 length)
{
    if (length < 1 || length > 4) {
        fail();
        return std::nullopt;
    }
    quint32 value = 0;
    for (quint32 i = 0; i < length; ++i) {
        const auto octet = byte();
        if (!octet)
            return std::nullopt;
        value = value << 8 | *octet;
    }
    return value;
}

// A wrong tag is consumed and fails the reader, so probe an optional parameter with isContextTag()
// first.
std::optional<quint32> Reader::contextUnsigned(quint8 number)
{
    const auto tag = readTag();
    if (!tag || !tag->context || tag->opening || tag->closing || tag->number != number) {
        fail();
        return std::nullopt;
    }
    return unsignedContent(tag->length);
}

std::optional<ObjectId> Reader::contextObjectId(quint8 number)
{
    const auto tag = readTag();
    if (!tag || !tag->context || tag->opening || tag->closing || tag->number != number
        || tag->length != 4) {
        fail();
        return std::nullopt;
    }
    const auto packed = unsignedContent(4);
    if (!packed)
        return std::nullopt;
    return ObjectId{quint16(*packed >> 22), *packed & MaxInstance};
}

// The caller must ensure that `length` bytes are readable at `data`. The first selects the
// character set, so a length of 1 is an empty string and 0 is an error. UTF-8 input is passed
// through without validation.
std::optional<QByteArray> decodeCharacterString(const quint8 *data, quint32 length)
{
    if (length < 1)
        return std::nullopt;
    const quint8 charset = data[0];
    const char *text = reinterpret_cast<const char *>(data + 1);
    const qsizetype size = qsizetype(length - 1);
    switch (charset) {
    case 0: // UTF-8
        return QByteArray(text, size);
    case 4: { // UCS-2, big-endian
        // Each character takes two bytes, so an odd size means a cut one.
        if (size % 2 != 0)
            return std::nullopt;
        QString result;
        result.reserve(size / 2);
        for (qsizetype i = 0; i < size; i += 2)
            result.append(QChar(char16_t(quint8(text[i]) << 8 | quint8(text[i + 1]))));
        return result.toUtf8();
    }
    case 5: // ISO 8859-1
        return QString::fromLatin1(text, size).toUtf8();
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> Reader::contextCharacterString(quint8 number)
{
    const auto tag = readTag();
    // The decoder reads straight from the buffer without knowing its end, so the whole content
    // must be present before the call.
    if (!tag || !tag->context || tag->opening || tag->closing || tag->number != number
        || qsizetype(tag->length) > m_size - m_pos) {
        fail();
        return std::nullopt;
    }
    const auto text = decodeCharacterString(m_data + m_pos, tag->length);
    if (!text) {
        fail();
        return std::nullopt;
    }
    m_pos += tag->length;
    return text;
}

std::optional<Value> Reader::applicationValue()
{
    const auto tag = readTag();
    if (!tag || tag->context || tag->opening || tag->closing || tag->number > TagObjectId) {
        fail();
        return std::nullopt;
    }
    Value value;
    value.tag = ApplicationTag(tag->number);
    const quint32 length = tag->length;
    // Handled before the bounds check because the length is the value here: a true in the buffer's
    // last byte has no content after it and would otherwise be refused.
    if (value.tag == TagBoolean) {
        if (length > 1) {
            fail();
            return std::nullopt;
        }
        value.boolean = length == 1;
        return value;
    }
    if (qsizetype(length) > m_size - m_pos) {
        fail();
        return std::nullopt;
    }
    // The cases that read through this pointer must advance m_pos themselves; those using
    // unsignedContent() have it advanced by byte().
    const quint8 *content = m_data + m_pos;
    switch (value.tag) {
    case TagNull:
        if (length != 0) {
            fail();
            return std::nullopt;
        }
        return value;
    case TagUnsigned:
    case TagEnumerated: {
        const auto number = unsignedContent(length);
        if (!number)
            return std::nullopt;
        value.unsignedValue = *number;
        return value;
    }
    case TagSigned: {
        const auto number = unsignedContent(length);
        if (!number)
            return std::nullopt;
        // Moves the sign bit of a shorter number to bit 31, and the shift back copies it down:
        // 0xFF38 in two bytes is shifted by 16 each way and becomes -200.
        const int shift = 32 - int(length) * 8;
        value.signedValue = shift == 0 ? qint32(*number) : qint32(*number << shift) >> shift;
        return value;
    }
    case TagReal: {
        const auto bits = length == 4 ? unsignedContent(4) : std::nullopt;
        if (!bits) {
            fail();
            return std::nullopt;
        }
        std::memcpy(&value.real, &*bits, sizeof value.real);
        return value;
    }
    case TagDouble: {
        if (length != 8) {
            fail();
            return std::nullopt;
        }
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | content[i];
        std::memcpy(&value.doubleValue, &bits, sizeof bits);
        m_pos += 8;
        return value;
    }
    case TagOctetString:
    // A bit string keeps its leading octet with the count of unused bits in `bytes`.
    case TagBitString:
        value.bytes = QByteArray(reinterpret_cast<const char *>(content), qsizetype(length));
        m_pos += length;
        return value;
    case TagCharacterString: {
        const auto text = decodeCharacterString(content, length);
        if (!text) {
            fail();
            return std::nullopt;
        }
        value.bytes = *text;
        m_pos += length;
        return value;
    }
    case TagDate:
    case TagTime:
    case TagObjectId: {
        if (length != 4) {
            fail();
            return std::nullopt;
        }
        const quint32 packed = quint32(content[0]) << 24 | quint32(content[1]) << 16
                | quint32(content[2]) << 8 | content[3];
        if (value.tag == TagDate)
            value.date = Date{content[0] + 1900, content[1], content[2], content[3]};
        else if (value.tag == TagTime)
            value.time = Time{content[0], content[1], content[2], content[3]};
        else
            value.objectId = ObjectId{quint16(packed >> 22), packed & MaxInstance};
        m_pos += 4;
        return value;
    }
    }
    fail();
    return std::nullopt;
}

bool Reader::skipItem()
{
    const auto tag = readTag();
    if (!tag)
        return false;
    // A closing tag cannot begin an item. This also catches a constructed item closed with the
    // wrong number, since the loop below hands such a tag to the nested call.
    if (tag->closing)
        return fail();
    if (tag->opening) {
        // Nesting is bounded by the buffer: every level consumes at least one byte.
        while (m_ok) {
            if (isClosingTag(tag->number))
                return closingTag(tag->number);
            if (!skipItem())
                return false;
        }
        return false;
    }
    // The length bits hold the value, so skipping them as a length would swallow the first byte of
    // the next item after a true.
    if (!tag->context && tag->number == TagBoolean)
        return true;
    return skip(qsizetype(tag->length));
}

} // namespace Bacnet
