// Help guide (gmhelpguide.h).
//
// The store keeps the last 5 viewed missions ({mission, map kind}) and the
// last 18 skills, newest first; viewing the newest again changes nothing,
// viewing an older one brings it to the front, and every change is
// broadcast (0x10000194 missions, 0x10000195 skills) so that an open
// window refills its group.
#include "qv/ui/game/gmhelpguide.h"

#include <deque>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framesys.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"

// ---- the store of viewed missions and skills ----

namespace {

struct HelpGuideMission {
    unsigned missionId;
    unsigned mapKind;
};

struct HelpGuideContext {
    std::deque<HelpGuideMission> missions;   // newest first
    std::deque<unsigned> skills;             // newest first
};

HelpGuideContext* s_helpContext = nullptr;

HelpGuideContext* HelpGuideContextGet(const char* caller) {
    if (!s_helpContext)
        LogMsg(LOG_SEVERITY_WARNING, "%s: the help guide has no context", caller);
    return s_helpContext;
}

}  // namespace

void HelpGuideCreate() {
    if (s_helpContext) {
        AssertFail("!HelpGuide::s_context", __FILE__, __LINE__);
        return;
    }
    s_helpContext = new HelpGuideContext();
}

void HelpGuideDestroy() {
    delete s_helpContext;
    s_helpContext = nullptr;
}

void HelpGuideClear() {
    if (s_helpContext) {
        s_helpContext->missions.clear();
        s_helpContext->skills.clear();
    }
}

// Mission and skill ids come from the server: ids out of range are logged
// and dropped rather than asserted on.
void HelpGuideShowMission(unsigned missionId, unsigned mapKind) {
    if (missionId >= MISSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "HelpGuideShowMission: mission %u is out of range", missionId);
        return;
    }
    HelpGuideContext* c = HelpGuideContextGet("HelpGuideShowMission");
    if (!c)
        return;
    auto& list = c->missions;
    if (!list.empty() && list.front().missionId == missionId && list.front().mapKind == mapKind)
        return;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->missionId == missionId && it->mapKind == mapKind) {
            list.erase(it);
            break;
        }
    if (list.size() >= HELP_GUIDE_MISSIONS)
        list.pop_back();
    list.push_front({missionId, mapKind});
    FrameBroadcastMessage(HELP_GUIDE_UI_MISSIONS, 0, 0);
}

void HelpGuideShowSkill(unsigned skillId) {
    if (skillId >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "HelpGuideShowSkill: skill %u is out of range", skillId);
        return;
    }
    HelpGuideContext* c = HelpGuideContextGet("HelpGuideShowSkill");
    if (!c)
        return;
    auto& list = c->skills;
    if (!list.empty() && list.front() == skillId)
        return;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == skillId) {
            list.erase(it);
            break;
        }
    if (list.size() >= HELP_GUIDE_SKILLS)
        list.pop_back();
    list.push_front(skillId);
    FrameBroadcastMessage(HELP_GUIDE_UI_SKILLS, 0, 0);
}

bool HelpGuideGetMission(unsigned index, unsigned* missionId, unsigned* mapKind) {
    if (!s_helpContext || index >= s_helpContext->missions.size())
        return false;
    if (missionId)
        *missionId = s_helpContext->missions[index].missionId;
    if (mapKind)
        *mapKind = s_helpContext->missions[index].mapKind;
    return true;
}

unsigned HelpGuideGetSkill(unsigned index) {
    if (!s_helpContext || index >= s_helpContext->skills.size())
        return 0;
    return s_helpContext->skills[index];
}
