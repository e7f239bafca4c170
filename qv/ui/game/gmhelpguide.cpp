// Help guide (gmhelpguide.h).
//
// The store keeps the last 5 viewed missions ({mission, map kind}) and the
// last 18 skills, newest first; viewing the newest again changes nothing,
// viewing an older one brings it to the front, and every change is
// broadcast (0x10000194 missions, 0x10000195 skills) so that an open
// window refills its group.
#include "qv/ui/game/gmhelpguide.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uictlurl.h"

// ---- the store of viewed missions and skills ----

namespace {

// Both fields together identify an entry, so the same mission viewed as an outpost and as a game
// takes two places in the list.
struct HelpGuideMission {
    unsigned missionId;
    unsigned mapKind;
};

struct HelpGuideContext {
    std::deque<HelpGuideMission> missions;   // newest first
    std::deque<unsigned> skills;             // newest first
};

HelpGuideContext* s_helpContext = nullptr;

// Returns the store, or null after a warning that names the caller. Only the two Show functions go
// through here; the readers test s_helpContext themselves, so reading without a store is silent
// and looks like an empty one.
HelpGuideContext* HelpGuideContextGet(const char* caller) {
    if (!s_helpContext)
        LogMsg(LOG_SEVERITY_WARNING, "%s: the help guide has no context", caller);
    return s_helpContext;
}

}  // namespace

void HelpGuideCreate() {
    // A second creation fails the assertion and keeps the existing store with its entries, rather
    // than replacing and leaking it.
    if (s_helpContext) {
        AssertFail("!HelpGuide::s_context", __FILE__, __LINE__);
        return;
    }
    s_helpContext = new HelpGuideContext();
}

void HelpGuideDestroy() {
    delete s_helpContext;
    // Clearing the pointer lets HelpGuideCreate run again and makes later Show and Get calls see
    // that there is no store.
    s_helpContext = nullptr;
}

// Empties both lists but keeps the store, so later views are recorded as usual. It sends no refill
// message itself.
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
    // Viewing the newest entry again returns before the broadcast, which spares an open window
    // from rebuilding its list for nothing.
    if (!list.empty() && list.front().missionId == missionId && list.front().mapKind == mapKind)
        return;
    // The old entry is erased before the size test below. With a full list of 5, viewing the third
    // entry leaves 4, so nothing is dropped and the push makes 5 again; testing the size first
    // would lose the oldest entry. The break is needed because erase invalidates the iterator.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->missionId == missionId && it->mapKind == mapKind) {
            list.erase(it);
            break;
        }
    if (list.size() >= HELP_GUIDE_MISSIONS)
        list.pop_back();
    list.push_front({missionId, mapKind});
    // The broadcast comes after the push because the receiving group reads the store again through
    // HelpGuideGetMission.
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
    // Same steps as for missions, with the skill id alone as the key. From the list 7, 4, 9,
    // viewing 9 gives 9, 7, 4; viewing 7 changes nothing and sends nothing.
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

// Index 0 is the newest entry. Past the end, or without a store, it returns false and leaves the
// outputs alone, so callers can count up from 0 until it fails. Either output pointer may be null.
bool HelpGuideGetMission(unsigned index, unsigned* missionId, unsigned* mapKind) {
    if (!s_helpContext || index >= s_helpContext->missions.size())
        return false;
    if (missionId)
        *missionId = s_helpContext->missions[index].missionId;
    if (mapKind)
        *mapKind = s_helpContext->missions[index].mapKind;
    return true;
}

// Index 0 is the newest skill. The result 0 means that there is no entry at this index, and
// HelpGroupFill ends its loop on it.
unsigned HelpGuideGetSkill(unsigned index) {
    if (!s_helpContext || index >= s_helpContext->skills.size())
        return 0;
    return s_helpContext->skills[index];
}

// ---- the window ----
//
// The window holds the search button and field, a hint box and a view
// whose page is the group container.  The container stacks the general
// topics group under its title, then the groups of quests, the character,
// recent skills, recent missions and guilds under theirs.  Each group is a
// header and a list of web links; it refills its list when its messages
// arrive, counts the links that have a page, shows only those, and tells
// the container through notification 6 when its first page comes or its
// last goes, so that a group without pages is hidden.  Which groups are
// open is kept for the program's run, across windows.

namespace {

enum : unsigned {
    HELP_SEARCH_STYLES = 0x20100,
    HELP_SEARCH_TEXT = 70138,
    HELP_FIELD_STYLES = 0x100,
    HELP_HINT_STYLES = 0x2100,
    HELP_VIEW_STYLES = 0x20100,
    HELP_TITLE_STYLES = 0x80300,
    HELP_TITLE_GENERAL = 69096,
    HELP_TITLE_GROUPS = 70163,
    HELP_TITLE_TEXT_STYLE = 8,
    HELP_GROUP_STYLES = 0x1000,
    HELP_LIST_STYLES = 0x300,
    HELP_ENTRY_STYLES = 0x1000,
    HELP_TEXT_PROFESSION = 70157,
    HELP_TEXT_MISSION = 70139,
    HELP_TEXT_GUILD = 8,            // "%str1%": a name as it stands
    HELP_SEARCH_CHARS = 256,
    HELP_NOTIFY_PAGES = 6,
};
const float HELP_SEARCH_MIN_WIDTH = 100.0f;
const float HELP_FIELD_GAP = 3.0f;
const float HELP_CONTENT_GAP = 12.0f;
const float HELP_ENTRY_INDENT = 18.0f;
const float HELP_HEADER_HEIGHT = 22.0f;
const float HELP_TITLE_HEIGHT = 20.0f;

// Open state of each group type for the program's run (all open at first).
uint32_t s_groupTypeOpenBits = (1u << HELP_ENTRY_GROUP_TYPES) - 1;

// Indexed by group type, so the order must match the HELP_GROUP values. The container makes the
// general group without HELP_GROUP_STYLES, so that group gets no header and its title stands in
// the container instead.
const unsigned s_groupTitles[HELP_ENTRY_GROUP_TYPES] = {69095, 70159, 70160, 70161, 70162, 69096};

// The general topics: {text, URL id}.
const unsigned s_generalTopics[][2] = {{69093, 4}, {69091, 5}, {70158, 19}, {69090, 3}, {91435, 39}};

// Refill messages per group type; 0 ends a row.
const unsigned s_groupMessages[HELP_ENTRY_GROUP_TYPES][9] = {
    {0x10000149, 0x1000014D, 0x10000155},
    {0x100000C6, 0x100000C7, 0x100000C8, 0x100000C9, 0x100000CA, 0x100000CC, 0x100000D3, 0x100000D4},
    {HELP_GUIDE_UI_MISSIONS},
    {HELP_GUIDE_UI_SKILLS, 0x1000005E},
    {0x1000004E, 0x1000005E},
    {},
};
// Messages whose first word names an agent: only the controlled one refills.
bool HelpGroupAgentMessage(unsigned msgId) {
    return msgId == 0x1000005E || msgId == 0x1000004E;
}

// Map-kind texts by mission record type: {outpost, game}, 0 = none.
const unsigned s_missionKindTexts[][2] = {
    {70144, 70143}, {70151, 70150}, {0, 70145}, {0, 70146}, {70147, 0}, {70149, 70148}, {70149, 70148},
    {70149, 70148}, {70149, 70148}, {70149, 70148}, {70152, 0}, {70154, 70153}, {70151, 70150}, {70155, 0},
    {0, 0}, {70142, 0}, {70141, 70140}, {0, 0}, {0, 71286}, {77604, 0}, {0, 3},
};

// The state of one group frame, made in HelpGroupCreate and deleted on the destroy message. The
// vectors codes and available run in parallel and must grow and shrink together;
// availablePageCount equals the number of true values in available.
struct HelpGroup {
    unsigned frameId;
    unsigned groupType;
    // Code for the next list item. It only counts up, also across refills, so a new entry does not
    // take the code of one that was just removed.
    unsigned nextCode;
    // Changed only through HelpGroupCount, which tells the container when it leaves or reaches 0.
    unsigned availablePageCount;
    std::vector<unsigned> codes;     // entries, in order of adding
    std::vector<bool> available;     // per entry: counted as having a page
};

HelpGroup* HelpGroupGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<HelpGroup*>(*hdr->param) : nullptr;
}

unsigned HelpGroupList(const HelpGroup* g) {
    return FrameGetChild(g->frameId, HELP_GROUP_CHILD_LIST);
}

// Asks the link frame for its text. An empty array yields an empty string without its pointer
// being read, so entries without text can still be compared.
std::wstring HelpEntryText(unsigned entry) {
    TArray<wchar_t> text;
    FrameSendMessage(entry, UI_CTL_WEBLINK_MSG_GET_TEXT, (uintptr_t)&text, 0);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
}

// Sort function for the quest and guild lists: 1 when A belongs after B, 0 when it belongs before
// or the two are equal.
int GmHelpCompareEntries(unsigned itemA, unsigned itemB) {
    return CtlTextSelectableCompare(HelpEntryText(itemA).c_str(), HelpEntryText(itemB).c_str()) > 0;
}

// Counts one page up or down and notifies only at the edges: going from 0 to 1 sends 1, going from
// 1 to 0 sends 0, and going from 1 to 2 sends nothing. Counting down at 0 fails the assertion
// instead of wrapping the unsigned count.
void HelpGroupCount(HelpGroup* g, bool up) {
    if (up) {
        if (g->availablePageCount++ == 0)
            FrameNotify(g->frameId, HELP_NOTIFY_PAGES, 1, 0);
        return;
    }
    if (!g->availablePageCount) {
        AssertFail("m_availablePageCount > 0", __FILE__, __LINE__);
        return;
    }
    if (--g->availablePageCount == 0)
        FrameNotify(g->frameId, HELP_NOTIFY_PAGES, 0, 0);
}

// Removes the entries from the last to the first and takes back each counted page. With available
// = {1, 0, 1} the count goes 2, 1, 0, and the last step notifies the container that the group has
// no pages. The count must end at 0, or available and the count have drifted apart.
void HelpGroupClear(HelpGroup* g) {
    const unsigned list = HelpGroupList(g);
    // The test reads i before the decrement, so index 0 is handled and an empty vector ends the
    // loop at once, although i is unsigned.
    for (size_t i = g->codes.size(); i-- > 0;) {
        if (list)
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, g->codes[i], 0);
        // The page is taken back even when the list frame is gone, which keeps the count right on
        // its own.
        if (g->available[i])
            HelpGroupCount(g, false);
    }
    g->codes.clear();
    g->available.clear();
    if (g->availablePageCount)
        AssertFail("!m_availablePageCount", __FILE__, __LINE__);
}

// Adds a link: asks it for a page, counts it, shows it only with one, sets
// its text, then the kind message.
void HelpGroupAdd(HelpGroup* g, const wchar_t* codedText, unsigned kindMsg, uintptr_t kindParam) {
    const unsigned list = HelpGroupList(g);
    // Without a list frame nothing is added or counted, so HelpGroupCreate has to make the list
    // before its first fill.
    if (!list)
        return;
    const unsigned code = g->nextCode++;
    const unsigned entry = CtlFrameListAddItem(list, HELP_ENTRY_STYLES, code, UiCtlWebLinkProc, nullptr);
    if (!entry)
        return;
    uint32_t available = 0;
    FrameSendMessage(entry, UI_CTL_WEBLINK_MSG_GET_AVAILABLE, (uintptr_t)&available, 0);
    // Recorded only once the item frame exists. Both vectors get their value here, before the
    // count changes, so that HelpGroupClear can undo exactly what was added.
    g->codes.push_back(code);
    g->available.push_back(available != 0);
    // An entry without a page stays in the list and in the vectors but is hidden and not counted;
    // a group made up only of such entries is itself hidden.
    if (available)
        HelpGroupCount(g, true);
    CtlFrameListShowItem(list, code, available != 0);
    FrameSendMessage(entry, UI_CTL_WEBLINK_MSG_SET_TEXT, (uintptr_t)codedText, 0);
    FrameSendMessage(entry, kindMsg, kindParam, 0);
}

void HelpGroupAddSkill(HelpGroup* g, unsigned skill) {
    const ConstSkill* record = skill < SKILLS ? ConstSkillGet(skill) : nullptr;
    HelpGroupAdd(g, TextEncodeId(record ? record->nameTextId : HELP_TEXT_NO_KIND), UI_CTL_WEBLINK_MSG_SET_SKILL,
                 skill);
}

// Builds the link text from two coded parts, the mission's name and the text of its map kind,
// where mapKind is 0 for the outpost and 1 for the game. A mission out of range or another map
// kind adds no entry.
void HelpGroupAddMission(HelpGroup* g, unsigned missionId, unsigned mapKind) {
    if (missionId >= MISSIONS || mapKind > 1) {
        LogMsg(LOG_SEVERITY_WARNING, "HelpGuide: mission %u with map kind %u has no help entry", missionId, mapKind);
        return;
    }
    const ConstMission* mission = ConstMissionGet(missionId);
    // A missing record or an empty cell of the kind table gives 0. The entry is then still made,
    // with HELP_TEXT_NO_KIND in place of the kind, and the log names the mission.
    unsigned kindText = mission ? HelpGuideMissionKindText(mission->type, mapKind) : 0;
    if (!kindText) {
        LogMsg(2,
               "CHelpEntryGroupFrame::CreateEntryForWikiMission() ERROR: There's no type string for missionId %u "
               "and missionMap (%u)",
               missionId, mapKind);
        kindText = HELP_TEXT_NO_KIND;
    }
    const wchar_t* name = TextEncodeId(mission ? mission->nameTextId : HELP_TEXT_NO_KIND);
    // The name is copied before TextEncodeId runs again for the kind text, so the first result
    // need not outlive the second call. A null name becomes an empty string.
    std::wstring nameCopy = name ? name : L"";
    const wchar_t* text = TextEncodeIdArgs(HELP_TEXT_MISSION, TEXT_PARAM_CODED1, nameCopy.c_str(),
                                           TEXT_PARAM_CODED1 + 1, TextEncodeId(kindText), 0);
    // The link record lives on the stack; the pointer sent in HelpGroupAdd is valid only while
    // that call runs.
    const UiWebLinkMission link = {missionId, mapKind};
    HelpGroupAdd(g, text, UI_CTL_WEBLINK_MSG_SET_MISSION, (uintptr_t)&link);
}

// Adds a guild once per fill. The same name can come from an invitation, from guild index 0 and
// from the alliance, and seen, which the caller keeps for one fill, drops the repeats by exact
// comparison. Null and empty names are skipped.
void HelpGroupAddGuild(HelpGroup* g, std::vector<std::wstring>* seen, const wchar_t* name) {
    if (!name || !*name)
        return;
    for (const std::wstring& s : *seen)
        if (s == name)
            return;
    seen->push_back(name);
    HelpGroupAdd(g, TextEncodeIdArgs(HELP_TEXT_GUILD, TEXT_PARAM_STR1, name, 0), UI_CTL_WEBLINK_MSG_SET_GUILD,
                 (uintptr_t)name);
}

// Tells whether one of the agent's skill slots holds the skill. The outputs start at 0 for every
// slot, so a slot that reports nothing matches only skill 0, which HelpGroupFill never passes in.
bool HelpSkillOnBar(uint32_t agent, unsigned skill) {
    for (unsigned slot = 0; slot < CHAR_SKILL_HOTKEYS; ++slot) {
        uint32_t onBar = 0, copy = 0;
        CharCliGetSkillBarSlot(agent, slot, &onBar, &copy);
        if (onBar == skill)
            return true;
    }
    return false;
}

// Rebuilds the whole list from the current game state instead of patching it. A group with pages
// before and after therefore notifies the container twice: 0 when the clear reaches its last page,
// then 1 at the first new page. Needs the list frame and the stored state, so HelpGroupCreate
// calls it last.
void HelpGroupFill(HelpGroup* g) {
    HelpGroupClear(g);
    const uint32_t agent = CharCliGetControlledAgent();
    switch (g->groupType) {
    case HELP_GROUP_QUESTS: {
        unsigned cursor = 0;
        // The enumeration ends with 0xFFFFFFFF.
        for (uint32_t quest; (quest = CharCliEnumChallenges(&cursor)) != 0xFFFFFFFFu;) {
            CharChallengeOut out = {};
            CharCliGetChallenge(quest, &out);
            HelpGroupAdd(g, TextEncodeIdArgs(HELP_TEXT_GUILD, TEXT_PARAM_STR1, out.name ? out.name : L"", 0), UI_CTL_WEBLINK_MSG_SET_CHALLENGE, quest);
        }
        // The current mission joins the quests while the character holds
        // keyed texts.
        unsigned entries = 0;
        // Mission id 0 counts as no mission here and adds no entry. The map value is reduced to 0
        // or 1, the only map kinds that HelpGroupAddMission takes.
        const unsigned mission = MissionCliGetMissionId();
        if (CharCliEnumKeyedTexts(&entries) != 0xFFFFFFFFu && mission && mission < MISSIONS)
            HelpGroupAddMission(g, mission, MissionCliGetMap() ? 1 : 0);
        break;
    }
    case HELP_GROUP_GUILDS: {
        std::vector<std::wstring> seen;
        unsigned cursor = 0;
        while (const GuildInvitation* invite = GuildCliEnumInvites(&cursor))
            HelpGroupAddGuild(g, &seen, invite->guildName);
        HelpGroupAddGuild(g, &seen, GuildCliGetGuildName(0));
        for (const GuildAllianceRecord* r = GuildCliEnumAlliance(nullptr); r; r = GuildCliEnumAlliance(r))
            if (r->guildIndex)
                HelpGroupAddGuild(g, &seen, GuildCliGetGuildName(r->guildIndex));
        break;
    }
    case HELP_GROUP_MISSIONS: {
        unsigned mission = 0, kind = 0;
        for (unsigned i = 0; HelpGuideGetMission(i, &mission, &kind); ++i)
            HelpGroupAddMission(g, mission, kind);
        break;
    }
    case HELP_GROUP_SKILLS: {
        unsigned shown = 0;
        // The loop has two counters: i walks the store, shown counts what was added. A skill on
        // the bar moves only i, so older skills fill up the row. If the newest of four stored
        // skills is on the bar, the other three are still offered, up to the limit.
        for (unsigned i = 0; shown < HELP_GROUP_RECENT_SKILLS_SHOWN; ++i) {
            const unsigned skill = HelpGuideGetSkill(i);
            if (!skill)
                break;
            // Skills on the bar are listed by the character group already. Without a controlled
            // agent there is no bar to compare with, and the recent skills are shown as they are
            // stored.
            if (agent && HelpSkillOnBar(agent, skill))
                continue;
            HelpGroupAddSkill(g, skill);
            ++shown;
        }
        break;
    }
    case HELP_GROUP_CHARACTER: {
        if (!agent)
            break;
        // The primary profession comes before the secondary one, and the bar's skills follow in
        // slot order. A profession of 0, such as a missing secondary, adds no link.
        for (const uint32_t profession : {CharCliGetPrimaryProfession(agent), CharCliGetSecondaryProfession(agent)})
            if (profession && profession < CHAR_PROFESSIONS) {
                const wchar_t* name = TextEncodeId(ConstCharGetProfessionName(profession));
                std::wstring nameCopy = name ? name : L"";
                HelpGroupAdd(g, TextEncodeIdArgs(HELP_TEXT_PROFESSION, TEXT_PARAM_CODED1, nameCopy.c_str(), 0),
                             UI_CTL_WEBLINK_MSG_SET_PROFESSION, profession);
            }
        for (unsigned slot = 0; slot < CHAR_SKILL_HOTKEYS; ++slot) {
            uint32_t skill = 0, copy = 0;
            CharCliGetSkillBarSlot(agent, slot, &skill, &copy);
            if (skill && skill < SKILLS)
                HelpGroupAddSkill(g, skill);
        }
        break;
    }
    case HELP_GROUP_GENERAL:
        for (const auto& topic : s_generalTopics)
            HelpGroupAdd(g, TextEncodeId(topic[0]), UI_CTL_WEBLINK_MSG_SET_URL, topic[1]);
        break;
    default:
        AssertFail("No valid case for switch variable 'm_groupType'", __FILE__, __LINE__);
        break;
    }
    // Only quests and guilds are sorted by text. The other groups keep their order of adding,
    // which matters for recent missions and skills, where it means newest first.
    if (g->groupType == HELP_GROUP_QUESTS || g->groupType == HELP_GROUP_GUILDS)
        if (const unsigned list = HelpGroupList(g))
            CtlFrameListSort(list);
    // The number of shown links may have changed, and with it the height that the group reports to
    // its parent.
    FrameRelayout(g->frameId);
}

bool HelpGroupOpen(unsigned type) {
    return (s_groupTypeOpenBits >> type) & 1;
}

// Stores the open state by group type, not by frame, so the next window starts with it. With six
// groups open the bits are 63; closing type 2 clears bit value 4 and leaves 59. The parent is laid
// out again as well, since the groups below have to move.
void HelpGroupSetOpen(HelpGroup* g, bool open) {
    if (open)
        s_groupTypeOpenBits |= 1u << g->groupType;
    else
        s_groupTypeOpenBits &= ~(1u << g->groupType);
    if (const unsigned list = HelpGroupList(g))
        FrameShow(list, open);
    FrameRelayout(g->frameId);
    if (const unsigned parent = FrameGetParentId(g->frameId))
        FrameRelayout(parent);
}

void HelpGroupCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // At creation param1 points to a record whose first word is the pointer given to
    // CtlFrameListAddItem, hence the two steps. The type is copied at once, because
    // HelpContentCreate reuses the same variable for the next group.
    const unsigned* type = param1 ? *reinterpret_cast<const unsigned* const*>(param1) : nullptr;
    HelpGroup* g = new HelpGroup{hdr->frameId, type ? *type : HELP_ENTRY_GROUP_TYPES, 0, 0, {}, {}};
    *hdr->param = g;
    // A missing or wrong type stops here, before it can index the tables. The state is already
    // behind the parameter word, so the destroy message still frees it.
    if (g->groupType >= HELP_ENTRY_GROUP_TYPES) {
        AssertFail("No valid case for switch variable 'm_groupType'", __FILE__, __LINE__);
        return;
    }
    if (FrameTestStyles(hdr->frameId, HELP_GROUP_STYLES)) {
        const wchar_t* title = TextEncodeId(s_groupTitles[g->groupType]);
        if (const unsigned header = FrameCreate(hdr->frameId, 0, HELP_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                                                const_cast<wchar_t*>(title), L"Header"))
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, HelpGroupOpen(g->groupType) ? 1 : 0, 0);
    }
    if (const unsigned list =
            FrameCreate(hdr->frameId, HELP_LIST_STYLES, HELP_GROUP_CHILD_LIST, CtlFrameListProc, nullptr, L"List")) {
        if (g->groupType == HELP_GROUP_QUESTS || g->groupType == HELP_GROUP_GUILDS)
            CtlFrameListSetSortFunc(list, GmHelpCompareEntries);
        // The list follows the stored open state only if there is a header to open it with; a
        // group without a header always shows its list. This is why the header is created first.
        FrameShow(list, HelpGroupOpen(g->groupType) || !FrameGetChild(hdr->frameId, HELP_GROUP_CHILD_HEADER));
    }
    // The zeros that pad a row are skipped. The default case of GmHelpGroupProc walks the same row
    // to recognise these messages, so a new refill message needs only an entry in the table.
    for (const unsigned msg : s_groupMessages[g->groupType])
        if (msg)
            FrameRegisterMessage(hdr->frameId, msg);
    HelpGroupFill(g);
}

// The height a child wants at the given width. A missing or hidden child takes 0, which is how a
// closed list or the hidden hint box gives up its room.
float HelpPartHeight(unsigned child, float width) {
    if (!child || !FrameIsShown(child))
        return 0.0f;
    const FrameSizeF limits = {width, 0.0f};
    return FrameCalcDims(child, &limits).h;
}

// Layout code here counts from the top edge downwards while frames are placed by their lower left
// corner. A part with top 82 and height 22 is placed at y = 60. Negative sizes, as in a very
// narrow window, become 0.
void HelpPlace(unsigned child, float x, float top, float w, float h) {
    const FramePointF pos = {x, top - h};
    const FrameSizeF size = {w < 0 ? 0 : w, h < 0 ? 0 : h};
    FrameSetPlacementEx(child, &pos, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// Must agree with HelpGroupLayout. A header that wants 18 gets the minimum of 22; with an open
// list of 60 the group is 82 high, and closed it is 22.
float HelpGroupHeight(unsigned frameId, float width) {
    float h = 0.0f;
    if (const unsigned header = FrameGetChild(frameId, HELP_GROUP_CHILD_HEADER))
        h += std::max(HELP_HEADER_HEIGHT, HelpPartHeight(header, width));
    h += HelpPartHeight(FrameGetChild(frameId, HELP_GROUP_CHILD_LIST), width - HELP_ENTRY_INDENT);
    return h;
}

void HelpGroupLayout(unsigned frameId, float w, float h) {
    float top = h;
    float indent = 0.0f;
    if (const unsigned header = FrameGetChild(frameId, HELP_GROUP_CHILD_HEADER)) {
        const float hh = std::max(HELP_HEADER_HEIGHT, HelpPartHeight(header, w));
        HelpPlace(header, 0, top, w, hh);
        top -= hh;
        indent = HELP_ENTRY_INDENT;
    }
    if (const unsigned list = FrameGetChild(frameId, HELP_GROUP_CHILD_LIST))
        HelpPlace(list, indent, top, w - indent, HelpPartHeight(list, w - indent));
}

// ---- the group container ----

const unsigned s_containerOrder[] = {HELP_CONTENT_CHILD_TITLE_GENERAL, HELP_CONTENT_CHILD_GENERAL,
                                     HELP_CONTENT_CHILD_TITLE_GROUPS, HELP_CONTENT_CHILD_GROUPS};
// The order in which the groups stand in the window; it is independent of the numeric group types.
const unsigned s_listedGroups[] = {HELP_GROUP_QUESTS, HELP_GROUP_CHARACTER, HELP_GROUP_SKILLS, HELP_GROUP_MISSIONS,
                                   HELP_GROUP_GUILDS};

// The answer starts at 0, so a group frame that does not reply, for instance because its creation
// failed, counts as having no pages.
bool HelpGroupHasPages(unsigned group) {
    int pages = 0;
    FrameSendMessage(group, HELP_GROUP_MSG_HAS_PAGES, (uintptr_t)&pages, 0);
    return pages != 0;
}

void HelpContentCreate(unsigned frameId) {
    for (const unsigned code : {(unsigned)HELP_CONTENT_CHILD_GENERAL, (unsigned)HELP_CONTENT_CHILD_GROUPS})
        FrameCreate(frameId, HELP_LIST_STYLES, code, CtlFrameListProc, nullptr, nullptr);
    const unsigned titles[][2] = {{HELP_CONTENT_CHILD_TITLE_GENERAL, HELP_TITLE_GENERAL},
                                  {HELP_CONTENT_CHILD_TITLE_GROUPS, HELP_TITLE_GROUPS}};
    for (const auto& t : titles)
        if (const unsigned title = FrameCreate(frameId, HELP_TITLE_STYLES, t[0], CtlTextProc,
                                               const_cast<wchar_t*>(TextEncodeId(t[1])), nullptr))
            FrameSetTextStyle(title, HELP_TITLE_TEXT_STYLE);
    unsigned type = HELP_GROUP_GENERAL;
    const unsigned general = FrameGetChild(frameId, HELP_CONTENT_CHILD_GENERAL);
    // The group type doubles as the item's code in the list. HelpGuideFindGroup and the
    // notification handling in GmHelpContentProc both rely on this. The group has filled itself by
    // now, so its first visibility is asked for directly.
    if (const unsigned group = CtlFrameListAddItem(general, 0, type, GmHelpGroupProc, &type))
        CtlFrameListShowItem(general, type, HelpGroupHasPages(group));
    const unsigned groups = FrameGetChild(frameId, HELP_CONTENT_CHILD_GROUPS);
    for (unsigned t : s_listedGroups) {
        type = t;
        if (const unsigned group = CtlFrameListAddItem(groups, HELP_GROUP_STYLES, type, GmHelpGroupProc, &type))
            CtlFrameListShowItem(groups, type, HelpGroupHasPages(group));
    }
}

// Must agree with HelpContentLayout, which uses the same order and minimum heights. Titles are
// told from lists by their child code, which has to be HELP_CONTENT_CHILD_TITLE_GENERAL or above.
// With lists of 40 and 110 and titles at 20 the height is 12 + 20 + 40 + 20 + 110 = 202.
float HelpContentHeight(unsigned frameId, float width) {
    float h = HELP_CONTENT_GAP;
    for (const unsigned code : s_containerOrder) {
        const unsigned child = FrameGetChild(frameId, code);
        const bool title = code >= HELP_CONTENT_CHILD_TITLE_GENERAL;
        h += title ? std::max(HELP_TITLE_HEIGHT, HelpPartHeight(child, width)) : HelpPartHeight(child, width);
    }
    return h;
}

// Stacks the parts downwards from the top edge. At height 202 with lists of 40 and 110, the first
// title starts at 202, the general list at 182, the second title at 130 after the gap of 12, and
// the groups at 110, ending at 0.
void HelpContentLayout(unsigned frameId, float w, float h) {
    float top = h;
    for (const unsigned code : s_containerOrder) {
        const unsigned child = FrameGetChild(frameId, code);
        if (!child)
            continue;
        const bool title = code >= HELP_CONTENT_CHILD_TITLE_GENERAL;
        const float ch = title ? std::max(HELP_TITLE_HEIGHT, HelpPartHeight(child, w)) : HelpPartHeight(child, w);
        HelpPlace(child, 0, top, w, ch);
        top -= ch;
        if (code == HELP_CONTENT_CHILD_GENERAL)
            top -= HELP_CONTENT_GAP;
    }
}

// ---- the window ----

void HelpGuideSearch(unsigned frameId) {
    // The zeroed buffer reads as an empty search when the field is missing. An empty search opens
    // the fixed address HELP_URL_SEARCH instead of one built from text.
    wchar_t text[HELP_SEARCH_CHARS] = {};
    if (const unsigned field = FrameGetChild(frameId, HELP_GUIDE_CHILD_FIELD))
        CtlEditGetText(field, HELP_SEARCH_CHARS, text);
    char url[UI_URL_CHARS] = {};
    // The search text is escaped into the address by UrlBuildSearch.
    const bool built = text[0] ? UrlBuildSearch(text, sizeof(url), url) : UrlGet(HELP_URL_SEARCH, sizeof(url), url);
    if (!built || !url[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "HelpGuide: the search has no address");
        return;
    }
    UiOpenUrlText(url);
}

void HelpGuideCreateWindow(unsigned frameId) {
    if (const unsigned search =
            FrameCreate(frameId, HELP_SEARCH_STYLES, HELP_GUIDE_CHILD_SEARCH, UiCtlBtnProc, nullptr, L"BtnSearch")) {
        FrameSetSubclassFlags(search, UiCtlBtnProc, UI_CTL_BTN_COMPACT, 0);
        CtlBtnSetCodedText(search, TextEncodeId(HELP_SEARCH_TEXT));
    }
    FrameCreate(frameId, HELP_FIELD_STYLES, HELP_GUIDE_CHILD_FIELD, UiCtlEditProc, nullptr, L"EditSearch");
    // The hint box starts hidden, and HelpPartHeight then gives it no height, so the view begins
    // right under the search row.
    if (const unsigned hint = FrameCreate(frameId, HELP_HINT_STYLES, HELP_GUIDE_CHILD_HINT, UiCtlHintProc, nullptr,
                                          L"Hint"))
        FrameShow(hint, 0);
    CtlViewCreate page = {0, GmHelpContentProc, nullptr};
    FrameCreate(frameId, HELP_VIEW_STYLES, HELP_GUIDE_CHILD_VIEW, UiCtlViewProc, &page, L"View");
}

// Puts the button at the upper right, the field to its left, then the hint, and gives the view the
// rest. At width 300 with a button that wants 80 by 24, the button gets 100 and the field 300 -
// 100 - 3 = 197.
void HelpGuideLayout(unsigned frameId, float w, float h) {
    const unsigned search = FrameGetChild(frameId, HELP_GUIDE_CHILD_SEARCH);
    const FrameSizeF limits = {w, h};
    FrameSizeF natural = search ? FrameCalcDims(search, &limits) : FrameSizeF{0, 0};
    const float bw = std::max(natural.w, HELP_SEARCH_MIN_WIDTH);
    const float bh = natural.h > 0 ? natural.h : HELP_HEADER_HEIGHT;
    if (search)
        HelpPlace(search, w - bw, h, bw, bh);
    if (const unsigned field = FrameGetChild(frameId, HELP_GUIDE_CHILD_FIELD)) {
        // The field is at least 16 high but never higher than the button, and is centred beside
        // it: at 20 against 24 its top lies 2 below the window's top.
        const float fh = std::min(bh, std::max(HelpPartHeight(field, w - bw - HELP_FIELD_GAP), 16.0f));
        HelpPlace(field, 0, h - (bh - fh) / 2, w - bw - HELP_FIELD_GAP, fh);
    }
    float top = h - bh;
    if (const unsigned hint = FrameGetChild(frameId, HELP_GUIDE_CHILD_HINT)) {
        const float hh = HelpPartHeight(hint, w);
        HelpPlace(hint, 0, top, w, hh);
        top -= hh;
    }
    if (const unsigned view = FrameGetChild(frameId, HELP_GUIDE_CHILD_VIEW))
        HelpPlace(view, 0, top, w, top);
}

}  // namespace

// The column is the map kind, the row the mission type; the table covers types 0 to 20. Type 2
// gives 70145 as a game and 0 as an outpost. 0 means no text, also for values outside the table.
unsigned HelpGuideMissionKindText(unsigned missionType, unsigned mapKind) {
    if (mapKind > 1 || missionType >= sizeof(s_missionKindTexts) / sizeof(s_missionKindTexts[0]))
        return 0;
    return s_missionKindTexts[missionType][mapKind];
}

// Walks from the window through the view's page and the right list to the group's frame. Returns 0
// as soon as a step is missing.
unsigned HelpGuideFindGroup(unsigned window, unsigned groupType) {
    const unsigned view = FrameGetChild(window, HELP_GUIDE_CHILD_VIEW);
    unsigned content = 0;
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&content);
    if (!content)
        return 0;
    const unsigned list = FrameGetChild(content, groupType == HELP_GROUP_GENERAL ? HELP_CONTENT_CHILD_GENERAL
                                                                                  : HELP_CONTENT_CHILD_GROUPS);
    return list ? CtlFrameListGetItemFrameId(list, groupType) : 0;
}

int GmHelpGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    HelpGroup* g = HelpGroupGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        HelpGroupCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        // Clearing the word after the delete makes HelpGroupGet return null for a message that
        // still arrives later.
        delete g;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            HelpGroupLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {q->availWidth, HelpGroupHeight(hdr->frameId, q->availWidth)};
                return 1;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !g)
            break;
        if (n->childId == HELP_GROUP_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN)
            HelpGroupSetOpen(g, n->param1 != 0);
        break;
    }
    // Answers through the int that param1 points to: 1 when at least one link has a page. A frame
    // without state answers 0.
    case HELP_GROUP_MSG_HAS_PAGES:
        if (!param1) {
            AssertFail("pagesAreAvailable", __FILE__, __LINE__);
            return 1;
        }
        *reinterpret_cast<int*>(param1) = g && g->availablePageCount ? 1 : 0;
        return 1;
    default:
        // The type is checked before it indexes the table, since a group created with a wrong type
        // still has a state.
        if (g && g->groupType < HELP_ENTRY_GROUP_TYPES)
            for (const unsigned msg : s_groupMessages[g->groupType])
                if (msg && msg == hdr->msgId) {
                    // These messages carry the agent in param1. A skill bar change of another
                    // agent, for example, ends here without a refill, because the group shows only
                    // the controlled character.
                    if (HelpGroupAgentMessage(msg) &&
                        (uint32_t)param1 != CharCliGetControlledAgent())
                        return 0;
                    HelpGroupFill(g);
                    return 0;
                }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmHelpContentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        HelpContentCreate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            HelpContentLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                *q->result = {q->availWidth, HelpContentHeight(hdr->frameId, q->availWidth)};
                return 1;
            }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        // A group's first page came or its last went: the group shows or hides.
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Two records are nested here: the outer one comes from the list and its childId says
        // which list, the inner one comes from the group and its childId is the group type, that
        // is, the item's code. Its param1 is the 1 or 0 sent by HelpGroupCount.
        if (n && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1) {
            const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (item->notifyId == HELP_NOTIFY_PAGES) {
                CtlFrameListShowItem(FrameGetChild(hdr->frameId, n->childId), item->childId, item->param1 != 0);
                // Showing or hiding a group changes the stack's height, so the parts below it have
                // to be placed again.
                FrameRelayout(hdr->frameId);
            }
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmHelpGuideProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        HelpGuideCreateWindow(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                HelpGuideLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n)
            break;
        // Enter in the field is turned into a click on the search button, so both ways of
        // searching come back through the button's notification below and run the same code.
        if (n->childId == HELP_GUIDE_CHILD_FIELD && n->notifyId == CTL_EDIT_NOTIFY_ENTER)
            FrameSendMessage(FrameGetChild(hdr->frameId, HELP_GUIDE_CHILD_SEARCH), CTL_BTN_MSG_CLICK, 0, 0);
        else if (n->childId == HELP_GUIDE_CHILD_SEARCH && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            HelpGuideSearch(hdr->frameId);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
