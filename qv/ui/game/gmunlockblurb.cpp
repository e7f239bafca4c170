// The unlock notice.
//
// The game view enqueues one notice per unlock broadcast in its frame queue
// "UnlockBlurb"; the queue creates it hidden and makes it its active item
// (message 70) when its turn comes.  The notice reads everything it shows
// from the broadcast's record while it is created: a picture (item icon,
// hero figure, mission picture or skill image), a title, the name and the
// description.  How long it stays depends on the description's length,
// which is known only when the mark-up text has decoded it (notification
// 9); an item without a description uses 6 s at once.  The notice starts
// (fade in, timer, chat line) when both the activation and the display
// time have come, whichever is last.  Timer 0 fades it out and tells the
// queue to go on (notification 7); message 71 (the queue takes it away)
// fades it out too.  The notice's type is kept in its name child's user
// data, from which the start and the layout read it back.
//
// Ids in the record come from the servers: a hero, mission or skill id
// outside its table shows the notice without that part (logged) rather
// than reaching the tables' assertions.
#include "qv/ui/game/gmunlockblurb.h"

#include <new>

#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grmat.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/comm/commcli.h"
#include "qv/composite/composite.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/gmapi.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uiframequeue.h"
#include "qv/ui/uimissionimage.h"

namespace {

// Frame styles, looks, colours and spacings of the notice. UNLOCK_TITLE_GAP is the space
// UnlockLayout leaves under the title, UNLOCK_SIZE_TITLE_GAP the space UnlockSize reserves for it.
enum : unsigned {
    UNLOCK_CLASS_FLAG = 0x20,
    UNLOCK_TIP_LOOK = 1,                // the tip look without a background colour
    UNLOCK_TEXT_STYLE = 0x80300,
    UNLOCK_DESCRIPTION_STYLE = 0x300,
    UNLOCK_DOLL_STYLE = 0xD000,
    UNLOCK_MISSION_STYLE = 0x2000,
    UNLOCK_ICON_STYLE = 0x2000,
    UNLOCK_NAME_COLOR = 0xFFFFEAB8u,
    UNLOCK_GAP = 8,
    UNLOCK_TITLE_GAP = 2,
    UNLOCK_SIZE_TITLE_GAP = 4,
    UNLOCK_MIN_DESCRIPTION_WIDTH = 200,
    UNLOCK_HERO_CAMERA = 3,
    UNLOCK_HERO_DOLL_MODE = 14,
    UNLOCK_MAT_TEX_OP = 7,
    UNLOCK_MAT_TEX_FLAGS = 18,
    UNLOCK_MAT_FLAGS = 992,
};

const float UNLOCK_MIN_SECONDS = 6.0f;
// Length of the fade in and of the fade out. UnlockStart also adds it to the timer, so the display
// time counts from the moment the notice is fully visible.
const float UNLOCK_FADE_SECONDS = 1.0f;

// What differs between the unlock types: the title's text id, the chat line's text id, the child
// that holds the picture and the picture's size.
struct UnlockTypeRow {
    unsigned title;
    unsigned chat;
    unsigned picture;
    float width, height;
};
// Indexed by GM_UNLOCK_TYPE_*, so the rows must keep the order hero, item, mission, skill. A type
// has to be checked against GM_UNLOCK_TYPES before it is used here.
const UnlockTypeRow s_unlockTypes[GM_UNLOCK_TYPES] = {
    {55785, 55786, GM_UNLOCK_CHILD_DOLL, 64, 64},
    {1154, 1157, GM_UNLOCK_CHILD_ICON, 52, 64},
    {1155, 1158, GM_UNLOCK_CHILD_MISSION, 64, 64},
    {1156, 1159, GM_UNLOCK_CHILD_SKILL, 64, 64},
};

// Per-notice state, allocated in UnlockCreate, held in the frame's param slot and deleted on the
// destroy message. A displaySeconds of 0 means "not known yet" and holds the start back, so a
// builder that sets no description must store a time itself.
struct UnlockBlurb {
    unsigned frameId;
    float displaySeconds;       // 0 until the description is known
};

UnlockBlurb* UnlockGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<UnlockBlurb*>(*hdr->param) : nullptr;
}

// Reads the type back from the name child. Without that child the answer is GM_UNLOCK_TYPES, which
// is no row of s_unlockTypes, so callers test for it before indexing.
unsigned UnlockType(unsigned frameId) {
    const unsigned name = FrameGetChild(frameId, GM_UNLOCK_CHILD_NAME);
    return name ? FrameGetUserData(name) : GM_UNLOCK_TYPES;
}

unsigned UnlockCreateText(unsigned frameId, unsigned child, unsigned style, int textStyle, const wchar_t* name) {
    const unsigned text = FrameCreate(frameId, style, child, CtlTextMlProc, nullptr, name);
    if (text) {
        FrameSetTextStyle(text, textStyle);
        FrameSetMouseFlags(text, 0, ~0u);
    }
    return text;
}

// Texts of the record come from the servers: one that is missing or not a
// well-formed coded string is left out (logged).
void UnlockSetText(unsigned frameId, unsigned child, const wchar_t* coded) {
    // The order matters: null and empty are ruled out before the validator reads the string. A
    // text refused here is never decoded, so no decoded notification follows from it.
    if (!coded || !coded[0] || !TextValidateCoded(coded)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: child %u has no valid text", child);
        return;
    }
    if (unsigned text = FrameGetChild(frameId, child))
        CtlTextMlSetCodedText(text, coded);
}

// ---- build ----

void UnlockBuildHero(UnlockBlurb* b, const AccountUiFlagSet* hero) {
    const unsigned id = b->frameId;
    // Id 0 counts as unknown, as does an id at or past HEROES. Both would otherwise reach
    // ConstHeroGet.
    const bool known = hero->bit && hero->bit < HEROES;
    if (!known) {
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: hero %u is not in the hero table", hero->bit);
        // No description is set on this path, so UnlockOnDecoded will not supply a time. Left at
        // 0, the notice would never start.
        b->displaySeconds = UNLOCK_MIN_SECONDS;
    } else {
        const ConstHero* row = ConstHeroGet(hero->bit);
        UnlockSetText(id, GM_UNLOCK_CHILD_NAME, TextEncodeId(row->textIds[0]));
        UnlockSetText(id, GM_UNLOCK_CHILD_DESCRIPTION, TextEncodeId(row->textIds[1]));
    }
    const unsigned doll = FrameCreate(id, UNLOCK_DOLL_STYLE, GM_UNLOCK_CHILD_DOLL, GmDollProc, nullptr, L"Doll");
    // Leaving here also skips the tick registration at the end, which serves nothing but the doll.
    if (!doll)
        return;
    FramePushClass(doll, UiCtlPanelProc, 1);
    const MathVec3 origin = {0, 0, 0};
    // The figure's model file is the server's: one the archive cannot name
    // leaves the doll empty.
    const bool modelKnown = hero->value2 && hero->value2 <= ARCHIVE_FILE_ID_MAX;
    if (!modelKnown)
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: hero %u with model file 0x%x, no figure", hero->bit,
               hero->value2);
    if (HComposite figure =
            modelKnown ? CompositeCreateMonster(hero->value2, hero->value3, &origin, nullptr, nullptr) : nullptr) {
        FrameSendMessage(doll, GM_DOLL_MSG_SET_COMPOSITE, (uintptr_t)figure, 0);
        // The local handle is closed as soon as the message has returned; the notice itself keeps
        // no reference to the figure.
        HandleClose(figure);
    }
    // UnlockCreate has already set the frame's opacity to 0, so the doll starts out invisible like
    // the rest. The tick handler repeats this message to carry the fade over to the figure.
    const float opacity = FrameGetOpacity(id);
    FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
    const GmDollColor background = {255, 255, 255, 255, 1};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_BACKGROUND_COLOR, (uintptr_t)&background, 0);
    const GmDollMode mode = {0, 0, UNLOCK_HERO_DOLL_MODE};
    FrameSendMessage(doll, GM_DOLL_MSG_SET_MODE, (uintptr_t)&mode, 0);
    FrameSendMessage(doll, GM_DOLL_MSG_SET_FOCUS, UNLOCK_HERO_CAMERA, 1);
    // Registered for hero notices alone, since the tick does nothing but pass the frame's opacity
    // to the doll.
    FrameRegisterMessage(id, FRAME_MSG_TICK);
}

void UnlockBuildItem(UnlockBlurb* b, const AccountUiUnlockSet* item) {
    const unsigned id = b->frameId;
    UnlockSetText(id, GM_UNLOCK_CHILD_NAME, item->text);
    // The description is validated here as well as in UnlockSetText, because this method has to
    // know whether a decoded notification can come. If not, the minimum time is stored at once and
    // the notice can start when it is activated.
    if (item->value && item->value[0] && TextValidateCoded(item->value))
        UnlockSetText(id, GM_UNLOCK_CHILD_DESCRIPTION, item->value);
    else
        b->displaySeconds = UNLOCK_MIN_SECONDS;     // no description will be decoded
    // Icon file 0 is treated like a file that did not load: the texture stays null and the warning
    // below is logged.
    HGrTexture texture = item->recordWord ? CompositeLoadTexture(item->recordWord) : nullptr;
    HGrMaterial material = nullptr;
    if (texture) {
        const unsigned op = UNLOCK_MAT_TEX_OP;
        const uint32_t flags = UNLOCK_MAT_TEX_FLAGS;
        material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, UNLOCK_MAT_FLAGS, 0);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: item icon file %u did not load", item->recordWord);
    }
    const UnlockTypeRow& row = s_unlockTypes[GM_UNLOCK_TYPE_ITEM];
    // The icon child is created even with a null texture and material. UnlockPicture asserts when
    // the type's picture child is missing, and then the notice would get neither a size nor a
    // layout.
    CtlImgImage image = {texture, {1, 1}, {0, 0}, {row.width, row.height}, material};
    FrameCreate(id, UNLOCK_ICON_STYLE, GM_UNLOCK_CHILD_ICON, CtlImgProc, &image, L"Icon");
    // Both handles belong to this method and are closed once the image child has been created from
    // them, each only if it was obtained.
    if (material)
        HandleClose(material);
    if (texture)
        HandleClose(texture);
}

// Unlike a hero id, mission 0 is accepted; the ids refused are those from MISSIONS up.
void UnlockBuildMission(UnlockBlurb* b, const CharUiProgressBit* mission) {
    const unsigned id = b->frameId;
    unsigned shown = mission->bit;
    if (shown < MISSIONS) {
        const ConstMission* row = ConstMissionGet(shown);
        UnlockSetText(id, GM_UNLOCK_CHILD_NAME, TextEncodeId(row->nameTextId));
        UnlockSetText(id, GM_UNLOCK_CHILD_DESCRIPTION, TextEncodeId(row->descriptionTextId));
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: mission %u is not in the mission table", shown);
        b->displaySeconds = UNLOCK_MIN_SECONDS;
        // Each id outside the table is replaced by the same value, MISSIONS, so the picture child
        // below never receives the server's raw number.
        shown = MISSIONS;
    }
    FrameCreate(id, UNLOCK_MISSION_STYLE, GM_UNLOCK_CHILD_MISSION, UiMissionImageProc, (void*)(uintptr_t)shown,
                L"Mission");
}

void UnlockBuildSkill(UnlockBlurb* b, const uint32_t* record) {
    const unsigned id = b->frameId;
    const uint32_t skill = record[0];
    // Created before the id is checked, so that a notice with a bad skill id still has the picture
    // child that UnlockPicture requires.
    const unsigned image = FrameCreate(id, 0, GM_UNLOCK_CHILD_SKILL, SkillImageProc, nullptr, L"Skill");
    if (skill >= SKILLS) {
        // The skill image asserts on an id beyond its table.
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: skill %u is not in the skill table; no image", skill);
        b->displaySeconds = UNLOCK_MIN_SECONDS;
        return;
    }
    UnlockSetText(id, GM_UNLOCK_CHILD_NAME, TextEncodeId(ConstSkillGet(skill)->nameTextId));
    UnlockSetText(id, GM_UNLOCK_CHILD_DESCRIPTION, GmSkillGetDescription(skill));
    if (image)
        FrameSendMessage(image, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
}

// Checks the parameter, its data and the type before anything is allocated, because the type
// indexes s_unlockTypes and decides which record the data pointer is cast to. The state and the
// text children must exist before a builder runs: builders fill the texts through UnlockSetText,
// which silently skips a missing child.
bool UnlockCreate(const FrameMsgHdr* hdr, const GmUnlock* unlock) {
    if (!unlock) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return false;
    }
    if (!unlock->data) {
        AssertFail("unlock.data", __FILE__, __LINE__);
        return false;
    }
    if (unlock->type >= GM_UNLOCK_TYPES) {
        AssertFail("No valid case for switch variable 'unlock.type'", __FILE__, __LINE__);
        return false;
    }
    UnlockBlurb* b = new (std::nothrow) UnlockBlurb{hdr->frameId, 0.0f};
    if (!b)
        return false;
    *hdr->param = b;
    const unsigned id = hdr->frameId;
    UnlockCreateText(id, GM_UNLOCK_CHILD_TITLE, UNLOCK_TEXT_STYLE, 9, L"Title");
    if (unsigned name = UnlockCreateText(id, GM_UNLOCK_CHILD_NAME, UNLOCK_TEXT_STYLE, 8, L"Name")) {
        FrameSendMessage(name, CTL_TEXTML_MSG_TEXT_COLOR, UNLOCK_NAME_COLOR, 0);
        // The one place the type is stored after creation. UnlockType reads it back for the
        // layout, the size and the chat line.
        FrameSetUserData(name, unlock->type);
    }
    UnlockCreateText(id, GM_UNLOCK_CHILD_DESCRIPTION, UNLOCK_DESCRIPTION_STYLE, 0, L"Description");
    // Hidden until UnlockStart fades it in. This comes before the builders because UnlockBuildHero
    // copies the frame's opacity to the doll.
    FrameSetOpacity(id, 0.0f);
    UnlockSetText(id, GM_UNLOCK_CHILD_TITLE, TextEncodeId(s_unlockTypes[unlock->type].title));
    switch (unlock->type) {
    case GM_UNLOCK_TYPE_HERO:
        UnlockBuildHero(b, static_cast<const AccountUiFlagSet*>(unlock->data));
        break;
    case GM_UNLOCK_TYPE_ITEM:
        UnlockBuildItem(b, static_cast<const AccountUiUnlockSet*>(unlock->data));
        break;
    case GM_UNLOCK_TYPE_MISSION:
        UnlockBuildMission(b, static_cast<const CharUiProgressBit*>(unlock->data));
        break;
    // Skill is the only type left here, as larger values were refused above.
    default:
        UnlockBuildSkill(b, static_cast<const uint32_t*>(unlock->data));
        break;
    }
    return true;
}

// ---- show ----

void UnlockStart(UnlockBlurb* b) {
    // Reached from the queue's shown message when the time is already known, or from
    // UnlockOnDecoded when the notice is already active. Whichever of the two conditions is met
    // last starts the notice.
    const unsigned id = b->frameId;
    FrameKillTimer(id, GM_UNLOCK_TIMER);
    FrameFadeOpacity(id, 0.0f, 1.0f, UNLOCK_FADE_SECONDS, 0);
    // With the minimum of 6 s the timer runs 7 s: 1 s of fading in and 6 s in full view.
    FrameSetTimer(id, GM_UNLOCK_TIMER, b->displaySeconds + UNLOCK_FADE_SECONDS);
    const unsigned type = UnlockType(id);
    if (type >= GM_UNLOCK_TYPES)
        return;
    TArray<wchar_t> name;
    if (unsigned child = FrameGetChild(id, GM_UNLOCK_CHILD_NAME))
        CtlTextMlGetCodedText(child, &name);
    // An empty array may have no buffer to point at, so the empty string stands in before the
    // first character is read.
    const wchar_t* coded = name.Count() ? name.Ptr() : L"";
    if (!coded[0] || !TextValidateCoded(coded)) {
        LogMsg(LOG_SEVERITY_WARNING, "GmUnlockBlurb: a notice without a name posts no chat line");
        return;
    }
    // The name goes in as a coded parameter, still undecoded, so the chat text of the type
    // resolves it in its own sentence. The trailing 0 ends the argument list.
    CommCliPostCodedText(GM_UNLOCK_COMM_CHANNEL,
                         TextEncodeIdArgs(s_unlockTypes[type].chat, (unsigned)TEXT_PARAM_CODED1, coded, 0u));
}

// Used by the timer and by the queue's hide query. The timer is killed first so that it cannot
// fire during the fade, which ends by destroying the frame.
void UnlockFadeOut(unsigned frameId) {
    FrameKillTimer(frameId, GM_UNLOCK_TIMER);
    FrameFadeOpacity(frameId, 1.0f, 0.0f, UNLOCK_FADE_SECONDS, FRAME_FADE_DESTROY);
}

void UnlockOnDecoded(UnlockBlurb* b) {
    // A time already set means the notice has started or will start on activation. A second
    // decoding must not restart the fade or post the chat line again.
    if (b->displaySeconds != 0.0f)
        return;
    TArray<wchar_t> text;
    if (unsigned child = FrameGetChild(b->frameId, GM_UNLOCK_CHILD_DESCRIPTION))
        CtlTextMlGetText(child, &text);
    b->displaySeconds = GmUnlockDisplaySeconds(text.Count() ? text.Ptr() : L"");
    // The queue answers through this variable. It begins as false, so with no answer the notice
    // waits for the shown message, which then finds the time set and starts it.
    bool active = false;
    FrameNotify(b->frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, (uintptr_t)&active, 0);
    if (active)
        UnlockStart(b);
}

// ---- layout ----

FrameSizeF UnlockMeasure(unsigned frameId, unsigned child, float width) {
    // A child that was not created takes no room, so the callers can add sizes without testing for
    // it.
    const unsigned frame = FrameGetChild(frameId, child);
    if (!frame)
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits);
}

void UnlockPlace(unsigned frameId, unsigned child, float x, float y, float w, float h) {
    if (unsigned frame = FrameGetChild(frameId, child)) {
        const FramePointF at = {x, y};
        // Negative sizes become 0. The layout can produce them, for example when the frame is
        // narrower than the picture plus its gap or too low for the title and name.
        const FrameSizeF size = {w > 0 ? w : 0, h > 0 ? h : 0};
        FrameSetPlacement(frame, &at, &size);
    }
}

// The picture's row of the notice's type; null (asserted) without one.
const UnlockTypeRow* UnlockPicture(unsigned frameId) {
    const unsigned type = UnlockType(frameId);
    if (type >= GM_UNLOCK_TYPES || !FrameGetChild(frameId, s_unlockTypes[type].picture)) {
        AssertFail("iconFrame", __FILE__, __LINE__);
        return nullptr;
    }
    return &s_unlockTypes[type];
}

// Works from the top edge downwards with y counted from the bottom. For an item in a 300 by 100
// frame the 52 by 64 icon sits at y 36 and the texts start at x 60, 240 wide. With a title 12
// high, a name 14 high and a font height of 12, top goes 100, 88, 86, 72, 60, and the description
// fills 0 to 60.
void UnlockLayout(unsigned frameId, float width, float height) {
    const UnlockTypeRow* picture = UnlockPicture(frameId);
    if (!picture)
        return;
    float left = 0, top = height;
    UnlockPlace(frameId, picture->picture, left, top - picture->height, picture->width, picture->height);
    left += picture->width + UNLOCK_GAP;
    const float w = width - left;
    FrameSizeF size = UnlockMeasure(frameId, GM_UNLOCK_CHILD_TITLE, w);
    top -= size.h;
    UnlockPlace(frameId, GM_UNLOCK_CHILD_TITLE, left, top, w, size.h);
    top -= UNLOCK_TITLE_GAP;
    size = UnlockMeasure(frameId, GM_UNLOCK_CHILD_NAME, w);
    top -= size.h;
    UnlockPlace(frameId, GM_UNLOCK_CHILD_NAME, left, top, w, size.h);
    // One line of the frame's font is left blank between the name and the description; UnlockSize
    // adds the same line.
    top -= FrameGetFontHeight(frameId);
    UnlockPlace(frameId, GM_UNLOCK_CHILD_DESCRIPTION, left, 0, w, top);
}

void UnlockSize(unsigned frameId, const FrameSizeQuery* query) {
    const UnlockTypeRow* picture = UnlockPicture(frameId);
    if (!picture)
        return;
    const FrameSizeF title = UnlockMeasure(frameId, GM_UNLOCK_CHILD_TITLE, query->availWidth);
    const FrameSizeF name = UnlockMeasure(frameId, GM_UNLOCK_CHILD_NAME, query->availWidth);
    float width = title.w > name.w ? title.w : name.w;
    float height = title.h + name.h + UNLOCK_SIZE_TITLE_GAP;
    // The description is offered at least 200 even under a short title, so that it does not wrap
    // into a narrow column. Title 90 and name 120 offer 200; if the description then takes 180,
    // the text column is 180 and an item notice 180 + 52 + 8 = 240 wide.
    const float offered = width > UNLOCK_MIN_DESCRIPTION_WIDTH ? width : (float)UNLOCK_MIN_DESCRIPTION_WIDTH;
    const FrameSizeF description = UnlockMeasure(frameId, GM_UNLOCK_CHILD_DESCRIPTION, offered);
    if (description.w > width)
        width = description.w;
    height += FrameGetFontHeight(frameId) + description.h;
    width += picture->width + UNLOCK_GAP;
    // The picture sets the least height: texts adding up to 52 beside a 64 high picture give 64.
    if (picture->height > height)
        height = picture->height;
    query->result->w = width;
    query->result->h = height;
}

}  // namespace

// Null counts as an empty description. By the rule of 1 s plus 0.075 s per character, 60
// characters give 5.5 s and are raised to 6, while 100 characters stay up 8.5 s.
float GmUnlockDisplaySeconds(const wchar_t* description) {
    const float seconds = GmTextDisplaySeconds(description ? description : L"");
    return seconds > UNLOCK_MIN_SECONDS ? seconds : UNLOCK_MIN_SECONDS;
}

int GmUnlockBlurbProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the frame and param checks below, since the class query needs neither.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlTipProc;
            query->baseCreateParam = (void*)(uintptr_t)UNLOCK_TIP_LOOK;
            if (query->styles)
                *query->styles |= UNLOCK_CLASS_FLAG;
        }
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    UnlockBlurb* b = UnlockGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The message's param1 points to the create parameter, which is itself a pointer to the
        // GmUnlock, hence the double step.
        UnlockCreate(hdr, param1 ? *reinterpret_cast<const GmUnlock* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The title and name are mark-up texts too; only the description's decoding decides the
        // time.
        if (b && n && n->childId == GM_UNLOCK_CHILD_DESCRIPTION && n->notifyId == CTL_TEXTML_NOTIFY_DECODED)
            UnlockOnDecoded(b);
        break;
    }
    case UI_FRAME_QUEUE_ITEM_MSG_SHOWN:
        // With the time still 0 nothing happens yet; UnlockOnDecoded asks the queue whether the
        // notice is active and starts it then.
        if (b && b->displaySeconds != 0.0f)
            UnlockStart(b);
        return 1;
    case UI_FRAME_QUEUE_ITEM_MSG_HIDE_QUERY:
        // The answer false keeps the queue from hiding the frame itself, which would cut off the
        // fade that follows.
        if (bool* hide = reinterpret_cast<bool*>(param2))
            *hide = false;
        UnlockFadeOut(hdr->frameId);
        return 1;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (timer && timer->code == GM_UNLOCK_TIMER) {
            UnlockFadeOut(hdr->frameId);
            // The queue is told to go on as the fade begins, not when it ends, so the next notice
            // need not wait for this one to disappear.
            FrameNotify(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_DEQUEUE, 0, 0);
        }
        return 1;
    }
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (m && m->button == 0 && (m->flag & 1) && m->buttonState) {
            // A left click removes the notice at once, without the fade.
            FrameDestroy(hdr->frameId);
            return 1;
        }
        break;
    }
    case FRAME_MSG_TICK:
        // The fade runs on the notice's frame, and the composite figure is given the current value
        // on each tick so that it fades along.
        if (unsigned doll = FrameGetChild(hdr->frameId, GM_UNLOCK_CHILD_DOLL)) {
            const float opacity = FrameGetOpacity(hdr->frameId);
            FrameSendMessage(doll, GM_DOLL_MSG_SET_OPACITY, (uintptr_t)&opacity, 0);
        }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            UnlockLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        // The base class handles the query first; UnlockSize then overwrites its width and height
        // with the notice's own.
        const int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result)
            UnlockSize(hdr->frameId, query);
        (void)result;
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
