// The deck builder's skill area, its overview rows and its mode button.
//
// The area is child 5 of the deck builder.  Its agent comes from the
// window (message 70); every change of agent, and every notice of the
// character and account clients that changes what the agent could place,
// fills the skill list anew:
//   - in a map of mission type 5 the list holds the agent's own bar;
//   - the controlled character with a sealed-deck seed gets the seeded pool,
//     cut down to its professions unless the list's sealed-deck menu asked
//     for everything (and the pool is small enough to show whole);
//   - the controlled character otherwise gets one entry per skill copy;
//   - a hero gets the account's unlocked skills of its professions, without
//     title skills and the two kinds of skill a hero never uses.
// Where the map has alternate skill versions, an entry shows the alternate.
//
// The mode (preference flag 12) picks the overview (the view of child 1)
// or the edit children (bar, list, notes).  The selection in the list is
// written to the game-UI context's deckBuilderView slot of the agent when
// the agent changes and when the list goes with the window, and selected
// again after every fill.
//
// What the server sends is never asserted on: skill ids past the skill
// table are skipped with a log line, an agent that is neither the player's
// character nor one of its heroes (a hero dismissed while the window was
// open) gets an empty list, and a missing unlocked-skill array or game-UI
// context only loses the list or the remembered selection.
#include "qv/ui/game/gmdeckskills.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/file.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/comm/commcli.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmhairstyle.h"
#include "qv/ui/game/gmskillbar.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    AREA_MODE_STYLE = 0x100,
    AREA_VIEW_STYLE = 0x20000,
    AREA_BAR_STYLE = 0x11100,
    AREA_LIST_STYLE = 0x1100,
    AREA_NOTE_STYLE = 0x24100,
    AREA_NOTE_LAYER = 1,
    AREA_LIST_PREF_TYPE = 1,
    AREA_SHY_WATCH = 2,
    OVERVIEW_CHILD_STYLE = 0x300,
    MODE_BUTTON_STYLES = 0x18000,
    MODE_BUTTON_ELEMENT = 0,
    TEXT_NONE = 3,
    TEXT_LITERAL = 8,
    // The ceiling is inclusive: a pool of 1000 ids may still be shown unfiltered, a pool of 1001
    // is cut down to the professions even when everything was asked for.
    SEALED_POOL_SHOW_ALL_MAX = 1000,
    SEALED_DEFAULT_COUNT = 20,
    MISSION_FLAG_ALTERNATES = 0x40000,
    MISSION_WORD3_ALTERNATES = 4,
    SKILL_FLAG_KEEPS_ITSELF = 0x400000,
    // Two bits in one mask. FillHero drops a skill that carries either of them.
    SKILL_FLAG_NOT_FOR_HEROES = 0x80000 | 0x2000000,
    // One view fewer than the array holds, because slot 0 belongs to the controlled character and
    // heroes start at slot 1.
    DECK_VIEW_HEROES = GM_CONTEXT_DECK_BUILDER_VIEWS - 1,
};

const float MODE_BUTTON_WIDTH = 64.0f;
// Stands in for "no limit" when the rows are measured, so that running out of height doesn't
// squeeze a row's rectangle to nothing.
const float OVERVIEW_MEASURE_HEIGHT = 1.0e6f;
const float MODE_BUTTON_HEIGHT = 12.0f;
const float MODE_BUTTON_DROP = 5.0f;

// Shared by all mode buttons. It is created when the button's class is registered and closed when
// the class is released, not with a single frame.
HFrameImageList s_imageList;

// State of one skill area frame. An agent of 0 means nobody is being edited, and the list is then
// kept empty. The sealed values are indexed by GM_DECK_SEALED_*; a seed of 0 means there is no
// sealed deck, which sends the controlled character's fill to FillCopies.
struct SkillArea {
    unsigned frameId;
    uint32_t agent;
    uint32_t sealed[GM_DECK_SEALED_VALUES];
};

// State of the overview, with its own copy of the agent. AreaSetAgent passes changes on by
// message, so the two copies agree only as long as that message is sent.
struct SkillOverview {
    unsigned frameId;
    uint32_t agent;
};

// A map value of 0 counts as an outpost. This one test decides both whether the map note stands
// over the bar and whether skills may be dragged out of the list.
bool MapKindIsOutpost() { return MissionCliGetMap() == 0; }

// Callers take a result of 0 as "no such child" and skip the work, so a child that failed to be
// created costs no more than its own part of the area.
unsigned Child(unsigned frameId, unsigned code) { return FrameGetChild(frameId, code); }

bool IsHero(uint32_t agent) { return agent && CharCliFindHeroByAgent(agent) != nullptr; }

// A skill id from the server or the account's bits that the skill table
// holds; others are logged and left out.
bool SkillInTable(unsigned skill, const char* source) {
    // Valid ids run from 0 to SKILLS - 1. Id 0 passes here although it means "no skill", so
    // callers that can meet it test for it themselves.
    if (skill < SKILLS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "Deck builder: skill %u from %s is past the skill table; skipped", skill, source);
    return false;
}

void ListAdd(unsigned list, unsigned skill) {
    // The swap to the alternate version happens here, so the list holds the alternate's id. Code
    // that later looks up an entry by skill has to apply the same swap, as the copy-remove case
    // does.
    const GmSkillListEntry entry = {GmDeckSkillAlternate(skill), 0};
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, (uintptr_t)&entry, 0);
}

// ---- remembered selection ----

// The agent's deckBuilderView slot: 0 for the controlled character, i + 1
// for the i-th hero; false for any other agent or without a context.
bool ViewSlot(uint32_t agent, unsigned* slot) {
    if (!agent)
        return false;
    // Once this check has passed and the function returns true, callers use GmContextPeek() again
    // without a null test. Returning true without a context would break them.
    GmContext* context = GmContextPeek();
    if (!context) {
        LogMsg(LOG_SEVERITY_WARNING, "Deck builder: no game-UI context (gameContext); selection not remembered");
        return false;
    }
    if (agent == CharCliGetControlledAgent()) {
        *slot = 0;
        return true;
    }
    // The bound keeps the slot inside deckBuilderView: the highest i is DECK_VIEW_HEROES - 1,
    // which gives slot GM_CONTEXT_DECK_BUILDER_VIEWS - 1. The third hero, i = 2, gets slot 3.
    for (unsigned i = 0; i < DECK_VIEW_HEROES; ++i) {
        const ActiveHero* hero = CharCliEnumHeroes(i);
        if (!hero)
            break;
        if (hero->agent == agent) {
            *slot = i + 1;
            return true;
        }
    }
    return false;
}

// Works on s->agent and on the living list, so it has to run before the agent is replaced and
// while the list can still answer.
void SaveSelection(const SkillArea* s) {
    const unsigned list = Child(s->frameId, GM_DECK_SKILLS_CHILD_LIST);
    unsigned slot = 0;
    if (!list || !ViewSlot(s->agent, &slot))
        return;
    // Starts at 0 so that a list that reports no selection stores "nothing selected" and not a
    // stray value.
    GmSkillListEntry entry = {0, 0};
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&entry);
    GmContextPeek()->deckBuilderView[slot] = entry.skillId;
}

// ---- mode and notes ----

void ShowMode(const SkillArea* s) {
    // Visibility follows the preference flag alone; the area keeps no mode of its own. It must
    // therefore be called again after the flag changes and after the empty note comes or goes.
    const bool edit = PrefGetFlag(GM_DECK_PREF_FLAG_EDIT) != 0;
    const unsigned id = s->frameId;
    const unsigned empty = Child(id, GM_DECK_SKILLS_CHILD_EMPTY);
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_OVERVIEW))
        FrameShow(f, !edit);
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_MAP_NOTE))
        FrameShow(f, edit);
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_BAR))
        FrameShow(f, edit);
    if (empty)
        FrameShow(empty, edit);
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_LIST)) {
        const bool was = FrameIsShown(f);
        // The list gives way to the empty note: while the note exists the list stays hidden even
        // in edit mode.
        FrameShow(f, edit && !empty);
        // A list shown again lays its groups out for its present size.
        if (!was && FrameIsShown(f))
            FrameRelayout(f);
    }
    // Shown in both modes, since this button has to be there to switch back from either of them.
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_MODE))
        FrameShow(f, 1);
}

void UpdateEmptyNote(const SkillArea* s) {
    const unsigned list = Child(s->frameId, GM_DECK_SKILLS_CHILD_LIST);
    // Preset to true, so a list that doesn't exist counts as empty and the note takes its place.
    bool empty = true;
    if (list)
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
    const unsigned note = Child(s->frameId, GM_DECK_SKILLS_CHILD_EMPTY);
    // Acts only when the list turns empty or stops being so. ShowMode has to follow in both cases,
    // because whether the note exists decides if the list is shown.
    if (empty && !note) {
        if (unsigned f = FrameCreate(s->frameId, AREA_NOTE_STYLE, GM_DECK_SKILLS_CHILD_EMPTY, CtlTextProc,
                                     (void*)TextEncodeId(GM_DECK_TEXT_EMPTY), L"EmptyNote")) {
            FramePushClass(f, UiCtlTipProc, 0);
            FrameSetLayer(f, AREA_NOTE_LAYER);
        }
        ShowMode(s);
    } else if (!empty && note) {
        FrameDestroy(note);
        ShowMode(s);
    }
}

// Creates or removes the note to match the kind of map and leaves it alone when it already does,
// so repeated calls don't stack notes.
void UpdateMapNote(const SkillArea* s) {
    const unsigned note = Child(s->frameId, GM_DECK_SKILLS_CHILD_MAP_NOTE);
    if (!MapKindIsOutpost() && !note) {
        const unsigned text = MissionCliIsCurrentMapType5() ? GM_DECK_TEXT_MAP_NOTE_TYPE5 : GM_DECK_TEXT_MAP_NOTE;
        if (unsigned f = FrameCreate(s->frameId, AREA_NOTE_STYLE, GM_DECK_SKILLS_CHILD_MAP_NOTE, UiCtlTextShyProc,
                                     (void*)TextEncodeId(text), L"MapNote")) {
            FramePushClass(f, UiCtlTipProc, 0);
            FrameSetLayer(f, AREA_NOTE_LAYER);
            FrameSendMessage(f, UI_CTL_TEXT_SHY_MSG_WATCH, AREA_SHY_WATCH, 0);
        }
    } else if (MapKindIsOutpost() && note) {
        FrameDestroy(note);
    }
}

// ---- filling the list ----

void FillSealed(const SkillArea* s, unsigned list) {
    std::vector<uint32_t> pool;
    // The pool isn't stored anywhere; each fill builds it again from the seed and the count.
    ConstSealedDeckBuild(&pool, s->sealed[GM_DECK_SEALED_SEED], s->sealed[GM_DECK_SEALED_COUNT], SEALED_DECK_ALL,
                         false);
    const uint32_t p = CharCliGetPrimaryProfession(s->agent);
    const uint32_t sec = CharCliGetSecondaryProfession(s->agent);
    // Asking for everything isn't enough by itself: the pool must also be within the limit,
    // otherwise the profession filter stays on.
    const bool filter = !s->sealed[GM_DECK_SEALED_SHOW_ALL] || pool.size() > SEALED_POOL_SHOW_ALL_MAX;
    for (const uint32_t skill : pool) {
        if (!skill || !SkillInTable(skill, "the sealed-deck pool"))
            continue;
        const ConstSkill* record = ConstSkillGet(skill);
        const unsigned prof = record->profession;
        // Skills of profession 0 and of the primary profession pass; those of the secondary pass
        // unless they are elite. With primary 1 and secondary 5, a plain skill of profession 5 is
        // listed, an elite one of 5 is dropped, and so is anything of profession 3.
        if (filter && prof != 0 && prof != p && (prof != sec || (record->flags & SKILL_FLAG_ELITE)))
            continue;
        ListAdd(list, skill);
    }
}

void FillCopies(unsigned list) {
    unsigned cursor = 0;
    uint32_t skill = 0, copies = 0;
    // The cursor starts at 0 and is advanced by the enumeration, so it must not be touched inside
    // the loop.
    while (CharCliEnumSkillCopies(&cursor, &skill, &copies)) {
        if (!skill || !SkillInTable(skill, "the skill copies"))
            continue;
        // A skill held three times gives three entries. That keeps the list in step with the add
        // and remove messages, which each change it by a single entry.
        for (uint32_t c = 0; c < copies; ++c)
            ListAdd(list, skill);
    }
}

void FillHero(const SkillArea* s, unsigned list) {
    const TBitArray* unlocked = nullptr;
    AcctCliGetData(&unlocked);
    // Without the array nothing can be listed. The list was cleared before this call, so it simply
    // stays empty and the caller goes on to put up the note.
    if (!unlocked) {
        LogMsg(LOG_SEVERITY_WARNING, "Deck builder: no unlocked-skill array (unlockedSkills); hero %u lists nothing",
               s->agent);
        return;
    }
    const uint32_t p = CharCliGetPrimaryProfession(s->agent);
    const uint32_t sec = CharCliGetSecondaryProfession(s->agent);
    // Count() is in words of 32 bits, so two words cover ids up to 63. The last word can reach
    // past the skill table, which is why each set bit is still checked against it.
    const unsigned bits = unlocked->Count() * 32;
    for (unsigned skill = 1; skill < bits; ++skill) {
        // The bit is tested first, so that ids beyond the table are logged only when they are
        // really set and not for each unused bit of the last word.
        if (!BitArrayTest(unlocked, skill) || !SkillInTable(skill, "the unlocked skills"))
            continue;
        const ConstSkill* record = ConstSkillGet(skill);
        const unsigned prof = record->profession;
        // Unlike the sealed pool, elite skills of the secondary profession are kept for a hero. A
        // title skill is dropped whatever its profession.
        if ((prof != 0 && prof != p && prof != sec) || record->title != SKILL_TITLE_NONE ||
            (record->flags & SKILL_FLAG_NOT_FOR_HEROES))
            continue;
        ListAdd(list, skill);
    }
}

// Rebuilds the list from nothing. The order matters: clear, add, bring the empty note in line with
// the result, then select, because an entry can't be selected before it has been added.
void FillList(const SkillArea* s) {
    const unsigned list = Child(s->frameId, GM_DECK_SKILLS_CHILD_LIST);
    if (!list)
        return;
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_CLEAR, 0, 0);
    // Nobody is being edited, so there is no source to fill from and no slot to select from; just
    // the note is updated.
    if (!s->agent) {
        UpdateEmptyNote(s);
        return;
    }
    // Tested before the kind of agent, so on such a map a hero and the controlled character are
    // treated alike.
    if (MissionCliIsCurrentMapType5()) {
        // Counts down from the last slot to slot 0; the decrement in the condition makes the
        // unsigned k stop cleanly after 0. Empty slots are left out. The entries are sent
        // directly, without ListAdd's swap to the alternate.
        for (unsigned k = CHAR_SKILL_HOTKEYS; k-- > 0;) {
            uint32_t skill = 0, copy = 0;
            CharCliGetSkillBarSlot(s->agent, k, &skill, &copy);
            if (skill) {
                const GmSkillListEntry entry = {skill, 0};
                FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, (uintptr_t)&entry, 0);
            }
        }
    } else if (s->agent == CharCliGetControlledAgent()) {
        if (s->sealed[GM_DECK_SEALED_SEED])
            FillSealed(s, list);
        else
            FillCopies(list);
    } else if (IsHero(s->agent)) {
        FillHero(s, list);
    } else {
        LogMsg(LOG_SEVERITY_WARNING,
               "Deck builder: agent %u is neither the controlled character nor a hero; the list stays empty",
               s->agent);
    }
    UpdateEmptyNote(s);
    unsigned slot = 0;
    // The stored value can be 0 for an agent that had nothing selected. An agent without a slot
    // skips the step altogether.
    if (ViewSlot(s->agent, &slot))
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SELECT, GmContextPeek()->deckBuilderView[slot], 0);
}

// Adds a single entry without clearing the list, which spares a refill for one new skill. The note
// is updated because this may be the first entry.
void AddOne(const SkillArea* s, unsigned skill, const char* source) {
    const unsigned list = Child(s->frameId, GM_DECK_SKILLS_CHILD_LIST);
    if (!list || !skill || !SkillInTable(skill, source))
        return;
    ListAdd(list, skill);
    UpdateEmptyNote(s);
}

// ---- layout ----

// A rectangle squeezed past its edges (a window smaller than its content)
// is placed as an empty one at its remaining edge.
void DeckSkillsClamp(FrameRectF* r) {
    // The lower edges win: x0 = 10 with x1 = 4 becomes x1 = 10, a width of 0 at position 10. A
    // rectangle that is already in order isn't changed.
    r->x1 = std::max(r->x0, r->x1);
    r->y1 = std::max(r->y0, r->y1);
}

// Clamps the caller's own rectangle and hands it on by pointer, so it may differ afterwards.
// Callers that need an edge again save it first. `out` receives the position and size that were
// settled on.
void Place(unsigned frame, unsigned flags, FrameRectF* rect, FrameMarginsParams* out = nullptr) {
    DeckSkillsClamp(rect);
    FrameMarginsParams params = {};
    FrameSetMargins(frame, flags, rect, &params);
    if (out)
        *out = params;
}

// Puts a frame at an explicit position and size.
void PlaceAt(unsigned frame, float x, float y, float w, float h) {
    FrameRectF r = {x, y, x + w, y + h};
    Place(frame, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &r);
}

// y grows upwards, so y1 is the top edge. The bar is placed first, and the list gets what is left
// of the same rectangle r. Hidden frames are left out, so the order of the blocks and the edits to
// r decide where things land.
void AreaLayout(const SkillArea* s, float width, float height) {
    const unsigned id = s->frameId;
    FrameRectF r = {0, 0, width, height};
    const unsigned mode = Child(id, GM_DECK_SKILLS_CHILD_MODE);
    const unsigned bar = Child(id, GM_DECK_SKILLS_CHILD_BAR);
    if (bar && FrameIsShown(bar)) {
        const float top = r.y1;
        // Limits the bar to the lower half, for example 300 of a height of 600. The real top is
        // put back right after, or the list would be confined to that half too.
        r.y1 = height / 2;
        FrameMarginsParams b = {};
        Place(bar, FRAME_MARGINS_BOTTOM | FRAME_MARGINS_CENTER | FRAME_MARGINS_TAKE_HEIGHT, &r, &b);
        r.y1 = top;
        if (unsigned note = Child(id, GM_DECK_SKILLS_CHILD_MAP_NOTE))
            PlaceAt(note, b.x, b.y, b.w, b.h);
        if (mode) {
            const FrameSizeF limits = {0, 0};
            const FrameSizeF m = FrameCalcDims(mode, &limits);
            // Centers the button on the bar's top edge. With the bar at x 100 and 400 wide and a
            // button 64 wide, x is 100 + 200 - 32 = 268.
            PlaceAt(mode, b.x + b.w / 2 - m.w / 2, b.y + b.h, m.w, m.h);
        }
    }
    const unsigned list = Child(id, GM_DECK_SKILLS_CHILD_LIST);
    if (list && FrameIsShown(list)) {
        r.y0 += 2;
        FrameMarginsParams l = {};
        Place(list, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &r, &l);
        if (unsigned note = Child(id, GM_DECK_SKILLS_CHILD_EMPTY))
            PlaceAt(note, l.x, l.y, l.w, l.h);
    } else if (unsigned note = Child(id, GM_DECK_SKILLS_CHILD_EMPTY)) {
        // The note stands where the list would be.
        FrameRectF n = r;
        // Works on a copy. In overview mode the note can exist while the list is hidden, so this
        // branch runs too, and r must reach the overview below unchanged.
        n.y0 += 2;
        Place(note, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &n);
    }
    const unsigned view = Child(id, GM_DECK_SKILLS_CHILD_OVERVIEW);
    if (view && FrameIsShown(view)) {
        // Lifts the button 2 units above the area's top edge; the 4 units taken off later keep the
        // overview clear of it.
        r.y1 += 2;
        if (mode)
            Place(mode, FRAME_MARGINS_TOP | FRAME_MARGINS_CENTER | FRAME_MARGINS_TAKE_HEIGHT, &r);
        r.y1 -= 4;
        Place(view, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &r);
    }
}

// ---- skill area ----

void AreaSetAgent(SkillArea* s, uint32_t agent) {
    // Setting the same agent again does nothing, so it neither refills the list nor disturbs the
    // selection.
    if (agent == s->agent)
        return;
    // Must come before s->agent is replaced, or the old agent's selection would be written to the
    // new agent's slot.
    SaveSelection(s);
    s->agent = agent;
    const unsigned id = s->frameId;
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_OVERVIEW))
        FrameSendMessage(f, GM_DECK_OVERVIEW_MSG_SET_AGENT, agent, 0);
    if (unsigned f = Child(id, GM_DECK_SKILLS_CHILD_BAR))
        FrameSendMessage(f, GM_SKILL_BAR_MSG_SET_AGENT, agent, 0);
    if (unsigned list = Child(id, GM_DECK_SKILLS_CHILD_LIST)) {
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, agent, 0);
        const wchar_t* name = agent ? CharCliGetAgentName(agent) : nullptr;
        // Falls back to a fixed text when there is no agent or no name, so the caption's argument
        // is never null.
        const wchar_t* caption =
            TextEncodeIdArgs(GM_DECK_TEXT_LIST_CAPTION, (unsigned)TEXT_PARAM_CODED1,
                             name ? name : TextEncodeId(TEXT_NONE), 0u);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION, (uintptr_t)caption, 0);
    }
    // Comes last, so that the list already knows its agent when the entries arrive.
    FillList(s);
}

void AreaCreate(const FrameMsgHdr* hdr) {
    SkillArea* s = GmHairStyleCreateState<SkillArea>(hdr);
    if (!s)
        return;
    const unsigned id = hdr->frameId;
    if (unsigned mode = FrameCreate(id, AREA_MODE_STYLE, GM_DECK_SKILLS_CHILD_MODE, GmDeckBuilderModeButtonProc,
                                    nullptr, L"ModeButton")) {
        FrameSetLayer(mode, 1);
        // The button's value is the reverse of the edit flag: set while the overview shows. The
        // handler for the changed preference uses the same reversal, and the two must agree.
        CtlSetValue71(mode, !PrefGetFlag(GM_DECK_PREF_FLAG_EDIT));
    }
    CtlViewCreate content = {0, GmDeckBuilderSkillOverviewProc, nullptr};
    FrameCreate(id, AREA_VIEW_STYLE, GM_DECK_SKILLS_CHILD_OVERVIEW, UiCtlViewProc, &content, L"Overview");
    FrameCreate(id, AREA_BAR_STYLE, GM_DECK_SKILLS_CHILD_BAR, GmSkillBarProc, nullptr, L"SkillBar");
    if (unsigned list = FrameCreate(id, AREA_LIST_STYLE, GM_DECK_SKILLS_CHILD_LIST, GmCtlSkillListProc, nullptr,
                                    L"SkillList"))
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, AREA_LIST_PREF_TYPE, 0);
    // The saved seed is read only on a sealed-deck map. Elsewhere the seed isn't set here, so an
    // old preference can't turn an ordinary list into a sealed pool.
    if (ConstMapIsSealedDeck(MissionCliGetMissionId())) {
        s->sealed[GM_DECK_SEALED_SEED] = PrefGetValue(PREF_VALUE_SEALED_SEED);
        s->sealed[GM_DECK_SEALED_COUNT] = PrefGetValue(PREF_VALUE_SEALED_COUNT);
        for (unsigned c = 0; c < 5; ++c)
            s->sealed[GM_DECK_SEALED_C0 + c] = PrefGetFlag(PREF_FLAG_SEALED_C0 + c);
    }
    if (s->sealed[GM_DECK_SEALED_SEED])
        CommCliPostCodedText(COMM_TYPE_SYSTEM, TextEncodeId(GM_DECK_TEXT_SEALED_SEED));
    // No agent has been set at this point, so this puts up the empty note; the real fill comes
    // with the set-agent message. ShowMode follows both note updates, so it sees the children that
    // now exist.
    FillList(s);
    UpdateMapNote(s);
    ShowMode(s);
    // Each of these has a case in GmDeckBuilderSkillAreaProc. A new broadcast needs both an entry
    // here and a case there.
    for (unsigned msg : {(unsigned)CHAR_UI_PROFESSION, (unsigned)CHAR_UI_SKILL_COPY_ADD, (unsigned)CHAR_UI_SKILL_BAR,
                         (unsigned)CHAR_UI_SKILL_OWNED, (unsigned)CHAR_UI_SKILL_COPY_REMOVE,
                         (unsigned)ACCT_UI_SKILL_UNLOCKED, (unsigned)ACCT_UI_SKILLS_REPLACED,
                         (unsigned)PREF_MSG_FLAG_CHANGED, (unsigned)CHAR_UI_SKILL_TEMPLATE,
                         (unsigned)GM_SKILL_LIST_UI_SEALED_DECK})
        FrameRegisterMessage(id, msg);
}

void AreaNotify(SkillArea* s, const FrameNotifyRecord* n) {
    if (n->childId == GM_DECK_SKILLS_CHILD_MODE && n->notifyId == FRAME_NOTIFY_EX) {
        // Only flips the preference. The display changes when the notice of the new flag value
        // arrives, so a click here and a click on an overview row take the same path.
        PrefSetFlag(GM_DECK_PREF_FLAG_EDIT, !PrefGetFlag(GM_DECK_PREF_FLAG_EDIT));
        return;
    }
    if (n->childId != GM_DECK_SKILLS_CHILD_LIST)
        return;
    switch (n->notifyId) {
    case FRAME_NOTIFY_DESTROYED:
        // The last chance to read the selection: the list can still be asked here, and afterwards
        // its state is gone.
        SaveSelection(s);
        break;
    case GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE:
        if (!n->param2) {
            AssertFail("dragModelDims", __FILE__, __LINE__);
            break;
        }
        // param2 is where the answer goes. The bar writes its icon size there, so a dragged skill
        // takes the size of the icons it will be dropped among.
        if (unsigned bar = Child(s->frameId, GM_DECK_SKILLS_CHILD_BAR))
            FrameSendMessage(bar, GM_SKILL_BAR_MSG_GET_ICON_SIZE, 0, n->param2);
        break;
    case GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOW:
        // Writes true or nothing. The sender has to preset false, and outside an outpost that
        // preset stands.
        if (n->param2 && MapKindIsOutpost())
            *reinterpret_cast<bool*>(n->param2) = true;
        break;
    default:
        break;
    }
}

}  // namespace

unsigned GmDeckSkillAlternate(unsigned skill) {
    // An id past the table comes back unchanged, so callers may pass an id they haven't checked.
    if (skill >= SKILLS)
        return skill;
    // Either mark of the map is enough; the skill is kept as it is only when both are missing.
    if (!(MissionCliGetCurrentMapFlags() & MISSION_FLAG_ALTERNATES) &&
        MissionCliGetCurrentMapWord3() != MISSION_WORD3_ALTERNATES)
        return skill;
    const ConstSkill* record = ConstSkillGet(skill);
    // A relatedSkill equal to SKILLS means there is none. The last test also keeps any larger
    // value from being handed out as an id. Just one step is taken: the related skill's own
    // related skill isn't followed.
    if (record->relatedSkill != SKILLS && !(record->flags & SKILL_FLAG_KEEPS_ITSELF) && record->relatedSkill < SKILLS)
        return record->relatedSkill;
    return skill;
}

int GmDeckBuilderSkillAreaProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SkillArea* s = GmHairStyleStateOf<SkillArea>(hdr);
    // The frame's own messages come first, because creation and destruction must be handled
    // whether or not the state exists. The broadcasts below share one check for it.
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        AreaCreate(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<SkillArea>(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_NOTIFY_CHILD:
        if (s && param1)
            AreaNotify(s, reinterpret_cast<const FrameNotifyRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED:
        if (s && param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            AreaLayout(s, r->clientWidth, r->clientHeight);
        }
        return FrameDefProc(hdr, param1, param2);
    case GM_DECK_SKILLS_MSG_SET_AGENT:
        if (s)
            AreaSetAgent(s, (uint32_t)param1);
        return 1;
    default:
        break;
    }
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    // The first word of the records the character and account clients
    // broadcast (only read for those messages).
    auto first = [param1]() { return param1 ? *reinterpret_cast<const uint32_t*>(param1) : 0u; };
    switch (hdr->msgId) {
    case CHAR_UI_PROFESSION:
        if (param1 && first() == s->agent && IsHero(s->agent))
            FillList(s);
        return 1;
    case CHAR_UI_SKILL_COPY_ADD:
        if (param1 && s->agent && s->agent == CharCliGetControlledAgent())
            AddOne(s, first(), "a new skill copy");
        return 1;
    case CHAR_UI_SKILL_BAR:
        // The bar is the list's source only on a map of type 5; elsewhere a change of the bar
        // leaves the list alone.
        if (param1 && first() == s->agent && MissionCliIsCurrentMapType5())
            FillList(s);
        return 1;
    case CHAR_UI_SKILL_OWNED:
        if (s->agent && s->agent == CharCliGetControlledAgent())
            FillList(s);
        return 1;
    case CHAR_UI_SKILL_COPY_REMOVE:
        if (param1 && s->agent && s->agent == CharCliGetControlledAgent()) {
            if (unsigned list = Child(s->frameId, GM_DECK_SKILLS_CHILD_LIST))
                FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_REMOVE, GmDeckSkillAlternate(first()), 0);
            UpdateEmptyNote(s);
        }
        return 1;
    case CHAR_UI_SKILL_TEMPLATE:
        // Here param1 is the seed itself, not a pointer to a record. The show-all value isn't
        // touched and keeps its last setting.
        s->sealed[GM_DECK_SEALED_SEED] = (uint32_t)param1;
        s->sealed[GM_DECK_SEALED_COUNT] = SEALED_DEFAULT_COUNT;
        for (unsigned c = 0; c < 5; ++c)
            s->sealed[GM_DECK_SEALED_C0 + c] = 1;
        FillList(s);
        return 1;
    case ACCT_UI_SKILL_UNLOCKED:
        if (param1 && IsHero(s->agent))
            AddOne(s, first(), "the account's unlocks");
        return 1;
    case ACCT_UI_SKILLS_REPLACED:
        if (IsHero(s->agent))
            FillList(s);
        return 1;
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == GM_DECK_PREF_FLAG_EDIT) {
            // The button is updated here too, because the flag can also be changed from an
            // overview row and not just by the button.
            if (unsigned mode = Child(s->frameId, GM_DECK_SKILLS_CHILD_MODE))
                CtlSetValue71(mode, !param2);
            ShowMode(s);
            FrameInvalidate(s->frameId);
        }
        return 1;
    case GM_SKILL_LIST_UI_SEALED_DECK:
        // The whole sealed state is replaced before the fill, so a seed of 0 in the message takes
        // the controlled character back to the list of copies.
        if (const GmSkillListSealedDeckMsg* m = reinterpret_cast<const GmSkillListSealedDeckMsg*>(param1)) {
            s->sealed[GM_DECK_SEALED_SEED] = m->seed;
            s->sealed[GM_DECK_SEALED_COUNT] = m->count;
            for (unsigned c = 0; c < 5; ++c)
                s->sealed[GM_DECK_SEALED_C0 + c] = m->colors[c];
            s->sealed[GM_DECK_SEALED_SHOW_ALL] = m->value;
            FillList(s);
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- overview ----

namespace {

// Writes each row anew from the agent's bar: the icon is child k and its text is child
// GM_DECK_OVERVIEW_CHILD_TEXT + k. With agent 0 all rows get the empty text.
void OverviewFill(const SkillOverview* o) {
    const bool type5 = MissionCliIsCurrentMapType5();
    for (unsigned k = CHAR_SKILL_HOTKEYS; k-- > 0;) {
        uint32_t skill = 0, copy = 0;
        if (o->agent)
            CharCliGetSkillBarSlot(o->agent, k, &skill, &copy);
        // An id past the table is turned into 0, so the row shows as empty and the record lookup
        // below is never reached with it.
        if (skill && !SkillInTable(skill, "a skill bar"))
            skill = 0;
        if (unsigned icon = Child(o->frameId, k)) {
            FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_AGENT, o->agent, 0);
            FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
        }
        const wchar_t* text;
        if (skill) {
            // The markup tags go in as literal coded strings, because the name itself is coded
            // text and can be joined only to other coded text.
            const wchar_t* name = TextEncodeIdArgs(TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L"<c=@Label>", 0u);
            name = TextConcatCoded(name, TextEncodeId(ConstSkillGet(skill)->nameTextId));
            name = TextConcatCoded(name, TextEncodeIdArgs(TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L"</c>", 0u));
            // With an agent the description is given for that agent's rank in the skill; without
            // one there is no rank to use.
            const wchar_t* description = o->agent
                                             ? GmSkillGetDescriptionAtRank(skill, GmSkillGetRank(skill, o->agent))
                                             : GmSkillGetDescription(skill);
            text = TextEncodeIdArgs(GM_DECK_TEXT_ROW, (unsigned)TEXT_PARAM_CODED1, name,
                                    (unsigned)TEXT_PARAM_CODED1 + 1, description, 0u);
        } else {
            text = TextEncodeId(type5 ? GM_DECK_TEXT_ROW_EMPTY_TYPE5 : GM_DECK_TEXT_ROW_EMPTY);
        }
        // The grey is wrapped around the finished row, so the label color inside it applies to the
        // name alone.
        const wchar_t* row = TextEncodeIdArgs(TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L"<c=#B0B0B0>", 0u);
        row = TextConcatCoded(row, text);
        row = TextConcatCoded(row, TextEncodeIdArgs(TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, L"</c>", 0u));
        if (unsigned t = Child(o->frameId, GM_DECK_OVERVIEW_CHILD_TEXT + k))
            CtlTextMlSetCodedText(t, row);
    }
}

// The rows from the top down; with `occupied` only measured.
void OverviewLayout(const SkillOverview* o, float width, float height, FrameSizeF* occupied) {
    const float f = FrameGetFontHeight(o->frameId);
    // The icon is a square of three text lines plus 4 units: a font height of 14 gives 46.
    const float side = 3 * f + 4;
    FrameRectF r = {0, 0, width, height};
    for (unsigned k = 0; k < GM_DECK_OVERVIEW_ROWS; ++k) {
        // One line of space goes between rows, none above the first.
        if (k) {
            if (occupied)
                FrameMarginsOffsetOccupied(f, FRAME_MARGINS_TOP, &r, occupied);
            else
                FrameMarginsOffset(f, FRAME_MARGINS_TOP, &r);
        }
        // Placing the icon and text eats into r. The edges are saved so that the next row starts
        // at full width and the row's height is taken off from its top just once.
        const float left = r.x0, right = r.x1, top = r.y1;
        FrameMarginsParams ip = {};
        ip.inputMask = 0x9;
        ip.width = side, ip.height = side;
        const unsigned iconFlags = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_WIDTH;
        const unsigned textFlags = FRAME_MARGINS_TOP | FRAME_MARGINS_FILL_WIDTH;
        FrameMarginsParams tp = {};
        const unsigned icon = Child(o->frameId, k), text = Child(o->frameId, GM_DECK_OVERVIEW_CHILD_TEXT + k);
        FrameSizeF scratch = {0, 0};
        DeckSkillsClamp(&r);
        // Both branches make the same steps with the same flags. If they drift apart, the measured
        // height no longer fits the real layout. The sizes of icon and text go to `scratch`,
        // because only whole rows and gaps are to count in `occupied`.
        if (occupied) {
            if (icon)
                FrameSetMarginsOccupied(icon, iconFlags, &r, &scratch, &ip);
            // Leaves a quarter of a line between icon and text, 3.5 units at a font height of 14,
            // but never moves past the right edge.
            r.x0 = std::min(r.x0 + f / 4, r.x1);
            if (text)
                FrameSetMarginsOccupied(text, textFlags, &r, &scratch, &tp);
        } else {
            if (icon)
                FrameSetMargins(icon, iconFlags, &r, &ip);
            r.x0 = std::min(r.x0 + f / 4, r.x1);
            if (text)
                FrameSetMargins(text, textFlags, &r, &tp);
        }
        r.x0 = left, r.x1 = right, r.y1 = top;
        // The taller of icon and text sets the row. With an icon of 46, a text 30 high gives 46
        // and one 60 high gives 60. A missing text has height 0.
        const float rowHeight = std::max(side, tp.h);
        if (occupied)
            FrameMarginsOffsetOccupied(rowHeight, FRAME_MARGINS_TOP, &r, occupied);
        else
            FrameMarginsOffset(rowHeight, FRAME_MARGINS_TOP, &r);
    }
}

void OverviewCreate(const FrameMsgHdr* hdr) {
    SkillOverview* o = GmHairStyleCreateState<SkillOverview>(hdr);
    if (!o)
        return;
    const unsigned id = hdr->frameId;
    for (unsigned k = 0; k < GM_DECK_OVERVIEW_ROWS; ++k)
        FrameCreate(id, OVERVIEW_CHILD_STYLE, k, SkillImageProc, nullptr, L"SkillIcon");
    for (unsigned k = 0; k < GM_DECK_OVERVIEW_ROWS; ++k)
        FrameCreate(id, OVERVIEW_CHILD_STYLE, GM_DECK_OVERVIEW_CHILD_TEXT + k, CtlTextMlProc, nullptr, L"SkillText");
    // No agent has been set yet, so the rows start with the empty text and are filled again when
    // the agent arrives.
    OverviewFill(o);
    for (unsigned msg : {(unsigned)CHAR_UI_ATTRIB_ENTRY, (unsigned)CHAR_UI_SKILL_BAR, (unsigned)CHAR_UI_TITLE,
                         (unsigned)PREF_MSG_FLAG_CHANGED})
        FrameRegisterMessage(id, msg);
}

}  // namespace

int GmDeckBuilderSkillOverviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    SkillOverview* o = GmHairStyleStateOf<SkillOverview>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        OverviewCreate(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<SkillOverview>(hdr);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            // A link clicked in any row's text opens the edit mode. It sets the flag instead of
            // flipping it, so a repeated click can't switch back.
            if (n->childId >= GM_DECK_OVERVIEW_CHILD_TEXT &&
                n->childId < GM_DECK_OVERVIEW_CHILD_TEXT + GM_DECK_OVERVIEW_ROWS &&
                n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK && n->param1 == 1)
                PrefSetFlag(GM_DECK_PREF_FLAG_EDIT, 1);
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED:
        if (o && param1) {
            const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            OverviewLayout(o, r->clientWidth, r->clientHeight, nullptr);
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY:
        if (o && param1) {
            const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
            // Measured without a height limit: the rows take what they need.
            FrameSizeF occupied = {0, 0};
            // The width is taken as offered and only the height is measured, since the texts wrap
            // to that width.
            OverviewLayout(o, q->availWidth, OVERVIEW_MEASURE_HEIGHT, &occupied);
            if (q->result)
                *q->result = FrameSizeF{q->availWidth, occupied.h};
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    case GM_DECK_OVERVIEW_MSG_SET_AGENT:
        if (o && o->agent != (uint32_t)param1) {
            o->agent = (uint32_t)param1;
            OverviewFill(o);
        }
        return 1;
    case CHAR_UI_ATTRIB_ENTRY:
    case CHAR_UI_SKILL_BAR:
        // The record's first word is the agent it concerns; changes of other agents don't rebuild
        // the rows.
        if (o && param1 && *reinterpret_cast<const uint32_t*>(param1) == o->agent)
            OverviewFill(o);
        return 1;
    case CHAR_UI_TITLE:
        // No agent is compared here, so any title change rebuilds the rows.
        if (o)
            OverviewFill(o);
        return 1;
    case PREF_MSG_FLAG_CHANGED:
        if (o && param1 == GM_DECK_PREF_FLAG_CONCISE)
            OverviewFill(o);
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- mode button ----

int GmDeckBuilderModeButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The button keeps no state of its own: hover and value are read at each drawing, and the
    // image list belongs to the class.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlBtnProc, MODE_BUTTON_STYLES);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        if (s_imageList) {
            AssertFail("!s_imageList", __FILE__, __LINE__);
            return 0;
        } else {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(GM_DECK_ART_MODE_BUTTON, path);
            s_imageList = FrameImageListCreate(19, 7, 26, Coord2u{64, 16}, Coord2u{64, 64}, path, 4);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        if (!s_imageList) {
            AssertFail("s_imageList", __FILE__, __LINE__);
            return 0;
        }
        HandleClose(s_imageList);
        s_imageList = nullptr;
        return 0;
    case FRAME_MSG_DRAW_ELEMENT:
        if (const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1)) {
            // Without the image list nothing is drawn, and the result 0 tells the caller that the
            // element wasn't handled.
            if (e->element != MODE_BUTTON_ELEMENT || !s_imageList)
                return 0;
            // Gives an index from 0 to 3: the mouse over the button adds 1, a set value adds 2.
            // Set and hovered is 3, set alone 2, hovered alone 1, neither 0. The four images must
            // stay in this order.
            const unsigned image =
                3 - (FrameIsMouseOver(hdr->frameId) ? 0 : 1) - (CtlGetValue72(hdr->frameId) ? 0 : 2);
            FrameRectF rect = e->rect;
            // y0 is the lower edge, so the picture reaches 5 units below the button's frame while
            // its top stays in place.
            rect.y0 -= MODE_BUTTON_DROP;
            FrameAddContentModel(hdr->frameId, &rect, s_imageList, image, e->layer,
                                 reinterpret_cast<HGrModel*>(e->model));
            return 1;
        }
        return 0;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = FrameRectF{0, 0, 0, 0};
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            // The size is fixed and ignores the space offered. AreaLayout depends on this, since
            // it asks for the button's size with limits of 0.
            if (q->result)
                *q->result = FrameSizeF{MODE_BUTTON_WIDTH, MODE_BUTTON_HEIGHT};
            return 1;
        }
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
