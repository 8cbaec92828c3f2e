/*
 * Offers the engine one time slice per tick of a timer that starts in the constructor, whether or
 * not objects are waiting.
 */
#include "devices/devicesincubationcontroller.h"

DevicesIncubationController::DevicesIncubationController()
{
    startTimer(50, Qt::CoarseTimer);
}

void DevicesIncubationController::timerEvent(QTimerEvent *)
{
    incubateFor(30);
}

void DevicesIncubationController::incubatingObjectCountChanged(int count)
{
    if (count == 0)
        emit incubated();
}
