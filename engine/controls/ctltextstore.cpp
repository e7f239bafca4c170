// Coded and display text of the text controls and the button.
#include "engine/controls/ctltextstore.h"

#include "base/rtl/log.h"
#include "engine/frame/frametext.h"
#include "engine/frame/framesys.h"

const wchar_t* CCtlTextStore::Display() const {
    if (m_displayStart < 0 || (unsigned)m_displayStart >= m_words.Count())
        return nullptr;
    return m_words.Ptr() + m_displayStart;
}

unsigned CCtlTextStore::DisplayLength() const {
    const wchar_t* text = Display();
    // The display text runs to the end of the array, its terminator last.
    return text ? m_words.Count() - (unsigned)m_displayStart - 1 : 0;
}

bool CCtlTextStore::SetCoded(const wchar_t* codedText) {
    size_t length = wcslen(codedText);
    if (length >= 0x7FFFFFFF || !m_words.Set(codedText, (unsigned)length + 1)) {
        LogMsg(LOG_SEVERITY_WARNING, "Controls: no room for a coded text of %u words", (unsigned)length);
        Clear();
        return false;
    }
    m_displayStart = -1;
    return true;
}

bool CCtlTextStore::SetPlain(const wchar_t* text, unsigned maxChars) {
    size_t length = wcslen(text);
    if (length > maxChars)
        length = maxChars;
    if (length >= 0x7FFFFFFF || !m_words.SetCount((unsigned)length + 1)) {
        LogMsg(LOG_SEVERITY_WARNING, "Controls: no room for a text of %u characters", (unsigned)length);
        Clear();
        return false;
    }
    if (length)
        memcpy(m_words.Ptr(), text, length * sizeof(wchar_t));
    m_words[(unsigned)length] = 0;
    m_displayStart = 0;
    return true;
}

void CCtlTextStore::Clear() {
    m_words.Truncate(0);
    m_displayStart = -1;
}

bool CCtlTextStore::Arrived(const wchar_t* text) {
    if (!HasCoded() || !text)
        return false;
    unsigned coded = (unsigned)wcslen(m_words.Ptr()) + 1;
    m_words.Truncate(coded);
    size_t length = wcslen(text);
    if (length >= 0x7FFFFFFF || !m_words.Append(text, (unsigned)length + 1)) {
        LogMsg(LOG_SEVERITY_WARNING, "Controls: no room for a display text of %u characters", (unsigned)length);
        m_displayStart = -1;
        return false;
    }
    m_displayStart = (int)coded;
    return true;
}

void CCtlTextStore::DecodeAgain(unsigned frameId, uintptr_t languageRecord) {
    const FrameLanguageRecord* language = reinterpret_cast<const FrameLanguageRecord*>(languageRecord);
    if (const wchar_t* coded = Recode())
        FrameDecodeText(frameId, coded, language ? language->flag : 0);
}

const wchar_t* CCtlTextStore::Recode() {
    if (!HasCoded())
        return nullptr;
    m_words.Truncate((unsigned)wcslen(m_words.Ptr()) + 1);
    m_displayStart = -1;
    return m_words.Ptr();
}
