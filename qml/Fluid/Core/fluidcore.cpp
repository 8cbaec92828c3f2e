#include "qml/Fluid/Core/fluidcore.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QTextLayout>

namespace fluid {

Clipboard::Clipboard(QObject *parent)
    : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &Clipboard::textChanged);
}

QString Clipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void Clipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

MaterialIconProvider::MaterialIconProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QString MaterialIconProvider::fontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
                QStringLiteral(":/fluid/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qWarning("The Material Icons font is missing from the resources");
            return QString();
        }
        return families.first();
    }();
    return family;
}

QImage MaterialIconProvider::requestImage(const QString &id, QSize *size,
                                          const QSize &requestedSize)
{
    const int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    const int height = requestedSize.height() > 0 ? requestedSize.height() : width;
    const QSize imageSize = width > 0 ? QSize(width, height) : QSize(DefaultSize, DefaultSize);
    if (size)
        *size = imageSize;
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // "category/name": the font knows the name, the category only sorts the icon set.
    const QString name = id.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
    QFont font(fontFamily());
    font.setPixelSize(qMin(imageSize.width(), imageSize.height()));
    font.setStyleStrategy(QFont::NoFontMerging);

    // A known name shapes into a single ligature glyph; anything else into several.
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (name.isEmpty() || runs.size() != 1 || runs.first().glyphIndexes().size() != 1
        || runs.first().glyphIndexes().first() == 0) {
        qWarning("No Material icon named \"%s\"", qPrintable(id));
        return image;
    }
    const QGlyphRun &run = runs.first();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(font);
    // The icon's em square fills the image; the glyph sits on the baseline.
    const QPointF origin((imageSize.width() - font.pixelSize()) / 2.0,
                         (imageSize.height() - font.pixelSize()) / 2.0 + run.rawFont().ascent());
    QGlyphRun placed = run;
    placed.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(origin, placed);
    return image;
}

void registerTypes(QQmlEngine *engine)
{
    static const bool registered = [] {
        qmlRegisterSingletonType<Clipboard>("Fluid.Core", 1, 0, "Clipboard",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                return new Clipboard;
                                            });
        return true;
    }();
    Q_UNUSED(registered)
    if (engine && !engine->imageProvider(QStringLiteral("materialicons")))
        engine->addImageProvider(QStringLiteral("materialicons"), new MaterialIconProvider);
}

} // namespace fluid
