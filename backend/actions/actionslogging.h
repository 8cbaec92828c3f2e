// The logging category of the action engine's debug dump: built graphs, cycle breaks,
// instance creation and destruction. Usable from any thread.
#pragma once

#include <QLoggingCategory>

const QLoggingCategory &actionsLog();
