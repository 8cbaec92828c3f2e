// Programs that a test starts (a server of its own, the headless program) end with the test's
// process however that ends: a failed check that aborts, a sanitizer's report, a crash, CTest's
// kill at the time limit. A server that outlived its test and inherited the test's standard
// error would hold CTest's pipe open, and CTest would wait for the time limit instead of
// reporting the failure at once; it would also keep its ports and data folder.
#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace TarvikTest {

// Call before `process.start()`, from the thread that starts it: the kernel sends the death
// signal when that thread ends, which for the GUI thread of a test is when its process ends.
// Killed rather than terminated: a process that has just died runs no clean stop anyway, and
// a server's stop could wait on the very pipe that must close.
inline void endWithTest(QProcess &process)
{
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        // Between fork and exec only calls that are safe there. A test that ended before the
        // signal was asked for has handed the child on already: it must not start at all.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test)
            _exit(127);
    });
}

} // namespace TarvikTest
