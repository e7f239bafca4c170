// Calls into map layers whose owners are not built yet: each interim logs
// once that it is not built and fails (an empty object, false, nothing
// drawn); none ever reports success.
#pragma once
#include "base/rtl/log.h"

#define MS_NOT_BUILT(name) LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__, "%s: not built", name)
