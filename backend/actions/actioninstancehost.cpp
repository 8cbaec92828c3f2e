#include "actions/actioninstancehost.h"

ActionInstanceHost::~ActionInstanceHost() = default;
