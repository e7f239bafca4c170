// Text of a control as the text controls and the button keep it: the coded
// string with its TERM_FINAL, followed, once the frame system has decoded
// it, by the display text and its terminator.  The display start is the
// index of the display text: -1 while there is none, 0 for a plain text set
// directly (no coded part).
//
// A language change cuts the store back to its coded part and decodes it
// again; a plain text stays as it is.  A decoded text that arrives for a
// store that no longer holds a coded text (a plain text replaced it while
// the decode was on its way) is dropped, and a second answer replaces the
// first instead of piling up behind it.
#pragma once
#include <stdint.h>
#include <wchar.h>

#include "base/rtl/array.h"

enum : unsigned { CTL_TEXT_CHUNK = 128 };

class CCtlTextStore {
public:
    CCtlTextStore() : m_words(CTL_TEXT_CHUNK) {}

    bool IsEmpty() const { return m_words.Count() == 0; }
    bool IsPlain() const { return m_words.Count() != 0 && m_displayStart == 0; }
    bool HasCoded() const { return m_words.Count() != 0 && m_displayStart != 0; }
    int DisplayStart() const { return m_displayStart; }
    // The stored text as stored: the coded string, or the plain text; null
    // when nothing is stored.
    const wchar_t* Stored() const { return m_words.Count() ? m_words.Ptr() : nullptr; }
    // The coded string, null for a plain text or an empty store.
    const wchar_t* Coded() const { return HasCoded() ? m_words.Ptr() : nullptr; }
    // The display text, null while there is none.
    const wchar_t* Display() const;
    unsigned DisplayLength() const;
    // Every word stored (coded part and display part as stored).
    const TArray<wchar_t>& Words() const { return m_words; }

    // Store a coded string (display start -1) or a plain text of at most
    // maxChars characters (display start 0).  False when the storage
    // cannot be had (the store is then empty).
    bool SetCoded(const wchar_t* codedText);
    bool SetPlain(const wchar_t* text, unsigned maxChars = 0xFFFFFFFFu);
    void Clear();
    // A decoded text arrived: appended behind the coded part.  False when
    // the store holds no coded text any more.
    bool Arrived(const wchar_t* text);
    // Drops the display text of a coded text and returns the coded string
    // to decode again; null for a plain text or an empty store.
    const wchar_t* Recode();
    // On a language change (message 64): a coded text is decoded again for
    // the frame in the record's slot; a plain text stays.
    void DecodeAgain(unsigned frameId, uintptr_t languageRecord);

private:
    TArray<wchar_t> m_words;
    int m_displayStart = -1;
};
