// Graphics options pages.  The display page lists three windowed entries
// (framed, work area, whole monitor) and then one full-screen entry per
// resolution of adapter 0 with more than 23 colour bits and at least
// 800 x 600, each with its own run of refresh rates (0 = the default rate
// first, then the reported rates ascending).  A choice is applied to the
// device at once; a change of full-screen size, rate or a switch to full
// screen waits for the player's confirmation in a time-out box, and a mode
// the device cannot render is reverted at once.  A revert that fails too
// leaves no usable display: the program says so and quits.  The interface
// scale applies at once too, but only on a screen larger than 800 x 600 and
// while no drag is under way.
#include "qv/ui/dialog/dlgoptgr.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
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
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlskin.h"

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

    // Index 0 to 2 of the entry list is at the same time the window style of that entry. The
    // builder, the fill of the resolution list and UiOptGraphicsApply all lean on this, so the
    // windowed entries must stay first and in style order.
    WINDOWED_ENTRIES = 3,
    // The multisample values run from 0 to 4 and index OptGrPage::msIndex directly, so a new row
    // in s_multiSample needs a larger count here and a value below it.
    MULTISAMPLE_VALUES = 5,
    RATE_CHUNK = 64,

    FAILED_BOX_STYLE = 557088,
    TIMEOUT_FRAME_STYLE = 32,
    // The time-out box reports the player's choice to the display page with these two codes;
    // OnNotify handles them.
    NOTIFY_KEEP = 11,
    NOTIFY_REVERT = 9,

    // Labels of the display page.
    CHILD_HEADER = 10,
    CHILD_RESOLUTION_LABEL = 1,
    CHILD_REFRESH_LABEL = 2,
    CHILD_MULTISAMPLE_LABEL = 3,
    CHILD_QUALITY_LABEL = 4,
    CHILD_QUALITY_LOW = 5,
    CHILD_QUALITY_HIGH = 6,
    CHILD_SCALE_LABEL = 7,
    STR_HEADER = 1349,
    STR_RESOLUTION_LABEL = 1350,
    STR_REFRESH_LABEL = 1353,
    STR_MULTISAMPLE_LABEL = 1364,
    STR_SCALE_LABEL = 1395,
    STR_QUALITY_LABEL = 1357,
    STR_QUALITY_LOW = 1358,
    STR_QUALITY_HIGH = 1359,
    HEADER_TEXT_STYLE = 8,

    // The device changed state: the full-screen device refused multisampling.
    DEVICE_STATE_NO_MULTISAMPLE = 3,
    // The interface scale can be chosen only above this back-buffer size.
    SCALE_MIN_WIDTH = 800,
    SCALE_MIN_HEIGHT = 600,
    // Layout requests from children start this timer with no delay, and the rows are then placed
    // when FRAME_MSG_TIMER arrives.
    LAYOUT_TIMER = 0,
};

// Interface scale rows: automatic, then the three size steps.
struct ScaleRow {
    unsigned stringId;
    int value;
};
// The automatic row's -1 travels through the list as unsigned item data, and ChooseScale casts it
// back to int before comparing or storing it.
const ScaleRow s_scaleRows[] = {{1397, -1}, {1396, 0}, {1398, 1}, {1399, 2}};

const float OPTGR_ROW = 24, SPACING = 3, LABEL_GAP = 10, MIN_LABEL = 120;

// Returns 0 when the text frame cannot be created, so callers test the result before they style or
// colour the label.
unsigned CreateLabel(unsigned frameId, unsigned childId, unsigned stringId, const wchar_t* name,
                     unsigned styles = 0) {
    unsigned text = FrameCreate(frameId, CTLTEXT_STYLE_VCENTER | styles, childId, CtlTextProc, nullptr, name);
    if (text)
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
    return text;
}

// Rows from the top of a page's client area: full-width lines, and label
// and control pairs with the labels in a column as wide as the widest.
class ColumnLayout {
public:
    // Measures the rows at a width without placing anything.
    ColumnLayout(unsigned frameId, float width) : m_frameId(frameId), m_width(width), m_y(0), m_measuring(true) {}
    // The client size comes with a size change; otherwise it is read.
    ColumnLayout(unsigned frameId, const FrameClientChangedRecord* changed) : m_frameId(frameId) {
        if (changed) {
            m_width = changed->clientWidth;
            // The y axis points up: the top edge is the client height, and each row subtracts from
            // m_y on its way down.
            m_y = changed->clientHeight;
        } else {
            // The frame's size less its insets {left, bottom, right, top}.
            FrameSizeF size = {0, 0};
            FrameGetViewport(frameId, nullptr, &size, nullptr, nullptr);
            const FrameRectF insets = FrameGetClientRect(frameId);
            m_width = size.w - insets.x0 - insets.x1;
            m_y = size.h - insets.y0 - insets.y1;
        }
    }
    // Widens the label column to the widest label plus the gap; it must run for every label before
    // the first Pair, which uses the column at once. A label 150 wide gives a column of 160, while
    // one 90 wide needs 100 and leaves the minimum of 120.
    void Measure(unsigned labelChild) {
        if (unsigned frame = FrameGetChild(m_frameId, labelChild)) {
            FrameSizeF limits = {m_width, OPTGR_ROW};
            const FrameSizeF dims = FrameCalcDims(frame, &limits);
            if (dims.w + LABEL_GAP > m_column)
                m_column = dims.w + LABEL_GAP;
        }
    }
    // A row whose child does not exist takes no height, so optional children such as the back
    // end's name leave no hole.
    void Line(unsigned child) {
        if (Place(child, 0, m_width, OPTGR_ROW))
            m_y -= OPTGR_ROW + SPACING;
    }
    void Pair(unsigned label, unsigned control) {
        bool placed = Place(label, 0, m_column, OPTGR_ROW);
        // Place stands on the left of the || so that it still runs when the label was placed; the
        // other way round the control would be skipped. The row counts as used when either of the
        // two exists.
        placed = Place(control, m_column, m_width - m_column, OPTGR_ROW) || placed;
        if (placed)
            m_y -= OPTGR_ROW + SPACING;
    }
    // Two labels under the line above, at its left and right ends.
    void Ends(unsigned left, unsigned right) {
        // The same evaluation order as in Pair: the right half is placed even when the left one
        // already was.
        bool placed = Place(left, 0, m_width * 0.5f, OPTGR_ROW);
        placed = Place(right, m_width * 0.5f, m_width * 0.5f, OPTGR_ROW) || placed;
        if (placed)
            m_y -= OPTGR_ROW + SPACING;
    }
    // The rest of the page; measuring, as tall as the child asks.
    void Fill(unsigned child) {
        // Must come last, since it takes what the rows above left over. That height is cut at 0
        // when the page is too short for them. While measuring there is no rest to share out, so
        // the height the child asks for is added instead.
        if (!m_measuring) {
            Place(child, 0, m_width, m_y > 0 ? m_y : 0);
        } else if (unsigned frame = FrameGetChild(m_frameId, child)) {
            FrameSizeF limits = {m_width, 0};
            m_y -= FrameCalcDims(frame, &limits).h;
        }
    }
    // The height the rows took from the top.
    float Used() const { return -m_y; }

private:
    // Tells whether the child exists, and outside measuring also positions it by its lower edge.
    // With a client height of 600 the first row lands at y 576, and m_y then drops by 27 to 573
    // for the next one. Negative widths, as in a page narrower than its label column, become 0.
    bool Place(unsigned child, float x, float w, float h) {
        unsigned frame = FrameGetChild(m_frameId, child);
        if (!frame)
            return false;
        if (m_measuring)
            return true;
        FramePointF at = {x, m_y - h};
        FrameSizeF size = {w > 0 ? w : 0, h};
        FrameSetPlacement(frame, &at, &size);
        return true;
    }
    unsigned m_frameId;
    float m_width;
    float m_y;
    // The constructors leave this at the minimum; only Measure makes it wider.
    float m_column = MIN_LABEL;
    bool m_measuring = false;
};

// As wide as offered, as tall as the rows that the layout places.
void AnswerSizeQuery(unsigned frameId, const FrameSizeQuery* query, void (*layout)(ColumnLayout&)) {
    if (!query || !query->result)
        return;
    // Without an offered width the page answers with 360, three times the minimum label column.
    const float width = query->availWidth > 0 ? query->availWidth : MIN_LABEL * 3;
    ColumnLayout measure(frameId, width);
    // The function that places the rows also measures them here, so the height in the answer
    // cannot drift from the real layout. Measuring starts at y 0 and goes negative, which Used
    // turns into a positive height.
    layout(measure);
    query->result->w = width;
    query->result->h = measure.Used();
}

struct MultiSampleRow {
    unsigned value;
    unsigned capsBit;
    unsigned stringId;
};
// A row with a capability bit of 0 is offered on any device; the others need their bit in the
// device's capabilities.
const MultiSampleRow s_multiSample[MULTISAMPLE_VALUES] = {
    {0, 0, 1360}, {1, 1024, 1361}, {2, 2048, 1362}, {3, 4096, 1363}, {4, 8192, 100268},
};

struct OptGrPage {
    // Each entry owns the slice of rates that starts at refreshFirst and is refreshCount long.
    // Both vectors are filled together at creation and stay unchanged afterwards, which keeps list
    // rows valid as indices.
    std::vector<UiOptModeEntry> entries;
    std::vector<uint32_t> rates;
    // Maps a multisample value to its row in the list. Values the device lacks keep 0, so they
    // show as the first row.
    unsigned msIndex[MULTISAMPLE_VALUES] = {};
    // The selections the player last kept, restored by a revert.
    unsigned keptResolution = 0;
    unsigned keptRefresh = 0;
    unsigned keptMultiSample = 0;
};

OptGrPage* s_page;           // the one display page of the Options window
// Frame id of the page that owns s_page, 0 while there is none. The message handlers compare
// against it, so a second page frame cannot touch the first one's state.
unsigned s_pageFrame;

unsigned Child(unsigned frameId, unsigned childId) {
    return frameId ? FrameGetChild(frameId, childId) : 0;
}

unsigned ModeMetric(unsigned mode, unsigned metric) {
    return GrDeviceGetModeMetric(nullptr, mode, metric);
}

// Writes the setting for windowed and full-screen mode alike, so that it still holds after a
// switch between them.
void SetBothModes(unsigned metric, unsigned value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, metric, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, metric, value);
}

bool EnumDeviceModes(unsigned index, unsigned* width, unsigned* height, unsigned* bits, unsigned* rate) {
    return GrDeviceGetDisplayMode(GrDeviceGetDefaultInterface(), 0, index, width, height, bits, rate);
}

// Rebuilds the rate list for one entry and leaves the first row, the default rate, selected. A
// caller that wants another rate has to select it after this call, as ReadControls and Revert do.
void FillRefresh(unsigned frameId, const OptGrPage& page, unsigned entryIndex) {
    unsigned list = Child(frameId, UI_OPTGR_CHILD_REFRESH);
    if (!list || entryIndex >= page.entries.size())
        return;
    FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, 0, 0);
    const UiOptModeEntry& entry = page.entries[entryIndex];
    // The builder gives every entry at least one rate, so an empty run means a broken entry. The
    // list has been cleared by then and stays empty.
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
    // Windowed entries carry just the default rate, so there is nothing to choose and the list is
    // disabled.
    FrameEnable(list, entry.mode == GR_MODE_FULLSCREEN);
}

// Takes the rows now selected as the state a later Revert goes back to. It may run only when the
// display is in a state worth returning to: after creation, after a change that needs no
// confirmation, or when the player keeps a mode.
void Remember(unsigned frameId) {
    if (!s_page)
        return;
    s_page->keptResolution = CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION));
    s_page->keptRefresh = CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_REFRESH));
    s_page->keptMultiSample = CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_MULTISAMPLE));
}

// The multisample row of the current mode; the list is disabled while the
// full-screen device refuses multisampling.
void ReadMultiSample(unsigned frameId) {
    if (!s_page)
        return;
    unsigned mode = GrDeviceGetMode(nullptr);
    // The device can report a mode outside the known ones; no metric is read for it then, and the
    // value counts as 0, no multisampling.
    unsigned ms = mode < GR_MODES ? ModeMetric(mode, GR_METRIC_ANTIALIAS) : 0;
    unsigned msList = Child(frameId, UI_OPTGR_CHILD_MULTISAMPLE);
    CtlDropListSetSelection(msList, ms < MULTISAMPLE_VALUES ? s_page->msIndex[ms] : 0);
    FrameEnable(msList, !(mode == GR_MODE_FULLSCREEN && ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE)));
}

bool ScaleChangeAllowed() {
    unsigned width = 0, height = 0;
    FrameRectGetBufferSize(&width, &height);
    // Both dimensions must exceed the limit: 800 x 600 itself is refused, and so is 1280 x 600,
    // because 600 is not above 600. A non-zero global counter refuses the change as well.
    return width > SCALE_MIN_WIDTH && height > SCALE_MIN_HEIGHT && FrameGetGlobalCounter() == 0;
}

// The scale list shows the current interface scale and is offered only on
// a large enough screen while no drag is under way.  After a change of the
// screen a refused list shows the first row, automatic.
void ReadScale(unsigned frameId, bool screenChanged) {
    unsigned list = Child(frameId, UI_OPTGR_CHILD_SCALE);
    if (!list)
        return;
    bool allowed = ScaleChangeAllowed();
    unsigned index = 0;
    // Index 0, automatic, stays when the change is refused after a screen change, or when no row
    // holds the current step. On the other calls a refused list still shows the scale in use.
    if (allowed || !screenChanged) {
        int scale = FrameGetFontScaleStep();
        for (unsigned k = 0; k < sizeof(s_scaleRows) / sizeof(s_scaleRows[0]); ++k)
            if (s_scaleRows[k].value == scale)
                index = k;
    }
    CtlDropListSetSelection(list, index);
    FrameEnable(list, allowed ? 1 : 0);
}

void ChooseScale(unsigned frameId) {
    unsigned list = Child(frameId, UI_OPTGR_CHILD_SCALE);
    unsigned index = CtlDropListGetSelection(list);
    if (index == CTL_DROPLIST_INDEX_NULL)
        return;
    // Checked again although ReadScale disables the list, because the conditions may have changed
    // since it last ran. The refused choice is undone by selecting the row of the current scale.
    if (!ScaleChangeAllowed()) {
        LogMsg(LOG_SEVERITY_WARNING, "Options: the interface scale cannot change now");
        ReadScale(frameId, false);
        return;
    }
    int scale = (int)CtlDropListGetItemData(list, index);
    if (scale != FrameGetFontScaleStep())
        FrameSetFontScale(scale);
    // Stored even when the scale in use already equals the choice, so the preference matches what
    // the player picked.
    PrefSetEnum(PREF_ENUM_UI_SCALE, scale);
}

// Rows from the top: heading, resolution, refresh rate, multisampling,
// interface scale, the quality slider between its labels, then the quality
// page in the rest.
void Rows(ColumnLayout& layout) {
    // All four labels are measured first, because the first Pair fixes its control's position with
    // the column width found so far.
    for (unsigned label : {CHILD_RESOLUTION_LABEL, CHILD_REFRESH_LABEL, CHILD_MULTISAMPLE_LABEL, CHILD_SCALE_LABEL})
        layout.Measure(label);
    layout.Line(CHILD_HEADER);
    layout.Pair(CHILD_RESOLUTION_LABEL, UI_OPTGR_CHILD_RESOLUTION);
    layout.Pair(CHILD_REFRESH_LABEL, UI_OPTGR_CHILD_REFRESH);
    layout.Pair(CHILD_MULTISAMPLE_LABEL, UI_OPTGR_CHILD_MULTISAMPLE);
    layout.Pair(CHILD_SCALE_LABEL, UI_OPTGR_CHILD_SCALE);
    layout.Line(CHILD_QUALITY_LABEL);
    layout.Line(UI_OPTGR_CHILD_QUALITY);
    layout.Ends(CHILD_QUALITY_LOW, CHILD_QUALITY_HIGH);
    layout.Fill(UI_OPTGR_CHILD_ADVANCED);
}

void OptGrLayout(unsigned frameId, const FrameClientChangedRecord* changed) {
    ColumnLayout layout(frameId, changed);
    Rows(layout);
}

// Selects the controls for the device's current state.
void ReadControls(unsigned frameId) {
    if (!s_page)
        return;
    const OptGrPage& page = *s_page;
    unsigned mode = GrDeviceGetMode(nullptr);
    // Entry 0, the framed window, is the fallback when the device's mode fits no entry. The
    // builder adds the windowed entries without condition, so this index exists.
    unsigned match = 0;
    for (unsigned k = 0; k < page.entries.size(); ++k) {
        const UiOptModeEntry& e = page.entries[k];
        if (e.mode != mode)
            continue;
        // Windowed entries have no size of their own and are told apart by their style;
        // full-screen ones are found by width and height.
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
    // Comes before the search for the rate, since refilling the list resets its selection. If the
    // device's rate is not in the entry's run, the default row stays selected.
    FillRefresh(frameId, page, match);
    const UiOptModeEntry& e = page.entries[match];
    unsigned rate = mode < GR_MODES ? ModeMetric(mode, GR_METRIC_REFRESH_RATE) : 0;
    for (unsigned k = 0; k < e.refreshCount; ++k)
        if (page.rates[e.refreshFirst + k] == rate) {
            CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_REFRESH), k);
            break;
        }
    ReadMultiSample(frameId);

    // The overall quality: the terrain quality, raised by post-processing,
    // and the top level only with the best reflections and shadows.
    unsigned terrain = MapGetPref(MAP_PREF_TEX_QUALITY);
    int quality = 0;
    // Terrain values 1 to 3 become slider positions 0 to 2. Terrain 1 gives 0, but with
    // post-processing on it shows as 2. Reflections 3 together with shadows 4 give 3 whatever the
    // terrain. Each of the four presets in UiOptGraphicsSetPreset reads back as its own position,
    // so changes to that table must be matched here.
    if (terrain >= 1 && terrain <= 3) {
        quality = (int)terrain - 1;
    } else {
        // The stored terrain preference is outside the list; show the lowest.
        LogMsg(LOG_SEVERITY_WARNING, "Options: terrain quality %u has no preset", terrain);
    }
    if (quality < 2 && PostProcIsEnabled())
        quality = 2;
    if (MapGetPref(MAP_PREF_REFLECTIONS) == 3 && AgentViewGetPref(AGENT_VIEW_PREF_SHADOW) == 4)
        quality = 3;
    if (unsigned slider = Child(frameId, UI_OPTGR_CHILD_QUALITY))
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)quality, 0);
}

void ShowFailedBox(unsigned frameId) {
    unsigned box = FrameCreate(frameId, FAILED_BOX_STYLE, UI_OPTGR_CHILD_FAILED, DlgMsgProc, nullptr, nullptr);
    if (!box)
        return;
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (uintptr_t)TextEncodeId(STR_MODE_FAILED), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(STR_OK), 0);
}

void Revert(unsigned frameId) {
    if (!s_page)
        return;
    // The order matters: the kept resolution decides which rates are listed, and filling the list
    // selects its first row, so the kept rate can be selected only afterwards.
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION), s_page->keptResolution);
    FillRefresh(frameId, *s_page, s_page->keptResolution);
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_REFRESH), s_page->keptRefresh);
    CtlDropListSetSelection(Child(frameId, UI_OPTGR_CHILD_MULTISAMPLE), s_page->keptMultiSample);
    // Applies the restored selections through the same path as a new choice. The confirmation bit
    // is ignored here, otherwise going back to a full-screen mode would ask the player again.
    if (UiOptGraphicsApply(frameId) & UI_OPTGR_APPLY_FAILED) {
        LogMsg(LOG_SEVERITY_WARNING, "Options: the display cannot be restored; quitting");
        AlertShow(ConstTextEmbGet(EMB_DISPLAY_FAILED), 0);
        EventQuit();
    }
}

// Applies the selected rows and then takes one of three ways: undo a failure, ask about a change
// that needs confirmation, or accept the rest at once.
void ApplyAndConfirm(unsigned frameId) {
    unsigned bits = UiOptGraphicsApply(frameId);
    // Failure is tested first because it can come together with the confirmation bit, and a mode
    // that does not work must not wait for an answer.
    if (bits & UI_OPTGR_APPLY_FAILED) {
        // The old mode is restored before the message box is created, so that the box appears on a
        // display that works.
        Revert(frameId);
        ShowFailedBox(frameId);
    } else if (bits & UI_OPTGR_APPLY_CONFIRM) {
        // A second change while the player is still being asked replaces the box, which starts the
        // countdown afresh. Nothing is remembered on this path, so the kept rows go on naming the
        // mode to return to.
        if (unsigned old = Child(frameId, UI_OPTGR_CHILD_TIMEOUT))
            FrameDestroy(old);
        const wchar_t* text = TextEncodeId(STR_CONFIRM);
        unsigned box = FrameCreate(frameId, TIMEOUT_FRAME_STYLE, UI_OPTGR_CHILD_TIMEOUT, UiTimeoutProc, &text, nullptr);
        if (box) {
            FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(STR_REVERT), 0);
            FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(STR_KEEP), 0);
            UiTimeoutStart(box, UI_OPTGR_CONFIRM_SECONDS);
        }
    } else {
        Remember(frameId);
    }
}

// Needs s_page to exist. The lists are filled before ReadControls selects rows in them, and
// Remember comes last because it copies those selections.
void CreateControls(unsigned frameId) {
    OptGrPage& page = *s_page;
    if (unsigned header = CreateLabel(frameId, CHILD_HEADER, STR_HEADER, L"TxtHeader"))
        FrameSetTextStyle(header, HEADER_TEXT_STYLE);
    CreateLabel(frameId, CHILD_RESOLUTION_LABEL, STR_RESOLUTION_LABEL, L"TxtResolution");
    CreateLabel(frameId, CHILD_REFRESH_LABEL, STR_REFRESH_LABEL, L"TxtRefresh");
    CreateLabel(frameId, CHILD_MULTISAMPLE_LABEL, STR_MULTISAMPLE_LABEL, L"TxtMultiSample");
    CreateLabel(frameId, CHILD_SCALE_LABEL, STR_SCALE_LABEL, L"TxtScale");
    CreateLabel(frameId, CHILD_QUALITY_LABEL, STR_QUALITY_LABEL, L"TxtQualityLabel");
    CreateLabel(frameId, CHILD_QUALITY_LOW, STR_QUALITY_LOW, L"TxtQualityLow");
    CreateLabel(frameId, CHILD_QUALITY_HIGH, STR_QUALITY_HIGH, L"TxtQualityHigh", CTLTEXT_STYLE_RIGHT);

    UiOptGraphicsBuildEntries(EnumDeviceModes, &page.entries, &page.rates);
    unsigned resList = FrameCreate(frameId, CTL_STYLE_TABSTOP, UI_OPTGR_CHILD_RESOLUTION, UiCtlDropListProc, nullptr,
                                   L"DropResolution");
    static const unsigned windowed[WINDOWED_ENTRIES] = {STR_WINDOWED, STR_WINDOWED_WORK_AREA, STR_WINDOWED_MONITOR};
    for (unsigned k = 0; k < page.entries.size() && resList; ++k) {
        const UiOptModeEntry& e = page.entries[k];
        if (k < WINDOWED_ENTRIES) {
            // The item data is the entry's index, equal to the row number because every entry adds
            // one row in order. UiOptGraphicsApply relies on this when it uses the selected row as
            // an entry index.
            CtlDropListAddItem(resList, TextEncodeId(windowed[k]), k);
        } else {
            wchar_t size[16];
            StrPrintf(size, 16, L"%u x %u", e.width, e.height);
            CtlDropListAddItem(resList, TextEncodeIdArgs(STR_RESOLUTION, TEXT_PARAM_STR1, size, 0), k);
        }
    }
    FrameCreate(frameId, CTL_STYLE_TABSTOP, UI_OPTGR_CHILD_REFRESH, UiCtlDropListProc, nullptr, L"DropRefresh");
    unsigned msList = FrameCreate(frameId, CTL_STYLE_TABSTOP, UI_OPTGR_CHILD_MULTISAMPLE, UiCtlDropListProc, nullptr,
                                  L"DropMultiSample");
    unsigned caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    unsigned index = 0;
    // Rows the device does not support are left out and the later ones move up. With bits 1024 and
    // 4096 set but not 2048 and 8192, the list holds the values 0, 1 and 3, and msIndex becomes
    // {0, 1, 0, 2, 0}.
    for (const MultiSampleRow& row : s_multiSample) {
        if (row.capsBit && !(caps & row.capsBit))
            continue;
        if (msList)
            CtlDropListAddItem(msList, TextEncodeId(row.stringId), row.value);
        page.msIndex[row.value] = index++;
    }
    if (unsigned scaleList =
            FrameCreate(frameId, CTL_STYLE_TABSTOP, UI_OPTGR_CHILD_SCALE, UiCtlDropListProc, nullptr, L"DropScale"))
        for (const ScaleRow& row : s_scaleRows)
            CtlDropListAddItem(scaleList, TextEncodeId(row.stringId), (uint32_t)row.value);
    // One slider step for each preset that UiOptGraphicsSetPreset knows; the two ranges have to
    // change together.
    static const CtlSliderRange qualityRange = {0, 3};
    FrameCreate(frameId, 0, UI_OPTGR_CHILD_QUALITY, UiCtlSliderProc, (void*)&qualityRange, L"SliderQuality");
    ReadControls(frameId);
    ReadScale(frameId, false);
    Remember(frameId);
}

void OnNotify(unsigned frameId, const FrameNotifyRecord* n) {
    if (!n)
        return;
    // Placing the children is put off to the timer instead of being done inside a child's
    // notification. Children with an id from UI_OPTGR_CHILD_TIMEOUT upwards are not part of the
    // rows and start no layout this way.
    if (n->notifyId == FRAME_NOTIFY_LAYOUT && n->childId < UI_OPTGR_CHILD_TIMEOUT) {
        FrameSetTimer(frameId, LAYOUT_TIMER, 0);
        return;
    }
    switch (n->childId) {
    case UI_OPTGR_CHILD_ADVANCED:
        // The quality page sends this after it has applied a setting, and the overall quality
        // slider is then worked out again from the new values.
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
            ReadControls(frameId);
        break;
    case UI_OPTGR_CHILD_RESOLUTION:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED && s_page) {
            // The rates must be those of the new entry before the apply, which reads the rate
            // list. A new resolution therefore starts at its default rate, even if the old one ran
            // at another.
            FillRefresh(frameId, *s_page, CtlDropListGetSelection(Child(frameId, UI_OPTGR_CHILD_RESOLUTION)));
            ApplyAndConfirm(frameId);
        }
        break;
    case UI_OPTGR_CHILD_REFRESH:
    case UI_OPTGR_CHILD_MULTISAMPLE:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
            ApplyAndConfirm(frameId);
        break;
    case UI_OPTGR_CHILD_SCALE:
        if (n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
            ChooseScale(frameId);
        break;
    case UI_OPTGR_CHILD_QUALITY:
        if (n->notifyId == 7) {
            int32_t value = 0;
            FrameSendMessage(Child(frameId, UI_OPTGR_CHILD_QUALITY), CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&value, 0);
            // Pushes the preset to the engine and the preferences; that call also tells the
            // quality page to show the new values.
            UiOptGraphicsSetPreset(value);
        }
        break;
    case UI_OPTGR_CHILD_TIMEOUT:
        // Keeping the mode changes nothing on the device, which already runs it; it only moves the
        // point that a later revert returns to.
        if (n->notifyId == NOTIFY_KEEP)
            Remember(frameId);
        else if (n->notifyId == NOTIFY_REVERT) {
            Revert(frameId);
        }
        break;
    default:
        break;
    }
}

// ---- quality page ----

enum : unsigned {
    // Child ids of the quality page. Ids 1 to 6 are taken by the list labels in s_qualityLists, so
    // a new child must avoid those too.
    Q_TERRAIN = 15,
    Q_REFLECT = 16,
    Q_TEXTURE = 17,
    Q_SHADOW = 18,
    Q_SHADER = 19,
    Q_FPS = 20,
    Q_GAMMA = 21,
    Q_FILTER = 8,
    Q_POST = 9,
    Q_VSYNC = 10,
    Q_PLAYER_RES = 11,
    Q_NO_LOD = 12,
    Q_AUTO_DETECT = 14,
    Q_HEADER = 0,
    Q_GAMMA_LABEL = 7,
    Q_INTERFACE = 13,

    STR_QUALITY_HEADER = 1366,
    STR_GAMMA = 1368,
    STR_AUTO_DETECT = 1367,
    STR_INTERFACE = 1370,
    STR_INTERFACE_DX9 = 1372,
    QUALITY_LABEL_COLOR = 0xFFFFEAB8,

    // Marks for the settings that QualityApply pushes only when the player changed them. The other
    // settings of the page are written on every apply.
    CHANGED_GAMMA = 0x1,
    CHANGED_SHADER = 0x2,
    CHANGED_TEXTURE = 0x4,
    CHANGED_VSYNC = 0x8,
    CHANGED_ALL = 0xF,

    // The slider position of neutral gamma: UiOptGammaToSlider gives (1.0 - 0.5) / 3 * 1000 =
    // 166.67 for it, rounded down to 166.
    GAMMA_AUTO_DETECT = 166,
};

struct QualityRow {
    unsigned stringId, value;
};
struct QualityList {
    unsigned child;
    const QualityRow* rows;
    unsigned count;
    unsigned labelChild;
    unsigned labelId;
    const wchar_t* labelName;
    const wchar_t* name;
};
const QualityRow s_terrainRows[] = {{1389, 1}, {1390, 2}, {1391, 3}};
const QualityRow s_reflectRows[] = {{1384, 0}, {1385, 1}, {1386, 2}, {1387, 3}};
// The values fall as the rows go down, so a row number is not a value. This is why the selection
// is made by searching the item data.
const QualityRow s_textureRows[] = {{1407, 2}, {1408, 1}, {1409, 0}};
const QualityRow s_shadowRows[] = {{1401, 0}, {1402, 1}, {1403, 2}, {1404, 3}, {100274, 4}};
const QualityRow s_shaderRows[] = {{44169, 1}, {44170, 2}, {44171, 3}};
const QualityRow s_fpsRows[] = {{1360, 0}, {78866, 1}, {78867, 2}, {78868, 3}};
// QualityCreate builds the labels and lists from this table, but QualityRows has its own pairs of
// label and list ids. A new list must be added in both places or it is never placed.
const QualityList s_qualityLists[] = {
    {Q_TERRAIN, s_terrainRows, 3, 1, 1388, L"TxtTerrainQlty", L"CboTerrainQlty"},
    {Q_REFLECT, s_reflectRows, 4, 2, 1383, L"TxtReflectQlty", L"CboReflectQlty"},
    {Q_TEXTURE, s_textureRows, 3, 3, 1406, L"TxtTextureQlty", L"CboTextureQlty"},
    {Q_SHADOW, s_shadowRows, 5, 4, 1400, L"TxtShadowQlty", L"CboShadowQlty"},
    {Q_SHADER, s_shaderRows, 3, 5, 44168, L"TxtShaderQlty", L"CboShaderQlty"},
    {Q_FPS, s_fpsRows, 4, 6, 78865, L"TxtFps", L"CboFpsLimit"},
};
struct QualityBox {
    unsigned child;
    unsigned labelId;
    const wchar_t* name;
};
// Creation and layout both walk this table, so its order is the order on the page. A new box also
// needs its lines in QualityRead, QualityApply and QualityNotify.
const QualityBox s_qualityBoxes[] = {
    {Q_FILTER, 73189, L"ChkForceFiltering"}, {Q_POST, 1365, L"ChkPostProcess"},
    {Q_VSYNC, 1369, L"ChkVsync"},            {Q_PLAYER_RES, 94122, L"ChkPlayerResolution"},
    {Q_NO_LOD, 78869, L"ChkNoLod"},
};

// Collects the CHANGED_ bits between a notification and the QualityApply that follows it, which
// clears them. It belongs to the program and not to one page frame.
unsigned s_qualityChanged;

// Selects the row holding value, none when no row does.
void SelectValue(unsigned frameId, unsigned child, unsigned value) {
    unsigned list = Child(frameId, child);
    if (!list)
        return;
    unsigned count = CtlDropListGetCount(list);
    // An unknown value leaves the list without a selection instead of picking a wrong row.
    // SelectedValue then returns the caller's fallback, so such a value survives an apply.
    unsigned index = CTL_DROPLIST_INDEX_NULL;
    for (unsigned k = 0; k < count; ++k)
        if (CtlDropListGetItemData(list, k) == value) {
            index = k;
            break;
        }
    CtlDropListSetSelection(list, index);
}

// The selected row's value, or fallback without a selection.
unsigned SelectedValue(unsigned frameId, unsigned child, unsigned fallback) {
    unsigned list = Child(frameId, child);
    unsigned index = list ? CtlDropListGetSelection(list) : CTL_DROPLIST_INDEX_NULL;
    return index == CTL_DROPLIST_INDEX_NULL ? fallback : CtlDropListGetItemData(list, index);
}

void SetBox(unsigned frameId, unsigned child, bool on) {
    if (unsigned box = Child(frameId, child))
        FrameSendMessage(box, CTL_BTN_MSG_SET_CHECKED, on ? 1 : 0, 0);
}

bool GetBox(unsigned frameId, unsigned child) {
    // Stays 0 when the box does not exist, so a missing box reads as unchecked.
    int checked = 0;
    if (unsigned box = Child(frameId, child))
        FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    return checked != 0;
}

int GetGammaSlider(unsigned frameId) {
    int32_t value = 0;
    if (unsigned slider = Child(frameId, Q_GAMMA))
        FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&value, 0);
    return value;
}

void QualityCreate(unsigned frameId) {
    if (unsigned header = CreateLabel(frameId, Q_HEADER, STR_QUALITY_HEADER, L"TxtHeader"))
        FrameSetTextStyle(header, HEADER_TEXT_STYLE);
    for (const QualityList& l : s_qualityLists) {
        if (unsigned label = CreateLabel(frameId, l.labelChild, l.labelId, l.labelName))
            FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, QUALITY_LABEL_COLOR, 0);
        unsigned list = FrameCreate(frameId, CTL_STYLE_TABSTOP, l.child, UiCtlDropListProc, nullptr, l.name);
        for (unsigned k = 0; list && k < l.count; ++k)
            CtlDropListAddItem(list, TextEncodeId(l.rows[k].stringId), l.rows[k].value);
    }
    // The frame-rate limit is the command line's when it gives one.
    if (ParamGetValue(PARAM_VALUE_FPS))
        FrameEnable(Child(frameId, Q_FPS), 0);
    if (unsigned label = CreateLabel(frameId, Q_GAMMA_LABEL, STR_GAMMA, L"TxtGamma"))
        FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, QUALITY_LABEL_COLOR, 0);
    // A thousand steps over the gamma range 0.5 to 3.5, the scale that the two conversion
    // functions assume.
    static const CtlSliderRange gammaRange = {0, 1000};
    FrameCreate(frameId, 0, Q_GAMMA, UiCtlSliderProc, (void*)&gammaRange, (L"SliderGamma"));
    for (const QualityBox& b : s_qualityBoxes)
        if (unsigned box = FrameCreate(frameId, CTL_BTN_STYLE_CHECK, b.child, UiCtlBtnProc, nullptr,
                                       b.name))
            CtlBtnSetCodedText(box, TextEncodeId(b.labelId));
    if (unsigned button = FrameCreate(frameId, 0, Q_AUTO_DETECT, UiCtlBtnProc, nullptr,
                                      (L"BtnAutoDetect")))
        CtlBtnSetCodedText(button, TextEncodeId(STR_AUTO_DETECT));
    // The back end's name, shown only for the one that has a name to show.
    if (GrDeviceGetInterface(nullptr) == GR_INTERFACE_DX9)
        if (unsigned text = FrameCreate(frameId, CTLTEXT_STYLE_VCENTER, Q_INTERFACE, CtlTextProc, nullptr,
                                        (L"TxtInterface")))
            FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT,
                             (uintptr_t)TextEncodeIdArgs(STR_INTERFACE, TEXT_PARAM_ID1, STR_INTERFACE_DX9, 0), 0);
}

// One column: the heading, a label beside each list and the gamma slider,
// the boxes, the back end's name and the button.
void QualityRows(ColumnLayout& layout) {
    unsigned rows[][2] = {{1, Q_TERRAIN}, {2, Q_REFLECT}, {3, Q_TEXTURE}, {4, Q_SHADOW},
                          {5, Q_SHADER},  {6, Q_FPS},     {Q_GAMMA_LABEL, Q_GAMMA}};
    // The column has to be final before the first Pair, so the labels get a loop of their own. The
    // gamma label takes part and keeps its slider in line with the lists.
    for (auto& row : rows)
        layout.Measure(row[0]);
    layout.Line(Q_HEADER);
    for (auto& row : rows)
        layout.Pair(row[0], row[1]);
    for (const QualityBox& b : s_qualityBoxes)
        layout.Line(b.child);
    layout.Line(Q_INTERFACE);
    layout.Line(Q_AUTO_DETECT);
}

void QualityLayout(unsigned frameId, const FrameClientChangedRecord* changed) {
    ColumnLayout layout(frameId, changed);
    QualityRows(layout);
}

void QualityRead(unsigned frameId) {
    int fps = PrefGetEnum(PREF_ENUM_FPS_LIMIT);
    // A stored limit outside the four rows is pulled to the nearest one: -1 selects 0 and 7
    // selects 3. The other lists show no selection for a value they do not hold.
    SelectValue(frameId, Q_FPS, fps < 0 ? 0 : fps > 3 ? 3 : (unsigned)fps);
    SelectValue(frameId, Q_SHADER, GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY));
    SelectValue(frameId, Q_SHADOW, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));
    SelectValue(frameId, Q_TERRAIN, MapGetPref(MAP_PREF_TEX_QUALITY));
    SelectValue(frameId, Q_REFLECT, MapGetPref(MAP_PREF_REFLECTIONS));
    // The texture list works on the metric GR_METRIC_QUALITY_LOW and the filtering box below on
    // GR_METRIC_QUALITY_HIGH, whatever the names suggest; QualityApply writes the same two.
    SelectValue(frameId, Q_TEXTURE, GrDeviceGetMetric(nullptr, GR_METRIC_QUALITY_LOW));
    SetBox(frameId, Q_FILTER, GrDeviceGetMetric(nullptr, GR_METRIC_QUALITY_HIGH) != 0);
    SetBox(frameId, Q_POST, PostProcIsEnabled());
    SetBox(frameId, Q_PLAYER_RES, PrefGetFlag(PREF_FLAG_PLAYER_RESOLUTION) != 0);
    // The full-screen gamma stands for both modes here, as QualityApply writes the same value to
    // each of them.
    if (unsigned slider = Child(frameId, Q_GAMMA))
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE,
                         (uintptr_t)(intptr_t)UiOptGammaToSlider(ModeMetric(GR_MODE_FULLSCREEN, GR_METRIC_GAMMA)), 0);
    SetBox(frameId, Q_VSYNC, GrDeviceGetMetric(nullptr, GR_METRIC_VSYNC) != 0);
    SetBox(frameId, Q_NO_LOD, PrefGetFlag(PREF_FLAG_NO_LOD) != 0);
}

// Takes the state from the controls and not from parameters, so callers set the controls and the
// change bits first. Each setting goes to the running engine as well as to the preferences.
void QualityApply(unsigned frameId) {
    PrefSetEnum(PREF_ENUM_FPS_LIMIT, (int)SelectedValue(frameId, Q_FPS, 0));
    UiSetFrameRateLimit(0);
    if (s_qualityChanged & CHANGED_SHADER) {
        unsigned shader = SelectedValue(frameId, Q_SHADER, GrDeviceGetMetric(nullptr, GR_METRIC_SHADER_QUALITY));
        SetBothModes(GR_METRIC_SHADER_QUALITY, shader);
        PrefSetEnum(PREF_ENUM_SHADER_QUALITY, (int)shader);
    }
    // Written without a change bit, which does no harm: an untouched list yields the value already
    // in use. If the value has no row, the fallback returns it, so a shadow value of 9 would be
    // written back as 9.
    unsigned shadow = SelectedValue(frameId, Q_SHADOW, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, shadow);
    PrefSetEnum(PREF_ENUM_SHADOW_QUALITY, (int)shadow);
    unsigned terrain = SelectedValue(frameId, Q_TERRAIN, MapGetPref(MAP_PREF_TEX_QUALITY));
    MapSetPref(MAP_PREF_TEX_QUALITY, terrain);
    PrefSetEnum(PREF_ENUM_TERRAIN_QUALITY, (int)terrain);
    unsigned reflections = SelectedValue(frameId, Q_REFLECT, MapGetPref(MAP_PREF_REFLECTIONS));
    MapSetPref(MAP_PREF_REFLECTIONS, reflections);
    PrefSetEnum(PREF_ENUM_REFLECTIONS, (int)reflections);
    bool noLod = GetBox(frameId, Q_NO_LOD);
    MapSetPref(MAP_PREF_FULL_DETAIL, noLod);
    PrefSetFlag(PREF_FLAG_NO_LOD, noLod);
    if (s_qualityChanged & CHANGED_TEXTURE) {
        unsigned lod = SelectedValue(frameId, Q_TEXTURE, GrDeviceGetMetric(nullptr, GR_METRIC_QUALITY_LOW));
        SetBothModes(GR_METRIC_QUALITY_LOW, lod);
        PrefSetValue(PREF_VALUE_TEXTURE_LOD, lod);
    }
    unsigned filter = GetBox(frameId, Q_FILTER);
    SetBothModes(GR_METRIC_QUALITY_HIGH, filter);
    PrefSetValue(PREF_VALUE_TEX_FILTER_MODE, filter);
    bool post = GetBox(frameId, Q_POST);
    if (post)
        PostProcInitialize();
    else
        PostProcShutdown();
    PrefSetFlag(PREF_FLAG_POST_PROCESS, post);
    // Runs after the terrain, reflection and full-detail values have been set, so that one call
    // covers all three. UiOptGraphicsSetPreset keeps the same order.
    MapApplyTerrainPrefs();
    if (s_qualityChanged & CHANGED_VSYNC) {
        bool vsync = GetBox(frameId, Q_VSYNC);
        SetBothModes(GR_METRIC_VSYNC, vsync);
        PrefSetFlag(PREF_FLAG_VERTICAL_SYNC, vsync);
    }
    // The bit protects the gamma from rounding. A gamma of 65536 shows as 166, which converts back
    // to 65404, and that would show as 165 next time. Without the test, each change of an
    // unrelated control could lower the gamma a little.
    if (s_qualityChanged & CHANGED_GAMMA) {
        unsigned gamma = UiOptGammaFromSlider(GetGammaSlider(frameId));
        SetBothModes(GR_METRIC_GAMMA, gamma);
        PrefSetValue(PREF_VALUE_FULLSCREEN_GAMMA, gamma);
    }
    PrefSetFlag(PREF_FLAG_PLAYER_RESOLUTION, GetBox(frameId, Q_PLAYER_RES));
    s_qualityChanged = 0;
    // Reaches the display page as a notification from its child UI_OPTGR_CHILD_ADVANCED, and its
    // overall quality slider follows the change.
    FrameNotify(frameId, CTL_DROPLIST_NOTIFY_SELECTED, 0, 0);
}

// Sets the controls to the detected defaults and then applies them as if the player had chosen
// them, so there is one path for writing settings.
void QualityAutoDetect(unsigned frameId) {
    PrefGraphicsDefaults d = {};
    PrefGetGraphicsDefaults(true, &d);
    SetBox(frameId, Q_FILTER, d.fullPostProcess != 0);
    SetBox(frameId, Q_POST, d.postProcess != 0);
    SelectValue(frameId, Q_REFLECT, d.reflections);
    SelectValue(frameId, Q_SHADOW, d.shadowQuality);
    SelectValue(frameId, Q_TERRAIN, d.terrainQuality);
    SelectValue(frameId, Q_TEXTURE, d.textureLod);
    SetBox(frameId, Q_VSYNC, true);
    SetBox(frameId, Q_PLAYER_RES, false);
    SetBox(frameId, Q_NO_LOD, false);
    if (unsigned slider = Child(frameId, Q_GAMMA))
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, GAMMA_AUTO_DETECT, 0);
    // Without the bits QualityApply would skip the texture, vertical sync and gamma values that
    // were just put into the controls.
    s_qualityChanged = CHANGED_ALL;
    QualityApply(frameId);
}

void QualityNotify(unsigned frameId, const FrameNotifyRecord* n) {
    if (!n)
        return;
    switch (n->childId) {
    case Q_TERRAIN:
    case Q_REFLECT:
    case Q_SHADOW:
    case Q_FPS:
    case Q_TEXTURE:
    case Q_SHADER:
        if (n->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
            return;
        // The bit must be set before QualityApply runs, which otherwise leaves the texture level
        // on the device as it is; the same goes for the shader, gamma and vertical sync bits.
        if (n->childId == Q_TEXTURE)
            s_qualityChanged |= CHANGED_TEXTURE;
        if (n->childId == Q_SHADER)
            s_qualityChanged |= CHANGED_SHADER;
        QualityApply(frameId);
        break;
    case Q_GAMMA:
        if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGED)
            return;
        s_qualityChanged |= CHANGED_GAMMA;
        QualityApply(frameId);
        break;
    case Q_FILTER:
    case Q_POST:
    case Q_VSYNC:
    case Q_PLAYER_RES:
    case Q_NO_LOD:
        // A box reports two different codes, one for each new state; both lead to the same apply,
        // which reads the state from the box.
        if (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED)
            return;
        if (n->childId == Q_VSYNC)
            s_qualityChanged |= CHANGED_VSYNC;
        QualityApply(frameId);
        break;
    case Q_AUTO_DETECT:
        if (n->notifyId == 6)
            QualityAutoDetect(frameId);
        break;
    default:
        break;
    }
}

}  // namespace

// Gamma is fixed point with 65536 as 1.0, and 0 counts as 1.0. The range 0.5 to 3.5 is spread over
// 0 to 1000: 32768 gives 0, 131072 gives 500 and 229376 gives 1000. The result is not limited, so
// a gamma below 32768 comes out negative.
int UiOptGammaToSlider(unsigned gamma) {
    double g = gamma ? gamma / 65536.0 : 1.0;
    return (int)floor((g - 0.5) / 3.0 * 1000.0);
}

// The inverse of UiOptGammaToSlider for positions within 0 to 1000; others are pulled to the
// nearest end. Position 500 gives (1.5 + 0.5) * 65536 = 131072. Both directions round down, so a
// round trip can lose a step.
unsigned UiOptGammaFromSlider(int value) {
    if (value < 0)
        value = 0;
    if (value > 1000)
        value = 1000;
    return (unsigned)floor((value / 1000.0 * 3.0 + 0.5) * 65536.0);
}

// Fills both vectors from scratch. The modes come through a function parameter, so the list can be
// built without a device; a null function yields the windowed entries alone.
void UiOptGraphicsBuildEntries(UiOptModeEnumFunc enumFunc, std::vector<UiOptModeEntry>* entries,
                               std::vector<uint32_t>* rates) {
    entries->clear();
    rates->clear();
    rates->reserve(RATE_CHUNK);
    for (unsigned style = 0; style < WINDOWED_ENTRIES; ++style) {
        // The start index is taken before the rate is added, so the entries point at rates 0, 1
        // and 2. Each has one default rate of its own, which lets FillRefresh treat them like
        // full-screen entries.
        entries->push_back({GR_MODE_WINDOWED, style, 0, 0, (uint32_t)rates->size(), 1});
        rates->push_back(0);
    }
    struct Group {
        unsigned width, height;
        std::vector<uint32_t> rates;
    };
    std::vector<Group> groups;
    unsigned width, height, bits, rate;
    // The index also counts the modes that are skipped below; the loop ends when the function
    // returns false.
    for (unsigned index = 0; enumFunc && enumFunc(index, &width, &height, &bits, &rate); ++index) {
        if (bits <= 23 || width <= 799 || height <= 599)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.width == width && g.height == height; });
        if (it == groups.end()) {
            // Each size starts with rate 0, the default. It is in the list before any reported
            // rate, so a reported 0 is dropped as a duplicate by the test below.
            groups.push_back({width, height, {0}});
            // Adding a group can move the vector's storage, which makes the old iterator unusable,
            // so it is taken again.
            it = groups.end() - 1;
        }
        if (std::find(it->rates.begin(), it->rates.end(), rate) == it->rates.end())
            it->rates.push_back(rate);
    }
    for (Group& g : groups) {
        // Rate 0 sorts to the front, where the default row has to be. Reports of 144, 60 and 60
        // for one size become {0, 60, 144}; if that is the first group, its entry starts at index
        // 3 with a count of 3.
        std::sort(g.rates.begin(), g.rates.end());
        entries->push_back({GR_MODE_FULLSCREEN, 0, g.width, g.height, (uint32_t)rates->size(),
                            (uint32_t)g.rates.size()});
        rates->insert(rates->end(), g.rates.begin(), g.rates.end());
    }
    // Only the entries are reordered. Each carries its start index with it, so the rates may stay
    // in the order of the groups. The windowed entries are left out of the sort to keep their
    // fixed places.
    std::sort(entries->begin() + WINDOWED_ENTRIES, entries->end(), [](const UiOptModeEntry& a, const UiOptModeEntry& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
}

// Sets a whole group of settings for one slider position. The frame-rate limit, vertical sync,
// gamma and the no-LOD option are no part of a preset and keep their values.
void UiOptGraphicsSetPreset(int quality) {
    struct Preset {
        unsigned terrain, reflections, shader, filter, shadows, lod;
        bool post, playerRes;
    };
    // The columns follow the struct above. The texture level runs the other way from the rest: 1
    // in the lowest preset and 0 in the higher ones.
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
    // The settings were changed behind the quality page's back, so it is told to read them again.
    // Inside this block the name quality means that page's frame and hides the parameter.
    if (s_pageFrame)
        if (unsigned quality = Child(s_pageFrame, UI_OPTGR_CHILD_ADVANCED))
            FrameSendMessage(quality, UI_OPTGR_MSG_QUALITY_REREAD, 0, 0);
}

// Compares the selected rows with the device and writes the differences. Size and rate are set
// before the mode switch, so the device enters full screen with the chosen values; multisampling
// follows, and the validation comes last to judge the sum of the changes.
unsigned UiOptGraphicsApply(unsigned pageFrameId) {
    // Anything but the live display page is refused, as there would be no entries to turn the
    // selected row into a mode.
    if (!s_page || pageFrameId != s_pageFrame) {
        LogMsg(LOG_SEVERITY_WARNING, "UiOptGraphicsApply: frame %u is no display page", pageFrameId);
        return UI_OPTGR_APPLY_FAILED;
    }
    const OptGrPage& page = *s_page;
    unsigned resIndex = CtlDropListGetSelection(Child(pageFrameId, UI_OPTGR_CHILD_RESOLUTION));
    if (resIndex == CTL_DROPLIST_INDEX_NULL || resIndex >= page.entries.size()) {
        AssertFail("resIndex != CTL_DROPLIST_INDEX_NULL", __FILE__, __LINE__);
        return UI_OPTGR_APPLY_FAILED;
    }
    const UiOptModeEntry& entry = page.entries[resIndex];
    unsigned bits = 0;
    if (entry.mode == GR_MODE_WINDOWED) {
        // The row is the style, as the windowed entries come first in style order. A change of
        // style needs no confirmation, so this branch adds no bits.
        unsigned style = resIndex < WINDOWED_ENTRIES ? resIndex : 0;
        if (style != ModeMetric(GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL)) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL, style);
            PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, style);
        }
    } else {
        // The stored full-screen values are compared even while the device is windowed. If they
        // already match the choice, nothing is written here and the confirmation comes from the
        // mode switch below.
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
        // The rate row counts within the entry's own run, so the run's start is added. For a run
        // starting at 3 with rates {0, 60, 144}, row 2 is element 5, which is 144.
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
        // Leaving full screen for a window is accepted without asking; only the way into full
        // screen is confirmed.
        if (entry.mode == GR_MODE_FULLSCREEN)
            bits |= UI_OPTGR_APPLY_CONFIRM;
    }
    unsigned msList = Child(pageFrameId, UI_OPTGR_CHILD_MULTISAMPLE);
    unsigned msIndex = CtlDropListGetSelection(msList);
    if (msIndex == CTL_DROPLIST_INDEX_NULL) {
        AssertFail("multiSampleIndex != CTL_DROPLIST_INDEX_NULL", __FILE__, __LINE__);
        return bits | UI_OPTGR_APPLY_FAILED;
    }
    // The value comes from the item data, since unsupported rows are missing and the row number
    // may be smaller than the value.
    unsigned ms = CtlDropListGetItemData(msList, msIndex);
    if (ms != ModeMetric(entry.mode, GR_METRIC_ANTIALIAS)) {
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS, ms);
        // While the full-screen device refuses multisampling, its setting is left alone and only
        // the windowed one changes. ReadMultiSample tests the same metric to disable the list.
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
        // The page's state exists once. A second frame is created without controls, and because
        // its id differs from s_pageFrame the handlers below pass it by.
        if (s_page) {
            LogMsg(LOG_SEVERITY_WARNING, "UiOptGraphicsProc: a display page exists already");
            break;
        }
        // The state must exist before CreateControls, which fills it and reads it back through
        // ReadControls and Remember.
        s_page = new OptGrPage;
        s_pageFrame = hdr->frameId;
        for (unsigned msg : {FRAME_MSG_LANGUAGE, FRAME_MSG_IME_STATE, FRAME_MSG_BUFFER_SIZE})
            FrameRegisterMessage(hdr->frameId, msg);
        CreateControls(hdr->frameId);
        FrameCreate(hdr->frameId, 0, UI_OPTGR_CHILD_ADVANCED, UiOptQualityProc, nullptr, L"Advanced");
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        // The page's size changed: read the device again and, unless a
        // change waits for confirmation, keep what it shows.
        if (s_pageFrame == hdr->frameId) {
            ReadControls(hdr->frameId);
            // While the box is open the device already runs the unconfirmed mode. Remembering it
            // now would make a revert return to the very mode the player rejects.
            if (!Child(hdr->frameId, UI_OPTGR_CHILD_TIMEOUT))
                Remember(hdr->frameId);
            OptGrLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        }
        break;
    case FRAME_MSG_TIMER:
    case FRAME_MSG_LANGUAGE:
        // No size comes with these messages, so the null record makes the layout read it from the
        // frame. The label column is measured anew, which a change of language needs because the
        // texts change width.
        if (s_pageFrame == hdr->frameId)
            OptGrLayout(hdr->frameId, nullptr);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (s_pageFrame == hdr->frameId && param1) {
            AnswerSizeQuery(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1), Rows);
            // The query is answered in full, so the default handling is skipped.
            return 1;
        }
        break;
    case FRAME_MSG_IME_STATE:
        // Despite its type name, the record is used here for the device's state. One state matters
        // to this page, the one in which the multisample list has to be disabled.
        if (const FrameImeChangeRecord* change = reinterpret_cast<const FrameImeChangeRecord*>(param1))
            if (change->newState == DEVICE_STATE_NO_MULTISAMPLE && s_pageFrame == hdr->frameId)
                ReadMultiSample(hdr->frameId);
        return 0;
    case FRAME_MSG_BUFFER_SIZE:
        // The new screen may be too small for a scale choice or large enough again, so the list is
        // enabled or disabled afresh.
        if (s_pageFrame == hdr->frameId)
            ReadScale(hdr->frameId, true);
        return 0;
    case FRAME_MSG_DESTROY:
        // Only the owning frame frees the state. The end of a second frame that was turned away at
        // creation leaves the first page working.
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
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_LANGUAGE);
        QualityCreate(hdr->frameId);
        // Runs after the creation because it selects rows in lists that must already be filled.
        QualityRead(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        QualityLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_LANGUAGE:
        QualityLayout(hdr->frameId, nullptr);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (param1) {
            AnswerSizeQuery(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1), QualityRows);
            return 1;
        }
        break;
    case UI_OPTGR_MSG_QUALITY_REREAD:
        // Shows the current values without applying anything, which is what UiOptGraphicsSetPreset
        // needs after it has changed the settings itself.
        QualityRead(hdr->frameId);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        QualityNotify(hdr->frameId, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
