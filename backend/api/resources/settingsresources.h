// The "settings" resource (the radio and bus settings with the lamp power table) and the
// "system_time" resource (the host's clock, time zone and NTP). Changes are refused before
// anything is applied when the request lacks what they need. Handlers run on the endpoints'
// request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace SettingsResources {

// Get-one and get-all alike: one object.
JsonAPIDispatcher::Reply getSettings(const JsonAPIDispatcher &dispatcher);
JsonAPIDispatcher::Reply postSettings(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request);

// Get-one and get-all alike: a list of one "time_info"; an error when timedatectl hung.
JsonAPIDispatcher::Reply getSystemTime(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request);
JsonAPIDispatcher::Reply postSystemTime(const JsonAPIDispatcher &dispatcher,
                                        const JsonAPI::Request &request);

} // namespace SettingsResources
