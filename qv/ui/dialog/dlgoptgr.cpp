// Graphics options pages.  The display page lists three windowed entries
// (framed, work area, whole monitor) and then one full-screen entry per
// resolution of adapter 0 with more than 23 colour bits and at least
// 800 x 600, each with its own run of refresh rates (0 = the default rate
// first, then the reported rates ascending).  A choice is applied to the
// device at once; a change of full-screen size, rate or a switch to full
// screen waits for the player's confirmation in a time-out box, and a mode
// the device cannot render is reverted at once.  A revert that fails too
// leaves no usable display: the program says so and quits.
#include "qv/ui/dialog/dlgoptgr.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/gr/grdev.h"
#include "engine/map/map.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/alert/alert.h"
#include "qv/const/consttextemb.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgtimeout.h"

namespace {

enum : unsigned {
    STR_WINDOWED = 1351,
    STR_WINDOWED_WORK_AREA = 78864,
    STR_WINDOWED_MONITOR = 100267,
    STR_RESOLUTION = 1352,
    STR_RATE = 1354,
    STR_RATE_DEFAULT = 1355,
    STR_MODE_FAILED = 1356,
    STR_CONFIRM = 1373,
    STR_KEEP = 1374,
    STR_REVERT = 30,
    STR_OK = 23,
    EMB_DISPLAY_FAILED = 60,

    WINDOWED_ENTRIES = 3,
    MULTISAMPLE_VALUES = 5,
    RATE_CHUNK = 64,

    FAILED_BOX_STYLE = 557088,
    TIMEOUT_FRAME_STYLE = 32,
    NOTIFY_KEEP = 11,
    NOTIFY_REVERT = 9,
};

struct MultiSampleRow {
    unsigned value;
    unsigned capsBit;
    unsigned stringId;
};
const MultiSampleRow s_multiSample[MULTISAMPLE_VALUES] = {
    {0, 0, 1360}, {1, 1024, 1361}, {2, 2048, 1362}, {3, 4096, 1363}, {4, 8192, 100268},
};

struct Page {
    std::vector<UiOptModeEntry> entries;
    std::vector<uint32_t> rates;
    unsigned msIndex[MULTISAMPLE_VALUES] = {};
    // The selections the player last kept, restored by a revert.
    unsigned keptResolution = 0;
    unsigned keptRefresh = 0;
    unsigned keptMultiSample = 0;
};

Page* s_page;           // the one display page of the Options window
unsigned s_pageFrame;

unsigned Child(unsigned frameId, unsigned childId) {
    return frameId ? FrameGetChild(frameId, childId) : 0;
}

unsigned ModeMetric(unsigned mode, unsigned metric) {
    return GrDeviceGetModeMetric(nullptr, mode, metric);
}

void SetBothModes(unsigned metric, unsigned value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, metric, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, metric, value);
}

bool EnumDeviceModes(unsigned index, unsigned* width, unsigned* height, unsigned* bits, unsigned* rate) {
    return GrDeviceGetDisplayMode(GrDeviceGetDefaultInterface(), 0, index, width, height, bits, rate);
}

void FillRefresh(unsigned frameId, const Page& page, unsigned entryIndex) {
    unsigned list = Child(frameId, UI_OPTGR_CHILD_REFRESH);
    if (!list || entryIndex >= page.entries.size())
        return;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    const UiOptModeEntry& entry = page.entries[entryIndex];
    if (!entry.refreshCount) {
        AssertFail("res.refreshCount", __FILE__, __LINE__);
        return;
    }
    for (unsigned k = 0; k < entry.refreshCount; ++k) {
        uint32_t rate = page.rates[entry.refreshFirst + k];
        const wchar_t* text = rate ? TextEncodeIdArgs(STR_RATE, TEXT_PARAM_NUM1, rate, 0) : TextEncodeId(STR_RATE_DEFAULT);
        CtlDropListAddItem(list, text, rate);
    }
    CtlDropListSetSelection(list, 0);
    FrameEnable(list, entry.mode == GR_MODE_FULLSCREEN);
}

void Remember(unsigned frameId) {
    if (!s_page)
        return;
    s_page->keptResolution = CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION));
    s_page->keptRefresh = CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_REFRESH));
    s_page->keptMultiSample = CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_MULTISAMPLE));
}

// Selects the controls for the device's current state.
void ReadControls(unsigned frameId) {
    if (!s_page)
        return;
    const Page& page = *s_page;
    unsigned mode = GrDeviceGetMode(nullptr);
    unsigned match = 0;
    for (unsigned k = 0; k < page.entries.size(); ++k) {
        const UiOptModeEntry& e = page.entries[k];
        if (e.mode != mode)
            continue;
        if (mode == GR_MODE_WINDOWED && e.windowStyle == ModeMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL)) {
            match = k;
            break;
        }
        if (mode == GR_MODE_FULLSCREEN && e.width == ModeMetric(mode, GR_METRIC_WIDTH) &&
            e.height == ModeMetric(mode, GR_METRIC_HEIGHT)) {
            match = k;
            break;
        }
    }
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION), match);
    FillRefresh(frameId, page, match);
    const UiOptModeEntry& e = page.entries[match];
    unsigned rate = mode < GR_MODES ? ModeMetric(mode, GR_METRIC_REFRESH_RATE) : 0;
    for (unsigned k = 0; k < e.refreshCount; ++k)
        if (page.rates[e.refreshFirst + k] == rate) {
            CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_REFRESH), k);
            break;
        }
    unsigned ms = mode < GR_MODES ? ModeMetric(mode, GR_METRIC_ANTIALIAS) : 0;
    unsigned msList = Child(frameId, UI_OPTGR_CHILD_MULTISAMPLE);
    CtlDropListSetSelection(msList, ms < MULTISAMPLE_VALUES ? page.msIndex[ms] : 0);
    FrameEnable(msList, !(mode == GR_MODE_FULLSCREEN && ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE)));
}

void ShowFailedBox(unsigned frameId) {
    unsigned box = FrameCreate(frameId, FAILED_BOX_STYLE, UI_OPTGR_CHILD_FAILED, DlgMsgProc, nullptr, nullptr);
    if (!box)
        return;
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (uintptr_t)TextEncodeId(STR_MODE_FAILED), 0);
    (void)STR_OK;
}

void Revert(unsigned frameId) {
    if (!s_page)
        return;
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION), s_page->keptResolution);
    FillRefresh(frameId, *s_page, s_page->keptResolution);
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_REFRESH), s_page->keptRefresh);
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_MULTISAMPLE), s_page->keptMultiSample);
    if (UiOptGraphicsApply(frameId) & UI_OPTGR_APPLY_FAILED) {
        LogMsg(LOG_SEVERITY_WARNING, "Options: the display cannot be restored; quitting");
        AlertShow(ConstTextEmbGet(EMB_DISPLAY_FAILED), 0);
        EventQuit();
    }
}

void ApplyAndConfirm(unsigned frameId) {
    unsigned bits = UiOptGraphicsApply(frameId);
    if (bits & UI_OPTGR_APPLY_FAILED) {
        Revert(frameId);
        ShowFailedBox(frameId);
    } else if (bits & UI_OPTGR_APPLY_CONFIRM) {
        if (unsigned old = Child(frameId, UI_OPTGR_CHILD_TIMEOUT))
            FrameDestroy(old);
        const wchar_t* text = TextEncodeId(STR_CONFIRM);
        unsigned box = FrameCreate(frameId, TIMEOUT_FRAME_STYLE, UI_OPTGR_CHILD_TIMEOUT, UiTimeoutProc, &text, nullptr);
        if (box)
            UiTimeoutStart(box, UI_OPTGR_CONFIRM_SECONDS);
        (void)STR_KEEP;
        (void)STR_REVERT;
    } else {
        Remember(frameId);
    }
}

void CreateControls(unsigned frameId) {
    Page& page = *s_page;
    UiOptGraphicsBuildEntries(EnumDeviceModes, &page.entries, &page.rates);
    unsigned resList = FrameCreate(frameId, 0, UI_OPTGR_CHILD_RESOLUTION, CtlDropListProc, nullptr, nullptr);
    static const unsigned windowed[WINDOWED_ENTRIES] = {STR_WINDOWED, STR_WINDOWED_WORK_AREA, STR_WINDOWED_MONITOR};
    for (unsigned k = 0; k < page.entries.size() && resList; ++k) {
        const UiOptModeEntry& e = page.entries[k];
        if (k < WINDOWED_ENTRIES) {
            CtlDropListAddItem(resList, TextEncodeId(windowed[k]), k);
        } else {
            wchar_t size[16];
            StrPrintf(size, 16, L"%u x %u", e.width, e.height);
            CtlDropListAddItem(resList, TextEncodeIdArgs(STR_RESOLUTION, TEXT_PARAM_STR1, size, 0), k);
        }
    }
    FrameCreate(frameId, 0, UI_OPTGR_CHILD_REFRESH, CtlDropListProc, nullptr, nullptr);
    unsigned msList = FrameCreate(frameId, 0, UI_OPTGR_CHILD_MULTISAMPLE, CtlDropListProc, nullptr, nullptr);
    unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    unsigned index = 0;
    for (const MultiSampleRow& row : s_multiSample) {
        if (row.capsBit && !(caps & row.capsBit))
            continue;
        if (msList)
            CtlDropListAddItem(msList, TextEncodeId(row.stringId), row.value);
        page.msIndex[row.value] = index++;
    }
    static const CtlSliderRange qualityRange = {0, 3};
    FrameCreate(frameId, 0, UI_OPTGR_CHILD_QUALITY, CtlSliderProc, (void*)&qualityRange, nullptr);
    ReadControls(frameId);
    Remember(frameId);
}

void OnNotify(unsigned frameId, const FrameNotifyRecord* n) {
    if (!n)
        return;
    switch (n->childId) {
    case UI_OPTGR_CHILD_RESOLUTION:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED && s_page) {
            FillRefresh(frameId, *s_page, CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION)));
            ApplyAndConfirm(frameId);
        }
        break;
    case UI_OPTGR_CHILD_REFRESH:
    case UI_OPTGR_CHILD_MULTISAMPLE:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
            ApplyAndConfirm(frameId);
        break;
    case UI_OPTGR_CHILD_QUALITY:
        if (n->notifyId == 7) {
            int32_t value = 0;
            FrameSendMessage(Child(frameId, UI_OPTGR_CHILD_QUALITY), CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&value, 0);
            UiOptGraphicsSetPreset(value);
        }
        break;
    case UI_OPTGR_CHILD_TIMEOUT:
        if (n->notifyId == NOTIFY_KEEP) {
            Remember(frameId);
            if (unsigned box = Child(frameId, UI_OPTGR_CHILD_TIMEOUT))
                FrameDestroy(box);
        } else if (n->notifyId == NOTIFY_REVERT) {
            Revert(frameId);
        }
        break;
    default:
        break;
    }
}

}  // namespace

int UiOptGammaToSlider(unsigned gamma) {
    double g = gamma ? gamma / 65536.0 : 1.0;
    return (int)floor((g - 0.5) / 3.0 * 1000.0);
}

unsigned UiOptGammaFromSlider(int value) {
    if (value < 0)
        value = 0;
    if (value > 1000)
        value = 1000;
    return (unsigned)floor((value / 1000.0 * 3.0 + 0.5) * 65536.0);
}

void UiOptGraphicsBuildEntries(UiOptModeEnumFunc enumFunc, std::vector<UiOptModeEntry>* entries,
                               std::vector<uint32_t>* rates) {
    entries->clear();
    rates->clear();
    rates->reserve(RATE_CHUNK);
    for (unsigned style = 0; style < WINDOWED_ENTRIES; ++style) {
        entries->push_back({GR_MODE_WINDOWED, style, 0, 0, (uint32_t)rates->size(), 1});
        rates->push_back(0);
    }
    struct Group {
        unsigned width, height;
        std::vector<uint32_t> rates;
    };
    std::vector<Group> groups;
    unsigned width, height, bits, rate;
    for (unsigned index = 0; enumFunc && enumFunc(index, &width, &height, &bits, &rate); ++index) {
        if (bits <= 23 || width <= 799 || height <= 599)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.width == width && g.height == height; });
        if (it == groups.end()) {
            groups.push_back({width, height, {0}});
            it = groups.end() - 1;
        }
        if (std::find(it->rates.begin(), it->rates.end(), rate) == it->rates.end())
            it->rates.push_back(rate);
    }
    for (Group& g : groups) {
        std::sort(g.rates.begin(), g.rates.end());
        entries->push_back({GR_MODE_FULLSCREEN, 0, g.width, g.height, (uint32_t)rates->size(),
                            (uint32_t)g.rates.size()});
        rates->insert(rates->end(), g.rates.begin(), g.rates.end());
    }
    std::sort(entries->begin() + WINDOWED_ENTRIES, entries->end(), [](const UiOptModeEntry& a, const UiOptModeEntry& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
}

void UiOptGraphicsSetPreset(int quality) {
    struct Preset {
        unsigned terrain, reflections, shader, filter, shadows, lod;
        bool post, playerRes;
    };
    static const Preset presets[4] = {
        {1, 0, 1, 0, 1, 1, false, false},
        {2, 1, 2, 0, 2, 0, false, false},
        {3, 2, 3, 0, 3, 0, true, false},
        {3, 3, 3, 1, 4, 0, true, true},
    };
    if (quality < 0 || quality > 3) {
        AssertFail("No valid case for switch variable 'quality'", __FILE__, __LINE__);
        return;
    }
    const Preset& p = presets[quality];
    MapSetPref(MAP_PREF_TEX_QUALITY, p.terrain);
    PrefSetEnum(PREF_ENUM_TERRAIN_QUALITY, (int)p.terrain);
    MapSetPref(MAP_PREF_REFLECTIONS, p.reflections);
    PrefSetEnum(PREF_ENUM_REFLECTIONS, (int)p.reflections);
    SetBothModes(GR_METRIC_SHADER_QUALITY, p.shader);
    PrefSetEnum(PREF_ENUM_SHADER_QUALITY, (int)p.shader);
    SetBothModes(GR_METRIC_QUALITY_HIGH, p.filter);
    PrefSetValue(PREF_VALUE_TEX_FILTER_MODE, p.filter);
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, p.shadows);
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, (int)p.shadows);
    SetBothModes(GR_METRIC_QUALITY_LOW, p.lod);
    PrefSetValue(PREF_VALUE_TEXTURE_LOD, p.lod);
    if (p.post)
        PostProcInitialize();
    else
        PostProcShutdown();
    PrefSetFlag(PREF_FLAG_POST_PROCESS, p.post);
    PrefSetFlag(PREF_FLAG_PLAYER_RESOLUTION, p.playerRes);
    MapApplyTerrainPrefs();
    if (s_pageFrame)
        if (unsigned quality = Child(s_pageFrame, UI_OPTGR_CHILD_ADVANCED))
            FrameSendMessage(quality, UI_OPTGR_MSG_QUALITY_REREAD, 0, 0);
}

unsigned UiOptGraphicsApply(unsigned pageFrameId) {
    if (!s_page || pageFrameId != s_pageFrame) {
        LogMsg(LOG_SEVERITY_WARNING, "UiOptGraphicsApply: frame %u is no display page", pageFrameId);
        return UI_OPTGR_APPLY_FAILED;
    }
    const Page& page = *s_page;
    unsigned resIndex = CtlDropListGetSelection(Child(pageFrameId, UI_OPTGR_CHILD_RESOLUTION));
    if (resIndex == CTL_DROPLIST_INDEX_NULL || resIndex >= page.entries.size()) {
        AssertFail("resIndex != CTL_DROPLIST_INDEX_NULL", __FILE__, __LINE__);
        return UI_OPTGR_APPLY_FAILED;
    }
    const UiOptModeEntry& entry = page.entries[resIndex];
    unsigned bits = 0;
    if (entry.mode == GR_MODE_WINDOWED) {
        unsigned style = resIndex < WINDOWED_ENTRIES ? resIndex : 0;
        if (style != ModeMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL)) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL, style);
            PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, style);
        }
    } else {
        if (entry.width != ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_WIDTH)) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, entry.width);
            bits |= UI_OPTGR_APPLY_CONFIRM;
        }
        if (entry.height != ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT)) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, entry.height);
            bits |= UI_OPTGR_APPLY_CONFIRM;
        }
        unsigned refreshIndex = CtlDropListGetSelection(Child(pageFrameId, UI_OPTGR_CHILD_REFRESH));
        if (refreshIndex == CTL_DROPLIST_INDEX_NULL || refreshIndex >= entry.refreshCount) {
            AssertFail("refreshIndex != CTL_DROPLIST_INDEX_NULL", __FILE__, __LINE__);
            return UI_OPTGR_APPLY_FAILED;
        }
        unsigned rate = page.rates[entry.refreshFirst + refreshIndex];
        if (rate != ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE)) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, rate);
            PrefSetValue(PREF_VALUE_REFRESH, rate);
            bits |= UI_OPTGR_APPLY_CONFIRM;
        }
    }
    if (GrDeviceGetMode(nullptr) != entry.mode) {
        GrDeviceSetMode(nullptr, entry.mode);
        PrefSetFlag(PREF_FLAG_WINDOWED, entry.mode == GR_MODE_WINDOWED);
        if (entry.mode == GR_MODE_FULLSCREEN)
            bits |= UI_OPTGR_APPLY_CONFIRM;
    }
    unsigned msList = Child(pageFrameId, UI_OPTGR_CHILD_MULTISAMPLE);
    unsigned msIndex = CtlDropListGetSelection(msList);
    if (msIndex == CTL_DROPLIST_INDEX_NULL) {
        AssertFail("multiSampleIndex != CTL_DROPLIST_INDEX_NULL", __FILE__, __LINE__);
        return bits | UI_OPTGR_APPLY_FAILED;
    }
    unsigned ms = CtlDropListGetItemData(msList, msIndex);
    if (ms != ModeMetric(entry.mode, GR_METRIC_ANTIALIAS)) {
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS, ms);
        if (!ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE))
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_ANTIALIAS, ms);
        PrefSetEnum(PREF_ENUM_MULTI_SAMPLE, (int)ms);
    }
    if (!GrDeviceValidate(nullptr))
        bits |= UI_OPTGR_APPLY_FAILED;
    return bits;
}

int UiOptGraphicsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (s_page) {
            LogMsg(LOG_SEVERITY_WARNING, "UiOptGraphicsProc: a display page exists already");
            break;
        }
        s_page = new Page;
        s_pageFrame = hdr->frameId;
        CreateControls(hdr->frameId);
        FrameCreate(hdr->frameId, 0, UI_OPTGR_CHILD_ADVANCED, UiOptQualityProc, nullptr, nullptr);
        break;
    case FRAME_MSG_DESTROY:
        if (s_pageFrame == hdr->frameId) {
            delete s_page;
            s_page = nullptr;
            s_pageFrame = 0;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (s_pageFrame == hdr->frameId)
            OnNotify(hdr->frameId, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiOptQualityProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsg(LOG_SEVERITY_WARNING, "UiOptQualityProc: the quality page's controls are not built");
    return FrameDefProc(hdr, param1, param2);
}
