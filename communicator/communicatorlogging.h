// Logging category of the client's transport; the client's message filter silences it.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(zmqAComm)
