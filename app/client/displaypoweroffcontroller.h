// Switches the display of a kiosk terminal on and off with the terminal's own tools: the
// Raspberry Pi firmware tool "/opt/vc/bin/vcgencmd" where it exists, else the X server tool
// xset. Outside kiosk mode, or with neither tool, nothing is ever run. A command that fails
// is tried again a second later, for the state requested by then, until one succeeds. The
// commands run one at a time, in request order, in a thread of this object's own; the
// object lives in the GUI thread, and its destruction waits for the command under way.
#pragma once

#include "system/processes.h"
#include "system/systemroot.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

class DisplayPoweroffController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    static constexpr int RetryDelayMs = 1000;
    static constexpr char VcgencmdPath[] = "/opt/vc/bin/vcgencmd";
    static constexpr char XsetPath[] = "/usr/bin/xset";

    enum Method { NoMethod = 0, Vcgencmd = 1, Xset = 2 };

    // The tools are looked for below `root`; without a runner the programs of this machine
    // run. In kiosk mode with a tool the display is switched on at once.
    explicit DisplayPoweroffController(bool kiosk, QObject *parent = nullptr,
                                       const SystemRoot &root = {},
                                       std::shared_ptr<CommandRunner> commands = {});
    ~DisplayPoweroffController() override;

    bool available() const { return m_available; }
    // The requested state, not necessarily reached yet.
    bool powerOn() const { return m_powerOn; }
    Method method() const { return m_method; }

    Q_INVOKABLE void setPowerOn(bool value);

signals:
    // Never emitted: `available` is fixed before QML can see the object.
    void availableChanged();
    void powerOnChanged();
    // A switching command failed.
    void tryAgain();

private slots:
    void onTryAgain();

private:
    void enable();
    void disable();
    void startSwitch(bool on);
    // In the switching thread: true when the command for `on` succeeded.
    bool runSwitch(bool on) const;

    bool m_available = false;
    bool m_powerOn = false;
    Method m_method = NoMethod;
    // One retry at a time: failures while one is scheduled add none.
    bool m_retryPending = false;
    const SystemRoot m_root;
    Processes m_processes;
    // One thread: the commands never overlap and run in the order requested. Destroyed
    // first, waiting for the command under way.
    QThreadPool m_pool;
};
