// The native part of the Fluid subset: the clipboard of Fluid.Core and the image provider
// "materialicons" behind Fluid.Controls' Utils.iconUrl. Every engine that loads the client's
// QML calls fluid::registerTypes once. GUI thread only.
#pragma once

#include <QColor>
#include <QObject>
#include <QQuickImageProvider>

class QQmlEngine;

namespace fluid {

// The system clipboard's text, kept current as other programs change it.
class Clipboard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit Clipboard(QObject *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

signals:
    void textChanged();
};

// Draws the glyph of a Material icon ("action/search": the ligature "search" of the Material
// Icons font in the resources) on transparent, white or already in the tint the Icon item
// asks for ("action/search?color=80ff0000", hex ARGB or RGB): a tinted icon then draws as a
// plain picture, without a shader program of its own. An unknown name gives an empty image,
// a bad colour a white glyph, a size past MaximumSize the largest one; each with a warning.
class MaterialIconProvider : public QQuickImageProvider
{
public:
    static constexpr int DefaultSize = 48;
    static constexpr int MaximumSize = 2048;

    MaterialIconProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The font's ligature for a Material icon name ("action/search" or "search"): the name
    // itself, or its replacement where the font renamed or dropped an icon of the older set.
    static QString glyphName(const QString &id);
    // Whether the font draws the icon as one glyph.
    static bool hasIcon(const QString &id);

    // The opaque colour the glyph is drawn in for the id's "color", white without one.
    static QColor tint(const QString &id);
    // The colour of hex digits (ARGB or RGB), invalid for anything else.
    static QColor colourOfHex(const QString &text);

    // The font's family, loaded from the resources once.
    static QString fontFamily();
};

// A picture of the program's resources tinted as the colour overlay tints it (each pixel's
// colour mixed with the tint by the tint's alpha, the pixel's own alpha kept):
// "<hex ARGB or RGB>/<resource path>", "00a74b/icons/logo.svg" for ":/icons/logo.svg", drawn
// to fit the requested size. Only resources are read; a missing or unreadable one gives an
// empty image, a bad colour the picture untinted, a size past the bound the largest; each with
// a warning.
class TintedImageProvider : public QQuickImageProvider
{
public:
    static constexpr int MaximumSize = MaterialIconProvider::MaximumSize;

    TintedImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// The C++ types of Fluid.Core and the providers "materialicons" and "tinted" on the engine.
void registerTypes(QQmlEngine *engine);

} // namespace fluid
