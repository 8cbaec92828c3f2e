// Encoding and decoding of BACnet tagged data (ANSI/ASHRAE 135, clause 20.2): application
// and context tags, opening and closing tags and the primitive values they carry. Every
// read checks the bounds of the buffer it reads; a failed read leaves the reader failed
// and every later read fails too. Plain values, usable on any thread.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace Bacnet {

// Object types of the standard that this device knows.
enum ObjectTypeNumber : quint16 {
    ObjectAnalogInput = 0,
    ObjectAnalogOutput = 1,
    ObjectAnalogValue = 2,
    ObjectBinaryInput = 3,
    ObjectBinaryOutput = 4,
    ObjectBinaryValue = 5,
    ObjectDevice = 8,
    ObjectMultiStateInput = 13,
    ObjectMultiStateValue = 19,
    ObjectStructuredView = 29,
    ObjectCharacterStringValue = 40,
    ObjectIntegerValue = 45,
    ObjectTypeNone = 65535,
};

enum PropertyId : quint32 {
    PropApduTimeout = 11,
    PropApplicationSoftwareVersion = 12,
    PropDescription = 28,
    PropDeviceAddressBinding = 30,
    PropEventState = 36,
    PropFirmwareRevision = 44,
    PropLocation = 58,
    PropMaxApduLengthAccepted = 62,
    PropModelName = 70,
    PropNumberOfApduRetries = 73,
    PropNumberOfStates = 74,
    PropObjectIdentifier = 75,
    PropObjectList = 76,
    PropObjectName = 77,
    PropObjectType = 79,
    PropOptional = 80,
    PropOutOfService = 81,
    PropPolarity = 84,
    PropPresentValue = 85,
    PropProtocolObjectTypesSupported = 96,
    PropProtocolServicesSupported = 97,
    PropProtocolVersion = 98,
    PropReliability = 103,
    PropRequired = 105,
    PropSegmentationSupported = 107,
    PropStateText = 110,
    PropStatusFlags = 111,
    PropSystemStatus = 112,
    PropUnits = 117,
    PropVendorIdentifier = 120,
    PropVendorName = 121,
    PropProtocolRevision = 139,
    PropDatabaseRevision = 155,
    PropNodeSubtype = 207,
    PropNodeType = 208,
    PropStructuredObjectList = 209,
    PropSubordinateAnnotations = 210,
    PropSubordinateList = 211,
    PropPropertyList = 371,
    PropSubordinateNodeTypes = 489,
    PropSubordinateRelationships = 490,
    PropAll = 8,
    PropArrayIndexAll = 0xFFFFFFFF,
};

enum ApplicationTag : quint8 {
    TagNull = 0,
    TagBoolean = 1,
    TagUnsigned = 2,
    TagSigned = 3,
    TagReal = 4,
    TagDouble = 5,
    TagOctetString = 6,
    TagCharacterString = 7,
    TagBitString = 8,
    TagEnumerated = 9,
    TagDate = 10,
    TagTime = 11,
    TagObjectId = 12,
};

// Error classes and codes of Error PDUs.
enum ErrorClass : quint32 { ErrorClassDevice = 0, ErrorClassObject = 1, ErrorClassProperty = 2,
                            ErrorClassResources = 3, ErrorClassSecurity = 4, ErrorClassServices = 5 };
enum ErrorCode : quint32 {
    ErrorOther = 0,
    ErrorInvalidDataType = 9,
    ErrorUnknownObject = 31,
    ErrorUnknownProperty = 32,
    ErrorValueOutOfRange = 37,
    ErrorWriteAccessDenied = 40,
    ErrorInvalidArrayIndex = 42,
    ErrorPropertyIsNotAnArray = 50,
    ErrorServiceRequestDenied = 29,
    ErrorInvalidTag = 57,
};

struct ObjectId
{
    quint16 type = 0;
    quint32 instance = 0;
    bool operator==(const ObjectId &other) const = default;
};

constexpr quint32 MaxInstance = 0x3FFFFF;

struct Date
{
    int year = 0; // 1900..2154, or 2155 for "any"
    int month = 0;
    int day = 0;
    int weekday = 0;
};

struct Time
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

// One decoded application-tagged value.
struct Value
{
    ApplicationTag tag = TagNull;
    bool boolean = false;
    quint32 unsignedValue = 0; // also enumerated
    qint32 signedValue = 0;
    float real = 0;
    double doubleValue = 0;
    QByteArray bytes; // octet string, or character string as UTF-8
    ObjectId objectId;
    Date date;
    Time time;
};

class Writer
{
public:
    void null();
    void boolean(bool value);
    void unsignedInt(quint32 value);
    void signedInt(qint32 value);
    void real(float value);
    void doubleValue(double value);
    void enumerated(quint32 value);
    // UTF-8 character string (character set 0).
    void characterString(const QByteArray &utf8);
    void bitString(const std::vector<bool> &bits);
    void objectId(const ObjectId &id);
    void date(const Date &value);
    void time(const Time &value);

    void contextUnsigned(quint8 tag, quint32 value);
    void contextEnumerated(quint8 tag, quint32 value);
    void contextObjectId(quint8 tag, const ObjectId &id);
    void openingTag(quint8 tag);
    void closingTag(quint8 tag);

    void byte(quint8 value) { m_data.append(char(value)); }
    void bytes(const QByteArray &data) { m_data.append(data); }

    const QByteArray &data() const { return m_data; }
    qsizetype size() const { return m_data.size(); }

private:
    void header(quint8 number, bool context, quint32 length);
    void unsignedData(quint8 number, bool context, quint32 value);

    QByteArray m_data;
};

struct TagHeader
{
    quint8 number = 0;
    bool context = false;
    bool opening = false;
    bool closing = false;
    // The content length, or for an application boolean its value.
    quint32 length = 0;
};

class Reader
{
public:
    Reader(const char *data, qsizetype size)
        : m_data(reinterpret_cast<const quint8 *>(data))
        , m_size(size)
    { }
    // Reads the array in place: it must outlive the reader.
    explicit Reader(const QByteArray &data)
        : Reader(data.constData(), data.size())
    { }
    explicit Reader(QByteArray &&) = delete;

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos >= m_size; }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_ok ? m_size - m_pos : 0; }

    std::optional<TagHeader> peekTag() const;
    bool isOpeningTag(quint8 number) const;
    bool isClosingTag(quint8 number) const;
    bool isContextTag(quint8 number) const;

    // Each consumes the expected tag and its content, or fails.
    bool openingTag(quint8 number);
    bool closingTag(quint8 number);
    std::optional<quint32> contextUnsigned(quint8 number);
    std::optional<ObjectId> contextObjectId(quint8 number);
    std::optional<QByteArray> contextCharacterString(quint8 number);
    std::optional<Value> applicationValue();
    // Skips one tagged item, a whole constructed one with everything up to its closing tag.
    bool skipItem();

    std::optional<quint8> byte();
    std::optional<quint16> word();
    bool skip(qsizetype count);

private:
    std::optional<TagHeader> readTag();
    std::optional<quint32> unsignedContent(quint32 length);
    bool fail()
    {
        m_ok = false;
        return false;
    }

    const quint8 *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// A character string's content as UTF-8, or none for a character set this device cannot read.
std::optional<QByteArray> decodeCharacterString(const quint8 *data, quint32 length);

} // namespace Bacnet
