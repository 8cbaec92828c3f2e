// The "PID" node: a closed-loop controller that moves its output each run by the
// proportional, integral and derivative terms of the error between set point and
// measurement, within bounds. Keeps its control state between the runs of its instance.
// Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

#include <QElapsedTimer>

#include <optional>

class ActionPIDNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionPIDNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();
    // Seconds of one timed step from the milliseconds measured since the last one; none
    // measured (the first timed run) or none elapsed (two runs within one millisecond)
    // count as one millisecond, so the derivative never divides by zero.
    static double timedStep(std::optional<qint64> elapsedMs);

    void postInit() override;

protected:
    void evaluate() override;

private:
    double gain(const char *name);

    QElapsedTimer timer;
    double proportional = 0.0;
    double integral = 0.0;
    std::optional<double> lastOutput = 0.0;
    std::optional<double> lastMeasurement;
    std::optional<double> lastError;
    bool proportionalOnMeasurement = false;
    bool derivativeOnMeasurement = false;
    bool useTime = true;
};
