#include "conversion/networkaddress.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QStringView>

#include <algorithm>

namespace NetworkAddress {

namespace {

// Four decimal parts: the parser also takes "10.1" and "0x0a000001", which are no address
// an operator reads as typed ("192.168.1" would be 192.168.0.1).
bool isDottedQuad(QStringView text)
{
    const QList<QStringView> parts = text.trimmed().split(u'.');
    return parts.size() == 4 && std::all_of(parts.cbegin(), parts.cend(), [](QStringView part) {
               return !part.isEmpty() && part.size() <= 3
                   && std::all_of(part.cbegin(), part.cend(), [](QChar c) {
                          return c >= u'0' && c <= u'9';
                      });
           });
}

} // namespace

bool isNumeric(const QString &text)
{
    const QHostAddress address(text);
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return isDottedQuad(text);
    return !address.isNull();
}

bool isNumericIPv4(const QString &text)
{
    return QHostAddress(text).protocol() == QAbstractSocket::IPv4Protocol && isDottedQuad(text);
}

bool isIPv4OrHostName(const QString &text)
{
    if (isNumericIPv4(text))
        return true;
    constexpr qsizetype MaxName = 253;
    constexpr qsizetype MaxLabel = 63;
    if (text.isEmpty() || text.size() > MaxName)
        return false;
    const QList<QStringView> labels = QStringView(text).split(u'.');
    for (const QStringView label : labels) {
        if (label.isEmpty() || label.size() > MaxLabel || label.startsWith(u'-')
            || label.endsWith(u'-'))
            return false;
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
                    || (u >= u'0' && u <= u'9') || u == u'-';
            if (!allowed)
                return false;
        }
    }
    const QStringView last = labels.constLast();
    return std::any_of(last.cbegin(), last.cend(), [](QChar c) { return !c.isDigit(); });
}

} // namespace NetworkAddress
