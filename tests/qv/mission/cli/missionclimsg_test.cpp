// Mission client messages: the test game server sends them over the
// client's real game connection, a recording frame keeps what the interface
// heard, and the server reads what the client answered.  Covers the
// announcement texts (437 pieces, 384, 385, the team announcement 406), the
// single values, the map entry (415, 399, 426, 411 with the map load and
// its failure, 404, 427 during a join), 407's refusals and the client's
// sends 146, 156 and 157.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/param.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/path/path.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcgame.h"
#include "net/msg/msgconn.h"
#include "qv/const/constcolor.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/pref/prapi.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "support/teststrings.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/ui/codedrender.h"

namespace {

// One UI message as the interface heard it.
struct MsnMsgHeard {
    unsigned id = 0;
    // Some messages carry their value here and pass no record, as the district number does.
    uintptr_t param1 = 0;
    // For a created character this holds seven entries: the four id words, the value, the
    // summary's size and its first byte.
    std::vector<uint32_t> words;        // scalar records
    std::wstring text, second;          // texts (announcements, ends, dialogs)
    uint32_t colour = 0;
    float seconds = 0;
    MissionMapLoadRecord map = {};      // map loads (path and result pointer cleared)
    std::wstring path;
};

// Counts on through the whole run and is not reset between tests, so a waiter takes the current
// value first and waits for it to grow.
unsigned s_msnMsgSeen;
// Entries own copies of their texts and words, so they can be examined after the message call has
// returned. Several tests clear the list halfway to separate one step from the next.
std::vector<MsnMsgHeard> s_msnMsgHeard;
uint32_t s_msnMsgMapLoaded;             // what the recording frame answers a map load with

// The recording frame registers for exactly these ids. A test that expects another interface
// message has to add it here, and in MsnMsgWords too if its record is plain words.
const unsigned kMsnMsgUiIds[] = {
    MISSION_UI_MASKS,      MISSION_UI_ANNOUNCE,  MISSION_UI_PLAYER_FLAGS, MISSION_UI_145_SENT,
    MISSION_UI_CHAR_CREATED, MISSION_UI_VALUE_401, MISSION_UI_MAP_LOAD,   MISSION_UI_VALUE_402,
    MISSION_UI_VALUE_410,  MISSION_UI_VALUE_439, MISSION_UI_TEXT_END,     MISSION_UI_DIALOG_TEXT,
    MISSION_UI_DISTRICT,   0x1000010F,
};

// Runs for a received message whether or not its handler later drops the content, so Deliver also
// returns for refused messages. With 1 as the answer the message still takes its effect.
int MsnMsgCountHook(const void*, void*) {
    ++s_msnMsgSeen;
    return 1;
}

// The number of 32-bit words to copy from the record. Zero means that the record has another
// shape, which the recorder's switch decodes, or that nothing beyond the id and param1 is kept.
unsigned MsnMsgWords(unsigned id) {
    switch (id) {
        case MISSION_UI_VALUE_401: case MISSION_UI_VALUE_402: return 1;
        case MISSION_UI_VALUE_410: return 2;
        case MISSION_UI_VALUE_439: case 0x1000010F: return 3;
        default: return 0;
    }
}

int MsnMsgRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Other messages that reach the frame are answered with 0 and left out of the list; otherwise
    // they would upset the tests that compare its exact length.
    if (hdr->msgId < 0x10000000u || hdr->msgId >= 0x20000000u)
        return 0;
    MsnMsgHeard heard;
    heard.id = hdr->msgId;
    heard.param1 = param1;
    if (const unsigned n = MsnMsgWords(hdr->msgId)) {
        const uint32_t* words = (const uint32_t*)param2;
        // A missing record is reported as a failure and then skipped, so the test goes on instead
        // of reading through null.
        EXPECT_TRUE(words) << std::hex << hdr->msgId;
        if (words)
            heard.words.assign(words, words + n);
    }
    switch (hdr->msgId) {
        case MISSION_UI_ANNOUNCE: {
            const MissionAnnounceRecord* r = (const MissionAnnounceRecord*)param2;
            // A null text is kept as a visible mark, because tests expect real empty texts and the
            // two must differ. For the second text null and empty count as the same.
            heard.text = r->text ? r->text : L"(null)";
            heard.second = r->second ? r->second : L"";
            heard.colour = r->colour;
            heard.seconds = r->seconds;
            EXPECT_EQ(0u, r->zero);
            break;
        }
        case MISSION_UI_TEXT_END:
        case MISSION_UI_DIALOG_TEXT:
            heard.text = param2 ? (const wchar_t*)param2 : L"(null)";
            break;
        case MISSION_UI_CHAR_CREATED: {
            const MissionCharCreatedRecord* r = (const MissionCharCreatedRecord*)param2;
            heard.words.assign(r->words, r->words + 4);
            heard.words.push_back(r->value);
            heard.words.push_back(r->bytes);
            heard.words.push_back(r->data[0]);
            heard.text = r->name;
            break;
        }
        case MISSION_UI_MAP_LOAD: {
            MissionMapLoadRecord* r = (MissionMapLoadRecord*)param2;
            EXPECT_TRUE(r->loaded);
            // The flag is the sender's variable and has to arrive as zero. The recorder then
            // answers through it, playing the part of the view that loads the map.
            EXPECT_EQ(0u, *r->loaded);
            *r->loaded = s_msnMsgMapLoaded;
            heard.map = *r;
            heard.path = r->path;
            // Both pointers lead to the sender's storage, so they are cleared in the copy. The
            // path was saved as text just before.
            heard.map.path = nullptr;
            heard.map.loaded = nullptr;
            break;
        }
        default:
            break;
    }
    s_msnMsgHeard.push_back(heard);
    return 1;
}

// Messages carry floats as raw 32-bit words. The copy keeps the bit pattern, so 0.75f becomes
// 0x3F400000, where a cast would give 0.
uint32_t MsnMsgBits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

class QvMissionMsg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The ready message reads the language preferences: their defaults
        // are enough, without the machine profile.
        const unsigned reset = ParamGetFlag(PARAM_FLAG_PREFRESETLOCAL);
        // The flag is set just while the preferences initialise and then gets its earlier value
        // back, so other suites in the same run do not see the change.
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInitialize();
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, reset);
    }
    void SetUp() override {
        ASSERT_TRUE(m_archive.Open(m_dir.file(L"msg.dat")));
        // Held by pointer so that TearDown chooses when it goes: the session is built on this
        // context and has to be deleted first.
        m_events = new EventTestContext;
        s_msnMsgHeard.clear();
        // Map loads fail unless a test sets this to 1.
        s_msnMsgMapLoaded = 0;
        MissionCliSetRecvHook(MsnMsgCountHook);
        m_root = FrameCreateRoot();
        // The recorder is created and registered before the session connects, so interface
        // messages raised during the connection would be heard as well.
        const unsigned recorder = FrameCreate(m_root, 0, 0, MsnMsgRecorderProc, nullptr, L"MissionRecorder");
        for (unsigned id : kMsnMsgUiIds)
            FrameRegisterMessage(recorder, id);
        m_session = new TestGameSession(m_events->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        m_context = MissionCliGetContext();
    }
    // Undoes SetUp roughly backwards: the session goes before the frames that hear its messages,
    // and the event context goes after both. The archive closes last.
    void TearDown() override {
        delete m_session;
        m_session = nullptr;
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        MissionCliSetRecvHook(nullptr);
        s_msnMsgHeard.clear();
        delete m_events;
        m_events = nullptr;
        m_archive.Close();
    }

    void Deliver(const TestRecord& record) {
        // Taken before the send. Read afterwards, it could already include this message, and the
        // wait would run into its time limit.
        const unsigned seen = s_msnMsgSeen;
        m_server.Send(record);
        uint32_t id;
        // A record starts with its message id, which is read back here just for the failure text.
        memcpy(&id, record.bytes.data(), 4);
        ASSERT_TRUE(m_session->RunUntil([&] { return s_msnMsgSeen > seen; })) << "message " << id;
    }
    // The first word is the message id and the rest are its fields, so the list must not be empty:
    // {384, 1} is message 384 with the field 1.
    void Words(const std::vector<uint32_t>& words) {
        TestRecord record(words[0]);
        for (size_t i = 1; i < words.size(); ++i)
            record.U32(words[i]);
        Deliver(record);
    }
    // The count is the size of the field in characters and belongs to the message's layout, not to
    // the text: 122 for message texts, 20 for names.
    void Text(unsigned id, unsigned chars, const wchar_t* text) {
        TestRecord record(id);
        record.Text(chars, text);
        Deliver(record);
    }
    // Flushes what the client sent and waits until the server has the
    // message; false on a time-out.
    bool Sent(unsigned msgId) {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_session->RunUntil([&] {
            // Repeated on each turn because the client may queue its answer while the loop runs,
            // after the first flush.
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Has(msgId);
        });
    }
    // Everything the client sent before now has reached the server (400's
    // answer 145 is the marker).
    void SettleSends() {
        // Counted first because a test may settle more than once, and an earlier 145 must not end
        // the wait. Checks that a message was not sent follow this call; without it a count of
        // zero could just mean too early. It also adds a MISSION_UI_145_SENT entry to the heard
        // list.
        const unsigned before = m_server.Count(145);
        Words({400});
        MsgFlushQueueFlush(m_session->flushQueue);
        ASSERT_TRUE(m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(145) > before;
        }));
    }
    // Returns copies and leaves the list as it is. A second call gives the same entries again
    // until the list is cleared.
    std::vector<MsnMsgHeard> Take(unsigned id) {
        std::vector<MsnMsgHeard> out;
        for (const MsnMsgHeard& h : s_msnMsgHeard)
            if (h.id == id)
                out.push_back(h);
        return out;
    }
    // The leading fields shared by 415 and 426. The fixed 7 and 3 are the district number and
    // region that the map information test reads back.
    TestRecord MapInfo(unsigned id, uint32_t player, uint32_t mission, uint32_t kind, uint32_t observer) {
        TestRecord r(id);
        r.U32(player).U32(mission).U32(kind).U32(7).U32(3).U32(observer);
        return r;
    }
    // The map-load fields of 411 and 426 (426 with the character's name).
    void MapFields(TestRecord* r, uint32_t fileId, uint64_t serverTime, const wchar_t* name = nullptr) {
        // Sends x 1.5, y -2.25, rotation 255 and extra 1, which the load test checks. The name
        // sits between these and the server time, so passing one for 411 would shift the time out
        // of its place.
        r->U32(fileId).U32(MsnMsgBits(1.5f)).U32(MsnMsgBits(-2.25f)).U32(0).U32(255).U32(1);
        if (name)
            r->Text(20, name);
        r->Blob(8, &serverTime);
    }

    TempDir m_dir;
    TestStringArchive m_archive;
    EventTestContext* m_events = nullptr;
    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    MissionClientContext* m_context = nullptr;
    unsigned m_root = 0;
};

TEST_F(QvMissionMsg, AnnouncementPiecesEndAsOneText) {
    Text(437, 122, L"ab");
    Text(437, 122, L"cd");
    // The value picks the colour: 1 shows the text in green and 0 in red.
    Words({384, 1});
    Words({384, 0});            // nothing assembled since: an empty text
    Text(437, 122, L"xy");
    Words({385});
    // With nothing gathered since the last end, the interface still gets a message, with an empty
    // text and not a null one.
    Words({385});
    const std::vector<MsnMsgHeard> shown = Take(MISSION_UI_ANNOUNCE);
    ASSERT_EQ(2u, shown.size());
    EXPECT_EQ(L"abcd", shown[0].text);
    EXPECT_EQ(L"", shown[0].second);
    EXPECT_EQ((uint32_t)MISSION_ANNOUNCE_GREEN, shown[0].colour);
    EXPECT_EQ(-1.0f, shown[0].seconds);
    EXPECT_EQ(L"", shown[1].text);
    EXPECT_EQ((uint32_t)MISSION_ANNOUNCE_RED, shown[1].colour);
    const std::vector<MsnMsgHeard> ended = Take(MISSION_UI_TEXT_END);
    ASSERT_EQ(2u, ended.size());
    EXPECT_EQ(L"xy", ended[0].text);
    EXPECT_EQ(L"", ended[1].text);
    // Ending a text also gives up its buffer, so nothing is carried into the next announcement.
    EXPECT_EQ(nullptr, m_context->textBuffer.data);
}

TEST_F(QvMissionMsg, LongAnnouncementStopsAtItsLimit) {
    // The longest text a 122-character field holds beside its terminator.
    const std::wstring piece(121, L'p');
    TestLogLines log;
    // Two more pieces than the quotient, so the limit is passed whatever its value. For a limit of
    // 1000 that is 8 + 2 = 10 pieces.
    const unsigned pieces = MISSION_TEXT_BUFFER_MAX_CHARS / 121 + 2;
    const unsigned seen = s_msnMsgSeen;
    for (unsigned i = 0; i < pieces; ++i) {
        TestRecord record(437);
        record.Text(122, piece.c_str());
        m_server.Send(record);
    }
    m_server.SendWords({384, 1});
    // The messages go out in one run without waiting, so the count must cover the pieces and the
    // closing 384 before the result is read.
    ASSERT_TRUE(m_session->RunUntil([&] { return s_msnMsgSeen >= seen + pieces + 1; }));
    const std::vector<MsnMsgHeard> shown = Take(MISSION_UI_ANNOUNCE);
    ASSERT_EQ(1u, shown.size());
    // Pieces are kept whole or dropped, and one character is left for the terminator. With a limit
    // of 1000, 999 / 121 gives 8 pieces, or 968 characters.
    EXPECT_EQ((MISSION_TEXT_BUFFER_MAX_CHARS - 1) / 121 * 121, shown[0].text.size());
    EXPECT_TRUE(log.Saw(L"piece dropped"));
}

TEST_F(QvMissionMsg, SingleValuesReachTheInterfaceAndTheContext) {
    Words({401, 0xDEADBEEF});
    Words({402, 9});
    Words({410, 2});
    Words({410, 3});
    Words({439, 0xFFFF, 0x80, 0x12345678});
    Words({438, 42});
    // The message lists the masks as C, D, A, B, while the context stores A, B, C, D: the first
    // word, 0x11, ends up in chapterMask[2] and the third, 0x33, in chapterMask[0].
    Words({386, 0x11, 0x22, 0x33, 0x44});
    Words({397, 1234});
    Words({433, 0x55});
    Words({403, 7});
    Text(387, 20, L"Heroine");
    Text(418, 122, L"\x0105");            // a coded string: string 5
    struct {
        unsigned id;
        std::vector<uint32_t> words;
    } expected[] = {
        {MISSION_UI_VALUE_401, {0xDEADBEEF}},
        {MISSION_UI_VALUE_402, {9}},
        {MISSION_UI_VALUE_410, {0, 1}},
        {MISSION_UI_VALUE_410, {0, 0}},
        {MISSION_UI_VALUE_439, {0xFFFF, 0x80, 0x12345678}},
        {MISSION_UI_DISTRICT, {}},
        {MISSION_UI_MASKS, {}},
        {MISSION_UI_DIALOG_TEXT, {}},
    };
    // Twelve messages went out and eight are heard, in the order sent. 397, 433, 403 and 387
    // change the context without an entry in this list.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), s_msnMsgHeard.size());
    for (size_t i = 0; i < s_msnMsgHeard.size(); ++i) {
        EXPECT_EQ(expected[i].id, s_msnMsgHeard[i].id) << i;
        EXPECT_EQ(expected[i].words, s_msnMsgHeard[i].words) << i;
    }
    EXPECT_EQ(42u, s_msnMsgHeard[5].param1);        // the number itself, no record
    EXPECT_EQ(42, MissionCliGetDistrictNumber());
    EXPECT_EQ(0x33u, m_context->chapterMask[0]);    // A
    EXPECT_EQ(0x44u, m_context->chapterMask[1]);    // B
    EXPECT_EQ(0x11u, m_context->chapterMask[2]);    // C
    EXPECT_EQ(0x22u, m_context->chapterMask[3]);    // D
    EXPECT_EQ(0x11u | 0x33u, MissionCliGetChapterMask1());
    EXPECT_EQ(1234u, m_context->msg397Value);
    EXPECT_EQ(0x55u, MissionCliGetContextWord());
    EXPECT_EQ(std::wstring(L"Heroine"), MissionCliGetPlayerText());
    EXPECT_EQ(L"\x0105", s_msnMsgHeard[7].text);
}

// The message box's text (418, and the party protocol's 474) is decoded by
// the box: one that is not a coded string (empty, plain characters, a
// word that is never valid) is dropped with a log line.
TEST_F(QvMissionMsg, DialogTextThatIsNotCodedIsDropped) {
    TestLogLines log;
    for (unsigned id : {418u, 474u})
        for (const wchar_t* text : {L"", L"dialog", L"\x0105\x0004"})
            Text(id, 122, text);
    EXPECT_TRUE(Take(MISSION_UI_DIALOG_TEXT).empty());
    EXPECT_TRUE(log.Saw(L"Mission message 418: the text is not a coded string"));
    EXPECT_TRUE(log.Saw(L"Mission message 474: the text is not a coded string"));
    // A proper text after the dropped ones still arrives, so a refusal does not block later
    // messages.
    Text(474, 122, L"\x0106");
    const std::vector<MsnMsgHeard> shown = Take(MISSION_UI_DIALOG_TEXT);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"\x0106", shown[0].text);
}

TEST_F(QvMissionMsg, CreatedCharacterIsForwarded) {
    // The sixteen bytes are four little-endian words, heard as 1, 2, 3 and 4.
    const uint8_t words[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    const uint8_t summary[3] = {0xA1, 0xA2, 0xA3};
    TestRecord r(398);
    r.Blob(16, words).Text(20, L"Newborn").U32(77).Var(3, 1024, summary);
    Deliver(r);
    const std::vector<MsnMsgHeard> heard = Take(MISSION_UI_CHAR_CREATED);
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(std::vector<uint32_t>({1, 2, 3, 4, 77, 3, 0xA1}), heard[0].words);
    EXPECT_EQ(L"Newborn", heard[0].text);
}

TEST_F(QvMissionMsg, PlayerFlagsAndThePathingCheck) {
    // The server's flags 0x1 and 0x4 follow the message, while CONNECTED and OBSERVER survive both
    // messages. 0x8 is in neither message: it stays beside 0x4 after the first and goes with it
    // after the second.
    m_context->playerFlags = PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER | 0x1 | 0x4 | 0x8;
    TestLogLines log;
    Words({372, 0x2 | 0x4});
    EXPECT_FALSE(log.Saw(L"out of sync"));       // no map yet
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    Map* map = MapGetCurrent();
    ASSERT_TRUE(map && map->path && map->path->staticData);
    // Sets the mark that the next 372 looks at; the first 372 came before there was a map and
    // logged nothing.
    map->path->staticData->dataChanged = 1;     // path data changed on this side
    EXPECT_EQ((uint32_t)(PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER | 0x4 | 0x8), m_context->playerFlags);
    Words({372, 0x1});
    EXPECT_EQ((uint32_t)(PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER | 0x1), m_context->playerFlags);
    EXPECT_EQ(2u, Take(MISSION_UI_PLAYER_FLAGS).size());
    EXPECT_TRUE(log.Saw(L"Client pathing data out of sync with server.  You may observe your character "
                        L"'warping' during movement."));
    // The current map is not part of the fixture, so it would otherwise stay open for later tests,
    // among them those that expect no map.
    MapClose();
}

TEST_F(QvMissionMsg, TimeScaleFromTheServer) {
    float previous = 0;
    // The value read here is the one GcSetServerTimeScale writes. It belongs to the game library
    // and not to the fixture, so the test puts it back at the end.
    GcGetServerLoad(&previous);
    Words({416, MsnMsgBits(0.75f)});
    float load = 0;
    GcGetServerLoad(&load);
    EXPECT_EQ(0.75f, load);
    GcSetServerTimeScale(previous);
}

TEST_F(QvMissionMsg, Message400IsAnsweredAndReported) {
    Words({400});
    // SettleSends uses this same answer as its marker, so when this test fails, the tests that
    // settle will time out too.
    ASSERT_TRUE(Sent(145));
    EXPECT_EQ(1u, Take(MISSION_UI_145_SENT).size());
}

TEST_F(QvMissionMsg, MapInformationSendsTheReadyMessage) {
    PrefSetValue(PREF_VALUE_LANGUAGE, 17);      // above 10: sent as 0
    PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, 3);
    // Set by hand because the ready message waits for a settled connection; the 399 test shows it
    // being held back.
    m_context->flags |= MISSION_FLAG_CONNECT_SETTLED;
    m_context->prevMissionId = 5;
    Deliver(MapInfo(415, 0x1234, 100, MISSION_MAP_GAME, 1));    // an observer
    ASSERT_TRUE(Sent(153));
    const TestLoginMsg ready = m_server.Last(153);
    // Offsets count from the start of the message, whose first four bytes are the id. Language 17
    // went out as 0, while the audio language 3 passed unchanged.
    EXPECT_EQ(0u, ready.U32(4));
    EXPECT_EQ(3u, ready.U32(8));
    EXPECT_EQ(0x1234u, MissionCliGetPlayerId());
    EXPECT_EQ(100u, MissionCliGetMissionId());
    EXPECT_EQ((uint32_t)MISSION_MAP_GAME, MissionCliGetMap());
    EXPECT_EQ(7, MissionCliGetDistrictNumber());
    EXPECT_EQ(3u, MissionCliGetDistrictRegion());
    EXPECT_EQ(1u, MissionCliIsObserver());
    EXPECT_EQ(5u, MissionCliGetPrevMissionId());    // an observer's map is not his own
    Deliver(MapInfo(415, 0x1234, 101, MISSION_MAP_OUTPOST, 0));
    EXPECT_EQ(101u, MissionCliGetPrevMissionId());
    EXPECT_EQ((uint32_t)MISSION_MAP_OUTPOST, m_context->prevMapKind);
    // Preferences are initialised once for the suite, so changed values would reach the tests that
    // follow.
    PrefSetValue(PREF_VALUE_LANGUAGE, 0);
    PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, 0);
}

TEST_F(QvMissionMsg, MapInformationOfUnknownMissionsIsRefused) {
    TestLogLines log;
    // With the connection settled, the refusal is what keeps 153 from being sent.
    m_context->flags |= MISSION_FLAG_CONNECT_SETTLED;
    Deliver(MapInfo(415, 1, MISSIONS + 1, MISSION_MAP_GAME, 0));
    Deliver(MapInfo(415, 1, 100, MISSION_MAPS + 1, 0));
    // The second message had a valid mission, 100, but its bad map kind makes the whole message
    // void: no part of it is stored.
    EXPECT_EQ((uint32_t)MISSIONS, MissionCliGetMissionId());
    EXPECT_EQ((uint32_t)MISSION_MAPS, MissionCliGetMap());
    EXPECT_FALSE(m_context->flags & MISSION_FLAG_MAP_INFO);
    EXPECT_TRUE(log.Saw(L"refused"));
    SettleSends();
    EXPECT_EQ(0u, m_server.Count(153));
}

TEST_F(QvMissionMsg, Message399AsksForTheOtherReadyMessage) {
    Words({399});
    // The entry is remembered even though nothing can be sent yet. The exact comparison also rules
    // out other flags.
    EXPECT_EQ((uint32_t)(MISSION_FLAG_ENTERED_399 | MISSION_FLAG_MAP_INFO), m_context->flags);
    SettleSends();
    EXPECT_EQ(0u, m_server.Count(144));     // the connection has not settled yet
    m_context->flags |= MISSION_FLAG_CONNECT_SETTLED;
    Words({399});
    ASSERT_TRUE(Sent(144));
    EXPECT_EQ(0u, m_server.Count(153));
    EXPECT_EQ(1u, MissionCliIsContextFlag());
}

TEST_F(QvMissionMsg, FailedMapLoadDeletesItsFilesAndTellsTheServer) {
    const unsigned fileId = 0x5123;
    // Stands in for a map file, so that its removal after the failed load can be seen.
    HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    FileWrite(file, "map", 3);
    HandleClose(file);
    ASSERT_TRUE(ArchiveFileExists(nullptr, fileId, 0));

    // File times count in units of 100 nanoseconds: the server is 5 seconds ahead, and the check
    // at the end allows 2 seconds either way for the time the test takes.
    const uint64_t serverTime = TimeGetFileTime() + 50000000ull;
    TestRecord r = MapInfo(426, 0x77, 200, MISSION_MAP_OUTPOST, 0);
    MapFields(&r, fileId, serverTime, L"Mapper");
    s_msnMsgMapLoaded = 0;
    Deliver(r);
    ASSERT_TRUE(Sent(147));
    EXPECT_FALSE(ArchiveFileExists(nullptr, fileId, 0));
    EXPECT_EQ(0u, m_server.Count(152));
    const std::vector<MsnMsgHeard> loads = Take(MISSION_UI_MAP_LOAD);
    ASSERT_EQ(1u, loads.size());
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    EXPECT_EQ(std::wstring(path), loads[0].path);
    EXPECT_EQ(200u, loads[0].map.mission);
    EXPECT_EQ((uint32_t)MISSION_MAP_OUTPOST, loads[0].map.mapKind);
    EXPECT_EQ(1.5f, loads[0].map.x);
    EXPECT_EQ(-2.25f, loads[0].map.y);
    // The field value 255 means a full turn, not 255/256 of one.
    EXPECT_NEAR(2.0f * 3.14159265f, loads[0].map.rotation, 1e-5f);
    EXPECT_EQ(1u, loads[0].map.extra);
    EXPECT_EQ(0x77u, MissionCliGetPlayerId());
    EXPECT_EQ(std::wstring(L"Mapper"), MissionCliGetPlayerText());
    EXPECT_NEAR(50000000.0, (double)m_context->serverTimeOffset, 20000000.0);
}

TEST_F(QvMissionMsg, LoadedMapAfter411AnswersWithTheConnectionId) {
    // 411 carries no mission or map kind, so the load record takes them from the context, where an
    // earlier message would have put them.
    m_context->missionId = 300;
    m_context->mapKind = MISSION_MAP_GAME;
    const uint64_t serverTime = TimeGetFileTime() - 100000000ull;
    TestRecord r(411);
    MapFields(&r, 0x6000, serverTime);
    s_msnMsgMapLoaded = 1;
    Deliver(r);
    ASSERT_TRUE(Sent(152));
    // The call fills the array, which has no value before it; the answer must repeat these sixteen
    // bytes after its 4-byte id, hence at least 20.
    uint8_t guid[16];
    GcSetGuid(guid);
    const TestLoginMsg answer = m_server.Last(152);
    ASSERT_GE(answer.data.size(), 20u);
    EXPECT_EQ(0, memcmp(guid, answer.At(4), 16));
    EXPECT_EQ(0u, m_server.Count(147));
    const std::vector<MsnMsgHeard> loads = Take(MISSION_UI_MAP_LOAD);
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ(300u, loads[0].map.mission);
    EXPECT_EQ((uint32_t)MISSION_MAP_GAME, loads[0].map.mapKind);
    EXPECT_NEAR(-100000000.0, (double)m_context->serverTimeOffset, 20000000.0);
    EXPECT_EQ(std::wstring(), MissionCliGetPlayerText());     // 411 carries no name
}

// A map file id that names no file (0, or past the archive's last id) is a
// map that did not load: the game view is not asked, the server hears 147.
TEST_F(QvMissionMsg, MapLoadWithoutAFileIdFails) {
    TestLogLines log;
    m_context->missionId = 300;
    m_context->mapKind = MISSION_MAP_GAME;
    // The recorder would report success, so a 147 can come just from the check of the file id,
    // before a load is asked for.
    s_msnMsgMapLoaded = 1;
    const uint64_t serverTime = TimeGetFileTime();
    unsigned failed = 0;
    for (uint32_t fileId : {0u, 0xFFFFFFFFu}) {
        TestRecord a(411);
        MapFields(&a, fileId, serverTime);
        Deliver(a);
        TestRecord b = MapInfo(426, 0x77, 200, MISSION_MAP_OUTPOST, 0);
        MapFields(&b, fileId, serverTime, L"Mapper");
        Deliver(b);
        // Two messages are sent per id, so the server must have counted two answers after the
        // first id and four after the second.
        failed += 2;
        ASSERT_TRUE(m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(147) >= failed;
        }));
    }
    EXPECT_TRUE(Take(MISSION_UI_MAP_LOAD).empty());
    EXPECT_EQ(0u, m_server.Count(152));
    EXPECT_TRUE(log.Saw(L"map file id 0x0 names no file"));
}

TEST_F(QvMissionMsg, MapReadyKeepsTheTransferRecord) {
    // The join and the map kind are set by hand, as no real join took place; 404 then writes the
    // record from the context.
    m_context->join.rejoinable = 1;
    m_context->join.mission = 100;
    m_context->mapKind = MISSION_MAP_GAME;
    Words({404});
    EXPECT_TRUE(m_context->flags & MISSION_FLAG_RECORD_KEPT);
    HFile file = FileOpenDefaultArchive(MISSION_TRANSFER_RECORD_FILE_ID, FILE_OPEN_READ, nullptr);
    ASSERT_TRUE(file);
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    ASSERT_TRUE(data);
    MissionTransferRecord record;
    // Unpacking checks build, CRC and age together, so success shows that the file is complete and
    // was stamped within the last ten minutes.
    EXPECT_TRUE(MissionTransferRecordUnpack(data, bytes, TimeGetMinutes(), &record));
    EXPECT_EQ(100u, record.join.mission);
    FileReadRelease(file, data);
    HandleClose(file);
    MissionCliDeleteTransferRecord();
}

TEST_F(QvMissionMsg, ServerTransferDuringAJoinWaits) {
    // The message changes the territory outside the context, so the old value is kept and restored
    // at the end.
    const unsigned territory = GcGetTerritory();
    // With a join under way, 427 is stored in deferredJoin and does not start a second join.
    m_context->flags |= MISSION_FLAG_JOINING;
    uint8_t ticket[24];
    for (unsigned i = 0; i < 24; ++i)
        ticket[i] = (uint8_t)(0x40 + i);
    TestRecord r(427);
    r.Blob(24, ticket).U32(0x1111).U32(0xFE).U32(150).U32(1).U32(0x2222);
    Deliver(r);
    EXPECT_TRUE(m_context->flags & MISSION_FLAG_DEFERRED_JOIN);
    EXPECT_EQ(0x1111u, m_context->deferredJoin.value);
    EXPECT_EQ(150u, m_context->deferredJoin.mission);
    EXPECT_EQ(1u, m_context->deferredJoin.rejoinable);
    EXPECT_EQ(0x2222u, m_context->deferredJoin.value2);
    EXPECT_EQ(0, memcmp(ticket, m_context->deferredJoin.ticket, 24));
    // The territory changes at once, although the join itself waits.
    EXPECT_EQ(0xFFFFFFFEu, GcGetTerritory());       // the byte sign-extended
    EXPECT_TRUE(Take(0x1000010F).empty());           // no join started yet
    GcSetTerritoryValue(territory);
}

// The missions whose map type has no game type without the rejoin flag.
unsigned MsnMsgMissionWithoutGameType() {
    for (unsigned m = 0; m < MISSIONS; ++m) {
        const unsigned type = ConstMissionGet(m)->type;
        // Types 2, 14 and 18 are asked with the flag set. Type 2, for example, has game type 1
        // with the flag but none without it, so a plain question would pick the wrong mission.
        const unsigned flag = type == 2 || type == 14 || type == 18;
        if (GameTypeOfMission(flag, type) == GAME_TYPES)
            return m;
    }
    return MISSIONS;
}

TEST_F(QvMissionMsg, ErrorRedirectWithoutAGameTypeRequestsNothing) {
    TestLogLines log;
    Words({407, MISSIONS});
    // The expected line spells out the value of MISSIONS, so it has to change together with that
    // constant.
    EXPECT_TRUE(log.Saw(L"OnErrorRedirect: mission 877 refused"));
    const unsigned mission = MsnMsgMissionWithoutGameType();
    // If the table has no such mission, this half is left out and the final checks still hold for
    // the first refusal.
    if (mission < MISSIONS) {
        Words({407, mission});
        char line[64];
        snprintf(line, sizeof(line), "OnErrorRedirect: ms%u mp0", mission);
        EXPECT_TRUE(log.Saw(std::wstring(line, line + strlen(line)).c_str()));
    }
    EXPECT_FALSE(m_context->flags & MISSION_FLAG_REQUEST_PENDING);
    EXPECT_EQ(0u, m_context->request.kind);
}

TEST_F(QvMissionMsg, CreationMessagePacksFiftyTwoBytes) {
    const uint32_t record[3] = {0x01020304, 0x05060708, 0xFFFFFFFF};   // only two words go
    MissionCliSendMsg146(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ", record);
    ASSERT_TRUE(Sent(146));
    const TestLoginMsg sent = m_server.Last(146);
    ASSERT_EQ((size_t)MISSION_MSG146_BYTES, sent.data.size());
    // Twenty-six letters are cut to nineteen and a terminator. The field takes 40 bytes after the
    // 4-byte id, which puts the two words at 44 and 48 and the end at 52.
    EXPECT_EQ(L"ABCDEFGHIJKLMNOPQRS", sent.Text(4));
    EXPECT_EQ(0x01020304u, sent.U32(44));
    EXPECT_EQ(0x05060708u, sent.U32(48));
}

TEST_F(QvMissionMsg, LanguageChangesGoToTheServerWhileConnected) {
    MissionCliSetTextLanguage(3);       // not connected as a player yet
    MissionCliSetAudioLanguage(2);
    // Gives a wrongly sent 156 or 157 the time to arrive before the counts of zero are trusted.
    SettleSends();
    EXPECT_EQ(0u, m_server.Count(156));
    EXPECT_EQ(0u, m_server.Count(157));
    m_context->playerFlags |= PLAYER_FLAG_CONNECTED;
    MissionCliSetTextLanguage(4);
    MissionCliSetAudioLanguage(5);
    MissionCliSetAudioLanguage(11);     // out of range: ignored
    ASSERT_TRUE(Sent(157));
    ASSERT_TRUE(Sent(156));
    EXPECT_EQ(4u, m_server.Last(156).U32(4));
    EXPECT_EQ(5u, m_server.Last(157).U32(4));
    // A message for the refused language 11 would have arrived by now, so the count of one shows
    // it was not sent.
    SettleSends();
    EXPECT_EQ(1u, m_server.Count(157));
}

// ---- the team announcement ----

struct MsnAnnounceCase {
    unsigned type;
    bool observer;
    int team;           // 0 none, 1 own team, 2 another team
    unsigned colorId;   // of the announced team
    const char* text;   // rendered coded text, "" for nothing shown
    // Zero together with an empty text means that nothing is shown. A colour with an empty text
    // means that something is shown, and its text is just searched for the team's name.
    uint32_t colour;
    const char* second;
};

TEST_F(QvMissionMsg, TeamAnnouncementTexts) {
    uint32_t light3 = 0;
    ConstColorGetTeamArgbLight(&light3, 3);
    const unsigned name3 = ConstColorGetTeamTextId(3);
    // The rendered form of the team's name inside a text. It is built from the colour table
    // because the text id is not fixed here.
    const std::string named3 = "(10=" + std::to_string(name3) + ")";
    m_context->msg397Value = 42;
    const uint32_t G = MISSION_ANNOUNCE_GREEN, R = MISSION_ANNOUNCE_RED, W = MISSION_ANNOUNCE_WHITE;
    // Read a type's rows together: type 2 gives 2630 in green for the player's own team, 2631 in
    // red for another team or none, and the team's light colour for an observer. Colour 0 reads
    // the same as no team.
    const MsnAnnounceCase cases[] = {
        {0, false, 1, 3, "2628", R, ""},
        {0, false, 2, 3, "", 0, ""},
        {0, true, 1, 3, "", 0, ""},
        {2, false, 1, 3, "2630", G, ""},
        {2, false, 2, 3, "2631", R, ""},
        {2, false, 0, 0, "2631", R, ""},
        {2, true, 2, 3, "", light3, ""},            // text checked below
        {2, true, 2, 0, "2632(10=3)", G, ""},
        {2, true, 0, 0, "2632(10=3)", G, ""},
        {4, true, 1, 3, "2636", light3, ""},
        {4, false, 2, 0, "2638(10=3)", R, ""},
        {6, false, 1, 3, "2639", R, ""},
        {6, false, 2, 3, "", 0, ""},
        {7, false, 2, 3, "2641", W, ""},
        {11, false, 1, 3, "54746", R, ""},
        {11, true, 2, 3, "", W, ""},                 // text checked below
        {11, false, 2, 3, "54745", G, ""},
        {12, true, 0, 0, "58608", W, ""},
        {13, false, 1, 3, "", 0, ""},
        {14, false, 2, 3, "2646", W, "2653"},
        {16, false, 1, 3, "2648", G, ""},            // no mission: type 0, no second text
        {17, true, 0, 0, "2651(10=3)", G, ""},
        {18, false, 1, 3, "", 0, ""},
    };
    for (const MsnAnnounceCase& k : cases) {
        s_msnMsgHeard.clear();
        m_context->playerFlags = k.observer ? (uint32_t)PLAYER_FLAG_OBSERVER : 0u;
        // The player's team is recognised by the first value alone: the announced team has 0xAA
        // too but usually another colour, 3 against 5.
        const MissionAnnounceTeam own = {0xAA, 5};
        const MissionAnnounceTeam other = {0xBB, k.colorId};
        const MissionAnnounceTeam ownAnnounced = {0xAA, k.colorId};
        const MissionAnnounceTeam* team = k.team == 1 ? &ownAnnounced : k.team == 2 ? &other : nullptr;
        MissionAnnounceTeamEvent(k.type, team, &own);
        const std::vector<MsnMsgHeard> shown = Take(MISSION_UI_ANNOUNCE);
        const std::string what = "type " + std::to_string(k.type) + " obs " + std::to_string(k.observer) +
                                 " team " + std::to_string(k.team);
        // Rows that expect silence end here; the checks below need one entry in the list.
        if (!*k.text && !k.colour) {
            EXPECT_TRUE(shown.empty()) << what;
            continue;
        }
        ASSERT_EQ(1u, shown.size()) << what;
        std::string text = codedrender::Render(shown[0].text.c_str());
        if (!*k.text)
            EXPECT_NE(std::string::npos, text.find(named3)) << what << ": " << text;
        else
            EXPECT_EQ(k.text, text) << what;
        EXPECT_EQ(k.colour, shown[0].colour) << what;
        EXPECT_EQ(k.second, shown[0].second.empty() ? std::string() : codedrender::Render(shown[0].second.c_str()))
            << what;
    }
    // 2648's second text carries the 397 number on a mission of another type.
    unsigned typed = MISSIONS;
    for (unsigned m = 0; m < MISSIONS && typed == MISSIONS; ++m) {
        const unsigned type = ConstMissionGet(m)->type;
        if (type != 0 && type != 3 && type != 16)
            typed = m;
    }
    // The check below needs a mission of a type other than 0, 3 and 16; without one the test stops
    // here.
    ASSERT_LT(typed, (unsigned)MISSIONS);
    m_context->missionId = typed;
    m_context->playerFlags = 0;
    s_msnMsgHeard.clear();
    const MissionAnnounceTeam own = {0xAA, 0};
    // The same event as the type 16 row above, but with a mission in the context. That row had
    // none, so its second text was empty; here it is 2652 with the 42 set at the start.
    MissionAnnounceTeamEvent(16, &own, &own);
    const std::vector<MsnMsgHeard> shown = Take(MISSION_UI_ANNOUNCE);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("2652(1=42)", codedrender::Render(shown[0].second.c_str()));
}

TEST_F(QvMissionMsg, TeamAnnouncementMessage) {
    Words({406, 7, 0});                  // no team: 2641 for everyone
    const std::vector<MsnMsgHeard> shown = Take(MISSION_UI_ANNOUNCE);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("2641", codedrender::Render(shown[0].text.c_str()));
    // Take leaves entries in place, so the first announcement must be cleared before the list can
    // be expected to be empty.
    s_msnMsgHeard.clear();
    Words({406, 7, 0x1234});             // a team the client does not know: nothing
    EXPECT_TRUE(Take(MISSION_UI_ANNOUNCE).empty());
}

}  // namespace
