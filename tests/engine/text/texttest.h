// Text tests: a property context of the test's own (so every test starts
// with an empty text context), word-array helpers and a log reader.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/text/textcoded.h"

class TextContextScope {
public:
    TextContextScope() : m_previous(PropContextGet()), m_context(PropContextCreate(0)) {
        PropContextSet(m_context);
    }
    ~TextContextScope() {
        PropContextSet(m_previous);
        PropContextDestroy(m_context);
    }
private:
    PropContext* m_previous;
    PropContext* m_context;
};

typedef std::vector<unsigned> Words;

inline Words ToWords(const wchar_t* coded) {
    Words words;
    do
        words.push_back((uint16_t)*coded);
    while (*coded++);
    return words;
}
inline Words ToWords(const TextWordArray& array) {
    Words words;
    for (wchar_t w : array)
        words.push_back((uint16_t)w);
    return words;
}
inline std::wstring ToText(const Words& words) {
    std::wstring text;
    for (unsigned w : words)
        text += (wchar_t)w;
    return text;
}
// Literal characters of an ASCII text as words.
inline Words Chars(const char* text) {
    Words words;
    for (; *text; ++text)
        words.push_back((unsigned char)*text);
    return words;
}
inline Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() : m_queue(LogQueueOpen(0)) {}
    ~LogCapture() { LogQueueClose(m_queue); }
    std::vector<std::wstring> Lines() {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_queue, &severity))
            m_lines.push_back(line);
        return m_lines;
    }
    bool Saw(const wchar_t* part) {
        for (const std::wstring& line : Lines()) {
            if (line.find(part) != std::wstring::npos)
                return true;
        }
        return false;
    }
private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};
