// The agent-view modules whose steps the manager runs, in one include: the
// character, gadget and item views, decals, combat music, mannequins and
// map flags.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

#include "qv/agentview/avcharview.h"
#include "qv/agentview/avdecal.h"
#include "qv/agentview/avgadget.h"
#include "qv/agentview/avitem.h"
#include "qv/agentview/avmannequin.h"
#include "qv/agentview/avmapflag.h"
#include "qv/agentview/avmusic.h"
