// Moved to the character client's folder; kept until its last includer
// follows.
#pragma once
#include "qv/char/cli/charcliplayer.h"
