/*
 * Converts the settings record to and from its XML element, whose attributes hold brightness bytes
 * and the host's radio values. There is one writer, while the readers build on each other: the
 * version 3 reader calls the version 2 reader and adds the host. serializer() ties them together
 * by version, and attribute names must stay the same on both sides.
 */
#include "conversion/xmlsettings.h"

#include "conversion/xmlreading_p.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace XmlAPI::Settings {

namespace {

// A missing attribute keeps the field's value; a present one that is no 32-bit
// decimal integer reads as 0. The field keeps the low bits it holds.
template<typename Field>
void readField(const QDomElement &element, const QString &name, Field &field)
{
    // The field's present value serves as the fallback, so the record's defaults survive a missing
    // attribute.
    const int value = Detail::intAttribute(element, name, QString::number(field));
    // Doubles as range limit and bit mask, which holds for unsigned types narrower than int: 255
    // for a byte, 65535 for a word.
    constexpr int highest = std::numeric_limits<Field>::max();
    if (value < 0 || value > highest)
        Detail::noteProblem(
                element,
                u"attribute \"%1\" holds %2, outside 0 to %3"_s.arg(name).arg(value).arg(highest));
    // Runs for out-of-range values too, after they were noted: 300 & 255 stores 44 in a byte, and
    // -1 stores 255.
    field = Field(value & highest);
}

void readByte(const QDomElement &element, const QString &name, quint8 &field)
{
    readField(element, name, field);
}

void readWord(const QDomElement &element, const QString &name, quint16 &field)
{
    readField(element, name, field);
}

} // namespace

QDomElement toXElement(const Model::Settings &settings, QDomDocument &document)
{
    QDomElement element = document.createElement(tagName);
    const Model::PwmSettings &pwm = settings.pwm;
    element.setAttribute(u"byte_full_brightness"_s, QString::number(pwm.byteFor100Power));
    element.setAttribute(u"byte_high_brightness"_s, QString::number(pwm.byteFor80Power));
    element.setAttribute(u"byte_medium_brightness"_s, QString::number(pwm.byteFor60Power));
    element.setAttribute(u"byte_low_brightness"_s, QString::number(pwm.byteFor40Power));
    element.setAttribute(u"byte_dim_brightness"_s, QString::number(pwm.byteFor20Power));
    element.setAttribute(u"byte_zero_brightness"_s, QString::number(pwm.byteFor0Power));
    // Only the first entry is written; further ones do not survive a round trip. With no entry the
    // host attributes are left out, and reading the element back still adds a host with default
    // values.
    if (!settings.mrf.empty()) {
        const Model::MrfSettings &host = settings.mrf.front();
        element.setAttribute(u"host_address"_s, QString::number(host.hostAddress));
        element.setAttribute(u"host_channel"_s, QString::number(host.hostChannel));
        element.setAttribute(u"host_pan"_s, QString::number(host.hostPan));
    }
    return element;
}

// Ignores the version argument, which is there to fit the serializer's reader signature.
Model::Settings fromXElement_v2(const QDomElement &element, int)
{
    Model::Settings settings;
    Model::PwmSettings &pwm = settings.pwm;
    readByte(element, u"byte_full_brightness"_s, pwm.byteFor100Power);
    readByte(element, u"byte_high_brightness"_s, pwm.byteFor80Power);
    readByte(element, u"byte_medium_brightness"_s, pwm.byteFor60Power);
    readByte(element, u"byte_low_brightness"_s, pwm.byteFor40Power);
    readByte(element, u"byte_dim_brightness"_s, pwm.byteFor20Power);
    readByte(element, u"byte_zero_brightness"_s, pwm.byteFor0Power);
    return settings;
}

Model::Settings fromXElement_v3(const QDomElement &element, int version)
{
    Model::Settings settings = fromXElement_v2(element, version);
    Model::MrfSettings host;
    readWord(element, u"host_address"_s, host.hostAddress);
    readWord(element, u"host_pan"_s, host.hostPan);
    readByte(element, u"host_channel"_s, host.hostChannel);
    // Appended even when the element has no host attribute at all.
    settings.mrf.push_back(host);
    return settings;
}

const Kind &serializer()
{
    // Built on the first call, and the language makes that initialization thread-safe. Versions 3
    // and up, the current 11 included, use the second reader, version 2 the first, and anything
    // lower gets default settings.
    static const Kind kind(toXElement, {{2, fromXElement_v2}, {3, fromXElement_v3}});
    return kind;
}

} // namespace XmlAPI::Settings
