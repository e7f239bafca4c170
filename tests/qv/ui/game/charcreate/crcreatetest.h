// The character-creation tests' screen: the screen harness with the
// creation forms loaded, the test game server on the client's real game
// connection (it answers a profession request with the profession message
// of the creation character and the creation message 146 with 398), the
// development data set's composite data (the appearance counts), a seeded
// generator and a stand-in for the pre-game scene that answers the
// creation slot and records what the frame tells it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "base/rtl/random.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameform.h"
#include "net/msg/msgconn.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/composite/composite.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/charcreate.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "support/screentest.h"
#include "support/testcompdata.h"
#include "support/testgamesrv.h"
#include "support/testuidata.h"
#include "tests/engine/event/eventtest.h"

enum : unsigned {
    CR_TEST_MSG_PROFESSION = 0x67,      // the client's profession request
    CR_TEST_MSG_DYE = 139,              // the client's dye request
    CR_TEST_MSG_CREATE = 146,
    CR_TEST_MSG_MARK = 0x5F,            // a marker the client sends (CharCliSendMsg95)
    CR_TEST_RECV_PROFESSION = 0xB8,     // the server's profession of an agent
    CR_TEST_RECV_CREATED = 398,
    CR_TEST_SLOT = 2,                   // the scene's creation slot
    CR_TEST_SEED_W = 0x1234567,
    CR_TEST_SEED_Z = 0x7654321,
};

// What the stand-in scene heard: message id -> parameters, in order.
inline std::vector<std::pair<unsigned, uintptr_t>>& CrTestSceneHeard() {
    static std::vector<std::pair<unsigned, uintptr_t>> heard;
    return heard;
}

inline int CrTestSceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < 0x10000000u) {
        CrTestSceneHeard().push_back({hdr->msgId, param1});
        if (hdr->msgId == PREGAME_MSG_CREATION_SLOT && param2)
            *(uint32_t*)param2 = CR_TEST_SLOT;
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Broadcasts the recorder frame heard (the context's and the frame's).
inline std::vector<std::pair<unsigned, uintptr_t>>& CrTestBroadcasts() {
    static std::vector<std::pair<unsigned, uintptr_t>> heard;
    return heard;
}

inline int CrTestRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId >= 0x10000000u) {
        CrTestBroadcasts().push_back({hdr->msgId, param1});
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

class CrCreateTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        CrTestSceneHeard().clear();
        CrTestBroadcasts().clear();
        std::wstring forms = m_dir.file(L"crforms.txt");
        std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestUiCharCreateForms();
        HANDLE f = CreateFileW(forms.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        WriteFile(f, text.data(), (DWORD)(text.size() * sizeof(wchar_t)), &wrote, nullptr);
        CloseHandle(f);
        FrameLoadFormFile(forms.c_str());
        const std::vector<uint8_t> composites = TestCompositeDataDevelopment();
        ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
        RandSeed(CR_TEST_SEED_W, CR_TEST_SEED_Z);
        m_server.On(CR_TEST_MSG_PROFESSION, [this](TestGameServer& server, const TestLoginMsg& msg) {
            if (!m_answerProfession)
                return;
            server.SendWords({CR_TEST_RECV_PROFESSION, 0, msg.U32(8), 0, 0});
        });
        m_server.On(CR_TEST_MSG_CREATE, [this](TestGameServer& server, const TestLoginMsg& msg) {
            if (!m_answerCreate)
                return;
            std::vector<uint8_t> summary(m_summaryBytes);
            for (size_t i = 0; i < summary.size(); ++i)
                summary[i] = (uint8_t)(i + 1);
            const uint32_t words[4] = {11, 12, 13, 14};
            TestRecord r(CR_TEST_RECV_CREATED);
            r.Blob(16, words).Text(20, msg.Text(4).c_str()).U32(77).Var(m_summaryBytes, 1024, summary.data());
            server.Send(r);
        });
        if (!m_sessionAfterLogin) {
            m_session = new TestGameSession(m_context->Get(), m_server.Port());
            ASSERT_TRUE(m_session->Connect(m_server));
        }
        m_recorder = Create("Recorder", CrTestRecorderProc, {0, 0, 1, 1});
        for (unsigned id : {CR_MSG_APPEARANCE, CR_MSG_SEX, CR_MSG_CHAPTER, CR_MSG_READY, CR_MSG_SLOT_ITEM,
                            CR_MSG_FLAGS, CR_MSG_PROFESSION, CR_MSG_STATE})
            FrameRegisterMessage(m_recorder, id);
        m_scene = Create("Scene", CrTestSceneProc, {0, 0, 1, 1});
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        delete m_session;
        m_session = nullptr;
        FormResetAll();
        CompositeParseData(nullptr, 0);
        ScreenTest::TearDown();
    }

    // The creation frame over the whole screen.
    void Open(bool pvp = false) {
        CrCreateParam param = {pvp ? 1u : 0u, m_scene};
        m_frame = Create("CharCreate", CrCreateProc, {0, 0, (float)WIDTH, (float)HEIGHT}, 0, &param);
        ASSERT_NE(0u, m_frame);
        Record(m_frame);
        Step();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_frame, id); }

    // Everything the client sent so far has reached the server.
    void Sync() {
        CharCliSendMsg95(0xC0DE0000 + ++m_marks);
        ASSERT_TRUE(m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(CR_TEST_MSG_MARK) >= m_marks;
        }));
    }
    // Steps (the frame time, the connection) until cond holds.
    bool Until(const std::function<bool()>& cond, unsigned frames = 300) {
        return StepUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return cond();
        }, frames);
    }
    unsigned Count(unsigned msgId) {
        Sync();
        return m_server.Count(msgId);
    }
    unsigned Heard(unsigned msgId) const {
        unsigned n = 0;
        for (const auto& h : CrTestBroadcasts())
            n += h.first == msgId;
        return n;
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    // A fixture that logs an account in first sets this in its constructor
    // and connects the session on the started client API itself.
    bool m_sessionAfterLogin = false;
    unsigned m_frame = 0, m_scene = 0, m_recorder = 0, m_marks = 0;
    bool m_answerProfession = true, m_answerCreate = true;
    unsigned m_summaryBytes = 8;
};
