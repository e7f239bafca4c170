// Sound page: a moved volume slider sets the sound module and its value
// preference; the hardware 3-D and EAX boxes are offered only as the device
// allows (the device here offers neither, so both stay cleared and
// disabled); restoring the defaults stores master 100 and the sound
// module's default volumes and options.
#include <math.h>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "engine/sound/sound.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgoptsound.h"
#include "support/screentest.h"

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
