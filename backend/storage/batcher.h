// Collects records that any thread adds and hands them over in batches, once per
// interval, from a worker thread of its own. The flush function runs on that
// worker thread with no lock of the batcher held and is never given an empty batch.
// Destroying it does not wait out the interval: the worker wakes at once and delivers
// what was added before.
#pragma once

#include "storage/clock.h"

#include <QMutex>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

template<typename T>
class Batcher
{
public:
    using Flush = std::function<void(const std::vector<T> &)>;

    Batcher(quint64 intervalMs, Flush flush, const Clock &clock = Clock::system())
        : interval(intervalMs)
        , flush(std::move(flush))
        , clock(clock)
    {
        worker = std::thread(&Batcher::run, this);
    }

    // Ends the interval in progress at once and delivers every record added before.
    ~Batcher()
    {
        stopping.store(true);
        clock.wakeSleepers();
        if (worker.joinable())
            worker.join();
    }

    Batcher(const Batcher &) = delete;
    Batcher &operator=(const Batcher &) = delete;

    void add(const T &record)
    {
        QMutexLocker locker(&mutex);
        queue.push_back(record);
    }

private:
    void run()
    {
        for (;;) {
            if (interval > 0)
                clock.sleepFor(std::chrono::milliseconds(interval), stopping);
            // Read before the hand-over, so that the records of the last cycle go out too.
            const bool last = stopping.load();
            std::vector<T> batch;
            {
                QMutexLocker locker(&mutex);
                batch.swap(queue);
            }
            if (!batch.empty())
                flush(batch);
            if (last)
                return;
        }
    }

    const quint64 interval;
    const Flush flush;
    const Clock &clock;
    std::vector<T> queue;
    QMutex mutex;
    std::atomic<bool> stopping{false};
    std::thread worker;
};
