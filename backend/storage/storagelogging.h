// The logging category of the storage library: every diagnostic line of backend/storage
// goes through it, so that an installation can silence or raise it on its own.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTarvikStorage)
