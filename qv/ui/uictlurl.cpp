// URL labels and web links.
#include "qv/ui/uictlurl.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uitip.h"

#define arrsize(a) (sizeof(a) / sizeof((a)[0]))

namespace {

// ---- URL label ----

struct UrlInfo {
    unsigned urlId;
    unsigned labelTextId;
};

// The index of a row is what callers pass and what a label stores, so reordering or inserting rows
// changes which page existing labels open.
const UrlInfo s_urlInfo[] = {
    /*  0 */ {26, 40153},  // account creation pages of the regions
    /*  1 */ {27, 13},
    /*  2 */ {28, 14},
    /*  3 */ {29, 16},     // online store
    /*  4 */ {30, 15},
    /*  5 */ {31, 40153},  // account editing pages of the regions
    /*  6 */ {32, 13},
    /*  7 */ {33, 89069},  // external account management
    /*  8 */ {34, 16},
    /*  9 */ {35, 15},
    /* 10 */ {36, 15},     // account password page
    /* 11 */ {4, 12},      // the game's home page
    /* 12 */ {8, 31412},   // network news of the help centre
    /* 13 */ {17, 59044},  // help centre
    /* 14 */ {40, 87515},  // news pages
    /* 15 */ {41, 87516},
    /* 16 */ {42, 87517},
    /* 17 */ {43, 87518},
    /* 18 */ {44, 87519},
    /* 19 */ {45, 87520},
    /* 20 */ {46, 87521},
    /* 21 */ {47, 87522},
    /* 22 */ {48, 87523},  // online store
    /* 23 */ {49, 87524},
    /* 24 */ {50, 87524},
    /* 25 */ {51, 87523},
};
// This catches a missing or extra row at compile time, but not two rows that were swapped.
static_assert(arrsize(s_urlInfo) == UI_URL_LABELS, "one row per URL label");

// Rows 0 to 25 pass. The value is unsigned, so a negative number cast to it becomes huge and fails
// the same test.
bool RowValid(uintptr_t row) {
    if (row < arrsize(s_urlInfo))
        return true;
    AssertFail("url < arrsize(s_urlInfo)", __FILE__, __LINE__);
    return false;
}

// ---- web link ----

struct WebLink {
    // State of one web link, allocated on FRAME_MSG_CREATE and deleted on FRAME_MSG_DESTROY. The
    // meaning of value follows linkType, so the two must change together, which SetLink takes care
    // of.
    unsigned frameId;
    // True from creation on; Open refuses to work without it and UI_CTL_WEBLINK_MSG_GET_AVAILABLE
    // reports it.
    bool pageIsAvailable;
    unsigned linkType;
    TArray<wchar_t> guildName;   // terminated while the link is a guild's
    unsigned value;              // URL id, challenge, mission, skill or profession id
    // Read just for mission links, where it decides the kind of wiki page.
    unsigned missionMap;
};

// Null when the frame has no storage word, and again once destruction has cleared it.
WebLink* State(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<WebLink*>(*hdr->param) : nullptr;
}

// The child is looked up at each use instead of being remembered, so callers must be ready for 0
// when there is no button.
unsigned Button(const WebLink* link) {
    return FrameGetChild(link->frameId, UI_CTL_WEBLINK_CHILD_BUTTON);
}

// The wiki address of a page name; a name too long for the address is
// logged and gives none.
bool WikiUrl(const char* pageName, char* url, unsigned chars) {
    return UrlBuildFromTable(UI_URL_WIKI, pageName, chars, url);
}

// The steps depend on their order: blanks become underscores first, then the name is turned into
// UTF-8, and the escape works on those bytes. The name "Red Fox" therefore reaches the escape as
// "Red_Fox" and not with a blank in it.
bool GuildPageName(const WebLink* link, char* page, unsigned chars) {
    // An array with no elements has no terminator to find, so an empty literal stands in for it.
    const wchar_t* name = link->guildName.Count() ? link->guildName.Ptr() : L"";
    TArray<wchar_t> blanks;
    // The work is done on a separate array, which leaves the link's own name with its blanks. The
    // extra element is the terminator.
    blanks.Set(name, StrLen(name) + 1);
    for (wchar_t& ch : blanks)
        if (ch == L' ')
            ch = L'_';
    TArray<char> utf8;
    // Both buffers are sized by asking for the length first, so a long name is not cut before the
    // final check against chars.
    utf8.SetCount(StrUtf8Bytes(blanks.Ptr()));
    StrWideToUtf8(utf8.Ptr(), blanks.Ptr(), utf8.Count());
    TArray<char> escaped;
    escaped.SetCount(UrlEscapedSize(utf8.Ptr()));
    UrlEscape(escaped.Ptr(), utf8.Ptr(), escaped.Count());
    int written = StrPrintfA(page, chars, "Guild:%s", escaped.Ptr());
    // A cut name would lead to another guild's page, so the length is checked as well as the
    // return value. The 6 is the length of "Guild:"; an escaped name of 10 characters must give a
    // page name of 16.
    if (written < 0 || (unsigned)written >= chars || StrLenA(page) != 6 + StrLenA(escaped.Ptr())) {
        LogMsg(2, "UiWebLink: the page name of guild '%S' is too long", name);
        page[0] = 0;
        return false;
    }
    return true;
}

// Builds the address of the link into url (UI_URL_CHARS bytes).
bool BuildUrl(const WebLink* link, char* url, unsigned chars) {
    if (!url || !chars) {
        AssertFail("urlText", __FILE__, __LINE__);
        return false;
    }
    // Emptied before anything can fail, so the early returns below leave an empty string and the
    // last line can use url[0] as the test of success.
    url[0] = 0;
    if (link->linkType == LINK_TYPES) {
        AssertFail("LINK_TYPES != m_linkType", __FILE__, __LINE__);
        return false;
    }
    char page[UI_URL_CHARS];
    page[0] = 0;
    switch (link->linkType) {
    case UI_WEBLINK_TYPE_URL:
        // This address comes complete from the URL table; page stays empty, so the wiki step after
        // the switch is skipped.
        UrlGet(link->value, chars, url);
        break;
    case UI_WEBLINK_TYPE_CHALLENGE:
        StrPrintfA(page, arrsize(page), "Game_link:Quest_%u", link->value);
        break;
    case UI_WEBLINK_TYPE_GUILD:
        if (!GuildPageName(link, page, arrsize(page)))
            return false;
        break;
    case UI_WEBLINK_TYPE_MISSION: {
        // Only MISSION_MAP_GAME looks at the mission's type. Mission 55 there with type 2 gives
        // "Game_link:Explorable_55", with another type "Game_link:Mission_55", and on the outpost
        // map "Game_link:Outpost_55". SetLink has already checked the id against MISSIONS before
        // it is looked up.
        const char* kind = "Outpost";
        if (link->missionMap == MISSION_MAP_GAME)
            kind = ConstMissionGet(link->value)->type == 2 ? "Explorable" : "Mission";
        StrPrintfA(page, arrsize(page), "Game_link:%s_%u", kind, link->value);
        break;
    }
    case UI_WEBLINK_TYPE_SKILL:
        StrPrintfA(page, arrsize(page), "Game_link:Skill_%u", link->value);
        break;
    case UI_WEBLINK_TYPE_PROFESSION:
        StrPrintfA(page, arrsize(page), "Game_link:Skills_for_profession_%u", link->value);
        break;
    default:
        AssertFail("No valid case for switch variable 'm_linkType'", __FILE__, __LINE__);
        return false;
    }
    // The wiki types meet here with a filled page name. Success is judged by what ended up in url,
    // not by the result of WikiUrl.
    if (page[0])
        WikiUrl(page, url, chars);
    return url[0] != 0;
}

// Rebuilds the tip from the link's present state. It has to run after each change of the link, or
// the tip would show an address that a click no longer opens.
void SetTip(const WebLink* link) {
    const unsigned button = Button(link);
    if (!button)
        return;
    char url[UI_URL_CHARS];
    // A link without an address loses its tip, so the address of the previous link does not
    // linger.
    if (!BuildUrl(link, url, arrsize(url))) {
        FrameClearTip(button);
        return;
    }
    char shown[UI_URL_CHARS];
    UiWebLinkTipAddress(url, shown, arrsize(shown));
    wchar_t wide[UI_URL_CHARS];
    // The same element count is enough for the wide text, because UTF-8 never uses fewer bytes
    // than the wide form has units.
    StrUtf8ToWide(wide, shown, arrsize(wide));
    const wchar_t* coded = TextEncodeIdArgs(UI_URL_TEXT_LINK_TIP, TEXT_PARAM_STR1, wide, 0);
    if (!coded)
        return;
    // The size is in bytes and includes the terminator: a coded text of 10 characters passes 22
    // bytes with a two-byte wchar_t.
    FrameSetTip(button, UI_TIP_STYLE_WIDE, UiTipTextProc, coded, (StrLen(coded) + 1) * sizeof(wchar_t));
}

// Starts a link of a type: a new type forgets the previous value and name.
void SetType(WebLink* link, unsigned type) {
    // Callers store the new value or name after this call; the other way round, a change of type
    // would wipe what was just set. With an unchanged type nothing is cleared and the caller
    // simply overwrites.
    if (link->linkType != type) {
        link->value = 0;
        link->missionMap = 0;
        link->guildName.Clear();
    }
    link->linkType = type;
}

// The test runs at full pointer width, before callers narrow the value to unsigned. On a 64-bit
// build 0x100000005 is refused here instead of turning into id 5. The text identifies the failed
// check, since the file and line are those of this helper.
bool IdBelow(uintptr_t value, unsigned limit, const char* text) {
    if (value < limit)
        return true;
    AssertFail(text, __FILE__, __LINE__);
    return false;
}

// Messages 70 to 75; true when the link changed.
bool SetLink(WebLink* link, unsigned msgId, uintptr_t param1) {
    // Each case checks its input before it calls SetType, so a refused message leaves the link as
    // it was and the caller need not rebuild the tip.
    switch (msgId) {
    case UI_CTL_WEBLINK_MSG_SET_URL:
        if (param1 == URL_ID_NONE) {
            AssertFail("urlId != URL_ID_NONE", __FILE__, __LINE__);
            return false;
        }
        if (!IdBelow(param1, URL_IDS, "urlId < URL_IDS"))
            return false;
        SetType(link, UI_WEBLINK_TYPE_URL);
        link->value = (unsigned)param1;
        return true;
    case UI_CTL_WEBLINK_MSG_SET_CHALLENGE:
        if (!IdBelow(param1, CHALLENGES, "challengeId < CHALLENGES"))
            return false;
        SetType(link, UI_WEBLINK_TYPE_CHALLENGE);
        link->value = (unsigned)param1;
        return true;
    case UI_CTL_WEBLINK_MSG_SET_GUILD: {
        const wchar_t* name = reinterpret_cast<const wchar_t*>(param1);
        if (!name) {
            AssertFail("guildName", __FILE__, __LINE__);
            return false;
        }
        // Guild names come from the server: an empty one links nowhere.
        if (!name[0]) {
            LogMsg(2, "UiWebLink: empty guild name ignored");
            return false;
        }
        SetType(link, UI_WEBLINK_TYPE_GUILD);
        // The terminator is stored too, because GuildPageName measures the name with StrLen.
        link->guildName.Set(name, StrLen(name) + 1);
        return true;
    }
    case UI_CTL_WEBLINK_MSG_SET_MISSION: {
        const UiWebLinkMission* msg = reinterpret_cast<const UiWebLinkMission*>(param1);
        if (!msg) {
            AssertFail("msg", __FILE__, __LINE__);
            return false;
        }
        // Both ids are tested before the link is touched. The second test is not reached when the
        // first fails, so one bad message raises one assertion.
        if (!IdBelow(msg->missionId, MISSIONS, "msg.missionId < MISSIONS") ||
            !IdBelow(msg->missionMap, MISSION_MAPS, "msg.missionMap < MISSION_MAPS"))
            return false;
        SetType(link, UI_WEBLINK_TYPE_MISSION);
        link->value = msg->missionId;
        link->missionMap = msg->missionMap;
        return true;
    }
    case UI_CTL_WEBLINK_MSG_SET_SKILL:
        if (!IdBelow(param1, SKILLS, "skillId < SKILLS"))
            return false;
        SetType(link, UI_WEBLINK_TYPE_SKILL);
        link->value = (unsigned)param1;
        return true;
    case UI_CTL_WEBLINK_MSG_SET_PROFESSION:
        if (!IdBelow(param1, CHAR_PROFESSIONS, "professionId < CHAR_PROFESSIONS"))
            return false;
        SetType(link, UI_WEBLINK_TYPE_PROFESSION);
        link->value = (unsigned)param1;
        return true;
    default:
        return false;
    }
}

// The address is built anew at the click from the current state, so there is no stored copy that
// could fall behind the link.
void Open(const WebLink* link) {
    if (!link->pageIsAvailable) {
        AssertFail("m_pageIsAvailable", __FILE__, __LINE__);
        return;
    }
    char url[UI_URL_CHARS];
    if (!BuildUrl(link, url, arrsize(url))) {
        // Having no address is logged, not asserted, because a guild name that is too long can
        // cause it. The click then does nothing.
        LogMsg(2, "UiWebLink: link of type %u has no address", link->linkType);
        return;
    }
    UiOpenUrlText(url);
}

}  // namespace

// The label keeps its row number in the frame's storage word itself, cast to a pointer. That word
// must never be dereferenced or deleted, unlike the one of the web link.
int UiCtlUrlProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = CtlTextBtnProc;
            // Here the create parameter is the row itself, while FRAME_MSG_CREATE below receives a
            // pointer to it.
            uintptr_t row = (uintptr_t)query->createParam;
            query->baseCreateParam =
                RowValid(row) ? const_cast<wchar_t*>(TextEncodeId(s_urlInfo[row].labelTextId)) : nullptr;
        }
        return 0;
    case FRAME_MSG_CREATE: {
        // With no parameter the row becomes 26, one past the last, so a later click fails in
        // RowValid instead of opening row 0.
        uintptr_t row = param1 ? *reinterpret_cast<const uintptr_t*>(param1) : arrsize(s_urlInfo);
        if (hdr->param)
            *hdr->param = (void*)row;
        break;
    }
    case FRAME_MSG_NOTIFY_SELF: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED && hdr->param) {
            uintptr_t row = (uintptr_t)*hdr->param;
            // FRAME_MSG_CREATE stores the row unchecked, so it has to be tested before it indexes
            // the table.
            if (RowValid(row))
                UiOpenUrl(s_urlInfo[row].urlId);
        }
        break;
    }
    case UI_CTL_URL_MSG_SET_ROW:
        // Stored row and visible label change together or not at all; otherwise the label would
        // name one page and open another.
        if (RowValid(param1) && hdr->param) {
            *hdr->param = (void*)param1;
            CtlTextBtnSetCodedText(hdr->frameId, TextEncodeId(s_urlInfo[param1].labelTextId));
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Messages pass two switches: the first makes or frees the state, the second handles what needs
// it. Creation and destruction also run on to FrameDefProc at the end.
int UiCtlWebLinkProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            break;
        WebLink* link = new WebLink;
        link->frameId = id;
        link->pageIsAvailable = true;
        link->linkType = UI_WEBLINK_TYPE_URL;
        link->value = 4;        // the game's home page
        link->missionMap = 0;
        *hdr->param = link;
        // The link is already in its slot at this point, so a message raised while the child is
        // being made finds it. SetTip has to come later, as it needs the button to exist.
        FrameCreate(id, 0x300, UI_CTL_WEBLINK_CHILD_BUTTON, CtlTextBtnProc,
                    const_cast<wchar_t*>(TextEncodeId(UI_URL_TEXT_LINK_LABEL)), L"Link");
        SetTip(link);
        FrameRegisterMessage(id, FRAME_MSG_LANGUAGE);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (WebLink* link = State(hdr)) {
            delete link;
            *hdr->param = nullptr;
        }
        break;
    default:
        break;
    }

    // Read afresh here, since the switch above may just have stored the link or cleared the slot.
    // After destruction this gives null and the second switch is skipped.
    WebLink* link = State(hdr);
    if (!link)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Notifications of other children go on to FrameDefProc. Those of the button end here,
        // including ids that are not acted on.
        if (!n || n->childId != UI_CTL_WEBLINK_CHILD_BUTTON)
            break;
        if (n->notifyId == CTL_TEXTBTN_NOTIFY_CLICKED)
            Open(link);
        else if (n->notifyId == CTL_TEXTBTN_NOTIFY_DECODED)
            FrameNotify(id, UI_CTL_WEBLINK_NOTIFY_DECODED, n->param1, 0);
        return 0;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            FrameRectF margins = {0.0f, 0.0f, rec->clientWidth, rec->clientHeight};
            if (unsigned button = Button(link))
                FrameSetMargins(button, FRAME_MARGINS_LEFT | FRAME_MARGINS_FILL_HEIGHT | FRAME_MARGINS_TAKE_WIDTH,
                                &margins, nullptr);
        }
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        unsigned button = Button(link);
        if (query && query->result && button) {
            const FrameSizeF limits = {query->availWidth, query->availHeight};
            *query->result = FrameCalcDims(button, &limits);
            // The link asks for the button's size plus 8 in height, so a button 16 high makes a
            // link 24 high.
            query->result->h += 8.0f;
        }
        return 1;
    }
    case FRAME_MSG_LANGUAGE:
        SetTip(link);
        break;
    case UI_CTL_WEBLINK_MSG_SET_URL:
    case UI_CTL_WEBLINK_MSG_SET_CHALLENGE:
    case UI_CTL_WEBLINK_MSG_SET_GUILD:
    case UI_CTL_WEBLINK_MSG_SET_MISSION:
    case UI_CTL_WEBLINK_MSG_SET_SKILL:
    case UI_CTL_WEBLINK_MSG_SET_PROFESSION:
        // A refused message changed nothing, so the present tip is still right.
        if (SetLink(link, hdr->msgId, param1))
            SetTip(link);
        return 0;
    case UI_CTL_WEBLINK_MSG_GET_TEXT: {
        TArray<wchar_t>* text = reinterpret_cast<TArray<wchar_t>*>(param1);
        if (!text) {
            AssertFail("decodedText", __FILE__, __LINE__);
            return 0;
        }
        // Starting at 0 gives the caller a valid empty string when there is no button or no text
        // yet. A label of 4 characters makes an array of 5, the last being the terminator.
        uint32_t length = 0;
        unsigned button = Button(link);
        if (button)
            FrameSendMessage(button, CTL_TEXTBTN_MSG_GET_LENGTH, (uintptr_t)&length, 0);
        text->SetCount(length + 1);
        (*text)[0] = 0;
        if (button && length)
            CtlTextBtnGetText(button, text->Ptr(), length + 1);
        return 0;
    }
    case UI_CTL_WEBLINK_MSG_GET_AVAILABLE:
        if (!param1) {
            AssertFail("pageIsAvailable", __FILE__, __LINE__);
            return 0;
        }
        *reinterpret_cast<uint32_t*>(param1) = link->pageIsAvailable ? 1 : 0;
        return 0;
    case UI_CTL_WEBLINK_MSG_SET_TEXT:
        if (unsigned button = Button(link))
            CtlTextBtnSetCodedText(button, reinterpret_cast<const wchar_t*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void UiWebLinkTipAddress(const char* url, char* out, unsigned chars) {
    if (!out || !chars)
        return;
    // A null address therefore gives an empty, terminated text.
    out[0] = 0;
    if (!url)
        return;
    // The scheme says nothing to the player; the links are all web pages.
    if (!StrCmpIA(url, "http://", 7))
        url += 7;
    else if (!StrCmpIA(url, "https://", 8))
        url += 8;
    // The scheme has to be gone before the copy is searched for a slash; otherwise the first one
    // found would belong to the scheme and the host would be cut away.
    StrCopyA(out, url, chars);
    // Of a wiki page only the wiki's host.
    if (StrStrA(out, "wiki."))
        if (char* slash = StrChrA(out, '/'))
            *slash = 0;
}
