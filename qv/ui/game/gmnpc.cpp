// The NPC interaction window, its dialogue content and its option lines.
//
// The window (GmNpcInteractProc) holds the speaker's name, a scrolling view
// whose page is the dialogue content and, made on demand, buttons for the
// options of type 12.  The content (GmNpcDialogueProc) holds the dialogue
// text, the option lines the server sends (0x100000A1) and the choice lines
// the text's own anchors make; it answers the server once.  An option line
// (GmNpcOptionProc) draws its background art, its icon and its text, and
// reports a click with its record.
//
// Answers: a gadget's dialogue (kind 0) is answered with game message 90, a
// character's (kind 1) with game message 66.  The character client sends
// neither without a controlled, living character; the content counts an
// answer only when it was sent, so that after a resurrection the options
// still work.  Value 128 closes the window without an answer.  A web-link
// option (type 28) first asks the player through UiOpenUrl; the answer goes
// out once the player declined or confirmed (0x1000017C / 0x1000017D).
// Link ids come from the server: one that names no known address opens
// nothing and is answered at once.
#include "qv/ui/game/gmnpc.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/char/charclimsg.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/gadget/cli/gadgetcli.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/game/gmhairstyle.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiroot.h"

namespace {

// NPC_OPTION_HOVERED and NPC_OPTION_PRESSED are bits of NpcOptionState::flags, while NPC_ANSWERED
// is a bit of NpcContentState::flags, so the shared value 1 doesn't clash. The widths and gaps are
// read by both the measuring and the placing functions, which have to agree.
enum : unsigned {
    NPC_NAME_STYLE = 0x300,
    NPC_NAME_TEXT_STYLE = 8,
    NPC_VIEW_STYLE = 0x20300,
    NPC_BUTTON_STYLE = 0x20300,
    NPC_BUTTON_MIN_WIDTH = 100,
    NPC_MIN_WIDTH = 272,
    NPC_MAX_VIEW_HEIGHT = 350,
    NPC_TEXT_STYLE = 0x4300,
    NPC_TEXT_COLOUR = 0xFFF0F0F0,
    NPC_OPTION_STYLE = 0x300,
    NPC_OPTION_WIDTH = 250,
    NPC_OPTION_GAP = 4,
    NPC_OPTION_ICON_GAP = 4,
    NPC_OPTION_MIN_HEIGHT = 16,
    NPC_OPTION_TEXT_STYLE = 3,
    NPC_OPTION_TEXT_STYLE_HOVER = 5,
    NPC_OPTION_LAYER = 0,
    NPC_OPTION_HOVERED = 0x1,
    NPC_OPTION_PRESSED = 0x2,
    NPC_OPTION_CHILD_ICON = 0,
    NPC_OPTION_CHILD_TEXT = 1,
    NPC_OPTION_MSG_KEY_CLICK = 15,      // frame message 15: second word 1 acts as a click
    NPC_SKILL_IMAGE_SIZE = 32,
    NPC_SKILL_TIP_OWNER = 10,
    NPC_SKILL_TIP_FLAGS = 3,
    NPC_TEXT_PASS = 8,                  // "%str1%"
    NPC_ANSWERED = 0x1,
};

// Icons by option type: {list + 1, image}; 0 = no icon.
const uint8_t s_optionIcons[GM_NPC_TYPES][2] = {
    {1, 20}, {1, 12}, {1, 14}, {1, 2},  {1, 16}, {1, 8},  {1, 10}, {1, 6},  {1, 22}, {1, 18},
    {1, 24}, {2, 0},  {0, 0},  {2, 10}, {2, 12}, {2, 2},  {1, 0},  {1, 2},  {2, 4},  {2, 20},
    {2, 18}, {2, 6},  {2, 8},  {1, 4},  {2, 10}, {2, 12}, {2, 14}, {0, 0},  {2, 16},
};

// Shared by the option lines: created when the option class is registered and closed when it is
// released, not owned by a single line.
HFrameImageList s_iconLargeImageList;
HFrameImageList s_iconSmallImageList;

// A coded text from the server, or null when it is empty or malformed
// (logged): such a text shows nothing rather than reaching the decoder.
const wchar_t* NpcValidText(const wchar_t* coded) {
    if (!coded || !coded[0])
        return nullptr;
    if (TextValidateCoded(coded))
        return coded;
    LogMsg(LOG_SEVERITY_WARNING, "GmNpc: a malformed text dropped");
    return nullptr;
}

// A missing child measures as zero, so layouts can add its size without a check. Callers pass
// 100000 for a direction they don't want to limit.
FrameSizeF NpcDims(unsigned frame, float width, float height) {
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, height};
    return FrameCalcDims(frame, &limits);
}

// A missing frame is skipped, so optional children such as the name label need no test at the
// call.
void NpcPlace(unsigned frame, float x, float y, float w, float h) {
    if (!frame)
        return;
    const FramePointF at = {x, y};
    const FrameSizeF size = {w, h};
    FrameSetPlacement(frame, &at, &size);
}

// ---- option line ----

struct NpcOptionState {
    unsigned frameId;
    // A copy of the numbers from the creation record. The record may live on the caller's stack,
    // as it does in ContentOnChoices, so no pointer to it is kept.
    GmNpcOption option;
    unsigned flags;
    unsigned list;      // 0 large, 1 small
    // The resting image, which is even throughout s_optionIcons. The hovered image is the next odd
    // one, so 14 becomes 15.
    unsigned image;
    bool hasIcon;
};

// Switches icon, text style and background together. An unchanged state returns at once, so moving
// the focus within a line causes no redraw.
void OptionSetHover(NpcOptionState* s, bool hovered) {
    if (hovered == ((s->flags & NPC_OPTION_HOVERED) != 0))
        return;
    s->flags = hovered ? s->flags | NPC_OPTION_HOVERED : s->flags & ~NPC_OPTION_HOVERED;
    if (unsigned icon = FrameGetChild(s->frameId, NPC_OPTION_CHILD_ICON)) {
        // A skill icon is a different control from the image list icons, so hover is an overlay
        // there and an image index elsewhere.
        if (s->option.type == GM_NPC_TYPE_SKILL)
            FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_OVERLAY_8, hovered, 0);
        else
            FrameSendMessage(icon, CTL_IMGLIST_MSG_SET_INDEX, s->image | (hovered ? 1u : 0u), 0);
    }
    if (unsigned text = FrameGetChild(s->frameId, NPC_OPTION_CHILD_TEXT))
        FrameSetTextStyle(text, hovered ? NPC_OPTION_TEXT_STYLE_HOVER : NPC_OPTION_TEXT_STYLE);
    // OptionDraw picks the background art from the hover flag, so the line has to be drawn again.
    FrameInvalidate(s->frameId);
}

void OptionCreate(const FrameMsgHdr* hdr, const CharDialogTextRecord* record) {
    // If the allocation fails the slot stays null, and GmNpcOptionProc then handles its messages
    // without a state.
    NpcOptionState* s = new (std::nothrow) NpcOptionState();
    if (!s)
        return;
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    s->frameId = id;
    if (record)
        s->option = {record->kind, record->value, record->value2};
    if (s->option.type == GM_NPC_TYPE_SKILL) {
        if (unsigned icon = FrameCreate(id, 0, NPC_OPTION_CHILD_ICON, SkillImageProc, nullptr, L"Icon")) {
            // For a skill option the record's third number, kept as extra, is the skill id; it
            // feeds both the icon and its tip.
            FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, s->option.extra, 0);
            TipSkillMsgCreate tip = {s->option.extra, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
            FrameSetTip(icon, 0, GmTipSkillProc, &tip, sizeof(tip));
            FrameSetTipPlacement(icon, NPC_SKILL_TIP_OWNER, NPC_SKILL_TIP_FLAGS, 0, 0);
        }
    } else if (GmNpcOptionIcon(s->option.type, &s->list, &s->image)) {
        s->hasIcon = true;
        CtlImageListImage image = {s->list ? s_iconSmallImageList : s_iconLargeImageList, (intptr_t)s->image};
        if (unsigned icon = FrameCreate(id, 0, NPC_OPTION_CHILD_ICON, CtlImageListProc, &image, L"Icon"))
            FrameSetMouseFlags(icon, 0, 0xFFFFFFFFu);
    }
    // A dropped text still gets a label, just an empty one, so the line keeps its layout and can
    // be clicked.
    const wchar_t* text = record ? NpcValidText(record->text) : nullptr;
    if (unsigned label = FrameCreate(id, 0, NPC_OPTION_CHILD_TEXT, CtlTextProc, (void*)text, L"Text")) {
        FrameSetTextStyle(label, NPC_OPTION_TEXT_STYLE);
        // Without mouse flags the label leaves the mouse to the line itself. The image list icon
        // is treated the same way, but the skill icon keeps its flags because it carries a tip.
        FrameSetMouseFlags(label, 0, 0xFFFFFFFFu);
    }
    // OptionSetHover is driven by this message, so without the registration the line wouldn't
    // follow the mouse.
    FrameRegisterMessage(id, FRAME_MSG_MOUSE_FOCUS);
}

void OptionChosen(NpcOptionState* s) {
    // The copy on the stack stays readable for the receiver even if handling the choice destroys
    // this line and its state. Callers don't touch the state after this call.
    const GmNpcOption option = s->option;
    FrameNotify(s->frameId, GM_NPC_OPTION_NOTIFY_CHOSEN, (uintptr_t)&option, 0);
}

FrameSizeF OptionIconSize(const NpcOptionState* s) {
    const unsigned icon = FrameGetChild(s->frameId, NPC_OPTION_CHILD_ICON);
    if (!icon)
        return FrameSizeF{0, 0};
    // The skill image gets a fixed square of 32, while image list icons are measured.
    if (s->option.type == GM_NPC_TYPE_SKILL)
        return FrameSizeF{NPC_SKILL_IMAGE_SIZE, NPC_SKILL_IMAGE_SIZE};
    return NpcDims(icon, 100000.0f, 100000.0f);
}

// Puts the icon at the left and gives the text the remaining width, both centred vertically. With
// a width of 200 and an icon 16 wide, the text starts at 20 and gets 180. Without an icon it
// starts at 0 and gets the full width.
void OptionLayout(NpcOptionState* s, float width, float height) {
    const FrameSizeF icon = OptionIconSize(s);
    float x = 0;
    if (unsigned frame = FrameGetChild(s->frameId, NPC_OPTION_CHILD_ICON)) {
        NpcPlace(frame, 0, (height - icon.h) / 2, icon.w, icon.h);
        x = icon.w + NPC_OPTION_ICON_GAP;
    }
    // Clamped at 0, since a line narrower than its icon would otherwise give the text a negative
    // width.
    const float rest = width > x ? width - x : 0;
    const unsigned text = FrameGetChild(s->frameId, NPC_OPTION_CHILD_TEXT);
    const FrameSizeF size = NpcDims(text, rest, 100000.0f);
    NpcPlace(text, x, (height - size.h) / 2, rest, size.h);
}

// Must leave the text the same width as OptionLayout does, or the text would wrap differently from
// what was measured.
FrameSizeF OptionSize(NpcOptionState* s, float width) {
    const unsigned text = FrameGetChild(s->frameId, NPC_OPTION_CHILD_TEXT);
    if (!FrameGetChild(s->frameId, NPC_OPTION_CHILD_ICON)) {
        const FrameSizeF size = NpcDims(text, width, 100000.0f);
        return FrameSizeF{size.w, size.h > NPC_OPTION_MIN_HEIGHT ? size.h : (float)NPC_OPTION_MIN_HEIGHT};
    }
    const FrameSizeF icon = OptionIconSize(s);
    const float left = icon.w + NPC_OPTION_ICON_GAP;
    const FrameSizeF size = NpcDims(text, width > left ? width - left : 0, 100000.0f);
    return FrameSizeF{left + size.w, icon.h > size.h ? icon.h : size.h};
}

void OptionDraw(NpcOptionState* s, const FrameContentRecord* record) {
    // Content is requested by layer mask; the background belongs to layer 0, so requests without
    // that bit add nothing.
    if (!(record->layerMask & (1u << NPC_OPTION_LAYER)))
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath((s->flags & NPC_OPTION_HOVERED) ? GM_NPC_ART_OPTION_HOVER : GM_NPC_ART_OPTION, path);
    const FrameRectF rect = {0, 0, record->width, record->height};
    FrameAddContentArt(s->frameId, &rect, path, Coord2u{32, 32}, 0, 0, NPC_OPTION_LAYER, nullptr);
}

// ---- dialogue content ----

struct NpcContentState {
    unsigned frameId;
    // The first server option, or 0. The frame may be gone by the time it is used, so it is
    // checked with FrameIsValid first.
    unsigned firstOption;
    unsigned flags;
    uint32_t kind;
    // The value held back while the player decides about a web link; 0 means that no answer is
    // pending.
    uint32_t linkAnswer;
};

// Sends the answer once; true when it went to the server.
void ContentAnswer(NpcContentState* s, uint32_t value) {
    // Option lines, window buttons and confirmed links all end here, so this one flag stops a
    // second answer whichever way it comes.
    if (s->flags & NPC_ANSWERED)
        return;
    // A kind other than GM_NPC_KIND_GADGET takes the character route, and so does a dialogue
    // created without a message, because ContentCreate gives it the character kind.
    const bool sent = s->kind == GM_NPC_KIND_GADGET ? CharCliSendMsg90(value) : CharCliSendIfAlive(value);
    if (sent)
        s->flags |= NPC_ANSWERED;
    else
        LogMsg(LOG_SEVERITY_NOTE, "GmNpc: answer %u not sent (no living character), the options stay", value);
}

// Makes one line for a server option or a text choice. Lines of one sort share a child id, so they
// are told apart by frame id and by the answer value in their user data. Returns 0 if the frame
// could not be made.
unsigned ContentAddLine(NpcContentState* s, unsigned childId, const CharDialogTextRecord* record, bool beforeFirst) {
    const unsigned line = FrameCreate(s->frameId, NPC_OPTION_STYLE, childId, GmNpcOptionProc, (void*)record,
                                      childId == GM_NPC_CONTENT_CHILD_OPTION ? L"Option" : L"Choice");
    if (!line)
        return 0;
    FrameSetUserData(line, record->value);
    // Choice lines ask to be ordered by the first server option. If there is none, or it has been
    // destroyed, they are ordered like the options themselves.
    if (beforeFirst && s->firstOption && FrameIsValid(s->firstOption))
        FrameSetSiblingOrder(line, 1, s->firstOption);
    else
        FrameSetSiblingOrder(line, 1, 0);
    // ContentLayout places lines in sibling order, so it has to run again after a line is added
    // and ordered.
    FrameRelayout(s->frameId);
    return line;
}

void ContentOnOption(NpcContentState* s, const CharDialogTextRecord* record) {
    if (!record)
        return;
    // A button belongs to the window, not to the scrolling content. The notification reaches
    // WindowNotify under the view's child id, with the record as its parameter, and
    // WindowAddButton makes the button there.
    if (record->kind == GM_NPC_TYPE_BUTTON) {
        FrameNotify(s->frameId, GM_NPC_NOTIFY_BUTTON, (uintptr_t)record, 0);
        return;
    }
    const unsigned line = ContentAddLine(s, GM_NPC_CONTENT_CHILD_OPTION, record, false);
    // The first option is remembered once and replaced only when its frame no longer exists, so
    // later options don't move the place where choices go.
    if (line && (!s->firstOption || !FrameIsValid(s->firstOption)))
        s->firstOption = line;
}

// Rebuilds the choice lines from the anchors the text control reports. The old ones go first, so
// repeated reports don't pile up duplicates, and a null list just removes them. Server options are
// left alone.
void ContentOnChoices(NpcContentState* s, const CtlTextMlAnchorList* list) {
    for (unsigned child = FrameGetRelation(s->frameId, FRAME_REL_CHILD_FIRST, 0); child;) {
        // The next sibling is fetched before the child can be destroyed, because afterwards the
        // child can no longer be used to find it.
        const unsigned next = FrameGetRelation(s->frameId, FRAME_REL_CHILD_NEXT, child);
        if (FrameGetChildId(child) == GM_NPC_CONTENT_CHILD_CHOICE)
            FrameDestroy(child);
        child = next;
    }
    if (!list || !list->entries)
        return;
    for (unsigned i = 0; i < list->count; ++i) {
        const CtlTextMlAnchorEntry& e = list->entries[i];
        // Picks a line type, and so an icon, from the answer value. Value 127 becomes type 26,
        // which s_optionIcons maps to image 14 of the small list; a value such as 5 becomes type
        // 11, image 0 of the small list.
        const uint32_t type = e.value == 127 ? 26 : e.value == 128 ? 15 : e.value == 130 ? 21 : 11;
        // The anchor's text is wrapped into a coded text, since OptionCreate validates and decodes
        // coded texts. A null anchor text becomes an empty string.
        CharDialogTextRecord record = {type, TextEncodeIdArgs(NPC_TEXT_PASS, TEXT_PARAM_STR1, e.text ? e.text : L"",
                                                              0),
                                       e.value, 0};
        ContentAddLine(s, GM_NPC_CONTENT_CHILD_CHOICE, &record, true);
    }
}

// A link id the address table knows; anything else from the server opens
// nothing.
bool ContentLinkKnown(uint32_t link) {
    // The range is checked before the table is asked. An id in range still counts as unknown if
    // its address can't be fetched or is empty.
    if (link == URL_ID_NONE || link >= URL_IDS)
        return false;
    char url[512];
    url[0] = 0;
    return UrlGet(link, sizeof(url), url) && url[0];
}

void ContentOnChosen(NpcContentState* s, const GmNpcOption* option) {
    if (!option)
        return;
    // Tested before anything else, so a closing option neither opens a link nor sends an answer.
    if (option->value == GM_NPC_VALUE_CLOSE) {
        FrameNotify(s->frameId, GM_NPC_NOTIFY_CLOSE, 0, 0);
        return;
    }
    // A link option with extra 0 names no link and is answered like any other option.
    if (option->type == GM_NPC_TYPE_LINK && option->extra) {
        if (ContentLinkKnown(option->extra)) {
            // Stored before UiOpenUrl, so the value is already in place if the player's decision
            // arrives during that call. GmNpcDialogueProc sends it on UI_MSG_URL_CONFIRMED or
            // UI_MSG_URL_OPENED.
            s->linkAnswer = option->value;
            UiOpenUrl(option->extra);
            return;
        }
        LogMsg(LOG_SEVERITY_WARNING, "GmNpc: web link %u unknown, answered without opening", option->extra);
    }
    ContentAnswer(s, option->value);
}

void ContentCreate(const FrameMsgHdr* hdr, const CharUiDialogEnd* msg) {
    NpcContentState* s = new (std::nothrow) NpcContentState();
    if (!s)
        return;
    *hdr->param = s;
    const unsigned id = hdr->frameId;
    s->frameId = id;
    // Decides which message ContentAnswer sends; without a creation message the dialogue counts as
    // a character's.
    s->kind = msg ? msg->one : GM_NPC_KIND_CHARACTER;
    if (unsigned text = FrameCreate(id, NPC_TEXT_STYLE, GM_NPC_CONTENT_CHILD_TEXT, CtlTextMlProc, nullptr, L"Text")) {
        FrameSendMessage(text, CTL_TEXTML_MSG_TEXT_COLOR, NPC_TEXT_COLOUR, 0);
        // A malformed text leaves the control empty, but the content still exists and can receive
        // options.
        if (const wchar_t* coded = msg ? NpcValidText(msg->text) : nullptr)
            CtlTextMlSetCodedText(text, coded);
    }
    // The server's option lines and the outcome of a web link arrive as these messages, so the
    // content registers for them on its own frame.
    FrameRegisterMessage(id, CHAR_UI_DIALOG_TEXT);
    FrameRegisterMessage(id, UI_MSG_URL_CONFIRMED);
    FrameRegisterMessage(id, UI_MSG_URL_OPENED);
}

// Places the text against the full height, then works towards 0: one font height of space, then
// the lines in sibling order with a gap of 4. At height 126 with a text of 60, a font height of 14
// and two lines of 24, the text is at 66 and the lines at 28 and 0.
void ContentLayout(unsigned id, float width, float height) {
    const float f = FrameGetFontHeight(id);
    const unsigned text = FrameGetChild(id, GM_NPC_CONTENT_CHILD_TEXT);
    const FrameSizeF t = NpcDims(text, width, 100000.0f);
    float top = height - t.h;
    NpcPlace(text, 0, top, width, t.h);
    top -= f;
    // Lines are at most 250 wide and centred, and shrink with a narrower content.
    const float lineWidth = width < NPC_OPTION_WIDTH ? width : (float)NPC_OPTION_WIDTH;
    for (unsigned child = FrameGetRelation(id, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(id, FRAME_REL_CHILD_NEXT, child)) {
        if (FrameGetChildId(child) == GM_NPC_CONTENT_CHILD_TEXT)
            continue;
        const FrameSizeF size = NpcDims(child, lineWidth, 100000.0f);
        top -= size.h;
        NpcPlace(child, (width - lineWidth) / 2, top, lineWidth, size.h);
        top -= NPC_OPTION_GAP;
    }
}

// The counterpart of ContentLayout; both must use the same widths and gaps, or lines would be cut
// off or leave empty space. The example there adds up as 60 + 14 + 24 + 4 + 24 = 126.
float ContentHeight(unsigned id, float width) {
    const float f = FrameGetFontHeight(id);
    float height = NpcDims(FrameGetChild(id, GM_NPC_CONTENT_CHILD_TEXT), width, 100000.0f).h + f;
    const float lineWidth = width < NPC_OPTION_WIDTH ? width : (float)NPC_OPTION_WIDTH;
    bool first = true;
    for (unsigned child = FrameGetRelation(id, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(id, FRAME_REL_CHILD_NEXT, child)) {
        if (FrameGetChildId(child) == GM_NPC_CONTENT_CHILD_TEXT)
            continue;
        // The gap is counted between lines, so the first line adds none.
        height += NpcDims(child, lineWidth, 100000.0f).h + (first ? 0.0f : (float)NPC_OPTION_GAP);
        first = false;
    }
    return height;
}

// ---- window ----

unsigned WindowContent(unsigned window) {
    // The content is the page of the scrolling view, not a direct child of the window. Returns 0
    // if there is no view.
    const unsigned view = FrameGetChild(window, GM_NPC_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

void WindowCreate(const FrameMsgHdr* hdr, const CharUiDialogEnd* msg) {
    const unsigned id = hdr->frameId;
    // A dialogue without text leaves the window with neither name nor view.
    if (!msg || !msg->text || !msg->text[0]) {
        AssertFail("interactMsg.codedText && interactMsg.codedText[0]", __FILE__, __LINE__);
        return;
    }
    const uint32_t speaker = msg->agent;
    // The speaker may be gone from view by now; the window then opens without a name, and
    // WindowLayout treats the label as having no size.
    if (AgentViewIsAgentValid(speaker)) {
        // Both names are coded texts; a gadget's only for a gadget agent.
        const wchar_t* coded = NpcValidText(
            msg->one == GM_NPC_KIND_GADGET ? (GadgetCliGetRecord(speaker) ? GadgetCliGetGadgetName(speaker) : nullptr)
                                           : CharCliGetAgentName(speaker));
        if (coded) {
            if (unsigned label = FrameCreate(id, NPC_NAME_STYLE, GM_NPC_CHILD_NAME, CtlTextProc, (void*)coded,
                                             L"Name"))
                FrameSetTextStyle(label, NPC_NAME_TEXT_STYLE);
        }
    }
    // The view creates the dialogue content as its page and hands it the same message, from which
    // ContentCreate takes the text and the kind.
    CtlViewCreate page = {0, GmNpcDialogueProc, (void*)msg};
    FrameCreate(id, NPC_VIEW_STYLE, GM_NPC_CHILD_VIEW, UiCtlViewProc, &page, L"View");
}

void WindowAddButton(unsigned window, const CharDialogTextRecord* record) {
    const unsigned button = FrameCreate(window, NPC_BUTTON_STYLE, GM_NPC_CHILD_BUTTON, UiCtlBtnProc, nullptr,
                                        L"Button");
    if (!button)
        return;
    if (const wchar_t* coded = NpcValidText(record->text))
        CtlBtnSetCodedText(button, coded);
    // The answer value travels with the button: WindowNotify reads it back on a click and passes
    // it to the content.
    FrameSetUserData(button, record->value);
    FrameSetSiblingOrder(button, 0, 0);
    // The button row affects both the buttons' places and the height left for the view.
    FrameRelayout(window);
}

void WindowNotify(unsigned window, const FrameNotifyRecord* n) {
    // What the content reports arrives here under the view's child id. Closing and adding a button
    // are handled, and other notifications from the view are dropped.
    if (n->childId == GM_NPC_CHILD_VIEW) {
        if (n->notifyId == GM_NPC_NOTIFY_CLOSE)
            FrameClose(window);
        else if (n->notifyId == GM_NPC_NOTIFY_BUTTON && n->param1)
            WindowAddButton(window, reinterpret_cast<const CharDialogTextRecord*>(n->param1));
        return;
    }
    if (n->childId == GM_NPC_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
        // The click goes through the content and not straight to the server, so buttons and option
        // lines share the rule of a single answer.
        if (unsigned content = WindowContent(window))
            FrameSendMessage(content, GM_NPC_MSG_ANSWER, FrameGetUserData(n->frameId), 0);
    }
}

// Window buttons side by side: their total width and the tallest.
FrameSizeF WindowButtons(unsigned window) {
    // Each button counts at least 100 wide: two buttons measuring 80 and 140 give 240.
    FrameSizeF total = {0, 0};
    for (unsigned child = FrameGetRelation(window, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(window, FRAME_REL_CHILD_NEXT, child)) {
        if (FrameGetChildId(child) != GM_NPC_CHILD_BUTTON)
            continue;
        const FrameSizeF size = NpcDims(child, 100000.0f, 100000.0f);
        total.w += size.w > NPC_BUTTON_MIN_WIDTH ? size.w : (float)NPC_BUTTON_MIN_WIDTH;
        if (size.h > total.h)
            total.h = size.h;
    }
    return total;
}

// Name at the full height end, buttons in a row at 0, and the view in between, one font height
// away from the name. Buttons are placed from the right edge inwards: in a width of 272, buttons
// of 100 and 140 start at 172 and 32.
void WindowLayout(unsigned window, float width, float height) {
    const float f = FrameGetFontHeight(window);
    const unsigned name = FrameGetChild(window, GM_NPC_CHILD_NAME);
    const FrameSizeF nameSize = NpcDims(name, width, height);
    NpcPlace(name, 0, height - nameSize.h, nameSize.w, nameSize.h);
    float right = width;
    float tallest = 0;
    for (unsigned child = FrameGetRelation(window, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(window, FRAME_REL_CHILD_NEXT, child)) {
        if (FrameGetChildId(child) != GM_NPC_CHILD_BUTTON)
            continue;
        const FrameSizeF size = NpcDims(child, 100000.0f, 100000.0f);
        // The same minimum as in WindowButtons; if the two differed, the row could be wider than
        // the window made for it.
        const float w = size.w > NPC_BUTTON_MIN_WIDTH ? size.w : (float)NPC_BUTTON_MIN_WIDTH;
        right -= w;
        NpcPlace(child, right, 0, w, size.h);
        if (size.h > tallest)
            tallest = size.h;
    }
    const float top = height - nameSize.h - f;
    // The view starts where the tallest button ends. In a window too low for all parts its height
    // becomes 0, not negative.
    NpcPlace(FrameGetChild(window, GM_NPC_CHILD_VIEW), 0, tallest, width, top > tallest ? top - tallest : 0);
}

// Adds the fixed parts to the view's wanted height, which is limited to 350 and to the space
// available. With buttons of 24, a name of 16 and a font height of 14, the fixed part is 54; a
// view of 200 makes the window 254 high, and a view of 500 makes it 404 if there is room.
void WindowSize(unsigned window, const FrameSizeQuery* query) {
    const float f = FrameGetFontHeight(window);
    const FrameSizeF buttons = WindowButtons(window);
    // The window is at least 272 wide and grows with the button row. The name doesn't widen it.
    const float width = buttons.w > NPC_MIN_WIDTH ? buttons.w : (float)NPC_MIN_WIDTH;
    const FrameSizeF name = NpcDims(FrameGetChild(window, GM_NPC_CHILD_NAME), width, query->availHeight);
    const float fixed = buttons.h + name.h + f;
    // Clamped at 0 when the fixed parts alone exceed the available height.
    float rest = query->availHeight > fixed ? query->availHeight - fixed : 0;
    if (rest > NPC_MAX_VIEW_HEIGHT)
        rest = NPC_MAX_VIEW_HEIGHT;
    const FrameSizeF view = NpcDims(FrameGetChild(window, GM_NPC_CHILD_VIEW), width, rest);
    *query->result = FrameSizeF{width, fixed + (view.h < rest ? view.h : rest)};
}

// In the create message, param1 is the address of a word that holds the creator's pointer, so it
// is dereferenced once. A null param1 gives null.
template <typename T>
const T* NpcCreateParam(uintptr_t param1) {
    return param1 ? *reinterpret_cast<const T* const*>(param1) : nullptr;
}

}  // namespace

// Returns false for a type outside the table and for one whose row starts with 0, such as 12 or
// 27, leaving the outputs untouched. The table stores the list plus one: type 18, with {2, 4},
// gives list 1 and image 4. Either output pointer may be null.
bool GmNpcOptionIcon(uint32_t type, unsigned* list, unsigned* image) {
    if (type >= GM_NPC_TYPES || !s_optionIcons[type][0])
        return false;
    if (list)
        *list = s_optionIcons[type][0] - 1u;
    if (image)
        *image = s_optionIcons[type][1];
    return true;
}

// The window keeps no state of its own; the handlers find their parts by child id each time.
int GmNpcInteractProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        WindowCreate(hdr, NpcCreateParam<CharUiDialogEnd>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            WindowNotify(hdr->frameId, n);
            // A notification with a record ends here, handled or not, and doesn't reach the
            // default handler.
            return 1;
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            WindowLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                WindowSize(hdr->frameId, q);
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmNpcDialogueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Can be null, for instance before creation, so the cases that need the state test it.
    NpcContentState* s = GmHairStyleStateOf<NpcContentState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (GmHairStyleCreateCheck(hdr, "!*hdr.param"))
            ContentCreate(hdr, NpcCreateParam<CharUiDialogEnd>(param1));
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<NpcContentState>(hdr);
        break;
    case CHAR_UI_DIALOG_TEXT:
        if (s)
            ContentOnOption(s, reinterpret_cast<const CharDialogTextRecord*>(param1));
        return 1;
    case UI_MSG_URL_CONFIRMED:
    case UI_MSG_URL_OPENED:
        if (s) {
            // Both messages send the held answer, since the player's decision ends the wait either
            // way. Clearing the value afterwards keeps a second message from answering again.
            if (!(s->flags & NPC_ANSWERED) && s->linkAnswer)
                ContentAnswer(s, s->linkAnswer);
            s->linkAnswer = 0;
        }
        return 1;
    case GM_NPC_MSG_ANSWER:
        if (s)
            ContentAnswer(s, (uint32_t)param1);
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The text control and the option lines use the same notification id. The child id tells
        // them apart, and with it the type behind param1: an anchor list from the text, an option
        // record from a line.
        if (!s || !n || n->notifyId != GM_NPC_OPTION_NOTIFY_CHOSEN)
            break;
        if (n->childId == GM_NPC_CONTENT_CHILD_TEXT)
            ContentOnChoices(s, reinterpret_cast<const CtlTextMlAnchorList*>(n->param1));
        else
            ContentOnChosen(s, reinterpret_cast<const GmNpcOption*>(n->param1));
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            ContentLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (q->result) {
                *q->result = FrameSizeF{q->availWidth, ContentHeight(hdr->frameId, q->availWidth)};
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmNpcOptionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    NpcOptionState* s = GmHairStyleStateOf<NpcOptionState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED: {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GM_NPC_ART_ICONS_LARGE, path);
        // s_optionIcons goes up to image 24 in the large list and 20 in the small one, so hovering
        // reaches 25 and 21. Check the 26 and 22 passed here before adding higher images.
        s_iconLargeImageList = FrameImageListCreate(2, 7, 0, Coord2u{32, 32}, Coord2u{256, 128}, path, 26);
        ArchiveFileIdToPath(GM_NPC_ART_ICONS_SMALL, path);
        s_iconSmallImageList = FrameImageListCreate(2, 7, 0, Coord2u{16, 16}, Coord2u{128, 64}, path, 22);
        break;
    }
    case FRAME_MSG_CLASS_RELEASED:
        // The handles are cleared after closing, so a second release message doesn't close them
        // again.
        for (HFrameImageList* list : {&s_iconLargeImageList, &s_iconSmallImageList}) {
            if (*list)
                HandleClose(*list);
            *list = nullptr;
        }
        break;
    case FRAME_MSG_CREATE:
        if (GmHairStyleCreateCheck(hdr, "!*hdr.param"))
            OptionCreate(hdr, NpcCreateParam<CharDialogTextRecord>(param1));
        break;
    case FRAME_MSG_DESTROY:
        GmHairStyleDestroyState<NpcOptionState>(hdr);
        break;
    case FRAME_MSG_CONTENT:
        if (s && param1)
            OptionDraw(s, reinterpret_cast<const FrameContentRecord*>(param1));
        return 1;
    case FRAME_MSG_CLIENT_INSETS: {
        const int result = FrameDefProc(hdr, param1, param2);
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2)) {
            const bool pressed = s && (s->flags & NPC_OPTION_PRESSED);
            // Added to the default insets. Pressed or not, each axis adds up to 8, so pressing
            // shifts the contents by one unit without changing their size or the text's wrapping.
            insets->x0 += pressed ? 5 : 4;
            insets->y0 += pressed ? 3 : 4;
            insets->x1 += pressed ? 3 : 4;
            insets->y1 += pressed ? 5 : 4;
        }
        return result;
    }
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            if (s && m->button == 0) {
                s->flags |= NPC_OPTION_PRESSED;
                // The pressed look comes from the insets alone, so a new layout is needed to show
                // it.
                FrameRelayout(hdr->frameId);
            }
        }
        return 1;
    case FRAME_MSG_BUTTON_UP:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1)) {
            // A release counts only if the press began on this line, and it chooses the option
            // only if the mouse is still over it. Dragging off before releasing cancels the click.
            if (s && m->button == 0 && (s->flags & NPC_OPTION_PRESSED)) {
                s->flags &= ~NPC_OPTION_PRESSED;
                FrameRelayout(hdr->frameId);
                if (m->over)
                    OptionChosen(s);
            }
        }
        return 1;
    case FRAME_MSG_MOUSE_FOCUS:
        if (const FrameMouseFocusRecord* r = reinterpret_cast<const FrameMouseFocusRecord*>(param1)) {
            // Focus on a child counts as hovering too, which matters for the skill icon because it
            // takes the mouse itself. With no new focus frame the line isn't hovered.
            if (s)
                OptionSetHover(s, r->newId == hdr->frameId || (r->newId && FrameIsAncestor(hdr->frameId, r->newId)));
        }
        break;
    case NPC_OPTION_MSG_KEY_CLICK:
        if (const uint32_t* words = reinterpret_cast<const uint32_t*>(param1)) {
            if (s && words[1] == 1) {
                // Writes 1 to the sender's result word before the option is reported, since the
                // report may end in this line being destroyed.
                if (param2)
                    *reinterpret_cast<uint32_t*>(param2) = 1;
                OptionChosen(s);
                return 1;
            }
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                OptionLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            // Without a state or a result pointer the query falls through to the default handler.
            if (s && q->result) {
                *q->result = OptionSize(s, q->availWidth);
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
