#include "qmlhelpers/pixelsampler.h"

PixelInspector::PixelInspector(QObject *parent)
    : QObject(parent)
{ }

void PixelInspector::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    const QString path = source.toLocalFile();
    // A failed load leaves a null image: the one loaded before is dropped.
    m_image = path.isEmpty() ? QImage() : QImage(path);
    emit sourceChanged();
}

QColor PixelInspector::pixel(int x, int y) const
{
    if (!m_image.valid(x, y))
        return {};
    return m_image.pixelColor(x, y);
}
