#include "actions/actioninstancehost.h"

#include "storage/clock.h"

ActionInstanceHost::~ActionInstanceHost() = default;

SystemLogDatabase *ActionInstanceHost::systemLog() const
{
    return nullptr;
}

const Clock &ActionInstanceHost::clock() const
{
    return Clock::system();
}
