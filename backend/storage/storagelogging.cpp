/*
 * Defines, once for the linker, the logging category its header declares.
 */
#include "storage/storagelogging.h"

Q_LOGGING_CATEGORY(lcTarvikStorage, "tarvik.storage")
