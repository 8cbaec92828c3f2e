// The setup of the 3D view's QML suite: the pointer-moving helper as the shell registers it, and
// an animation clock that steps, published to the tests as "AnimationClock".
#include "models/view3dhelper.h"

#include <QAnimationDriver>
#include <QQmlEngine>
#include <QTimer>

#include <memory>

namespace {

// Qt's own clocks fall back to the wall clock when ticks come late, so on a machine stalled by
// load a transition can leap from its start to its end between two looks. This one moves every
// animation by one fixed step per tick however late the tick comes: load slows a transition
// down but never skips its middle, which the camera's tests watch for.
class SteppingAnimationDriver : public QAnimationDriver
{
public:
    static constexpr int stepMs = 16;

    SteppingAnimationDriver()
    {
        m_ticks.setInterval(stepMs);
        connect(&m_ticks, &QTimer::timeout, this, &SteppingAnimationDriver::advance);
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
        QAnimationDriver::start();
        m_ticks.start();
    }

    void stop() override
    {
        m_ticks.stop();
        QAnimationDriver::stop();
    }

private:
    QTimer m_ticks;
    qint64 m_elapsed = 0;
};

// Whether any animation of the GUI thread is advancing: once none is, no transition moves a
// settled value any more, which a test can wait for instead of sleeping. Qt lets the clock
// rest while nothing but pauses run, so a pause does not count.
class AnimationClock : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit AnimationClock(QAnimationDriver &driver) : m_driver(driver)
    {
        connect(&driver, &QAnimationDriver::started, this, &AnimationClock::runningChanged);
        connect(&driver, &QAnimationDriver::stopped, this, &AnimationClock::runningChanged);
    }

    bool running() const { return m_driver.isRunning(); }

signals:
    void runningChanged();

private:
    QAnimationDriver &m_driver;
};

std::unique_ptr<SteppingAnimationDriver> animationDriver;
std::unique_ptr<AnimationClock> animationClock;

} // namespace

bool tarvikQmlTestStart()
{
    qmlRegisterSingletonType<View3DHelper>(
            "View3DHelper", 1, 0, "View3DHelper",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new View3DHelper; });
    // Installed before the first window: the render loop's own driver, tried later, is refused
    // with Qt's "animation driver already installed" warning.
    animationDriver = std::make_unique<SteppingAnimationDriver>();
    animationDriver->install();
    animationClock = std::make_unique<AnimationClock>(*animationDriver);
    qmlRegisterSingletonInstance("AnimationClock", 1, 0, "AnimationClock", animationClock.get());
    return true;
}

void tarvikQmlTestEngine(QQmlEngine *) { }

void tarvikQmlTestFinish()
{
    animationClock.reset();
    animationDriver.reset();
}

#include "view3dsetup.moc"
