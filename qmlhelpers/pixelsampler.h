// Reads a picture's alpha into a mask and answers it for single pixels: the zone plan's hit
// test counts a point as inside a zone image only where it is not transparent. The file is
// read and decoded in the thread pool, never in the window's thread (a file may be slow or
// hang); the mask is at most `MaximumSide` pixels on its longer side, one byte a pixel, however
// large the picture (the hit test maps points by proportion). GUI thread.
#pragma once

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QUrl>

class PixelInspector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int width READ width NOTIFY loadedChanged)
    Q_PROPERTY(int height READ height NOTIFY loadedChanged)

public:
    static constexpr int MaximumSide = 1024;

    explicit PixelInspector(QObject *parent = nullptr);
    ~PixelInspector() override;

    QUrl source() const { return m_source; }
    // Starts reading the new source and returns at once; only local files load. The mask of
    // the source before is dropped at once; `loadedChanged` tells when the new one is there.
    void setSource(const QUrl &source);
    bool loaded() const { return !m_mask.isNull(); }
    int width() const { return m_mask.width(); }
    int height() const { return m_mask.height(); }
    // What the mask holds in memory.
    qsizetype maskBytes() const { return m_mask.sizeInBytes(); }

    // The pixel's alpha (its colour black); invalid outside the mask or with none loaded.
    Q_INVOKABLE QColor pixel(int x, int y) const;

    // The alpha of the picture at the path, scaled down to fit `maximumSide`; null when the
    // file is no picture. Any thread.
    static QImage readMask(const QString &path, int maximumSide);

signals:
    void sourceChanged();
    void loadedChanged();

private:
    void setMask(const QImage &mask);

    QUrl m_source;
    QImage m_mask;
    QFutureWatcher<QImage> *m_reading = nullptr;
};
