#include "devices/jsconsole.h"

#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScriptingActions, "scripting.actions")

JSConsole::JSConsole(QObject *parent)
    : QObject(parent)
{ }

void JSConsole::log(const QJSValue &message)
{
    if (!lcScriptingActions().isDebugEnabled())
        return;
    // Written the way the debug stream writes it: a text comes out quoted.
    qCDebug(lcScriptingActions) << message.toString();
}
