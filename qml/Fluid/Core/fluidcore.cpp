/*
 * Connects QML to the clipboard and to two image providers, which registerTypes adds to an engine
 * along with the C++ types. An icon request passes from glyphName through iconFont and shapeIcon
 * to a painter that draws the one glyph in the colour from tint. A tinted picture is read from the
 * resources at its final size and then recoloured pixel by pixel. Both providers parse colours
 * with colourOfHex, share one size bound, and answer bad input with a warning and a fallback
 * image. The font family, alias table and type registration are static and made once, on first
 * use.
 */
#include "qml/Fluid/Core/fluidcore.h"

#include "qml/Fluid/Core/elevationshadow.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTextLayout>
#include <QUrlQuery>

#include <optional>

namespace fluid {

Clipboard::Clipboard(QObject *parent)
    : QObject(parent)
{
    // Signal to signal, so a change by another program and one through setText notify QML by the
    // same path; setText therefore emits nothing itself. The application object must exist before
    // a Clipboard is made.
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
        // A failed load is kept as an empty family like any other result, so the font is not tried
        // again and the warning comes once.
        if (families.isEmpty()) {
            qWarning("The Material Icons font is missing from the resources");
            return QString();
        }
        return families.first();
    }();
    return family;
}

namespace {

// Icons of the Material set that the client's users may have chosen, whose names the installed
// Material Icons font no longer shapes: the closest glyph the font has instead.
const QHash<QString, QString> &glyphAliases()
{
    // Several levels can share one glyph: battery_charging_20 and battery_charging_90 both become
    // battery_charging_full, so the level is no longer visible in the picture.
    static const QHash<QString, QString> aliases{
        {QStringLiteral("battery_20"), QStringLiteral("battery_1_bar")},
        {QStringLiteral("battery_30"), QStringLiteral("battery_2_bar")},
        {QStringLiteral("battery_50"), QStringLiteral("battery_3_bar")},
        {QStringLiteral("battery_60"), QStringLiteral("battery_4_bar")},
        {QStringLiteral("battery_80"), QStringLiteral("battery_5_bar")},
        {QStringLiteral("battery_90"), QStringLiteral("battery_6_bar")},
        {QStringLiteral("battery_charging_20"), QStringLiteral("battery_charging_full")},
        {QStringLiteral("battery_charging_30"), QStringLiteral("battery_charging_full")},
        {QStringLiteral("battery_charging_50"), QStringLiteral("battery_charging_full")},
        {QStringLiteral("battery_charging_60"), QStringLiteral("battery_charging_full")},
        {QStringLiteral("battery_charging_80"), QStringLiteral("battery_charging_full")},
        {QStringLiteral("battery_charging_90"), QStringLiteral("battery_charging_full")},
        {QStringLiteral("play_circle_filled_white"), QStringLiteral("play_circle_filled")},
        {QStringLiteral("signal_cellular_1_bar"), QStringLiteral("signal_cellular_alt_1_bar")},
        {QStringLiteral("signal_cellular_2_bar"), QStringLiteral("signal_cellular_alt_2_bar")},
        {QStringLiteral("signal_cellular_3_bar"), QStringLiteral("signal_cellular_alt")},
        {QStringLiteral("signal_cellular_connected_no_internet_1_bar"),
         QStringLiteral("signal_cellular_connected_no_internet_4_bar")},
        {QStringLiteral("signal_cellular_connected_no_internet_2_bar"),
         QStringLiteral("signal_cellular_connected_no_internet_4_bar")},
        {QStringLiteral("signal_cellular_connected_no_internet_3_bar"),
         QStringLiteral("signal_cellular_connected_no_internet_4_bar")},
        {QStringLiteral("signal_wifi_1_bar"), QStringLiteral("network_wifi_1_bar")},
        {QStringLiteral("signal_wifi_2_bar"), QStringLiteral("network_wifi_2_bar")},
        {QStringLiteral("signal_wifi_3_bar"), QStringLiteral("network_wifi_3_bar")},
        {QStringLiteral("signal_wifi_1_bar_lock"), QStringLiteral("signal_wifi_4_bar_lock")},
        {QStringLiteral("signal_wifi_2_bar_lock"), QStringLiteral("signal_wifi_4_bar_lock")},
        {QStringLiteral("signal_wifi_3_bar_lock"), QStringLiteral("signal_wifi_4_bar_lock")},
        {QStringLiteral("signal_wifi_statusbar_1_bar"), QStringLiteral("network_wifi_1_bar")},
        {QStringLiteral("signal_wifi_statusbar_2_bar"), QStringLiteral("network_wifi_2_bar")},
        {QStringLiteral("signal_wifi_statusbar_3_bar"), QStringLiteral("network_wifi_3_bar")},
        {QStringLiteral("signal_wifi_statusbar_connected_no_internet"),
         QStringLiteral("signal_wifi_statusbar_connected_no_internet_4")},
        {QStringLiteral("signal_wifi_statusbar_connected_no_internet_1"),
         QStringLiteral("signal_wifi_statusbar_connected_no_internet_4")},
        {QStringLiteral("signal_wifi_statusbar_connected_no_internet_2"),
         QStringLiteral("signal_wifi_statusbar_connected_no_internet_4")},
        {QStringLiteral("signal_wifi_statusbar_connected_no_internet_3"),
         QStringLiteral("signal_wifi_statusbar_connected_no_internet_4")},
        {QStringLiteral("signal_wifi_statusbar_not_connected"), QStringLiteral("signal_wifi_off")},
    };
    return aliases;
}

// The glyph run of a ligature name, or nothing when the font does not shape it as one glyph.
std::optional<QGlyphRun> shapeIcon(const QString &name, const QFont &font)
{
    if (name.isEmpty())
        return std::nullopt;
    // The font replaces the letters of a known name by a single glyph during shaping. A name it
    // does not know stays a row of letters, so "search" without its ligature would give six glyphs
    // and be refused below. Glyph index 0 is the font's mark for a missing character.
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1
        || runs.first().glyphIndexes().first() == 0)
        return std::nullopt;
    return runs.first();
}

QFont iconFont(int pixelSize)
{
    QFont font(MaterialIconProvider::fontFamily());
    font.setPixelSize(pixelSize);
    // Keeps characters the icon font lacks from being taken from another font, so that shapeIcon's
    // answer is about this font alone.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace

// "action/search?color=80ff0000" is cut to "search?color=80ff0000" and then to "search".
// "action/battery_20" gives "battery_20", which the alias table turns into "battery_1_bar". The
// table is asked once, so an alias must name a real glyph and not another alias.
QString MaterialIconProvider::glyphName(const QString &id)
{
    // "category/name": the font knows the name, the category only sorts the icon set.
    const QString name = id.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0);
    return glyphAliases().value(name, name);
}

bool MaterialIconProvider::hasIcon(const QString &id)
{
    // Takes the same steps as requestImage, so both agree on which names exist; the size only has
    // to be a valid one.
    return shapeIcon(glyphName(id), iconFont(DefaultSize)).has_value();
}

QColor MaterialIconProvider::colourOfHex(const QString &text)
{
    // Hex digits only: "#" would end the address, and names are not asked for.
    static const QRegularExpression hex(QStringLiteral("^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"));
    // Eight digits carry the alpha first: "80ff0000" is red at alpha 128, while "ff0000" is opaque
    // red.
    return hex.match(text).hasMatch() ? QColor::fromString(u'#' + text) : QColor();
}

QColor MaterialIconProvider::tint(const QString &id)
{
    const qsizetype query = id.indexOf(QLatin1Char('?'));
    if (query < 0)
        return Qt::white;
    const QString text = QUrlQuery(id.mid(query + 1)).queryItemValue(QStringLiteral("color"));
    // A missing or empty colour is a normal request for white and gives no warning, unlike a
    // malformed one.
    if (text.isEmpty())
        return Qt::white;
    const QColor color = colourOfHex(text);
    if (!color.isValid()) {
        qWarning("Bad colour \"%s\" for the Material icon \"%s\": drawn white", qPrintable(text),
                 qPrintable(id.left(query)));
        return Qt::white;
    }
    // The tint mixes the glyph's white with the colour by the colour's alpha and keeps the
    // glyph's own coverage, as a colour overlay over the white glyph does.
    const float alpha = color.alphaF();
    // The result is opaque. For "80ff0000" alpha is about 0.502, so red is 0.498 + 0.502 = 1 and
    // green and blue are 0.498, a light red. Alpha 00 leaves the glyph white.
    return QColor::fromRgbF(1 - alpha + alpha * color.redF(), 1 - alpha + alpha * color.greenF(),
                            1 - alpha + alpha * color.blueF());
}

QImage MaterialIconProvider::requestImage(const QString &id, QSize *size,
                                          const QSize &requestedSize)
{
    // A side that is not given takes the other's length, so a request for height 24 alone gives 24
    // by 24. With neither given both stay at zero or below and DefaultSize is used.
    int width = requestedSize.width() > 0 ? requestedSize.width() : requestedSize.height();
    int height = requestedSize.height() > 0 ? requestedSize.height() : width;
    if (width > MaximumSize || height > MaximumSize) {
        qWarning("The Material icon \"%s\" asked at %dx%d is drawn at most %dx%d",
                 qPrintable(id.section(QLatin1Char('?'), 0, 0)), width, height, MaximumSize,
                 MaximumSize);
        // Each side is cut by itself, so 4096 by 100 becomes 2048 by 100 and the proportions
        // change.
        width = qMin(width, MaximumSize);
        height = qMin(height, MaximumSize);
    }
    const QSize imageSize = width > 0 ? QSize(width, height) : QSize(DefaultSize, DefaultSize);
    if (size)
        *size = imageSize;
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the glyph covers only some of them.
    image.fill(Qt::transparent);
    const QColor color = tint(id);

    // The shorter side sets the glyph's size: in a 48 by 24 image the glyph is 24 pixels and
    // starts 12 from the left.
    const QFont font = iconFont(qMin(imageSize.width(), imageSize.height()));
    const std::optional<QGlyphRun> shaped = shapeIcon(glyphName(id), font);
    if (!shaped) {
        qWarning("No Material icon named \"%s\"", qPrintable(id.section(QLatin1Char('?'), 0, 0)));
        // Not a null image but a transparent one of the full size, which has already been reported
        // through size.
        return image;
    }
    const QGlyphRun &run = *shaped;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color);
    painter.setFont(font);
    // The icon's em square fills the image; the glyph sits on the baseline.
    const QPointF origin((imageSize.width() - font.pixelSize()) / 2.0,
                         (imageSize.height() - font.pixelSize()) / 2.0 + run.rawFont().ascent());
    QGlyphRun placed = run;
    // The run still carries its position from the text layout. Resetting it leaves the placing to
    // origin alone; otherwise the layout's baseline would be added to the ascent a second time.
    placed.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(origin, placed);
    return image;
}

TintedImageProvider::TintedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }

QImage TintedImageProvider::requestImage(const QString &id, QSize *size,
                                         const QSize &requestedSize)
{
    // The first segment is taken as the colour whatever it holds, so an id without one loses the
    // first part of its path. Extra slashes after it are dropped: "00a74b//icons/logo.svg" still
    // reads ":/icons/logo.svg".
    const QString hex = id.section(QLatin1Char('/'), 0, 0);
    QString resource = id.section(QLatin1Char('/'), 1);
    while (resource.startsWith(QLatin1Char('/')))
        resource.remove(0, 1);
    const QString path = QStringLiteral(":/") + resource;
    QImageReader reader(path);
    const QSize original = reader.size();
    if (!reader.canRead() || !original.isValid()) {
        qWarning("No picture \"%s\" in the resources to tint: %s", qPrintable(path),
                 qPrintable(reader.errorString()));
        if (size)
            *size = QSize();
        return QImage();
    }
    // As an image with a source size and a fit fill mode loads a scalable picture.
    QSize target = original;
    // A 200 by 100 picture asked to fit 50 by 50 becomes 50 by 25. With one side given, 1 << 30
    // stands for no limit on the other, so width 50 alone also gives 50 by 25.
    if (requestedSize.width() > 0 && requestedSize.height() > 0)
        target = original.scaled(requestedSize, Qt::KeepAspectRatio);
    else if (requestedSize.width() > 0)
        target = original.scaled(requestedSize.width(), 1 << 30, Qt::KeepAspectRatio);
    else if (requestedSize.height() > 0)
        target = original.scaled(1 << 30, requestedSize.height(), Qt::KeepAspectRatio);
    // Also bounds a picture asked for without a size. Unlike the icons it keeps its proportions:
    // 4096 by 1024 becomes 2048 by 512.
    if (target.width() > MaximumSize || target.height() > MaximumSize) {
        qWarning("The picture \"%s\" asked at %dx%d is drawn at most %dx%d", qPrintable(path),
                 target.width(), target.height(), MaximumSize, MaximumSize);
        target = target.scaled(MaximumSize, MaximumSize, Qt::KeepAspectRatio);
    }
    // Integer scaling can bring a thin picture to nothing: 2000 by 1 at width 100 gives 100 by 0,
    // raised here to 100 by 1.
    target = target.expandedTo(QSize(1, 1));
    if (target != original)
        reader.setScaledSize(target);
    // The header may be readable and the data not. A failed read gives a null image, which stays
    // null through the conversion and is caught below.
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        qWarning("The picture \"%s\" cannot be read to tint: %s", qPrintable(path),
                 qPrintable(reader.errorString()));
        if (size)
            *size = QSize();
        return QImage();
    }
    if (size)
        *size = image.size();
    const QColor color = MaterialIconProvider::colourOfHex(hex);
    if (!color.isValid()) {
        qWarning("Bad colour \"%s\" for the picture \"%s\": drawn untinted", qPrintable(hex),
                 qPrintable(path));
        return image;
    }
    // The colour overlay: the pixel's own colour mixed with the tint by the tint's alpha, over
    // the pixel's own alpha.
    const int tintAlpha = color.alpha();
    // Multiplied by the tint's alpha here, once, because these products are the same for the whole
    // picture.
    const int tint[3] = {color.red() * tintAlpha, color.green() * tintAlpha,
                         color.blue() * tintAlpha};
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // The tint has to be mixed with the pixel's real colour, so the alpha is divided out
            // here and multiplied back in mixed.
            const QRgb plain = qUnpremultiply(pixel);
            const auto mixed = [&](int own, int tinted) {
                // Both divisions round to nearest. With tint "80ff0000" an opaque grey of 100 gets
                // red (12700 + 32640 + 127) / 255 = 178 and green 50; at pixel alpha 128 these are
                // stored as 89 and 25. No channel can exceed the pixel's alpha, as the
                // premultiplied format requires.
                const int value = (own * (255 - tintAlpha) + tinted + 127) / 255;
                return (value * alpha + 127) / 255;
            };
            line[x] = qRgba(mixed(qRed(plain), tint[0]), mixed(qGreen(plain), tint[1]),
                            mixed(qBlue(plain), tint[2]), alpha);
        }
    }
    return image;
}

void registerTypes(QQmlEngine *engine)
{
    // Types are registered once for the process, but providers belong to an engine, so they are
    // added below for each engine that lacks them. Calling again for the same engine changes
    // nothing, and a null engine registers just the types.
    static const bool registered = [] {
        // The QML engine calls this when the singleton is first used and owns the object it
        // returns.
        qmlRegisterSingletonType<Clipboard>("Fluid.Core", 1, 0, "Clipboard",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                return new Clipboard;
                                            });
        qmlRegisterType<ElevationShadow>("Fluid.Core", 1, 0, "ElevationShadow");
        return true;
    }();
    Q_UNUSED(registered)
    if (engine && !engine->imageProvider(QStringLiteral("materialicons")))
        engine->addImageProvider(QStringLiteral("materialicons"), new MaterialIconProvider);
    if (engine && !engine->imageProvider(QStringLiteral("tinted")))
        engine->addImageProvider(QStringLiteral("tinted"), new TintedImageProvider);
}

} // namespace fluid
