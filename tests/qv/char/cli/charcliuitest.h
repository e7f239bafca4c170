// The character client's messages over the real game connection, with a
// frame that hears the global UI messages: each test file names the ids it
// listens to and copies what every record holds while it is broadcast
// (records and their texts are valid only during the broadcast).  The log
// lines written meanwhile are read back through a log queue.
#pragma once
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "tests/qv/char/cli/charclitest.h"

// What one broadcast carried: its id and the copied words and texts.
struct CharUiHeard {
    unsigned id = 0;
    std::vector<uint64_t> words;
    std::vector<std::wstring> texts;
};

inline std::wstring CharUiText(const wchar_t* text) {
    return text ? std::wstring(text) : std::wstring(L"<null>");
}

class CharCliUiTest : public CharCliServerTest {
protected:
    // The ids to hear and the copy of each record (false: not heard).
    virtual std::vector<unsigned> UiIds() const = 0;
    virtual bool Copy(unsigned id, uintptr_t param1, CharUiHeard* heard) = 0;

    void SetUp() override {
        CharCliServerTest::SetUp();
        Current() = this;
        m_log = LogQueueOpen(0);
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, Proc, nullptr, L"CharUiRecorder");
        for (unsigned id : UiIds())
            FrameRegisterMessage(recorder, id);
        m_heard.clear();
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        LogQueueClose(m_log);
        Current() = nullptr;
        CharCliServerTest::TearDown();
    }
    std::vector<CharUiHeard> Heard(unsigned id) const {
        std::vector<CharUiHeard> out;
        for (const CharUiHeard& h : m_heard)
            if (h.id == id)
                out.push_back(h);
        return out;
    }
    // Everything heard so far, then forgotten.
    std::vector<CharUiHeard> Take() {
        std::vector<CharUiHeard> out;
        out.swap(m_heard);
        return out;
    }
    // Whether a warning holding the text was logged since the last call.
    bool Logged(const wchar_t* text) {
        bool found = false;
        int severity = 0;
        while (const wchar_t* line = LogQueueRead(m_log, &severity))
            if (severity == LOG_SEVERITY_WARNING && wcsstr(line, text))
                found = true;
        return found;
    }

    std::vector<CharUiHeard> m_heard;

private:
    static CharCliUiTest*& Current() {
        static CharCliUiTest* current;
        return current;
    }
    static int Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
        CharCliUiTest* self = Current();
        if (!self)
            return 0;
        CharUiHeard heard;
        heard.id = hdr->msgId;
        if (!self->Copy(hdr->msgId, param1, &heard))
            return 0;
        self->m_heard.push_back(heard);
        return 1;
    }

    LogQueue* m_log = nullptr;
    unsigned m_root = 0;
};
