// Sound page: a moved volume slider sets the sound module and its value
// preference; the hardware 3-D and EAX boxes are offered only as the device
// allows (the device here offers neither, so both stay cleared and
// disabled); restoring the defaults stores master 100 and the sound
// module's default volumes and options.  The music add-on's status icon
// shows the image and tip of the add-on's status, or nothing.
#include <math.h>

#include <string>
#include <vector>

#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/frametip.h"
#include "engine/sound/sndaddon.h"
#include "engine/text/text.h"

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "engine/sound/sound.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgoptsound.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "tests/engine/sound/sndaddontest.h"

namespace {

class QvUiOptSound : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
    }
    void TearDown() override {
        if (m_page)
            FrameDestroy(m_page);
        SoundResetOptions();
        SoundSetMasterVolume(1.0f);
        ScreenTest::TearDown();
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_page, id); }
    bool Checked(unsigned id) const { return CtlGetValue72(Child(id)) != 0; }
    unsigned SliderValue(unsigned id) const {
        int32_t v = -1;
        FrameSendMessage(Child(id), CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&v, 0);
        return (unsigned)v;
    }
    // The slider reports a value as a drag would.
    void Slide(unsigned id, int value) {
        FrameSendMessage(Child(id), CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)value, 0);
        FrameNotify(Child(id), CTL_SLIDER_NOTIFY_CHANGED, (uintptr_t)value, 0);
        Step();
    }
    unsigned m_page = 0;
};

}  // namespace

TEST_F(QvUiOptSound, VolumesBoxesAndRestore) {
    SoundSetHardwareEnabled(true);       // on, but the device has no hardware voices
    SoundSetEaxEnabled(true);
    SoundSetPlayInBackground(true);
    m_page = Create("sound", UiOptSoundProc, FrameRectF{40, 40, 600, 728});
    ASSERT_NE(0u, m_page);
    Step();
    EXPECT_FALSE(FrameIsEnabled(Child(UI_OPT_SOUND_CHILD_HARDWARE)));
    EXPECT_FALSE(Checked(UI_OPT_SOUND_CHILD_HARDWARE));
    EXPECT_FALSE(FrameIsEnabled(Child(UI_OPT_SOUND_CHILD_EAX)));
    EXPECT_FALSE(Checked(UI_OPT_SOUND_CHILD_EAX));
    EXPECT_FALSE(Checked(UI_OPT_SOUND_CHILD_MUTE_BACKGROUND));

    const struct {
        unsigned slider, type, pref;
    } rows[] = {
        {UI_OPT_SOUND_CHILD_MUSIC, 3, PREF_VALUE_VOL_MUSIC},
        {UI_OPT_SOUND_CHILD_BACKGROUND, 0, PREF_VALUE_VOL_BACKGROUND},
        {UI_OPT_SOUND_CHILD_EFFECT, 1, PREF_VALUE_VOL_EFFECT},
        {UI_OPT_SOUND_CHILD_DIALOG, 4, PREF_VALUE_VOL_DIALOG},
        {UI_OPT_SOUND_CHILD_UI, 2, PREF_VALUE_VOL_UI},
    };
    for (auto& r : rows) {
        Slide(r.slider, 50);
        EXPECT_EQ(50u, PrefGetValue(r.pref)) << r.slider;
        EXPECT_NEAR(0.5f, SoundGetVolume(r.type), 0.01f) << r.slider;
    }
    Slide(UI_OPT_SOUND_CHILD_MASTER, 30);
    EXPECT_EQ(30u, PrefGetValue(PREF_VALUE_VOL_MASTER));
    EXPECT_NEAR(0.3f, SoundGetMasterVolume(), 0.001f);
    Slide(UI_OPT_SOUND_CHILD_QUALITY, 4);
    EXPECT_EQ(4u, PrefGetValue(PREF_VALUE_SOUND_QUALITY));
    EXPECT_EQ(4, SoundGetQuality());

    CtlSend70(Child(UI_OPT_SOUND_CHILD_STEREO));       // a click checks the box
    Step();
    EXPECT_TRUE(SoundGetForceStereo());
    EXPECT_EQ(1u, PrefGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO));
    CtlSend70(Child(UI_OPT_SOUND_CHILD_MUTE_BACKGROUND));
    Step();
    EXPECT_FALSE(SoundGetPlayInBackground());
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS));

    CtlSend70(Child(UI_OPT_SOUND_CHILD_RESTORE));
    Step();
    EXPECT_EQ(100u, PrefGetValue(PREF_VALUE_VOL_MASTER));
    EXPECT_EQ(100u, SliderValue(UI_OPT_SOUND_CHILD_MASTER));
    EXPECT_FLOAT_EQ(1.0f, SoundGetMasterVolume());
    const unsigned typeDefault = (unsigned)lroundf(SoundGetVolume(0) * 100.0f);
    for (auto& r : rows) {
        EXPECT_EQ(typeDefault, PrefGetValue(r.pref)) << r.slider;
        EXPECT_EQ(typeDefault, SliderValue(r.slider)) << r.slider;
    }
    EXPECT_EQ((unsigned)SND_QUALITY_DEFAULT, PrefGetValue(PREF_VALUE_SOUND_QUALITY));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_SOUND_HARDWARE_3D));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_SOUND_EAX));
    EXPECT_FALSE(Checked(UI_OPT_SOUND_CHILD_STEREO));
    EXPECT_TRUE(Checked(UI_OPT_SOUND_CHILD_MUTE_BACKGROUND));
}

// One column, top down; each label right over its slider, half a font
// height between the volumes, EAX indented under hardware 3-D, the status
// icon beside the restore button.
TEST_F(QvUiOptSound, RowsTopDown) {
    m_page = Create("sound", UiOptSoundProc, FrameRectF{40, 20, 640, 748});
    ASSERT_NE(0u, m_page);
    Step();
    const float font = FrameGetFontHeight(m_page);
    ASSERT_GT(font, 0.0f);
    const FrameRectF page = RectOf(m_page);
    const unsigned order[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 18, 19, 22};
    float above = page.y1;
    for (unsigned id : order) {
        const FrameRectF r = RectOf(Child(id));
        EXPECT_GT(r.y1, r.y0) << id;
        // Each volume after the first, and the row after the last, is half
        // a font height below the slider over it; every other row sits
        // right under the one before.
        const bool gap = (id >= 3 && id <= 11 && id % 2 == 1) || id == 13;
        EXPECT_NEAR(above - (gap ? font * 0.5f : 0.0f), r.y1, 0.01f) << id;
        EXPECT_FLOAT_EQ(page.x0 + (id == 21 ? 20.0f : 0.0f), r.x0) << id;
        if (id != 22) {
            EXPECT_FLOAT_EQ(page.x1, r.x1) << id;
        }
        above = id == 19 ? r.y0 - font * 0.5f : r.y0;
    }
    const FrameRectF button = RectOf(Child(UI_OPT_SOUND_CHILD_RESTORE));
    const FrameRectF icon = RectOf(Child(UI_OPT_SOUND_CHILD_MUSIC_STATUS));
    EXPECT_FLOAT_EQ(button.y1, icon.y1);
    EXPECT_NEAR(button.x1 + font * 0.5f, icon.x0, 0.01f);
    EXPECT_FLOAT_EQ(64.0f, icon.x1 - icon.x0);
    EXPECT_FLOAT_EQ(64.0f, icon.y1 - icon.y0);
    EXPECT_GE(icon.y0, page.y0);
}

namespace {

// The status art: four 64 x 64 images, each of its own colour.
const uint32_t s_quarterColours[4] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u, 0xFFC0C020u};

bool WriteStatusArt() {
    return TestWriteCellArt(153578, 128, 128, 64, 64, [](unsigned cell) { return s_quarterColours[cell]; });
}

// Runs with the add-on's own tests (suite prefix Snd): both write the
// add-on's registry key, which every test program of a run shares.
class SndMusicStatusIcon : public ScreenTest {
protected:
    void TearDown() override {
        SndAddonUnload();
        SndAddonTestSetFolder(nullptr);
        ScreenTest::TearDown();
    }
    // The add-on brought to a status as the sound system would: by what
    // the registry names and the library does.
    void Reach(unsigned status) {
        SndAddonUnload();
        SndAddonTestSetFolder(nullptr);
        if (status >= SND_ADDON_STATUS_FOUND)
            SndAddonTestSetFolder(m_addon.path().c_str());
        if (status >= SND_ADDON_STATUS_IDLE)
            SndAddonTestInstall(m_addon.path());
        SndAddonLoad();
        if (status >= SND_ADDON_STATUS_RUNNING) {
            const SndAddonStartRecord record = {{1, 0, 0, 0, 0, 0}};
            SndAddonStart(&record);
        }
    }
    TempDir m_addon;
};

}  // namespace

TEST_F(SndMusicStatusIcon, ImageAndTipByStatus) {
    ASSERT_TRUE(WriteStatusArt());
    const struct {
        unsigned status;
        int image;          // -1: no icon
        unsigned tip;
    } cases[] = {
        {SND_ADDON_STATUS_NONE, -1, 0},
        {SND_ADDON_STATUS_FOUND, 1, 481},
        {SND_ADDON_STATUS_IDLE, 3, 482},
        {SND_ADDON_STATUS_RUNNING, 0, 483},
    };
    for (auto& k : cases) {
        Reach(k.status);
        ASSERT_EQ(k.status, ArtistryGetStatus());
        const unsigned frame = Create("music", UiMusicStatusProc, FrameRectF{100, 100, 164, 164});
        const unsigned icon = FrameGetChild(frame, 0);
        const uint32_t shown = PixelAt(Screen(), 132, 132);
        if (k.image < 0) {
            EXPECT_EQ(0u, icon);
            EXPECT_TRUE(TestColourNear(CLEAR, shown, 12)) << std::hex << shown;
            FrameDestroy(frame);
            continue;
        }
        ASSERT_NE(0u, icon) << k.status;
        int32_t index = -1;
        FrameSendMessage(icon, CTL_IMGLIST_MSG_GET_INDEX, 0, (uintptr_t)&index);
        EXPECT_EQ(k.image, index) << k.status;
        EXPECT_TRUE(TestColourNear(s_quarterColours[k.image], shown, 12)) << k.status << " " << std::hex << shown;
        EXPECT_EQ(FRAME_MOUSE_HOVER, FrameSetMouseFlags(icon, 0, 0) & FRAME_MOUSE_HOVER);

        // The tip as the pointer resting on the icon opens it.
        ASSERT_TRUE(FrameHasTip(icon));
        FrameTipSetOwner(FrameGetRecord(icon));
        const unsigned tip = FrameGetChild(0, FRAME_TIP_CHILD_ID);
        ASSERT_NE(0u, tip);
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(tip, 0), &coded);
        ASSERT_NE(0u, coded.Count());
        EXPECT_EQ(std::wstring(TextEncodeId(k.tip)), std::wstring(coded.Ptr())) << k.status;
        FrameTipSetOwner(nullptr);
        FrameDestroy(frame);
    }
}
