// The names of heroes' agents (apart from the context's records, whose
// appearance constants differ from the hero tables' own).
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/const/constchar.h"

const wchar_t* CharCliGetHeroAgentName(uint32_t agent) {
    if (!CharCliFindHeroByAgent(agent))
        return nullptr;
    const uint32_t hero = CharCliGetAgentHero(agent);
    if (!hero || hero >= HEROES) {
        // The hero id comes from the server.
        LogMsg(LOG_SEVERITY_WARNING, "CharCliGetAgentName: agent %u has hero %u, not a hero", agent, hero);
        return nullptr;
    }
    return TextEncodeId(ConstHeroGet(hero)->textIds[0]);
}
