// The setup of the 3D view's QML suite: the pointer-moving helper as the shell registers it.
#include "models/view3dhelper.h"

#include <QQmlEngine>

bool tarvikQmlTestStart()
{
    qmlRegisterSingletonType<View3DHelper>(
            "View3DHelper", 1, 0, "View3DHelper",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new View3DHelper; });
    return true;
}

void tarvikQmlTestEngine(QQmlEngine *) { }

void tarvikQmlTestFinish() { }
