// Start menu: the button and its list.
//
// The button (StartMenuBar) is the game's check button without its face:
// its art (four 128 x 27 images of the art file 143780: +1 hovered or
// focused, +2 checked or pushed) reaches 3/21 of its height above and
// below it and runs from its left end when it stands in the left half of
// the game view (the side flag), else from its right end.  A press toggles
// the list; the check state follows the list (the list's end unchecks it).
// Moving with the button held by 4 units or more drags into the list: the
// list hovers the item under the pointer, and the release chooses it.
//
// The list (child 0 of the button) holds one item frame per shown item in
// the order of the table, with separators for the gaps; it stacks them top
// to bottom at its full width, at least 180 wide, and stands over or under
// the button, overlapping it by 15 units, aligned with the button's nearer
// side of the view.  Items report to the list, the list to the button, the
// button to the game view: an item chosen (7, given on only when usable),
// an item dragged out (6, the icon's corner), and the list's end (8).  The
// button closes the list after each of them.
//
// An item: its icon at the left, the selection highlight behind it, its
// label (grey when not usable) and the display name of its key at the
// right.  Labels decode in the background: a decoded label lays the item
// and the list out again.
#include "qv/ui/game/gmstartmenu.h"

#include <new>

#include "base/rtl/array.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/const/constkey.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmstartmenuicon.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uitip.h"

namespace {

// The styles, art sizes, text looks and private message numbers used by the three frame procedures
// below. Lengths are in the frame's own units, with y growing upward.
enum : unsigned {
    START_BAR_CLASS_STYLES = CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CLICK_ON_PRESS | CTL_BTN_STYLE_NO_BOX,
    START_BAR_MOUSE_FLAGS = FRAME_MOUSE_DROP,
    // StartBarDraw builds an index from 0 to 3, so fewer images than this would leave a state
    // without its picture.
    START_BAR_IMAGES = 4,
    START_BAR_IMAGE_W = 128,
    START_BAR_IMAGE_H = 27,
    START_BAR_ART_SIDE = 128,
    START_BAR_ART_LAYER = 1,
    START_BAR_TEXT_STYLE = 7,
    START_BAR_TEXT_EFFECTS = 64,
    START_BAR_TEXT_COLOUR = 0xFFF0F0F0u,
    START_LIST_STYLE = 0x300,
    START_ITEM_STYLE = 0,
    START_ITEM_ICON_STYLE = GM_START_MENU_ICON_STYLE_NO_TIP | GM_START_MENU_ICON_STYLE_CURSOR,
    START_ITEM_LABEL_STYLE = CTLTEXT_STYLE_VCENTER | CTLTEXT_STYLE_SINGLE_LINE,
    START_ITEM_KEY_STYLE = CTLTEXT_STYLE_VCENTER | CTLTEXT_STYLE_CENTER | CTLTEXT_STYLE_SINGLE_LINE,
    START_ITEM_TEXT_STYLE = 7,
    START_ITEM_TEXT_EFFECTS = 16,
    START_ITEM_COLOUR_USABLE = 0xFFFFEAB8u,
    START_ITEM_COLOUR_GREY = 0xFFA0A0A0u,
    START_ITEM_MSG_ACTIVATE = 15,           // value 1 chooses the item, 2 ends the list
    START_LIST_MSG_RELAYOUT = 0x7F10,       // private: an item's size changed
    // These three numbers are shared by items and list. GmStartMenuListProc passes on an item's
    // notice by testing for the range from dragged to ended, so they must stay consecutive and in
    // this order.
    START_NOTIFY_DRAGGED = 6,
    START_NOTIFY_CHOSEN = 7,
    START_NOTIFY_ENDED = 8,
};
// The margin at the label's plain end. The next constant is the largest margin at the art's end,
// which StartBarLabel shrinks when the text is wide.
const float START_BAR_TEXT_INSET = 9.0f;
const float START_BAR_ART_INSET = 22.0f;
// The square of the 4-unit drag distance, so moves are compared without a square root. A move of
// (3, 2) gives 13 and is still a click; (3, 3) gives 18 and is a drag.
const float START_DRAG_DISTANCE_SQ = 16.0f;
const float START_ITEM_ICON_SIDE = 21.0f;
const float START_ITEM_LABEL_X = 28.0f;
// Key names up to this wide are centred in a fixed column at the item's right end; wider ones are
// right-aligned and widen the item. StartItemSize and StartItemLayout must use the same limit.
const float START_ITEM_KEY_NARROW = 26.0f;
// Where the pointer holds the dragged icon, measured from its corner on both axes.
// StartItemDragEnd subtracts the same amount to recover the corner.
const float START_ITEM_GRAB = 12.0f;
// The list's border when it opens above the button, left-aligned:
// {left, bottom, right, top}; the other sides mirror it.
const FrameRectF START_LIST_BORDER = {4, 24, 10, 10};

// One image list shared by the whole button class: made when the class is registered, closed when
// it is released. While it is null the button draws no art but otherwise works.
HFrameImageList sm_imageList;

// ---- the button ----

struct StartBarState {
    // State of one button, owned by its frame: allocated on create, deleted on destroy. The press
    // point is in the button's units. Once set, dragging stays set until the release or the next
    // press, even if the pointer comes back to where it started.
    unsigned frame = 0;
    FramePointF press = {0, 0};
    bool dragging = false;
    bool pressed = false;
    bool side = false;          // stands in the left half: the art runs from the left end
};

// Returns null when the frame has no state slot or the slot is still empty. The procedures then
// hand the message to the default procedure.
StartBarState* StartBarGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<StartBarState*>(*hdr->param) : nullptr;
}

// Adds the art to the content, and just when the layer it lives on is being rebuilt.
void StartBarDraw(StartBarState* s, const FrameContentRecord* record) {
    if (!(record->layerMask & (1u << START_BAR_ART_LAYER)) || !sm_imageList)
        return;
    // The two conditions add up to the image number: plain 0, hovered or focused 1, checked or
    // pushed 2, both 3.
    unsigned image = (FrameIsMouseOver(s->frame) || FrameHasFocus(s->frame)) ? 1 : 0;
    if (CtlGetValue72(s->frame) || CtlGetValue73(s->frame))
        image += 2;
    // Scale of the art against the button's normal height. At normal height u is 1 and the art is
    // 128 wide, reaching 3 units past the top and bottom; at double height it is 256 wide and
    // reaches 6 past.
    const float u = record->height / GM_START_MENU_BAR_HEIGHT;
    const float w = START_BAR_IMAGE_W * u;
    // On the right side the art is anchored by its right end, so on a button narrower than the art
    // x0 goes negative and the art passes the left end.
    const float x0 = s->side ? 0.0f : record->width - w;
    const FrameRectF rect = {x0, -3 * u, x0 + w, record->height + 3 * u};
    FrameAddContentModel(s->frame, &rect, sm_imageList, image, START_BAR_ART_LAYER, nullptr);
}

// Places the label between a fixed margin at the plain end and a flexible one at the art's end.
// The text is measured first because the flexible margin depends on its width.
void StartBarLabel(StartBarState* s, const FrameTextRecord* text) {
    if (!text || !text->text || !text->rect)
        return;
    const FrameRectF& r = *text->rect;
    float width = 0, height = 0;
    FrameMeasureText(s->frame, text->text, ~0u, &r, 0, START_BAR_TEXT_STYLE, START_BAR_TEXT_EFFECTS, nullptr, &width,
                     &height);
    // With a rectangle from 0 to 110, text 70 wide leaves 110 - 9 - 70 = 31, which is capped to
    // 22; text 90 wide leaves 11, so the label moves into the art's margin to keep its full width.
    // Still wider text makes the value negative and the box grows past that end.
    float artInset = r.x1 - START_BAR_TEXT_INSET - width;
    if (artInset > START_BAR_ART_INSET)
        artInset = START_BAR_ART_INSET;
    FrameRectF box = r;
    if (s->side) {
        box.x0 = r.x0 + artInset;
        box.x1 = r.x1 - START_BAR_TEXT_INSET;
    } else {
        box.x0 = r.x0 + START_BAR_TEXT_INSET;
        box.x1 = r.x1 - artInset;
    }
    FrameSetText(s->frame, text->text, ~0u, &box, FRAME_TEXT_VCENTER | FRAME_TEXT_CENTER, START_BAR_TEXT_STYLE,
                 START_BAR_TEXT_EFFECTS, START_BAR_TEXT_COLOUR, nullptr, nullptr, FRAME_TEXT_LAYER);
}

// The list's existence as a child is the sole record of whether the menu is open, so there is no
// flag to keep in step. Destroying it brings back a destroyed notice, which StartBarListNotify
// uses to uncheck the button.
void StartBarToggle(unsigned bar) {
    if (unsigned list = FrameGetChild(bar, GM_START_MENU_CHILD_LIST)) {
        FrameDestroy(list);
        return;
    }
    if (!FrameCreate(bar, START_LIST_STYLE, GM_START_MENU_CHILD_LIST, GmStartMenuListProc, nullptr,
                     L"StartMenuList"))
        LogMsg(LOG_SEVERITY_WARNING, "GmStartMenu: the list was not created");
}

// Passes a mouse point on to the list as a hover or a choose message, converted from the button's
// coordinates to the list's. The message carries the address of a local, so the receiver must not
// keep it. With the list closed nothing is sent, which is the case when the press that began the
// drag closed it.
void StartBarToList(StartBarState* s, const FrameMouseRecord* m, unsigned msg) {
    const unsigned list = FrameGetChild(s->frame, GM_START_MENU_CHILD_LIST);
    if (!list)
        return;
    const FramePointF at = {m->x, m->y};
    FramePointF inList = at;
    FrameMapPoint(&inList, s->frame, &at, list);
    FrameSendMessage(list, msg, (uintptr_t)&inList, 0);
}

// Handles what the list reports. The list is destroyed before the game view is told, so the view's
// handler finds the menu already closed, and whatever is needed from the notice is taken first.
void StartBarListNotify(StartBarState* s, const FrameNotifyRecord* n) {
    const unsigned bar = s->frame;
    switch (n->notifyId) {
        case FRAME_NOTIFY_DESTROYED:
            // Reached however the list went away, so this is the one place that unchecks after a
            // close. The redraw is needed because the art's image depends on the check state.
            CtlSetValue71(bar, 0);
            FrameInvalidate(bar);
            return;
        case START_NOTIFY_DRAGGED: {
            const FramePointF* at = (const FramePointF*)n->param1;
            // The second parameter is the item number. The point stays {0, 0} if there is no view
            // to map it into.
            GmStartMenuDrop drop = {(unsigned)n->param2, {0, 0}};
            const unsigned view = FrameGetParentId(bar);
            // The incoming point lives in the stack of the item that reported it. It is converted
            // here into a copy in the view's coordinates, which is what the view receives.
            if (at && view)
                FrameMapPoint(&drop.point, bar, at, view);
            if (unsigned list = FrameGetChild(bar, GM_START_MENU_CHILD_LIST))
                FrameDestroy(list);
            if (at)
                FrameNotify(bar, GM_START_MENU_NOTIFY_DRAGGED_OUT, (uintptr_t)&drop, 0);
            return;
        }
        case START_NOTIFY_CHOSEN:
        case START_NOTIFY_ENDED: {
            const unsigned item = (unsigned)n->param1;
            if (unsigned list = FrameGetChild(bar, GM_START_MENU_CHILD_LIST))
                FrameDestroy(list);
            // Usability is tested at the moment of choosing, not from the colour the item was
            // drawn with. A click on a grey item therefore closes the list and does nothing else,
            // just as an ended notice does.
            if (n->notifyId == START_NOTIFY_CHOSEN && item < START_MENU_ITEMS && GmStartMenuIsItemUsable(item))
                FrameNotify(bar, GM_START_MENU_NOTIFY_CHOSEN, item, 0);
            return;
        }
        default:
            return;
    }
}

// ---- the list ----

struct StartListState {
    // State of one open list, created and deleted with it. A hovered value of START_MENU_ITEMS
    // means no item. The separator count supplies unique child ids. The content size leaves out
    // the border, and laying blocks a layout from starting inside another.
    unsigned frame = 0;
    unsigned hovered = START_MENU_ITEMS;
    unsigned separators = 0;
    bool below = false;         // opens under the button
    bool right = false;         // right-aligned with the button
    FrameSizeF content = {0, 0};
    bool laying = false;
};

StartListState* StartListGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<StartListState*>(*hdr->param) : nullptr;
}

// The wide border of 24 belongs on the side facing the button, since part of it lies over the
// button: with an overlap of 15, 9 units remain between button and items. Opening under the button
// swaps bottom and top, giving {4, 10, 10, 24}; right alignment swaps left and right, giving {10,
// 24, 4, 10}.
FrameRectF StartListBorder(const StartListState* s) {
    FrameRectF b = START_LIST_BORDER;
    if (s->below) {
        const float t = b.y0;
        b.y0 = b.y1;
        b.y1 = t;
    }
    if (s->right) {
        const float t = b.x0;
        b.x0 = b.x1;
        b.x1 = t;
    }
    return b;
}

// Separators take child ids from this base upward, while an item's child id is its item number.
// That is how code holding just a child can tell them apart.
bool StartListIsSeparator(unsigned childId) {
    return childId >= GM_START_MENU_SEPARATOR_ID;
}

// Stacks the children, sizes the list and places it at the button.
void StartListLayout(StartListState* s) {
    // Placing children can lead to messages that ask for another layout. The flag makes such a
    // nested request return at once instead of moving frames that the outer pass is still placing.
    if (s->laying)
        return;
    s->laying = true;
    const unsigned list = s->frame;
    const unsigned bar = FrameGetParentId(list);
    const unsigned view = bar ? FrameGetParentId(bar) : 0;
    // Which way it opens: from where the button's middle stands in the view.
    if (bar && view) {
        // The button's place in the view as laid out (a size query would
        // give what the frames ask for, which the game view does not answer).
        FramePointF at = {};
        FrameSizeF size = {}, viewSize = {};
        FrameGetViewport(bar, &at, &size, &viewSize, nullptr);
        // The list opens toward the larger part of the view. In a view 600 high, a button at y 10
        // and 21 high has its middle at 20.5, below 300, so the list opens above it. These flags
        // must be set before StartListBorder is called, which reads them.
        s->below = at.y + size.h / 2 > viewSize.h / 2;
        s->right = at.x + size.w / 2 > viewSize.w / 2;
    }
    // Two passes are needed: this one finds the widest child and the total height, and the second
    // places the children, whose common width and starting height are not known until then.
    float width = GM_START_MENU_LIST_MIN_WIDTH, height = 0;
    TArray<unsigned> children;
    TArray<float> heights;
    for (unsigned child = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, child)) {
        const unsigned id = FrameGetChildId(child);
        FrameSizeF size = {0, (float)GM_START_MENU_SEPARATOR_HEIGHT};
        // Separators keep the fixed height and are not asked for a size; having width 0, they
        // cannot widen the list.
        if (!StartListIsSeparator(id))
            size = FrameCalcDims(child, nullptr);
        if (size.w > width)
            width = size.w;
        children.Add(child);
        heights.Add(size.h);
        height += size.h;
    }
    // Because y grows upward, stacking starts at the total height and works down, which puts the
    // first child on top. Heights of 20, 6 and 20 add up to 46 and give bottoms of 26, 20 and 0.
    float top = height;
    for (unsigned i = 0; i < children.Count(); ++i) {
        top -= heights[i];
        const FramePointF at = {0, top};
        const FrameSizeF size = {width, heights[i]};
        FrameSetPlacementEx(children[i], &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    // Stored before the list itself is placed, so a size query that arrives during placement
    // already gets the new value.
    s->content = FrameSizeF{width, height};
    const FrameRectF b = StartListBorder(s);
    const FrameSizeF outer = {width + b.x0 + b.x1, height + b.y0 + b.y1};
    if (bar) {
        // Placed against the button's own rectangle: a child's place counts
        // from its parent's client origin, inside the button's insets.
        FrameSizeF barSize = {};
        FrameGetViewport(bar, nullptr, &barSize, nullptr, nullptr);
        const FrameRectF insets = FrameGetClientRect(bar);
        // Right alignment makes the right edges meet: a button 110 wide and a list 200 wide give x
        // = -90. Opening above puts the list's bottom the overlap below the button's top (21 - 15
        // = 6 for a height of 21); opening under puts its top the same distance above the button's
        // bottom.
        const FramePointF at = {(s->right ? barSize.w - outer.w : 0.0f) - insets.x0,
                                (s->below ? GM_START_MENU_LIST_OVERLAP - outer.h
                                          : barSize.h - GM_START_MENU_LIST_OVERLAP) - insets.y0};
        FrameSetPlacementEx(list, &at, &outer, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
    s->laying = false;
}

// Creates the children in table order, which matters because StartListLayout stacks them in the
// order it walks them. Hidden items are skipped, but a separator mark makes a separator whatever
// surrounds it.
void StartListCreate(StartListState* s) {
    const unsigned* order = GmStartMenuGetOrder();
    for (unsigned place = 0; place < START_MENU_ORDER_PLACES; ++place) {
        const unsigned item = order[place];
        if (item == START_MENU_SEPARATOR) {
            // The running count keeps the ids of several separators distinct.
            FrameCreate(s->frame, START_LIST_STYLE, GM_START_MENU_SEPARATOR_ID + s->separators++, UiCtlSeparatorProc,
                        nullptr, L"StartMenuSeparator");
        } else if (GmStartMenuIsItemShown(item)) {
            // The item number serves twice: as child id, so that hovering and hit testing can go
            // between number and frame, and as the create parameter the item reads its number
            // from.
            FrameCreate(s->frame, START_ITEM_STYLE, item, GmStartMenuItemProc, (void*)(uintptr_t)item,
                        L"StartMenuItem");
        }
    }
    StartListLayout(s);
}

// Returns the child under the point, or 0 for none or a null point. It may be a separator, so
// callers check the id against START_MENU_ITEMS.
unsigned StartListHit(const StartListState* s, const FramePointF* at) {
    if (!at)
        return 0;
    for (unsigned child = FrameGetRelation(s->frame, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(s->frame, FRAME_REL_CHILD_NEXT, child)) {
        const FrameRectF r = FrameGetRect(child);
        // The lower edges count as inside and the upper ones as outside, so a point on the line
        // between two stacked children belongs to one of them: with 0 to 20 and 20 to 40, y = 20
        // hits the upper.
        if (at->x >= r.x0 && at->x < r.x1 && at->y >= r.y0 && at->y < r.y1)
            return child;
    }
    return 0;
}

// Moves the highlight while the mouse is held from the button. It returns early when nothing
// changed, since every move of such a drag ends up here. The old item is switched off before the
// new one is switched on, and START_MENU_ITEMS clears the highlight.
void StartListHover(StartListState* s, unsigned item) {
    if (item == s->hovered)
        return;
    if (unsigned old = s->hovered < START_MENU_ITEMS ? FrameGetChild(s->frame, s->hovered) : 0)
        FrameSendMessage(old, GM_START_MENU_ITEM_MSG_HOVER, 0, 0);
    s->hovered = item;
    if (unsigned now = item < START_MENU_ITEMS ? FrameGetChild(s->frame, item) : 0)
        FrameSendMessage(now, GM_START_MENU_ITEM_MSG_HOVER, 1, 0);
}

// ---- an item ----

struct StartItemState {
    // State of one item in the list, with the press point in the item's units. It is deleted with
    // the list, so code that sends a notice which may close the list must not touch it afterwards.
    FramePointF press = {0, 0};
    bool dragging = false;
    bool pressed = false;
    unsigned frame = 0;
    unsigned item = START_MENU_ITEMS;
};

StartItemState* StartItemGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<StartItemState*>(*hdr->param) : nullptr;
}

// A missing child counts as size zero. An item without a key has no key child, so both size and
// layout rely on this.
FrameSizeF StartItemChildSize(unsigned item, unsigned code) {
    const unsigned child = FrameGetChild(item, code);
    return child ? FrameCalcDims(child, nullptr) : FrameSizeF{0, 0};
}

// The parts must agree with the positions in StartItemLayout. A label 60 wide and a key 10 wide
// give 24 + 60 + 4 + 30 = 118; a key 40 wide gives 24 + 60 + 4 + 48 = 136. An item without a key
// still reserves the narrow column of 30, so its label ends where the others' may.
FrameSizeF StartItemSize(const StartItemState* s) {
    const float label = StartItemChildSize(s->frame, GM_START_MENU_ITEM_CHILD_LABEL).w;
    const float key = StartItemChildSize(s->frame, GM_START_MENU_ITEM_CHILD_KEY).w;
    const float keyPart = key <= START_ITEM_KEY_NARROW ? 30.0f : key + 8.0f;
    return FrameSizeF{24.0f + label + 4.0f + keyPart, (float)GM_START_MENU_ITEM_HEIGHT};
}

void StartItemLayout(const StartItemState* s) {
    const FrameSizeF size = FrameGetSize(s->frame);
    const FrameRectF r = FrameGetClientRect(s->frame);
    // Each axis falls back to the frame's own size when the client area is empty, so the layout
    // still has a size to work with.
    const float w = r.x1 - r.x0 > 0 ? r.x1 - r.x0 : size.w, h = r.y1 - r.y0 > 0 ? r.y1 - r.y0 : size.h;
    auto place = [&](unsigned code, float x, float y, float cw, float ch) {
        if (unsigned child = FrameGetChild(s->frame, code)) {
            const FramePointF at = {x, y};
            const FrameSizeF sz = {cw, ch};
            FrameSetPlacementEx(child, &at, &sz, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
    };
    place(GM_START_MENU_ITEM_CHILD_ICON, 0, (h - START_ITEM_ICON_SIDE) / 2, START_ITEM_ICON_SIDE,
          START_ITEM_ICON_SIDE);
    place(GM_START_MENU_ITEM_CHILD_HIGHLIGHT, 0, 0, w, h);
    const FrameSizeF label = StartItemChildSize(s->frame, GM_START_MENU_ITEM_CHILD_LABEL);
    place(GM_START_MENU_ITEM_CHILD_LABEL, START_ITEM_LABEL_X, (h - GM_START_MENU_ITEM_HEIGHT) / 2, label.w,
          GM_START_MENU_ITEM_HEIGHT);
    const FrameSizeF key = StartItemChildSize(s->frame, GM_START_MENU_ITEM_CHILD_KEY);
    // In an item 118 wide a key 10 wide starts at 118 - 13 - 5 = 100, centred in the last 26
    // units. In one 136 wide a key 40 wide starts at 92 and ends 4 short of the edge, 4 units
    // clear of a label that runs from 28 to 88.
    const float keyX = key.w <= START_ITEM_KEY_NARROW ? w - 13.0f - key.w / 2 : w - 4.0f - key.w;
    place(GM_START_MENU_ITEM_CHILD_KEY, keyX, (h - GM_START_MENU_ITEM_HEIGHT) / 2, key.w, GM_START_MENU_ITEM_HEIGHT);
}

// Creates a text child of an item. An unusable item turns both label and key grey; for a usable
// one keepColour leaves the text control's own colour, which is how the key differs from the
// label. Returns 0 on failure, and the layout then treats the child as missing.
unsigned StartItemText(unsigned item, unsigned code, unsigned style, const wchar_t* coded, bool usable,
                       bool keepColour) {
    const unsigned text = FrameCreate(item, style, code, CtlTextProc, (void*)coded, nullptr);
    if (!text)
        return 0;
    FrameSetTextStyle(text, START_ITEM_TEXT_STYLE);
    FrameSendMessage(text, CTLTEXT_MSG_SET_STYLE, START_ITEM_TEXT_EFFECTS, 0);
    if (!usable)
        FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, START_ITEM_COLOUR_GREY, 0);
    else if (!keepColour)
        FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, START_ITEM_COLOUR_USABLE, 0);
    return text;
}

void StartItemCreate(StartItemState* s) {
    const unsigned frame = s->frame, item = s->item;
    // Read once, when the list opens. The list is built anew at each opening, so the colours catch
    // up then and not while it is open.
    const bool usable = GmStartMenuIsItemUsable(item);
    // The icon is left with just the hover mouse flag; pressing and dragging are handled by the
    // item itself.
    if (unsigned icon = FrameCreate(frame, START_ITEM_ICON_STYLE, GM_START_MENU_ITEM_CHILD_ICON, GmStartMenuIconProc,
                                    (void*)(uintptr_t)item, nullptr))
        FrameSetMouseFlags(icon, FRAME_MOUSE_HOVER, ~(unsigned)FRAME_MOUSE_HOVER);
    if (unsigned highlight =
            FrameCreate(frame, 0, GM_START_MENU_ITEM_CHILD_HIGHLIGHT, GmCtlSelectionProc, nullptr, nullptr))
        FrameSetLayer(highlight, -1);
    StartItemText(frame, GM_START_MENU_ITEM_CHILD_LABEL, START_ITEM_LABEL_STYLE,
                  TextEncodeId(GmStartMenuGetText(item)), usable, false);
    // Preset to no key, so an item for which the lookup stores nothing gets no key text.
    unsigned control = 0, key = START_MENU_NO_KEY;
    GmStartMenuGetKey(item, &control, &key);
    if (key != START_MENU_NO_KEY)
        StartItemText(frame, GM_START_MENU_ITEM_CHILD_KEY, START_ITEM_KEY_STYLE, ConstKeyGetDisplayName(key), usable,
                      true);
    // A first placement with the sizes known so far; it is repeated when a text reports that it
    // has decoded.
    StartItemLayout(s);
}

// Serves both ways of hovering: the item's own mouse-over message, and the list's hover message
// while the mouse is held from the button.
void StartItemHighlight(StartItemState* s, bool on) {
    if (unsigned highlight = FrameGetChild(s->frame, GM_START_MENU_ITEM_CHILD_HIGHLIGHT))
        FrameSendMessage(highlight, GM_CTL_SELECTION_MSG_HOVER, on, 0);
    if (unsigned icon = FrameGetChild(s->frame, GM_START_MENU_ITEM_CHILD_ICON))
        FrameSendMessage(icon, GM_START_MENU_ICON_MSG_HIGHLIGHT, on, 0);
}

// Turns a held press into a drag of the item's icon. It needs a press that began on this item, no
// drag under way and the button still down.
void StartItemMove(StartItemState* s, const FrameMouseRecord* m) {
    if (!s->pressed || s->dragging || !(m->buttonState & FRAME_MOUSE_BUTTON0))
        return;
    const float dx = m->x - s->press.x, dy = m->y - s->press.y;
    if (dx * dx + dy * dy < START_DRAG_DISTANCE_SQ)
        return;
    // Set before the drag starts: a release with this flag set is not taken as a choice.
    s->dragging = true;
    if (!FrameGetGlobalCounter())
        FrameDragDestroyFrame();
    FrameDragCreateFrame(GM_START_MENU_ICON_STYLE_NO_TIP, GmStartMenuIconProc, (void*)(uintptr_t)s->item,
                         GM_START_MENU_ICON_SIZE, GM_START_MENU_ICON_SIZE, START_ITEM_GRAB, START_ITEM_GRAB);
    // The drag carries its kind and the item number. StartItemDragEnd checks the same kind when
    // the drag comes back.
    FrameDragStart(s->frame, 0, 0, GM_START_MENU_DRAG_ITEM, (void*)(uintptr_t)s->item, 0);
}

// Runs at the end of a drag whether or not it was accepted, so the press state is cleared and the
// icon removed before the outcome is looked at.
void StartItemDragEnd(StartItemState* s, const FrameDragRecord* rec) {
    s->dragging = false;
    s->pressed = false;
    // The icon that followed the pointer goes with the drag: left behind it
    // would stay on the screen over the view.
    FrameDragDestroyFrame();
    // A drop counts when the target answered with the item kind. Otherwise the function returns
    // without a notice and the list stays open.
    if (rec->kind != GM_START_MENU_DRAG_ITEM || (int)rec->dropResult != (int)GM_START_MENU_DRAG_ITEM)
        return;
    // The icon's lower-left corner where the pointer let it go, in the
    // button's units.
    const unsigned list = FrameGetParentId(s->frame);
    const unsigned bar = list ? FrameGetParentId(list) : 0;
    if (!bar)
        return;
    // With the grab offset of 12, a release at (100, 50) puts the corner at (88, 38).
    const FramePointF corner = {rec->x - START_ITEM_GRAB, rec->y - START_ITEM_GRAB};
    FramePointF inBar = corner;
    FrameMapPoint(&inBar, s->frame, &corner, bar);
    // Converted to the button's units because the button destroys the list and this item while
    // handling the notice, and maps the point on to the view itself. The local point lives through
    // the nested calls, but the state must not be used after this line.
    FrameNotify(s->frame, START_NOTIFY_DRAGGED, (uintptr_t)&inBar, s->item);
}

}  // namespace

// ---- frame procedures ----

int GmStartMenuBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Messages about the class, and creation and destruction, are handled first because they need
    // no existing state. The second switch runs with a valid state.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            if (FrameClassQuery* query = (FrameClassQuery*)param1) {
                // Builds the class on the check button and gives it the title as its create
                // parameter, so the base button has a label from the start.
                FrameAnswerClassQuery(param1, UiCtlBtnProc, START_BAR_CLASS_STYLES);
                query->baseCreateParam = const_cast<wchar_t*>(TextEncodeId(GM_START_MENU_BAR_TITLE));
            }
            return 0;
        case FRAME_MSG_CLASS_REGISTERED: {
            if (sm_imageList) {
                AssertFail("!sm_imageList", __FILE__, __LINE__);
                return 0;
            }
            wchar_t path[ARCHIVE_PATH_CHARS];
            // The art is named by a file id, which is turned into a path for the image list to
            // load from.
            ArchiveFileIdToPath(GM_START_MENU_BAR_ART, path);
            sm_imageList = FrameImageListCreate(17, 7, 18, Coord2u{START_BAR_IMAGE_W, START_BAR_IMAGE_H},
                                                Coord2u{START_BAR_ART_SIDE, START_BAR_ART_SIDE}, path,
                                                START_BAR_IMAGES);
            return 0;
        }
        case FRAME_MSG_CLASS_RELEASED:
            if (!sm_imageList) {
                AssertFail("sm_imageList", __FILE__, __LINE__);
                return 0;
            }
            HandleClose(sm_imageList);
            sm_imageList = nullptr;
            return 0;
        case FRAME_MSG_CREATE:
            // The slot is filled before the default procedure runs, so messages sent while the
            // base button is being created already find the state. A slot in use is left alone,
            // and a failed allocation leaves a frame with default behaviour.
            if (hdr->param && !*hdr->param) {
                if (StartBarState* s = new (std::nothrow) StartBarState()) {
                    s->frame = hdr->frameId;
                    *hdr->param = s;
                    FrameSetMouseFlags(s->frame, START_BAR_MOUSE_FLAGS, 0);
                    const wchar_t* tip = TextEncodeId(GM_START_MENU_BAR_TIP);
                    // The size is in bytes and counts the terminator: with two-byte characters, a
                    // coded text of 10 gives 22.
                    FrameSetTip(s->frame, 0, UiTipTextProc, tip, (unsigned)((wcslen(tip) + 1) * sizeof(wchar_t)));
                }
            }
            return FrameDefProc(hdr, param1, param2);
        case FRAME_MSG_DESTROY:
            // The slot is cleared along with the delete, so messages that arrive during the rest
            // of the destruction go to the default procedure instead of to freed memory.
            if (StartBarState* s = StartBarGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
            }
            return FrameDefProc(hdr, param1, param2);
        default:
            break;
    }
    StartBarState* s = StartBarGet(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        // Answered without calling the base, which keeps the base button from drawing its face.
        case FRAME_MSG_DRAW_ELEMENT:
            return 1;
        case FRAME_MSG_CLIENT_INSETS:
            // No face is drawn, so none of its border: the art and the
            // label lay out over the whole button.
            if (FrameRectF* insets = (FrameRectF*)param2)
                *insets = FrameRectF{0, 0, 0, 0};
            return 1;
        case FRAME_MSG_CONTENT:
            if (param1)
                StartBarDraw(s, (const FrameContentRecord*)param1);
            break;
        case CTL_BTN_MSG_DRAW_LABEL:
            StartBarLabel(s, (const FrameTextRecord*)param1);
            return 1;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = (const FrameSizeQuery*)param1)
                if (q->result)
                    *q->result = FrameSizeF{GM_START_MENU_BAR_WIDTH, GM_START_MENU_BAR_HEIGHT};
            return 1;
        case FRAME_MSG_PLACED:
            if (const FramePlacedRecord* p = (const FramePlacedRecord*)param1) {
                // Decided by the button's left edge: in a parent 800 wide, x = 390 counts as left
                // and x = 400 as right. The redraw happens on a change of side, not on every move.
                const bool side = p->x < p->parentWidth / 2;
                if (side != s->side) {
                    s->side = side;
                    FrameInvalidate(s->frame);
                }
            }
            break;
        case FRAME_MSG_BUTTON_DOWN: {
            const FrameMouseRecord* m = (const FrameMouseRecord*)param1;
            // The base button handles the press first, so when an open list is then destroyed, its
            // uncheck comes after whatever the base did to the check state.
            const int result = FrameDefProc(hdr, param1, param2);
            if (m && m->button == 0) {
                s->press = FramePointF{m->x, m->y};
                s->pressed = true;
                s->dragging = false;
                StartBarToggle(s->frame);
            }
            return result;
        }
        case FRAME_MSG_MOUSE_MOVE:
            if (const FrameMouseRecord* m = (const FrameMouseRecord*)param1) {
                // Needs both the press seen by this button and the button still being down, so a
                // release that went unseen does not leave the list following the pointer.
                if (s->pressed && (m->buttonState & FRAME_MOUSE_BUTTON0)) {
                    const float dx = m->x - s->press.x, dy = m->y - s->press.y;
                    if (!s->dragging && dx * dx + dy * dy >= START_DRAG_DISTANCE_SQ)
                        s->dragging = true;
                    if (s->dragging)
                        StartBarToList(s, m, GM_START_MENU_LIST_MSG_HOVER);
                }
            }
            break;
        case FRAME_MSG_BUTTON_UP:
            if (const FrameMouseRecord* m = (const FrameMouseRecord*)param1) {
                // The outcome is saved before the flags are cleared, and the flags are cleared
                // before the choice is sent, because choosing destroys the list and notifies the
                // view. A release without a drag leaves the list open for a separate click.
                const bool chose = m->button == 0 && s->dragging;
                s->pressed = false;
                s->dragging = false;
                if (chose)
                    StartBarToList(s, m, GM_START_MENU_LIST_MSG_CHOOSE);
            }
            break;
        case GM_START_MENU_MSG_TOGGLE:
            StartBarToggle(s->frame);
            // No press reached the base button here, so the check state is set by hand. Reading it
            // from the list's existence also gives 0 when the list could not be created.
            CtlSetValue71(s->frame, FrameGetChild(s->frame, GM_START_MENU_CHILD_LIST) != 0);
            return 1;
        case FRAME_MSG_DRAG_OVER:
            if (const FrameDragRecord* d = (const FrameDragRecord*)param1)
                if (d->kind == GM_START_MENU_DRAG_ICON && d->dropResult)
                    *(int*)d->dropResult = (int)GM_START_MENU_DRAG_ITEM;
            return 1;
        case FRAME_MSG_DROP:
            return 1;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = (const FrameNotifyRecord*)param1)
                if (n->childId == GM_START_MENU_CHILD_LIST) {
                    StartBarListNotify(s, n);
                    return 1;
                }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmStartMenuListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, UiCtlPanelProc);
            return 0;
        case FRAME_MSG_CREATE: {
            // The base panel is created first, so it is ready when StartListCreate adds children
            // to it.
            const int result = FrameDefProc(hdr, param1, param2);
            if (hdr->param && !*hdr->param) {
                if (StartListState* s = new (std::nothrow) StartListState()) {
                    s->frame = hdr->frameId;
                    *hdr->param = s;
                    StartListCreate(s);
                }
            }
            return result;
        }
        case FRAME_MSG_DESTROY:
            if (StartListState* s = StartListGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
            }
            return FrameDefProc(hdr, param1, param2);
        default:
            break;
    }
    StartListState* s = StartListGet(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_CLIENT_INSETS:
            if (FrameRectF* insets = (FrameRectF*)param2)
                *insets = StartListBorder(s);
            return 1;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = (const FrameSizeQuery*)param1)
                if (q->result)
                    *q->result = s->content;
            return 1;
        // Sent by an item whose text has decoded, since its new width can change the width of the
        // whole list.
        case START_LIST_MSG_RELAYOUT:
            StartListLayout(s);
            return 1;
        case GM_START_MENU_LIST_MSG_CHOOSE: {
            const unsigned child = StartListHit(s, (const FramePointF*)param1);
            const unsigned id = child ? FrameGetChildId(child) : START_MENU_ITEMS;
            // Releasing over a separator or outside the children sends nothing, so the list stays
            // open.
            if (id < START_MENU_ITEMS)
                FrameNotify(s->frame, START_NOTIFY_CHOSEN, id, 0);
            return 1;
        }
        case GM_START_MENU_LIST_MSG_HOVER: {
            const unsigned child = StartListHit(s, (const FramePointF*)param1);
            const unsigned id = child ? FrameGetChildId(child) : START_MENU_ITEMS;
            // A separator's id is replaced by START_MENU_ITEMS, so moving onto one clears the
            // highlight.
            StartListHover(s, id < START_MENU_ITEMS ? id : (unsigned)START_MENU_ITEMS);
            return 1;
        }
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = (const FrameNotifyRecord*)param1) {
                // Passes items' notices to the button unchanged. Separators fail the id test and
                // go to the default procedure with the rest.
                if (n->childId < START_MENU_ITEMS && n->notifyId >= START_NOTIFY_DRAGGED &&
                    n->notifyId <= START_NOTIFY_ENDED) {
                    // The last thing the list does: the button closes it.
                    FrameNotify(s->frame, n->notifyId, n->param1, n->param2);
                    return 1;
                }
            }
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmStartMenuItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            if (hdr->param && !*hdr->param) {
                // The create message carries a pointer to the create parameter, and the
                // parameter's value is itself the item number. A missing pointer gives
                // START_MENU_ITEMS, which the range check below rejects, leaving a frame without
                // state.
                const unsigned item = param1 ? (unsigned)(uintptr_t) * (void* const*)param1 : START_MENU_ITEMS;
                if (item >= START_MENU_ITEMS) {
                    LogMsg(LOG_SEVERITY_WARNING, "GmStartMenu: list item %u out of range", item);
                    return result;
                }
                if (StartItemState* s = new (std::nothrow) StartItemState()) {
                    s->frame = hdr->frameId;
                    s->item = item;
                    *hdr->param = s;
                    StartItemCreate(s);
                }
            }
            return result;
        }
        case FRAME_MSG_DESTROY:
            if (StartItemState* s = StartItemGet(hdr)) {
                delete s;
                *hdr->param = nullptr;
            }
            return FrameDefProc(hdr, param1, param2);
        default:
            break;
    }
    StartItemState* s = StartItemGet(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = (const FrameSizeQuery*)param1)
                if (q->result)
                    *q->result = StartItemSize(s);
            return 1;
        case FRAME_MSG_CLIENT_CHANGED:
            // Places the children again for the new client size, for instance after the list has
            // given the item its full width.
            StartItemLayout(s);
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = (const FrameNotifyRecord*)param1)
                if (n->childId == GM_START_MENU_ITEM_CHILD_LABEL || n->childId == GM_START_MENU_ITEM_CHILD_KEY) {
                    // The text's size is known from here on. The item places its children first;
                    // then the list measures its items again and resizes. Other notices from the
                    // two texts are swallowed.
                    if (n->notifyId == CTLTEXT_NOTIFY_DECODED) {
                        StartItemLayout(s);
                        if (unsigned list = FrameGetParentId(s->frame))
                            FrameSendMessage(list, START_LIST_MSG_RELAYOUT, 0, 0);
                    }
                    return 1;
                }
            break;
        case GM_START_MENU_ITEM_MSG_HOVER:
            StartItemHighlight(s, param1 != 0);
            return 1;
        case FRAME_MSG_MOUSE_OVER:
            StartItemHighlight(s, param1 != 0);
            break;
        case FRAME_MSG_BUTTON_DOWN:
            if (const FrameMouseRecord* m = (const FrameMouseRecord*)param1)
                if (m->button == 0) {
                    s->press = FramePointF{m->x, m->y};
                    s->pressed = true;
                    s->dragging = false;
                }
            return 1;
        case FRAME_MSG_MOUSE_MOVE:
            if (param1)
                StartItemMove(s, (const FrameMouseRecord*)param1);
            break;
        case FRAME_MSG_BUTTON_UP:
            if (const FrameMouseRecord* m = (const FrameMouseRecord*)param1) {
                // Needs a press that began on this item. When the mouse was pressed on the button
                // and dragged here, the choice comes through the list's choose message instead.
                if (m->button == 0 && s->pressed && !s->dragging) {
                    // Cleared before the notice, because the button destroys the list and this
                    // state while handling it.
                    s->pressed = false;
                    FrameNotify(s->frame, START_NOTIFY_CHOSEN, s->item, 0);   // the list may go with it
                    return 1;
                }
            }
            return 1;
        case FRAME_MSG_DRAG_END:
            if (param1)
                StartItemDragEnd(s, (const FrameDragRecord*)param1);
            return 1;
        case START_ITEM_MSG_ACTIVATE:
            // Gives the same notices as the mouse does, so a choice made this way goes through the
            // same usability test in the button. The item number sent with the end notice is not
            // used there.
            if (param1 == 1)
                FrameNotify(s->frame, START_NOTIFY_CHOSEN, s->item, 0);
            else if (param1 == 2)
                FrameNotify(s->frame, START_NOTIFY_ENDED, s->item, 0);
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the heads-up element ----

void GmStartMenuCreateHud(unsigned view) {
    // Calling this again for a view that already has the button keeps the existing one. The icons
    // below are requested either way, even if the button could not be created.
    if (!FrameGetChild(view, GM_VIEW_CODE_START_MENU_BAR)) {
        const unsigned bar = FrameCreate(view, GM_START_MENU_BAR_STYLE, GM_VIEW_CODE_START_MENU_BAR,
                                         GmStartMenuBarProc, nullptr, L"StartMenuBar");
        if (!bar) {
            LogMsg(LOG_SEVERITY_WARNING, "GmStartMenu: the start-menu button was not created");
        } else {
            FrameSetLayer(bar, GM_START_MENU_BAR_LAYER);
            FrameSetTitle(bar, TextEncodeId(GM_START_MENU_BAR_TITLE));
            // A nonzero mask for this control hides the new button; it still exists and can be
            // found by its code.
            if (ControlGetMask(view, GM_VIEW_CODE_START_MENU_BAR))
                FrameShow(bar, 0);
        }
    }
    GmStartMenuCreateIcons(view);
}

// Goes through the button's message rather than toggling the list directly, because the message
// also sets the check state. Without a button nothing happens.
void GmStartMenuToggle(unsigned view) {
    if (unsigned bar = FrameGetChild(view, GM_VIEW_CODE_START_MENU_BAR))
        FrameSendMessage(bar, GM_START_MENU_MSG_TOGGLE, 0, 0);
}

// Returns 0 both for a zero button and for a closed list, so the result also tells whether the
// menu is open.
unsigned GmStartMenuGetList(unsigned bar) {
    return bar ? FrameGetChild(bar, GM_START_MENU_CHILD_LIST) : 0;
}
