// Frame intervals of a window, from its frameSwapped (emitted on the render thread where
// there is one), and the percentiles the benchmarks report of them. GUI thread for the
// calls; the window must outlive the recorder.
#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QQuickWindow>

#include <algorithm>
#include <numeric>
#include <vector>

class FrameRecorder
{
public:
    explicit FrameRecorder(QQuickWindow *window)
    {
        m_clock.start();
        QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [this] {
                    const qint64 now = m_clock.nsecsElapsed();
                    QMutexLocker locker(&m_mutex);
                    if (m_recording && m_last >= 0)
                        m_intervals.push_back(double(now - m_last) / 1e6);
                    m_last = now;
                    ++m_swaps;
                },
                Qt::DirectConnection);
    }

    // Milliseconds between consecutive swaps from now until stop().
    void start()
    {
        QMutexLocker locker(&m_mutex);
        m_intervals.clear();
        m_last = -1;
        m_recording = true;
    }

    std::vector<double> stop()
    {
        QMutexLocker locker(&m_mutex);
        m_recording = false;
        return std::move(m_intervals);
    }

    // Frames swapped since the recorder was made.
    qint64 swaps() const
    {
        QMutexLocker locker(&m_mutex);
        return m_swaps;
    }

private:
    QElapsedTimer m_clock;
    mutable QMutex m_mutex;
    bool m_recording = false;
    qint64 m_last = -1;
    qint64 m_swaps = 0;
    std::vector<double> m_intervals;
};

namespace FrameStats {

inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline double mean(const std::vector<double> &values)
{
    return values.empty()
                   ? 0
                   : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

} // namespace FrameStats
