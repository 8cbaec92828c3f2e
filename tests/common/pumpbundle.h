// The 3D bundle the API tests import (".tk3da"): one pump item, uid
// {11111111-1111-1111-1111-111111111111}, whose model is the plane as balsam made it, stored as
// "pump.mesh", painted with one material textured by "images/wood.png".
#pragma once

#include "bundlezip.h"
#include "meshfiles.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace PumpBundle {

inline QByteArray archive()
{
    using namespace Qt::StringLiterals;
    const QJsonObject manifest{
            {u"textures"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"wood"_s}, {u"imageHash"_s, u"wood"_s}}}},
            {u"materials"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"painted"_s}, {u"baseColor"_s, u"wood"_s}}}},
            {u"items"_s,
             QJsonArray{QJsonObject{{u"uid"_s, u"{11111111-1111-1111-1111-111111111111}"_s},
                                    {u"name"_s, u"Pump"_s},
                                    {u"modelHash"_s, u"pump"_s},
                                    {u"materials"_s, QJsonArray{u"painted"_s}}}}}};
    return BundleZip::zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
                           {u"pump.mesh"_s, MeshFiles::balsamPlane()},
                           {u"images/wood.png"_s, "\x89PNG wood"}});
}

} // namespace PumpBundle
