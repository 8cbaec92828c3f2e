// Logging category of the devices library ("tarvik.devices").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTarvikDevices)
