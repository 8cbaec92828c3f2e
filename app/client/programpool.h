// Thread pools for the client's tasks that wait on what lies outside the program (the host's
// programs, and a lock such a task holds), apart from Qt's global pool: the raster paint
// engine splits large fills into tasks of the global pool and waits for them, so a task held
// there holds the window's painting. A pool is made on first use as a child of the
// application object: the objects that start tasks never wait for them, a task may outlive
// its object, and the application's destruction waits for what still runs, as it does for
// the global pool. No pool is destroyed from one of its own threads.
#pragma once

#include <QString>

class QThreadPool;

// The pool named `name`, running at most `maxThreads` tasks at once. GUI thread only, with
// the application object made.
QThreadPool *programPool(const QString &name, int maxThreads);
