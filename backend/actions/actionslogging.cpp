/*
 * Hands out one shared logging category, created on the first call.
 */
#include "actions/actionslogging.h"

const QLoggingCategory &actionsLog()
{
    static const QLoggingCategory category("tarvik.actions");
    return category;
}
