#include "actions/actiontimernode.h"

#include "actions/actioninstance.h"
#include "actions/actiontimenodes.h"
#include "state/clockevent.h"

#include <algorithm>

using Model::TypedValue;

ActionTimerNode::ActionTimerNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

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
        if (m_event)
            start();
    }
    if (active && !m_event)
        start();
    else if (!active && m_event)
        stop();
}

QDateTime ActionTimerNode::nextTimeout() const
{
    return m_event ? m_event->time() : QDateTime();
}

void ActionTimerNode::resync()
{
    if (m_event)
        m_event->resync();
}

void ActionTimerNode::start()
{
    const Clock &clock = instanceClock(instance());
    const QDateTime due = clock.now().addMSecs(m_intervalMs);
    if (m_event) {
        m_event->start(due);
        return;
    }
    m_event = std::make_unique<ClockEvent>(due, clock);
    // Queued, so that a run that stops the timer never deletes the event inside its own
    // signal.
    connect(m_event.get(), &ClockEvent::triggered, this, &ActionTimerNode::onTimeout,
            Qt::QueuedConnection);
}

void ActionTimerNode::stop()
{
    m_event.reset();
}

void ActionTimerNode::onTimeout(const QDateTime &due)
{
    // A timeout queued before the timer was stopped or restarted belongs to no period.
    if (!m_event || m_event->time() != due)
        return;
    ++timesFired;
    triggeredFlag = true;
    // The next period counts from the due time, so the rate keeps to the clock; after a
    // jump of the clock (or a run longer than the period) it counts from now instead of
    // firing a burst to catch up.
    const QDateTime now = instanceClock(instance()).now();
    QDateTime next = due.addMSecs(m_intervalMs);
    if (next <= now)
        next = now.addMSecs(m_intervalMs);
    m_event->start(next);
    instance()->tryExecute();
}
