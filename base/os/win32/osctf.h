// Text Services Framework binding: the program as a UI-less text-services
// client on Windows NT 6.0 and later (see osime.h for who is active when).
#pragma once
#include <windows.h>
#include <unknwn.h>

// Initialises the text services; true when they are available.
bool CtfInitialize();
void CtfAttach(HWND window);
void CtfShutdown();
void CtfEnable();
void CtfDisable();
void CtfSetFocus(bool enabled);
void CtfSetText(const wchar_t* text, unsigned count);
void CtfSetCaret(unsigned caret, unsigned a, unsigned b);
void CtfSetRect(int left, int top, int right, int bottom);
void CtfSelectCandidate(unsigned index);
void CtfCloseCandidates();
void CtfEndComposition();
void ImeSetTsfUiVisible(bool gameDraws);

// The pump's text-services branch: peek and get through the thread
// manager's message pump (false / 0 when the call fails), and the keystroke
// manager's filter (true when the input method ate the key).
bool CtfPeekMessage(MSG* msg, bool* waiting);
BOOL CtfGetMessage(MSG* msg);
bool CtfFilterKeyDown(const MSG& msg);
bool CtfFilterKeyUp(const MSG& msg);

// State for tests.
struct CtfInfo {
    bool available;
    bool enabled;
    bool pumpUsed;                      // a pump step went through the message pump
    IUnknown* threadMgr;
    IUnknown* context;
    IUnknown* store;                    // the program's context's text store
    DWORD clientId;
};
void CtfGetInfo(CtfInfo* info);

// Re-paging of a text-service candidate list: the page size becomes 10
// when any current page holds 10 or more candidates, else 9; starts
// receives the new page starts (0, size, 2 x size, ... below count) and the
// number of pages is returned (at most maxPages).
unsigned CtfRepage(const unsigned* pageStarts, unsigned pageCount, unsigned count, unsigned* starts,
                   unsigned maxPages, unsigned* pageSize);
