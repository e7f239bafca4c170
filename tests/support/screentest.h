// Screen harness: interface frames on the game window, driven as a user
// drives them.
//
// GameWindowTest gives each test an OS/input event context on a time the
// test steps, a Direct3D 9 device with its game window of the size the
// fixture asks for, and the frame system started on it; input goes in as
// window messages posted to the game window (keys with scan codes,
// characters, mouse buttons, moves and the wheel) and is pumped by the
// context's step, so it reaches frames through the frame system's own
// dispatch, focus and capture.
//
// ScreenTest adds, on a 1024 x 768 window (one root unit per pixel), a
// test font of solid glyphs, a data archive with string files (so coded
// texts decode through the text system) and a dialog frame filling the
// root, on which the control framework's dialog class is pushed.  Frames
// on which recording is asked for (the dialog always) log each control
// notification of a child as "name:notif:value1:value2"; a step can read
// the back buffer once the interface is drawn.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"
#include "support/testsupport.h"
#include "support/teststrings.h"

class EventTestContext;
struct HGrDevice__;

// Scan codes of the keys tests press (US layout).
enum : unsigned {
    SCAN_ESCAPE = 0x01,
    SCAN_1 = 0x02,
    SCAN_BACKSPACE = 0x0E,
    SCAN_TAB = 0x0F,
    SCAN_Q = 0x10,
    SCAN_W = 0x11,
    SCAN_E = 0x12,
    SCAN_A = 0x1E,
    SCAN_S = 0x1F,
    SCAN_D = 0x20,
    SCAN_ENTER = 0x1C,
    SCAN_CTRL = 0x1D,
    SCAN_SHIFT = 0x2A,
    SCAN_ALT = 0x38,
    SCAN_SPACE = 0x39,
    SCAN_C = 0x2E,
    SCAN_X = 0x2D,
    SCAN_O = 0x18,
    SCAN_I = 0x17,
    SCAN_HOME = 0x47 | 0x100,   // 0x100: extended key
    SCAN_UP = 0x48 | 0x100,
    SCAN_PAGE_UP = 0x49 | 0x100,
    SCAN_LEFT = 0x4B | 0x100,
    SCAN_RIGHT = 0x4D | 0x100,
    SCAN_END = 0x4F | 0x100,
    SCAN_DOWN = 0x50 | 0x100,
    SCAN_PAGE_DOWN = 0x51 | 0x100,
    SCAN_DELETE = 0x53 | 0x100,
};

// Modifier keys held around a key press (the frame system's mask).
enum : unsigned { SCREEN_ALT = 0x1, SCREEN_CTRL = 0x2, SCREEN_SHIFT = 0x4 };

// The tests of one suite share one device and its window (the frame
// system still starts and stops around each test): main's listener
// releases it at the end of each suite.  A test that changes the device
// or its window in a way the next one must not see clears m_keepDevice.
void GameWindowTestReleaseDevice();

class GameWindowTest : public ::testing::Test {
protected:
    GameWindowTest(unsigned width, unsigned height);
    ~GameWindowTest() override;
    void SetUp() override;
    void TearDown() override;

    // One step of the context after ms milliseconds: window messages,
    // posted events, the frame time, layout and drawing.
    virtual void Step(unsigned ms = 16);
    // Steps until the condition holds (at most frames steps).
    bool StepUntil(const std::function<bool()>& cond, unsigned frames = 200, unsigned ms = 16);

    // The client pixel of a point in root units, and the root-unit point
    // that pixel reports back (x = px / width, y = 1 - (py + 1) / height).
    POINT Pixel(float x, float y) const;
    FramePointF Units(POINT pt) const;

    // Mouse messages at a point in root units, with the real pointer put
    // there first (the window tracks the pointer's leaving); each steps.
    void PostMouse(UINT message, float x, float y, WPARAM wParam = 0);
    void MouseMove(float x, float y);
    // The pointer leaves the game window (the system's own report of it
    // does not reach the window while a test runs).
    void MouseLeave();
    void MouseDown(unsigned button, float x, float y);     // 0 left, 1 right, 2 middle
    void MouseUp(unsigned button, float x, float y);
    // A button message of the caller's (double clicks): the held bit goes
    // down or up with it.
    void MouseDownMsg(UINT message, WPARAM bit, float x, float y);
    void MouseUpMsg(UINT message, WPARAM bit, float x, float y);
    void Click(float x, float y) {
        MouseDown(0, x, y);
        MouseUp(0, x, y);
    }
    // One click there, then frames until it has done what it does (false
    // when it has not within the frames).
    bool ClickUntil(FramePointF at, const std::function<bool()>& done, unsigned frames = 10) {
        Click(at.x, at.y);
        return StepUntil(done, frames);
    }
    // A left-button drag: down at from, moves in even steps to to, up
    // there, then one step.
    void Drag(FramePointF from, FramePointF to, unsigned moves = 2);
    // Wheel clicks (positive away from the user) at a point.
    void Wheel(int clicks, float x, float y);
    // Key down and up by scan code (| 0x100 for extended keys); with
    // modifiers, the modifier keys go down before and up after, all in
    // one step.  Keys go to the game window while it is the active one.
    void KeyDown(unsigned scan, bool repeat = false);
    void KeyUp(unsigned scan);
    void Key(unsigned scan, unsigned modifiers = 0);
    // A character message (as the keyboard layout would make it).
    void Char(wchar_t ch);
    void Type(const wchar_t* text) {
        for (; *text; ++text)
            Char(*text);
    }

    const unsigned m_width, m_height;
    std::unique_ptr<EventTestContext> m_context;
    unsigned m_now = 1000;
    HGrDevice__* m_device = nullptr;
    HWND m_window = nullptr;
    FrameSizeF m_root = {0, 0};
    bool m_keepDevice = true;
    WPARAM m_held = 0;
    // Whether deactivations in favour of other programs' windows reach the
    // game window (other test programs on the display take the activation
    // at any time); set before SetUp.
    bool m_foreignDeactivation = false;
    // Brings the game window to the front again when another program's
    // window took the activation (up to tries frames); whether it is.
    bool EnsureActive(int tries = 20);

private:
    void PostKey(unsigned scan, bool down, bool repeat);
    unsigned m_keysDown = 0;
};

// A game window whose one frame draws the test's scene: DrawScene runs at
// every frame's render message, and the back buffer can be read once the
// frame is drawn (m_readBack set before a step: m_pixels, top row first).
class SceneWindowTest : public GameWindowTest {
protected:
    SceneWindowTest(unsigned width, unsigned height) : GameWindowTest(width, height) {}
    void SetUp() override;
    void TearDown() override;
    virtual void DrawScene() {}

    unsigned m_frame = 0;
    bool m_readBack = false;
    std::vector<uint32_t> m_pixels;

private:
    static int SceneProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    static SceneWindowTest* s_scene;
};

class ScreenTest : public GameWindowTest {
protected:
    ScreenTest();
    ~ScreenTest() override;
    void SetUp() override;
    void TearDown() override;

    // A step, then the text cache's.
    void Step(unsigned ms = 16) override;

    // ---- frames ----
    // A frame of the class proc under parent (0: the dialog), placed at rect
    // (units of the parent's client area, left-bottom anchored), named for
    // the notification trace.
    unsigned Create(const char* name, FRAMEPROC proc, FrameRectF rect, unsigned styles = 0,
                    void* createParam = nullptr, unsigned parent = 0, unsigned childId = 0);
    // Names a frame for the trace (frames without one are "#<child id>").
    void Name(unsigned frameId, const char* name);
    // What a text control, a multi-line text, a web link or a group
    // header shows, read once the text decoder has settled (SettleTexts):
    // a test reads decoded words, never a decode still on its way.
    static std::wstring TextOf(unsigned frameId);
    static std::wstring MlTextOf(unsigned frameId);
    static std::wstring LinkTextOf(unsigned frameId);
    static std::wstring HeaderTextOf(unsigned frameId);
    // Waits, in real time and without moving the frame clock, until no
    // decode is waiting for its strings: the string files are read at
    // once, whatever their polling schedule.  After ms milliseconds the
    // test fails, naming the decodes and strings still pending.
    static bool SettleTexts(unsigned ms = 10000);

    // Maps the frame key that a scan code delivers to a key action for the
    // rest of the test; TearDown puts the frame system's table back.
    void MapKey(unsigned scan, unsigned action);
    std::string NameOf(unsigned frameId) const;
    // Notifications of the frame's children join the trace.
    void Record(unsigned frameId);
    // The trace of control notifications (6 and up) joined with spaces,
    // then cleared.
    std::string Trace();
    // Every notification recorded, the frame system's own (1-5) included,
    // with its raw values (cleared by Trace).
    struct Notification {
        unsigned frameId, childId, notifyId;
        uintptr_t value1, value2;
    };
    std::vector<Notification> m_notifications;
    // Called with each notification while it is raised (the values may
    // point to records that live only during the call).
    std::function<void(const FrameNotifyRecord&)> m_onNotify;
    // The frame's rectangle in root units and its centre.
    static FrameRectF RectOf(unsigned frameId);
    static FramePointF CentreOf(unsigned frameId);
    using GameWindowTest::Click;
    void Click(unsigned frameId) {
        FramePointF p = CentreOf(frameId);
        Click(p.x, p.y);
    }
    using GameWindowTest::ClickUntil;
    bool ClickUntil(unsigned frameId, const std::function<bool()>& done, unsigned frames = 10) {
        return ClickUntil(CentreOf(frameId), done, frames);
    }

    // ---- texts ----
    // Writes the string file of a language (string id = index) into the
    // archive and registers it; the first call of a test also selects the
    // language.
    void SetStrings(unsigned language, const std::vector<std::wstring>& strings);
    // Changes the text language and tells the frames (message 64).
    void SetLanguage(unsigned language);

    // ---- the screen ----
    // Steps once and returns the back buffer as drawn, top row first.
    std::vector<uint32_t> Screen();
    // The pixel under a point in root units.
    uint32_t PixelAt(const std::vector<uint32_t>& screen, float x, float y) const;
    // Saves a screen as a BMP in the build folder.
    bool SaveScreen(const std::vector<uint32_t>& screen, const char* name) const;

    enum : unsigned { WIDTH = 1024, HEIGHT = 768 };
    static constexpr uint32_t CLEAR = 0xFF101820u;

    unsigned m_dialog = 0;
    unsigned m_stringsPerFile = 1024;   // set before SetUp for string ids beyond
    TempDir m_dir;
    TestStringArchive m_strings;

private:
    std::vector<unsigned> m_keyRemap;     // the table before the first MapKey
    static int RecordProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
    static int ProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

    unsigned m_probe = 0;
    bool m_readBack = false;
    std::vector<uint32_t> m_pixels;
    std::vector<std::string> m_trace;
    std::map<unsigned, std::string> m_names;
};

// Art in the default archive for a picture: w x h texels cut into cells of
// cw x ch, each cell solid in colour(cell) (cells numbered across, then
// down); texels past the last whole cell stay black.  False when the file
// cannot be written.
bool TestWriteCellArt(unsigned fileId, unsigned w, unsigned h, unsigned cw, unsigned ch,
                      const std::function<uint32_t(unsigned cell)>& colour);
// The same with a colour of its own for every texel.
bool TestWriteArt(unsigned fileId, unsigned w, unsigned h,
                  const std::function<uint32_t(unsigned x, unsigned y)>& texel);
// Writes a form text to path (UTF-16 after its byte-order mark) and loads
// it into the frame system; false when the file cannot be written.
bool TestLoadForms(const std::wstring& path, const std::wstring& text);
// The interface's dialog frame art (body, title, close button) in plain
// colours.
bool TestUiWriteDialogArt();
