/*
 * Moves an output toward a set point, one step per evaluate call, each step added to the output of
 * the run before. nodeDescription declares the settings and ports that the other methods look up
 * by name. postInit reads the mode switches and clears the control state; it must run before the
 * first evaluate, or the configured initial output is not picked up. evaluate gets its step length
 * from timedStep, works out three terms, adds them to the last output and bounds the sum with
 * pidClamp. Output, integral, measurement and error carry over to the next run.
 */
#include "actions/actionpidnode.h"

#include <cmath>
#include <limits>

using Model::TypedValue;

namespace {

constexpr double pidLargest = std::numeric_limits<double>::max();

// NaN fails both comparisons and comes back unchanged, so the caller has to test the result. With
// min 10 and max 0, a value of 5 gives 10 while 12 gives 0.
double pidClamp(double value, double min, double max)
{
    // The lower bound first: with min above max, only sums below min give min.
    if (min > value)
        return min;
    if (value > max)
        return max;
    return value;
}

} // namespace

ActionPIDNode::ActionPIDNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionPIDNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("PID"), QStringLiteral("PID"));
    description.category = QStringLiteral("Математические операции");
    description.helpText = QStringLiteral(
            "Пропорционально-интегрально-дифференцирующий регулятор. ПИД-регулятор формирует "
            "управляющий сигнал, являющийся суммой трёх слагаемых, первое из которых "
            "пропорционально разности Цели и Измерения (ошибка), второе — интегралу ошибки, "
            "третье — производной ошибки.");

    const Model::ValueLimits gainLimits(Model::DoubleLimits(0.0, pidLargest));
    // The position of a label is its stored index: 0 stands for the error, 1 for the measurement.
    // postInit compares with 1, so reordering the labels would swap the modes of both properties
    // that use these limits.
    const Model::ValueLimits modeLimits(
            Model::EnumLimits({QStringLiteral("Ошибке"), QStringLiteral("Измерению")}));
    const auto setting = [&](const char *name, const QString &text, const TypedValue &value,
                             const Model::ValueLimits &limits, const QString &help) {
        description.properties.push_back(
                Model::PropertyDeclaration(QString::fromLatin1(name), text, value, limits, help));
    };
    setting("Kp", QStringLiteral("Kp"), TypedValue::fromDouble(1.0), gainLimits,
            QStringLiteral("Коэффициент пропорциональной составляющей"));
    setting("Ki", QStringLiteral("Ki"), TypedValue::fromDouble(1.0), gainLimits,
            QStringLiteral("Коэффициент интегрирующей составляющей"));
    setting("Kd", QStringLiteral("Kd"), TypedValue::fromDouble(1.0), gainLimits,
            QStringLiteral("Коэффициент дифференцирующей составляющей"));
    setting("initial", QStringLiteral("Начальный вывод"), TypedValue::fromDouble(0.0),
            Model::ValueLimits(TypedValue::Double),
            QStringLiteral("Начальное значение на Выводе узла"));
    setting("use_time", QStringLiteral("Учитывать время"), TypedValue::fromBool(true),
            Model::ValueLimits(TypedValue::Bool),
            QStringLiteral("Рассчитывать интегрирующую и дифференцирующую составляющие с учетом "
                           "времени. Если время не учитывается, то время между каждым "
                           "выполнением узла принимается за 1 секунду"));
    setting("prop_on_measure", QStringLiteral("Пропорция по"),
            TypedValue::fromEnum(Model::EnumValue(0)), modeLimits,
            QStringLiteral("Позволяет рассчитывать пропорцию не от Ошибки (классический ПИД), а "
                           "от Измерения. Может быть полезно для некоторых процессов"));
    setting("diff_on_measure", QStringLiteral("Дифференциал по"),
            TypedValue::fromEnum(Model::EnumValue(0)), modeLimits,
            QStringLiteral("Позволяет рассчитывать дифференциал не от Ошибки (классический "
                           "ПИД), а от Измерения. Может быть полезно для некоторых процессов"));
    setting("target", QStringLiteral("Цель"), TypedValue::fromDouble(0.0),
            Model::ValueLimits(TypedValue::Double),
            QStringLiteral("Целевое состояние системы, Измерение должно стремиться к этому "
                           "значению"));

    // A linked port carries the name of the property it belongs to, and evaluate reads such values
    // through the property. The other ports have no property behind them, so evaluate reads those
    // from the input itself.
    const auto port = [&](const char *name, const QString &text,
                          std::vector<TypedValue::Type> types, const TypedValue &value,
                          bool linked, const QString &help = QString()) {
        const QString portName = QString::fromLatin1(name);
        description.inputs.push_back(Model::InputDeclaration(
                portName, text, types, linked ? portName : QString(), value, help));
    };
    const std::vector<TypedValue::Type> real = {TypedValue::Double};
    port("Kp", QStringLiteral("Kp"), real, TypedValue::fromDouble(1.0), true);
    port("Ki", QStringLiteral("Ki"), real, TypedValue::fromDouble(1.0), true);
    port("Kd", QStringLiteral("Kd"), real, TypedValue::fromDouble(1.0), true);
    port("initial", QStringLiteral("Начальный вывод"), {TypedValue::Double, TypedValue::Void},
         TypedValue::fromDouble(0.0), true);
    // The default bounds are the lowest and highest finite doubles, which leaves the output
    // practically unbounded until a narrower range is supplied.
    port("min", QStringLiteral("Минимальная граница"), real, TypedValue::fromDouble(-pidLargest),
         false,
         QStringLiteral("Минимальное возможное значение Вывода. Ограничивает вывод и позволяет "
                        "избежать перерегулирования"));
    port("max", QStringLiteral("Максимальная граница"), real, TypedValue::fromDouble(pidLargest),
         false,
         QStringLiteral("Максимальное возможное значение Вывода. Ограничивает вывод и позволяет "
                        "избежать перерегулирования"));
    port("target", QStringLiteral("Цель"), real, TypedValue::fromDouble(0.0), true);
    port("reset_i", QStringLiteral("Сброс интеграла"), {TypedValue::Bool, TypedValue::Void},
         TypedValue::fromBool(false), false,
         QStringLiteral("Сбрасывает накопленное значение интегрирующей составляющей на 0. "
                        "Полезно при некоторых алгоритмах регулирования"));
    port("measurement", QStringLiteral("Измерение"), real, TypedValue(), false,
         QStringLiteral("Текущее актуальное состояние системы"));

    description.outputs.push_back(Model::InputDeclaration(
            QStringLiteral("output"), QStringLiteral("Вывод"), real, QString(), TypedValue()));
    return description;
}

double ActionPIDNode::timedStep(std::optional<qint64> elapsedMs)
{
    if (!elapsedMs || *elapsedMs <= 0)
        return 0.001;
    // A gap of 250 ms gives 0.25, so the integral and derivative terms are scaled per second,
    // however often the node runs.
    return double(*elapsedMs) / 1000.0;
}

void ActionPIDNode::postInit()
{
    // A missing property counts as index 0, the error mode. The modes are read here only, so a
    // change takes effect at the next postInit, while gains, target and bounds are read again on
    // each run.
    const auto onMeasurement = [this](const char *name) {
        const std::optional<TypedValue> mode = propertyValue(QString::fromLatin1(name));
        return mode && mode->toInteger() == 1;
    };
    proportionalOnMeasurement = onMeasurement("prop_on_measure");
    derivativeOnMeasurement = onMeasurement("diff_on_measure");
    const std::optional<TypedValue> timed = propertyValue(QStringLiteral("use_time"));
    useTime = !timed || timed->toBool();
    integral = 0.0;
    proportional = 0.0;
    lastMeasurement.reset();
    lastError.reset();
    // An empty last output tells evaluate to start from the "initial" setting; the field's own
    // starting value of 0.0 would skip that.
    lastOutput.reset();
}

double ActionPIDNode::gain(const char *name)
{
    return propertyValue(QString::fromLatin1(name)).value_or(TypedValue::fromDouble(1.0)).toDouble();
}

void ActionPIDNode::evaluate()
{
    // Without timing, each run counts as one second, so the terms depend on the number of runs and
    // not on their spacing.
    double dt = 1.0;
    if (useTime) {
        std::optional<qint64> elapsed;
        if (timer.isValid())
            elapsed = timer.restart();
        else
            timer.start();
        dt = timedStep(elapsed);
    }

    const double kp = gain("Kp");
    const double ki = gain("Ki");
    const double kd = gain("Kd");
    const double min = input(QStringLiteral("min")).effectiveValue().toDouble();
    const double max = input(QStringLiteral("max")).effectiveValue().toDouble();
    const bool reset = input(QStringLiteral("reset_i")).effectiveValue().toBool();

    // Happens once after postInit. The starting value is bounded too, since the anti-wind-up test
    // below compares the last output with the bounds.
    if (!lastOutput) {
        const double initial =
                propertyValue(QStringLiteral("initial")).value_or(TypedValue()).toDouble();
        lastOutput = pidClamp(initial, min, max);
    }

    const double target =
            propertyValue(QStringLiteral("target")).value_or(TypedValue()).toDouble();
    const double measurement = input(QStringLiteral("measurement")).effectiveValue().toDouble();
    const double error = target - measurement;
    // The first run has no earlier measurement or error, so both changes come out as zero and the
    // derivative term does not kick.
    const double measurementChange = lastMeasurement ? measurement - *lastMeasurement : 0.0;
    const double previousError = lastError.value_or(error);

    // The step is worked out on copies and kept only when what it leaves is finite: one NaN
    // or infinity in the kept state (extreme measurements, gains that overflow) would stay
    // there for good, while a skipped step gives no value and lets the next input carry on.
    double nextProportional = proportional;
    // On error, the term is computed afresh and the reset input does not touch it. On measurement,
    // it accumulates: with Kp 2, a rise from 10 to 13 lowers it by 6, and a reset returns it to
    // zero.
    if (!proportionalOnMeasurement)
        nextProportional = kp * error;
    else if (reset)
        nextProportional = 0.0;
    else
        nextProportional = proportional - kp * measurementChange;

    // Conditional integration: no further wind-up while the output sits at a bound.
    double nextIntegral = integral;
    const double increment = (ki * error) * dt;
    // Only the direction that pushes further past the bound is blocked. With the output at a max
    // of 100, a positive increment is dropped, but a negative one still counts and lets the
    // integral unwind.
    const bool integrate = (increment > 0.0 && *lastOutput < max)
            || (increment < 0.0 && *lastOutput > min);
    if (integrate) {
        const double sum = integral + increment;
        // The integral may not exceed the width of the output range in either direction: bounds of
        // 0 and 100 hold it within -100 and 100. With the default bounds the width overflows to
        // infinity and the limit has no effect.
        const double range = std::fabs(max - min);
        nextIntegral = sum < -range ? -range : sum > range ? range : sum;
    }
    // Comes after the integration so that a reset wins over this run's increment. The last output
    // is left alone, so the output carries on from where it was.
    if (reset)
        nextIntegral = 0.0;

    // If the target jumps from 10 to 20 while the measurement stands still, the error form adds Kd
    // * 10 / dt, whereas the measurement form adds nothing.
    const double derivative = derivativeOnMeasurement
            ? ((-kd) * measurementChange) / dt
            : ((error - previousError) * kd) / dt;

    // With all gains 1, untimed, initial 0, target 10 and default bounds, a measurement of 4 gives
    // 6 + 0 + 6 + 0 = 12. A following 7 gives 3 + 12 + 9 - 3 = 21.
    const double sum = ((nextProportional + *lastOutput) + nextIntegral) + derivative;
    // Finite bounds turn an infinite sum into a bound, so what the test of this result still
    // catches is NaN, such as from infinities of opposite sign.
    const double next = pidClamp(sum, min, max);
    // What the next step reads: the output, the integral, the error, and the proportional
    // term where it accumulates.
    if (!std::isfinite(next) || !std::isfinite(nextIntegral) || !std::isfinite(error)
        || (proportionalOnMeasurement && !std::isfinite(nextProportional))) {
        // The kept state stays as the last good step left it, but the timer has already restarted,
        // so the next step covers only the time since this run.
        output(QStringLiteral("output")).setValue(TypedValue());
        return;
    }
    // In error mode this may be stored without being finite; nothing reads it there, as the next
    // run computes the term anew.
    proportional = nextProportional;
    integral = nextIntegral;
    lastOutput = next;
    lastMeasurement = measurement;
    lastError = error;
    output(QStringLiteral("output")).setValue(TypedValue::fromDouble(*lastOutput));
}
