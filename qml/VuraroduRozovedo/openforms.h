// Which forms are open over a screen: the popups (dialogs, drawers, menus) of its window that
// the screen or anything inside it declares. A screen that a change of the
// connection would replace or hide holds still while one of them is open, with what was typed
// in it. GUI thread.
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class OpenForms : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit OpenForms(QObject *parent = nullptr);

    // Whether a popup that `screen` declares, itself or through the items inside it, is open;
    // false for no screen or one in no window.
    Q_INVOKABLE static bool over(QQuickItem *screen);
};
