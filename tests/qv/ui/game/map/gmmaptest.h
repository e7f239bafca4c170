// The map windows' screen tests: the game window of the screen harness with
// the client's real game connection to the test game server, the location
// tags' art of the development data set in the archive and the map
// information window's forms loaded.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frameform.h"
#include "engine/map/map.h"
#include "qv/agentview/agentmsg.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charcliint.h"
#include "tests/engine/event/eventtest.h"
#include "qv/const/constmission.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmapi.h"
#include "support/screentest.h"
#include "support/testdevdata.h"
#include "support/testgamesrv.h"
#include "tests/qv/ui/game/gmviewtest.h"

// The first mission of a world whose map type (and so display state) is
// the one asked for; MISSIONS when the table has none.
inline unsigned GmMapTestFindMission(unsigned world, unsigned type) {
    for (unsigned m = 1; m + 1 < MISSIONS; ++m)
        if (m != 38 && ConstMissionGet(m)->world == world && ConstMissionGet(m)->type == type &&
            GmMissionGetDisplayState(m) == type)
            return m;
    return MISSIONS;
}

class GmMapScreenTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        for (const TestDevArt& art : TestDevDataMapArt()) {
            const uint32_t id = art.fileId;
            ASSERT_TRUE(TestWriteCellArt(id, art.width, art.height, art.cellWidth, art.cellHeight,
                                         [id](unsigned cell) { return TestDevDataArtColour(id, cell); }));
        }
        const std::wstring forms = m_dir.file(L"mapforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestDevDataMapInfoForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        m_net.Connect(m_context->Get(), 1000);
    }
    void TearDown() override {
        m_net.Disconnect();
        MapClose();
        FormResetAll();
        for (unsigned m : m_replaced)
            ConstMissionSetTestRecord(m, nullptr);
        ScreenTest::TearDown();
    }
    static unsigned& Seen() { return GmViewTestWorld::Seen(); }
    // A character message, waited for until the client has handled it.
    void Deliver(const std::vector<uint32_t>& words) { m_net.Deliver(words); }
    // Another module's message, followed by a character message whose
    // arrival shows that it was handled.
    void Fenced(const std::vector<uint32_t>& words) {
        m_server.SendWords(words);
        Deliver({0xF3, 0x6F776E74});
    }
    void FencedRecord(const TestRecord& record) {
        m_server.Send(record);
        Deliver({0xF3, 0x6F776E74});
    }
    // Records in place of the table's (kept until TearDown).
    ConstMission* Replace(unsigned mission) {
        m_records.push_back(*ConstMissionGet(mission));
        m_replaced.push_back(mission);
        return &m_records.back();
    }
    void PutRecords() {
        for (size_t i = 0; i < m_replaced.size(); ++i)
            ConstMissionSetTestRecord(m_replaced[i], &m_records[i]);
    }

    GmViewTestWorld m_net;   // its session only: the map here is the default one
    TestGameServer& m_server = m_net.m_server;
    TestGameSession*& m_session = m_net.m_session;
    std::deque<ConstMission> m_records;   // stable addresses
    std::vector<unsigned> m_replaced;
};
