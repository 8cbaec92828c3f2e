// The setup of the tiles' QML suite: the zone views read the shapes and text placements of
// "ZonesListModel" 1.0 and hit-test pictures through "PixelInspector" 1.0, both of which the
// shell registers; here the enumerations are registered without a model behind them. It also
// writes the picture that the image zone tests hit-test.
#include "models/devicetypeslistmodelbase.h"
#include "models/zoneslistmodel.h"
#include "qmlhelpers/pixelsampler.h"

#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> pictures;
// The shell's device type list, by its name, without a server: the cards ask it for the texts
// of their values.
std::unique_ptr<DeviceTypesListModelBase> deviceTypes;

// 10 × 10 opaque red but for a transparent 3 × 3 corner at the top left, a soft column 4
// (alpha 100) and a transparent last column: what an image zone's hit test reads.
bool writeZonePicture(const QString &path)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            int alpha = 255;
            if ((x < 3 && y < 3) || x == 9)
                alpha = 0;
            else if (x == 4)
                alpha = 100;
            image.setPixel(x, y, qRgba(alpha ? 255 : 0, 0, 0, alpha));
        }
    }
    return image.save(path, "PNG");
}

} // namespace

bool tarvikQmlTestStart()
{
    pictures = std::make_unique<QTemporaryDir>();
    deviceTypes = std::make_unique<DeviceTypesListModelBase>(nullptr);
    if (!pictures->isValid() || !writeZonePicture(pictures->filePath(QStringLiteral("zone.png"))))
        return false;
    qmlRegisterUncreatableMetaObject(ZonesListModel::staticMetaObject, "ZonesListModel", 1, 0,
                                     "ZonesListModel",
                                     QStringLiteral("Only for the Shape and TextShape enums"));
    qmlRegisterType<PixelInspector>("PixelInspector", 1, 0, "PixelInspector");
    return true;
}

// "deviceTypesListModel": the list above; "zonePicture": the URL of the picture above; "brokenZonePicture": a file that is no picture.
void tarvikQmlTestEngine(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("deviceTypesListModel"),
                                              deviceTypes.get());
    engine->rootContext()->setContextProperty(
            QStringLiteral("zonePicture"),
            QUrl::fromLocalFile(pictures->filePath(QStringLiteral("zone.png"))));
    engine->rootContext()->setContextProperty(
            QStringLiteral("brokenZonePicture"),
            QUrl::fromLocalFile(pictures->filePath(QStringLiteral("missing.png"))));
}

void tarvikQmlTestFinish()
{
    pictures.reset();
    deviceTypes.reset();
}
