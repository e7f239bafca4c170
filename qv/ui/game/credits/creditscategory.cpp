// Credits categories.
//
// A category shows its record's title and heading, a centred column of
// names and a two-column block of names.  Each column's names come from
// one localised text whose entries are separated by ";": the text is
// decoded asynchronously (slot 2 for the single column, 0x1000003 for the
// two columns) and the name frames are made or refilled when the display
// text arrives, and again after a language change.  Two-column entries 1,
// 3, 5, ... stand in the left column (codes 0x1000003, 0x1000005, ...),
// entries 2, 4, ... in the right one.
#include "qv/ui/game/credits/creditscategory.h"

#include <new>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/strbuf.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/const/constmanifest.h"

namespace {

// CREDITS_TEXT_SET_STYLE is a message number and CREDITS_TEXT_STYLE_VALUE its first parameter. The
// three CREDITS_STYLE values go to FrameSetTextStyle instead, so the two groups are not
// interchangeable.
enum : unsigned {
    CREDITS_TEXT_STYLE_FLAG = 0x80000,
    CREDITS_TEXT_SET_STYLE = 75,
    CREDITS_TEXT_STYLE_VALUE = 64,
    CREDITS_STYLE_TITLE = 9,
    CREDITS_STYLE_HEADING = 8,
    CREDITS_STYLE_NAME = 0,
};

// Made on FRAME_MSG_CREATE, reached through *hdr->param and freed on FRAME_MSG_DESTROY. The two
// text ids are kept because a language change decodes them again; the title and heading ids go
// straight to their frames and are not stored.
struct CreditsCategory {
    unsigned frameId;
    unsigned singleText;
    unsigned doubleText;
};

// Shared tail of the three text procedures, which differ only in text style and insets. It names
// CtlTextProc as the class behind them and passes what it does not answer to FrameDefProc.
int CreditsTextClass(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2, const FrameRectF& insets) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlTextProc, CREDITS_TEXT_STYLE_FLAG);
        return 0;
    case FRAME_MSG_CREATED:
        // The case ends in break, not return, so FrameDefProc still sees the created message.
        if (hdr->frameId)
            FrameSendMessage(hdr->frameId, CREDITS_TEXT_SET_STYLE, CREDITS_TEXT_STYLE_VALUE, 0);
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* r = reinterpret_cast<FrameRectF*>(param2)) {
            *r = insets;
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Only starts the decoding; the names are made when FRAME_MSG_DECODED_TEXT comes back. The slot is
// the first child code of the column, which is how that handler tells the two texts apart. A
// column without a text is never filled.
void CreditsDecode(const CreditsCategory* c) {
    if (c->singleText != CREDITS_TEXT_NONE)
        FrameDecodeText(c->frameId, TextEncodeId(c->singleText), CREDITS_SINGLE_FIRST);
    if (c->doubleText != CREDITS_TEXT_NONE)
        FrameDecodeText(c->frameId, TextEncodeId(c->doubleText), CREDITS_DOUBLE_FIRST);
}

FrameSizeF Measure(unsigned frame, float width) {
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

// Stacks the title, heading and single column from the top, centred, then
// the two columns beside each other under them; answers the size used.
FrameSizeF CreditsArrange(unsigned id, float width, float height, bool place) {
    // y grows upwards, so the stack starts at the full height and moves down. A size query passes
    // height 0: frames 100, 50 and 20 high bring top to -170, and height - top still gives the 170
    // used.
    float top = height, stackW = 0;
    // Measures one frame, lowers top by its height and widens stackW if needed. A frame 100 wide
    // in a width of 400 lands at x 150. With place false it moves nothing but counts the same.
    auto stack = [&](unsigned frame) {
        const FrameSizeF s = Measure(frame, width);
        top -= s.h;
        if (place) {
            const FramePointF at = {(width - s.w) / 2, top};
            FrameSetPlacement(frame, &at, &s);
        }
        if (s.w > stackW)
            stackW = s.w;
    };
    for (unsigned code : {(unsigned)CREDITS_CHILD_TITLE, (unsigned)CREDITS_CHILD_HEADING})
        if (const unsigned frame = FrameGetChild(id, code))
            stack(frame);
    // Relies on the names holding consecutive codes, as CreditsCategoryFill leaves them. The first
    // gap ends the walk, which otherwise would try some 16 million codes.
    for (unsigned code = CREDITS_SINGLE_FIRST; code < CREDITS_SINGLE_TERM; ++code) {
        const unsigned frame = FrameGetChild(id, code);
        if (!frame)
            break;
        stack(frame);
    }
    float columnH[2] = {0, 0}, columnW[2] = {0, 0};
    for (unsigned side = 0; side < 2; ++side) {
        // Both columns start at the same top, the lower edge of the centred stack, and then run
        // down independently.
        float y = top;
        // Side 0 visits 0x1000003, 0x1000005 and so on, side 1 visits 0x1000004, 0x1000006 and so
        // on.
        for (unsigned code = CREDITS_DOUBLE_FIRST + side; code < CREDITS_DOUBLE_TERM; code += 2) {
            const unsigned frame = FrameGetChild(id, code);
            if (!frame)
                break;
            const FrameSizeF s = Measure(frame, width / 2);
            y -= s.h;
            if (place) {
                // The columns meet at the middle: left names end there and right names begin
                // there. In a width of 400, a name 120 wide goes to x 80 on the left and x 200 on
                // the right.
                const FramePointF at = {side ? width / 2 : width / 2 - s.w, y};
                FrameSetPlacement(frame, &at, &s);
            }
            columnH[side] += s.h;
            if (s.w > columnW[side])
                columnW[side] = s.w;
        }
    }
    const float columns = columnH[0] > columnH[1] ? columnH[0] : columnH[1];
    // Twice the wider column, because both are laid out from the middle: widths of 120 and 90 need
    // 240, not 210.
    const float pair = 2 * (columnW[0] > columnW[1] ? columnW[0] : columnW[1]);
    return FrameSizeF{stackW > pair ? stackW : pair, height - top + columns};
}

}  // namespace

void CreditsCategoryFill(unsigned frameId, const wchar_t* text, unsigned codeFirst, unsigned codeTerm) {
    if (!(codeFirst < codeTerm)) {
        AssertFail("childCodeFirst < childCodeTerm", __FILE__, __LINE__);
        return;
    }
    // All entries are collected before a frame is touched, since their number helps decide the
    // first code below.
    std::vector<std::wstring> entries;
    // A null text counts as an empty one.
    const wchar_t* cursor = text ? text : L"";
    for (;;) {
        TArray<wchar_t> token;
        if (!StrTokenize(&cursor, &token, L";"))
            break;
        entries.emplace_back(token.Ptr());
    }
    unsigned code = codeFirst;
    // One two-column name of a category without single-column names
    // stands centred in the single column's place.
    if (codeFirst == CREDITS_DOUBLE_FIRST && entries.size() == 1 && !FrameGetChild(frameId, CREDITS_SINGLE_FIRST))
        code = CREDITS_SINGLE_FIRST;
    for (const std::wstring& entry : entries) {
        if (!(code < codeTerm)) {
            LogMsg(LOG_SEVERITY_WARNING, "CreditsCategory: %u names do not fit the codes 0x%X..0x%X; the rest dropped",
                   (unsigned)entries.size(), codeFirst, codeTerm);
            break;
        }
        // An existing child is kept and only gets new text, so a language change does not rebuild
        // the whole column. New children are created without text and take the same path.
        unsigned child = FrameGetChild(frameId, code);
        if (!child)
            child = FrameCreate(frameId, 0, code, CreditsNameText, nullptr, L"Name");
        if (child)
            CtlTextSetText(child, entry.c_str());
        ++code;
    }
    // Removes names left from a longer earlier text. If codes 2 to 6 were in use and three names
    // arrive for the single column, 2 to 4 are refilled, 5 and 6 destroyed, and the loop stops at
    // 7.
    for (; code < codeTerm; ++code) {
        const unsigned child = FrameGetChild(frameId, code);
        if (!child)
            break;
        FrameDestroy(child);
    }
}

int CreditsCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    // Null until FRAME_MSG_CREATE has stored the state, hence the checks of c below.
    CreditsCategory* c = static_cast<CreditsCategory*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // param1 points at the slot holding the record pointer, not at the record, so it takes one
        // more dereference.
        const ConstManifestRecord* record =
            param1 ? *reinterpret_cast<const ConstManifestRecord* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        c = new (std::nothrow) CreditsCategory{id, record->values[2], record->values[3]};
        if (!c)
            break;
        *hdr->param = c;
        if (record->values[0] != CREDITS_TEXT_NONE)
            FrameCreate(id, 0, CREDITS_CHILD_TITLE, CreditsTitleText,
                        const_cast<wchar_t*>(TextEncodeId(record->values[0])), L"Title");
        if (record->values[1] != CREDITS_TEXT_NONE)
            FrameCreate(id, 0, CREDITS_CHILD_HEADING, CreditsHeadingText,
                        const_cast<wchar_t*>(TextEncodeId(record->values[1])), L"Heading");
        FrameSetMouseFlags(id, 0, ~0u);
        // No name frames exist yet at this point; only the title and heading were made above.
        CreditsDecode(c);
        FrameRegisterMessage(id, FRAME_MSG_LANGUAGE);
        break;
    }
    case FRAME_MSG_DESTROY:
        // Deleting null is harmless if creation failed, and clearing the slot keeps later messages
        // from reaching freed state.
        delete c;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_LANGUAGE:
        if (c)
            CreditsDecode(c);
        break;
    case FRAME_MSG_DECODED_TEXT: {
        const FrameDecodedText* d = reinterpret_cast<const FrameDecodedText*>(param1);
        if (!d)
            return 1;
        if (d->slot == CREDITS_SINGLE_FIRST)
            CreditsCategoryFill(id, d->text, CREDITS_SINGLE_FIRST, CREDITS_SINGLE_TERM);
        else if (d->slot == CREDITS_DOUBLE_FIRST)
            CreditsCategoryFill(id, d->text, CREDITS_DOUBLE_FIRST, CREDITS_DOUBLE_TERM);
        else
            AssertFail("No valid case for switch variable '(int)msg.userParam'", __FILE__, __LINE__);
        // The fill may have added, removed or resized names, so the layout is redone before the
        // redraw.
        FrameRelayout(id);
        FrameInvalidateRect(id);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            CreditsArrange(id, r->clientWidth, r->clientHeight, true);
        return 1;
    // Uses the same routine as the placement, with place false, so the reported size and the real
    // layout follow the same arithmetic.
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!q || !q->result)
            break;
        *q->result = CreditsArrange(id, q->availWidth, 0, false);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Sets its style on the created message and then hands that same message on, so CreditsTextClass
// can do its own part of the setup.
int CreditsTitleText(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATED && hdr->frameId)
        FrameSetTextStyle(hdr->frameId, CREDITS_STYLE_TITLE);
    return CreditsTextClass(hdr, param1, param2, FrameRectF{0, 16, 0, 64});
}

int CreditsHeadingText(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATED && hdr->frameId)
        FrameSetTextStyle(hdr->frameId, CREDITS_STYLE_HEADING);
    return CreditsTextClass(hdr, param1, param2, FrameRectF{0, 8, 0, 32});
}

int CreditsNameText(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATED && hdr->frameId)
        FrameSetTextStyle(hdr->frameId, CREDITS_STYLE_NAME);
    return CreditsTextClass(hdr, param1, param2, FrameRectF{4, 4, 4, 4});
}
