// Input method editors.
//
// The game draws its own edit fields, composition text, candidate list and
// reading window; this module feeds them from the Windows input methods for
// Korean, traditional and simplified Chinese and Japanese.  It loads
// imm32.dll at run time, keeps an input context of its own that it attaches
// to the game window only while an edit field wants input-method text,
// tracks the input language, mirrors the edited text so that compositions
// show in place, and turns input-method window messages into the OsMsg types
// 4-12 with heap data blocks.  Where the text services (osctf.h) are active
// they do the same work and this module steps aside.
//
// Everything runs on the thread that owns the game window.
#pragma once
#include <windows.h>
#include <imm.h>
#include <stdint.h>

#include "base/os/win32/osinput.h"

// Input languages.
enum : unsigned {
    IME_LANG_NONE = 0,
    IME_LANG_KOR = 1,
    IME_LANG_CHT = 2,
    IME_LANG_CHS = 3,
    IME_LANG_JPN = 4,
};

// Operations forwarded by the graphics back end (device command 11).
enum : unsigned {
    IME_OP_DISABLE = 0,
    IME_OP_ENABLE = 1,
    IME_OP_CLOSE_CANDIDATES = 2,
    IME_OP_SELECT_CANDIDATE = 3,
    IME_OP_SELECT_CANDIDATE_PAGE = 4,
    IME_OP_CANCEL_COMPOSITION = 5,
    IME_OP_COMPLETE_COMPOSITION = 6,
};

// The program's own input-method record numbers (OsInputRecord.message).
enum : unsigned {
    OS_WM_IME_READING = 0x8002,         // a reading block from the composition
    OS_WM_IME_POSTED_MSG = 0x8004,      // data: a complete OsMsg
    OS_WM_IME_POSTED_COMPOSITION = 0x8005,
    OS_WM_IME_POSTED_OPEN_CANDIDATES = 0x8006,
    OS_WM_IME_POSTED_CANDIDATES = 0x8007,
    OS_WM_IME_POSTED_CLOSE_CANDIDATES = 0x8008,
    OS_WM_IME_POSTED_READING = 0x8009,
    OS_WM_IME_POSTED_READING_END = 0x800A,
};

// ---- data blocks carried by OsMsg ------------------------------------------------

enum : unsigned {
    IME_CAND_BLOCK_BYTES = 5152,        // header + 10 strings of 256 units
    IME_CAND_MAX_SHOWN = 10,
    IME_CAND_MAX_UNITS = 255,
    IME_COMP_MAX_BYTES = 510,
    IME_MAX_CLAUSES = 256,
};

// Candidate block (types 4 and 5): header, then the shown candidates as
// zero-terminated UTF-16 strings.
struct ImeCandidateHeader {
    uint32_t layoutFlag;
    uint32_t total;
    uint32_t secondFlag;
    int32_t selected;                   // -1: none
    uint32_t firstShown;
    uint32_t shownCount;
    uint32_t stored;
    uint32_t stringBytes;
};
static_assert(sizeof(ImeCandidateHeader) == 32, "candidate header is 32 bytes");
static_assert(IME_CAND_BLOCK_BYTES == 32 + 10 * 256 * 2, "candidate block size");

// Reading block (type 9): header, then per character its UTF-16 unit and a
// 16-bit 0.
struct ImeReadingHeader {
    uint32_t horizontal;
    uint32_t count;
    int32_t cursor;                     // -1: none
    uint32_t entryBytes;                // count * 4
};
static_assert(sizeof(ImeReadingHeader) == 16, "reading header is 16 bytes");

// Composition block (type 12): header, the whole edited text (UTF-16 with
// its final 0), then the clauses.
struct ImeCompositionHeader {
    uint32_t start;
    uint32_t end;
    uint32_t caret;
    uint32_t composing;
    uint32_t interim;
    uint32_t clauseCount;
    uint32_t textBytes;
    uint32_t clauseBytes;
};
static_assert(sizeof(ImeCompositionHeader) == 32, "composition header is 32 bytes");
struct ImeClause {
    uint32_t start;
    uint32_t end;
    uint32_t attribute;
};
static_assert(sizeof(ImeClause) == 12, "clause is 12 bytes");

// Copies at most maxUnits units of src (stopping at its 0) into dst,
// dropping every unit at or below 0x20; dst is terminated.  Returns the
// units stored.
unsigned ImeStripCopy(wchar_t* dst, const wchar_t* src, unsigned maxUnits);

// What decides the page of a candidate list.
struct ImeCandidateParams {
    unsigned language;                  // IME_LANG_*
    bool identified;                    // the input method was identified
    unsigned subType;
    unsigned layoutFlag;
    unsigned secondFlag;
};
// Builds a candidate block (program heap, IME_CAND_BLOCK_BYTES) from a wide
// candidate list of listBytes bytes.  Null for an empty or malformed list:
// offsets and strings are checked against listBytes.
void* ImeMakeCandidateBlock(const CANDIDATELIST* list, unsigned listBytes, const ImeCandidateParams& params);
// Builds a reading block of count characters.
void* ImeMakeReadingBlock(bool horizontal, const wchar_t* text, unsigned count, int cursor);

// The edited-text model: what the composition replaces and shows.
struct ImeTextModel {
    unsigned start;
    unsigned end;
    unsigned caret;
    unsigned composing;
    unsigned interim;
    unsigned clauseCount;
    wchar_t* text;                      // units with one final 0
    unsigned units;                     // including the final 0
    ImeClause clauses[IME_MAX_CLAUSES];
};
// Replaces [start, end) of the model by the string (clamped to the text).
void ImeModelReplace(ImeTextModel* model, const wchar_t* string, unsigned count);
void ImeModelSetText(ImeTextModel* model, const wchar_t* text, unsigned count);
// Builds a composition block of the model.
void* ImeMakeCompositionBlock(const ImeTextModel* model);
// Clauses from the attribute bytes and the clause boundaries of a
// composition of compLength characters that starts at compStart.
unsigned ImeReadClausesFrom(const uint8_t* attributes, unsigned attributeCount, const uint32_t* boundaries,
                            unsigned boundaryCount, unsigned compLength, unsigned compStart, ImeClause* out);

// The simplified-Chinese WM_CHAR filter's inputs, and the decision whether
// an extra input-method character record is posted.
struct ImeChsInputs {
    HKL layout;
    bool identified;
    unsigned subType;
    bool shift;
    bool capsLock;
    bool keypadChar;                    // the character's keypad key (ch + 0x40) is held
    bool keypadDigit;                   // the digit's keypad key (ch + 0x30) is held
    unsigned character;
    bool open;
    DWORD conversion;
};
bool ImeChsFilterDecide(const ImeChsInputs& inputs);

// The language of a keyboard layout; *layoutFlag and *secondFlag receive
// the candidate flags that go with it.
unsigned ImeLanguageOfLayout(HKL layout, bool identified, unsigned* layoutFlag, unsigned* secondFlag);
// Value of a state message: 0 when closed, else 1 + (mode index << 16).
unsigned ImeStateValue(unsigned language, bool open, DWORD conversion, unsigned deviceId, unsigned subType);
// The language of a Windows language id (posted text-service state).
unsigned ImeLanguageOfLangId(unsigned langId);

// ---- module -------------------------------------------------------------------------

// At device creation: text services where they are available and the
// layout is not an imm32 method, else imm32.
void ImeInitialize();
void ImeAttachWindow(HWND window);
void ImeDetachWindow(HWND window);
void ImeDisable(HWND window);
void ImeEnable(HWND window);
void ImeCloseCandidates(HWND window, unsigned index);
void ImeSelectCandidate(HWND window, unsigned index, unsigned candidate);
void ImeSelectCandidatePage(HWND window, unsigned index, unsigned candidate);
void ImeCancelComposition(HWND window);
void ImeCompleteComposition(HWND window);
// Device command 11: operations 0-6; any other fails "No valid case for
// switch variable 'command'".
void ImeCommand(HWND window, unsigned command, unsigned a, unsigned b);

// Hooks of the input module.
int ImeOnWindowMessage(OsInputRecord* record);
bool ImeTranslate(OsInputRecord* record, OsMsg* osMsg);
bool ImeTranslatePosted(OsInputRecord* record, OsMsg* osMsg);
void ImeOnSetFocus(HWND window);
void ImeOnKillFocus(HWND window);
// Edited text from the focused edit control (imm32 path).
void ImeSetText(const wchar_t* text, unsigned count);
void ImeSetCaret(unsigned caret, unsigned start, unsigned end);

// State for tests: the language, the enabled flag, text services active,
// the program's input context and the model.
struct ImeInfo {
    unsigned language;
    bool enabled;
    bool tsfActive;
    bool immLoaded;
    HIMC programContext;
    const ImeTextModel* model;
};
void ImeGetInfo(ImeInfo* info);
