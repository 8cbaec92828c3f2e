// Loads an image file at full resolution and answers the colour of single pixels: the zone
// plan's hit test counts a point as inside a zone image only where it is not transparent.
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QUrl>

class PixelInspector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)
    Q_PROPERTY(int width READ width NOTIFY sourceChanged)
    Q_PROPERTY(int height READ height NOTIFY sourceChanged)

public:
    explicit PixelInspector(QObject *parent = nullptr);

    QUrl source() const { return m_source; }
    // Loads at once, in the calling thread; only local files load.
    void setSource(const QUrl &source);
    bool loaded() const { return !m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Invalid outside the image or with none loaded.
    Q_INVOKABLE QColor pixel(int x, int y) const;

signals:
    void sourceChanged();

private:
    QUrl m_source;
    QImage m_image;
};
