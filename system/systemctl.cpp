/*
 * Builds systemctl argument lists as plain values and runs them through `Processes`. The builder
 * functions start nothing themselves; only `run` does, and the command's `detached` flag decides
 * whether it waits for a step or leaves it to the pool.
 */
#include "system/systemctl.h"

#include "system/processes.h"

using namespace Qt::StringLiterals;

namespace Systemctl {

namespace {

SystemctlCommand synchronous(QList<QStringList> steps)
{
    return {std::move(steps), false};
}

} // namespace

SystemctlCommand powerOff()
{
    return {{{u"poweroff"_s}}, true};
}

SystemctlCommand reboot()
{
    return {{{u"reboot"_s}}, true};
}

SystemctlCommand enableFrontend()
{
    // `enable` only affects later boots; `restart` acts now and also starts a unit that was
    // stopped.
    return synchronous({{u"enable"_s, frontendUnit}, {u"restart"_s, frontendUnit}});
}

SystemctlCommand disableFrontend()
{
    return synchronous({{u"disable"_s, frontendUnit}, {u"stop"_s, frontendUnit}});
}

SystemctlCommand startNetworkedRadio()
{
    // The backend is stopped first, so that the two units do not run side by side. Neither unit's
    // boot setting changes.
    return synchronous({{u"stop"_s, backendUnit}, {u"start"_s, networkedRadioUnit}});
}

SystemctlCommand stopNetworkedRadio()
{
    return synchronous({{u"stop"_s, networkedRadioUnit}, {u"start"_s, backendUnit}});
}

SystemctlCommand isFrontendEnabled()
{
    return synchronous({{u"is-enabled"_s, frontendUnit}});
}

SystemctlCommand isNetworkedRadioActive()
{
    // With `--quiet` nothing is printed, so the answer lies in the exit code alone: 0 means
    // active.
    return synchronous({{u"is-active"_s, u"--quiet"_s, networkedRadioUnit}});
}

SystemctlCommand startUpdater()
{
    return {{{u"start"_s, updaterUnit}}, true};
}

SystemctlCommand enableNetworkServices()
{
    return synchronous({{u"enable"_s, u"systemd-networkd"_s}, {u"enable"_s, u"systemd-resolved"_s}});
}

SystemctlCommand isResolvedEnabled()
{
    return synchronous({{u"is-enabled"_s, u"systemd-resolved"_s}});
}

SystemctlCommand startSupplicant(const QString &interface)
{
    const QString unit = u"wpa_supplicant@%1"_s.arg(interface);
    return synchronous({{u"enable"_s, unit}, {u"restart"_s, unit}});
}

SystemctlCommand stopSupplicant(const QString &interface)
{
    const QString unit = u"wpa_supplicant@%1"_s.arg(interface);
    return synchronous({{u"stop"_s, unit}, {u"disable"_s, unit}});
}

SystemctlCommand restartNetworkServices()
{
    return synchronous(
            {{u"restart"_s, u"systemd-networkd"_s}, {u"restart"_s, u"systemd-resolved"_s}});
}

int run(Processes &processes, const SystemctlCommand &command, QString *output)
{
    int result = 0;
    for (const QStringList &step : command.steps) {
        // Each detached step gets its own pool task with the same delay, so two steps would have
        // no order between them; the detached commands built here have one step each.
        if (command.detached) {
            processes.executeDetached(program, step);
            continue;
        }
        // `execute` appends, so a fresh string per step keeps earlier output out of the result.
        QString stepOutput;
        result = processes.execute(program, step, &stepOutput);
        if (output)
            *output = stepOutput;
    }
    return result;
}

} // namespace Systemctl
