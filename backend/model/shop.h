// The whole project document of the legacy stored configuration: every plan record set
// of a site, keyed by uid. The server reads it once at start and hands the sets to its
// controllers. Plain value, usable on any thread.
#pragma once

#include "model/action.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/scheduleday.h"
#include "model/shoppart.h"
#include "model/textlabel.h"
#include "model/zone.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace Model {

struct Shop
{
    // A record kind of old documents that nothing uses any more; kept so that a document
    // read and written again loses nothing.
    struct LegacyEntry
    {
        bool operator==(const LegacyEntry &other) const = default;

        QUuid uid;
        uint64_t value = 0;
        QList<QList<int32_t>> lists;
        QString firstText;
        QString secondText;
    };

    QUuid uid;
    // Fixed texts, not translated.
    QString factoryName = QStringLiteral("Завод");
    QString terminalName = QStringLiteral("Терминал");
    QHash<QUuid, ScheduleDay> scheduleDays;
    QHash<QUuid, ScheduleWeek> scheduleWeeks;
    QHash<QUuid, LegacyEntry> legacyEntries;
    QHash<QUuid, Action> actions; // legacy script actions
    QHash<QUuid, Button> buttons;
    QHash<QUuid, Zone> zones;
    QHash<QUuid, TextLabel> textLabels;
    QHash<QUuid, ShopPart> parts;
    QHash<QUuid, ImageItem> imageItems;
    QHash<QUuid, DeviceDescriptor> devices;
    QHash<QUuid, Indicator> indicators;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Shop)
