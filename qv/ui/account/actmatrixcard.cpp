// Security matrix card dialog.  The card is a frame list of 100 cells laid
// out as a 10 x 10 grid; the digit pad shuffles its keys at every layout, so
// the places of the digits a player clicks say nothing about the answer.
// The challenge comes from the login server: a cell number outside the
// 9 x 9 value area marks nothing and ends the card like a rejected answer
// (an error box, then the owner is told the card was cancelled).
#include "qv/ui/account/actmatrixcard.h"

#include <windows.h>
#include <wchar.h>

#include <initializer_list>

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/text/text.h"
#include "qv/ui/account/actlayout.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

enum : unsigned {
    CELL_TEXTURE = 282827,
    CELL_TEXT_STYLES = 0x24080,
    STR_LITERAL = 8,
    STR_TITLE = 58760,
    STR_LABEL = 58761,
    STR_CANCEL = 24,
    STR_SUBMIT = 31,
    STR_CLEAR = 61655,
    STR_UNKNOWN_ERROR = UI_ERROR_STR_UNKNOWN,
    TEXT_STYLE_TITLE = 7,
    BTN_STYLES = 0x20100,
    TEXT_STYLES = 0x100,
    EDIT_STYLES = 0x1000100,
    PART_STYLES = 0x300,
    GRID_LIST_STYLES = 0x80,
    PAD_BTN_STYLES = 0x20000,
    PAD_DIGITS = 10,
    // Side of one pad key. PadLayout, OnResized and the pad's size query all build on it: three
    // keys make the 96 in the width, four make the 128 in the height.
    PAD_KEY = 32,
    CARD_SIDE = 256,
    BUTTON_WIDTH = 120,
    CELLS = ACT_MATRIX_ROW_COUNT * ACT_MATRIX_COLUMN_COUNT,
    // One less than the side of the grid, because row 0 and column 0 hold the headers.
    VALUE_SIDE = 9,
    // MatrixCardChild of the dialog: the error box of a challenge the card cannot show.
    CHILD_ERROR = 7,
};

// Indexed by Cell::type, so the order must follow the ACT_MATRIX_CELL_TYPE values; the assertion
// below catches a type added without a colour. CellContent skips the plain type and does not look
// its entry up.
const uint32_t CELL_COLORS[] = {0, 0x7F0000FFu, 0x7F00FF00u};
static_assert(sizeof(CELL_COLORS) / sizeof(CELL_COLORS[0]) == ACT_MATRIX_CELL_TYPE_CHALLENGE + 1, "cell types");

// One material shared by the cells. ActMatrixCardCellProc fetches it when the cell class is
// registered and closes it when the class is released; while it is null, cells draw without their
// texture.
HGrMaterial s_cellMaterial;

void* CreateParam(uintptr_t param1) {
    // On FRAME_MSG_CREATE, param1 is the address of a slot that holds the creator's pointer, not
    // the pointer itself. A missing slot and an empty one both come back as null.
    void* const* slot = reinterpret_cast<void* const*>(param1);
    return slot ? *slot : nullptr;
}

void SetCodedLabel(unsigned frameId, unsigned stringId) {
    // Accepting 0 lets callers pass the result of FrameCreate straight in, even when creation
    // failed.
    if (frameId)
        CtlBtnSetCodedText(frameId, TextEncodeId(stringId));
}

unsigned MatrixCardChild(unsigned frameId, unsigned childId) {
    return FrameGetChild(frameId, childId);
}

// True when every challenge cell lies in the value area.
bool ChallengeValid(const uint32_t* challenge) {
    if (!challenge)
        return false;
    // The values are unsigned, so this one comparison covers the whole range: a negative number
    // sent by the server would appear as a huge one and fail too.
    for (unsigned k = 0; k < ACT_MATRIX_CARD_CHALLENGES; ++k)
        if (challenge[k] >= ACT_MATRIX_CARD_VALUE_CELLS)
            return false;
    return true;
}

// ---- cell ----

struct Cell {
    // Starts as 0 because the block is allocated zero-filled, and changes only through
    // CellSetMark.
    unsigned type;
};

void CellContent(const FrameMsgHdr* hdr, const Cell* cell, const FrameContentRecord* record) {
    const FrameRectF rect = record->frameRect;
    const FramePointF size = {1, 1}, pos = {0, 0};
    // Layer 0 holds the colour of a marked cell and layer 1 the shared texture. Each is rebuilt
    // only when its bit is set in the layer mask. The solid material is made for this call and
    // closed here, while s_cellMaterial stays open for the other cells.
    if (cell && cell->type != ACT_MATRIX_CELL_TYPE_PLAIN && (record->layerMask & 0x1)) {
        const uint32_t color = CELL_COLORS[cell->type];
        if (HGrMaterial solid = GrMaterialCreateSolidEx(&color, 0x3E0, 0)) {
            FrameSetContentModel(hdr->frameId, &rect, solid, &size, &pos, 0, nullptr);
            HandleClose(solid);
        }
    }
    if (s_cellMaterial && (record->layerMask & 0x2))
        FrameSetContentModel(hdr->frameId, &rect, s_cellMaterial, &size, &pos, 1, nullptr);
}

void CellSetMark(unsigned frameId, Cell* cell, unsigned type, wchar_t ch) {
    if (!cell)
        return;
    const wchar_t text[2] = {ch, 0};
    if (unsigned child = MatrixCardChild(frameId, ACT_MATRIX_CELL_CHILD_TEXT))
        CtlTextSetCodedText(child, TextEncodeIdArgs(STR_LITERAL, TEXT_PARAM_STR1, text, 0));
    // The type must be stored before the frame is invalidated, since CellContent picks the colour
    // from it when the content is built again. A later mark replaces both the character and the
    // type.
    cell->type = type;
    FrameInvalidate(frameId);
}

// ---- grid ----

void GridPlace(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    if (!items || !record)
        return;
    const float w = record->clientWidth / ACT_MATRIX_COLUMN_COUNT;
    const float h = record->clientHeight / ACT_MATRIX_ROW_COUNT;
    // Item order is the only link between an item and its place, so GridBuild must add the cells
    // row by row. Heights count from the bottom edge, so row 0 goes to the top. On a card of 256 x
    // 256 each cell is 25.6 wide and high, and item 11 (row 1, column 1) lands at x = 25.6, y =
    // 256 - 51.2 = 204.8.
    for (unsigned i = 0; i < items->Count(); ++i) {
        const unsigned row = i / ACT_MATRIX_COLUMN_COUNT, column = i % ACT_MATRIX_COLUMN_COUNT;
        ActPlace((*items)[i], column * w, record->clientHeight - (row + 1) * h, w, h);
    }
}

void GridBuild(unsigned frameId, const uint32_t* challenge) {
    const unsigned list = FrameCreate(frameId, GRID_LIST_STYLES, 0, CtlFrameListProc, nullptr, nullptr);
    if (!list)
        return;
    // The handler is installed before the first cell is added, so the list already knows its
    // layout when items arrive.
    FrameSendMessage(list, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, reinterpret_cast<uintptr_t>(&GridPlace), 0);
    unsigned cells[CELLS] = {};
    for (unsigned i = 0; i < CELLS; ++i)
        cells[i] = CtlFrameListAddItem(list, 0, i, ActMatrixCardCellProc, nullptr);
    for (unsigned k = 1; k < ACT_MATRIX_ROW_COUNT; ++k) {
        FrameSendMessage(cells[k * ACT_MATRIX_COLUMN_COUNT], ACT_MATRIX_CELL_MSG_SET_HEADER, L'1' + k - 1, 0);
        FrameSendMessage(cells[k], ACT_MATRIX_CELL_MSG_SET_HEADER, L'A' + k - 1, 0);
    }
    // With no usable challenge the grid still shows its headers. This check also keeps the index
    // computed below inside the cells array.
    if (!ChallengeValid(challenge))
        return;
    for (unsigned k = 0; k < ACT_MATRIX_CARD_CHALLENGES; ++k) {
        const unsigned n = challenge[k];
        // Turns a number in the 9 x 9 value area into an index in the 10 x 10 grid, skipping the
        // header row and column. For 40: 40 % 9 = 4 and 40 / 9 = 4, so 4 + 10 * 4 + 10 + 1 = 55,
        // which is row 5, column 5, or E5. The limits 0 and 80 give 11 (A1) and 99 (I9).
        const unsigned cell = (n % VALUE_SIDE) + ACT_MATRIX_COLUMN_COUNT * (n / VALUE_SIDE) + ACT_MATRIX_COLUMN_COUNT + 1;
        // The mark is the position in the challenge, starting at 1, so the player sees in which
        // order to enter the values.
        FrameSendMessage(cells[cell], ACT_MATRIX_CELL_MSG_SET_CHALLENGE, L'1' + k, 0);
    }
}

// ---- digit pad ----

void PadBuild(unsigned frameId) {
    for (unsigned i = 0; i < PAD_DIGITS; ++i) {
        // The child code of a key is its digit. The shuffle in PadLayout moves frames but leaves
        // codes and labels alone, so a click reports the right digit wherever the key lies.
        const unsigned button = FrameCreate(frameId, PAD_BTN_STYLES, i, UiCtlBtnProc, nullptr, nullptr);
        const wchar_t label[2] = {(wchar_t)(L'0' + i), 0};
        if (button)
            CtlBtnSetText(button, label);
    }
    SetCodedLabel(FrameCreate(frameId, PAD_BTN_STYLES, ACT_MATRIX_PAD_CHILD_CLEAR, UiCtlBtnProc, nullptr, nullptr),
                  STR_CLEAR);
}

void PadLayout(unsigned frameId, const FrameClientChangedRecord* record) {
    const float f = FrameGetFontHeight(frameId);
    // Distance from one key to the next: the key plus a gap of half the font height. With a font
    // height of 16 it is 40.
    const float d = f / 2 + PAD_KEY;
    const float top = record->clientHeight;
    unsigned position[PAD_DIGITS];
    for (unsigned i = 0; i < PAD_DIGITS; ++i)
        position[i] = i;
    // Swapping only moves entries around, so each digit keeps a place of its own. The order is
    // drawn again at each client change, so resizing the pad also moves the keys.
    for (unsigned i = 0; i < PAD_DIGITS; ++i) {
        const unsigned j = (unsigned)RandRange(0, PAD_DIGITS);
        const unsigned t = position[i];
        position[i] = position[j];
        position[j] = t;
    }
    for (unsigned i = 0; i < PAD_DIGITS; ++i) {
        const unsigned p = position[i];
        // Places 0 to 8 fill three rows of three from the top; place 9 is the left end of a fourth
        // row.
        ActPlace(MatrixCardChild(frameId, i), (p % 3) * d, top - (p / 3) * d - PAD_KEY, PAD_KEY, PAD_KEY);
    }
    // The clear button takes the two places left in the fourth row, hence one key plus one step in
    // width. Its right edge, d + 32 + d, lines up with the third column.
    ActPlace(MatrixCardChild(frameId, ACT_MATRIX_PAD_CHILD_CLEAR), d, top - 3 * d - PAD_KEY, PAD_KEY + d, PAD_KEY);
}

// ---- dialog ----

class CMatrixCard : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t record) override;
    void OnResized(uintptr_t record) override;
    void OnSizeQuery(uintptr_t query) override;

private:
    // Looked up anew at each use instead of being kept, so callers must be ready for 0 when the
    // field does not exist.
    unsigned Field() const { return MatrixCardChild(m_frameId, ACT_MATRIX_CARD_CHILD_ANSWER); }
    unsigned FieldLength() const;
    void UpdateSubmit();
    void Submit();
    void AddDigit(unsigned digit);
    float TitleHeight(float width) const;
};

// Builds the child frames even for an unusable challenge, so that the layout is the same in both
// cases; the difference is made at the end by disabling the input parts and showing the error box.
void CMatrixCard::OnCreate(uintptr_t param) {
    const unsigned id = m_frameId;
    const uint32_t* challenge = static_cast<const uint32_t*>(CreateParam(param));
    const bool valid = ChallengeValid(challenge);
    if (!valid) {
        if (challenge)
            LogMsg(LOG_SEVERITY_WARNING, "ActMatrixCard: challenge cells %u %u %u outside the card", challenge[0],
                   challenge[1], challenge[2]);
        else
            LogMsg(LOG_SEVERITY_WARNING, "ActMatrixCard: no challenge");
    }
    if (unsigned title = FrameCreate(id, TEXT_STYLES, ACT_MATRIX_CARD_CHILD_TITLE, CtlTextProc, nullptr, nullptr)) {
        CtlTextSetCodedText(title, TextEncodeId(STR_TITLE));
        FrameSetTextStyle(title, TEXT_STYLE_TITLE);
    }
    SetCodedLabel(FrameCreate(id, BTN_STYLES, ACT_MATRIX_CARD_CHILD_CANCEL, UiCtlBtnProc, nullptr, nullptr),
                  STR_CANCEL);
    // Starts disabled because the field is empty; UpdateSubmit enables it once there is text.
    SetCodedLabel(FrameCreate(id, BTN_STYLES | FRAME_STYLE_DISABLED, ACT_MATRIX_CARD_CHILD_SUBMIT, UiCtlBtnProc,
                              nullptr, nullptr),
                  STR_SUBMIT);
    if (unsigned field = FrameCreate(id, EDIT_STYLES, ACT_MATRIX_CARD_CHILD_ANSWER, UiCtlEditProc, nullptr, nullptr))
        FrameSendMessage(field, CTL_EDIT_MSG_SET_MAX_CHARS, ACT_MATRIX_ANSWER_CHARS, 0);
    if (unsigned label = FrameCreate(id, TEXT_STYLES, ACT_MATRIX_CARD_CHILD_LABEL, CtlTextProc, nullptr, nullptr))
        CtlTextSetCodedText(label, TextEncodeId(STR_LABEL));
    // An invalid challenge is passed on as null, so the grid draws no challenge marks.
    FrameCreate(id, PART_STYLES, ACT_MATRIX_CARD_CHILD_CARD, ActMatrixCardGridProc,
                valid ? const_cast<uint32_t*>(challenge) : nullptr, nullptr);
    FrameCreate(id, PART_STYLES, ACT_MATRIX_CARD_CHILD_PAD, ActMatrixCardPadProc, nullptr, nullptr);
    if (!valid) {
        // Cancel is left enabled, so the player can leave by that button as well as by dismissing
        // the error box.
        for (unsigned child : {ACT_MATRIX_CARD_CHILD_ANSWER, ACT_MATRIX_CARD_CHILD_PAD, ACT_MATRIX_CARD_CHILD_SUBMIT})
            FrameEnable(MatrixCardChild(id, child), false);
        UiErrorCreateTextFrame(id, CHILD_ERROR, TextEncodeId(STR_UNKNOWN_ERROR), false, false);
    } else if (unsigned field = Field()) {
        FrameSetFocus(field);
    }
}

unsigned CMatrixCard::FieldLength() const {
    // Stays 0 when there is no field, which makes UpdateSubmit disable the button.
    uint32_t length = 0;
    if (unsigned field = Field())
        FrameSendMessage(field, CTL_EDIT_MSG_GET_LENGTH, 0, reinterpret_cast<uintptr_t>(&length));
    return length;
}

void CMatrixCard::UpdateSubmit() {
    if (unsigned submit = MatrixCardChild(m_frameId, ACT_MATRIX_CARD_CHILD_SUBMIT))
        FrameEnable(submit, FieldLength() != 0);
}

void CMatrixCard::Submit() {
    const unsigned field = Field();
    if (!field)
        return;
    wchar_t answer[ACT_MATRIX_ANSWER_CHARS] = {};
    CtlEditGetText(field, ACT_MATRIX_ANSWER_CHARS, answer);
    // The owner receives a pointer into this stack buffer, valid only during the call; it must
    // copy the answer if it needs it later.
    FrameNotify(m_frameId, ACT_MATRIX_CARD_NOTIFY_ANSWER, reinterpret_cast<uintptr_t>(answer), 0);
    // SecureZeroMemory is used because the compiler may drop an ordinary memset on a buffer that
    // is not read again.
    SecureZeroMemory(answer, sizeof(answer));
    // The owner's handler may have closed the dialog by now, so the field is checked before it is
    // emptied for the next attempt.
    if (FrameIsValid(field))
        CtlEditSetText(field, L"");
    if (FrameIsValid(m_frameId))
        UpdateSubmit();
}

void CMatrixCard::AddDigit(unsigned digit) {
    const unsigned field = Field();
    if (!field || digit >= PAD_DIGITS)
        return;
    // One place is reserved for the terminating null. When the field is full the digit is dropped
    // without a message.
    if (FieldLength() < ACT_MATRIX_ANSWER_CHARS - 1) {
        wchar_t text[ACT_MATRIX_ANSWER_CHARS] = {};
        CtlEditGetText(field, ACT_MATRIX_ANSWER_CHARS, text);
        const size_t n = wcslen(text);
        // The copied text is measured again because the two writes below depend on its real
        // length: n + 1 must still be an index inside the buffer.
        if (n < ACT_MATRIX_ANSWER_CHARS - 1) {
            text[n] = (wchar_t)(L'0' + digit);
            text[n + 1] = 0;
            CtlEditSetText(field, text);
        }
        SecureZeroMemory(text, sizeof(text));
    }
    // The button is refreshed here directly, so its state does not depend on the edit control
    // reporting a text set by code.
    UpdateSubmit();
}

void CMatrixCard::OnChildNotify(uintptr_t record) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(record);
    if (!n)
        return;
    switch (n->childId) {
    case ACT_MATRIX_CARD_CHILD_CANCEL:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(m_frameId, ACT_MATRIX_CARD_NOTIFY_CANCEL, 0, 0);
        break;
    case ACT_MATRIX_CARD_CHILD_SUBMIT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            Submit();
        break;
    case ACT_MATRIX_CARD_CHILD_ANSWER:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
            UpdateSubmit();
        break;
    case ACT_MATRIX_CARD_CHILD_PAD:
        if (n->notifyId == ACT_MATRIX_PAD_NOTIFY_DIGIT) {
            AddDigit((unsigned)n->param1);
        } else if (n->notifyId == ACT_MATRIX_PAD_NOTIFY_CLEAR) {
            if (unsigned field = Field())
                CtlEditSetText(field, L"");
            UpdateSubmit();
        }
        break;
    case CHILD_ERROR:
        // Dismissing the box sends the owner the same notification as the Cancel button, so it
        // needs no separate case for a bad challenge.
        if (n->notifyId == UI_ERROR_NOTIFY_DISMISSED) {
            FrameDestroy(n->frameId);
            FrameNotify(m_frameId, ACT_MATRIX_CARD_NOTIFY_CANCEL, 0, 0);
        }
        break;
    default:
        break;
    }
}

float CMatrixCard::TitleHeight(float width) const {
    return ActNaturalHeight(MatrixCardChild(m_frameId, ACT_MATRIX_CARD_CHILD_TITLE), width);
}

// Text 0 across the top; below it the card with the answer label and field
// under it, and beside the card the pad over the two buttons.
void CMatrixCard::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* record = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!record)
        return;
    const unsigned id = m_frameId;
    const float f = FrameGetFontHeight(id), m = f / 2;
    const float w = record->clientWidth, h = record->clientHeight;
    const float titleH = TitleHeight(w);
    ActPlace(MatrixCardChild(id, ACT_MATRIX_CARD_CHILD_TITLE), 0, h - titleH, w, titleH);
    // From here y is the running lower edge of the left column; heights count upwards, so each
    // part is placed at y minus its own height.
    float y = h - titleH - m;
    ActPlace(MatrixCardChild(id, ACT_MATRIX_CARD_CHILD_CARD), 0, y - CARD_SIDE, CARD_SIDE, CARD_SIDE);
    const float side = CARD_SIDE + m;
    // Must match the size ActMatrixCardPadProc reports, which is what PadLayout fills exactly. A
    // font height of 16 gives 112 x 152.
    const float padW = f + 96, padH = 3 * f / 2 + 128;
    ActPlace(MatrixCardChild(id, ACT_MATRIX_CARD_CHILD_PAD), side, y - padH, padW, padH);
    float by = y - padH - m;
    // The order of this list is the order on screen: submit directly under the pad, cancel below
    // it.
    for (unsigned child : {ACT_MATRIX_CARD_CHILD_SUBMIT, ACT_MATRIX_CARD_CHILD_CANCEL}) {
        const unsigned button = MatrixCardChild(id, child);
        const float bh = ActNaturalHeight(button, BUTTON_WIDTH);
        ActPlace(button, side, by - bh, BUTTON_WIDTH, bh);
        by -= bh + m;
    }
    y -= CARD_SIDE + m;
    const unsigned label = MatrixCardChild(id, ACT_MATRIX_CARD_CHILD_LABEL);
    const float labelH = ActNaturalHeight(label, CARD_SIDE);
    ActPlace(label, 0, y - labelH, CARD_SIDE, labelH);
    y -= labelH;
    const unsigned field = Field();
    const float fieldH = ActNaturalHeight(field, CARD_SIDE);
    ActPlace(field, 0, y - fieldH, CARD_SIDE, fieldH);
}

void CMatrixCard::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param);
    if (!query || !query->result)
        return;
    const unsigned id = m_frameId;
    const float f = FrameGetFontHeight(id);
    // The title may wrap, so its height is asked for at the full width the dialog is about to
    // request: 256 + 8 + 120 = 384 with a font height of 16.
    const float titleH = TitleHeight(CARD_SIDE + f / 2 + BUTTON_WIDTH);
    const float labelH = ActNaturalHeight(MatrixCardChild(id, ACT_MATRIX_CARD_CHILD_LABEL), CARD_SIDE);
    const float fieldH = ActNaturalHeight(Field(), CARD_SIDE);
    *query->result = {CARD_SIDE + f / 2 + BUTTON_WIDTH, titleH + CARD_SIDE + labelH + fieldH + 2 * f};
}

}  // namespace

int ActMatrixCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        // Names the default dialog procedure as the base class. This query is answered here and
        // does not reach the CMatrixCard instance.
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    }
    return UiCtlInstance<CMatrixCard>(hdr, param1, param2);
}

int ActMatrixCardGridProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // Default handling runs first, so the frame is set up before the list and its cells are
        // created inside it.
        int result = FrameDefProc(hdr, param1, param2);
        GridBuild(hdr->frameId, static_cast<const uint32_t*>(CreateParam(param1)));
        return result;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActMatrixCardCellProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The frame's parameter slot owns the Cell. It is null until FRAME_MSG_CREATE and again after
    // FRAME_MSG_DESTROY, so the handlers below have to accept a null cell.
    Cell* cell = hdr->param ? static_cast<Cell*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        if (!s_cellMaterial) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(CELL_TEXTURE, path);
            s_cellMaterial = FrameArtGetMaterial(path, 7, 0);
        }
        break;
    case FRAME_MSG_CLASS_RELEASED:
        if (s_cellMaterial)
            HandleClose(s_cellMaterial);
        s_cellMaterial = nullptr;
        break;
    case FRAME_MSG_CREATE:
        // An occupied slot is left alone, so a block already there is not overwritten and lost.
        if (hdr->param && !*hdr->param)
            *hdr->param = ALLOC(sizeof(Cell), MEM_FLAG_ZERO);
        if (unsigned text = FrameCreate(hdr->frameId, CELL_TEXT_STYLES, ACT_MATRIX_CELL_CHILD_TEXT, CtlTextProc,
                                        nullptr, nullptr))
            FrameSetMouseFlags(text, 0, ~0u);
        break;
    case FRAME_MSG_DESTROY:
        if (cell) {
            // The slot is cleared along with the block, so a message arriving later finds null
            // rather than freed memory.
            FREE(cell);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_CONTENT:
        if (param1)
            CellContent(hdr, cell, reinterpret_cast<const FrameContentRecord*>(param1));
        break;
    case ACT_MATRIX_CELL_MSG_SET_HEADER:
        CellSetMark(hdr->frameId, cell, ACT_MATRIX_CELL_TYPE_HEADER, (wchar_t)param1);
        return 1;
    case ACT_MATRIX_CELL_MSG_SET_CHALLENGE:
        CellSetMark(hdr->frameId, cell, ACT_MATRIX_CELL_TYPE_CHALLENGE, (wchar_t)param1);
        return 1;
    case ACT_MATRIX_CELL_MSG_GET_TYPE:
        return cell ? (int)cell->type : 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActMatrixCardPadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        int result = FrameDefProc(hdr, param1, param2);
        PadBuild(hdr->frameId);
        return result;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Translates button clicks into the pad's own two notifications, so the dialog does not
        // need to know the pad's child codes. Other notifications from the keys stop here.
        if (n && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            if (n->childId == ACT_MATRIX_PAD_CHILD_CLEAR)
                FrameNotify(hdr->frameId, ACT_MATRIX_PAD_NOTIFY_CLEAR, 0, 0);
            else if (n->childId < PAD_DIGITS)
                FrameNotify(hdr->frameId, ACT_MATRIX_PAD_NOTIFY_DIGIT, n->childId, 0);
        }
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (param1)
            PadLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY: {
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            // Three keys and two gaps across, four keys and three gaps down: with d = f / 2 + 32,
            // that is 2d + 32 = f + 96 and 3d + 32 = 3f / 2 + 128. It is written after the default
            // handling so that this result stands.
            const float f = FrameGetFontHeight(hdr->frameId);
            *query->result = {f + 96, 3 * f / 2 + 128};
        }
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
