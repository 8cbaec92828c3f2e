#include "conversion/recordnumbers.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

// Collects the names of attributes with a number that is not finite or lies outside
// [min, max].
class NumberCheck
{
public:
    NumberCheck &add(const QString &name, std::initializer_list<double> values,
                     double min = -unbounded, double max = unbounded)
    {
        for (const double value : values) {
            if (!std::isfinite(value) || value < min || value > max) {
                m_names.append(name);
                break;
            }
        }
        return *this;
    }
    QStringList names() const { return m_names; }

private:
    QStringList m_names;
};

} // namespace

namespace RecordNumbers {

QStringList invalid(const Model::View3DItem &item)
{
    return NumberCheck()
            .add(u"x"_s, {item.x})
            .add(u"y"_s, {item.y})
            .add(u"z"_s, {item.z})
            .add(u"scale_x"_s, {item.scaleX})
            .add(u"scale_y"_s, {item.scaleY})
            .add(u"scale_z"_s, {item.scaleZ})
            .add(u"rotation_w"_s, {item.rotationW})
            .add(u"rotation_x"_s, {item.rotationX})
            .add(u"rotation_y"_s, {item.rotationY})
            .add(u"rotation_z"_s, {item.rotationZ})
            .add(u"opacity"_s, {double(item.opacity)}, 0, 1)
            .names();
}

} // namespace RecordNumbers
