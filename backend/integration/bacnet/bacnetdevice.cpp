/*
 * Turns one received frame into zero or more reply frames, one layer per method: handle checks the
 * BVLC header, handleNpdu reads the network header and the way back, and confirmed or unconfirmed
 * picks the service. The service methods read parameters through a Reader, work on the object
 * database and build the reply APDU with a Writer, and frame puts the network and BVLC headers on
 * it. The sender's address, port and Route travel down as arguments, so nothing about a request is
 * kept between calls. What lasts is the object database, the global address and the time callback.
 */
#include "integration/bacnet/bacnetdevice.h"

#include <QHash>

#include <algorithm>

namespace Bacnet {

namespace {

constexpr quint8 BvlcType = 0x81;
constexpr quint8 BvlcResult = 0x00;
constexpr quint8 BvlcForwardedNpdu = 0x04;
constexpr quint8 BvlcOriginalUnicast = 0x0A;
constexpr quint8 BvlcOriginalBroadcast = 0x0B;

// The type sits in the high four bits of the first APDU octet, hence the shifts by 4 below and the
// `>> 4` in handleNpdu: a complex ack starts with 3 << 4 = 0x30.
enum PduType : quint8 {
    PduConfirmedRequest = 0,
    PduUnconfirmedRequest = 1,
    PduSimpleAck = 2,
    PduComplexAck = 3,
    PduError = 5,
    PduReject = 6,
    PduAbort = 7,
};

// A service added here also needs a case in `confirmed`, or it is still rejected as unrecognized.
enum ConfirmedService : quint8 {
    ServiceReadProperty = 12,
    ServiceReadPropertyMultiple = 14,
    ServiceWriteProperty = 15,
    ServiceWritePropertyMultiple = 16,
};

// Who-Is, Who-Has and TimeSynchronization are acted on when received. I-Am and I-Have are sent as
// answers and ignored when other devices send them.
enum UnconfirmedService : quint8 {
    ServiceIAm = 0,
    ServiceIHave = 1,
    ServiceTimeSynchronization = 6,
    ServiceWhoHas = 7,
    ServiceWhoIs = 8,
};

// A Reject is for a request that cannot be decoded or a service that is not offered. A well-formed
// request that the database refuses gets an Error PDU instead.
enum RejectReason : quint8 {
    RejectOther = 0,
    RejectInvalidParameterDataType = 3,
    RejectInvalidTag = 4,
    RejectMissingRequiredParameter = 5,
    RejectUnrecognizedService = 9,
};

// Also the answer when a reply outgrows what the client accepts, since replies are not split.
constexpr quint8 AbortSegmentationNotSupported = 4;

// The braces take a constant such as PduReject << 4 because its value fits an octet; a value
// computed at run time needs an explicit quint8 cast, as in the NAK below.
QByteArray octets(std::initializer_list<quint8> values)
{
    QByteArray result;
    result.reserve(qsizetype(values.size()));
    for (const quint8 value : values)
        result.append(char(value));
    return result;
}

QByteArray rejectPdu(quint8 invokeId, quint8 reason)
{
    return octets({PduReject << 4, invokeId, reason});
}

QByteArray abortPdu(quint8 invokeId, quint8 reason)
{
    // The low bit says that the server side of the transaction aborts, so the first octet is 7 <<
    // 4 | 1 = 0x71.
    return octets({PduAbort << 4 | 0x01, invokeId, reason});
}

QByteArray simpleAck(quint8 invokeId, quint8 service)
{
    return octets({PduSimpleAck << 4, invokeId, service});
}

// For invoke ID 5 and ReadProperty the PDU starts 50 05 0C, followed by the class and then the
// code. WritePropertyMultiple builds its own error, which must also name the failed write.
QByteArray errorPdu(quint8 invokeId, quint8 service, const Error &error)
{
    Writer out;
    out.byte(PduError << 4);
    out.byte(invokeId);
    out.byte(service);
    out.enumerated(error.errorClass);
    out.enumerated(error.code);
    return out.data();
}

// Code 3 gives 480 and code 5 gives 1476. Codes 6 to 15 are outside the table and fall back to 50,
// the smallest size.
qsizetype maxApduFromCode(quint8 code)
{
    static const qsizetype sizes[] = {50, 128, 206, 480, 1024, 1476};
    return code < 6 ? sizes[code] : 50;
}

// A malformed request: missing data when the request ended early, else a bad tag.
QByteArray malformed(quint8 invokeId, const Reader &request)
{
    return rejectPdu(invokeId, request.remaining() == 0 ? RejectMissingRequiredParameter
                                                        : RejectInvalidTag);
}

struct PropertyReference
{
    quint32 property = 0;
    // Stands for "no index given": the whole property is meant, and no index is echoed in the
    // reply.
    quint32 arrayIndex = PropArrayIndexAll;
};

} // namespace

// For a remote route the source network and MAC of the request become the destination here, so
// that a router can carry the answer back. With a local route and a 10-octet APDU the NPDU is 2 +
// 10 = 12 octets and the BVLC length 12 + 4 = 16, sent as 00 10.
QByteArray Device::frame(quint8 function, const Route &route, const QByteArray &apdu)
{
    QByteArray npdu;
    npdu.append(char(1));
    if (route.remote) {
        npdu.append(char(0x20));
        npdu.append(char(route.network >> 8));
        npdu.append(char(route.network));
        // The length fits one octet because handleNpdu read it from one.
        npdu.append(char(route.mac.size()));
        npdu.append(route.mac);
        // The hop count, at its maximum. It belongs to the destination fields, so a local frame
        // has none.
        npdu.append(char(255));
    } else {
        npdu.append(char(0));
    }
    npdu.append(apdu);
    // The BVLC length counts its own four octets too; handle expects the same sum on receipt.
    const qsizetype length = npdu.size() + 4;
    QByteArray result;
    result.reserve(length);
    result.append(char(BvlcType));
    result.append(char(function));
    result.append(char(length >> 8));
    result.append(char(length));
    result.append(npdu);
    return result;
}

// Gives the APDU alone, because iAmBroadcast and the answer to Who-Is frame it for different
// destinations. The standard fixes the order of the four values.
QByteArray Device::iAm() const
{
    Writer out;
    out.byte(PduUnconfirmedRequest << 4);
    out.byte(ServiceIAm);
    out.objectId(m_objects.deviceId());
    out.unsignedInt(MaxApdu);
    // Has to agree with the rest of the class: `confirmed` aborts segmented requests, and
    // oversized replies are aborted rather than split.
    out.enumerated(SegmentationNone);
    out.unsignedInt(VendorIdentifier);
    return out.data();
}

Datagram Device::iAmBroadcast() const
{
    Datagram datagram;
    datagram.broadcast = true;
    datagram.data = frame(BvlcOriginalBroadcast, Route{}, iAm());
    return datagram;
}

void Device::setGlobalAddress(quint32 address, quint16 port)
{
    // Until this is set the optional is empty, and handle answers forwarded frames whatever their
    // origin.
    m_globalAddress = std::pair(address, port);
}

// An empty result means nothing is to be sent; a dropped frame and one that needs no answer look
// the same to the caller.
std::vector<Datagram> Device::handle(const QByteArray &datagram, quint32 address, quint16 port)
{
    Reader bvlc(datagram);
    const auto type = bvlc.byte();
    const auto function = bvlc.byte();
    const auto length = bvlc.word();
    // The length is read last, so when it is there the type and function are too and can be
    // dereferenced. It must match exactly: a 12-octet datagram that claims 16 is dropped, and so
    // is one with octets left over.
    if (!length || *type != BvlcType || *length != datagram.size())
        return {};
    const char *payload = datagram.constData() + 4;
    // Cannot be negative, as the reads above already took four octets.
    const qsizetype payloadSize = datagram.size() - 4;
    switch (*function) {
    case BvlcOriginalUnicast:
        return handleNpdu(payload, payloadSize, false, address, port);
    case BvlcOriginalBroadcast:
        return handleNpdu(payload, payloadSize, true, address, port);
    case BvlcForwardedNpdu: {
        // Sent on by a BBMD: answers go to the node that first sent it.
        if (payloadSize < 6)
            return {};
        // The origin is four address octets and two port octets, high octet first: BA C0 gives
        // port 0xBAC0 = 47808. Reading them as quint8 keeps octets above 127 from turning negative
        // where char is signed.
        const auto *origin = reinterpret_cast<const quint8 *>(payload);
        const quint32 originAddress = quint32(origin[0]) << 24 | quint32(origin[1]) << 16
                | quint32(origin[2]) << 8 | origin[3];
        const quint16 originPort = quint16(origin[4] << 8 | origin[5]);
        // Both parts must match, so another node behind the same address but on another port is
        // still answered.
        if (m_globalAddress && m_globalAddress->first == originAddress
            && m_globalAddress->second == originPort)
            return {};
        // A forwarded frame began as a broadcast, so it is handled as one: a confirmed request
        // inside it gets no answer.
        return handleNpdu(payload + 6, payloadSize - 6, true, originAddress, originPort);
    }
    case BvlcResult:
        return {};
    default: {
        // Table and foreign-device requests are for a BBMD, which this device is not: NAK.
        static const QHash<quint8, quint16> naks = {
                {0x01, 0x0010}, {0x02, 0x0020}, {0x03, 0x0020}, {0x05, 0x0030},
                {0x06, 0x0040}, {0x08, 0x0050}, {0x09, 0x0060},
        };
        // Function 0x05 maps to 0x0030, so the answer is 81 00 00 06 00 30. A function that is not
        // in the table gets no answer.
        const auto nak = naks.constFind(*function);
        if (nak == naks.constEnd())
            return {};
        Datagram answer;
        answer.address = address;
        answer.port = port;
        answer.data = octets({BvlcType, BvlcResult, 0, 6, quint8(*nak >> 8), quint8(*nak & 0xFF)});
        return {answer};
    }
    }
}

// Walks the optional header fields in wire order: destination, source, hop count. The control bits
// say which are present, 0x20 for the destination and the hop count, 0x08 for the source;
// misreading one would shift the start of the APDU.
std::vector<Datagram> Device::handleNpdu(const char *data, qsizetype size, bool broadcast,
                                         quint32 address, quint16 port)
{
    Reader npdu(data, size);
    const auto version = npdu.byte();
    const auto control = npdu.byte();
    if (!control || *version != 1)
        return {};
    // Network layer messages are for routers.
    if (*control & 0x80)
        return {};
    Route route;
    bool forAnotherNetwork = false;
    if (*control & 0x20) {
        const auto network = npdu.word();
        const auto length = npdu.byte();
        if (!length || !npdu.skip(*length))
            return {};
        forAnotherNetwork = *network != 0xFFFF;
        // Network 0xFFFF addresses all networks, and an empty destination MAC addresses everyone
        // on one network. The flag is only raised here: a frame that came as a BVLC broadcast
        // stays a broadcast.
        broadcast = broadcast || *network == 0xFFFF || *length == 0;
    }
    if (*control & 0x08) {
        const auto network = npdu.word();
        const auto length = npdu.byte();
        // Without a MAC an answer could not be addressed. Comparing the length with what remains
        // keeps the copy into route.mac inside the buffer.
        if (!length || *length == 0 || *length > npdu.remaining())
            return {};
        route.remote = true;
        route.network = *network;
        route.mac = QByteArray(data + npdu.position(), *length);
        npdu.skip(*length);
    }
    // Announced by the destination's bit but placed after the source fields, so it cannot be read
    // in the first block.
    if (*control & 0x20) {
        if (!npdu.byte()) // hop count
            return {};
    }
    if (forAnotherNetwork || !npdu.ok())
        return {};

    const char *apdu = data + npdu.position();
    const qsizetype apduSize = size - npdu.position();
    if (apduSize < 1)
        return {};
    // Acks, errors, rejects and aborts match neither branch below and give an empty result, as no
    // confirmed request is sent from here that they could answer.
    const quint8 pduType = quint8(apdu[0]) >> 4;
    std::vector<Datagram> out;
    if (pduType == PduConfirmedRequest) {
        // A request sent to everyone is not answered by a confirmed service.
        if (broadcast)
            return {};
        const auto reply = confirmed(apdu, apduSize);
        if (reply) {
            Datagram answer;
            answer.address = address;
            answer.port = port;
            answer.data = frame(BvlcOriginalUnicast, route, *reply);
            out.push_back(std::move(answer));
        }
    } else if (pduType == PduUnconfirmedRequest) {
        unconfirmed(apdu, apduSize, broadcast, route, address, port, out);
    }
    return out;
}

// Without an invoke ID nothing ties an answer to the request, so that is the one case with no
// reply. From there on every path returns a PDU.
std::optional<QByteArray> Device::confirmed(const char *data, qsizetype size)
{
    Reader header(data, size);
    const auto first = header.byte();
    const auto sizes = header.byte();
    const auto invokeId = header.byte();
    if (!invokeId)
        return std::nullopt;
    // Must be tested before the service is read: in a segmented request the octets after the
    // invoke ID are the sequence number and window size.
    if (*first & 0x08) {
        // Segmented requests are refused: this device accepts whole APDUs only.
        return abortPdu(*invokeId, AbortSegmentationNotSupported);
    }
    const auto service = header.byte();
    if (!service)
        return rejectPdu(*invokeId, RejectMissingRequiredParameter);
    // The low four bits of the second octet tell how large an APDU the client accepts, and this
    // device's own limit caps it: code 3 gives the smaller of 480 and MaxApdu.
    const qsizetype maxApdu = std::min<qsizetype>(maxApduFromCode(*sizes & 0x0F), MaxApdu);
    // A new reader over the parameters alone, so that its end and its remaining count concern them
    // and not the header.
    Reader request(data + header.position(), size - header.position());
    switch (*service) {
    case ServiceReadProperty:
        return readProperty(*invokeId, request, maxApdu);
    case ServiceReadPropertyMultiple:
        return readPropertyMultiple(*invokeId, request, maxApdu);
    case ServiceWriteProperty:
        return writeProperty(*invokeId, request);
    case ServiceWritePropertyMultiple:
        return writePropertyMultiple(*invokeId, request);
    default:
        return rejectPdu(*invokeId, RejectUnrecognizedService);
    }
}

QByteArray Device::readProperty(quint8 invokeId, Reader &request, qsizetype maxApdu)
{
    const auto object = request.contextObjectId(0);
    // Not read once the object has failed, so the reader stays where decoding stopped, which is
    // what `malformed` judges by.
    const auto property = object ? request.contextUnsigned(1) : std::nullopt;
    quint32 arrayIndex = PropArrayIndexAll;
    if (property && request.isContextTag(2)) {
        const auto index = request.contextUnsigned(2);
        if (index)
            arrayIndex = *index;
    }
    // The test of ok() covers an array index whose tag is there but whose value cannot be read;
    // otherwise the whole property would be returned as if no index had been given.
    if (!request.ok() || !property)
        return malformed(invokeId, request);
    if (!request.atEnd())
        return rejectPdu(invokeId, RejectInvalidTag);

    // The value gets a writer of its own, so an error can replace the reply before any of the ack
    // is built.
    Writer value;
    if (const auto error = m_objects.readProperty(*object, *property, arrayIndex, value))
        return errorPdu(invokeId, ServiceReadProperty, *error);
    Writer out;
    out.byte(PduComplexAck << 4);
    out.byte(invokeId);
    out.byte(ServiceReadProperty);
    out.contextObjectId(0, *object);
    out.contextUnsigned(1, *property);
    if (arrayIndex != PropArrayIndexAll)
        out.contextUnsigned(2, arrayIndex);
    out.openingTag(3);
    out.bytes(value.data());
    out.closingTag(3);
    // Measured before `frame` adds its headers, because the client's limit counts the APDU only.
    if (out.size() > maxApdu)
        return abortPdu(invokeId, AbortSegmentationNotSupported);
    return out.data();
}

// A property that cannot be read gets its error in place of its value, and the others are still
// answered. A malformed request or an oversized reply discards everything built so far.
QByteArray Device::readPropertyMultiple(quint8 invokeId, Reader &request, qsizetype maxApdu)
{
    Writer out;
    out.byte(PduComplexAck << 4);
    out.byte(invokeId);
    out.byte(ServiceReadPropertyMultiple);
    bool any = false;
    while (!request.atEnd()) {
        const auto object = request.contextObjectId(0);
        if (!object || !request.openingTag(1))
            return malformed(invokeId, request);
        std::vector<PropertyReference> references;
        // Testing ok() ends the loop once the reader has failed, when no closing tag would be
        // found any more.
        while (request.ok() && !request.isClosingTag(1)) {
            PropertyReference reference;
            const auto property = request.contextUnsigned(0);
            if (!property)
                return malformed(invokeId, request);
            reference.property = *property;
            if (request.isContextTag(1)) {
                const auto index = request.contextUnsigned(1);
                if (!index)
                    return malformed(invokeId, request);
                reference.arrayIndex = *index;
            }
            references.push_back(reference);
        }
        if (!request.closingTag(1) || references.empty())
            return malformed(invokeId, request);
        any = true;

        out.contextObjectId(0, *object);
        out.openingTag(1);
        const bool known = m_objects.isVisible(*object);
        for (const PropertyReference &reference : references) {
            std::vector<quint32> expanded;
            const bool special = reference.property == PropAll
                    || reference.property == PropRequired || reference.property == PropOptional;
            if (special && known) {
                const std::vector<quint32> all = m_objects.properties(*object);
                const std::vector<quint32> required = m_objects.requiredProperties(*object);
                for (const quint32 property : all) {
                    const bool isRequired = std::find(required.begin(), required.end(), property)
                            != required.end();
                    // PropAll takes every property. For PropRequired the left side is true and the
                    // required ones match; for PropOptional it is false and the others match.
                    if (reference.property == PropAll
                        || (reference.property == PropRequired) == isRequired)
                        expanded.push_back(property);
                }
            } else {
                // A special identifier on an object that is not visible is passed on as it stands,
                // so the object still gets a result instead of an empty list.
                expanded.push_back(reference.property);
            }
            for (const quint32 property : expanded) {
                out.contextUnsigned(2, property);
                if (reference.arrayIndex != PropArrayIndexAll)
                    out.contextUnsigned(3, reference.arrayIndex);
                Writer value;
                const auto error = m_objects.readProperty(
                        *object, property, special ? PropArrayIndexAll : reference.arrayIndex,
                        value);
                if (error) {
                    out.openingTag(5);
                    out.enumerated(error->errorClass);
                    out.enumerated(error->code);
                    out.closingTag(5);
                } else {
                    out.openingTag(4);
                    out.bytes(value.data());
                    out.closingTag(4);
                }
                // Tested after each property, so a long list stops being read as soon as it cannot
                // fit. The test after the loops covers the closing tags written since.
                if (out.size() > maxApdu)
                    return abortPdu(invokeId, AbortSegmentationNotSupported);
            }
        }
        out.closingTag(1);
    }
    if (!any)
        return rejectPdu(invokeId, RejectMissingRequiredParameter);
    if (out.size() > maxApdu)
        return abortPdu(invokeId, AbortSegmentationNotSupported);
    return out.data();
}

QByteArray Device::writeProperty(quint8 invokeId, Reader &request)
{
    const auto object = request.contextObjectId(0);
    const auto property = object ? request.contextUnsigned(1) : std::nullopt;
    quint32 arrayIndex = PropArrayIndexAll;
    if (property && request.isContextTag(2)) {
        if (const auto index = request.contextUnsigned(2))
            arrayIndex = *index;
    }
    if (!property || !request.openingTag(3))
        return malformed(invokeId, request);
    // Exactly one value is taken between the tags; a second one makes the closing tag fail and the
    // request malformed.
    const auto value = request.applicationValue();
    if (!value || !request.closingTag(3))
        return malformed(invokeId, request);
    // 16 is the lowest BACnet priority and applies when the request names none. A given priority
    // is passed on as received.
    quint32 priority = 16;
    if (request.isContextTag(4)) {
        const auto given = request.contextUnsigned(4);
        if (!given)
            return malformed(invokeId, request);
        priority = *given;
    }
    if (!request.atEnd())
        return rejectPdu(invokeId, RejectInvalidTag);
    if (const auto error =
                m_objects.writeProperty(*object, *property, arrayIndex, *value, priority))
        return errorPdu(invokeId, ServiceWriteProperty, *error);
    return simpleAck(invokeId, ServiceWriteProperty);
}

// Works in two passes: decode everything, then write in request order. The first failure ends the
// second pass and is named in the error. If the second of three writes fails, the first stays in
// effect and the third is not tried.
QByteArray Device::writePropertyMultiple(quint8 invokeId, Reader &request)
{
    struct Write
    {
        ObjectId object;
        quint32 property = 0;
        quint32 arrayIndex = PropArrayIndexAll;
        Value value;
        quint32 priority = 16;
    };
    // The whole request is decoded before anything is written, so a malformed tail
    // changes nothing.
    std::vector<Write> writes;
    while (!request.atEnd()) {
        const auto object = request.contextObjectId(0);
        if (!object || !request.openingTag(1))
            return malformed(invokeId, request);
        while (request.ok() && !request.isClosingTag(1)) {
            Write write;
            write.object = *object;
            const auto property = request.contextUnsigned(0);
            if (!property)
                return malformed(invokeId, request);
            write.property = *property;
            if (request.isContextTag(1)) {
                const auto index = request.contextUnsigned(1);
                if (!index)
                    return malformed(invokeId, request);
                write.arrayIndex = *index;
            }
            if (!request.openingTag(2))
                return malformed(invokeId, request);
            const auto value = request.applicationValue();
            if (!value || !request.closingTag(2))
                return malformed(invokeId, request);
            write.value = *value;
            if (request.isContextTag(3)) {
                const auto priority = request.contextUnsigned(3);
                if (!priority)
                    return malformed(invokeId, request);
                write.priority = *priority;
            }
            writes.push_back(write);
        }
        if (!request.closingTag(1))
            return malformed(invokeId, request);
    }
    if (writes.empty())
        return rejectPdu(invokeId, RejectMissingRequiredParameter);

    for (const Write &write : writes) {
        const auto error = m_objects.writeProperty(write.object, write.property, write.arrayIndex,
                                                   write.value, write.priority);
        if (!error)
            continue;
        // Class and code go inside tag 0, and tag 1 names the object, property and any index that
        // failed, so the client can tell how far the writes got.
        Writer out;
        out.byte(PduError << 4);
        out.byte(invokeId);
        out.byte(ServiceWritePropertyMultiple);
        out.openingTag(0);
        out.enumerated(error->errorClass);
        out.enumerated(error->code);
        out.closingTag(0);
        out.openingTag(1);
        out.contextObjectId(0, write.object);
        out.contextUnsigned(1, write.property);
        if (write.arrayIndex != PropArrayIndexAll)
            out.contextUnsigned(2, write.arrayIndex);
        out.closingTag(1);
        return out.data();
    }
    return simpleAck(invokeId, ServiceWritePropertyMultiple);
}

// Replies are appended to `out`, and silence is a normal outcome. Malformed requests are dropped
// without a Reject, as an unconfirmed request has no invoke ID to refer to.
void Device::unconfirmed(const char *data, qsizetype size, bool broadcast, const Route &route,
                         quint32 address, quint16 port, std::vector<Datagram> &out)
{
    if (size < 2)
        return;
    const quint8 service = quint8(data[1]);
    Reader request(data + 2, size - 2);
    // Answers to a question asked of everyone go to everyone; to one asked of this device
    // alone, to the one who asked.
    const auto answer = [&](const QByteArray &apdu) {
        Datagram datagram;
        datagram.broadcast = broadcast;
        datagram.address = address;
        datagram.port = port;
        // A broadcast goes out with an empty route and so without a destination network; a single
        // asker beyond a router is reached through its own route.
        datagram.data = frame(broadcast ? BvlcOriginalBroadcast : BvlcOriginalUnicast,
                              broadcast ? Route{} : route, apdu);
        out.push_back(std::move(datagram));
    };
    // No range at all means every device is asked. With 100 and 200, instance 150 answers and 250
    // does not; a low limit without a high one counts as no match. The limits are consumed, which
    // leaves the reader at the object or name of a Who-Has.
    const auto inRange = [&](Reader &reader) {
        if (!reader.isContextTag(0))
            return true;
        const auto low = reader.contextUnsigned(0);
        const auto high = low ? reader.contextUnsigned(1) : std::nullopt;
        if (!high)
            return false;
        const quint32 instance = m_objects.device().instance;
        return *low <= instance && instance <= *high;
    };

    switch (service) {
    case ServiceWhoIs:
        if (inRange(request) && request.ok() && request.atEnd())
            answer(iAm());
        return;
    case ServiceWhoHas: {
        if (!inRange(request) || !request.ok())
            return;
        std::optional<ObjectId> found;
        // Tag 2 asks by identifier, otherwise a name is expected in tag 3. An object that is not
        // visible leaves `found` empty and the question unanswered, just like an unknown one.
        if (request.isContextTag(2)) {
            const auto object = request.contextObjectId(2);
            if (object && m_objects.isVisible(*object))
                found = object;
        } else {
            const auto name = request.contextCharacterString(3);
            if (name)
                found = m_objects.findByName(*name);
        }
        if (!found || !request.ok() || !request.atEnd())
            return;
        Writer apdu;
        apdu.byte(PduUnconfirmedRequest << 4);
        apdu.byte(ServiceIHave);
        apdu.objectId(m_objects.deviceId());
        apdu.objectId(*found);
        const Object *object = m_objects.object(*found);
        // When the database gives no object for the identifier, the device's own name is sent.
        apdu.characterString(object ? object->name : m_objects.device().name);
        answer(apdu.data());
        return;
    }
    case ServiceTimeSynchronization: {
        if (!timeSynchronization)
            return;
        const auto date = request.applicationValue();
        const auto time = date ? request.applicationValue() : std::nullopt;
        // The time is read only after a date was, so a time that has a value also makes `date`
        // valid to dereference.
        if (!time || date->tag != TagDate || time->tag != TagTime || !request.atEnd())
            return;
        const Date &d = date->date;
        const Time &t = time->time;
        // 255, which BACnet uses for an unspecified field, is beyond the limits for month, day,
        // hour, minute, second and hundredths, so such a message does not reach the callback.
        const bool valid = d.year < 2155 && d.month >= 1 && d.month <= 12 && d.day >= 1
                && d.day <= 31 && t.hour < 24 && t.minute < 60 && t.second < 60
                && t.hundredths < 100;
        if (valid)
            timeSynchronization(d, t);
        return;
    }
    default:
        return;
    }
}

} // namespace Bacnet
