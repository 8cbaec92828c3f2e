// Paces the whole-table snapshots of kinds that clients change in bursts (a script or an
// import adding a plan part's zones and tiles one request after another): a change after a
// quiet spell is emitted at once, as before; changes that follow within the gap are
// gathered into one snapshot at the gap's end, which reads the table as it is then and so
// shows all of them. The gap is the longer of a floor and ten times what the last emission
// took, so that republishing a large table takes at most about a tenth of the thread's
// time however many changes come, and the last change always reaches the listeners.
// `flush` emits whatever is pending at once, in the order the kinds were added: a snapshot
// of another kind, emitted right after, then never overtakes a change made before it.
// Counts time on the instance's clock, so that a clock set by hand in a test holds the gap
// open; a clock that jumps never makes it wait longer than one gap. Lives in its owner's
// thread and is only called there.
#pragma once

#include "storage/clock.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

class SnapshotPacer
{
public:
    static constexpr qint64 FloorMs = 50;
    static constexpr qint64 CostFactor = 10;
    // However slow an emission was, or however far a clock jumped meanwhile.
    static constexpr qint64 CeilingMs = 2000;

    SnapshotPacer(QObject *owner, const Clock &clock)
        : m_clock(clock)
        , m_timer(owner)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, owner, [this] { flush(); });
    }

    // The kinds are emitted in the order they are added; returns the kind's number.
    int addKind(std::function<void()> emitSnapshot)
    {
        m_kinds.push_back({std::move(emitSnapshot), false});
        return int(m_kinds.size()) - 1;
    }

    void changed(int kind)
    {
        Kind &changedKind = m_kinds[std::size_t(kind)];
        // A snapshot still to come shows this change too.
        if (changedKind.pending)
            return;
        changedKind.pending = true;
        if (m_timer.isActive())
            return;
        const qint64 wait = m_emitted
                ? std::min(m_gapMs, m_gapMs - (m_clock.msecsSinceEpoch() - m_lastEmitted))
                : 0;
        if (wait <= 0)
            flush();
        else
            m_timer.start(int(wait));
    }

    void flush()
    {
        m_timer.stop();
        bool emitted = false;
        const qint64 start = m_clock.msecsSinceEpoch();
        for (Kind &kind : m_kinds) {
            if (!kind.pending)
                continue;
            kind.pending = false;
            kind.emitSnapshot();
            emitted = true;
        }
        if (!emitted)
            return;
        m_lastEmitted = m_clock.msecsSinceEpoch();
        m_gapMs = std::clamp(CostFactor * (m_lastEmitted - start), FloorMs, CeilingMs);
        m_emitted = true;
    }

private:
    struct Kind
    {
        std::function<void()> emitSnapshot;
        bool pending = false;
    };

    const Clock &m_clock;
    std::vector<Kind> m_kinds;
    QTimer m_timer;
    bool m_emitted = false;
    qint64 m_lastEmitted = 0;
    qint64 m_gapMs = FloorMs;
};
