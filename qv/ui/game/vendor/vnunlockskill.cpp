// The skill unlock page.
//
// Each listing answer (0x100000B8) replaces the list: the first array is
// the unlocked skills (flags 5), the second the locked ones (flags 0),
// each under its shown id (a skill with a linked version shows that
// version).  The selected locked skill's price kind (3 elite, else 2) and
// price (3000 or 1000) go to the price display and the summary; the Unlock
// button needs a locked skill, no unlock in flight and a price the account
// can pay.  0x100000C1 marks an unlocked skill in place.
//
// Skill ids and profession words come from the server: skills past the
// skill table are logged and left out before any record is read, and a
// profession past the table gets no header.  The listing and the unlock go
// out only for a living character; the page is pending only when the
// unlock was sent.
#include "qv/ui/game/vendor/vnunlockskill.h"

#include <string>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclimerchant.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/const/constchar.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/vendor/vnaccountfeaturessummary.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnlayout.h"
#include "qv/ui/game/vendor/vnlearnskill.h"
#include "qv/ui/game/vendor/vnprofessionbutton.h"
#include "qv/ui/game/vendor/vnrewardpoints.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Drives a merchant window page on which a profession button starts a listing request, the
// server's answer fills the skill list, and the list's selection decides the price and whether the
// Unlock button works. The list control holds the only copy of the selection, and the price child
// decides what is affordable, so the page asks them again whenever one of its inputs changes.
// Detail sets the price and then calls UpdateUnlock, in that order. An unlock runs from Unlock
// through the pending flag to Answer, while the new state of the skill arrives separately through
// Unlocked.
enum : unsigned {
    VNUS_SUMMARY_STYLES = 0x1100,
    VNUS_BTN_STYLES = 0x20100,
    VNUS_LIST_STYLES = 0x100,
    VNUS_POINTS_STYLES = 0x2100,
    // Hidden at creation; Detail shows the price only while a locked skill is selected.
    VNUS_PRICE_STYLES = 0x1100 | FRAME_STYLE_HIDDEN,
    VNUS_TEXT_STYLES = 0x100,
    VNUS_INSET_FLAGS = 8,
    VNUS_LINE_HEIGHT = 18,
    VNUS_LIST_MIN_HEIGHT = 250,
    VNUS_LIST_PREF_TYPE = 4,
    // Index into the array of 32-bit words that CharCliGetPlayerData returns.
    VNUS_PLAYER_PROFESSION_WORD = 5,

    VNUS_TEXT_UNLOCK = 1078,
    VNUS_TEXT_CLOSE = 967,
    VNUS_TEXT_HELP = 1079,
    VNUS_TEXT_HEADER = 58902,
};

// Indexed by button, not by child id. The last two entries are out of numeric order: button 8
// (child 16) is profession 10 and button 9 (child 17) is profession 9.
const unsigned s_vnUnlockProfessions[VN_USKILL_CHILD_PROF_LAST - VN_USKILL_CHILD_PROF_FIRST + 1] = {1, 2, 3, 4, 5,
                                                                                                   6, 7, 8, 10, 9};

// One instance serves one page frame. Child frames are looked up by id on each use and no handles
// are kept, so a child that failed to create shows up as 0 at the point of use.
class VnUnlockSkillPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void Layout(float width, float height);
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    GmSkillListEntry Selection() const;
    void SetHeader(unsigned profession);
    void ChooseProfession(unsigned profession);
    void SkillList(const CharUiSkillUnlockList* list);
    void Detail(uint32_t skill, uint32_t flags);
    void UpdateUnlock();
    void Unlock();
    void Unlocked(uint32_t skill);
    void Answer(unsigned msgId, uintptr_t param1);

    // Begun in OnCreate, marked in Unlock once the request is out, and asked in Answer whether a
    // message settles it.
    VnPageTransaction m_protocol;
    // Set only in Unlock after a successful send and cleared only in Answer; while it is true
    // UpdateUnlock keeps the button disabled.
    bool m_transactionPending = false;
};

GmSkillListEntry VnUnlockSkillPage::Selection() const {
    // The zero entry stands for "nothing selected", so a page without its list child yields skill
    // 0, which both UpdateUnlock and Unlock refuse.
    GmSkillListEntry entry = {0, 0};
    if (unsigned list = Child(VN_USKILL_CHILD_LIST))
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&entry));
    return entry;
}

void VnUnlockSkillPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    // The create parameter points to a pointer to the record, hence the extra dereference; a null
    // parameter becomes a null record.
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // When Begin returns false the page gets no children from the code below and registers for
    // none of its messages.
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_UNLOCK_SKILL, VN_USKILL_CHILD_ERROR, VN_USKILL_SOUND_DONE))
        return;
    if (unsigned summary = FrameCreate(id, VNUS_SUMMARY_STYLES, VN_USKILL_CHILD_SUMMARY, VnAccountFeaturesSummaryProc,
                                       nullptr, L"Summary"))
        FramePushClass(summary, UiArtInsetProc, VNUS_INSET_FLAGS);
    if (unsigned unlock = FrameCreate(id, VNUS_BTN_STYLES, VN_USKILL_CHILD_UNLOCK, UiCtlBtnProc, nullptr, L"BtnUnlock"))
        CtlBtnSetCodedText(unlock, TextEncodeId(VNUS_TEXT_UNLOCK));
    if (unsigned close = FrameCreate(id, VNUS_BTN_STYLES, VN_USKILL_CHILD_CLOSE, UiCtlBtnProc, nullptr, L"BtnClose"))
        CtlBtnSetCodedText(close, TextEncodeId(VNUS_TEXT_CLOSE));
    if (unsigned list = FrameCreate(id, VNUS_LIST_STYLES, VN_USKILL_CHILD_LIST, GmCtlSkillListProc, nullptr,
                                    L"ListSkills")) {
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, VNUS_LIST_PREF_TYPE, 0);
    }
    FrameCreate(id, VNUS_POINTS_STYLES, VN_USKILL_CHILD_POINTS, VnRewardPointsProc, nullptr, L"Points");
    FrameCreate(id, VNUS_PRICE_STYLES, VN_USKILL_CHILD_PRICE, VnRewardPointsProc, nullptr, L"Price");
    if (unsigned text = FrameCreate(id, VNUS_TEXT_STYLES, VN_USKILL_CHILD_TEXT, CtlTextMlProc, nullptr, L"TxtHelp"))
        CtlTextMlSetCodedText(text, TextEncodeId(VNUS_TEXT_HELP));
    // The test decrements before the body runs, so children are created from 17 down to 8, named
    // profBtn9 to profBtn0. Child 17 is therefore the first one made and takes the separate
    // first-button styles.
    for (unsigned child = VN_USKILL_CHILD_PROF_LAST + 1; child-- > VN_USKILL_CHILD_PROF_FIRST;) {
        wchar_t name[16];
        StrPrintf(name, sizeof(name) / sizeof(name[0]), L"profBtn%u", child - VN_USKILL_CHILD_PROF_FIRST);
        const unsigned styles =
            child == VN_USKILL_CHILD_PROF_LAST ? (unsigned)VN_PROF_BUTTON_STYLES_FIRST : (unsigned)VN_PROF_BUTTON_STYLES;
        if (unsigned button = FrameCreate(id, styles, child, VnProfessionButtonProc, nullptr, name))
            FrameSendMessage(button, VN_PROF_BUTTON_MSG_SET,
                             VnUnlockSkillButtonProfession(child - VN_USKILL_CHILD_PROF_FIRST), 0);
    }
    const uint32_t* player = CharCliGetPlayerData(MissionCliGetPlayerId());
    // Without player data the profession becomes CHAR_PROFESSIONS, a value SetHeader rejects, so
    // the list keeps no caption until a button is chosen.
    const unsigned profession = player ? player[VNUS_PLAYER_PROFESSION_WORD] : (unsigned)CHAR_PROFESSIONS;
    // Nothing here asks for a listing directly: the request is sent only by ChooseProfession,
    // which runs on a button's checked notice.
    for (unsigned child = VN_USKILL_CHILD_PROF_FIRST; child <= VN_USKILL_CHILD_PROF_LAST; ++child)
        if (VnUnlockSkillButtonProfession(child - VN_USKILL_CHILD_PROF_FIRST) == profession)
            FrameSendMessage(Child(child), CTL_BTN_MSG_SET_CHECKED, 1, 0);
    UpdateUnlock();
    SetHeader(profession);
    FrameRegisterMessage(id, ACCT_UI_FEATURE);
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
    FrameRegisterMessage(id, CHAR_UI_UNLOCK_SKILL_LIST);
    FrameRegisterMessage(id, ACCT_UI_SKILL_UNLOCKED);
}

void VnUnlockSkillPage::OnResized(uintptr_t record) {
    if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(record))
        Layout(r->clientWidth, r->clientHeight);
}

// From the top: the text, the points, the profession buttons; from the
// bottom: the buttons, the price and the summary (only while the account
// holds free unlocks, and only while the skill list keeps 250); the skill
// list takes the rest.
void VnUnlockSkillPage::Layout(float width, float height) {
    // The order of the calls is the layout: each Add call takes space from what is left, top items
    // stacking downwards and bottom items upwards, so the buttons end up below the price and the
    // price below the summary.
    VnColumn column(m_frameId, width, height);
    column.AddTop(VN_USKILL_CHILD_TEXT, column.Wanted(VN_USKILL_CHILD_TEXT, VNUS_LINE_HEIGHT));
    column.AddTop(VN_USKILL_CHILD_POINTS, column.Wanted(VN_USKILL_CHILD_POINTS, VNUS_LINE_HEIGHT));
    column.AddRow(VN_USKILL_CHILD_PROF_FIRST, VN_USKILL_CHILD_PROF_LAST, VN_PROF_BUTTON_SIZE);
    column.AddButtons(VN_USKILL_CHILD_CLOSE, VN_USKILL_CHILD_UNLOCK);
    column.AddBottom(VN_USKILL_CHILD_PRICE, column.Wanted(VN_USKILL_CHILD_PRICE, VNUS_LINE_HEIGHT));
    const unsigned summary = Child(VN_USKILL_CHILD_SUMMARY);
    // Starts as depleted, so a missing summary child reserves no height.
    bool depleted = true;
    if (summary)
        FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, 0, reinterpret_cast<uintptr_t>(&depleted));
    const float summaryHeight = depleted ? 0.0f : column.Wanted(VN_USKILL_CHILD_SUMMARY, VNUS_LINE_HEIGHT);
    // The test is made on what the list would have left after the summary and its gap. With 300
    // left and a summary 40 high, it shows only if the gap is at most 10, since 300 - 40 - 10 =
    // 250.
    const bool showSummary = !depleted && column.Left() - summaryHeight - VN_LAYOUT_GAP >= VNUS_LIST_MIN_HEIGHT;
    if (showSummary)
        column.AddBottom(VN_USKILL_CHILD_SUMMARY, summaryHeight);
    FrameShow(summary, showSummary);
    // Has to come last, because it hands the list whatever the other children did not take.
    column.Fill(VN_USKILL_CHILD_LIST);
}

void VnUnlockSkillPage::SetHeader(unsigned profession) {
    // A rejected profession leaves the caption as it was.
    if (profession >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "VnUnlockSkillProc: profession %u past the table, no header", profession);
        return;
    }
    // The string owns its copy of the coded name, which must stay valid while the second encoding
    // call below reads it.
    const std::wstring name = TextEncodeId(ConstCharGetProfessionName(profession));
    FrameSendMessage(Child(VN_USKILL_CHILD_LIST), GM_CTL_SKILL_LIST_MSG_SET_CAPTION,
                     reinterpret_cast<uintptr_t>(
                         TextEncodeIdArgs(VNUS_TEXT_HEADER, (unsigned)TEXT_PARAM_CODED1, name.c_str(), 0u)),
                     0);
}

void VnUnlockSkillPage::ChooseProfession(unsigned profession) {
    FrameSendMessage(Child(VN_USKILL_CHILD_LIST), GM_CTL_SKILL_LIST_MSG_CLEAR, 0, 0);
    // The cleared list has no skill to price, so the price is hidden and Unlock is re-evaluated
    // before the answer comes.
    Detail(0, 0);
    // The profession fills bits 16 to 23 and the low 16 bits stay zero: profession 3 gives
    // 0x10030000. The mask keeps a larger value from reaching the 0x10000000 bits.
    if (!CharCliSendIfAlive(VN_USKILL_REQUEST | (profession & 0xFF) << 16))
        LogMsg(LOG_SEVERITY_NOTE, "VnUnlockSkillProc: no living character, profession %u not listed", profession);
    SetHeader(profession);
}

void VnUnlockSkillPage::SkillList(const CharUiSkillUnlockList* skills) {
    // The kind names the transaction the list belongs to; an answer for another one must not
    // replace this page's skills.
    if (!skills || skills->kind != CHAR_TRANSACTION_UNLOCK_SKILL)
        return;
    const unsigned list = Child(VN_USKILL_CHILD_LIST);
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_CLEAR, 0, 0);
    // Puts both arrays into one shape so that the same checks run on each; a null array is skipped
    // whatever its count says.
    const struct {
        uint32_t count;
        const uint32_t* ids;
        uint32_t flags;
    } parts[2] = {{skills->count, skills->values, VN_USKILL_ENTRY_UNLOCKED}, {skills->count2, skills->values2, 0}};
    for (const auto& part : parts) {
        for (uint32_t i = 0; part.ids && i < part.count; ++i) {
            const uint32_t skill = part.ids[i];
            if (!skill || skill >= SKILLS) {
                LogMsg(LOG_SEVERITY_WARNING, "VnUnlockSkillProc: listed skill %u is no skill, left out", skill);
                continue;
            }
            // The list holds shown ids, not the ids the server sent, so Unlocked must convert an
            // id the same way before looking it up, and VnUnlockSkillRequest maps a linked version
            // back for sending.
            const GmSkillListEntry entry = {VnLearnShownSkill(skill, true), part.flags};
            FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
        }
    }
    // The old selection went with the old entries, so the price goes too.
    Detail(0, 0);
}

void VnUnlockSkillPage::Detail(uint32_t skill, uint32_t flags) {
    const unsigned summary = Child(VN_USKILL_CHILD_SUMMARY), price = Child(VN_USKILL_CHILD_PRICE);
    // Bit 0 of the flags means unlocked: 5 & 1 is 1 and hides the price, 0 & 1 is 0 and lets it
    // show. The range test comes first because the other branch reads the skill's record.
    if (!skill || skill >= SKILLS || (flags & 1)) {
        FrameSendMessage(summary, VN_SUMMARY_MSG_KIND, VN_PRICE_NONE, 0);
        FrameSendMessage(price, VN_REWARD_POINTS_MSG_KIND, VN_PRICE_NONE, 0);
        FrameShow(price, 0);
    } else {
        const bool elite = (ConstSkillGet(skill)->flags & SKILL_FLAG_ELITE) != 0;
        const unsigned kind = elite ? VN_PRICE_SKILL_ELITE : VN_PRICE_SKILL;
        FrameSendMessage(summary, VN_SUMMARY_MSG_KIND, kind, 0);
        FrameSendMessage(price, VN_REWARD_POINTS_MSG_KIND, kind, 0);
        FrameSendMessage(price, VN_REWARD_POINTS_MSG_PRICE, elite ? VN_USKILL_PRICE_ELITE : VN_USKILL_PRICE, 0);
        FrameShow(price, 1);
    }
    // Must follow the messages above, since UpdateUnlock asks the price child whether the price
    // just set can be paid.
    UpdateUnlock();
}

void VnUnlockSkillPage::UpdateUnlock() {
    const GmSkillListEntry selection = Selection();
    // Stays false when the price child is missing, which keeps the button disabled.
    bool affordable = false;
    if (unsigned price = Child(VN_USKILL_CHILD_PRICE))
        FrameSendMessage(price, VN_REWARD_POINTS_MSG_AFFORDABLE, 0, reinterpret_cast<uintptr_t>(&affordable));
    FrameEnable(Child(VN_USKILL_CHILD_UNLOCK),
                !m_transactionPending && selection.skillId && !(selection.flags & 1) && affordable);
}

void VnUnlockSkillPage::Unlock() {
    // Only one unlock may be in flight, because a single flag tracks the answer.
    if (m_transactionPending) {
        AssertFail("!m_transactionPending", __FILE__, __LINE__);
        return;
    }
    const GmSkillListEntry selection = Selection();
    if (!selection.skillId || selection.skillId >= SKILLS) {
        AssertFail("selection.skillId", __FILE__, __LINE__);
        return;
    }
    // A refused send returns before the flag is set; otherwise the page would wait for an answer
    // to a request that never left.
    if (!CharCliSendIfAlive(VnUnlockSkillRequest(selection.skillId))) {
        LogMsg(LOG_SEVERITY_NOTE, "VnUnlockSkillProc: no living character, skill %u not unlocked", selection.skillId);
        return;
    }
    m_protocol.MarkIssued();
    m_transactionPending = true;
    UpdateUnlock();
}

void VnUnlockSkillPage::Unlocked(uint32_t skill) {
    if (!skill || skill >= SKILLS) {
        LogMsg(LOG_SEVERITY_WARNING, "VnUnlockSkillProc: unlocked skill %u is no skill, ignored", skill);
        return;
    }
    const unsigned list = Child(VN_USKILL_CHILD_LIST);
    // The list is keyed by shown id, so the server's id is converted as in SkillList.
    const uint32_t shown = VnLearnShownSkill(skill, true);
    uint32_t copies = 0;
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, shown, reinterpret_cast<uintptr_t>(&copies));
    // The skill is not in the current listing, for example because another profession is chosen,
    // so there is no entry to mark.
    if (!copies)
        return;
    // The flags change by removing the entry and adding it again as unlocked; adding alone would
    // leave the locked entry beside it.
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_REMOVE, shown, 0);
    const GmSkillListEntry entry = {shown, VN_USKILL_ENTRY_UNLOCKED};
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
    // Read again after the swap, as the removed entry may have been the selected one; Detail then
    // brings the price and button in line.
    const GmSkillListEntry selection = Selection();
    Detail(selection.skillId, selection.flags);
}

void VnUnlockSkillPage::Answer(unsigned msgId, uintptr_t param1) {
    // With no unlock outstanding, a transaction message does not concern this page.
    if (!m_transactionPending)
        return;
    // ANSWER_NONE means the message did not settle the request, so the page stays pending. Any
    // other result, success or failure, ends the wait.
    if (m_protocol.OnMessage(msgId, param1) == VnPageTransaction::ANSWER_NONE)
        return;
    m_transactionPending = false;
    UpdateUnlock();
}

void VnUnlockSkillPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId >= VN_USKILL_CHILD_PROF_FIRST && n->childId <= VN_USKILL_CHILD_PROF_LAST) {
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
            ChooseProfession(VnProfessionButtonGet(Child(n->childId)));
        // Other notices from the profession buttons end here and never reach the switch.
        return;
    }
    switch (n->childId) {
    case VN_USKILL_CHILD_UNLOCK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Unlock();
        break;
    case VN_USKILL_CHILD_CLOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    case VN_USKILL_CHILD_LIST:
        if (n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
            const GmSkillListEntry* entry = reinterpret_cast<const GmSkillListEntry*>(n->param1);
            // A null entry is treated as no selection and clears the price.
            Detail(entry ? entry->skillId : 0, entry ? entry->flags : 0);
        }
        break;
    default:
        break;
    }
}

// Returns true for each message it handles, even when the content leads to no action, and false
// for the rest.
bool VnUnlockSkillPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        Answer(hdr->msgId, param1);
        return true;
    case CHAR_UI_UNLOCK_SKILL_LIST:
        SkillList(reinterpret_cast<const CharUiSkillUnlockList*>(param1));
        return true;
    case ACCT_UI_SKILL_UNLOCKED:
        // The parameter points to the skill id; it is not the id itself.
        if (param1)
            Unlocked(*reinterpret_cast<const uint32_t*>(param1));
        return true;
    case ACCT_UI_FEATURE: {
        const FrameSizeF size = VnClientSize(m_frameId);
        // The free unlocks may have changed, and Layout is where the summary is shown or hidden,
        // so the page is laid out again at its current size.
        Layout(size.w, size.h);
        UpdateUnlock();
        return true;
    }
    case CHAR_UI_STAT_CHANGED:
        // Of the stats, only the unlock points affect whether the price can be paid.
        if (param1 == VN_UNLOCK_STAT_POINTS)
            UpdateUnlock();
        return true;
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

}  // namespace

unsigned VnUnlockSkillButtonProfession(unsigned button) {
    // An index past the table yields CHAR_PROFESSIONS, which SetHeader refuses: button 8 gives 10,
    // button 10 gives CHAR_PROFESSIONS.
    return button < sizeof(s_vnUnlockProfessions) / sizeof(s_vnUnlockProfessions[0]) ? s_vnUnlockProfessions[button]
                                                                                     : (unsigned)CHAR_PROFESSIONS;
}

uint32_t VnUnlockSkillRequest(uint32_t skill) {
    // The record is read only for an id inside the table; skill 0 or one past the end skips the
    // lookup and goes on under its own number.
    if (skill && skill < SKILLS) {
        const ConstSkill* record = ConstSkillGet(skill);
        // The related id is used only if it is itself a skill of the table, and the link is
        // followed once, not onwards from there.
        if ((record->flags & VN_LEARN_SKILL_FLAG_LINKED) && record->relatedSkill && record->relatedSkill < SKILLS)
            skill = record->relatedSkill;
    }
    // The mask keeps the id out of the bits a listing uses for its profession. A linked version
    // whose related skill is 0x45 gives 0x10000045.
    return VN_USKILL_REQUEST + (skill & 0xFFFF);
}

int VnUnlockSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnUnlockSkillPage>(hdr, param1, param2);
}
