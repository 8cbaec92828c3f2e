#include "qmlhelpers/pixelsampler.h"

#include <QImageReader>
#include <QtConcurrent>

PixelInspector::PixelInspector(QObject *parent)
    : QObject(parent)
{ }

// A read still running is left to finish in the pool; its result goes nowhere.
PixelInspector::~PixelInspector() = default;

QImage PixelInspector::readMask(const QString &path, int maximumSide)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > maximumSide || full.height() > maximumSide))
        reader.setScaledSize(full.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio)
                                     .expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A format without a size up front decodes whole: the mask is still kept small.
    if (image.width() > maximumSide || image.height() > maximumSide)
        image = image.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_Alpha8);
}

void PixelInspector::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    if (m_reading) {
        m_reading->disconnect(this);
        m_reading->deleteLater();
        m_reading = nullptr;
    }
    // A source that fails leaves no mask: the one loaded before is dropped.
    setMask(QImage());
    const QString path = source.isLocalFile() ? source.toLocalFile() : QString();
    if (path.isEmpty())
        return;
    m_reading = new QFutureWatcher<QImage>(this);
    QFutureWatcher<QImage> *reading = m_reading;
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading] {
        if (reading != m_reading)
            return;
        m_reading = nullptr;
        reading->deleteLater();
        setMask(reading->result());
    });
    reading->setFuture(QtConcurrent::run(&PixelInspector::readMask, path, MaximumSide));
}

void PixelInspector::setMask(const QImage &mask)
{
    if (mask.isNull() && m_mask.isNull())
        return;
    m_mask = mask;
    emit loadedChanged();
}

QColor PixelInspector::pixel(int x, int y) const
{
    if (!m_mask.valid(x, y))
        return {};
    return QColor(0, 0, 0, qAlpha(m_mask.pixel(x, y)));
}
