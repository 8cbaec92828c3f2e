// For tests that hand the program a pipe nobody writes yet, standing for a file that does not
// answer at once.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

namespace TarvikTest {

// Ends a reader that waits on the pipe, whatever the test's outcome, so that no pool thread
// is left blocked at exit.
struct PipeReleaser
{
    QByteArray path;
    ~PipeReleaser()
    {
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            if (QThreadPool::globalInstance()->activeThreadCount() == 0)
                return;
            QThread::yieldCurrentThread();
        }
    }
};

} // namespace TarvikTest
