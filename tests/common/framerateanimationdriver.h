// The frame rate of the test programs that show windows: animations still run on the wall clock,
// as Qt's own do, but they are drawn a few times a second instead of at every frame the machine
// can make.
#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Under Xvfb every frame is drawn by Mesa's software renderer: most of a screen test's processor
// time. Qt's threaded render loop draws animations as fast as frames can be made:
// - the animations of QML (transitions, pulses, Behaviors) advance with every frame of a shown
//   window, and while any runs, in any window of the program, shown or not, the loop asks every
//   shown window for the next frame at once, whether or not anything in it changed;
// - the style's own (a control's ripple after a press or a hover, a spinner) and the Animator
//   types run in the render thread, which draws the next frame as soon as the last is out.
// In the test programs both are held to `tickMs`: the QML animations advance on a timer of their
// own (FrameRateAnimationDriver), so only a window whose items they changed draws a frame for
// them, and a frame the render thread makes for its own animations alone waits until `tickMs`
// has passed since the frame before (FramePacing). Each animation still ends when the wall clock
// says it does, so a test waits on a transition no longer than before; it is drawn in fewer
// steps. Frames that the program's own changes ask for (a click, a new row, a test waiting for a
// frame) are never held. The program itself keeps Qt's pace: only the test mains install these,
// before their first window (the render loop's own driver, tried later, is refused with Qt's
// "animation driver already installed" warning). A test that needs fixed steps
// (SteppingAnimationDriver) takes the driver's place.
// A driver ticked by a timer of its own, every `intervalMs`.
class TimerAnimationDriver : public QAnimationDriver
{
public:
    explicit TimerAnimationDriver(int intervalMs, QObject *parent = nullptr)
        : QAnimationDriver(parent)
    {
        m_ticks.setInterval(intervalMs);
        m_ticks.setTimerType(Qt::PreciseTimer);
        connect(&m_ticks, &QTimer::timeout, this, [this] { advance(); });
    }

protected:
    void start() override
    {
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
};

class FrameRateAnimationDriver : public TimerAnimationDriver
{
public:
    // Ten frames a second for what animates: a sixth of Qt's rate, still several steps of a
    // popup's or a page's transition.
    static constexpr int tickMs = 100;

    explicit FrameRateAnimationDriver(QObject *parent = nullptr)
        : TimerAnimationDriver(tickMs, parent)
    {
    }

    ~FrameRateAnimationDriver() override
    {
        if (s_installed == this)
            s_installed = nullptr;
    }

    // Takes the installed one out, for a driver of a test's own.
    static void standAside()
    {
        if (s_installed) {
            s_installed->uninstall();
            s_installed = nullptr;
        }
    }

private:
    friend void installTestFrameRate();

    static inline FrameRateAnimationDriver *s_installed = nullptr;
};

// Holds the frames that a window's render thread makes for its own animations alone (none of the
// program's changes synchronised into them) to one per FrameRateAnimationDriver::tickMs. Watches
// every Qt Quick window the program shows, the ones Qt Quick Test makes included.
class FramePacing : public QObject
{
public:
    explicit FramePacing(QObject *parent)
        : QObject(parent)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Expose) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                pace(window);
        }
        return false;
    }

private:
    struct Frames
    {
        QElapsedTimer sinceLast;
        bool synchronised = false;
        // Set by the GUI thread when it is about to hand the render thread a change: a held
        // frame then goes at once, so the GUI thread never waits on the pace.
        std::mutex mutex;
        std::condition_variable changeComing;
        bool changed = false;
    };

    void pace(QQuickWindow *window)
    {
        if (window->property(pacedProperty).toBool())
            return;
        window->setProperty(pacedProperty, true);
        // Lives as long as the connections. `changed` is shared with the GUI thread under the
        // mutex; the rest is the render thread's alone.
        auto frames = std::make_shared<Frames>();
        // Emitted on the GUI thread just before it hands the render thread its changes.
        connect(window, &QQuickWindow::afterAnimating, window, [frames] {
            {
                const std::lock_guard lock(frames->mutex);
                frames->changed = true;
            }
            frames->changeComing.notify_one();
        }, Qt::DirectConnection);
        connect(window, &QQuickWindow::beforeSynchronizing, window,
                [frames] { frames->synchronised = true; }, Qt::DirectConnection);
        connect(window, &QQuickWindow::frameSwapped, window, [frames] {
            std::unique_lock lock(frames->mutex);
            if (!frames->synchronised && frames->sinceLast.isValid()) {
                const qint64 left = FrameRateAnimationDriver::tickMs - frames->sinceLast.elapsed();
                if (left > 0)
                    frames->changeComing.wait_for(lock, std::chrono::milliseconds(left),
                                                  [&] { return frames->changed; });
            }
            frames->changed = false;
            frames->synchronised = false;
            frames->sinceLast.start();
        }, Qt::DirectConnection);
    }

    static constexpr const char *pacedProperty = "_tarvikFramePaced";
};

// Installs both for the program; they go with the application object. TARVIK_QT_FRAME_RATE set
// leaves Qt's own pace, to measure what the two save.
inline void installTestFrameRate()
{
    if (qEnvironmentVariableIsSet("TARVIK_QT_FRAME_RATE"))
        return;
    QCoreApplication *app = QCoreApplication::instance();
    auto *driver = new FrameRateAnimationDriver(app);
    driver->install();
    FrameRateAnimationDriver::s_installed = driver;
    app->installEventFilter(new FramePacing(app));
}
