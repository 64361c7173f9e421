// The framework's message box for developer errors lives with the services, which report
// through it too; framework code and the screens may include it from here.
#pragma once

#include "services/qv_msg.h"
