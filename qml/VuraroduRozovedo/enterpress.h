// Enter, the main keyboard's and the keypad's, as the program's controls take it.
//
// Qt Quick Controls press a focused button with Space alone. Enter reaching the focused push
// button, tool button, tab, menu entry or list row of any window is handed to it as Space, so
// it shows the press and clicks on the release as with Space; check boxes, radio buttons,
// switches and option rows leave Enter to the dialog around them. The application's filter that does this is
// put in once, as the application starts or as this library loads into a running one, so every
// window of the program has it.
//
// The dialog (Dialog.qml) asks `pressedOn()` for the item that held the keyboard as the last
// Enter press began: a field whose own Enter took the keyboard on, to the next field, is told
// from one that left the key to its dialog. `soleField` finds the one field a dialog opens
// with the keyboard in. GUI thread.
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class EnterPress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit EnterPress(QObject *parent = nullptr);

    // The item that had the keyboard in its window when the last Enter press reached that
    // window; null before the first press and once that item is gone.
    Q_INVOKABLE QQuickItem *pressedOn() const;
    // The one editable text input (a field's own or a bare one) under `root`, `root` included,
    // that is shown and enabled; null when there is none or more than one.
    Q_INVOKABLE QQuickItem *soleField(QQuickItem *root) const;

    // Whether Enter presses the item as Space would: a push button, tool button, round button,
    // tab, menu entry or list row, but no check box, radio button or switch of any kind, nor
    // a checkable list row (the option rows).
    static bool pressesOnEnter(const QObject *item);
    // Puts the filter into the application once; later calls do nothing. The library calls it
    // as the application starts.
    static void install();
};
