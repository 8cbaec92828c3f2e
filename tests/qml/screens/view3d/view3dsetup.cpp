// The setup of the 3D view's QML suite: the pointer-moving helper as the shell registers it, and
// an animation clock that steps (load slows the camera's transitions but never skips their
// middle, which its tests watch for), published to the tests as "AnimationClock".
#include "models/view3dhelper.h"

#include "steppinganimationdriver.h"

#include <QAnimationDriver>
#include <QQmlEngine>

#include <memory>

namespace {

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
    // Before the first window, which would install the render loop's own.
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
