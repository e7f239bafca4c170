// The skill trainer page of the merchant window.
//
// The offered skills come once, in the service record of 0xCC; the page
// lists them in the skill list control (offer flag 4, owned marks 3) and
// afterwards only re-marks skills the character gains.  The price of the
// next skill is the step table's entry at the skill points gained but not
// spent (stats 14 - 13, the difference taken unsigned as the server's
// counts stand) plus one skill point; Accept needs both.  One request at a
// time: Accept sends game message 66 with 0x0A000000 | skill and keeps the
// skill id until the character client reports that skill gained
// (0x10000051) or the service fails (0x100000B4 of kind 10).  The request
// counts as made only when the character client sent it (a controlled,
// living character), so a dead character leaves no request hanging.
//
// On a PvP map a skill with a linked version is listed as that version;
// the linked version's record (flag 0x400000) names the base skill, which
// is what is learned.  Skill ids come from the server: ids of no skill
// record (SKILLS and above) are logged and left out before any record is
// read, and so are profession numbers past the table in the list's
// header.
#include "qv/ui/game/vendor/vnlearnskill.h"

#include <string>

#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constchar.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/item/cli/itemname.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Builds a page of child controls, fills its list once and then reacts to clicks and client
// messages. Clicks enter through OnChildNotify and broadcasts through OnClassMessage; both end in
// a few short methods that share the pending skill id. Update derives the Accept state and the
// price afresh from the selection, stats, gold and that id, so whatever changes one of these has
// to be followed by a call to it. The free functions at the end hold the price and linked-skill
// rules the page relies on.
enum : unsigned {
    VNLEARN_BTN_STYLES = 0x220000,
    VNLEARN_TEXT_ACCEPT = 1039,
    VNLEARN_TEXT_CANCEL = 967,
    VNLEARN_TEXT_COST = 1047,
    VNLEARN_TEXT_HEADER_TWO = 58900,
    VNLEARN_TEXT_HEADER_ONE = 58901,
    VNLEARN_TEXT_LITERAL = 8,
    VNLEARN_TEXT_SKILL_POINTS = 2507,
    VNLEARN_TEXT_SEPARATOR = 9,
    VNLEARN_COST_COLOR = 0xFFF0F0F0,
    VNLEARN_LIST_FLAGS = (unsigned)-3,
    VNLEARN_LIST_PREF_TYPE = 3,
    VNLEARN_PVP_MAP_FLAG = 0x40000,
    VNLEARN_PVP_MAP_TYPE = 4,
    VNLEARN_SKILL_NONE_GAINED = 3,
};

// Either test is enough: the flag bit in the map's flags, or the map's third word equal to 4.
bool VnLearnIsPvpMap() {
    return (MissionCliGetCurrentMapFlags() & VNLEARN_PVP_MAP_FLAG) || MissionCliGetCurrentMapWord3() == VNLEARN_PVP_MAP_TYPE;
}

// The linked skill a record names, SKILLS when none (or none valid).
uint32_t VnLearnLinked(uint32_t skill) {
    // The record is read without a range check, so callers must pass an id below SKILLS. SKILLS
    // serves as the "none" result because no valid id can equal it; a related id of 0 or one past
    // the table both come back as SKILLS.
    const uint32_t linked = ConstSkillGet(skill)->relatedSkill;
    return linked && linked < SKILLS ? linked : (uint32_t)SKILLS;
}

// A skill id the server named: a skill record's, or logged and refused.
bool VnLearnValidSkill(uint32_t skill, const char* what) {
    // Id 0 is refused along with ids past the table. Callers test this before ConstSkillGet, which
    // would otherwise be asked for a record that does not exist.
    if (skill && skill < SKILLS)
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "VnLearnSkillProc: %s skill %u is no skill, ignored", what, skill);
    return false;
}

// Holds at most one outstanding request. Learn sets the pending id, and SkillGained or Failed
// clears it; while it is set, Update keeps Accept disabled.
class VnLearnSkillPage : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned Child(unsigned childId) const { return FrameGetChild(m_frameId, childId); }
    GmSkillListEntry Selection() const;
    void FillList(const VnServiceRecord* record);
    void SetHeader();
    void Update();
    void Learn();
    void SkillGained(uint32_t skill);
    void Failed(const VnTransactionFailed* failed);
    // Only notifies that the page wants to exit; it does not destroy the frame itself.
    void Close() { FrameNotify(m_frameId, VN_PAGE_NOTIFY_EXIT, 0, 0); }

    VnPageTransaction m_protocol;
    // Read once in OnCreate and then kept, so SkillGained looks a skill up under the same id
    // FillList listed it by.
    bool m_pvpMap = false;
    // The skill id as sent, 0 when no request is pending. For a linked entry this is the base
    // skill, not the id shown in the list.
    uint32_t m_transactionSkillId = 0;
};

// The entry starts as {0, 0} and the list control fills it through the pointer, so without a list
// the result reads as "nothing selected". Callers test skillId for 0.
GmSkillListEntry VnLearnSkillPage::Selection() const {
    GmSkillListEntry entry = {0, 0};
    if (unsigned list = Child(VN_LEARN_CHILD_LIST))
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&entry));
    return entry;
}

void VnLearnSkillPage::OnCreate(uintptr_t createParam) {
    const unsigned id = m_frameId;
    // The create parameter points to a pointer to the record, hence the double indirection.
    const VnServiceRecord* record =
        createParam ? *reinterpret_cast<const VnServiceRecord* const*>(createParam) : nullptr;
    // When the protocol does not begin, the page stays without its controls and registers for no
    // messages.
    if (!m_protocol.Begin(id, record, CHAR_TRANSACTION_LEARN_SKILL, VN_LEARN_CHILD_ERROR, 0))
        return;
    // Must come before FillList, which uses it to choose the id each skill is listed under.
    m_pvpMap = VnLearnIsPvpMap();
    if (unsigned accept = FrameCreate(id, VNLEARN_BTN_STYLES, VN_LEARN_CHILD_ACCEPT, UiCtlBtnProc, nullptr,
                                      L"BtnAccept"))
        CtlBtnSetCodedText(accept, TextEncodeId(VNLEARN_TEXT_ACCEPT));
    if (unsigned cancel = FrameCreate(id, VNLEARN_BTN_STYLES, VN_LEARN_CHILD_CANCEL, UiCtlBtnProc, nullptr,
                                      L"BtnCancel"))
        CtlBtnSetCodedText(cancel, TextEncodeId(VNLEARN_TEXT_CANCEL));
    if (unsigned list = FrameCreate(id, 0, VN_LEARN_CHILD_LIST, GmCtlSkillListProc, nullptr, L"ListStock")) {
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_FLAGS, VNLEARN_LIST_FLAGS, 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, VNLEARN_LIST_PREF_TYPE, 0);
    }
    if (unsigned cost = FrameCreate(id, 0, VN_LEARN_CHILD_COST, CtlTextMlProc, nullptr, L"TxtCost"))
        CtlTextMlSetFontColor(cost, VNLEARN_COST_COLOR);
    FrameApplyForm(id, L"VnLearnSkill");
    // The list has to exist by now, since FillList finds it by child id and adds nothing without
    // it. Update comes next to set the first price and Accept state.
    FillList(record);
    Update();
    SetHeader();
    // These broadcasts arrive in OnClassMessage; each one registered here needs its case there.
    FrameRegisterMessage(id, CHAR_UI_PROFESSION);
    FrameRegisterMessage(id, CHAR_UI_SKILL_COPY_ADD);
    FrameRegisterMessage(id, CHAR_UI_STAT_CHANGED);
    FrameRegisterMessage(id, ITEM_UI_GOLD);
}

void VnLearnSkillPage::FillList(const VnServiceRecord* record) {
    const unsigned list = Child(VN_LEARN_CHILD_LIST);
    const CharSkillOffer* offers = record->skills.offers;
    // A missing list or a null offer array makes the loop do nothing.
    for (uint32_t i = 0; list && offers && i < record->skills.count; ++i) {
        const uint32_t skill = offers[i].skillId;
        if (!VnLearnValidSkill(skill, "offered"))
            continue;
        uint32_t flags = offers[i].flag ? (uint32_t)VN_LEARN_ENTRY_OFFERED : 0;
        // Ownership is tested on the id the server offered, not on the shown one. A repeatable
        // skill is never marked here even when the character has it, so it can still be accepted.
        // An offered and owned skill ends up with 4 | 3 = 7.
        if (!(ConstSkillGet(skill)->flags & VN_LEARN_SKILL_FLAG_REPEATABLE) && CharCliGetSkillData(skill))
            flags |= VN_LEARN_ENTRY_OWNED;
        const GmSkillListEntry entry = {VnLearnShownSkill(skill, m_pvpMap), flags};
        FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
    }
}

void VnLearnSkillPage::SetHeader() {
    const unsigned list = Child(VN_LEARN_CHILD_LIST);
    const uint32_t agent = CharCliGetControlledAgent();
    const uint32_t primary = CharCliGetPrimaryProfession(agent);
    uint32_t secondary = CharCliGetSecondaryProfession(agent);
    if (!list || primary >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_NOTE, "VnLearnSkillProc: no primary profession (%u), no header", primary);
        return;
    }
    // An out-of-range secondary is treated as 0, which gives the caption with one profession
    // instead of reading a name past the table.
    if (secondary >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "VnLearnSkillProc: secondary profession %u is none", secondary);
        secondary = 0;
    }
    // Each name is copied into its own string, so the caption does not depend on how long the
    // pointer from TextEncodeId stays usable.
    const std::wstring first = TextEncodeId(ConstCharGetProfessionName(primary));
    const wchar_t* header;
    if (secondary) {
        const std::wstring second = TextEncodeId(ConstCharGetProfessionName(secondary));
        // The arguments are pairs of parameter code and value, closed by 0u; the second name takes
        // the code following the first one's.
        header = TextEncodeIdArgs(VNLEARN_TEXT_HEADER_TWO, (unsigned)TEXT_PARAM_CODED1, first.c_str(),
                                  (unsigned)TEXT_PARAM_CODED1 + 1, second.c_str(), 0u);
    } else {
        header = TextEncodeIdArgs(VNLEARN_TEXT_HEADER_ONE, (unsigned)TEXT_PARAM_CODED1, first.c_str(), 0u);
    }
    FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_SET_CAPTION, reinterpret_cast<uintptr_t>(header), 0);
}

void VnLearnSkillPage::Update() {
    const GmSkillListEntry selection = Selection();
    const uint32_t unspent = CharCliGetStat(VN_LEARN_STAT_SKILL_POINTS);
    const uint32_t cost = VnLearnSkillCost(unspent, CharCliGetStat(VN_LEARN_STAT_SKILL_POINTS_TOTAL));
    // Accept needs a selection, no pending request, an entry that is not owned, enough gold and at
    // least one unspent point. Bit 0 alone tells ownership: flags 4 (offered) pass, flags 7
    // (offered and owned) do not. Gold exactly equal to the cost is enough.
    const bool enable = selection.skillId && !m_transactionSkillId && !(selection.flags & 1) &&
                        VnGoldCarried() >= cost && unspent != 0;
    FrameEnable(Child(VN_LEARN_CHILD_ACCEPT), enable);
    if (unsigned text = Child(VN_LEARN_CHILD_COST)) {
        TextWordArray price;
        // The price is shown whether or not a skill is selected, since it depends on the stats and
        // not on the skill. The 1 is the skill point, and warn colours the part that is short.
        VnFormatSkillCost(&price, cost, 1, true);
        // An empty array is replaced by an empty literal, so the string is never built from the
        // pointer of an array without content.
        const std::wstring priceText(price.Count() ? price.Ptr() : L"");
        CtlTextMlSetCodedText(
            text, TextEncodeIdArgs(VNLEARN_TEXT_COST, (unsigned)TEXT_PARAM_CODED1, priceText.c_str(), 0u));
    }
}

void VnLearnSkillPage::Learn() {
    // Accept is disabled while a request is pending, so a click arriving here with one set breaks
    // the page's rule and is asserted rather than sent.
    if (m_transactionSkillId) {
        AssertFail("!m_transactionSkillId", __FILE__, __LINE__);
        return;
    }
    const GmSkillListEntry selection = Selection();
    if (!selection.skillId || selection.skillId >= SKILLS) {
        AssertFail("selection.skillId", __FILE__, __LINE__);
        return;
    }
    uint32_t skill = selection.skillId;
    // Turns a listed linked version back into the skill to learn. If skill 900 carries the flag
    // and names 100, then 100 is requested; without a valid link, 900 itself is sent.
    if (ConstSkillGet(skill)->flags & VN_LEARN_SKILL_FLAG_LINKED) {
        const uint32_t linked = VnLearnLinked(skill);
        if (linked != SKILLS)
            skill = linked;
    }
    // The id fills the low bits of the request, so skill 100 goes out as 0x0A000064. The pending
    // id is set only after a successful send; setting it earlier would leave Accept disabled with
    // no answer to come.
    if (!CharCliSendIfAlive(VN_LEARN_REQUEST | skill)) {
        LogMsg(LOG_SEVERITY_NOTE, "VnLearnSkillProc: no living character, skill %u not requested", skill);
        return;
    }
    m_transactionSkillId = skill;
    // Disabled directly, since only this state changes; the Update that follows the answer decides
    // it again.
    FrameEnable(Child(VN_LEARN_CHILD_ACCEPT), 0);
}

void VnLearnSkillPage::SkillGained(uint32_t skill) {
    // Id 3 is passed over here without a log entry, but still reaches the pending check below.
    if (skill != VNLEARN_SKILL_NONE_GAINED && VnLearnValidSkill(skill, "gained")) {
        const uint32_t shown = VnLearnShownSkill(skill, m_pvpMap);
        uint32_t copies = 0;
        const unsigned list = Child(VN_LEARN_CHILD_LIST);
        if (list)
            FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, shown, reinterpret_cast<uintptr_t>(&copies));
        // A count of 0 means the trainer does not list the skill, or there is no list; nothing is
        // added then, so a skill gained elsewhere never appears as an offer.
        if (copies) {
            // The entry is replaced to change its flags. The new one carries only the owned marks,
            // so the offered flag it may have had is dropped.
            FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_REMOVE, shown, 0);
            const GmSkillListEntry entry = {shown, VN_LEARN_ENTRY_OWNED};
            FrameSendMessage(list, GM_CTL_SKILL_LIST_MSG_ADD, reinterpret_cast<uintptr_t>(&entry), 0);
        }
    }
    // Compared with the id as received, since the pending id is the base skill too. It stands
    // outside the list handling, so the request ends even when no entry was re-marked. The test
    // for 0 matters because the idle pending id is also 0, and a message with skill 0 would
    // otherwise count as success.
    if (skill && skill == m_transactionSkillId) {
        m_transactionSkillId = 0;
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(VN_LEARN_SOUND_DONE, path);
        UiPlaySound(path, false);
        Update();
    }
}

void VnLearnSkillPage::Failed(const VnTransactionFailed* failed) {
    // Failures of other services are left alone, so they neither end this request nor show an
    // error on this page.
    if (!failed || failed->kind != CHAR_TRANSACTION_LEARN_SKILL)
        return;
    if (m_transactionSkillId) {
        // Cleared before Update, which would otherwise still see a pending request and keep Accept
        // disabled.
        m_transactionSkillId = 0;
        Update();
    }
    m_protocol.ShowError(VnTransactionErrorTextId(failed->kind, failed->code));
}

void VnLearnSkillPage::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case VN_LEARN_CHILD_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Learn();
        break;
    case VN_LEARN_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Close();
        break;
    case VN_LEARN_CHILD_LIST:
        if (n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION)
            Update();
        break;
    default:
        break;
    }
}

// Returns true for messages the page has dealt with, including those it deliberately does nothing
// for, and false for the rest.
bool VnLearnSkillPage::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case VN_MSG_TRANSACTION_FAILED:
        Failed(reinterpret_cast<const VnTransactionFailed*>(param1));
        return true;
    // Does not end the request; the pending id waits for the skill-gained message.
    case VN_MSG_TRANSACTION_DONE:
        return true;
    case CHAR_UI_SKILL_COPY_ADD:
        if (param1)
            SkillGained(reinterpret_cast<const CharUiSkillCopy*>(param1)->skill);
        return true;
    case CHAR_UI_STAT_CHANGED:
        if (param1 == VN_LEARN_STAT_SKILL_POINTS)
            Update();
        return true;
    case ITEM_UI_GOLD:
        Update();
        return true;
    case CHAR_UI_PROFESSION:
        // Only the controlled character's change counts. The caption is set once at creation, so a
        // page left open would go on naming the old professions.
        if (param1 && reinterpret_cast<const CharUiProfession*>(param1)->agent == CharCliGetControlledAgent())
            Close();
        return true;
    case VN_PAGE_MSG_SWITCHED:
        return true;
    default:
        return false;
    }
}

// The literal mark-up around a part the character cannot pay.
void VnAppendLiteral(TextWordArray* buffer, const wchar_t* literal) {
    TextAppendIdArgsToBuffer(buffer, VNLEARN_TEXT_LITERAL, (unsigned)TEXT_PARAM_STR1, literal, 0u);
}

}  // namespace

// The result covers both parts and does not depend on warn, which only controls the mark-up. With
// 0 skill points, that part and its separator are left out and only the gold decides; the gold
// part is appended in every case.
bool VnFormatSkillCost(TextWordArray* buffer, uint32_t gold, uint32_t skillPoints, bool warn) {
    bool pays = true;
    if (skillPoints) {
        const bool shortPoints = CharCliGetStat(VN_LEARN_STAT_SKILL_POINTS) < skillPoints;
        if (shortPoints && warn)
            VnAppendLiteral(buffer, L"<c=@Warning>");
        TextAppendIdArgsToBuffer(buffer, VNLEARN_TEXT_SKILL_POINTS, (unsigned)TEXT_PARAM_NUM1, skillPoints, 0u);
        // Uses the same condition as the opening mark-up, so the two always come in pairs.
        if (shortPoints && warn)
            VnAppendLiteral(buffer, L"</c>");
        TextAppendIdToBuffer(buffer, VNLEARN_TEXT_SEPARATOR);
        pays = !shortPoints;
    }
    const bool shortGold = VnGoldCarried() < gold;
    if (shortGold && warn)
        VnAppendLiteral(buffer, L"<c=@Warning>");
    TextAppendCodedToBuffer(buffer, ItemCliFormatGold(gold, 1));
    if (shortGold && warn)
        VnAppendLiteral(buffer, L"</c>");
    return pays && !shortGold;
}

uint32_t VnLearnSkillCost(uint32_t unspent, uint32_t gained) {
    // Indexes by points already spent: with 10 gained and 2 unspent, the price is the entry at 8.
    // Gaining a point without spending it raises both counts and leaves the price as it was.
    return CharDataGetLevelValue(gained - unspent);
}

uint32_t VnLearnShownSkill(uint32_t skill, bool pvpMap) {
    // Off PvP maps, and for ids without a record, the id comes back unchanged, so the record below
    // is read only for valid ids.
    if (!pvpMap || !skill || skill >= SKILLS)
        return skill;
    const ConstSkill* record = ConstSkillGet(skill);
    const uint32_t linked = VnLearnLinked(skill);
    // On a PvP map, skill 100 naming 900 is listed as 900. Passing 900, whose record carries the
    // flag and names 100, returns 900 again, so applying the function twice does not flip back to
    // the base skill.
    return linked != SKILLS && !(record->flags & VN_LEARN_SKILL_FLAG_LINKED) ? linked : skill;
}

int VnLearnSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<VnLearnSkillPage>(hdr, param1, param2);
}
