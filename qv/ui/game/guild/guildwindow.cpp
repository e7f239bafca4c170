// The guild window.
//
// The window holds one child, rebuilt from scratch whenever the player's
// guild or the guild data change (UI messages 0x100000C9, 0x100000CA and
// 0x100000CC of the guild client): nothing until the guild data are
// complete, then the navigation frame for a member of a guild or the frame
// without a guild.  The window also owns the guild transaction manager for
// its life and completes the transactions when the guild client reports
// their results (0x100000DD).
//
// The navigation frame shows the guild's name and tag, the status line,
// the hall travel button and the four pages; the page chosen last is kept
// in the guild window context and chosen again when the frame is built.
// The travel button leaves the guild hall while the player is in one
// (map type 4) and the own guild's flag bit 2 is clear, else travels to
// the own guild's hall; it shows only when the map allows hall travel and
// the guild has a hall (status 40 and above).
//
// The frame without a guild lists the guest invitations and, for a player
// without a guild, the creation texts and the membership invitations; the
// same procedure builds the navigation frame's invitations page.
#include "qv/ui/game/guild/guildwindow.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/guild/guildalliance.h"
#include "qv/ui/game/guild/guildcontext.h"
#include "qv/ui/game/guild/guildhistory.h"
#include "qv/ui/game/guild/guildinvitationlist.h"
#include "qv/ui/game/guild/guildroster.h"
#include "qv/ui/game/guild/guildtransaction.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"

namespace {

enum : unsigned {
    GUILD_CONTENT_STYLES = FRAME_STYLE_FILL_PARENT,
    GUILD_NAV_GUILD_STYLES = 0x84000,
    GUILD_NAV_TRAVEL_STYLES = 0x20000,
    GUILD_NAV_TRAVEL_LAYER = 1,
    GUILD_CREATE_TITLE_STYLES = 0x80000,
    GUILD_CREATE_TITLE_TEXT_STYLE = 8,
    GUILD_FACTION_NONE = 4,
    // The window's size the first time (no placement stored yet): the
    // navigation form's default size with room for the title bar.
    GUILD_WINDOW_DEFAULT_WIDTH = 420,
    GUILD_WINDOW_DEFAULT_HEIGHT = 410,
};

constexpr uint32_t GUILD_CREATE_TITLE_COLOR = 0xFFFFEAB8;

const wchar_t GUILD_FORM_NAV[] = L"GuildNav";
const wchar_t GUILD_FORM_GUILDED[] = L"GuildInviteIncoming-Guilded";
const wchar_t GUILD_FORM_UNGUILDED[] = L"GuildInviteIncoming-Unguilded";

const unsigned s_guildWindowMessages[] = {GUILD_WIN_MSG_OWN_SET, GUILD_WIN_MSG_CLEARED, GUILD_WIN_MSG_COMPLETE,
                                          GUILD_WIN_MSG_TRANSACTION};

const unsigned s_guildNavMessages[] = {
    GUILD_WIN_MSG_ALLIANCE_GUILD, GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED, GUILD_WIN_MSG_ALLIANCE_ADDED,
    GUILD_WIN_MSG_ALLIANCE_REMOVED, GUILD_WIN_MSG_VALUE_A, GUILD_WIN_MSG_FACTION,
    GUILD_WIN_MSG_STATUS, GUILD_WIN_MSG_VALUE_B, GUILD_WIN_MSG_VALUE_C,
    GUILD_WIN_MSG_REFRESHED,
};

struct GuildNavPage {
    unsigned title;
    FRAMEPROC proc;
};
const GuildNavPage s_guildNavPages[GUILD_PAGES] = {
    {GUILD_STR_PAGE_ROSTER, GuildRosterProc},
    {GUILD_STR_PAGE_STATUS, GuildStatusProc},
    {GUILD_STR_PAGE_INVITATIONS, GuildIncomingProc},
    {GUILD_STR_PAGE_ALLIANCE, GuildAllianceProc},
};

// ---- the window ----

class CGuildWindow : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnDestroy() override;
    void OnSizeQuery(uintptr_t query) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Rebuild();
};

void CGuildWindow::OnCreate(uintptr_t) {
    GuildTransactionMgrCreate();
    for (unsigned msg : s_guildWindowMessages)
        FrameRegisterMessage(m_frameId, msg);
    Rebuild();
}

void CGuildWindow::OnDestroy() {
    GuildTransactionMgrDestroy();
}

void CGuildWindow::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (query && query->result)
        *query->result = {(float)GUILD_WINDOW_DEFAULT_WIDTH, (float)GUILD_WINDOW_DEFAULT_HEIGHT};
}

void CGuildWindow::Rebuild() {
    if (const unsigned content = FrameGetChild(m_frameId, GUILD_WINDOW_CHILD_CONTENT))
        FrameDestroy(content);
    if (!GuildCliGetContextValue())
        return;
    const FRAMEPROC proc = GuildCliGetOwnGuildIndex() ? GuildNavProc : GuildIncomingProc;
    FrameCreate(m_frameId, GUILD_CONTENT_STYLES, GUILD_WINDOW_CHILD_CONTENT, proc, nullptr, nullptr);
}

bool CGuildWindow::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case GUILD_WIN_MSG_OWN_SET:
    case GUILD_WIN_MSG_CLEARED:
    case GUILD_WIN_MSG_COMPLETE:
        Rebuild();
        return true;
    case GUILD_WIN_MSG_TRANSACTION:
        if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1))
            GuildTransactionComplete(words[0], words[1]);
        return false;
    default:
        return false;
    }
}

// ---- the navigation frame ----

}  // namespace

uint32_t GuildWindowMapKind() {
    if (MissionCliIsObserver()) {
        const uint32_t previous = MissionCliGetPrevMissionId();
        if (previous < MISSIONS)
            return ConstMissionGet(previous)->world;
    }
    return MissionCliGetCurrentMapWord1();
}

bool GuildWindowLeavesHall() {
    return MissionCliGetCurrentMapWord3() == GUILD_HALL_MAP_TYPE && !GuildCliIsGuildFlag2(0);
}

namespace {

class CGuildNav : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ShowTravel(uint32_t status);
    void SetGuildText();
    void DrawStatus();
};

void CGuildNav::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    FrameCreate(id, GUILD_NAV_GUILD_STYLES, GUILD_NAV_CHILD_GUILD, CtlTextProc, nullptr, L"TxtGuild");
    if (unsigned travel = FrameCreate(id, GUILD_NAV_TRAVEL_STYLES, GUILD_NAV_CHILD_TRAVEL, UiCtlBtnProc, nullptr,
                                      L"BtnTravel")) {
        FrameSetLayer(travel, GUILD_NAV_TRAVEL_LAYER);
        CtlBtnSetCodedText(travel, TextEncodeId(GuildWindowLeavesHall() ? GUILD_STR_LEAVE_HALL : GUILD_STR_TRAVEL_HALL));
    }
    if (unsigned status = FrameCreate(id, 0, GUILD_NAV_CHILD_STATUS, CtlTextMlProc, nullptr, L"TxtStatus"))
        FrameSetMouseFlags(status, 0, ~0u);
    if (unsigned pages = FrameCreate(id, 0, GUILD_NAV_CHILD_PAGES, UiCtlPageProc, nullptr, L"Pages")) {
        for (unsigned page = 0; page < GUILD_PAGES; ++page) {
            CtlPageItem item = {TextEncodeId(s_guildNavPages[page].title), 0, (int)page, s_guildNavPages[page].proc,
                                nullptr};
            CtlPageAdd(pages, &item);
        }
        const GuildContext* context = GuildContextGet();
        const unsigned last = context && context->lastPage < GUILD_PAGES ? context->lastPage : GUILD_PAGE_ROSTER;
        FrameSendMessage(pages, CTL_PAGE_MSG_SELECT, last, 0);
    }
    for (unsigned msg : s_guildNavMessages)
        FrameRegisterMessage(id, msg);
    FrameApplyForm(id, GUILD_FORM_NAV);
    ShowTravel(GuildCliGetGuildStatus(0));
    SetGuildText();
    DrawStatus();
}

void CGuildNav::ShowTravel(uint32_t status) {
    const bool shown = GuildWindowMapKind() != GUILD_MAP_KIND_NO_HALL_TRAVEL && status >= GUILD_STATUS_HALL;
    FrameShow(Child(GUILD_NAV_CHILD_TRAVEL), shown);
}

void CGuildNav::SetGuildText() {
    const wchar_t* name = GuildCliGetGuildName(0);
    const wchar_t* tag = GuildCliGetTag(0);
    CtlTextSetCodedText(Child(GUILD_NAV_CHILD_GUILD),
                        TextEncodeIdArgs(GUILD_STR_GUILD_NAME, (unsigned)TEXT_PARAM_STR1, name ? name : L"",
                                         (unsigned)(TEXT_PARAM_STR1 + 1), tag ? tag : L"", 0u));
}

void CGuildNav::DrawStatus() {
    uint32_t faction = GUILD_FACTION_NONE, points = 0;
    GuildCliGetAllianceFaction(&faction, &points);
    const uint32_t valueB = GuildCliGetGuildValueB(0);
    const wchar_t* valueBText = valueB ? TextEncodeIdArgs(GUILD_STR_NUMBER, (unsigned)TEXT_PARAM_NUM1, valueB, 0u)
                                       : TextEncodeId(GUILD_STR_NONE);
    const wchar_t* factionText = faction == GUILD_FACTION_NONE ? TextEncodeId(GUILD_STR_NONE)
                                                               : TextEncodeId(ConstCharGetFactionName(faction));
    const wchar_t* kindText = TextEncodeId(UiGetConnectionKindText((int)GuildCliGetGuildValueD(0)));
    CtlTextMlSetCodedText(
        Child(GUILD_NAV_CHILD_STATUS),
        TextEncodeIdArgs(GUILD_STR_STATUS_LINE, (unsigned)TEXT_PARAM_NUM1, GuildCliGetGuildValueC(0),
                         (unsigned)(TEXT_PARAM_NUM1 + 1), points, (unsigned)(TEXT_PARAM_NUM1 + 2),
                         GuildCliGetGuildValueA(0), (unsigned)TEXT_PARAM_CODED1, kindText,
                         (unsigned)(TEXT_PARAM_CODED1 + 1), valueBText, (unsigned)(TEXT_PARAM_CODED1 + 2),
                         factionText, 0u));
}

void CGuildNav::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    if (n->childId == GUILD_NAV_CHILD_PAGES && n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
        if (n->param1 < GUILD_PAGES)
            if (GuildContext* context = GuildContextGet())
                context->lastPage = (uint32_t)n->param1;
        return;
    }
    if (n->childId == GUILD_NAV_CHILD_TRAVEL && n->notifyId == FRAME_NOTIFY_EX) {
        if (GuildWindowLeavesHall())
            FrameBroadcastMessage(GUILD_WIN_MSG_LEAVE_HALL, 0, 0);
        else
            FrameBroadcastMessage(GUILD_WIN_MSG_TRAVEL_HALL, reinterpret_cast<uintptr_t>(GuildCliGetContextRecord()),
                                  0);
        // Until the frame is rebuilt: one journey per press.
        FrameEnable(Child(GUILD_NAV_CHILD_TRAVEL), false);
    }
}

bool CGuildNav::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    switch (hdr->msgId) {
    case GUILD_WIN_MSG_ALLIANCE_ADDED:
    case GUILD_WIN_MSG_ALLIANCE_REMOVED:
    case GUILD_WIN_MSG_ALLIANCE_GUILD:
    case GUILD_WIN_MSG_ALLIANCE_GUILD_ADDED:
    case GUILD_WIN_MSG_VALUE_A:
    case GUILD_WIN_MSG_FACTION:
    case GUILD_WIN_MSG_VALUE_B:
    case GUILD_WIN_MSG_VALUE_C:
        DrawStatus();
        return true;
    case GUILD_WIN_MSG_STATUS: {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
        if (words && words[0] && words[0] == GuildCliGetOwnGuildIndex())
            ShowTravel(words[1]);
        return true;
    }
    case GUILD_WIN_MSG_REFRESHED:
        ShowTravel(GuildCliGetGuildStatus(0));
        SetGuildText();
        DrawStatus();
        return true;
    default:
        return false;
    }
}

}  // namespace

int GmGuildProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildWindow>(hdr, param1, param2);
}

int GuildNavProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CGuildNav>(hdr, param1, param2);
}

// ---- the frame without a guild ----

int GuildIncomingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId != FRAME_MSG_CREATE)
        return FrameDefProc(hdr, param1, param2);
    const int result = FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    FrameCreate(id, 0, GUILD_INCOMING_CHILD_INVITE_GUEST, GuildInvitationListProc,
                reinterpret_cast<void*>((uintptr_t)GUILD_INVITE_TYPE_GUEST), L"InviteGuest");
    if (GuildCliGetOwnGuildIndex()) {
        FrameApplyForm(id, GUILD_FORM_GUILDED);
        return result;
    }
    if (unsigned title = FrameCreate(id, GUILD_CREATE_TITLE_STYLES, GUILD_INCOMING_CHILD_CREATE_TITLE, CtlTextProc,
                                     const_cast<wchar_t*>(TextEncodeId(GUILD_STR_CREATE_TITLE)), L"TxtCreateTitle")) {
        FrameSetTextStyle(title, GUILD_CREATE_TITLE_TEXT_STYLE);
        CtlTextSetColor(title, GUILD_CREATE_TITLE_COLOR);
    }
    FrameCreate(id, 0, GUILD_INCOMING_CHILD_CREATE, CtlTextProc, const_cast<wchar_t*>(TextEncodeId(GUILD_STR_CREATE)),
                L"TxtCreate");
    FrameCreate(id, 0, GUILD_INCOMING_CHILD_INVITE_MEMBER, GuildInvitationListProc,
                reinterpret_cast<void*>((uintptr_t)GUILD_INVITE_TYPE_MEMBER), L"InviteMember");
    FrameApplyForm(id, GUILD_FORM_UNGUILDED);
    return result;
}
