// Message of the day.  A fill (at creation, on a language change, when the
// login server tells the territory or sends a new message file) fades the
// panel out, rebuilds its list from scratch and fades it in again when the
// list holds anything.  Nothing is shown before the login server has
// answered: the territory decides what matches.
//
// Matching: every section but "ChatFilter" is an announcement; its "exact"
// tokens must all match the player's mask, and of its "partial" tokens at
// least one (none: no condition).  A section with a token this client does
// not know is skipped with a log line, so a newer file never shows an
// announcement to the wrong players.  Seasonal windows are compared in
// whole seconds of UTC, strictly inside.
//
// Links in an announcement's body open only through UiOpenUrlWide; an
// anchor without a target opens nothing.
#include "qv/ui/account/actmotd.h"

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/services/profile.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constchar.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlskin.h"

namespace {

// Keeps the announcement panel and its collapsible entries. ActMotdProc builds the children
// through PanelCreate and calls Fill again on a language change or on client events 10 and 51;
// Fill takes the matching entries from ActMotdCollect and adds an ActMotdEntryProc frame to the
// list for each. An entry frame keeps a single flag, Entry::open: Toggle flips it, and the size
// query and EntryLayout read it, so these two must use the same margins. Times are UTC seconds
// counted from 2001.
enum : unsigned {
    TEXT_ANNOUNCE = 33250,
    MOTD_TEXT_LITERAL = 8,
    MOTD_SOUND_CLICK = 175328,
    ART_PANEL = 192406,
    ART_BLEND = 7,
    ART_FLAGS = 26,
    INSET = 16,
    STYLE_VIEW = 0x20000,
    STYLE_HEADER = 768,
    STYLE_BODY = 769,
    LINK_FORMAT = 272,
    URL_CHARS = 256,
    EVENT_TERRITORY = 10,
    EVENT_FILE = 51,
    LANGUAGE_CHT = 6,
};
const float FADE_SECONDS = 0.25f;

// Ties a token of the message file to one bit of the mask that ActMotdMask builds. No row may have
// bit 0, since ActMotdTokenBit returns 0 for an unknown token.
struct Token {
    const wchar_t* name;
    uint32_t bit;
};
// Language n has bit 1 << n and territory n bit 0x10000 << n, the layout ActMotdMask uses; a row
// that breaks it matches the wrong players. LangCHT is 0x40, or 1 << 6, in step with LANGUAGE_CHT
// = 6. Territories 7 to 14 give mask bits that no row names, so a section with a territory token
// in its "exact" list does not match them.
const Token s_tokens[] = {
    {L"LangEnglish", 0x1},      {L"LangKorean", 0x2},   {L"LangFrench", 0x4},   {L"LangGerman", 0x8},
    {L"LangItalian", 0x10},     {L"LangSpanish", 0x20}, {L"LangCHT", 0x40},     {L"LangCHS", 0x80},
    {L"LangJPN", 0x100},        {L"LangPolish", 0x200}, {L"LangRussian", 0x400}, {L"LocAmerica", 0x10000},
    {L"LocKorea", 0x20000},     {L"LocEurope", 0x40000}, {L"LocCHT", 0x80000},  {L"LocJPN", 0x100000},
    {L"LocCHS", 0x200000},      {L"LocCHN", 0x400000},
};

// Seasonal windows: {month, day, hour} to {years after the current, month,
// day, hour}, all UTC, with their texts.
struct Season {
    unsigned month, day, hour;
    // endYears is added to the year of the start: 1 for a window that runs over New Year, 0 for
    // one that ends in the same year.
    unsigned endYears, endMonth, endDay, endHour;
    unsigned headerId, bodyId;
};
// Row 3 runs from 12 December 20:00 to 2 January 20:00 of the next year. Once January begins the
// current year has moved on and row 3 means the coming December, so row 4 carries the same texts
// up to 2 January 20:00. Other windows may overlap: on 20 October rows 2 and 12 both hold and both
// are listed.
const Season s_seasons[ACT_MOTD_SEASONS] = {
    {1, 24, 20, 0, 2, 7, 20, 99835, 99836},   {6, 20, 19, 0, 7, 4, 19, 99845, 99846},
    {10, 11, 19, 0, 11, 2, 20, 99855, 99856}, {12, 12, 20, 1, 1, 2, 20, 99859, 99860},
    {1, 1, 0, 0, 1, 2, 20, 99859, 99860},     {3, 7, 19, 0, 3, 21, 19, 99837, 99838},
    {4, 1, 7, 0, 4, 2, 7, 99839, 99840},      {4, 3, 19, 0, 4, 17, 19, 99841, 99842},
    {4, 15, 19, 0, 5, 6, 19, 99843, 99844},   {7, 17, 19, 0, 7, 31, 19, 99847, 99848},
    {8, 18, 19, 0, 9, 1, 19, 99849, 99850},   {9, 6, 19, 0, 9, 20, 19, 99851, 99852},
    {10, 1, 7, 0, 11, 1, 8, 99853, 99854},    {11, 14, 20, 0, 11, 28, 20, 99857, 99858},
};

// A row is used when its value equals the week's value. The values are unique within each table
// and the search stops at the first match; a week's value without a row adds no entry.
struct Rotation {
    unsigned value, headerId, bodyId;
};
const Rotation s_rotationA[] = {
    {24, 100075, 100076}, {12, 100069, 100070},  {25, 100073, 100074},  {23, 100081, 100082}, {128, 100085, 100086},
    {129, 100079, 100080}, {130, 100071, 100072}, {131, 100077, 100078}, {132, 100083, 100084},
};
const Rotation s_rotationB[] = {
    {28, 100057, 100058}, {9, 100065, 100066},  {14, 100063, 100064},
    {92, 100067, 100068}, {6, 100059, 100060},  {30, 100061, 100062},
};

const uint64_t SECONDS_PER_DAY = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day comes last and January and February belong to
    // the year before. For 2001-01-01 y becomes 2000, era 5, yoe 0, doy 306 and doe 306, and the
    // result is 5 x 146097 + 306 - 719468 = 11323.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    // The -3 is converted to unsigned and the sum wraps back into range: March gives month 0,
    // December 9, January 10 and February 11.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (int64_t)doe - 719468;
}

// Equals DaysFromCivil(2001, 1, 1); it moves a day count based on 2001 to the 1970 base of the
// calendar arithmetic.
const int64_t DAYS_1970_TO_2001 = 11323;

// Runs the arithmetic of DaysFromCivil backwards and keeps the year. For nowSeconds = 0, z is
// 730791, era 5, doe 306, yoe 0, doy 306, mp 10 and m 1, which gives 0 + 2000 + 1 = 2001.
unsigned YearOf(uint64_t nowSeconds) {
    int64_t z = (int64_t)(nowSeconds / SECONDS_PER_DAY) + DAYS_1970_TO_2001 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = (unsigned)(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the March-based year before, so they get one year
    // back.
    return (unsigned)(yoe + era * 400 + (m <= 2));
}

// All values of a key joined again (a profile splits values at commas);
// empty when the key is missing.
std::wstring ProfileText(HProfile profile, const wchar_t* section, const wchar_t* key) {
    static const wchar_t MISSING[] = L"";
    const unsigned MAX_VALUES = 256;
    std::wstring values[MAX_VALUES];
    int last = -1;
    for (unsigned i = 0; i < MAX_VALUES; ++i) {
        // A missing value is recognised by the address of the default, not by its text, so the
        // same MISSING must be passed and compared. The loop goes on after a gap to keep the
        // commas in place: with values 0 = a and 2 = c, and 1 missing, the text is a,,c.
        const wchar_t* value = ProfileGetString(profile, section, key, MISSING, i);
        if (value != MISSING) {
            values[i] = value;
            last = (int)i;
        }
    }
    std::wstring text;
    for (int i = 0; i <= last; ++i) {
        if (i)
            text += L',';
        text += values[i];
    }
    return text;
}

void AddEntry(std::vector<ActMotdEntry>* out, const std::wstring& header, const std::wstring& body, unsigned headerId,
              unsigned bodyId) {
    ActMotdEntry entry;
    entry.header = header;
    entry.body = body;
    entry.headerId = headerId;
    entry.bodyId = bodyId;
    // An entry is open when nothing was collected before it, so the order of the AddEntry calls in
    // ActMotdCollect decides which one starts expanded.
    entry.open = out->empty();
    out->push_back(entry);
}

// ---- the panel ----

unsigned ListOf(unsigned panel) {
    // The entries belong to the view's page, not to the view, so list messages must go to the
    // frame returned here.
    const unsigned view = FrameGetChild(panel, ACT_MOTD_CHILD_LIST);
    return view ? CtlViewGetPage(view) : 0;
}

void Fill(unsigned panel) {
    // The fade-out stands before the early returns, so a fill that stops at one of them leaves the
    // panel faded out instead of showing the old list.
    FrameFadeOpacity(panel, 1.0f, 0.0f, FADE_SECONDS, 0);
    unsigned territory = 0xFFFFFFFF;
    if (GcGetAuthStatus(&territory) == -1)
        return;
    HProfile profile = ProfileCreate();
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(ACT_MOTD_FILE, path);
    // A message file that does not load is treated like none: the null profile makes
    // ActMotdCollect skip the sections, while seasons and rotations are still listed.
    if (profile && !ProfileLoad(profile, path)) {
        HandleClose(profile);
        profile = nullptr;
    }
    const std::vector<ActMotdEntry> entries =
        ActMotdCollect(profile, (int)territory, TextGetLanguage(), TimeGetSeconds(), ConstCharDateWindowB(),
                       ConstCharDateWindowA());
    if (profile)
        HandleClose(profile);
    const unsigned list = ListOf(panel);
    if (!list)
        return;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    unsigned code = 0;
    for (const ActMotdEntry& entry : entries) {
        // The record borrows its strings from entries and is gone after this pass of the loop. The
        // entry frame must therefore take what it needs while it is being created and keep no
        // pointer to it.
        ActMotdEntryRecord record = {entry.header.c_str(), entry.body.c_str(), entry.headerId, entry.bodyId,
                                     entry.open};
        CtlFrameListAddItem(list, 0, code++, ActMotdEntryProc, &record);
    }
    if (!entries.empty())
        FrameFadeOpacity(panel, 0.0f, 1.0f, FADE_SECONDS, 0);
}

void PanelCreate(unsigned panel) {
    if (unsigned announce = FrameCreate(panel, 0, ACT_MOTD_CHILD_ANNOUNCE, CtlTextProc, nullptr, L"Announce")) {
        CtlTextSetCodedText(announce, TextEncodeId(TEXT_ANNOUNCE));
        FrameSetTextStyle(announce, 8);
    }
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    FrameCreate(panel, STYLE_VIEW, ACT_MOTD_CHILD_LIST, UiCtlViewProc, &content, L"List");
    // The panel starts transparent, and Fill runs after the list exists because it looks the list
    // up by child id. Both messages are registered here since ActMotdProc refills the panel on
    // them.
    FrameSetOpacity(panel, 0.0f);
    FrameRegisterMessage(panel, FRAME_MSG_LANGUAGE);
    FrameRegisterMessage(panel, FRAME_MSG_CLIENT_EVENT);
    Fill(panel);
    FrameApplyForm(panel, L"Motd");
}

// ---- an entry ----

struct Entry {
    bool open;
};

Entry* GetEntry(const FrameMsgHdr* hdr) {
    // hdr->param is the address of the frame's state slot. The slot is set at creation and nulled
    // at destruction, so callers must expect null.
    return hdr->param ? (Entry*)*hdr->param : nullptr;
}

const wchar_t* Coded(unsigned textId, const wchar_t* literal) {
    // ACT_MOTD_TEXT_LITERAL is a marker and is not encoded itself: the literal is then passed as
    // the string argument of text 8, and a null literal becomes an empty one. With another id the
    // literal is ignored, which is why seasonal and rotation entries can carry "..." in its place.
    if (textId != ACT_MOTD_TEXT_LITERAL)
        return TextEncodeId(textId);
    return TextEncodeIdArgs(MOTD_TEXT_LITERAL, TEXT_PARAM_STR1, literal ? literal : L"", 0);
}

// The interface's click sound.
void ClickSound() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(MOTD_SOUND_CLICK, path);
    UiPlaySound(path, false);
}

// The player's toggles click; the first entry opening as it is made does
// not (no one clicked).
void Toggle(unsigned entry, Entry* state, bool click = true) {
    if (click)
        ClickSound();
    // The flag must change before the relayouts below, because the size query and EntryLayout read
    // it to choose the open or closed geometry.
    state->open = !state->open;
    if (unsigned body = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY))
        FrameShow(body, state->open);
    if (unsigned expand = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_EXPAND))
        FrameSendMessage(expand, CTL_BTN_MSG_SET_CHECKED, state->open ? 1 : 0, 0);
    FrameRelayout(entry);
    // The entry's height has changed, so its parent has to lay out again as well to move the
    // entries around it.
    if (unsigned parent = FrameGetParentId(entry))
        FrameRelayout(parent);
}

// Texts wrap at the entry's width but never wider than the width the
// list gives the entry, less the header's and body's indent: wrapped at the
// full width, a line of a narrower list lost its last words at the edge.
float TextWidth(float entryWidth) {
    // An entry 250 wide leaves 230 for the text, one 400 wide is capped at 310. A width of 20 or
    // less, such as the 0 used when no client record came, also falls back to 310.
    const float room = entryWidth - ACT_MOTD_TEXT_X;
    return room > 0 && room < (float)ACT_MOTD_ENTRY_WIDTH ? room : (float)ACT_MOTD_ENTRY_WIDTH;
}

FrameSizeF TextSize(unsigned text, float entryWidth) {
    if (!text)
        return FrameSizeF{0, 0};
    // The height limit is far above a real text, so the width alone decides the wrapping.
    const FrameSizeF limits = {TextWidth(entryWidth), 100000.0f};
    return FrameCalcDims(text, &limits);
}

void OpenLink(unsigned body, uintptr_t anchor) {
    // The buffer starts zeroed and its length goes along in arg. The anchor's parameter is asked
    // for first; if that leaves the buffer empty, the anchor's visible text serves as the target.
    // The last character is cleared before the buffer is used as a string.
    wchar_t target[URL_CHARS] = L"";
    const CtlPairArg arg = {anchor, URL_CHARS};
    FrameSendMessage(body, CTL_TEXTML_MSG_ANCHOR_PARAM, (uintptr_t)&arg, (uintptr_t)target);
    if (!target[0])
        FrameSendMessage(body, CTL_TEXTML_MSG_ANCHOR_TEXT, (uintptr_t)&arg, (uintptr_t)target);
    target[URL_CHARS - 1] = 0;
    if (!target[0]) {
        LogMsg(LOG_SEVERITY_NOTE, "ActMotd: a link without a target opens nothing");
        return;
    }
    UiOpenUrlWide(target);
}

void EntryCreate(unsigned entry, Entry* state, const ActMotdEntryRecord* record) {
    // Traditional Chinese gets its own header text style and a pure white colour; the other
    // languages share style 7 and a slightly darker white.
    const bool cht = TextGetLanguage() == LANGUAGE_CHT;
    if (unsigned header = FrameCreate(entry, STYLE_HEADER, ACT_MOTD_ENTRY_CHILD_HEADER, CtlTextMlProc, nullptr,
                                      nullptr)) {
        CtlTextMlSetCodedText(header, Coded(record->headerId, record->header));
        FrameSetTextStyle(header, cht ? 1 : 7);
        FrameSendMessage(header, CTL_TEXTML_MSG_TEXT_COLOR, cht ? 0xFFFFFFFFu : 0xFFF0F0F0u, 0);
        FrameSendMessage(header, CTL_TEXTML_MSG_TEXT_FLAGS, LINK_FORMAT, 0);
        FrameSetCursorKind(header, FRAME_CURSOR_HAND);
    }
    if (unsigned body = FrameCreate(entry, STYLE_BODY, ACT_MOTD_ENTRY_CHILD_BODY, CtlTextMlProc, nullptr, nullptr))
        CtlTextMlSetCodedText(body, Coded(record->bodyId, record->body));
    if (unsigned expand = FrameCreate(entry, 0, ACT_MOTD_ENTRY_CHILD_EXPAND, UiCtlExpandBtnProc, nullptr, nullptr))
        FrameSetCursorKind(expand, FRAME_CURSOR_HAND);
    // The entry is made closed and then opened through Toggle, not by setting the flag, so that
    // the body's visibility, the button's checked state and the layout all follow.
    state->open = false;
    if (record->open)
        Toggle(entry, state, false);
}

void EntryLayout(unsigned entry, const Entry* state, float width) {
    const unsigned header = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_HEADER);
    const unsigned body = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY);
    const FrameSizeF headerSize = TextSize(header, width);
    // A closed entry does not measure or place its body. Open, the body takes y = 10 and the
    // header moves past it: a body 50 high puts the header at 10 + 50 + 10 = 70.
    const FrameSizeF bodySize = state->open ? TextSize(body, width) : FrameSizeF{0, 0};
    float headerY = 10;
    if (state->open && body) {
        const FramePointF at = {ACT_MOTD_TEXT_X, 10};
        FrameSetPlacement(body, &at, &bodySize);
        headerY = 10 + bodySize.h + 10;
    }
    if (header) {
        const FramePointF at = {ACT_MOTD_TEXT_X, headerY};
        FrameSetPlacement(header, &at, &headerSize);
    }
    if (unsigned expand = FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_EXPAND)) {
        const float lineHeight = header ? FrameGetFontHeight(header) : 16;
        // Centres the 16-unit button on the header's first line, less 3: a line height of 20 gives
        // headerY + 2 - 3. Without a header the height counts as 16.
        const FramePointF at = {0, headerY + (lineHeight - 16) / 2 - 3};
        const FrameSizeF size = {16, 16};
        FrameSetPlacement(expand, &at, &size);
    }
}

}  // namespace

uint32_t ActMotdTokenBit(const wchar_t* token) {
    if (!token)
        return 0;
    for (const Token& t : s_tokens)
        if (!StrCmpI(t.name, token))
            return t.bit;
    return 0;
}

bool ActMotdParseFlags(const wchar_t* value, uint32_t* bits) {
    // A null list is valid and adds no bits, and so does an empty one, which is what ProfileText
    // returns for a missing key. Bits are ORed in, so the caller sets *bits to 0 first; on false
    // it may already hold bits of earlier tokens and must be discarded.
    if (!value)
        return true;
    for (const wchar_t* at = value; *at;) {
        while (*at == L' ' || *at == L'\t')
            ++at;
        if (!*at)
            break;
        // Commas do not separate tokens: LangFrench,LangGerman is read as one unknown token and
        // the whole section is skipped.
        const wchar_t* end = at;
        while (*end && *end != L' ' && *end != L'\t')
            ++end;
        wchar_t token[ACT_MOTD_TOKEN_CHARS + 1];
        const unsigned length = (unsigned)(end - at);
        const unsigned kept = length < ACT_MOTD_TOKEN_CHARS ? length : ACT_MOTD_TOKEN_CHARS;
        wmemcpy(token, at, kept);
        token[kept] = 0;
        // An overlong token is cut to 255 characters for the log line, but its full length is
        // tested here, so the cut form can't match by accident.
        const uint32_t bit = length <= ACT_MOTD_TOKEN_CHARS ? ActMotdTokenBit(token) : 0;
        if (!bit) {
            LogMsg(LOG_SEVERITY_WARNING, "Unknown flag token '%S' in MotD file", token);
            return false;
        }
        *bits |= bit;
        at = end;
    }
    return true;
}

uint32_t ActMotdMask(int territory, unsigned language) {
    // An out-of-range territory counts as 0, while a language of 16 or more sets no bit, as it
    // would run into the territory bits. Territory 2 with language 3 gives 0x40000 | 0x8 =
    // 0x40008.
    const unsigned t = territory < 0 || territory > 14 ? 0 : (unsigned)territory;
    return (0x10000u << t) | (language < 16 ? 1u << language : 0u);
}

uint64_t ActMotdSeconds(unsigned year, unsigned month, unsigned day, unsigned hour) {
    // 2 January 2001, hour 3, gives 1 x 86400 + 3 x 3600 = 97200. A date before 2001 would wrap to
    // a huge unsigned value.
    const int64_t days = DaysFromCivil(year, month, day) - DaysFromCivil(2001, 1, 1);
    return (uint64_t)(days * (int64_t)SECONDS_PER_DAY + (int64_t)hour * 3600);
}

bool ActMotdSeasonShown(unsigned row, uint64_t nowSeconds) {
    if (row >= ACT_MOTD_SEASONS)
        return false;
    const Season& s = s_seasons[row];
    // The start is always taken in the current UTC year, so a window over New Year holds by itself
    // only until 31 December.
    const unsigned year = YearOf(nowSeconds);
    const uint64_t start = ActMotdSeconds(year, s.month, s.day, s.hour);
    const uint64_t end = ActMotdSeconds(year + s.endYears, s.endMonth, s.endDay, s.endHour);
    return start < nowSeconds && nowSeconds < end;
}

std::vector<ActMotdEntry> ActMotdCollect(HProfile profile, int territory, unsigned language, uint64_t nowSeconds,
                                         unsigned weekA, unsigned weekB) {
    std::vector<ActMotdEntry> out;
    const uint32_t mask = ActMotdMask(territory, language);
    if (profile) {
        HProfSectionEnum sections = ProfileEnumSections(profile);
        std::vector<std::wstring> names;
        // The names are copied and the enumeration is closed before the keys of the sections are
        // read.
        while (const wchar_t* name = sections ? ProfileEnumNextSection(sections) : nullptr)
            names.push_back(name);
        if (sections)
            HandleClose(sections);
        for (const std::wstring& name : names) {
            if (!StrCmpI(name.c_str(), L"ChatFilter"))
                continue;
            uint32_t exact = 0, partial = 0;
            if (!ActMotdParseFlags(ProfileText(profile, name.c_str(), L"exact").c_str(), &exact) ||
                !ActMotdParseFlags(ProfileText(profile, name.c_str(), L"partial").c_str(), &partial))
                continue;
            // With the mask 0x40008, exact LocEurope (0x40000) and partial LangFrench LangGerman
            // (0xC) match, since 0xC & 0x40008 is 0x8. The mask holds at most one language and one
            // territory, so two languages in "exact" can't match; alternatives belong in
            // "partial".
            if ((exact & mask) == exact && (partial == 0 || (partial & mask) != 0))
                AddEntry(&out, ProfileText(profile, name.c_str(), L"header"),
                         ProfileText(profile, name.c_str(), L"text"), ACT_MOTD_TEXT_LITERAL, ACT_MOTD_TEXT_LITERAL);
        }
    }
    // Sections come first, then seasons in table order, then rotation A and rotation B.
    for (unsigned row = 0; row < ACT_MOTD_SEASONS; ++row)
        if (ActMotdSeasonShown(row, nowSeconds))
            AddEntry(&out, L"...", L"...", s_seasons[row].headerId, s_seasons[row].bodyId);
    for (const Rotation& r : s_rotationA)
        if (r.value == weekA) {
            AddEntry(&out, L"...", L"...", r.headerId, r.bodyId);
            break;
        }
    for (const Rotation& r : s_rotationB)
        if (r.value == weekB) {
            AddEntry(&out, L"...", L"...", r.headerId, r.bodyId);
            break;
        }
    return out;
}

int ActMotdProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned panel = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            PanelCreate(panel);
            return result;
        }
        case FRAME_MSG_CONTENT:
            if (const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1)) {
                if (record->layerMask & 1) {
                    wchar_t art[ARCHIVE_PATH_CHARS];
                    ArchiveFileIdToPath(ART_PANEL, art);
                    FrameAddContentArt(panel, &record->frameRect, art, Coord2u{128, 128}, ART_BLEND, ART_FLAGS, 0,
                                       nullptr);
                }
            }
            break;
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
                *insets = FrameRectF{(float)INSET, (float)INSET, (float)INSET, (float)INSET};
                // Returning 1 ends the message here, so the default procedure does not replace the
                // insets.
                return 1;
            }
            break;
        case FRAME_MSG_LANGUAGE:
            Fill(panel);
            break;
        case FRAME_MSG_CLIENT_EVENT:
            if (const FramePostedRecord* posted = reinterpret_cast<const FramePostedRecord*>(param1))
                if (posted->code == EVENT_TERRITORY || posted->code == EVENT_FILE)
                    Fill(panel);
            // Other client events are taken as handled too, without a refill.
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActMotdEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned entry = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            Entry* state = (Entry*)ALLOC(sizeof(Entry), MEM_FLAG_ZERO);
            *hdr->param = state;
            // param1 points at the create parameter, which is itself the address of the record,
            // hence the double indirection. Without a record the entry stays closed and has no
            // children.
            const ActMotdEntryRecord* record =
                param1 ? *reinterpret_cast<const ActMotdEntryRecord* const*>(param1) : nullptr;
            if (record)
                EntryCreate(entry, state, record);
            return result;
        }
        case FRAME_MSG_DESTROY:
            if (Entry* state = GetEntry(hdr)) {
                FREE(state);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            // An anchor in the header toggles the entry like a click on its text. Anchors in the
            // body go to OpenLink, with the body's frame and the anchor from param1.
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            Entry* state = GetEntry(hdr);
            if (!n || !state)
                return 1;
            // The expand button's press (its release raises the click as
            // well: taking both toggled twice).
            if (n->childId == ACT_MOTD_ENTRY_CHILD_EXPAND && n->notifyId == FRAME_NOTIFY_MOUSE)
                Toggle(entry, state);
            else if (n->childId == ACT_MOTD_ENTRY_CHILD_HEADER &&
                     (n->notifyId == FRAME_NOTIFY_MOUSE || n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK))
                Toggle(entry, state);
            else if (n->childId == ACT_MOTD_ENTRY_CHILD_BODY && n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK)
                OpenLink(n->frameId, n->param1);
            return 1;
        }
        case FRAME_MSG_CLIENT_CHANGED: {
            const int result = FrameDefProc(hdr, param1, param2);
            const FrameClientChangedRecord* client = reinterpret_cast<const FrameClientChangedRecord*>(param1);
            if (Entry* state = GetEntry(hdr))
                EntryLayout(entry, state, client ? client->clientWidth : 0);
            return result;
        }
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
                Entry* state = GetEntry(hdr);
                const float width = query->availWidth;
                const FrameSizeF header = TextSize(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_HEADER), width);
                // Must agree with EntryLayout: 10 above and below the header, plus the body and 10
                // more when open. A header of 16 and a body of 50 need 36 closed and 96 open.
                float height = header.h + 20;
                if (state && state->open)
                    height += TextSize(FrameGetChild(entry, ACT_MOTD_ENTRY_CHILD_BODY), width).h + 10;
                // A header 200 wide asks for 220, the text plus its indent. One of 20 or less, as
                // when the header is missing, asks for the full 330.
                if (query->result)
                    *query->result = FrameSizeF{header.w > 20 ? header.w + 20 : (float)ACT_MOTD_ENTRY_WIDTH + 20,
                                                height};
                return 1;
            }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
