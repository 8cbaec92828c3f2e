// The "time_sunset" node: the local clock times of sunrise and sunset, or of the start and
// end of a twilight, for a date and a place, so that scenarios can follow the sun. Lives in
// its instance's thread.
#pragma once

#include "actions/actionnode.h"

#include <QDate>

class ActionTimeSunsetNode : public ActionNode
{
    Q_OBJECT

public:
    enum TwilightType { Official = 0, Civil = 1, Nautical = 2, Astronomical = 3 };

    // Used when a stored node carries no position of its own: Moscow.
    static constexpr double defaultLatitude = 55.7558;
    static constexpr double defaultLongitude = 37.6173;

    explicit ActionTimeSunsetNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription(const QDate &today);
    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;
};
