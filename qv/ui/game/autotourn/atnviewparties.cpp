// The tournament party view's orders and rows.
#include "qv/ui/game/autotourn/atnviewparties.h"

#include <wchar.h>

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctltext.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constobserve.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

const GmTypeIndex s_atnPartySort[] = {{1, 0}, {0, 1}};

const unsigned s_atnStatusTexts[14] = {100298, 61760, 61761, 61762, 61763, 63121, 63126,
                                       61764,  61765, 63123, 63122, 100298, 63125, 63247};

bool AtnCategoryShows(const AtnParty& party, unsigned category) {
    return !(category == 1 && !party.flag);
}

}  // namespace

void AtnGetDefaultList(unsigned flag, const GmTypeIndex** list, unsigned* count) {
    if (flag)
        return;
    *list = s_atnPartySort;
    *count = sizeof(s_atnPartySort) / sizeof(s_atnPartySort[0]);
}

std::vector<AtnRow> AtnBuildRows(const std::vector<AtnParty>& parties, unsigned category, bool matches) {
    std::vector<AtnRow> rows;
    const unsigned count = (unsigned)parties.size();
    if (!matches) {
        for (unsigned p = 0; p < count; ++p)
            if (AtnCategoryShows(parties[p], category))
                rows.push_back({p, ATN_ROW_ALONE});
        return rows;
    }
    std::vector<bool> paired(count, false), alone(count, false);
    unsigned k = ATN_ROW_MATCH_A;
    for (unsigned p = 0; p < count; ++p) {
        if (!AtnCategoryShows(parties[p], category) || paired[p])
            continue;
        const int32_t o = parties[p].opponent;
        if (o != -1 && (o < 0 || (unsigned)o >= count)) {
            LogMsg(LOG_SEVERITY_WARNING, "AtnBuildRows: party %u names opponent %d of %u; shown alone", p, o, count);
        } else if (o != -1 && (unsigned)o != p && parties[o].opponent == (int32_t)p &&
                   !(parties[p].statusCode == ATN_STATUS_CODE_NO_MATCH &&
                     parties[o].statusCode == ATN_STATUS_CODE_NO_MATCH)) {
            rows.push_back({p, k});
            rows.push_back({(unsigned)o, k + 1});
            paired[p] = paired[o] = true;
            k = k == ATN_ROW_MATCH_A ? ATN_ROW_MATCH_B : ATN_ROW_MATCH_A;
            continue;
        }
        alone[p] = true;
    }
    for (unsigned p = 0; p < count; ++p)
        if (alone[p] && !paired[p])
            rows.push_back({p, ATN_ROW_ALONE});
    return rows;
}

unsigned AtnPartyStatusText(uint32_t statusCode) {
    return statusCode < sizeof(s_atnStatusTexts) / sizeof(s_atnStatusTexts[0]) ? s_atnStatusTexts[statusCode]
                                                                                : 100298u;
}

// ---- the party view ----

namespace {

enum : unsigned {
    VIEW_HEADING_STYLE = 0x80100,
    VIEW_SELECTOR_STYLE = 0x100,
    VIEW_BUTTON_STYLE = 0x20100,
    VIEW_DETAIL_STYLE = 0x100,
    VIEW_TEXT_BACK = 27,
    VIEW_TEXT_CLOSE = 40,
    VIEW_TEXT_INSTANCE = 63059,
    VIEW_TEXT_OWN_INSTANCE = 63060,
    VIEW_TEXT_INSTANCE_SIGNUP = 63454,
    VIEW_TEXT_ORDER_PLAIN = 64053,
    VIEW_TEXT_ORDER_MATCHES = 64051,
    VIEW_TIP_ORDER_PLAIN = 64054,
    VIEW_TIP_ORDER_MATCHES = 64052,
    VIEW_HEADING_SCHEDULED = 59860,
    VIEW_HEADING_SIGNUP = 59858,
    VIEW_HEADING_TYPE = 73505,
    VIEW_ORDER_SIZE = 24,
    VIEW_DETAIL_HEIGHT = 150,
    VIEW_SELECTOR_WIDTH = 160,
};

// ---- the order button's art ----

enum : unsigned {
    ORDER_ART_ICONS = 293024,           // 128 x 32
    ORDER_ART_BACKGROUND = 293022,      // 64 x 64
    ORDER_ART_HIGHLIGHT = 152636,       // 32 x 32
};

HFrameImageList s_iconImageList;
HFrameImageList s_backgroundImageList;
HFrameImageList s_highlightImageList;

HFrameImageList OrderImageList(const char* absent, HFrameImageList existing, unsigned format, unsigned texOp,
                               unsigned texFlags, unsigned cell, Coord2u art, unsigned file, unsigned count) {
    if (existing) {
        AssertFail(absent, __FILE__, __LINE__);
        return existing;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    return FrameImageListCreate(format, texOp, texFlags, Coord2u{cell, cell}, art, path, count);
}

void OrderCloseList(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

void OrderDrawElement(unsigned id, const FrameElementRecord* element) {
    HFrameImageList list = nullptr;
    unsigned cell = 0;
    switch (element->element) {
    case UiCtlDropMenuButton::ELEMENT_OPEN_BACK:
        list = s_backgroundImageList;
        cell = 2;
        break;
    case UiCtlDropMenuButton::ELEMENT_CLOSED_BACK:
        list = s_backgroundImageList;
        cell = 1;
        break;
    case UiCtlDropMenuButton::ELEMENT_HIGHLIGHT:
        list = s_highlightImageList;
        break;
    case UiCtlDropMenuButton::ELEMENT_OPEN_VALUE:
    case UiCtlDropMenuButton::ELEMENT_CLOSED_VALUE:
        if (element->state > 1)
            return;
        list = s_iconImageList;
        cell = (element->state == 0 ? 2 : 0) + (element->element == UiCtlDropMenuButton::ELEMENT_OPEN_VALUE);
        break;
    default:
        return;
    }
    if (!list) {
        AssertFail("imageList", __FILE__, __LINE__);
        return;
    }
    FrameAddContentModel(id, &element->rect, list, cell, element->layer, reinterpret_cast<HGrModel*>(element->model));
}

struct PartyView {
    uint32_t instanceCount;
    uint32_t instanceId;
    unsigned state;
    uint32_t tournId;
    uint32_t order;
};

PartyView* ViewOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<PartyView*>(*hdr->param) : nullptr;
}

const MsnTournament* ViewTourn(const PartyView* v) {
    return static_cast<const MsnTournament*>(MissionCliGetTourn(v->tournId));
}

void ViewSend(unsigned id, unsigned child, unsigned msg, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    if (unsigned frame = FrameGetChild(id, child))
        FrameSendMessage(frame, msg, p1, p2);
}

void ViewCreate(const FrameMsgHdr* hdr) {
    *hdr->param = new (std::nothrow) PartyView{0, 0, 0, 0, ATN_ORDER_MATCHES};
    const unsigned id = hdr->frameId;
    if (unsigned heading =
            FrameCreate(id, VIEW_HEADING_STYLE, ATN_VIEW_CHILD_HEADING, CtlTextProc, nullptr, L"Heading"))
        FrameSetTextStyle(heading, 8);
    FrameCreate(id, VIEW_SELECTOR_STYLE, ATN_VIEW_CHILD_INSTANCES, UiCtlDropListProc, nullptr, L"Instances");
    static const uint32_t s_buttonValue = ATN_ORDER_MATCHES;
    UiDropMenuCreate order = {AtnOrderButtonProc, const_cast<uint32_t*>(&s_buttonValue)};
    FrameCreate(id, VIEW_SELECTOR_STYLE, ATN_VIEW_CHILD_ORDER, UiCtlDropMenuProc, &order, L"Order");
    if (unsigned back = FrameCreate(id, VIEW_BUTTON_STYLE, ATN_VIEW_CHILD_BACK, UiCtlBtnProc, nullptr, L"Back"))
        CtlBtnSetCodedText(back, TextEncodeId(VIEW_TEXT_BACK));
    if (unsigned close = FrameCreate(id, VIEW_BUTTON_STYLE, ATN_VIEW_CHILD_CLOSE, UiCtlBtnProc, nullptr, L"Close"))
        CtlBtnSetCodedText(close, TextEncodeId(VIEW_TEXT_CLOSE));
    FrameCreate(id, 0, ATN_VIEW_CHILD_LIST, AtnPartyListProc, nullptr, L"Parties");
    FrameCreate(id, VIEW_DETAIL_STYLE, ATN_VIEW_CHILD_DETAIL, AtnTournDetailProc, nullptr, L"Detail");
}

void ViewOrderVisibility(unsigned id, const PartyView* v) {
    FrameShow(FrameGetChild(id, ATN_VIEW_CHILD_ORDER), v->state != 0 && v->instanceCount != 0);
}

void ViewRebuildSelector(unsigned id, const PartyView* v) {
    const unsigned selector = FrameGetChild(id, ATN_VIEW_CHILD_INSTANCES);
    if (!selector)
        return;
    FrameSendMessage(selector, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    FrameShow(selector, v->instanceCount != 0);
    const uint32_t own = v->state ? MissionCliGetTournInstance(v->tournId) : 0;
    for (uint32_t n = 1; n <= v->instanceCount; ++n) {
        const unsigned text = !v->state ? VIEW_TEXT_INSTANCE_SIGNUP : n == own ? VIEW_TEXT_OWN_INSTANCE
                                                                                 : VIEW_TEXT_INSTANCE;
        CtlDropListAddItem(selector, TextEncodeIdArgs(text, (unsigned)TEXT_PARAM_NUM1, n, 0u), n);
    }
    if (v->instanceId && v->instanceId - 1 < v->instanceCount)
        FrameSendMessage(selector, CTL_DROPLIST_MSG_SELECT, v->instanceId - 1, 0);
}

// False when the tournament has gone (and the window was told).
bool ViewCheckTournament(unsigned id, const PartyView* v) {
    if (v->tournId && ViewTourn(v))
        return true;
    const unsigned back = FrameGetChild(id, ATN_VIEW_CHILD_BACK);
    FrameNotify(id, back && FrameIsShown(back) ? ATN_VIEW_NOTIFY_BACK : ATN_VIEW_NOTIFY_CLOSE, 0, 0);
    return false;
}

void ViewSetTournament(unsigned id, PartyView* v, uint32_t t) {
    v->tournId = t;
    ViewSend(id, ATN_VIEW_CHILD_DETAIL, ATN_DETAIL_MSG_SET, t);
    const MsnTournament* tourn = ViewTourn(v);
    v->instanceCount = MissionCliTournGetInstanceCount(tourn);
    v->state = tourn ? AtnTournStateOf(tourn) : 0;
    ViewRebuildSelector(id, v);
    ViewOrderVisibility(id, v);
}

void ViewSetInstance(unsigned id, PartyView* v, uint32_t i) {
    if (!i) {
        AssertFail("instanceId", __FILE__, __LINE__);
        return;
    }
    v->instanceId = i;
    if (unsigned selector = FrameGetChild(id, ATN_VIEW_CHILD_INSTANCES))
        if (i - 1 < CtlDropListGetCount(selector))
            FrameSendMessage(selector, CTL_DROPLIST_MSG_SELECT, i - 1, 0);
    ViewSend(id, ATN_VIEW_CHILD_LIST, ATN_PLIST_MSG_SET, v->tournId, i);
}

void ViewSetOrder(unsigned id, PartyView* v, uint32_t order) {
    v->order = order;
    PrefSetValue(ATN_PREF_PARTY_SORT, order);
    if (unsigned menu = FrameGetChild(id, ATN_VIEW_CHILD_ORDER)) {
        FrameSendMessage(menu, UI_DROPMENU_MSG_BUTTON_VALUE, order, 0);
        const wchar_t* tip = TextEncodeId(order == ATN_ORDER_PLAIN ? VIEW_TIP_ORDER_PLAIN : VIEW_TIP_ORDER_MATCHES);
        FrameSetTip(menu, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
    }
    ViewSend(id, ATN_VIEW_CHILD_LIST, ATN_PLIST_MSG_ORDER, order);
}

void ViewUpdate(unsigned id, PartyView* v) {
    if (!ViewCheckTournament(id, v))
        return;
    const MsnTournament* tourn = ViewTourn(v);
    ViewSend(id, ATN_VIEW_CHILD_DETAIL, ATN_DETAIL_MSG_REDRAW);
    const uint32_t count = MissionCliTournGetInstanceCount(tourn);
    const unsigned state = AtnTournStateOf(tourn);
    const bool changed = count != v->instanceCount || state != v->state;
    v->instanceCount = count;
    if (state != v->state) {
        v->state = state;
        ViewOrderVisibility(id, v);
    }
    if (changed)
        ViewRebuildSelector(id, v);
}

void ViewRedraw(unsigned id, PartyView* v) {
    if (!v->tournId || !v->instanceId || !ViewCheckTournament(id, v))
        return;
    const MsnTournament* tourn = ViewTourn(v);
    ViewSend(id, ATN_VIEW_CHILD_LIST, ATN_PLIST_MSG_REFILL);
    ViewSend(id, ATN_VIEW_CHILD_DETAIL, ATN_DETAIL_MSG_REDRAW);
    const unsigned heading = FrameGetChild(id, ATN_VIEW_CHILD_HEADING);
    if (!heading)
        return;
    const uint32_t period = MissionCliTournGetPeriod(tourn);
    if (period == 0 || period == 5) {
        CtlTextSetCodedText(heading, TextEncodeId(VIEW_HEADING_SCHEDULED));
    } else if (period == 1) {
        CtlTextSetCodedText(heading, TextEncodeId(VIEW_HEADING_SIGNUP));
    } else {
        const ConstTournamentRecord record = {MissionCliTournGetType(tourn),
                                              {MissionCliTournGetNumber(tourn, 0), MissionCliTournGetNumber(tourn, 1)}};
        const wchar_t* typeText = ConstTournamentGetTypeText(&record);
        const std::wstring type = typeText ? typeText : L"";
        CtlTextSetCodedText(heading,
                            TextEncodeIdArgs(VIEW_HEADING_TYPE, (unsigned)TEXT_PARAM_CODED1, type.c_str(), 0u));
    }
}

void ViewNotify(unsigned id, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case ATN_VIEW_CHILD_BACK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(id, ATN_VIEW_NOTIFY_BACK, 0, 0);
        break;
    case ATN_VIEW_CHILD_CLOSE:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(id, ATN_VIEW_NOTIFY_CLOSE, 0, 0);
        break;
    case ATN_VIEW_CHILD_INSTANCES:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
            FrameNotify(id, ATN_VIEW_NOTIFY_INSTANCE, n->param1 + 1, 0);
        break;
    case ATN_VIEW_CHILD_ORDER:
        if (n->notifyId == UI_DROPMENU_NOTIFY_FILL) {
            if (unsigned menu = FrameGetChild(id, ATN_VIEW_CHILD_ORDER)) {
                static const uint32_t s_values[2] = {ATN_ORDER_MATCHES, ATN_ORDER_PLAIN};
                const UiDropMenuEntry plain = {ATN_ORDER_PLAIN,
                                               {nullptr, AtnOrderButtonProc, const_cast<uint32_t*>(&s_values[1]),
                                                TextEncodeId(VIEW_TEXT_ORDER_PLAIN)}};
                FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, (uintptr_t)&plain, 0);
                const UiDropMenuEntry matches = {ATN_ORDER_MATCHES,
                                                 {nullptr, AtnOrderButtonProc, const_cast<uint32_t*>(&s_values[0]),
                                                  TextEncodeId(VIEW_TEXT_ORDER_MATCHES)}};
                FrameSendMessage(menu, UI_DROPMENU_MSG_ADD, (uintptr_t)&matches, 0);
            }
        } else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN) {
            FrameNotify(id, ATN_VIEW_NOTIFY_ORDER, n->param1, 0);
        }
        break;
    default:
        break;
    }
}

void ViewLayout(unsigned id, float width, float height) {
    const float f = FrameGetFontHeight(id);
    const float heading = AtnHeightOf(id, ATN_VIEW_CHILD_HEADING, width);
    float top = height - heading;
    AtnPlace(id, ATN_VIEW_CHILD_HEADING, 0, top, width, heading);
    const float detail = VIEW_DETAIL_HEIGHT < height / 3 ? (float)VIEW_DETAIL_HEIGHT : height / 3;
    top -= detail + f / 2;
    AtnPlace(id, ATN_VIEW_CHILD_DETAIL, 0, top, width, detail);
    const float selector = AtnHeightOf(id, ATN_VIEW_CHILD_INSTANCES, VIEW_SELECTOR_WIDTH);
    const float row = selector > VIEW_ORDER_SIZE ? selector : (float)VIEW_ORDER_SIZE;
    top -= row + f / 2;
    AtnPlace(id, ATN_VIEW_CHILD_INSTANCES, 0, top, VIEW_SELECTOR_WIDTH, row);
    AtnPlace(id, ATN_VIEW_CHILD_ORDER, VIEW_SELECTOR_WIDTH + f / 2, top, VIEW_ORDER_SIZE, VIEW_ORDER_SIZE);
    const float button = AtnHeightOf(id, ATN_VIEW_CHILD_CLOSE, 120);
    AtnPlace(id, ATN_VIEW_CHILD_CLOSE, width - 120, 0, 120, button);
    AtnPlace(id, ATN_VIEW_CHILD_BACK, width - 240 - f / 2, 0, 120, button);
    AtnPlace(id, ATN_VIEW_CHILD_LIST, 0, button + f / 2, width, top - button - f);
}

}  // namespace

int AtnViewPartiesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    PartyView* v = ViewOf(hdr);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!v)
            ViewCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete v;
        *hdr->param = nullptr;
        break;
    case ATN_VIEW_MSG_BACK_SHOWN:
        FrameShow(FrameGetChild(id, ATN_VIEW_CHILD_BACK), param1 != 0);
        return 1;
    case ATN_VIEW_MSG_REDRAW:
        if (v)
            ViewRedraw(id, v);
        return 1;
    case ATN_VIEW_MSG_INSTANCE:
        if (v)
            ViewSetInstance(id, v, (uint32_t)param1);
        return 1;
    case ATN_VIEW_MSG_ORDER:
        if (v)
            ViewSetOrder(id, v, (uint32_t)param1);
        return 1;
    case ATN_VIEW_MSG_UPDATE:
        if (v)
            ViewUpdate(id, v);
        return 1;
    case ATN_VIEW_MSG_TOURNAMENT:
        if (v)
            ViewSetTournament(id, v, (uint32_t)param1);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            ViewNotify(id, n);
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            ViewLayout(id, r->clientWidth, r->clientHeight);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int AtnOrderButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        s_iconImageList = OrderImageList("!s_iconImageList", s_iconImageList, 19, 7, 18, 24, Coord2u{128, 32},
                                         ORDER_ART_ICONS, 4);
        s_backgroundImageList = OrderImageList("!s_backgroundImageList", s_backgroundImageList, 19, 7, 18, 24,
                                               Coord2u{64, 64}, ORDER_ART_BACKGROUND, 3);
        s_highlightImageList = OrderImageList("!s_highlightImageList", s_highlightImageList, 21, 14, 0x100000, 32,
                                              Coord2u{32, 32}, ORDER_ART_HIGHLIGHT, 1);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        OrderCloseList(&s_iconImageList);
        OrderCloseList(&s_backgroundImageList);
        OrderCloseList(&s_highlightImageList);
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            *query->result = {(float)UI_DROPMENU_BTN_SIZE_MAX, (float)UI_DROPMENU_BTN_SIZE_MAX};
        return 1;
    }
    case FRAME_MSG_DRAW_ELEMENT:
        if (const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1)) {
            OrderDrawElement(hdr->frameId, element);
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

bool AtnOrderArtLoaded() {
    return s_iconImageList && s_backgroundImageList && s_highlightImageList;
}
