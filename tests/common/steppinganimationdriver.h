// An animation clock for tests that watch a transition's middle.
#pragma once

#include "framerateanimationdriver.h"

// Qt's own clocks fall back to the wall clock when ticks come late, so on a machine stalled by
// load a transition can leap from its start to its end between two looks. This one moves every
// animation by one fixed step per tick however late the tick comes: load slows a transition
// down but never skips its middle. Install it before the first window: the render loop's own
// driver, tried later, is refused with Qt's "animation driver already installed" warning.
class SteppingAnimationDriver : public TimerAnimationDriver
{
public:
    static constexpr int stepMs = 16;

    SteppingAnimationDriver()
        : TimerAnimationDriver(stepMs)
    {
        // The test programs' own clock (FrameRateAnimationDriver) gives way to this one.
        FrameRateAnimationDriver::standAside();
    }

    void advance() override
    {
        m_elapsed += stepMs;
        advanceAnimation();
    }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    // Qt's unified timer adds the driver's time to where it stood at the start: it counts from
    // zero on every run.
    void start() override
    {
        m_elapsed = 0;
        TimerAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
