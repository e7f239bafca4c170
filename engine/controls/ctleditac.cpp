// Auto-complete edit.
//
// The control keeps the candidates (each with the item code it got when it
// was first seen, so that setting the same block again keeps the items)
// and the text as the user last typed it, without a completion.  The edit's
// own change notification drives everything: the pop-up filters its items
// by the text, and when the user added characters the text is completed
// with the first shown item, the completed part selected.  Changing the
// edit's text from here raises the same notification; it is ignored while
// the control itself is the one changing the text.
#include "engine/controls/ctleditac.h"

#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextsel.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"

namespace {

enum : unsigned {
    POPUP_STYLES = 0x20128,
    ITEM_STYLES = 0xE001,
    EDITAC_KEY_DOWN = 28,
    EDITAC_KEY_UP = 31,
};

struct Candidate {
    std::wstring text;
    bool generation;
    unsigned code;
};

struct AcState {
    unsigned frameId;
    std::wstring typed;
    std::vector<Candidate> candidates;
    unsigned nextCode = 0;
    bool generation = false;
    bool changing = false;      // the control is setting the edit's text
};

AcState* EditAcState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<AcState*>(*hdr->param) : nullptr;
}

wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? (wchar_t)(c - L'A' + L'a') : c;
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// Whether text begins with prefix, ASCII letters without case.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
            return false;
    return true;
}

std::wstring EditText(unsigned frameId) {
    uint32_t length = 0;
    FrameSendMessage(frameId, CTL_EDIT_MSG_GET_LENGTH, 0, reinterpret_cast<uintptr_t>(&length));
    std::vector<wchar_t> buffer(length + 1, 0);
    CtlEditGetText(frameId, length + 1, buffer.data());
    return std::wstring(buffer.data());
}

std::wstring ItemText(unsigned item) {
    TArray<wchar_t> text;
    CtlTextSelectableGetText(item, &text);
    return text.Count() ? std::wstring(text.Ptr()) : std::wstring();
}

void SetEditText(AcState* s, const std::wstring& text, uint32_t cursor, uint32_t term) {
    s->changing = true;
    CtlEditSetText(s->frameId, text.c_str());
    s->changing = false;
    if (!FrameIsValid(s->frameId))
        return;
    CtlPairArg selection = {cursor, term};
    FrameSendMessage(s->frameId, CTL_EDIT_MSG_SET_SELECTION, reinterpret_cast<uintptr_t>(&selection), 0);
}

unsigned Popup(const AcState* s) {
    return FrameGetChild(s->frameId, CHILD_CANDIDATE_LIST);
}

unsigned EditAcList(const AcState* s) {
    unsigned popup = Popup(s);
    return popup ? CtlViewGetPage(popup) : 0;
}

CtlEditAcLayout EditAcGetLayout(unsigned frameId) {
    CtlEditAcLayout layout = {CtlTextSelectableProc, CtlViewProc, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f};
    FrameSendMessage(frameId, CTL_EDITAC_MSG_LAYOUT, 0, reinterpret_cast<uintptr_t>(&layout));
    return layout;
}

int SortItems(unsigned itemA, unsigned itemB) {
    return CtlTextSelectableGreater(itemA, itemB) ? 1 : 0;
}

void EditAcAddItem(unsigned list, FRAMEPROC itemProc, const Candidate& c) {
    unsigned item = CtlFrameListAddItem(list, ITEM_STYLES, c.code, itemProc, nullptr);
    // Candidates are plain texts: shown as they stand, without decoding.
    if (item)
        FrameSendMessage(item, CTL_TEXTSEL_MSG_SET_TEXT, reinterpret_cast<uintptr_t>(c.text.c_str()), 0);
    FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, c.code, 0);
}

void EditAcFilter(AcState* s, const std::wstring& text) {
    unsigned list = EditAcList(s);
    if (!list)
        return;
    for (const Candidate& c : s->candidates) {
        unsigned item = CtlFrameListGetItemFrameId(list, c.code);
        if (!item)
            continue;
        std::wstring itemText = ItemText(item);
        if (!itemText.empty())
            CtlFrameListShowItem(list, c.code, StartsWith(itemText, text));
    }
}

void CreatePopup(AcState* s) {
    if (Popup(s)) {
        AssertFail("!FrameGetChild(m_frameId, CHILD_CANDIDATE_LIST)", __FILE__, __LINE__);
        return;
    }
    CtlEditAcLayout layout = EditAcGetLayout(s->frameId);
    CtlViewCreate content = {0, CtlFrameListSelectableProc, nullptr};
    unsigned popup = FrameCreate(s->frameId, POPUP_STYLES, CHILD_CANDIDATE_LIST, layout.containerProc, &content, nullptr);
    if (!popup)
        return;
    FrameSetLayer(popup, -1);
    unsigned list = CtlViewGetPage(popup);
    if (!list)
        return;
    CtlFrameListSetSortFunc(list, SortItems);
    for (const Candidate& c : s->candidates)
        EditAcAddItem(list, layout.itemProc, c);
    FrameRelayout(s->frameId);
}

void TextChanged(AcState* s, unsigned styles) {
    unsigned frameId = s->frameId;
    std::wstring text = EditText(frameId);
    if (text.empty() && !(styles & CTL_EDIT_STYLE_AUTOCOMPLETE_ALL)) {
        if (unsigned popup = Popup(s))
            FrameDestroy(popup);
    } else if (FrameHasFocus(frameId)) {
        if (Popup(s))
            EditAcFilter(s, text);
        else {
            CreatePopup(s);
            EditAcFilter(s, text);
        }
    }
    if (!FrameIsValid(frameId))
        return;
    if (text.size() > s->typed.size()) {
        unsigned list = EditAcList(s);
        unsigned first = 0, code = 0;
        if (list)
            CtlFrameListGetRelativeShownItem(list, CTL_FRAMELIST_REL_FIRST, 0, &first, &code);
        if (first) {
            std::wstring completion = ItemText(first);
            if (completion.size() >= text.size() && StartsWith(completion, text))
                SetEditText(s, completion, (uint32_t)completion.size(), (uint32_t)text.size());
        }
    } else if (unsigned list = EditAcList(s)) {
        CtlFrameListClearSelection(list);
    }
    if (FrameIsValid(frameId))
        s->typed = text;
}

void Walk(AcState* s, bool down) {
    unsigned list = EditAcList(s);
    if (!list)
        return;
    unsigned selected = 0;
    unsigned item = 0, code = 0;
    if (CtlFrameListGetSelection(list, &selected)) {
        CtlFrameListGetRelativeShownItem(list, down ? CTL_FRAMELIST_REL_AFTER : CTL_FRAMELIST_REL_BEFORE, selected,
                                         &item, &code);
        if (!item) {
            CtlFrameListClearSelection(list);
            SetEditText(s, s->typed, (uint32_t)s->typed.size(), (uint32_t)s->typed.size());
            return;
        }
    } else {
        CtlFrameListGetRelativeShownItem(list, down ? CTL_FRAMELIST_REL_FIRST : CTL_FRAMELIST_REL_LAST, 0, &item,
                                         &code);
        if (!item)
            return;
    }
    CtlFrameListSelectItem(list, code);
    std::wstring text = ItemText(item);
    SetEditText(s, text, (uint32_t)text.size(), (uint32_t)text.size());
    if (!FrameIsValid(s->frameId))
        return;
    unsigned popup = Popup(s);
    if (!popup)
        return;
    // The item's rectangle relative to the view's page.
    FrameRectF rect = FrameGetRect(item);
    FrameRectF page = FrameGetRect(CtlViewGetPage(popup));
    FrameRectF relative = {rect.x0 - page.x0, rect.y0 - page.y0, rect.x1 - page.x0, rect.y1 - page.y0};
    CtlViewMakeVisible(popup, &relative);
}

void SetCandidates(AcState* s, const CtlEditAcCandidates* block) {
    bool g = !s->generation;
    unsigned list = EditAcList(s);
    FRAMEPROC itemProc = list ? EditAcGetLayout(s->frameId).itemProc : nullptr;
    const wchar_t* p = block->strings;
    const wchar_t* end = p ? p + block->length : p;
    while (p && p < end) {
        const wchar_t* start = p;
        while (p < end && *p)
            ++p;
        std::wstring text(start, p);
        ++p;
        if (text.empty())
            continue;
        bool found = false;
        for (Candidate& c : s->candidates)
            if (EqualNoCase(c.text, text)) {
                c.generation = g;
                found = true;
                break;
            }
        if (found)
            continue;
        s->candidates.push_back({text, g, s->nextCode++});
        if (list)
            EditAcAddItem(list, itemProc, s->candidates.back());
    }
    for (size_t i = 0; i < s->candidates.size();) {
        if (s->candidates[i].generation == g) {
            ++i;
            continue;
        }
        if (list)
            FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, s->candidates[i].code, 0);
        s->candidates.erase(s->candidates.begin() + (ptrdiff_t)i);
    }
    s->generation = g;
}

void ItemNotified(AcState* s, const FrameNotifyRecord* item) {
    unsigned list = EditAcList(s);
    if (!list || !item)
        return;
    if (item->notifyId == CTL_TEXTSEL_NOTIFY_ACTIVATED) {
        std::wstring text = ItemText(item->frameId);
        SetEditText(s, text, (uint32_t)text.size(), 0);
        if (!FrameIsValid(s->frameId))
            return;
        s->typed = text;
        if (unsigned popup = Popup(s))
            FrameDestroy(popup);
    } else if (item->notifyId == CTL_TEXTSEL_NOTIFY_DECODED && item->param1 == 0) {
        FrameSendMessage(list, CTL_FRAMELIST_MSG_REPLACE, item->childId, 0);
        CtlFrameListShowItem(list, item->childId, StartsWith(ItemText(item->frameId), EditText(s->frameId)));
    }
}

void EditAcPlace(AcState* s, const FrameRectF& rect) {
    unsigned popup = Popup(s);
    if (!popup)
        return;
    CtlEditAcLayout layout = EditAcGetLayout(s->frameId);
    FrameSizeF size = {rect.x1 - rect.x0 - layout.xOffset + layout.widthChange, layout.height};
    if (size.w < 0.0f)
        size.w = 0.0f;
    size = FrameCalcDims(popup, &size);
    FramePointF at = {rect.x0 + layout.xOffset, rect.y0 + layout.offsetAbove - size.h};
    FramePointF onRoot = {0, 0};
    FrameMapPoint(&onRoot, s->frameId, &at, 0);
    if (onRoot.y < 0.0f)
        at.y = rect.y1 + layout.offsetBelow;
    FrameSetPlacementEx(popup, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

}  // namespace

int CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlEditProc);
        return 0;
    case FRAME_MSG_CREATE: {
        if (*hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return FrameDefProc(hdr, param1, param2);
        }
        AcState* s = new AcState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    case CTL_EDITAC_MSG_LAYOUT:
        return 0;
    default:
        break;
    }
    AcState* s = EditAcState(hdr);
    if (!s || !hdr->frameId) {
        if (hdr->frameId && hdr->msgId >= FRAME_MSG_EX)
            AssertFail("ptr", __FILE__, __LINE__);
        return FrameDefProc(hdr, param1, param2);
    }
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case CTL_EDITAC_MSG_SET_CANDIDATES:
        if (param1)
            SetCandidates(s, reinterpret_cast<const CtlEditAcCandidates*>(param1));
        return 0;
    case FRAME_MSG_NOTIFY_SELF: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->frameId == frameId && n->notifyId == CTL_EDIT_NOTIFY_CHANGED && !s->changing) {
            TextChanged(s, hdr->styles);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (n && n->childId == CHILD_CANDIDATE_LIST && FrameGetParentId(n->frameId) == frameId &&
            n->notifyId == FRAME_NOTIFY_EX) {
            ItemNotified(s, reinterpret_cast<const FrameNotifyRecord*>(n->param1));
            return 0;
        }
        break;
    }
    case FRAME_MSG_KEY_DOWN: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (key && (key->key == EDITAC_KEY_DOWN || key->key == EDITAC_KEY_UP)) {
            Walk(s, key->key == EDITAC_KEY_DOWN);
            return 1;
        }
        break;
    }
    case FRAME_MSG_KEY_FOCUS: {
        int result = FrameDefProc(hdr, param1, param2);
        if (!FrameIsValid(frameId))
            return result;
        if (!param1) {
            if (unsigned popup = Popup(s))
                FrameDestroy(popup);
        } else if ((hdr->styles & CTL_EDIT_STYLE_AUTOCOMPLETE_ALL) && !Popup(s)) {
            // Items are made hidden; the text decides which show.
            CreatePopup(s);
            EditAcFilter(s, EditText(frameId));
        }
        return result;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        int result = FrameDefProc(hdr, param1, param2);
        if (param1 && FrameIsValid(frameId))
            EditAcPlace(s, reinterpret_cast<const FrameClientChangedRecord*>(param1)->frameRect);
        return result;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
