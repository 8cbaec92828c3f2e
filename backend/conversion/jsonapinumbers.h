// Numbers of JSON:API attributes read into fixed-width integer fields without being cut
// to fit. A NumberFit collects the keys of the numbers that did not fit; usable on any
// thread, one NumberFit per record being read.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <limits>
#include <type_traits>

namespace JsonAPI {

// A received number as far as it converts: an integer kept exactly, or a double.
struct AttributeNumber
{
    enum Kind { None, Signed, Unsigned, Real };
    Kind kind = None;
    qint64 signedValue = 0;
    quint64 unsignedValue = 0;
    double realValue = 0;

    static AttributeNumber from(const QVariant &value);
    // Whether the number is whole and lies within [min, max].
    bool fits(long double min, long double max) const;
};

// Reads numbers into fixed-width integer fields without cutting them to fit. A number
// outside the field's range, or with a fraction, leaves the field 0 and its key in
// `unfit`, so that whoever applies the record can refuse it instead of applying a
// wrapped value. A value that is no number at all reads as 0, as any other conversion.
class NumberFit
{
public:
    explicit NumberFit(QStringList &unfit, const QString &prefix = {});

    // The fit for the members of a nested object, its keys noted as "prefix/key".
    NumberFit nested(const QString &key) const;

    template<typename T>
    using Underlying = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                   std::type_identity<T>>::type;

    template<typename T>
    T read(const QVariantMap &map, const QString &key, T missing)
    {
        using Limits = std::numeric_limits<Underlying<T>>;
        return readWithin(map, key, missing, Limits::min(), Limits::max());
    }

    // As read, for a field whose valid values are narrower than its type.
    template<typename T>
    T readWithin(const QVariantMap &map, const QString &key, T missing, long double min,
                 long double max)
    {
        const auto found = map.constFind(key);
        if (found == map.cend())
            return missing;
        const AttributeNumber number = AttributeNumber::from(*found);
        if (number.kind == AttributeNumber::None)
            return T(0);
        if (!number.fits(min, max)) {
            m_unfit.append(m_prefix + key);
            return T(0);
        }
        switch (number.kind) {
        case AttributeNumber::Signed:
            return T(Underlying<T>(number.signedValue));
        case AttributeNumber::Unsigned:
            return T(Underlying<T>(number.unsignedValue));
        default:
            return T(Underlying<T>(number.realValue));
        }
    }

private:
    QStringList &m_unfit;
    QString m_prefix;
};

} // namespace JsonAPI
