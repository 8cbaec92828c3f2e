/*
 * Stores two look settings per item it is attached to and signals a change only when the value
 * differs, so bindings are not run again for nothing; drawing is left to whoever reads them.
 */
#include "materialstyle.h"

MaterialStyle::MaterialStyle(QObject *parent)
    : QObject(parent)
{
}

MaterialStyle *MaterialStyle::qmlAttachedProperties(QObject *object)
{
    // The QML engine asks once per item and keeps the result; the item, as parent, owns it.
    return new MaterialStyle(object);
}

void MaterialStyle::setContainerStyle(ContainerStyle style)
{
    if (m_containerStyle == style)
        return;
    m_containerStyle = style;
    emit containerStyleChanged();
}

void MaterialStyle::setRoundedScale(RoundedScale scale)
{
    if (m_roundedScale == scale)
        return;
    m_roundedScale = scale;
    emit roundedScaleChanged();
}
