// A party category (a collapsible heading over its rows; category 0 has
// no heading) and a party row: name, number, the two value columns and
// the status, with a band behind the first party of each match.
#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/autotourn/atnviewparties.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    CAT_HEADER_STYLE = 0x300,
    CAT_LIST_STYLE = 0x4200,
    CAT_TITLE_RUNNING = 73507,
    CAT_TITLE_SIGNUP_OPEN = 73509,
    CAT_TITLE_OUT = 73508,
    ROW_NAME_STYLE = 0xa0000,
    ROW_TEXT_STYLE = 0xa4000,
    ROW_TEXT_NAME_COUNT = 61757,
    ROW_TEXT_NAME_LISTED = 64873,
    ROW_TEXT_NAME_SECOND = 2654,
    ROW_TEXT_NAME = 8,
    ROW_TEXT_NUMBER = 4,
    ROW_TEXT_NO_NUMBER = 63455,
    ROW_TEXT_VALUES = 59857,
    ROW_TEXT_SCORE = 59855,
    ROW_COLOR = 0xFFF0F0F0u,
    ROW_COLOR_OUT = 0xFFA0A0A0u,
    ROW_BAND_A = 0x40FFFFFFu,
    ROW_BAND_B = 0x20FFFFFFu,
    ROW_INSET_LEFT = 11,
    ROW_INSET_EDGE = 4,
};

struct Category {
    // Category code as sent by ATN_CAT_MSG_SET. It decides whether there is a heading and which
    // preference flag applies.
    unsigned category;
    // Item code for the next row, not a count read from the list. It goes up with each add and
    // returns to 0 on clear, so the codes run 0, 1, 2 within one filling.
    unsigned rows;
};

// The collapse preference flag of a category.
unsigned PcCategoryFlag(unsigned category) {
    // Flags count from 0 while the categories with a heading start at 1: category 1 uses flag 0
    // and category 2 uses flag 1.
    if (category == 1 || category == 2)
        return category - 1;
    // Other codes have no flag. The 0 returned here is also the flag of category 1, so both
    // callers rule such codes out before asking.
    AssertFail("prefFlag != PREF_FLAGS", __FILE__, __LINE__);
    return 0;
}

// Shared by the first setup and the heading's toggle. Showing or hiding the list changes the
// height this frame reports, hence the relayout.
void PcCategoryShowList(unsigned id, bool open) {
    FrameShow(FrameGetChild(id, ATN_CAT_CHILD_LIST), open);
    FrameInvalidate(id);
    FrameRelayout(id);
}

void PcCategorySet(unsigned id, Category* c, unsigned category, unsigned state) {
    c->category = category;
    const unsigned header = FrameGetChild(id, ATN_CAT_CHILD_HEADER);
    // Without a heading nothing could unfold the list, so it is forced open. Leaving here also
    // keeps these codes away from PcCategoryFlag, which asserts on them.
    if (!category || category > 2) {
        FrameShow(header, 0);
        PcCategoryShowList(id, true);
        return;
    }
    // Category 1 has one title whatever the state; category 2 takes 73509 in state 2 and 73508 in
    // the others.
    const unsigned title = category == 1 ? CAT_TITLE_RUNNING : state == 2 ? CAT_TITLE_SIGNUP_OPEN : CAT_TITLE_OUT;
    // The preference stores collapsed rather than open, so a flag of 0 gives an open list.
    const bool open = !PrefGetFlag(PcCategoryFlag(category));
    if (header) {
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_NAME, (uintptr_t)TextEncodeId(title), 0);
        FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, open, 0);
        FrameShow(header, 1);
    }
    PcCategoryShowList(id, open);
}

float PcPartHeight(unsigned id, unsigned child, float width) {
    return AtnHeightOf(id, child, width);
}

// ---- row ----

struct Row {
    // One of the ATN_ROW_ kinds. It decides the band and the vertical inset, and AtnPartyRowProc
    // mirrors it into the frame's user data.
    unsigned kind;
};

void PcRowCreate(const FrameMsgHdr* hdr) {
    *hdr->param = new (std::nothrow) Row{ATN_ROW_KIND_NONE};
    const unsigned id = hdr->frameId;
    // The child codes are walked as a range, so the name must stay the lowest and the status the
    // highest, with the others between them. PcRowSet relies on the same order when it hides
    // number to status.
    for (unsigned child = ATN_ROW_CHILD_NAME; child <= ATN_ROW_CHILD_STATUS; ++child)
        if (unsigned text = FrameCreate(id, child == ATN_ROW_CHILD_NAME ? ROW_NAME_STYLE : ROW_TEXT_STYLE, child,
                                        CtlTextProc, nullptr, L"Column"))
            FrameSetMouseFlags(text, 0, ~0u);
    FrameSetMouseFlags(id, 0, ~0u);
}

void PcRowSetText(unsigned id, unsigned child, const wchar_t* coded, uint32_t color) {
    if (unsigned text = FrameGetChild(id, child)) {
        CtlTextSetCodedText(text, coded);
        CtlTextSetColor(text, color);
        FrameShow(text, 1);
    }
}

// Turns the record into texts at once and keeps only its kind in the row's state, so the sender
// may build the record on its stack.
void PcRowSet(unsigned id, Row* r, const AtnRowRecord* rec) {
    const MsnTournMatch* party = rec->party;
    if (!party) {
        AssertFail("party", __FILE__, __LINE__);
        return;
    }
    r->kind = rec->kind;
    // Only category 2 in state 2 gets the other colour; the same category in a later state keeps
    // the normal one.
    const uint32_t color = rec->state == 2 && rec->category == 2 ? ROW_COLOR_OUT : ROW_COLOR;
    // The name is built in two stages: one or two party texts become a coded name, which then goes
    // as an argument into the outer text. The string owns a copy, so the pointer taken from it
    // below stays valid until the function returns.
    const std::wstring name = party->text2[0]
                                  ? TextEncodeIdArgs(ROW_TEXT_NAME_SECOND, (unsigned)TEXT_PARAM_STR1, party->text1,
                                                     (unsigned)TEXT_PARAM_STR1 + 1, party->text2, 0u)
                                  : TextEncodeIdArgs(ROW_TEXT_NAME, (unsigned)TEXT_PARAM_STR1, party->text1, 0u);
    const uint32_t count = MissionCliTournPartyGetCount(party);
    // A nonzero count wins in each category: a count of 3 gives text 61757 with the name and 3.
    // With a count of 0, categories 1 and 2 wrap the name in text 64873 and category 0 shows it
    // bare.
    const wchar_t* shown = count ? TextEncodeIdArgs(ROW_TEXT_NAME_COUNT, (unsigned)TEXT_PARAM_CODED1, name.c_str(),
                                                    (unsigned)TEXT_PARAM_NUM1, count, 0u)
                           : rec->category ? TextEncodeIdArgs(ROW_TEXT_NAME_LISTED, (unsigned)TEXT_PARAM_CODED1,
                                                              name.c_str(), 0u)
                                           : name.c_str();
    PcRowSetText(id, ATN_ROW_CHILD_NAME, shown, color);
    // The remaining texts are hidden, not destroyed; PcRowSetText shows them again if a later
    // record has a category.
    if (!rec->category) {
        for (unsigned child = ATN_ROW_CHILD_NUMBER; child <= ATN_ROW_CHILD_STATUS; ++child)
            FrameShow(FrameGetChild(id, child), 0);
    } else {
        const uint32_t number = MissionCliTournPartyGetNumber(party);
        PcRowSetText(id, ATN_ROW_CHILD_NUMBER,
                   number ? TextEncodeIdArgs(ROW_TEXT_NUMBER, (unsigned)TEXT_PARAM_NUM1, number, 0u)
                          : TextEncodeId(ROW_TEXT_NO_NUMBER),
                   color);
        const bool b = rec->state == 1;
        // Indices 0 to 5 are read below, so MSN_TOURN_PARTY_VALUES must be at least 6.
        uint32_t v[MSN_TOURN_PARTY_VALUES];
        for (unsigned n = 0; n < MSN_TOURN_PARTY_VALUES; ++n)
            v[n] = MissionCliTournPartyGetValue(party, b, n);
        // Four values make three numbers: 3, 1, 2, 1 for v[0] to v[3] give 3 + 1 = 4, then 1, then
        // 2.
        PcRowSetText(id, ATN_ROW_CHILD_VALUES,
                   TextEncodeIdArgs(ROW_TEXT_VALUES, (unsigned)TEXT_PARAM_NUM1, v[0] + v[3],
                                    (unsigned)TEXT_PARAM_NUM1 + 1, v[1], (unsigned)TEXT_PARAM_NUM1 + 2, v[2], 0u),
                   color);
        // This value goes in as a string to keep its leading zeros: 7 becomes 007. Three is a
        // minimum width, so 1234 stays whole, and the ten digits of the largest 32-bit number
        // still fit.
        wchar_t fifth[16];
        swprintf(fifth, 16, L"%03u", (unsigned)v[4]);
        PcRowSetText(id, ATN_ROW_CHILD_SCORE,
                   TextEncodeIdArgs(ROW_TEXT_SCORE, (unsigned)TEXT_PARAM_NUM1, v[5], (unsigned)TEXT_PARAM_STR1, fifth,
                                    0u),
                   color);
        const unsigned status = AtnPartyStatusText(MissionCliTournPartyGetStatusCode(party));
        PcRowSetText(id, ATN_ROW_CHILD_STATUS, TextEncodeId(status), color);
    }
    FrameInvalidate(id);
}

void PcRowContent(unsigned id, const Row* r, const FrameContentRecord* record) {
    // Only the layer of bit 0 is drawn here. The A2 and B2 kinds leave too, because the band of an
    // A or B row is already two rows high.
    if (!(record->layerMask & 0x1) || (r->kind != ATN_ROW_MATCH_A && r->kind != ATN_ROW_MATCH_B))
        return;
    const uint32_t color = r->kind == ATN_ROW_MATCH_A ? ROW_BAND_A : ROW_BAND_B;
    // From one row height above the row's top (its partner) to its bottom.
    FrameRectF band = record->frameRect;
    band.x0 += ROW_INSET_EDGE;
    band.x1 -= ROW_INSET_EDGE;
    // Taking the row's own height off y0 doubles the band: y 100 to 120 becomes 80 to 120. It
    // matches the neighbouring row only because rows all report the same ATN_ROW_HEIGHT.
    band.y0 -= (band.y1 - band.y0);
    if (HGrMaterial material = GrMaterialCreateSolidEx(&color, 992, 0)) {
        const FramePointF size = {1, 1}, pos = {0, 0};
        FrameSetContentModel(id, &band, material, &size, &pos, 0, nullptr);
        // The handle made above is owned here and is released once the model has been set.
        HandleClose(material);
    }
}

void PcRowLayout(unsigned id, const Row* r, float width, float height) {
    const bool first = r->kind == ATN_ROW_MATCH_A || r->kind == ATN_ROW_MATCH_B;
    const bool second = r->kind == ATN_ROW_MATCH_A2 || r->kind == ATN_ROW_MATCH_B2;
    // Paired rows give up 4 units of height. At height 20 the texts of an A or B row span 4 to 20,
    // those of an A2 or B2 row 0 to 16, and those of other rows the full 0 to 20.
    const float bottom = first ? (float)ROW_INSET_EDGE : 0.0f;
    const float h = height - (first || second ? (float)ROW_INSET_EDGE : 0.0f);
    // Number (40), name (the rest), score (80), values (80), status (100).
    const unsigned children[5] = {ATN_ROW_CHILD_NUMBER, ATN_ROW_CHILD_NAME, ATN_ROW_CHILD_SCORE, ATN_ROW_CHILD_VALUES,
                                  ATN_ROW_CHILD_STATUS};
    // The 0 only holds the name's place; the four fixed widths add up to the 300 subtracted in the
    // loop.
    const float widths[5] = {40, 0, 80, 80, 100};
    // At width 500 this is 500 - 11 - 8 = 481, so the name gets 181. The columns start at 15, 55,
    // 236, 316 and 396, and the last ends at 496.
    const float inner = width - ROW_INSET_LEFT - 2 * ROW_INSET_EDGE;
    float x = ROW_INSET_LEFT + ROW_INSET_EDGE;
    for (unsigned i = 0; i < 5; ++i) {
        float w = i == 1 ? inner - 300 : widths[i];
        // Below a width of 319 the name would turn negative and pull the later columns back to the
        // left.
        w = w > 0 ? w : 0;
        AtnPlace(id, children[i], x, bottom, w, h);
        x += w;
    }
}

}  // namespace

unsigned AtnPartyRowKind(unsigned rowFrame) {
    return FrameGetUserData(rowFrame);
}

int AtnPartyCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    Category* c = static_cast<Category*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (c)
            break;
        *hdr->param = new (std::nothrow) Category{0, 0};
        FrameCreate(id, CAT_HEADER_STYLE, ATN_CAT_CHILD_HEADER, UiCtlGroupHeaderProc, nullptr, L"Heading");
        if (unsigned list = FrameCreate(id, CAT_LIST_STYLE, ATN_CAT_CHILD_LIST, CtlFrameListProc, nullptr, L"Rows"))
            FrameSetMouseFlags(list, 0, ~0u);
        break;
    case FRAME_MSG_DESTROY:
        // Deleting null is allowed, which covers a failed allocation. Emptying the slot keeps
        // later messages from reaching freed state.
        delete c;
        *hdr->param = nullptr;
        break;
    case ATN_CAT_MSG_SET:
        if (c)
            PcCategorySet(id, c, (unsigned)param1, (unsigned)param2);
        return 1;
    case ATN_ROW_MSG_SET:
    case ATN_CAT_MSG_ROW:
        // Both codes add a row. The record pointer is handed on to the new row, which reads it
        // while handling the message.
        if (c && param1)
            if (unsigned list = FrameGetChild(id, ATN_CAT_CHILD_LIST))
                if (unsigned row = CtlFrameListAddItem(list, 0, c->rows++, AtnPartyRowProc, nullptr))
                    FrameSendMessage(row, ATN_ROW_MSG_SET, param1, 0);
        return 1;
    case ATN_CAT_MSG_CLEAR:
        if (c)
            c->rows = 0;
        if (unsigned list = FrameGetChild(id, ATN_CAT_CHILD_LIST))
            FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // param1 of this notification is the new open state. It is stored inverted, matching the
        // read in PcCategorySet.
        if (c && n && n->childId == ATN_CAT_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
            if (c->category == 1 || c->category == 2)
                PrefSetFlag(PcCategoryFlag(c->category), n->param1 ? 0 : 1);
            PcCategoryShowList(id, n->param1 != 0);
            // This frame's height has changed, so the parent has to place its items again.
            if (unsigned parent = FrameGetParentId(id))
                FrameRelayout(parent);
            return 1;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            // y grows upwards: with client height 100, heading 20 and list 60, the heading goes to
            // y 80 and the list to y 20, right beneath it.
            const float header = PcPartHeight(id, ATN_CAT_CHILD_HEADER, r->clientWidth);
            AtnPlace(id, ATN_CAT_CHILD_HEADER, 0, r->clientHeight - header, r->clientWidth, header);
            const float list = PcPartHeight(id, ATN_CAT_CHILD_LIST, r->clientWidth);
            AtnPlace(id, ATN_CAT_CHILD_LIST, 0, r->clientHeight - header - list, r->clientWidth, list);
        }
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        q->result->w = q->availWidth;
        q->result->h = PcPartHeight(id, ATN_CAT_CHILD_HEADER, q->availWidth) +
                       PcPartHeight(id, ATN_CAT_CHILD_LIST, q->availWidth);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int AtnPartyRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    Row* r = static_cast<Row*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!r)
            PcRowCreate(hdr);
        // Read from the slot again because r was fetched before PcRowCreate filled it; it is still
        // null if the allocation failed.
        if (Row* made = static_cast<Row*>(*hdr->param))
            FrameSetUserData(id, made->kind);
        break;
    case FRAME_MSG_DESTROY:
        delete r;
        *hdr->param = nullptr;
        break;
    case ATN_ROW_MSG_SET:
        if (r && param1) {
            PcRowSet(id, r, reinterpret_cast<const AtnRowRecord*>(param1));
            // The user data must follow each change of kind or AtnPartyRowKind reports the old
            // one. The relayout is needed because the kind shifts the texts.
            FrameSetUserData(id, r->kind);
            FrameRelayout(id);
        }
        return 1;
    case FRAME_MSG_CONTENT:
        if (r && param1)
            PcRowContent(id, r, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r)
                PcRowLayout(id, r, rec->clientWidth, rec->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (GmCtlSelectionRowSize(param1, ATN_ROW_HEIGHT))
            return 1;
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
