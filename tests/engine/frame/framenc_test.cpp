// Non-client elements driven by mouse events: the title drag threshold,
// resizing against the 10-unit and minimum sizes with the far edge fixed,
// the close button released on or off itself, the resize cursors and the
// texts of frames without a decoded title.
#include <stdlib.h>

#include <initializer_list>
#include <string>

#include "engine/frame/framecursor.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/text/text.h"
#include "frametest.h"
#include "tests/engine/text/stringfile.h"
#include "tests/engine/text/texttest.h"
#include "tests/support/testsupport.h"

namespace {

class FrameNonClientTest : public FrameTest {
protected:
    // The root must exist before it can be sized, so the base class runs first. The root's
    // rectangles are then written by hand to match the computed size, which the mouse helpers also
    // divide by.
    void SetUp() override {
        FrameTest::SetUp();
        FrameRectComputeRootSize(800, 600);
        m_rootSize = FrameGetRootSize();
        Place(FrameGetRoot(), 0, 0, m_rootSize.w, m_rootSize.h);
        m_held = 0;
    }
    void TearDown() override {
        // A test that stops at a failed assertion may leave a button down. The releases, the leave
        // event and the last move are sent before the base class takes the frames down, so that no
        // press or hover is left over for the next test.
        for (unsigned button = 0; button < 3; ++button) {
            if (m_held & (1u << button))
                Up(button, 1, 1);
        }
        Send(FrameMouseOnLeave, EVENT_MOUSE_LEAVE, EventMouseRecord{});
        Move(1, 1);
        FrameTest::TearDown();
    }
    // Writes the screen rectangles directly, without a layout pass. All three are equal, so the
    // non-client parts of a test window come only from its hit handler.
    static void Place(Frame* frame, float x0, float y0, float x1, float y1) {
        frame->m_rect.m_frameRect = FrameRectF{x0, y0, x1, y1};
        frame->m_rect.m_clientRect = frame->m_rect.m_frameRect;
        frame->m_rect.m_clipRect = frame->m_rect.m_frameRect;
    }
    // A window at (100, 100)-(300, 300): a 20-unit title bar on top with a
    // close box at its right end, a 5-unit left edge.
    unsigned Window() {
        unsigned id = Make("w");
        Place(FrameGetRecord(id), 100, 100, 300, 300);
        FramePointF position = {100, 100};
        FrameSizeF size = {200, 200};
        // Gives the same place as the rectangles above, measured from the left and bottom. Drags
        // rewrite this placement, not the rectangles stored by Place.
        FrameSetPlacementEx(id, &position, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        Script("w")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId != FRAME_MSG_HIT_NONCLIENT)
                return false;
            const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1);
            // An element other than 1 was settled before the handler ran and is kept; only 1 is
            // split further.
            if (*hit->element != 1)
                return true;
            // Hit coordinates are relative to the frame and y grows upward. A press at (150, 290)
            // gives (50, 190): 190 is at least 180, so it is the title, and 50 is below 180, so it
            // is not the close box. A press at (102, 200) gives (2, 100), the left edge. The title
            // is tested first and so wins in the upper left corner.
            if (hit->y >= hit->height - 20)
                *hit->element = hit->x >= hit->width - 20 ? FRAME_NC_CLOSE : FRAME_NC_TITLE;
            else if (hit->x < 5)
                *hit->element = FRAME_NC_LEFT;
            return true;
        };
        return id;
    }
    void Send(EventHandler handler, unsigned id, EventMouseRecord evt) {
        // The header points at this local, so it is valid only during the handler call.
        unsigned stop = 0;
        EventHdr hdr = {0, id, sizeof(evt), &stop, nullptr};
        handler(hdr, &evt);
    }
    void Down(float x, float y) {
        // The bit is set before sending, so the event reports the buttons as they are after the
        // press. The position is sent as a fraction of the root size.
        m_held |= 1;
        Send(FrameMouseOnButtonDown, EVENT_BUTTON_DOWN,
             EventMouseRecord{0, 0, x / m_rootSize.w, y / m_rootSize.h, m_held, 0});
    }
    void Up(unsigned button, float x, float y) {
        // Cleared before sending for the same reason: the released button is no longer in the
        // mask.
        m_held &= ~(1u << button);
        Send(FrameMouseOnButtonUp, EVENT_BUTTON_UP,
             EventMouseRecord{button, 0, x / m_rootSize.w, y / m_rootSize.h, m_held, 0});
    }
    void Move(float x, float y) {
        // Passes the held buttons along, which makes a move between Down and Up a drag.
        Send(FrameMouseOnMove, EVENT_MOUSE_MOVE,
             EventMouseRecord{EVENT_BUTTON_NONE, 0, x / m_rootSize.w, y / m_rootSize.h, m_held, 0});
    }
    // The frame's placed rectangle {left, top distance, width, height}.
    FrameRectF Placed(unsigned id) {
        const FrameRectPart& part = FrameGetRecord(id)->m_rect;
        // Window places frames from the bottom, while a drag leaves the placement measured from
        // the top. The helper therefore holds only after a drag has taken effect.
        EXPECT_EQ(FRAME_PLACE_LEFT | FRAME_PLACE_TOP, part.m_placeFlags);
        // The last two members hold a width and a height, not a corner. After a drag by 5 units
        // m_place runs from 105 to 305 across, which gives x0 = 105 and x1 = 200.
        return FrameRectF{part.m_place[0], part.m_place[3], part.m_place[2] - part.m_place[0],
                          part.m_place[1] - part.m_place[3]};
    }
    // Keeps the log items whose message number is listed, in their order and with their
    // parameters.
    static std::string Only(const std::string& log, std::initializer_list<int> msgs) {
        std::string out;
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find(' ', start);
            if (end == std::string::npos)
                end = log.size();
            std::string item = log.substr(start, end - start);
            size_t colon = item.find(':');
            // The conversion stops at the second colon, so "w:47:1" counts as 47 and is still
            // copied whole.
            int msg = atoi(item.c_str() + colon + 1);
            for (int m : msgs) {
                if (m == msg)
                    out += (out.empty() ? "" : " ") + item;
            }
            start = end + 1;
        }
        return out;
    }

    FrameSizeF m_rootSize = {0, 0};
    unsigned m_held = 0;
};

TEST_F(FrameNonClientTest, TitleDragMovesPastFourUnits) {
    unsigned w = Window();
    Down(150, 290);
    unsigned click = 0, track = 0;
    FrameNonClientGetElements(FrameGetRecord(w), &click, &track);
    EXPECT_EQ(FRAME_NC_TITLE, click);
    EXPECT_EQ(FRAME_NC_TITLE, track);
    FrameLogTake();
    Move(153, 290);                          // 3 units: nothing moves
    // The placement is still the one from Window, so a move below the threshold does not even
    // change its flags.
    EXPECT_EQ(FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, FrameGetRecord(w)->m_rect.m_placeFlags);
    EXPECT_EQ("", Only(FrameLogTake(), {56}));
    Move(155, 290);                          // 5 units: the full distance
    EXPECT_EQ("w:56", Only(FrameLogTake(), {56, 57}));
    EXPECT_TRUE(FrameGetRecord(w)->state.Test(FRAME_STATE_MOVING));
    FrameRectF placed = Placed(w);
    // Once past the threshold the frame moves by all 5 units since the press, not by the 1 unit
    // above the limit: 100 + 5 = 105.
    EXPECT_NEAR(105.0f, placed.x0, 1e-3);
    EXPECT_NEAR(m_rootSize.h - 300.0f, placed.y0, 1e-3);
    EXPECT_NEAR(200.0f, placed.x1, 1e-3);
    Move(155, 280);                          // down by 10
    placed = Placed(w);
    // The pointer went from 290 to 280, so the top edge went from 300 to 290 and its distance from
    // the top of the root grew by 10.
    EXPECT_NEAR(m_rootSize.h - 290.0f, placed.y0, 1e-3);
    Up(0, 155, 280);
    EXPECT_EQ("w:57", Only(FrameLogTake(), {56, 57}));
    EXPECT_FALSE(FrameGetRecord(w)->state.Test(FRAME_STATE_MOVING));
    FrameNonClientGetElements(FrameGetRecord(w), &click, &track);
    EXPECT_EQ(0u, click);
}

TEST_F(FrameNonClientTest, LeftEdgeResizeStopsAtTenOrTheMinimum) {
    unsigned w = Window();
    // With no minimum size the width stops at 10; a minimum of 50 is larger and takes over.
    struct {
        int minimum;
        float width;
    } cases[] = {{0, 10}, {50, 50}};
    // The second pass can press at 102 again because the first changed only the placement; the
    // screen rectangle still begins at 100.
    for (auto& k : cases) {
        FrameSizeI min = {k.minimum, 0};
        FrameSetMinSize(w, &min);
        Down(102, 200);
        EXPECT_EQ(FRAME_CURSOR_SIZE_WE, FrameCursorGetSystemKind());
        // The left edge would follow to 398, beyond the right edge at 300. The width is held at
        // the limit instead, which puts the left edge at 290 or 250.
        Move(400, 200);
        EXPECT_TRUE(FrameGetRecord(w)->state.Test(FRAME_STATE_SIZING));
        FrameRectF placed = Placed(w);
        EXPECT_NEAR(k.width, placed.x1, 1e-3) << k.minimum;
        // Left edge plus width is the right edge: 290 + 10 or 250 + 50.
        EXPECT_NEAR(300.0f, placed.x0 + placed.x1, 1e-3) << k.minimum;   // the right edge stays
        EXPECT_NEAR(200.0f, placed.y1, 1e-3);
        Move(80, 200);                       // 22 units left of the press: wider
        placed = Placed(w);
        // The distance counts from the press at 102, not from the clamped position: 102 - 80 = 22,
        // so the width is 222 and the left edge 78.
        EXPECT_NEAR(222.0f, placed.x1, 1e-3);
        EXPECT_NEAR(78.0f, placed.x0, 1e-3);
        FrameLogTake();
        Up(0, 80, 200);
        EXPECT_EQ("w:59", Only(FrameLogTake(), {58, 59}));
        EXPECT_FALSE(FrameGetRecord(w)->state.Test(FRAME_STATE_SIZING));
        // The cursor is checked after another move, as it follows the element under the pointer.
        Move(150, 150);                      // over the client area: the arrow again
        EXPECT_EQ(FRAME_CURSOR_ARROW, FrameCursorGetSystemKind());
    }
}

TEST_F(FrameNonClientTest, CloseButtonClosesOnlyWhenReleasedOverItself) {
    unsigned w = Window();
    Down(290, 290);
    Move(150, 150);
    unsigned click = 0, track = 0;
    FrameNonClientGetElements(FrameGetRecord(w), &click, &track);
    // The pressed element stays the close box while the tracked one follows the pointer; the
    // release closes the window only if the two agree.
    EXPECT_EQ(FRAME_NC_CLOSE, click);
    EXPECT_EQ(FRAME_NC_CLIENT, track);
    Up(0, 150, 150);
    EXPECT_TRUE(FrameIsValid(w));

    Down(290, 290);
    Move(150, 150);
    // Leaving the box does not cancel the press: coming back before the release closes the window.
    Move(291, 291);
    FrameLogTake();
    Up(0, 291, 291);
    EXPECT_FALSE(FrameIsValid(w));
    // The close runs inside the button event: query 7, notification 1, then notification 3 of the
    // destruction.
    EXPECT_EQ("w:7 w:47:1 w:47:3", Only(FrameLogTake(), {7, 47}));
}

TEST_F(FrameNonClientTest, TextsWithoutDecodingAreEmpty) {
    unsigned w = Window();
    EXPECT_STREQ(L"", FrameGetTitle(w));     // no entry
    EXPECT_STREQ(L"", FrameGetHotkey(w));
    AssertCapture capture;
    FrameSetTitle(w, nullptr);
    FrameSetHotkey(w, nullptr);
    // One assertion for each null text.
    EXPECT_EQ(2u, capture.count());
}

// Titles and hot keys decoded from string files written by the test's own
// writer into a test archive (four strings per file, English and German).
class FrameTitleTest : public FrameNonClientTest {
protected:
    // Text ids run through the files in order, four to a file: id 5 is file 1, entry 1.
    enum : unsigned { PER_FILE = 4, FILES = 2, FILE_ID_BASE = 0x2000 };
    static unsigned FileId(unsigned language, unsigned file) { return FILE_ID_BASE + language * 16 + file; }
    static void Loader(unsigned) {}
    // Copies the text into the string passed as param, so the test does not hold on to the
    // decoder's pointer.
    static void Other(void* param, const wchar_t* text) { *static_cast<std::wstring*>(param) = text; }

    // The order matters: Write goes through the default archive, so the archive comes first, and
    // the text system is ready before the base class sets up the frames.
    void SetUp() override {
        m_archive = ArchiveOpen(m_dir.file(L"Qv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
        ASSERT_NE(m_archive, nullptr);
        FileSetDefaultArchive(m_archive);
        m_scope = new TextContextScope;
        TextSetFileLoader(Loader, PER_FILE);
        const std::vector<StringRecord> files[2][FILES] = {
            {{{L"zero"}, {L"one"}, {L"Inventory"}, {L"three"}}, {{L"four"}, {L"Map"}, {L"six"}, {L"seven"}}},
            {{{L"null"}, {L"eins"}, {L"Inventar"}, {L"drei"}}, {{L"vier"}, {L"Karte"}, {L"sechs"}, {L"sieben"}}},
        };
        // The second row of the arrays belongs to language 3, not 1.
        const unsigned languages[2] = {0, 3};
        for (unsigned l = 0; l < 2; ++l) {
            for (unsigned k = 0; k < FILES; ++k) {
                ArchiveFileIdToPath(FileId(languages[l], k), m_paths[l][k]);
                m_pathPtrs[l][k] = m_paths[l][k];
                Write(FileId(languages[l], k), stringfile::File(files[l][k]));
            }
            TextSetLanguageFiles(languages[l], FILES, m_pathPtrs[l]);
        }
        TextSetLanguage(0);
        FrameNonClientTest::SetUp();
    }
    // Undoes SetUp in reverse: frames, then their text buffers, the text context and last the
    // archive that the strings are read from.
    void TearDown() override {
        FrameNonClientTest::TearDown();
        TextReleaseFrameBuffers();
        delete m_scope;
        HandleClose(m_archive);
    }
    void Write(unsigned fileId, const std::string& data) {
        HFile file = FileOpenDefaultArchive(fileId, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, data.data(), (unsigned)data.size());
        HandleClose(file);
    }
    // Runs the text cache each frame, as the root frame does, until cond.
    template <class Cond>
    bool UpdateUntil(Cond cond) {
        // Decoding finishes only as the cache is updated, so the condition is tested after an
        // update on each try.
        return WaitUntil([&] {
            TextCacheUpdate(16);
            return cond();
        });
    }

    TempDir m_dir;
    HArchive m_archive = nullptr;
    TextContextScope* m_scope = nullptr;
    wchar_t m_paths[2][FILES][3];
    const wchar_t* m_pathPtrs[2][FILES];
};

TEST_F(FrameTitleTest, TitlesDecodeAndFollowTheLanguage) {
    unsigned w = Window();
    // Id 2 is entry 2 of file 0, "Inventory", and id 5 is entry 1 of file 1, "Map".
    FrameSetTitle(w, TextEncodeId(2));
    FrameSetHotkey(w, TextEncodeId(5));
    EXPECT_STREQ(L"", FrameGetTitle(w));     // decoding has not finished
    ASSERT_TRUE(UpdateUntil([&] { return std::wstring(FrameGetTitle(w)) == L"Inventory"; }));
    ASSERT_TRUE(UpdateUntil([&] { return std::wstring(FrameGetHotkey(w)) == L"Map"; }));

    TextSetLanguage(3);
    // The titles are not set again. The frames keep the encoded text and decode it anew in the new
    // language.
    FrameSetLanguage(3, 1);
    ASSERT_TRUE(UpdateUntil([&] { return std::wstring(FrameGetTitle(w)) == L"Inventar"; }));
    ASSERT_TRUE(UpdateUntil([&] { return std::wstring(FrameGetHotkey(w)) == L"Karte"; }));

    // A frame with only a hot key has an empty title.
    unsigned k = Make("k");
    FrameSetHotkey(k, TextEncodeId(1));
    EXPECT_STREQ(L"", FrameGetTitle(k));
}

TEST_F(FrameTitleTest, TheLatestTitleWinsAndNoneReachesADestroyedFrame) {
    unsigned w = Window(), x = Make("x");
    FrameSetTitle(w, TextEncodeId(6));       // file 1: not read yet
    FrameSetTitle(w, TextEncodeId(2));
    FrameSetTitle(x, TextEncodeId(7));
    FrameDestroy(x);
    std::wstring six, seven;
    // These ask for the same ids as the replaced title and the destroyed frame. Once both strings
    // have arrived, those earlier requests have had their chance to arrive as well.
    TextDecodeAsync(TextEncodeId(6), Other, &six);
    TextDecodeAsync(TextEncodeId(7), Other, &seven);
    ASSERT_TRUE(UpdateUntil([&] {
        return six == L"six" && seven == L"seven" && std::wstring(FrameGetTitle(w)) == L"Inventory";
    }));
    // A few more updates let a late result through; a stale one would turn the title into "six".
    for (int i = 0; i < 4; ++i)
        TextCacheUpdate(16);
    EXPECT_STREQ(L"Inventory", FrameGetTitle(w));
}

}  // namespace
