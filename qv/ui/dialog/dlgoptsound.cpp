// Sound page of the Options window.
//
// Every control applies its change to the sound module at once and stores
// it as a preference, so the stored options always match what plays.  The
// master slider reads its preference (the sound module's master factor is
// the product of more than this slider); the type sliders read the sound
// module.  Hardware 3-D is offered only when the device has the voices for
// it, and EAX reverb only while hardware 3-D is on and the device has EAX.
// Restoring the defaults resets the sound module's options, stores what it
// then holds (master 100) and reads every control again.  Beside the
// restore button an icon tells, with its tool tip, whether the music add-on
// was found and whether it runs; it is drawn once, as the page opens.
#include "qv/ui/dialog/dlgoptsound.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/sound/sndaddon.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    STR_HEADING = 1410,
    STR_SOUND_14 = 1414,
    STR_SOUND_15 = 50541,
    STR_QUALITY = 50542,
    STR_MUTE_BACKGROUND = 50543,
    STR_HARDWARE = 38707,
    STR_EAX = 38708,
    STR_STEREO = 83476,
    STR_SPEAKERS = 83470,
    STR_SPEAKERS_UNKNOWN = 83471,
    STR_RESTORE = 22,
    OPTSOUND_HEADING_STYLE = 8,
    TEXT_STYLES = 768,
    CHECK_STYLES = 0x8300,

    MASTER_DEFAULT = 100,
    EAX_INDENT = 20,
    MUSIC_ICON_SIZE = 64,
    MUSIC_ICON_LAYER = 1,
};

// The volume rows: slider child, label string, sound type, value preference.
struct VolumeRow {
    unsigned slider;
    unsigned label;
    unsigned type;      // SND_NUM_TYPES: the master volume
    unsigned pref;
};
const VolumeRow s_rows[] = {
    {UI_OPT_SOUND_CHILD_MASTER, 78870, SND_NUM_TYPES, PREF_VALUE_VOL_MASTER},
    {UI_OPT_SOUND_CHILD_MUSIC, 1413, 3, PREF_VALUE_VOL_MUSIC},
    {UI_OPT_SOUND_CHILD_BACKGROUND, 1411, 0, PREF_VALUE_VOL_BACKGROUND},
    {UI_OPT_SOUND_CHILD_EFFECT, 1412, 1, PREF_VALUE_VOL_EFFECT},
    {UI_OPT_SOUND_CHILD_DIALOG, 38705, 4, PREF_VALUE_VOL_DIALOG},
    {UI_OPT_SOUND_CHILD_UI, 38706, 2, PREF_VALUE_VOL_UI},
};

const CtlSliderRange s_volumeRange = {0, 100};
const CtlSliderRange s_qualityRange = {0, (int)SND_QUALITY_LEVELS - 1};

unsigned Percent(float volume) {
    return (unsigned)(volume * 100.0f + 0.5f);
}

void SetSlider(unsigned page, unsigned childId, unsigned value) {
    if (unsigned slider = FrameGetChild(page, childId))
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, value, 0);
}

void OptSoundSetBox(unsigned page, unsigned childId, bool enabled, bool checked) {
    if (unsigned box = FrameGetChild(page, childId)) {
        FrameEnable(box, enabled ? 1 : 0);
        FrameSendMessage(box, CTL_BTN_MSG_SET_CHECKED, checked ? 1 : 0, 0);
    }
}

void ShowSpeakers(unsigned page) {
    const unsigned mode = SoundGetSpeakerMode();
    const unsigned name = mode >= 1 && mode <= 4 ? STR_SPEAKERS_UNKNOWN + mode : STR_SPEAKERS_UNKNOWN;
    if (unsigned text = FrameGetChild(page, UI_OPT_SOUND_CHILD_SPEAKERS))
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT,
                         (uintptr_t)TextEncodeIdArgs(STR_SPEAKERS, TEXT_PARAM_ID1, name, 0), 0);
}

// EAX is offered only while hardware 3-D is on and the device has EAX.
void ShowEax(unsigned page) {
    const bool offered = SoundGetHardwareEnabled() && SoundDeviceHasHardware3d() && SoundDeviceHasEax();
    OptSoundSetBox(page, UI_OPT_SOUND_CHILD_EAX, offered, offered && SoundGetEaxEnabled());
}

void Read(unsigned page) {
    for (const VolumeRow& row : s_rows) {
        unsigned v = row.type == SND_NUM_TYPES ? PrefGetValue(row.pref) : Percent(SoundGetVolume(row.type));
        SetSlider(page, row.slider, v > 100 ? 100 : v);
    }
    OptSoundSetBox(page, UI_OPT_SOUND_CHILD_MUTE_BACKGROUND, true, !SoundGetPlayInBackground());
    SetSlider(page, UI_OPT_SOUND_CHILD_QUALITY, (unsigned)SoundGetQuality());
    const bool hardware = SoundDeviceHasHardware3d();
    OptSoundSetBox(page, UI_OPT_SOUND_CHILD_HARDWARE, hardware, hardware && SoundGetHardwareEnabled());
    ShowEax(page);
    OptSoundSetBox(page, UI_OPT_SOUND_CHILD_STEREO, true, SoundGetForceStereo());
    ShowSpeakers(page);
}

void OptSoundRestoreDefaults(unsigned page) {
    SoundResetOptions();
    PrefSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, SoundGetForceStereo() ? 1 : 0);
    PrefSetFlag(PREF_FLAG_SOUND_HARDWARE_3D, SoundGetHardwareEnabled() ? 1 : 0);
    PrefSetFlag(PREF_FLAG_SOUND_EAX, SoundGetEaxEnabled() ? 1 : 0);
    PrefSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, SoundGetPlayInBackground() ? 1 : 0);
    SoundSetMasterVolume(MASTER_DEFAULT / 100.0f);
    for (const VolumeRow& row : s_rows)
        PrefSetValue(row.pref, row.type == SND_NUM_TYPES ? MASTER_DEFAULT : Percent(SoundGetVolume(row.type)));
    PrefSetValue(PREF_VALUE_SOUND_QUALITY, (unsigned)SoundGetQuality());
    Read(page);
}

void SliderChanged(unsigned childId, int value) {
    if (value < 0)
        value = 0;
    if (childId == UI_OPT_SOUND_CHILD_QUALITY) {
        SoundSetQuality(value);
        PrefSetValue(PREF_VALUE_SOUND_QUALITY, (unsigned)SoundGetQuality());
        return;
    }
    for (const VolumeRow& row : s_rows) {
        if (row.slider != childId)
            continue;
        const unsigned v = value > 100 ? 100 : (unsigned)value;
        if (row.type == SND_NUM_TYPES)
            SoundSetMasterVolume(v / 100.0f);
        else
            SoundSetVolume(row.type, v / 100.0f);
        PrefSetValue(row.pref, v);
    }
}

void BoxChanged(unsigned page, unsigned childId, bool checked) {
    switch (childId) {
    case UI_OPT_SOUND_CHILD_MUTE_BACKGROUND:
        SoundSetPlayInBackground(!checked);
        PrefSetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS, checked ? 0 : 1);
        break;
    case UI_OPT_SOUND_CHILD_STEREO:
        SoundSetForceStereo(checked);
        PrefSetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO, checked ? 1 : 0);
        break;
    case UI_OPT_SOUND_CHILD_HARDWARE:
        SoundSetHardwareEnabled(checked);
        PrefSetFlag(PREF_FLAG_SOUND_HARDWARE_3D, checked ? 1 : 0);
        ShowEax(page);
        break;
    case UI_OPT_SOUND_CHILD_EAX:
        SoundSetEaxEnabled(checked);
        PrefSetFlag(PREF_FLAG_SOUND_EAX, checked ? 1 : 0);
        break;
    default:
        break;
    }
}

unsigned OptSoundCreateText(unsigned page, unsigned childId, unsigned stringId) {
    unsigned text = FrameCreate(page, TEXT_STYLES, childId, CtlTextProc, nullptr, nullptr);
    if (text && stringId)
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
    return text;
}

void CreateBox(unsigned page, unsigned childId, unsigned stringId) {
    if (unsigned box = FrameCreate(page, CHECK_STYLES, childId, UiCtlBtnProc, nullptr, nullptr))
        FrameSendMessage(box, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
}

void OptSoundCreate(unsigned page) {
    if (unsigned heading = OptSoundCreateText(page, UI_OPT_SOUND_CHILD_HEADING, STR_HEADING))
        FrameSendMessage(heading, CTLTEXT_MSG_SET_STYLE, OPTSOUND_HEADING_STYLE, 0);
    for (const VolumeRow& row : s_rows) {
        OptSoundCreateText(page, row.slider - 1, row.label);
        FrameCreate(page, 0, row.slider, UiCtlSliderProc, (void*)&s_volumeRange, nullptr);
    }
    CreateBox(page, UI_OPT_SOUND_CHILD_MUTE_BACKGROUND, STR_MUTE_BACKGROUND);
    OptSoundCreateText(page, 14, STR_SOUND_14);
    OptSoundCreateText(page, 15, STR_SOUND_15);
    OptSoundCreateText(page, UI_OPT_SOUND_CHILD_QUALITY - 1, STR_QUALITY);
    FrameCreate(page, 0, UI_OPT_SOUND_CHILD_QUALITY, UiCtlSliderProc, (void*)&s_qualityRange, nullptr);
    CreateBox(page, UI_OPT_SOUND_CHILD_HARDWARE, STR_HARDWARE);
    CreateBox(page, UI_OPT_SOUND_CHILD_EAX, STR_EAX);
    CreateBox(page, UI_OPT_SOUND_CHILD_STEREO, STR_STEREO);
    OptSoundCreateText(page, UI_OPT_SOUND_CHILD_SPEAKERS, 0);
    if (unsigned button = FrameCreate(page, 0, UI_OPT_SOUND_CHILD_RESTORE, UiCtlBtnProc, nullptr, nullptr))
        FrameSendMessage(button, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(STR_RESTORE), 0);
    if (unsigned music = FrameCreate(page, 0, UI_OPT_SOUND_CHILD_MUSIC_STATUS, UiMusicStatusProc, nullptr,
                                     L"DirectSongStatus"))
        FrameSetLayer(music, MUSIC_ICON_LAYER);
    Read(page);
}

// One column from the top, every row as tall as its control asks at the
// page's width (the texts and boxes follow the font): the heading, each
// volume label over its slider with half a font height between the
// volumes, the texts, the quality row, the boxes (EAX indented under
// hardware 3-D), the speaker text, then the button and the music status
// icon beside it.  Returns the height the rows take; without placing it
// only adds that up, which is what the page answers a size query with (a
// height of 0 is no limit).
float OptSoundLayout(unsigned page, float w, float h, bool placing) {
    const float font = FrameGetFontHeight(page), half = font * 0.5f;
    float top = 0;
    auto place = [&](unsigned child, float x, float width, float height) {
        if (!placing)
            return;
        FramePointF at = {x, h - top - height};
        FrameSizeF size = {width > 0 ? width : 0, height > 0 ? height : 0};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    // The height the control wants at this width; the font's when it has
    // no wish of its own.
    auto measure = [&](unsigned child, float width) {
        FrameSizeF limits = {width > 0 ? width : 0, h};
        const FrameSizeF dims = FrameCalcDims(child, &limits);
        return dims.h > 0 ? dims.h : font;
    };
    auto line = [&](unsigned childId, float indent = 0) {
        if (unsigned child = FrameGetChild(page, childId)) {
            const float height = measure(child, w - indent);
            place(child, indent, w - indent, height);
            top += height;
        }
    };
    line(UI_OPT_SOUND_CHILD_HEADING);
    for (const VolumeRow& row : s_rows) {
        line(row.slider - 1);
        line(row.slider);
        top += half;
    }
    line(UI_OPT_SOUND_CHILD_MUTE_BACKGROUND);
    line(14);
    line(15);
    line(UI_OPT_SOUND_CHILD_QUALITY - 1);
    line(UI_OPT_SOUND_CHILD_QUALITY);
    line(UI_OPT_SOUND_CHILD_HARDWARE);
    line(UI_OPT_SOUND_CHILD_EAX, EAX_INDENT);
    line(UI_OPT_SOUND_CHILD_STEREO);
    line(UI_OPT_SOUND_CHILD_SPEAKERS);
    top += half;
    float x = 0;
    float bottom = 0;
    if (unsigned button = FrameGetChild(page, UI_OPT_SOUND_CHILD_RESTORE)) {
        FrameSizeF limits = {w, h};
        const FrameSizeF dims = FrameCalcDims(button, &limits);
        const float width = dims.w > 0 && dims.w < w ? dims.w : w * 0.5f;
        bottom = dims.h > 0 ? dims.h : font;
        place(button, 0, width, bottom);
        x = width + half;
    }
    if (unsigned icon = FrameGetChild(page, UI_OPT_SOUND_CHILD_MUSIC_STATUS)) {
        place(icon, x, MUSIC_ICON_SIZE, MUSIC_ICON_SIZE);
        if (MUSIC_ICON_SIZE > bottom)
            bottom = MUSIC_ICON_SIZE;
    }
    return top + bottom;
}

// ---- music add-on status icon ----

enum : unsigned {
    MUSIC_STATUS_ART = 153578,
    MUSIC_STATUS_IMAGE = 64,
    MUSIC_STATUS_ART_SIZE = 128,
    MUSIC_STATUS_IMAGES = 4,
    MUSIC_STATUS_BLEND = 7,
    MUSIC_STATUS_STYLES = FRAME_STYLE_FILL_PARENT | FRAME_STYLE_LAYOUT_PARENT,
};

// The image and tip of each add-on status; any other status shows nothing.
struct MusicStatusLook {
    unsigned status, image, tip;
};
const MusicStatusLook s_musicLooks[] = {
    {SND_ADDON_STATUS_FOUND, 1, 481},
    {SND_ADDON_STATUS_IDLE, 3, 482},
    {SND_ADDON_STATUS_RUNNING, 0, 483},
};

struct MusicTipParam {
    UiTipCreateParam base;
    unsigned stringId;
};

class CMusicTip final : public IUiTipContent {
public:
    explicit CMusicTip(unsigned stringId) : m_stringId(stringId) {}
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override { return TextEncodeId(m_stringId); }
    bool Message(const FrameMsgHdr*, uintptr_t, int*) override { return false; }
    void WatchedMessages(TArray<unsigned>*) override {}

private:
    unsigned m_stringId;
};

IUiTipContent* MusicTipFactory(const UiTipCreateParam* param) {
    return new CMusicTip(reinterpret_cast<const MusicTipParam*>(param)->stringId);
}

// Built once, from the add-on's status as the page opens.
class CMusicStatus final : public CUiCtl {
public:
    void OnCreate(uintptr_t) override {
        const unsigned status = ArtistryGetStatus();
        const MusicStatusLook* look = nullptr;
        for (const MusicStatusLook& entry : s_musicLooks)
            if (entry.status == status)
                look = &entry;
        if (!look)
            return;
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(MUSIC_STATUS_ART, path);
        HFrameImageList images = FrameImageListCreate(
            IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, MUSIC_STATUS_BLEND, 0,
            Coord2u{MUSIC_STATUS_IMAGE, MUSIC_STATUS_IMAGE}, Coord2u{MUSIC_STATUS_ART_SIZE, MUSIC_STATUS_ART_SIZE},
            path, MUSIC_STATUS_IMAGES);
        if (!images)
            LogMsg(LOG_SEVERITY_WARNING, "Music status: no image list from art %u", MUSIC_STATUS_ART);
        CtlImageListImage image = {images, (intptr_t)look->image};
        const unsigned icon = FrameCreate(m_frameId, MUSIC_STATUS_STYLES, 0, CtlImageListProc,
                                          images ? &image : nullptr, nullptr);
        if (images)
            HandleClose(images);        // the control keeps its own reference
        if (!icon)
            return;
        FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, 0);
        MusicTipParam tip = {{MusicTipFactory}, look->tip};
        FrameSetTip(icon, 0, UiTipFactoryProc, &tip, sizeof(tip));
    }
};

}  // namespace

int UiOptSoundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        OptSoundCreate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            OptSoundLayout(hdr->frameId, rec->clientWidth, rec->clientHeight, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // As wide as offered, as tall as the column.
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (query->result) {
                query->result->w = query->availWidth;
                query->result->h = OptSoundLayout(hdr->frameId, query->availWidth, 0, false);
                return 1;
            }
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n)
            break;
        if (n->notifyId == CTL_SLIDER_NOTIFY_CHANGED && FrameHasClass(n->frameId, CtlSliderProc))
            SliderChanged(n->childId, (int)(intptr_t)n->param1);
        else if (n->childId == UI_OPT_SOUND_CHILD_RESTORE && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            OptSoundRestoreDefaults(hdr->frameId);
        else if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            BoxChanged(hdr->frameId, n->childId, n->notifyId == CTL_BTN_NOTIFY_CHECKED);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiMusicStatusProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CMusicStatus>(hdr, param1, param2);
}
