// The console of scripts: log writes a debug message in the category
// "scripting.actions", which the program's filter rules switch off by default. Used in
// its owner's thread.
#pragma once

#include <QJSValue>
#include <QObject>

class JSConsole : public QObject
{
    Q_OBJECT

public:
    explicit JSConsole(QObject *parent = nullptr);

    Q_INVOKABLE void log(const QJSValue &message);
};
