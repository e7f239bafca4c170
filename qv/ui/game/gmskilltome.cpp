// Skill tome dialog (gmskilltome.h).
//
// The list is built from the account's unlocked-skill bits, walked in
// ascending skill order: a skill of the tome's profession whose elite flag
// matches the tome's.  A skill the character has copies of is listed
// desaturated and tagged ({skill, 3}) and cannot be chosen.  Every change
// of the character's skills or of the account's unlocked skills builds
// the list again, keeping the selection.  The dialog goes when the tome
// is used, closed, leaves its bag slot (0x100000EF), or when the
// character's professions change so that the tome fits neither.
//
// The unlocked bits come from the server: a bit past the skill table is
// never read as a skill record, only counted and logged.
#include "qv/ui/game/gmskilltome.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/bitarray.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constchar.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs a dialog in which one skill is picked from a filtered list and taught by a tome. TomeCreate
// checks the tome record, builds the buttons, list and help text, then registers for the messages
// that rebuild or close the dialog. TomeFill reads the account's unlocked bits into the list, and
// each fill or selection notice ends in TomeUpdateButton, which decides whether the use button is
// enabled. TomeUse sends the request and destroys the frame without waiting for an answer. The
// selection lives in the list control and is asked for when needed, not kept in TomeState.
enum : unsigned {
    TOME_BUTTON_STYLES = 0x20100,
    TOME_TEXT_STYLES = 0x100,
    TOME_TEXT_USE = 58763,
    TOME_TEXT_CLOSE = 24,
    TOME_TEXT_HELP = 58764,
    TOME_TEXT_CAPTION_ELITE = 58898,
    TOME_TEXT_CAPTION = 58899,
    TOME_LIST_FLAGS = 0xFFFFFFFDu,      // every rebuild trigger but the rarity filter
    TOME_LIST_PREF_TYPE = 2,
    // Tag A is the part that blocks use; the desaturate flag is not tested when the button or the
    // use is decided.
    TOME_ENTRY_KNOWN = GM_SKILL_LIST_ENTRY_DESATURATE | GM_SKILL_LIST_ENTRY_TAG_A,
    TOME_MARGINS_BUTTON = 0x89,
    TOME_MARGINS_TOP_ROW = 0x130,
    TOME_MARGINS_FILL = 0x60,
    TOME_BUTTON_WIDTH_MAX = 0x4,
};
const float TOME_BUTTON_WIDTH = 100.0f;

// Stored in the frame's param slot at create and deleted at destroy. While valid is false, item,
// profession and elite stay 0 and the dialog has no children.
struct TomeState {
    unsigned frame;
    uint32_t m_tomeItemId;
    uint32_t m_tomeProfession;
    uint32_t elite;
    bool valid;         // the tome record passed its checks
};

TomeState* TomeGet(const FrameMsgHdr* hdr) { return hdr->param ? static_cast<TomeState*>(*hdr->param) : nullptr; }

unsigned TomeChild(const TomeState* s, unsigned child) { return FrameGetChild(s->frame, child); }

// Starts as {0, 0}, so a missing list and an empty selection look the same to callers: skillId 0.
GmSkillListEntry TomeSelection(const TomeState* s) {
    GmSkillListEntry entry = {0, 0};
    if (const unsigned list = TomeChild(s, GM_SKILL_TOME_CHILD_LIST))
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&entry));
    return entry;
}

// The button needs a selected skill without tag A. As a refill may tag the selected skill, this
// must run after each fill as well as after each selection notice.
void TomeUpdateButton(const TomeState* s) {
    const GmSkillListEntry selection = TomeSelection(s);
    FrameEnable(TomeChild(s, GM_SKILL_TOME_CHILD_USE),
                selection.skillId && !(selection.flags & GM_SKILL_LIST_ENTRY_TAG_A) ? 1 : 0);
}

void TomeFill(const TomeState* s) {
    const unsigned list = TomeChild(s, GM_SKILL_TOME_CHILD_LIST);
    if (!list)
        return;
    // Read before the list is cleared; after the refill the same skill is selected again by its
    // id, not by its position.
    const GmSkillListEntry selection = TomeSelection(s);
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_CLEAR, 0, 0);
    const TBitArray* unlocked = nullptr;
    AcctCliGetData(&unlocked);
    if (!unlocked) {
        LogMsg(LOG_SEVERITY_WARNING, "GmSkillTome: no unlocked skills (unlockedSkills), the list stays empty");
    } else {
        unsigned pastTable = 0;
        for (unsigned word = 0; word < unlocked->Count(); ++word) {
            const unsigned bits = (*unlocked)[word];
            // The bits && test skips an empty word at once. Skill ids are word * 32 + bit, so bit
            // 5 of word 2 is skill 69.
            for (unsigned b = 0; bits && b < 32; ++b) {
                if (!(bits & (1u << b)))
                    continue;
                const unsigned skill = word * 32 + b;
                // Must come before ConstSkillGet, so that no id past the table is looked up. The
                // bits are counted and reported in one line after the loop rather than one line
                // each.
                if (skill >= SKILLS) {
                    ++pastTable;
                    continue;
                }
                const ConstSkill* record = ConstSkillGet(skill);
                // Skill 0 is no entry, because a skillId of 0 means "nothing selected". Both elite
                // values are reduced to true or false before comparing, since the masked flag and
                // the tome's field need not use the same number for "yes".
                if (!skill || record->profession != s->m_tomeProfession ||
                    ((record->flags & SKILL_FLAG_ELITE) != 0) != (s->elite != 0))
                    continue;
                const GmSkillListEntry entry = {skill, CharCliGetSkillData(skill) ? (uint32_t)TOME_ENTRY_KNOWN : 0u};
                FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
            }
        }
        if (pastTable)
            LogMsg(LOG_SEVERITY_WARNING, "GmSkillTome: %u unlocked bits past the skill table left out", pastTable);
    }
    if (selection.skillId)
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SELECT, selection.skillId, 0);
    TomeUpdateButton(s);
}

void TomeButton(unsigned frame, unsigned child, unsigned textId, const wchar_t* name) {
    if (const unsigned button = FrameCreate(frame, TOME_BUTTON_STYLES, child, UiCtlBtnProc, nullptr, name))
        CtlBtnSetCodedText(button, TextEncodeId(textId));
}

// param1 points to a word that holds the record's pointer, hence the double indirection.
void TomeCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const GmSkillTomeParam* p = param1 ? *reinterpret_cast<const GmSkillTomeParam* const*>(param1) : nullptr;
    const unsigned frame = hdr->frameId;
    // The state is stored before the record is checked, so destroy can free it even when the tome
    // is refused. If the allocation fails the slot stays null, and the handlers test for that.
    TomeState* s = new (std::nothrow) TomeState{frame, 0, 0, 0, false};
    if (!s)
        return;
    *hdr->param = s;
    if (!p) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // The game view opens no dialog for such a tome; should one be made
    // anyway it stays empty and teaches nothing.
    if (!p->item || p->profession >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "GmSkillTome: tome item %u of profession %u teaches nothing", p->item,
               p->profession);
        return;
    }
    s->m_tomeItemId = p->item;
    s->m_tomeProfession = p->profession;
    s->elite = p->elite;
    s->valid = true;
    TomeButton(frame, GM_SKILL_TOME_CHILD_USE, TOME_TEXT_USE, L"BtnUse");
    TomeButton(frame, GM_SKILL_TOME_CHILD_CLOSE, TOME_TEXT_CLOSE, L"BtnClose");
    if (const unsigned list = FrameCreate(frame, 0, GM_SKILL_TOME_CHILD_LIST, GmCtlSkillListProc, nullptr, L"Skills")) {
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_FLAGS, TOME_LIST_FLAGS, 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, TOME_LIST_PREF_TYPE, 0);
        // Kept in a string of its own, which must outlive the encoding of the caption that takes
        // its text.
        const std::wstring profession = TextEncodeId(ConstCharGetProfessionName(s->m_tomeProfession));
        const wchar_t* caption = TextEncodeIdArgs(s->elite ? TOME_TEXT_CAPTION_ELITE : TOME_TEXT_CAPTION,
                                                  (unsigned)TEXT_PARAM_CODED1, profession.c_str(), 0u);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION, reinterpret_cast<uintptr_t>(caption), 0);
    }
    FrameCreate(frame, TOME_TEXT_STYLES, GM_SKILL_TOME_CHILD_TEXT, CtlTextMlProc, (void*)TextEncodeId(TOME_TEXT_HELP),
                L"TxtHelp");
    // TomeFill returns early when the list could not be made, and then this call is what leaves
    // the use button disabled.
    TomeUpdateButton(s);
    TomeFill(s);
    // Registered last, when the children exist. A refused tome returns earlier and hears none of
    // these messages.
    for (unsigned msg : {(unsigned)CHAR_UI_PROFESSION, (unsigned)CHAR_UI_SKILL_COPY_ADD, (unsigned)CHAR_UI_SKILL_COPY_REMOVE,
                         (unsigned)CHAR_UI_SKILL_OWNED, (unsigned)ACCT_UI_SKILL_UNLOCKED,
                         (unsigned)ACCT_UI_SKILLS_REPLACED, (unsigned)ITEM_UI_ITEM_REMOVED})
        FrameRegisterMessage(frame, msg);
}

void TomeLayout(const TomeState* s, float width, float height) {
    if (width == 0 || height == 0)
        return;
    FrameRectF r = {0, 0, width, height};
    float buttons = 0;
    // Both buttons are placed through the same r, so the second gets whatever rectangle the first
    // call left. r is set back to the full client area afterwards.
    for (unsigned child : {GM_SKILL_TOME_CHILD_CLOSE, GM_SKILL_TOME_CHILD_USE}) {
        const unsigned button = TomeChild(s, child);
        if (!button)
            continue;
        FrameMarginsParams p = {};
        p.inputMask = TOME_BUTTON_WIDTH_MAX;
        p.width = TOME_BUTTON_WIDTH;
        FrameSetMargins(button, TOME_MARGINS_BUTTON, &r, &p);
        // p.h was zeroed and is read back after the call. The taller button sets the strip kept
        // free at the bottom; with no buttons it is 0 and nothing is cut off.
        buttons = p.h > buttons ? p.h : buttons;
    }
    r = {0, 0, width, height};
    FrameMarginsOffset(buttons, FRAME_MARGINS_BOTTOM, &r);
    const float f = FrameGetFontHeight(s->frame);
    if (const unsigned text = TomeChild(s, GM_SKILL_TOME_CHILD_TEXT)) {
        FrameMarginsParams p = {};
        FrameSetMargins(text, TOME_MARGINS_TOP_ROW, &r, &p);
    }
    // The text is placed first and the list takes what then remains of r, less half a line above
    // and below: with a font height of 16, that is 8 on each side.
    FrameMarginsOffset(f / 2, FRAME_MARGINS_TOP, &r);
    FrameMarginsOffset(f / 2, FRAME_MARGINS_BOTTOM, &r);
    if (const unsigned list = TomeChild(s, GM_SKILL_TOME_CHILD_LIST)) {
        FrameMarginsParams p = {};
        FrameSetMargins(list, TOME_MARGINS_FILL, &r, &p);
    }
}

void TomeUse(const TomeState* s) {
    const GmSkillListEntry selection = TomeSelection(s);
    if (!selection.skillId) {
        AssertFail("selection.skillId", __FILE__, __LINE__);
        return;
    }
    // Tests the tag again instead of relying on the button being disabled, so a known skill does
    // not use up the tome.
    if (selection.flags & GM_SKILL_LIST_ENTRY_TAG_A) {
        LogMsg(LOG_SEVERITY_NOTE, "GmSkillTome: skill %u is known already, the tome is kept", selection.skillId);
        return;
    }
    // The request must go first: destroying the frame reaches the destroy case, which deletes s,
    // so nothing may read s after that.
    ItemCliSendUseTome(s->m_tomeItemId, selection.skillId);
    FrameDestroy(s->frame);
}

}  // namespace

int GmSkillTomeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    TomeState* s = TomeGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (s) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TomeCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // For a refused tome, notices fall through to the default procedure.
        if (!s || !s->valid || !n)
            break;
        if (n->childId == GM_SKILL_TOME_CHILD_USE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            TomeUse(s);
            return 0;
        }
        if (n->childId == GM_SKILL_TOME_CHILD_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameDestroy(hdr->frameId);
            return 0;
        }
        if (n->childId == GM_SKILL_TOME_CHILD_LIST && n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
            TomeUpdateButton(s);
            return 0;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s && s->valid)
                TomeLayout(s, r->clientWidth, r->clientHeight);
        break;
    case CHAR_UI_PROFESSION:
        // Messages about other agents are ignored. The dialog closes only when the tome's
        // profession is neither of the two: a tome of profession 3 stays open for 3/5 or 1/3 and
        // closes at 1/5.
        if (const CharUiProfession* p = reinterpret_cast<const CharUiProfession*>(param1))
            if (s && p->agent == CharCliGetControlledAgent() && s->m_tomeProfession != p->primary &&
                s->m_tomeProfession != p->secondary)
                FrameDestroy(hdr->frameId);
        return 0;
    case CHAR_UI_SKILL_COPY_ADD:
    case CHAR_UI_SKILL_COPY_REMOVE:
    case CHAR_UI_SKILL_OWNED:
    case ACCT_UI_SKILL_UNLOCKED:
    case ACCT_UI_SKILLS_REPLACED:
        // All five messages rebuild the whole list instead of changing one entry, because each may
        // alter which skills are listed or which are tagged.
        if (s)
            TomeFill(s);
        return 0;
    case ITEM_UI_ITEM_REMOVED:
        // The second word of the record is the item id; removals of other items leave the dialog
        // open.
        if (s && param1 && reinterpret_cast<const uint32_t*>(param1)[1] == s->m_tomeItemId)
            FrameDestroy(hdr->frameId);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
