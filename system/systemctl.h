// Every systemctl command line of the controller-device administration, in one place. A
// command is one or two steps, run one after another whatever the first one's outcome;
// a detached command starts its step after the administration's usual pause.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Processes;

struct SystemctlCommand
{
    QList<QStringList> steps;
    bool detached = false;

    bool operator==(const SystemctlCommand &other) const = default;
};

namespace Systemctl {

inline const QString program = QStringLiteral("systemctl");
inline const QString frontendUnit = QStringLiteral("TarvikFrontend");
inline const QString backendUnit = QStringLiteral("TarvikBackend");
inline const QString networkedRadioUnit = QStringLiteral("TarvikNetworkedRadio");
inline const QString updaterUnit = QStringLiteral("TarvikUpdater");

SystemctlCommand powerOff();
SystemctlCommand reboot();
SystemctlCommand enableFrontend();
SystemctlCommand disableFrontend();
SystemctlCommand startNetworkedRadio();
SystemctlCommand stopNetworkedRadio();
// Queries: their output or exit code is read by the caller.
SystemctlCommand isFrontendEnabled();
SystemctlCommand isNetworkedRadioActive();
SystemctlCommand startUpdater();
SystemctlCommand enableNetworkServices();
SystemctlCommand isResolvedEnabled();
// `interface` is a checked interface name.
SystemctlCommand startSupplicant(const QString &interface);
SystemctlCommand stopSupplicant(const QString &interface);
SystemctlCommand restartNetworkServices();

// Runs every step; the result (exit code, or a failure of `Processes::execute`) and the
// output of the last step of a synchronous command; 0 for a detached one.
int run(Processes &processes, const SystemctlCommand &command, QString *output = nullptr);

} // namespace Systemctl
