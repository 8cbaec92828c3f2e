// Where the keyboard is, kept where the operator sees it, in every window of the program.
//
// An item that takes the keyboard inside a flickable (a Flickable, ListView or ScrollView of a
// page or a dialog) has each flickable around it, the nearest first, moved by the least that
// shows the item whole with a small margin; an item larger than the view (a plan, a canvas)
// stays as panned while a part of it shows, and shows its start when none does. The
// keys move the view, the mouse does not: a focus that a click, a window's activation or a
// closing popup gives leaves the view where the operator put it, and so does the keyboard given
// back to the item it was taken from while that item stayed its scope's focus (disabled, then
// enabled again, with no other item taking the keyboard meanwhile). A view that places its
// current item itself (a swipe view's strict range) is left to do so.
//
// A control that the keys reach (Tab, Backtab, a shortcut) gets a ring (FocusRing.qml) that
// shows while it has the visual focus: Qt 6.4's Material marks that focus with a ripple too
// faint to be seen on flat and icon buttons and none at all on list rows. The ring is made
// once per control, the first time the keys reach it.
//
// The application's filter that does this is put in once, as the application starts or as
// this library loads into a running one. GUI thread.
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The room left between a shown item and the edge of its view, in pixels.
    static constexpr qreal Margin = 8;

    explicit KeyboardFocus(QObject *parent = nullptr);

    // Moves every flickable around the item so that it shows whole; does nothing for an item
    // in no flickable.
    Q_INVOKABLE static void bringIntoView(QQuickItem *item);
    // Whether the item is a control that gets the ring: a button of any kind, a list row, a
    // menu entry, a combo box, a slider or a dial; no field, page or popup.
    static bool takesRing(const QObject *item);
    // Puts the filter into the application once; later calls do nothing.
    static void install();
};
