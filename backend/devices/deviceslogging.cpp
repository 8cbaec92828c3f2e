/*
 * Defines the category object that the header declares; a program needs exactly one definition.
 */
#include "devices/deviceslogging.h"

Q_LOGGING_CATEGORY(lcTarvikDevices, "tarvik.devices")
