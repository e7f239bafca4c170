// Store account creation pages: CreateNew takes the personal details (two
// names, the birth date, an address, a telephone number and a further
// name), CreateLogin the account name, the password twice and two more
// texts.  Each page checks its fields as they are typed, shows one
// requirement indicator per rule and tells the store frame whether every
// rule is met; the store frame then reads both pages into one zeroed
// StoreAccountRecord (class message 70) for the creation request.
//
// The age counts from today's UTC date of the event context.  The repeated
// password must equal the password exactly.  What the player typed into
// the names, the address, the telephone and the passwords is emptied when
// the fields go with the store frame; the record itself is the store
// frame's, which wipes it once the request holds its copy.
#include "qv/ui/store/storecreate.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <initializer_list>

#include "base/os/win32/ostime.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/namerule.h"
#include "qv/const/constcountry.h"
#include "qv/const/consttime.h"
#include "qv/ui/store/storeapi.h"
#include "qv/ui/store/storecheckout.h"
#include "qv/ui/store/storestart.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllabeledit.h"
#include "qv/ui/uictlskin.h"

namespace {

// Values shared by both pages. The character minimums are compared with text lengths that leave
// out the terminator, while CREATE_READ_CHARS is a buffer size that includes it.
enum : unsigned {
    CREATE_STYLE_CHILD = 0x300,
    CREATE_STYLE_HIDDEN = 0x1,
    CREATE_STYLE_LABEL = 0x8300,
    CREATE_STYLE_LIST = 0x1300,
    CREATE_STYLE_OPTION = 0x40300,
    CREATE_STYLE_CHECK = 0x8300,
    CREATE_CLASS_QUERY_FLAG = 0x1000,
    // Used in both directions: the fields send this id to the page when they change, and the page
    // sends the same id to its own parent from Report.
    CREATE_NOTIFY_REPORT = 6,
    CREATE_MSG_WRITE = 70,
    CREATE_TEXT_NONE = 1,
    CREATE_TEXT_DAY = 4,
    CREATE_TEXT_YEAR = 8,
    CREATE_TEXT_NO_COUNTRY = 79,
    CREATE_FIRST_YEAR = 1900,
    CREATE_MIN_AGE = 13,
    CREATE_PHONE_DIGITS = 9,
    CREATE_READ_CHARS = 272,        // more than any field holds
    CREATE_ACCOUNT_MIN = 5,
    CREATE_PASSWORD_MIN = 8,
    CREATE_PASSWORD_SCAN = 16,      // characters 2 to 16 may hold the non-letter
    CREATE_TEXT5_MIN = 3,
};

const float CREATE_LIST_HEIGHT = 160.0f;
// Codes in the packed form the lists carry as item data, so a selection can be compared without
// unpacking. CREATE_CODE_NONE is a real entry's data, which is why AddressRule tests for it
// besides 0. CREATE_CODE_OTHER is mixed case, and the comparisons are exact.
const uint32_t CREATE_CODE_NONE = StoreCountryCodeWord('_', '_');
const uint32_t CREATE_CODE_US = StoreCountryCodeWord('U', 'S');
const uint32_t CREATE_CODE_OTHER = StoreCountryCodeWord('O', 't');

// Entry i is the text of the indicator that Report drives from bit 1 << i of m_rules, so this
// order has to follow the rule bits. The same holds for the login texts below.
const unsigned s_storeNewIndicatorTexts[STORE_NEW_RULES] = {41043, 44248, 41046, 41045, 41044};
const unsigned s_storeLoginIndicatorTexts[STORE_LOGIN_RULES] = {36300, 36301, 36302};

// A labelled edit of the pages: label, edit style and length (the edit's
// room, terminator included, which each record field takes whole).
struct StoreCreateEditRow {
    unsigned child;
    unsigned editStyle;
    unsigned label;
    unsigned chars;
    // Creates the edit hidden. A hidden row takes no room in StoreCreateArrange until something
    // shows it.
    bool hidden;
};

// The lengths count the terminator, so 28 leaves room for 27 characters. Write reads the fields
// with its own sizes, which must be no smaller than these or the end of a text is cut: the
// telephone has 18 here and 20 there, the further name 50 here and 64 there.
const StoreCreateEditRow s_storeNewEdits[] = {
    {STORE_NEW_CHILD_NAME1, CTL_EDIT_STYLE_ENABLE_IME, 34867, 28, false},
    {STORE_NEW_CHILD_NAME2, CTL_EDIT_STYLE_ENABLE_IME, 34868, 28, false},
    {STORE_NEW_CHILD_ADDRESS1, CTL_EDIT_STYLE_ENABLE_IME, 34872, 32, false},
    {STORE_NEW_CHILD_ADDRESS2, CTL_EDIT_STYLE_ENABLE_IME, CREATE_TEXT_NONE, 32, false},
    {STORE_NEW_CHILD_CITY, CTL_EDIT_STYLE_ENABLE_IME, 36095, 28, false},
    {STORE_NEW_CHILD_POSTAL, 0, 34887, 12, false},
    {STORE_NEW_CHILD_OTHER_STATE, CTL_EDIT_STYLE_ENABLE_IME, 40399, 32, true},
    {STORE_NEW_CHILD_PHONE, 0, 34874, 18, false},
    {STORE_NEW_CHILD_FURTHER_NAME, 0, 34876, 50, false},
};

// With the terminator taken off, an account name can have up to 11 characters and a password up to
// 12. Together with the minimums this gives 5 to 11 and 8 to 12. Raising a length here also means
// checking the size used in CStoreCreateLogin::Write.
const StoreCreateEditRow s_storeLoginEdits[] = {
    {STORE_LOGIN_CHILD_ACCOUNT, CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC, 34877, 12, false},
    {STORE_LOGIN_CHILD_PASSWORD, CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_NO_WHITESPACE, 34878, 13, false},
    {STORE_LOGIN_CHILD_REPEAT, CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_NO_WHITESPACE, 36098, 13, false},
    {STORE_LOGIN_CHILD_TEXT5, CTL_EDIT_STYLE_ENABLE_IME, 34869, 256, false},
    {STORE_LOGIN_CHILD_TEXT6, CTL_EDIT_STYLE_ENABLE_IME, 34870, 32, false},
};

// ---- shared helpers ----

unsigned StoreCreateEdit(unsigned parent, const StoreCreateEditRow& row) {
    // This block lives on the stack and is handed over by address, so the label edit must take
    // what it needs from it before FrameCreate returns.
    UiCtlLabelEditCreate create = {row.editStyle, TextEncodeId(row.label)};
    const unsigned styles = CREATE_STYLE_CHILD | (row.hidden ? (unsigned)CREATE_STYLE_HIDDEN : 0u);
    const unsigned edit = FrameCreate(parent, styles, row.child, UiCtlLabelEditProc, &create, nullptr);
    if (!edit)
        return 0;
    // Sent to the labelled edit as a whole, while the filter below has to go on its inner box.
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, row.chars, 0);
    // Characters reach the edit box itself: the filter sits on it.
    if (unsigned box = FrameGetChild(edit, UI_CTL_LABELEDIT_CHILD_EDIT))
        FramePushClass(box, StoreEditFilterProc, 0);
    return edit;
}

unsigned StoreCreateText(unsigned parent, unsigned child, unsigned styles, unsigned stringId) {
    return FrameCreate(parent, styles, child, CtlTextProc, (void*)TextEncodeId(stringId), nullptr);
}

unsigned StoreCreateIndicator(unsigned parent, unsigned child, unsigned stringId) {
    // The indicator receives the bare string id in the pointer argument, unlike the text frames
    // above, which receive encoded text. The two kinds of argument must not be swapped.
    return FrameCreate(parent, CREATE_STYLE_CHILD, child, StoreRequirementProc, (void*)(uintptr_t)stringId, nullptr);
}

unsigned StoreCreateList(unsigned parent, unsigned child, unsigned styles) {
    const unsigned list = FrameCreate(parent, styles, child, UiCtlDropListProc, nullptr, nullptr);
    if (list)
        CtlDropListSetMaxHeight(list, CREATE_LIST_HEIGHT);
    return list;
}

// The text of an edit into out (chars characters, always terminated).
void StoreCreateGetText(unsigned parent, unsigned child, unsigned chars, wchar_t* out) {
    // Emptied first, so that a child that does not exist reads as an empty text. The rules then
    // count it as not filled in and Write stores an empty string.
    out[0] = 0;
    if (unsigned edit = FrameGetChild(parent, child))
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_TEXT, chars, reinterpret_cast<uintptr_t>(out));
    // Terminates the text even when it fills the whole buffer. chars must therefore be at least 1
    // and must be the true size of out, since this writes its last element.
    out[chars - 1] = 0;
}

// Length in characters without the terminator, 0 for a missing field.
unsigned StoreCreateTextLength(unsigned parent, unsigned child) {
    wchar_t text[CREATE_READ_CHARS];
    StoreCreateGetText(parent, child, CREATE_READ_CHARS, text);
    const unsigned length = (unsigned)wcslen(text);
    // The buffer may hold personal details. SecureZeroMemory is used because a plain memset of a
    // local that is not read again may be dropped by the optimiser.
    SecureZeroMemory(text, sizeof(text));
    return length;
}

void StoreCreateEmpty(unsigned parent, unsigned child) {
    if (unsigned edit = FrameGetChild(parent, child))
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(L""), 0);
}

void StoreCreateShow(unsigned parent, unsigned child, bool show) {
    if (unsigned frame = FrameGetChild(parent, child))
        FrameShow(frame, show ? 1 : 0);
}

// A missing child counts as not shown.
bool StoreCreateShown(unsigned parent, unsigned child) {
    const unsigned frame = FrameGetChild(parent, child);
    return frame && FrameIsShown(frame);
}

bool StoreCreateChecked(unsigned parent, unsigned child) {
    // Stays 0 when the button is missing, which then reads as not checked.
    int checked = 0;
    if (unsigned button = FrameGetChild(parent, child))
        FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, 0, reinterpret_cast<uintptr_t>(&checked));
    return checked != 0;
}

// The data of a list's selected entry, 0 when nothing is selected.
uint32_t StoreCreateSelectedData(unsigned parent, unsigned child) {
    const unsigned list = FrameGetChild(parent, child);
    // 0 also stands for a missing or empty list. Entries must therefore not use 0 as their data if
    // a caller has to tell them from no selection; months, days and years start above it.
    if (!list || !CtlDropListGetCount(list))
        return 0;
    const unsigned index = CtlDropListGetSelection(list);
    if (index == CTL_DROPLIST_INDEX_NULL || index >= CtlDropListGetCount(list))
        return 0;
    return CtlDropListGetItemData(list, index);
}

// Writes a two-letter code as wide text; out needs room for three characters. A code whose first
// character is 0 gives an empty string, with the second character cleared as well.
void StoreCreateCopyCode(wchar_t* out, uint32_t code) {
    char text[3];
    StoreCountryCodeUnpack(code, text);
    // The cast keeps a char above 127 from being sign-extended when it is widened.
    out[0] = (unsigned char)text[0];
    out[1] = text[0] ? (unsigned char)text[1] : 0;
    out[2] = 0;
}

// Plain ASCII on purpose of the rules: an accented letter such as é is no letter here, so it
// cannot start an account name or password, but it does count as the non-letter a password needs.
bool StoreCreateIsAsciiLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// today is zeroed before the conversion fills it.
OsTimeDesc StoreCreateToday() {
    OsTimeDesc today = {};
    OsFileTimeToDesc(TimeGetFileTime(), &today);
    return today;
}

// Rows of the pages' layouts, from the top, each followed by a gap of u.
enum : unsigned {
    CREATE_ROW_ACROSS = 0,      // one frame across the width
    CREATE_ROW_EDIT = 1,        // a labelled edit whose box starts at the label column; frames[1] at its right
    CREATE_ROW_LABELLED = 2,    // a text label in the label column, the other frames share the rest
    CREATE_ROW_HALVES = 3,      // two frames side by side, half the width each
};

// One layout row. frames[0] decides whether the row exists at all: if it is missing or hidden, the
// whole row is skipped together with its gap. Later frames may be missing or hidden one by one.
// Entries beyond count are not looked at, and x and w in StoreCreateArrange have room for four,
// like frames.
struct StoreCreateRow {
    unsigned kind;
    unsigned frames[4];
    unsigned count;
    bool lists;                 // frames[1] on are drop lists
};

// The size a frame asks for when offered this width; a missing frame asks for nothing.
FrameSizeF StoreCreateNatural(unsigned frame, float width) {
    FrameSizeF limits = {width, 0};
    return frame ? FrameCalcDims(frame, &limits) : FrameSizeF{0, 0};
}

void StoreCreatePlace(unsigned frame, float x, float top, float w, float h) {
    if (!frame)
        return;
    // The vertical axis points upwards and a frame is placed by its lower edge. With top 300 and h
    // 20 the frame lies from 280 to 300, and with u at 8 the next row starts from top 272.
    const FramePointF at = {x, top - h};
    const FrameSizeF size = {w > 0 ? w : 0, h};
    FrameSetPlacement(frame, &at, &size);
}

bool StoreCreateRowShown(const StoreCreateRow& row) {
    return row.count && row.frames[0] && FrameIsShown(row.frames[0]);
}

// Places the rows from top downwards (when place) and answers the height
// they take with their gaps.  Drop lists are listHeight tall: a list's own
// answer measures every entry's text, which its height never depends on.
float StoreCreateArrange(unsigned frameId, const StoreCreateRow* rows, unsigned count, float width, float top,
                         bool place, float listHeight = 0) {
    // The gap is half the font height, so the spacing grows with the text.
    const float u = FrameGetFontHeight(frameId) / 2;
    float column = 0;
    for (unsigned r = 0; r < count; ++r) {
        const StoreCreateRow& row = rows[r];
        if (!StoreCreateRowShown(row))
            continue;
        float w = 0;
        // The first value of the pair is how far the edit's box lies from the frame's left side,
        // that is, the width its label takes.
        if (row.kind == CREATE_ROW_EDIT)
            w = UiCtlQueryPair(row.frames[0]).a;
        else if (row.kind == CREATE_ROW_LABELLED)
            w = StoreCreateNatural(row.frames[0], 0).w;
        // Hidden rows were skipped above, so showing or hiding a row can move the column for all
        // the others.
        column = w > column ? w : column;
    }
    float used = 0;
    for (unsigned r = 0; r < count; ++r) {
        const StoreCreateRow& row = rows[r];
        if (!StoreCreateRowShown(row))
            continue;
        float x[4] = {0, 0, 0, 0}, w[4] = {0, 0, 0, 0};
        switch (row.kind) {
        case CREATE_ROW_ACROSS:
            w[0] = width;
            break;
        case CREATE_ROW_EDIT: {
            // Moves the frame right by the amount its label is narrower than the column, so that
            // the boxes line up. With column 80 and a label part of 50 the frame starts at 30 and
            // its box at 80.
            const float shift = column - UiCtlQueryPair(row.frames[0]).a;
            float rest = width - shift;
            if (row.count > 1 && row.frames[1] && FrameIsShown(row.frames[1])) {
                // The frame at the right is offered a third of the width but takes only what it
                // asks for, and the edit gives up that much plus a gap. With width 400, shift 30,
                // u 8 and 60 for the right frame, that one starts at 340 and the edit is 302 wide,
                // ending at 332.
                w[1] = StoreCreateNatural(row.frames[1], width / 3).w;
                x[1] = width - w[1];
                rest -= w[1] + u;
            }
            x[0] = shift;
            w[0] = rest;
            break;
        }
        case CREATE_ROW_LABELLED: {
            w[0] = column;
            // Hidden frames are left out of the count, so the shown ones share the whole space and
            // leave no hole.
            unsigned shown = 0;
            for (unsigned i = 1; i < row.count; ++i)
                if (row.frames[i] && FrameIsShown(row.frames[i]))
                    ++shown;
            const float start = column + u;
            // Between n frames lie n - 1 gaps. With width 400, column 80, u 8 and three frames,
            // start is 88 and each gets (400 - 88 - 16) / 3, about 98.7, so the last one ends at
            // 400. The test for shown avoids a division by zero when the label stands alone.
            const float each = shown ? (width - start - u * (shown - 1)) / shown : 0;
            float at = start;
            for (unsigned i = 1; i < row.count; ++i) {
                if (!row.frames[i] || !FrameIsShown(row.frames[i]))
                    continue;
                x[i] = at;
                w[i] = each;
                at += each + u;
            }
            break;
        }
        case CREATE_ROW_HALVES:
            // Half the width is kept even if the row holds a single frame, which then stays in the
            // left half under the ones above it.
            w[0] = (width - u) / 2;
            x[1] = w[0] + u;
            w[1] = w[0];
            break;
        }
        float height = 0;
        for (unsigned i = 0; i < row.count; ++i)
            if (row.frames[i] && FrameIsShown(row.frames[i])) {
                // Heights are measured with the widths just worked out, since a text may need more
                // lines when it is narrower. The tallest frame sets the height and the whole row
                // gets it.
                const float h = row.lists && i > 0 ? listHeight
                                                   : StoreCreateNatural(row.frames[i], w[i] > 0 ? w[i] : 0).h;
                height = h > height ? h : height;
            }
        if (place)
            for (unsigned i = 0; i < row.count; ++i)
                if (row.frames[i] && FrameIsShown(row.frames[i]))
                    StoreCreatePlace(row.frames[i], x[i], top - used, w[i], height);
        // The gap is added after the last row too, so the result includes a trailing u. Arrange
        // relies on this to keep the indicators apart from the fields.
        used += height + u;
    }
    return used;
}

// ---- CreateNew ----

class CStoreCreateNew : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    // Sets the state fields again on enabling, so that they follow the chosen codes whatever was
    // shown before.
    void OnEnableChanged(uintptr_t param) override {
        if (param)
            ApplyVisibility();
    }
    void OnLanguageChanged(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;
    void OnResized(uintptr_t param) override;
    void OnSizeQuery(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    // One bit per met rule. Report compares the whole word with STORE_NEW_COMPLETE, so no other
    // bits may be stored here.
    unsigned m_rules = 0;
    uint32_t m_country = 0;     // the codes the player chose last, 0 for none
    uint32_t m_state = 0;

private:
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    bool HasText(unsigned child) const { return StoreCreateTextLength(m_frameId, child) != 0; }
    void SetRule(unsigned bit, bool met) { m_rules = met ? (m_rules | bit) : (m_rules & ~bit); }
    void Report();
    void ApplyVisibility();
    void NamesRule() { SetRule(STORE_NEW_RULE_NAMES, HasText(STORE_NEW_CHILD_NAME1) && HasText(STORE_NEW_CHILD_NAME2)); }
    void AgeRule();
    void AddressRule();
    void PhoneRule();
    void FurtherNameRule();
    void FillCountries(bool withNone);
    void FillStates();
    void Write(StoreAccountRecord* record) const;
    float Arrange(float width, float height, bool place);
};

// Builds the children in no visual order; Arrange alone decides where they go. The lists are
// filled before a selection is set in them, and Report comes last because it needs the indicators
// to exist.
void CStoreCreateNew::OnCreate(uintptr_t) {
    const unsigned f = m_frameId;
    // Arrange stretches this panel over the area of all the field rows, so it shares its rectangle
    // with the controls there.
    if (unsigned backdrop = FrameCreate(f, CREATE_STYLE_CHILD, STORE_NEW_CHILD_BACKDROP, UiCtlPanelProc, nullptr,
                                        nullptr))
        FrameSetMouseFlags(backdrop, 0, 0xFFFFFFFFu);
    StoreCreateText(f, STORE_NEW_CHILD_COUNTRY_LABEL, CREATE_STYLE_LABEL, 36097);
    StoreCreateText(f, STORE_NEW_CHILD_BIRTH_LABEL, CREATE_STYLE_LABEL, 34871);
    StoreCreateText(f, STORE_NEW_CHILD_TEXT, CREATE_STYLE_CHILD, 40398);
    StoreCreateText(f, STORE_NEW_CHILD_HEADING, CREATE_STYLE_CHILD, 34873);
    StoreCreateText(f, STORE_NEW_CHILD_OPTION_LABEL, CREATE_STYLE_LABEL, 34875);
    StoreCreateText(f, STORE_NEW_CHILD_STATE_LABEL, CREATE_STYLE_LABEL | CREATE_STYLE_HIDDEN, 36096);
    for (const StoreCreateEditRow& row : s_storeNewEdits)
        StoreCreateEdit(f, row);
    FrameCreate(f, CREATE_STYLE_OPTION, STORE_NEW_CHILD_OPTION1, UiCtlBtnProc, (void*)TextEncodeId(420), nullptr);
    FrameCreate(f, CREATE_STYLE_OPTION, STORE_NEW_CHILD_OPTION2, UiCtlBtnProc, (void*)TextEncodeId(421), nullptr);
    for (unsigned i = 0; i < STORE_NEW_RULES; ++i)
        StoreCreateIndicator(f, STORE_NEW_CHILD_INDICATOR + i, s_storeNewIndicatorTexts[i]);

    if (unsigned list = StoreCreateList(f, STORE_NEW_CHILD_COUNTRY, CREATE_STYLE_LIST)) {
        FillCountries(true);
        CtlDropListSetSelection(list, 0);
    }
    if (unsigned list = StoreCreateList(f, STORE_NEW_CHILD_MONTH, CREATE_STYLE_LIST))
        for (unsigned month = 1; month <= 12; ++month)
            CtlDropListAddItem(list, ConstTimeGetMonthName(month, false), month);
    if (unsigned list = StoreCreateList(f, STORE_NEW_CHILD_DAY, CREATE_STYLE_LIST))
        for (unsigned day = 1; day <= 31; ++day)
            CtlDropListAddItem(list, TextEncodeIdArgs(CREATE_TEXT_DAY, TEXT_PARAM_NUM1, day, 0), day);
    if (unsigned list = StoreCreateList(f, STORE_NEW_CHILD_YEAR, CREATE_STYLE_LIST)) {
        const unsigned year = StoreCreateToday().year;
        // The last year offered is the latest in which someone can turn 13 this year. In 2024 the
        // list ends at 2011; a person born in December 2011 can choose that year in June but is
        // still 12, so AgeRule has to check the full date. The comparison keeps a clock set before
        // 1913 from giving an empty or wrapped range.
        const unsigned last = year >= CREATE_FIRST_YEAR + CREATE_MIN_AGE ? year - CREATE_MIN_AGE : CREATE_FIRST_YEAR;
        for (unsigned y = CREATE_FIRST_YEAR; y <= last; ++y) {
            // Twelve characters hold the longest int, sign and terminator included.
            wchar_t printed[12];
            swprintf(printed, 12, L"%d", (int)y);
            CtlDropListAddItem(list, TextEncodeIdArgs(CREATE_TEXT_YEAR, TEXT_PARAM_STR1, printed, 0), y);
        }
    }
    if (unsigned list = StoreCreateList(f, STORE_NEW_CHILD_STATE, CREATE_STYLE_LIST | CREATE_STYLE_HIDDEN)) {
        FillStates();
        // Entry 1 is also what StoreCreateFindCode falls back to and what OnLanguageChanged
        // selects while no state has been chosen, so the default must be changed in all three
        // places.
        CtlDropListSetSelection(list, 1);
    }
    FrameRegisterMessage(f, FRAME_MSG_LANGUAGE);
    // Gives the indicators and the parent their first state, before the player has typed anything.
    Report();
}

// Rebuilds the list from nothing, so the caller has to set the selection again afterwards.
// withNone adds the "__" entry, which is left out once the player has chosen a country.
void CStoreCreateNew::FillCountries(bool withNone) {
    const unsigned list = Child(STORE_NEW_CHILD_COUNTRY);
    if (!list)
        return;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    CtlDropListSetSortFunc(list, StoreCountrySortCompare);
    if (withNone)
        CtlDropListAddItem(list, TextEncodeId(CREATE_TEXT_NO_COUNTRY), CREATE_CODE_NONE);
    // The packed code travels as item data, because the sort function may put the entries in
    // another order than the constant table. An index in the list is therefore no index into the
    // table.
    for (unsigned i = 0; i < CONST_COUNTRIES; ++i)
        CtlDropListAddItem(list, ConstCountryGetName(i), StoreCountryCodePack(ConstCountryGetCode(i)));
}

void CStoreCreateNew::FillStates() {
    const unsigned list = Child(STORE_NEW_CHILD_STATE);
    if (!list)
        return;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    CtlDropListSetSortFunc(list, StoreCountrySortCompare);
    for (unsigned i = 0; i < CONST_STATES; ++i)
        CtlDropListAddItem(list, ConstStateGetName(i), StoreCountryCodePack(ConstStateGetCode(i)));
}

// The entry carrying code, or entry 1 when none does.
unsigned StoreCreateFindCode(unsigned list, uint32_t code) {
    const unsigned count = CtlDropListGetCount(list);
    for (unsigned i = 0; i < count; ++i)
        if (CtlDropListGetItemData(list, i) == code)
            return i;
    return count > 1 ? 1 : 0;
}

void CStoreCreateNew::OnLanguageChanged(uintptr_t) {
    // A chosen country or state is chosen again in the rebuilt list.  With
    // no country chosen the list keeps its "__" entry: selecting a country
    // the player never chose would show one the address rule does not
    // count.
    if (unsigned list = Child(STORE_NEW_CHILD_COUNTRY))
        if (m_country) {
            FillCountries(false);
            if (CtlDropListGetCount(list))
                CtlDropListSetSelection(list, StoreCreateFindCode(list, m_country));
        }
    if (unsigned list = Child(STORE_NEW_CHILD_STATE)) {
        if (m_state)
            FillStates();
        if (CtlDropListGetCount(list))
            CtlDropListSetSelection(list, m_state ? StoreCreateFindCode(list, m_state) : 1);
    }
    FrameInvalidate(m_frameId);
}

// Shows the state list for the US alone, and the free state field only if the "Ot" entry is chosen
// there too. m_state outlives a change of country: going from the US to another country and back
// brings the free field back if "Ot" was chosen before. The relayout is needed because hidden rows
// give up their space.
void CStoreCreateNew::ApplyVisibility() {
    const bool us = m_country == CREATE_CODE_US;
    StoreCreateShow(m_frameId, STORE_NEW_CHILD_STATE, us);
    StoreCreateShow(m_frameId, STORE_NEW_CHILD_STATE_LABEL, us);
    StoreCreateShow(m_frameId, STORE_NEW_CHILD_OTHER_STATE, us && m_state == CREATE_CODE_OTHER);
    FrameRelayout(m_frameId);
    FrameInvalidate(m_frameId);
}

void CStoreCreateNew::AgeRule() {
    const uint32_t month = StoreCreateSelectedData(m_frameId, STORE_NEW_CHILD_MONTH);
    const uint32_t day = StoreCreateSelectedData(m_frameId, STORE_NEW_CHILD_DAY);
    const uint32_t year = StoreCreateSelectedData(m_frameId, STORE_NEW_CHILD_YEAR);
    bool met = false;
    // All three parts must be chosen; with one missing the rule is not met, even if the year alone
    // would prove the age.
    if (month && day && year) {
        const OsTimeDesc today = StoreCreateToday();
        met = StoreCreateAge(today.year, today.month, today.day, year, month, day) >= CREATE_MIN_AGE;
    }
    SetRule(STORE_NEW_RULE_AGE, met);
}

// Asks whether the free state field is shown, so after a change of country or state it must run
// after ApplyVisibility, or it would judge by the old state of the page. A hidden field is not
// required. The second address line is optional and is not tested.
void CStoreCreateNew::AddressRule() {
    const bool country = m_country && m_country != CREATE_CODE_NONE;
    const bool otherState = !StoreCreateShown(m_frameId, STORE_NEW_CHILD_OTHER_STATE) ||
                            HasText(STORE_NEW_CHILD_OTHER_STATE);
    SetRule(STORE_NEW_RULE_ADDRESS, country && otherState && HasText(STORE_NEW_CHILD_ADDRESS1) &&
                                        HasText(STORE_NEW_CHILD_CITY) && HasText(STORE_NEW_CHILD_POSTAL));
}

// Strips characters a telephone number may not have and counts the digits in the same pass. For
// "+1 555-01a2" the a is dropped, "+1 555-012" is kept, and its 7 digits are too few for the rule,
// which wants 9. Spaces and signs are kept but do not count.
void CStoreCreateNew::PhoneRule() {
    wchar_t text[CREATE_READ_CHARS];
    StoreCreateGetText(m_frameId, STORE_NEW_CHILD_PHONE, CREATE_READ_CHARS, text);
    unsigned kept = 0, digits = 0;
    bool removed = false;
    for (unsigned i = 0; text[i]; ++i) {
        if (!StoreCreatePhoneCharAllowed(text[i])) {
            removed = true;
            continue;
        }
        if (text[i] >= L'0' && text[i] <= L'9')
            ++digits;
        // Compacts the text in place. kept never passes i, so no character is overwritten before
        // it has been read.
        text[kept++] = text[i];
    }
    text[kept] = 0;
    // Written back only if something was removed. Doing it on each change would raise a
    // notification for each notification and never settle.
    if (removed) {
        // Writing it back raises the field's change notification again,
        // which finds nothing more to remove.
        if (unsigned edit = Child(STORE_NEW_CHILD_PHONE))
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(text), 0);
    }
    // Must come after the message above, which still points into this buffer.
    SecureZeroMemory(text, sizeof(text));
    SetRule(STORE_NEW_RULE_PHONE, digits >= CREATE_PHONE_DIGITS);
}

void CStoreCreateNew::FurtherNameRule() {
    wchar_t text[CREATE_READ_CHARS], copy[64];
    StoreCreateGetText(m_frameId, STORE_NEW_CHILD_FURTHER_NAME, CREATE_READ_CHARS, text);
    // The empty text is refused before the validator is asked. copy is needed only as its output
    // and has the same 64 characters that Write allows for this field.
    const bool met = text[0] && GameNameValidateCopy(copy, text, 64, 0) == GAME_NAME_OK;
    SecureZeroMemory(text, sizeof(text));
    SecureZeroMemory(copy, sizeof(copy));
    SetRule(STORE_NEW_RULE_FURTHER_NAME, met);
}

// The indicators take 0 for a met rule and 1 for an unmet one, the reverse of the flag sent to the
// parent, where 1 means that the page is complete. The parent is told on each call, even if
// nothing has changed.
void CStoreCreateNew::Report() {
    for (unsigned i = 0; i < STORE_NEW_RULES; ++i)
        if (unsigned indicator = Child(STORE_NEW_CHILD_INDICATOR + i))
            FrameSendMessage(indicator, STORE_REQUIREMENT_MSG_SET, (m_rules & (1u << i)) ? 0 : 1, 0);
    FrameNotify(m_frameId, CREATE_NOTIFY_REPORT, m_rules == STORE_NEW_COMPLETE ? 1 : 0, 0);
}

void CStoreCreateNew::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    // Handled before the FrameIsDestroying test below, which would otherwise return first when the
    // fields go because the page itself is being destroyed.
    if (n->notifyId == FRAME_NOTIFY_DESTROYED) {
        // The typed details go with the fields.
        if (n->childId >= STORE_NEW_CHILD_NAME1 && n->childId <= STORE_NEW_CHILD_FURTHER_NAME)
            StoreCreateEmpty(m_frameId, n->childId);
        return;
    }
    if (FrameIsDestroying(m_frameId) || n->notifyId != CREATE_NOTIFY_REPORT)
        return;
    switch (n->childId) {
    case STORE_NEW_CHILD_COUNTRY:
    case STORE_NEW_CHILD_STATE: {
        const unsigned list = Child(n->childId);
        // For a list param1 is the index of the chosen entry. An index outside the list, such as
        // one meaning no selection, leaves the last chosen code, the rules and the indicators as
        // they were.
        if (!list || n->param1 >= CtlDropListGetCount(list))
            return;
        const uint32_t code = CtlDropListGetItemData(list, (unsigned)n->param1);
        if (n->childId == STORE_NEW_CHILD_COUNTRY)
            m_country = code;
        else
            m_state = code;
        // Visibility first, since AddressRule depends on which fields are shown. Choosing "Ot"
        // makes an empty free state field appear, and the address rule is lost until it is filled
        // in.
        ApplyVisibility();
        AddressRule();
        break;
    }
    case STORE_NEW_CHILD_MONTH:
    case STORE_NEW_CHILD_DAY:
    case STORE_NEW_CHILD_YEAR:
        AgeRule();
        AddressRule();
        break;
    case STORE_NEW_CHILD_NAME1:
    case STORE_NEW_CHILD_NAME2:
        NamesRule();
        break;
    case STORE_NEW_CHILD_ADDRESS1:
    case STORE_NEW_CHILD_ADDRESS2:
    case STORE_NEW_CHILD_CITY:
    case STORE_NEW_CHILD_POSTAL:
    case STORE_NEW_CHILD_OTHER_STATE:
        AddressRule();
        break;
    case STORE_NEW_CHILD_PHONE:
        PhoneRule();
        break;
    case STORE_NEW_CHILD_FURTHER_NAME:
        FurtherNameRule();
        break;
    default:
        // Children without a rule, such as the option buttons, cause no report.
        return;
    }
    Report();
}

// Copies the page's current values without checking the rules; whether the page is complete is
// what Report has told the parent. Touches only this page's part of the record, so the login page
// can fill the same record before or after it.
void CStoreCreateNew::Write(StoreAccountRecord* record) const {
    const unsigned f = m_frameId;
    record->birthYear = StoreCreateSelectedData(f, STORE_NEW_CHILD_YEAR);
    record->birthMonth = StoreCreateSelectedData(f, STORE_NEW_CHILD_MONTH);
    record->birthDay = StoreCreateSelectedData(f, STORE_NEW_CHILD_DAY);
    // One button stands for the pair: 1 means the first option is checked, 0 that it is not,
    // whether or not the second one is.
    record->optionChecked = StoreCreateChecked(f, STORE_NEW_CHILD_OPTION1) ? 1 : 0;
    StoreCreateGetText(f, STORE_NEW_CHILD_NAME1, 28, record->name1);
    StoreCreateGetText(f, STORE_NEW_CHILD_NAME2, 28, record->name2);
    StoreCreateGetText(f, STORE_NEW_CHILD_ADDRESS1, 32, record->address1);
    StoreCreateGetText(f, STORE_NEW_CHILD_ADDRESS2, 32, record->address2);
    StoreCreateGetText(f, STORE_NEW_CHILD_CITY, 28, record->city);
    // Outside the US the state list is hidden but still has a selection, so the code is set to
    // "Ot" here instead of sending a state that has nothing to do with the country.
    if (m_country == CREATE_CODE_US)
        StoreCreateCopyCode(record->stateCode, StoreCreateSelectedData(f, STORE_NEW_CHILD_STATE));
    else
        StoreCreateCopyCode(record->stateCode, CREATE_CODE_OTHER);
    // Text typed into the free state field stays there when the field is hidden again. This test
    // keeps such a leftover out of the record.
    if (StoreCreateShown(f, STORE_NEW_CHILD_OTHER_STATE))
        StoreCreateGetText(f, STORE_NEW_CHILD_OTHER_STATE, 32, record->otherState);
    else
        record->otherState[0] = 0;
    StoreCreateCopyCode(record->countryCode, m_country);
    record->otherCountry[0] = 0;
    StoreCreateGetText(f, STORE_NEW_CHILD_POSTAL, 12, record->postalCode);
    StoreCreateGetText(f, STORE_NEW_CHILD_PHONE, 20, record->telephone);
    StoreCreateGetText(f, STORE_NEW_CHILD_FURTHER_NAME, 64, record->furtherName);
}

// The record comes in param2. The write message counts as handled even without a record, while
// other class messages return false.
bool CStoreCreateNew::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2) {
    if (hdr->msgId != CREATE_MSG_WRITE)
        return false;
    if (param2)
        Write(reinterpret_cast<StoreAccountRecord*>(param2));
    return true;
}

// Lays out the fields from height downwards and the indicators below them, and returns the height
// of both. The row tables are built anew on each call, so they hold the current children, and
// hidden rows drop out by themselves.
float CStoreCreateNew::Arrange(float width, float height, bool place) {
    auto c = [this](unsigned child) { return Child(child); };
    const StoreCreateRow fields[] = {
        {CREATE_ROW_ACROSS, {c(STORE_NEW_CHILD_HEADING)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_NAME1)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_NAME2)}, 1, false},
        {CREATE_ROW_ACROSS, {c(STORE_NEW_CHILD_TEXT)}, 1, false},
        {CREATE_ROW_LABELLED,
         {c(STORE_NEW_CHILD_BIRTH_LABEL), c(STORE_NEW_CHILD_MONTH), c(STORE_NEW_CHILD_DAY), c(STORE_NEW_CHILD_YEAR)},
         4, true},
        {CREATE_ROW_LABELLED,
         {c(STORE_NEW_CHILD_OPTION_LABEL), c(STORE_NEW_CHILD_OPTION1), c(STORE_NEW_CHILD_OPTION2)},
         3, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_ADDRESS1)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_ADDRESS2)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_CITY)}, 1, false},
        {CREATE_ROW_LABELLED, {c(STORE_NEW_CHILD_COUNTRY_LABEL), c(STORE_NEW_CHILD_COUNTRY)}, 2, true},
        {CREATE_ROW_LABELLED, {c(STORE_NEW_CHILD_STATE_LABEL), c(STORE_NEW_CHILD_STATE)}, 2, true},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_POSTAL)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_OTHER_STATE)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_PHONE)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_NEW_CHILD_FURTHER_NAME)}, 1, false},
    };
    const unsigned first = STORE_NEW_CHILD_INDICATOR;
    // Two columns: rules 0, 1 and 2 on the left from top to bottom, rules 3 and 4 on the right.
    const StoreCreateRow indicators[] = {
        {CREATE_ROW_HALVES, {c(first + 0), c(first + 3)}, 2, false},
        {CREATE_ROW_HALVES, {c(first + 1), c(first + 4)}, 2, false},
        {CREATE_ROW_HALVES, {c(first + 2)}, 1, false},
    };
    // The month list has the fewest entries to measure.
    const float listHeight = StoreCreateNatural(c(STORE_NEW_CHILD_MONTH), 0).h;
    const float used =
        StoreCreateArrange(m_frameId, fields, sizeof(fields) / sizeof(fields[0]), width, height, place, listHeight);
    // Sized after the fields, because its height is the space they used, the trailing gap
    // included. The indicators stay outside it.
    if (place)
        StoreCreatePlace(c(STORE_NEW_CHILD_BACKDROP), 0, height, width, used);
    return used + StoreCreateArrange(m_frameId, indicators, sizeof(indicators) / sizeof(indicators[0]), width,
                                     height - used, place);
}

void CStoreCreateNew::OnResized(uintptr_t param) {
    if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param))
        Arrange(r->clientWidth, r->clientHeight, true);
}

void CStoreCreateNew::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param);
    // A trial run with place off. It accepts the width on offer and answers with the height needed
    // for it, so the height can change with the width.
    if (q && q->result)
        *q->result = FrameSizeF{q->availWidth, Arrange(q->availWidth, 0, false)};
}

// ---- CreateLogin ----

class CStoreCreateLogin : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;
    void OnResized(uintptr_t param) override;
    void OnSizeQuery(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned m_rules = 0;

private:
    unsigned Child(unsigned child) const { return FrameGetChild(m_frameId, child); }
    void SetRule(unsigned bit, bool met) { m_rules = met ? (m_rules | bit) : (m_rules & ~bit); }
    void Report();
    void AccountRule();
    void PasswordRule();
    void TextsRule() {
        // The first text needs at least 3 characters, the second at least one.
        SetRule(STORE_LOGIN_RULE_TEXTS, StoreCreateTextLength(m_frameId, STORE_LOGIN_CHILD_TEXT5) >= CREATE_TEXT5_MIN &&
                                            StoreCreateTextLength(m_frameId, STORE_LOGIN_CHILD_TEXT6) != 0);
    }
    void Write(StoreAccountRecord* record) const;
    float Arrange(float width, float height, bool place);
};

void CStoreCreateLogin::OnCreate(uintptr_t) {
    const unsigned f = m_frameId;
    if (unsigned backdrop = FrameCreate(f, CREATE_STYLE_CHILD, STORE_LOGIN_CHILD_BACKDROP, UiCtlPanelProc, nullptr,
                                        nullptr))
        FrameSetMouseFlags(backdrop, 0, 0xFFFFFFFFu);
    FrameCreate(f, CREATE_STYLE_CHECK, STORE_LOGIN_CHILD_CHECK, UiCtlBtnProc, (void*)TextEncodeId(40397), nullptr);
    for (const StoreCreateEditRow& row : s_storeLoginEdits)
        StoreCreateEdit(f, row);
    // Children 7 to 10 have no names, and Arrange refers to them by these numbers: 8 is the top
    // row, 9 stands above the fifth text, 10 to the right of it and 7 to the right of the sixth.
    // The numbers must stay clear of the STORE_LOGIN_CHILD_ ids.
    StoreCreateText(f, 7, CREATE_STYLE_LABEL, 40396);
    StoreCreateText(f, 8, CREATE_STYLE_CHILD, 34873);
    StoreCreateText(f, 9, CREATE_STYLE_CHILD, 40395);
    StoreCreateText(f, 10, CREATE_STYLE_CHILD, 40394);
    for (unsigned i = 0; i < STORE_LOGIN_RULES; ++i)
        StoreCreateIndicator(f, STORE_LOGIN_CHILD_INDICATOR + i, s_storeLoginIndicatorTexts[i]);
    // Sent whether or not the page is enabled, unlike the reports that follow a change of a field.
    Report();
}

void CStoreCreateLogin::AccountRule() {
    wchar_t text[CREATE_READ_CHARS];
    StoreCreateGetText(m_frameId, STORE_LOGIN_CHILD_ACCOUNT, CREATE_READ_CHARS, text);
    // "abc12" is accepted, "ab12" is too short and "1abcd" does not begin with a letter. For an
    // empty field text[0] is the terminator, which is no letter either.
    SetRule(STORE_LOGIN_RULE_ACCOUNT, wcslen(text) >= CREATE_ACCOUNT_MIN && StoreCreateIsAsciiLetter(text[0]));
    SecureZeroMemory(text, sizeof(text));
}

// Runs for a change in either password field, since editing one can make or break the match with
// the other. "secret12" typed twice meets the rule; "passwords" has no non-letter, and "1password"
// does not start with a letter.
void CStoreCreateLogin::PasswordRule() {
    wchar_t password[CREATE_READ_CHARS], repeated[CREATE_READ_CHARS];
    StoreCreateGetText(m_frameId, STORE_LOGIN_CHILD_PASSWORD, CREATE_READ_CHARS, password);
    StoreCreateGetText(m_frameId, STORE_LOGIN_CHILD_REPEAT, CREATE_READ_CHARS, repeated);
    const size_t length = wcslen(password);
    bool nonLetter = false;
    // Starts at the second character because the first has to be a letter and is tested on its own
    // below.
    for (size_t i = 1; i < length && i < CREATE_PASSWORD_SCAN; ++i)
        if (!StoreCreateIsAsciiLetter(password[i]))
            nonLetter = true;
    // The repeat must be the very same password, letter case included.
    const bool same = wcscmp(password, repeated) == 0;
    SetRule(STORE_LOGIN_RULE_PASSWORD,
            length >= CREATE_PASSWORD_MIN && StoreCreateIsAsciiLetter(password[0]) && nonLetter && same);
    SecureZeroMemory(password, sizeof(password));
    SecureZeroMemory(repeated, sizeof(repeated));
}

void CStoreCreateLogin::Report() {
    for (unsigned i = 0; i < STORE_LOGIN_RULES; ++i)
        if (unsigned indicator = Child(STORE_LOGIN_CHILD_INDICATOR + i))
            FrameSendMessage(indicator, STORE_REQUIREMENT_MSG_SET, (m_rules & (1u << i)) ? 0 : 1, 0);
    FrameNotify(m_frameId, CREATE_NOTIFY_REPORT, m_rules == STORE_LOGIN_COMPLETE ? 1 : 0, 0);
}

void CStoreCreateLogin::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n)
        return;
    // Comes before the FrameIsDestroying test so that the account name, passwords and texts are
    // also emptied when the whole page goes.
    if (n->notifyId == FRAME_NOTIFY_DESTROYED) {
        if (n->childId >= STORE_LOGIN_CHILD_ACCOUNT && n->childId <= STORE_LOGIN_CHILD_TEXT6)
            StoreCreateEmpty(m_frameId, n->childId);
        return;
    }
    if (FrameIsDestroying(m_frameId) || n->notifyId != CREATE_NOTIFY_REPORT)
        return;
    switch (n->childId) {
    case STORE_LOGIN_CHILD_ACCOUNT:
        AccountRule();
        break;
    case STORE_LOGIN_CHILD_PASSWORD:
    case STORE_LOGIN_CHILD_REPEAT:
        PasswordRule();
        break;
    case STORE_LOGIN_CHILD_TEXT5:
    case STORE_LOGIN_CHILD_TEXT6:
        TextsRule();
        break;
    default:
        return;
    }
    // While the page is disabled its rules change silently.
    if (FrameIsEnabled(m_frameId))
        Report();
}

// The sizes are those of the record's fields and exceed or equal the room of the edits, so no text
// is cut. The repeated password is not stored, as PasswordRule has already compared it.
void CStoreCreateLogin::Write(StoreAccountRecord* record) const {
    const unsigned f = m_frameId;
    StoreCreateGetText(f, STORE_LOGIN_CHILD_ACCOUNT, 36, record->accountName);
    StoreCreateGetText(f, STORE_LOGIN_CHILD_PASSWORD, 16, record->password);
    StoreCreateGetText(f, STORE_LOGIN_CHILD_TEXT5, 256, record->text5);
    StoreCreateGetText(f, STORE_LOGIN_CHILD_TEXT6, 32, record->text6);
    record->checkChecked = StoreCreateChecked(f, STORE_LOGIN_CHILD_CHECK) ? 1 : 0;
}

bool CStoreCreateLogin::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2) {
    if (hdr->msgId != CREATE_MSG_WRITE)
        return false;
    if (param2)
        Write(reinterpret_cast<StoreAccountRecord*>(param2));
    return true;
}

// Same scheme as the other page, but without drop lists, so the list height keeps its default and
// is not used. The indicators take one full row each.
float CStoreCreateLogin::Arrange(float width, float height, bool place) {
    auto c = [this](unsigned child) { return Child(child); };
    const StoreCreateRow fields[] = {
        {CREATE_ROW_ACROSS, {c(8)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_LOGIN_CHILD_ACCOUNT)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_LOGIN_CHILD_PASSWORD)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_LOGIN_CHILD_REPEAT)}, 1, false},
        {CREATE_ROW_ACROSS, {c(9)}, 1, false},
        {CREATE_ROW_EDIT, {c(STORE_LOGIN_CHILD_TEXT5), c(10)}, 2, false},
        {CREATE_ROW_EDIT, {c(STORE_LOGIN_CHILD_TEXT6), c(7)}, 2, false},
        {CREATE_ROW_ACROSS, {c(STORE_LOGIN_CHILD_CHECK)}, 1, false},
    };
    const unsigned first = STORE_LOGIN_CHILD_INDICATOR;
    const StoreCreateRow indicators[] = {
        {CREATE_ROW_ACROSS, {c(first + 0)}, 1, false},
        {CREATE_ROW_ACROSS, {c(first + 1)}, 1, false},
        {CREATE_ROW_ACROSS, {c(first + 2)}, 1, false},
    };
    const float used = StoreCreateArrange(m_frameId, fields, sizeof(fields) / sizeof(fields[0]), width, height, place);
    if (place)
        StoreCreatePlace(c(STORE_LOGIN_CHILD_BACKDROP), 0, height, width, used);
    return used + StoreCreateArrange(m_frameId, indicators, sizeof(indicators) / sizeof(indicators[0]), width,
                                     height - used, place);
}

void CStoreCreateLogin::OnResized(uintptr_t param) {
    if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param))
        Arrange(r->clientWidth, r->clientHeight, true);
}

void CStoreCreateLogin::OnSizeQuery(uintptr_t param) {
    const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param);
    if (q && q->result)
        *q->result = FrameSizeF{q->availWidth, Arrange(q->availWidth, 0, false)};
}

}  // namespace

// Age in full years on the given day. On 15 June 2024 a birth date of 15 June 2011 gives 13 and 16
// June 2011 gives 12. Someone born on 29 February gets a year older on 1 March in a common year,
// since 28 is less than 29.
unsigned StoreCreateAge(unsigned year, unsigned month, unsigned day, unsigned birthYear, unsigned birthMonth,
                        unsigned birthDay) {
    // The values are unsigned, so a birth year in the future would wrap to a huge age if it were
    // subtracted.
    if (birthYear > year)
        return 0;
    const bool hadBirthday = birthMonth < month || (birthMonth == month && day >= birthDay);
    const unsigned years = year - birthYear;
    // A birth date later in the current year has years at 0, and taking one off would wrap as
    // well.
    return hadBirthday ? years : (years ? years - 1 : 0);
}

// Decides what PhoneRule leaves in the field. Besides the digits it accepts separators and the
// letter x in both cases; these do not count towards the required digits.
bool StoreCreatePhoneCharAllowed(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return true;
    switch (c) {
    case L' ':
    case L'(':
    case L')':
    case L'+':
    case L'-':
    case L'/':
    case L'X':
    case L'\\':
    case L'x':
        return true;
    default:
        return false;
    }
}

int StoreCreateNewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered here without going through the page object, so the query does not depend on an
    // instance.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc, CREATE_CLASS_QUERY_FLAG);
        return 0;
    }
    return UiCtlInstance<CStoreCreateNew>(hdr, param1, param2);
}

// Same entry as StoreCreateNewProc for the login page; only the class behind it differs.
int StoreCreateLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, CtlDefDlgProc, CREATE_CLASS_QUERY_FLAG);
        return 0;
    }
    return UiCtlInstance<CStoreCreateLogin>(hdr, param1, param2);
}
