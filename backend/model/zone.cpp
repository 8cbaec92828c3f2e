#include "model/zone.h"

namespace Model {

namespace {

// QRectF and QPointF compare fuzzily; a moved label must show as a change.
bool sameRect(const QRectF &a, const QRectF &b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

bool Zone::sameContent(const Zone &other) const
{
    return uid == other.uid && partUid == other.partUid && name == other.name && x == other.x
           && y == other.y && width == other.width && height == other.height && shape == other.shape
           && shapeParams == other.shapeParams && textShape == other.textShape
           && sameRect(textLabelGeometry, other.textLabelGeometry)
           && sameRect(textInfoGeometry, other.textInfoGeometry) && maxTextSize == other.maxTextSize
           && faultsPos.x() == other.faultsPos.x() && faultsPos.y() == other.faultsPos.y();
}

} // namespace Model
