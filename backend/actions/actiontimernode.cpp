#include "actions/actiontimernode.h"

#include "actions/actioninstance.h"
#include "actions/actiontimenodes.h"
#include "storage/clock.h"

#include <algorithm>
#include <limits>

using Model::TypedValue;

ActionTimerNode::ActionTimerNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
    , m_timer(this)
{
    // One shot per turn, re-armed against the due time: a run longer than the period, or a
    // period longer than the timer's int of milliseconds, is then no burst of timeouts.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ActionTimerNode::onTimerTimeout);
}

ActionTimerNode::~ActionTimerNode() = default;

Model::NodeDescription ActionTimerNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("timer"), QStringLiteral("Таймер"));
    description.category = QStringLiteral("Время");
    description.helpText = QStringLiteral("Узел срабатывает с регулярным интервалом и запускает "
                                          "выполнение действия на каждое срабатывание");
    description.properties = {
            Model::PropertyDeclaration(QStringLiteral("interval"), QStringLiteral("Интервал, мс"),
                                       TypedValue::fromInteger(1000), Model::ValueLimits()),
            Model::PropertyDeclaration(
                    QStringLiteral("active"), QStringLiteral("Запущен"), TypedValue::fromBool(true),
                    Model::ValueLimits(),
                    QStringLiteral("Активность таймера. Позволяет приостановить таймер")),
    };
    description.inputs = {
            Model::InputDeclaration(QStringLiteral("interval"), QStringLiteral("Интервал"),
                                    {TypedValue::Integer}, QStringLiteral("interval"),
                                    TypedValue()),
            Model::InputDeclaration(QStringLiteral("active"), QStringLiteral("Запущен"),
                                    {TypedValue::Bool}, QStringLiteral("active"), TypedValue()),
    };
    description.outputs = {
            Model::InputDeclaration(
                    QStringLiteral("triggered"), QStringLiteral("Сработал"), {TypedValue::Bool},
                    QString(), TypedValue(),
                    QStringLiteral(
                            "Истинное значение, если действие было запущено из-за этого таймера")),
            Model::InputDeclaration(QStringLiteral("times"),
                                    QStringLiteral("Количество срабатываний"),
                                    {TypedValue::Integer}, QString(), TypedValue()),
    };
    return description;
}

void ActionTimerNode::evaluate()
{
    output(QStringLiteral("times")).setValue(TypedValue::fromInteger(timesFired));
    output(QStringLiteral("triggered")).setValue(TypedValue::fromBool(triggeredFlag));
    triggeredFlag = false;

    const qint64 interval = std::clamp(property(QStringLiteral("interval")).value().toInteger(),
                                       minimumIntervalMs, maximumIntervalMs);
    const bool active = property(QStringLiteral("active")).value().toBool();
    if (interval != m_intervalMs) {
        m_intervalMs = interval;
        // A new interval restarts the period of a running timer.
        if (m_dueMs)
            start();
    }
    if (active && !m_dueMs)
        start();
    else if (!active && m_dueMs)
        stop();
}

void ActionTimerNode::resync()
{
    if (m_dueMs)
        arm();
}

void ActionTimerNode::start()
{
    m_dueMs = instanceClock(instance()).monotonicMs() + m_intervalMs;
    arm();
}

void ActionTimerNode::stop()
{
    m_timer.stop();
    m_dueMs.reset();
}

void ActionTimerNode::arm()
{
    const qint64 left = *m_dueMs - instanceClock(instance()).monotonicMs();
    m_timer.start(int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max())));
}

void ActionTimerNode::onTimerTimeout()
{
    if (!m_dueMs)
        return;
    // A period longer than the timer can count in one go waits for the rest.
    if (instanceClock(instance()).monotonicMs() < *m_dueMs) {
        arm();
        return;
    }
    onTimeout();
}

void ActionTimerNode::onTimeout()
{
    ++timesFired;
    triggeredFlag = true;
    // The next period counts from the due time, so the rate keeps to the clock; after a run
    // longer than the period (or an event loop held up as long) it counts from now instead
    // of firing a burst to catch up.
    const qint64 now = instanceClock(instance()).monotonicMs();
    qint64 next = *m_dueMs + m_intervalMs;
    if (next <= now)
        next = now + m_intervalMs;
    m_dueMs = next;
    arm();
    instance()->tryExecute();
}
