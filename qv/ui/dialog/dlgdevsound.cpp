// Developer dialogs.
//
// "DlgDevSound" sets the 3-D sound settings (roll-off, minimum and maximum
// distance in percent of the default distance, the default distance in
// feet) and the volume of each sound group with sliders.  The settings are
// module statics, so they outlive the dialog; a moved slider stores its
// value, updates its text and applies the settings at once.  Only one such
// dialog exists at a time.  Its rows (label, slider, value text) are
// 24 units high in a 404-unit wide frame.
//
// "DevText" lists the interface's text styles in a scrolling view: for
// each style a sample line drawn in it and its description, then a line
// per named mark-up colour drawn in that colour.
#include "qv/ui/dialog/dlgdevsound.h"

#include <stdarg.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "qv/const/consttxtstyle.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// Coded string with one text parameter; Plain puts literal text through it.
enum : unsigned { STR_PLAIN = 8 };

// Wraps ordinary text as a coded string, for the calls here that take coded text, such as
// FrameSetTitle and the mark-up samples. The trailing 0 ends the variable argument list, so it
// must stay last.
const wchar_t* Plain(const wchar_t* text) {
    return TextEncodeIdArgs(STR_PLAIN, TEXT_PARAM_STR1, text, 0);
}

// ---- sound dialog ----

struct SoundGroup {
    // Label of the group's row in the dialog.
    const wchar_t* name;
    // Number passed to SoundGetGroupVolume and SoundSetGroupVolume.
    unsigned id;
    int value;              // -4000..0
};

// The index of an entry fixes its child ids and its row, so the table must keep
// UI_DEV_SOUND_GROUPS entries. The zero volumes are placeholders: SoundCreate overwrites each with
// the sound engine's current volume before it is shown.
SoundGroup s_groups[UI_DEV_SOUND_GROUPS] = {
    {L"default", 0, 0}, {L"fires", 1, 0},   {L"watfall", 2, 0}, {L"shrine", 3, 0},  {L"skillb", 4, 0},
    {L"skills", 5, 0},  {L"skillw", 6, 0},  {L"axehit", 7, 0},  {L"hamhit", 8, 0},  {L"swohit", 9, 0},
    {L"arrhit", 10, 0}, {L"maghit", 11, 0}, {L"woosh", 12, 0},  {L"plyvoc", 13, 0}, {L"monvoc", 14, 0},
    {L"ambloop", 15, 0}, {L"ambone", 16, 0}, {L"feet", 17, 0},  {L"chamhit", 18, 0}, {L"caxehit", 19, 0},
    {L"cmaghit", 20, 0}, {L"carrhit", 21, 0}, {L"speech", 22, 0},
};

// The four settings: roll-off x 100, minimum and maximum distance in
// percent, default distance in feet.
struct Setting {
    const wchar_t* label;
    // The slider is created with the address of this member, and SoundChanged clamps to the same
    // limits.
    CtlSliderRange range;
    unsigned value;
};

// The order matters: ShowSetting, ShowDistances and ApplySettings pick the settings by index, and
// setting k owns the children 3k to 3k + 2.
Setting s_settings[4] = {
    {L"FallOff", {0, 1000}, 100},
    {L"MinDist", {0, 100}, 30},
    {L"MaxDist", {1, 10000}, 1200},
    {L"DefDist", {1, 500}, 90},
};

// Count of sound dialog frames between their create and destroy messages; a create message that
// finds it above zero is refused.
unsigned s_instance;

const int GROUP_MIN = -4000, GROUP_MAX = 0;
// Rows above the sound groups. Both SoundLayout and the size query use these counts, so the
// requested height stays in step with the rows placed.
const unsigned SETTING_ROWS = 4, TEXT_ROWS = 2;

// Does nothing when the child doesn't exist, so a row's text must be created before its first
// update.
void SetText(unsigned parent, unsigned childId, const wchar_t* text) {
    if (unsigned child = FrameGetChild(parent, childId))
        FrameSendMessage(child, CTLTEXT_MSG_SET_TEXT, (uintptr_t)text, 0);
}

// Writes setting k into the third child of its row, 3k + 2. The stored integer is formatted per
// setting: a roll-off of 100 reads "1.00", a minimum distance of 30 reads "30%" and a default
// distance of 90 reads "90'".
void ShowSetting(unsigned frameId, unsigned k) {
    wchar_t text[32];
    unsigned v = s_settings[k].value;
    switch (k) {
    case 0: StrPrintf(text, 32, L"%.2f", v / 100.0); break;
    case 1:
    case 2: StrPrintf(text, 32, L"%u%%", v); break;
    default: StrPrintf(text, 32, L"%u'", v); break;
    }
    SetText(frameId, 3 * k + 2, text);
}

// Shows the two percentages as distances in feet. With the initial values, 90 * 30 / 100 gives
// "27.00'" and 90 * 1200 / 100 gives "1080.00'". Both depend on the default distance, so both are
// rewritten after a change to any setting.
void ShowDistances(unsigned frameId) {
    wchar_t text[64];
    double def = s_settings[3].value;
    StrPrintf(text, 64, L"DefMinDist: %.2f'", def * s_settings[1].value / 100.0);
    SetText(frameId, UI_DEV_SOUND_CHILD_DEF_MIN_TEXT, text);
    StrPrintf(text, 64, L"DefMaxDist: %.2f'", def * s_settings[2].value / 100.0);
    SetText(frameId, UI_DEV_SOUND_CHILD_DEF_MAX_TEXT, text);
}

// The value text is the third child of the group's row: for group 2 that is 14 + 6 + 2 = 22.
void ShowGroup(unsigned frameId, unsigned k) {
    wchar_t text[16];
    StrPrintf(text, 16, L"%d", s_groups[k].value);
    SetText(frameId, UI_DEV_SOUND_CHILD_GROUPS + 3 * k + 2, text);
}

// Passes all four settings together, since the call takes them as one set. The first three are
// stored times 100 and are divided back; the default distance goes in as feet times 12. The
// initial values become 1.0, 0.3, 12.0 and 1080.
void ApplySettings() {
    SoundSet3dSettings(s_settings[0].value / 100.0f, s_settings[1].value / 100.0f, s_settings[2].value / 100.0f,
                       s_settings[3].value * 12.0f);
}

// Creates the label, slider and value text under three consecutive ids starting at firstChild.
// SoundChanged finds sliders by this pattern, so the order can't change alone. The value text
// starts without content; the caller fills it with ShowSetting or ShowGroup afterwards.
void CreateRow(unsigned frameId, unsigned firstChild, const wchar_t* label, const CtlSliderRange* range,
               int value) {
    if (unsigned text = FrameCreate(frameId, CTLTEXT_STYLE_VCENTER, firstChild, CtlTextProc, nullptr, nullptr))
        FrameSendMessage(text, CTLTEXT_MSG_SET_TEXT, (uintptr_t)label, 0);
    // The range goes in as the creation parameter, so the slider has its limits before the value
    // is set. The cast through intptr_t keeps the sign of negative group volumes.
    if (unsigned slider = FrameCreate(frameId, 0, firstChild + 1, UiCtlSliderProc, (void*)range, nullptr))
        FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, (uintptr_t)(intptr_t)value, 0);
    FrameCreate(frameId, CTLTEXT_STYLE_VCENTER, firstChild + 2, CtlTextProc, nullptr, nullptr);
}

// Builds the rows from two sources: the settings come from the statics, which keep the last values
// chosen, while the group volumes are read afresh from the sound engine.
void SoundCreate(unsigned frameId) {
    FrameSetTitle(frameId, Plain(L"DlgDevSound"));
    for (unsigned k = 0; k < SETTING_ROWS; ++k) {
        CreateRow(frameId, 3 * k, s_settings[k].label, &s_settings[k].range, (int)s_settings[k].value);
        ShowSetting(frameId, k);
    }
    // Both texts have to exist before ShowDistances runs, because SetText skips missing children.
    FrameCreate(frameId, CTLTEXT_STYLE_VCENTER, UI_DEV_SOUND_CHILD_DEF_MIN_TEXT, CtlTextProc, nullptr, nullptr);
    FrameCreate(frameId, CTLTEXT_STYLE_VCENTER, UI_DEV_SOUND_CHILD_DEF_MAX_TEXT, CtlTextProc, nullptr, nullptr);
    ShowDistances(frameId);
    // Static, so the address handed to the sliders stays valid after this function returns.
    static const CtlSliderRange groupRange = {GROUP_MIN, GROUP_MAX};
    for (unsigned k = 0; k < UI_DEV_SOUND_GROUPS; ++k) {
        int v = SoundGetGroupVolume(s_groups[k].id);
        // Clamped so that the stored value, the slider and the text agree even if the engine
        // reports a volume outside the slider's range.
        s_groups[k].value = v < GROUP_MIN ? GROUP_MIN : v > GROUP_MAX ? GROUP_MAX : v;
        CreateRow(frameId, UI_DEV_SOUND_CHILD_GROUPS + 3 * k, s_groups[k].name, &groupRange, s_groups[k].value);
        ShowGroup(frameId, k);
    }
}

// Rows from the top: the four settings, the two distance texts, the groups.
void SoundLayout(unsigned frameId, const FrameClientChangedRecord* rec) {
    if (!rec)
        return;
    const float row = (float)UI_DEV_SOUND_ROW_HEIGHT, w = rec->clientWidth;
    // The label and value columns have fixed widths and the slider takes the rest: 404 - 96 - 84 =
    // 224 at the standard width. A narrower frame gives the slider width 0 instead of a negative
    // one.
    const float labelW = 96.0f, textW = 84.0f, sliderW = w - labelW - textW > 0 ? w - labelW - textW : 0;
    // Takes positions measured from the top and turns them into the bottom-left origin that the
    // placement flags ask for. In a client area 696 high, the first row lands at y = 696 - 0 - 24
    // = 672 and the last, with top 672, at y = 0.
    auto place = [&](unsigned childId, float x, float top, float width) {
        if (unsigned child = FrameGetChild(frameId, childId)) {
            FramePointF at = {x, rec->clientHeight - top - row};
            FrameSizeF size = {width, row};
            FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
    };
    auto placeRow = [&](unsigned firstChild, unsigned index) {
        float top = index * row;
        place(firstChild, 0, top, labelW);
        place(firstChild + 1, labelW, top, sliderW);
        place(firstChild + 2, labelW + sliderW, top, textW);
    };
    for (unsigned k = 0; k < SETTING_ROWS; ++k)
        placeRow(3 * k, k);
    place(UI_DEV_SOUND_CHILD_DEF_MIN_TEXT, 0, SETTING_ROWS * row, w);
    place(UI_DEV_SOUND_CHILD_DEF_MAX_TEXT, 0, (SETTING_ROWS + 1) * row, w);
    // Group rows start below the four settings and two distance texts, so group 0 is at row index
    // 6.
    for (unsigned k = 0; k < UI_DEV_SOUND_GROUPS; ++k)
        placeRow(UI_DEV_SOUND_CHILD_GROUPS + 3 * k, SETTING_ROWS + TEXT_ROWS + k);
}

// Maps a slider's child id back to its setting or group. Ids below 12 are setting rows and ids
// from 14 are group rows; in both, the slider is the one with remainder 1. Id 10 gives setting 10
// / 3 = 3, and id 21 gives group (21 - 14) / 3 = 2.
void SoundChanged(unsigned frameId, unsigned childId, int value) {
    if (childId < UI_DEV_SOUND_CHILD_DEF_MIN_TEXT) {
        if (childId % 3 != 1)
            return;
        unsigned k = childId / 3;
        const CtlSliderRange& r = s_settings[k].range;
        // The clamp is done on the signed value before the cast. No range starts below 0, so a
        // negative input becomes the minimum rather than a huge unsigned number.
        s_settings[k].value = (unsigned)(value < r.min ? r.min : value > r.max ? r.max : value);
        ShowSetting(frameId, k);
        // Runs for each setting, though the roll-off doesn't enter the two distances; the other
        // three do.
        ShowDistances(frameId);
        ApplySettings();
        return;
    }
    // The first test also keeps the subtraction from wrapping around for the two distance texts,
    // ids 12 and 13.
    if (childId < UI_DEV_SOUND_CHILD_GROUPS || (childId - UI_DEV_SOUND_CHILD_GROUPS) % 3 != 1)
        return;
    unsigned k = (childId - UI_DEV_SOUND_CHILD_GROUPS) / 3;
    if (k >= UI_DEV_SOUND_GROUPS)
        return;
    s_groups[k].value = value < GROUP_MIN ? GROUP_MIN : value > GROUP_MAX ? GROUP_MAX : value;
    ShowGroup(frameId, k);
    // Unlike the settings, a group is applied alone; the other groups' volumes aren't sent again.
    SoundSetGroupVolume(s_groups[k].id, s_groups[k].value);
}

// ---- text dialog ----

const wchar_t* const s_styleNames[12] = {
    L"BODY",   L"BODY_EMPHASIS", L"BODY_DEEMPHASIS", L"CONTROL",    L"CONTROL_DISABLED", L"CONTROL_HIGHLIGHT",
    L"TITLEBAR", L"HEADER_1",    L"HEADER_2",        L"BANNER_SUB", L"BANNER",           L"CINECAPTION",
};
// Indexed by the record's font number, whose order differs from that of the style names: 2 is
// TITLEBAR here but BODY_DEEMPHASIS there.
const wchar_t* const s_fontNames[8] = {
    L"BODY", L"BODY_EMPHASIS", L"TITLEBAR", L"HEADER_1", L"HEADER_2", L"CINECAPTION", L"BANNER_SUB", L"BANNER",
};
struct EffectName {
    unsigned bit;
    const wchar_t* name;
};
// Effects are listed in table order. Each entry holds a single bit, which UiDevTextDescribe
// removes once it is named.
const EffectName s_effects[] = {
    {0x1, L"Bold"},          {0x2, L"Hotkey"},         {0x4, L"Inverse"},
    {0x8, L"Outline"},       {0x10, L"Shadow"},        {0x20, L"Shadow Inverse"},
    {0x40, L"Shadow Soft"},  {0x80, L"Strikeout"},     {0x100, L"Underline"},
};
// Each name serves both as the colour in the mark-up tag and as the visible text of its line.
const wchar_t* const s_colorSamples[UI_DEV_TEXT_COLOR_SAMPLES] = {
    L"@CinName",     L"@ItemCommon", L"@ItemEnhance", L"@ItemUncommon", L"@ItemRare",
    L"@ItemUnique",  L"@ItemDull",   L"@ItemBasic",   L"@ItemBonus",    L"@ItemAssign",
    L"@ItemCustom",  L"@ItemRestrict", L"@Label",     L"@Quest",        L"@Warning",
};

const unsigned STR_SAMPLE = 41;
const uint32_t DESCRIPTION_COLOR = 0xFFC7F0FE;
const unsigned VIEW_STYLES = 131968;
const unsigned DIALOG_STYLE = 89;
const unsigned SAMPLE_TEXT_STYLE = 9;

// Adds formatted text at the end of a buffer that must already hold a terminated string. It writes
// nothing when there is no room for one more character and the terminator; otherwise it passes on
// the room left, chars - used, as the limit.
void Append(wchar_t* text, unsigned chars, const wchar_t* format, ...) {
    unsigned used = StrLen(text);
    if (used + 1 >= chars)
        return;
    va_list args;
    va_start(args, format);
    StrVPrintf(text + used, chars - used, format, args);
    va_end(args);
}

// Adds an item to a frame list, which writes the new item's frame id through the second parameter.
// The result stays 0 if nothing is written, so callers test it before sending messages to the
// item.
unsigned AddItem(unsigned list, unsigned code, FRAMEPROC proc, unsigned styles = 0) {
    CtlFrameListAdd add = {styles, code, proc, nullptr};
    unsigned item = 0;
    FrameSendMessage(list, CTL_FRAMELIST_MSG_ADD, (uintptr_t)&add, (uintptr_t)&item);
    return item;
}

void TextCreate(unsigned frameId) {
    CtlViewCreate page = {0, CtlFrameListProc, nullptr};
    unsigned view = FrameCreate(frameId, VIEW_STYLES, 0, UiCtlViewProc, &page, nullptr);
    unsigned list = 0;
    // The list is created by the view as its page, so its frame id has to be asked for; without a
    // view or page the dialog stays empty but still gets its class and title.
    if (view)
        FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
    if (list) {
        unsigned code = 1;
        for (unsigned style = 0; style < UI_DEV_TEXT_STYLES; ++style) {
            if (unsigned sample = AddItem(list, code++, CtlTextProc)) {
                FrameSendMessage(sample, CTLTEXT_MSG_SET_STYLE, style, 0);
                FrameSendMessage(sample, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(STR_SAMPLE), 0);
            }
            if (unsigned desc = AddItem(list, code++, CtlTextProc)) {
                wchar_t text[512];
                UiDevTextDescribe(style, *ConstTextStyleGet(style), FrameTextStyleGetHeight((int)style), text, 512);
                FrameSendMessage(desc, CTLTEXT_MSG_SET_COLOR, DESCRIPTION_COLOR, 0);
                FrameSendMessage(desc, CTLTEXT_MSG_SET_TEXT, (uintptr_t)text, 0);
            }
        }
        for (const wchar_t* name : s_colorSamples) {
            if (unsigned sample = AddItem(list, code++, CtlTextMlProc)) {
                wchar_t text[128];
                // Gives, for example, "<c=@ItemRare>@ItemRare</c>": the line names the colour it
                // is drawn in.
                StrPrintf(text, 128, L"<c=%s>%s</c>", name, name);
                FrameSendMessage(sample, CTL_TEXTML_MSG_TEXT_STYLE, SAMPLE_TEXT_STYLE, 0);
                FrameSendMessage(sample, CTL_TEXTML_MSG_SET_CODED_TEXT, (uintptr_t)Plain(text), 0);
            }
        }
    }
    FramePushClass(frameId, UiCtlDlgProc, DIALOG_STYLE);
    FrameSetTitle(frameId, Plain(L"DlgDevText"));
}

}  // namespace

// Builds the description piece by piece with Append, which drops what no longer fits, so a short
// buffer ends the text early. A null or zero-length buffer is left alone.
void UiDevTextDescribe(unsigned style, const ConstTextStyleRecord& record, float height, wchar_t* text,
                       unsigned chars) {
    if (!text || !chars)
        return;
    text[0] = 0;
    // Names exist for styles 0 to 11. The dialog lists 15 styles, so 12 to 14 show "?" beside
    // their number.
    const wchar_t* styleName = style < 12 ? s_styleNames[style] : L"?";
    const wchar_t* fontName = record.font < 8 ? s_fontNames[record.font] : L"?";
    Append(text, chars, L"    * Style: %s (%d)\n    * Font: %s (%d)\n", styleName, (int)style, fontName,
           (int)record.font);
    unsigned effects = record.flags;
    if (effects)
        Append(text, chars, L"    * Effects: 0x%x (", effects);
    else
        Append(text, chars, L"    * Effects: 0");
    // Holds the bits not yet named. It decides the punctuation in the loop: a name is followed by
    // a comma while bits remain and by the closing bracket after the last. Flags 0x3 give "0x3
    // (Bold, Hotkey)".
    unsigned left = effects;
    for (const EffectName& e : s_effects) {
        if (!(left & e.bit))
            continue;
        left &= ~e.bit;
        Append(text, chars, left ? L"%s, " : L"%s)", e.name);
    }
    // Bits without a name remain here, and the bracket is still open because of them. Flags 0x201
    // give "0x201 (Bold, ?)". With no flags at all, no bracket was opened and nothing is added.
    if (left)
        Append(text, chars, L"?)");
    Append(text, chars, L"\n");
    // Two hex digits a channel: 0x0A0B0C and 0xAB0C00 must not read alike.
    unsigned r = record.red & 0xFF, g = record.green & 0xFF, b = record.blue & 0xFF;
    Append(text, chars, L"    * Color (RGB): 0x%02X%02X%02X (%u, %u, %u)\n", r, g, b, r, g, b);
    Append(text, chars, L"    * Height: %.1f\n\n", (double)height);
}

int UiDevSoundProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The count rises even for a refused frame, so that frame's own destroy message takes its
        // share back and the first dialog's count stays right.
        if (s_instance++) {
            AssertFail("!s_instance++", __FILE__, __LINE__);
            break;
        }
        SoundCreate(hdr->frameId);
        break;
    case FRAME_MSG_DESTROY:
        if (!s_instance) {
            AssertFail("!--s_instance", __FILE__, __LINE__);
            break;
        }
        --s_instance;
        break;
    // Asks for the fixed width and one row height for each setting, distance text and group: 24 *
    // (4 + 2 + 23) = 696. It returns 1 without passing the query to FrameDefProc.
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                q->result->w = (float)UI_DEV_SOUND_WIDTH;
                q->result->h = (float)(UI_DEV_SOUND_ROW_HEIGHT * (SETTING_ROWS + TEXT_ROWS + UI_DEV_SOUND_GROUPS));
            }
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        SoundLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The class test keeps out other children that might send a notification with the same
        // number. The value is cast through intptr_t so that negative volumes arrive intact.
        if (n && n->notifyId == CTL_SLIDER_NOTIFY_CHANGED && FrameHasClass(n->frameId, CtlSliderProc))
            SoundChanged(hdr->frameId, n->childId, (int)(intptr_t)n->param1);
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiDevTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        TextCreate(hdr->frameId);
        break;
    // The dialog takes the size its list computes within the available space. If the list doesn't
    // exist or there is nowhere to write the result, the query falls through to FrameDefProc.
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            unsigned view = FrameGetChild(hdr->frameId, 0);
            unsigned list = 0;
            if (view)
                FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
            if (list && q->result) {
                FrameSizeF limits = {q->availWidth, q->availHeight};
                *q->result = FrameCalcDims(list, &limits);
                return 1;
            }
        }
        break;
    // The view fills the whole client area; scrolling and the items inside it are left to the view
    // and its list.
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            if (unsigned view = FrameGetChild(hdr->frameId, 0)) {
                FramePointF at = {0, 0};
                FrameSizeF size = {rec->clientWidth, rec->clientHeight};
                FrameSetPlacementEx(view, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
