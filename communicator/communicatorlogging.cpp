/*
 * Defines once the logging category that its header only declares.
 */
#include "communicator/communicatorlogging.h"

Q_LOGGING_CATEGORY(zmqAComm, "zmqAComm")
