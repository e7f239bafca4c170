// Template save window (templates.h): stores a build as a template file,
// either an agent's current build or a record the code window handed
// over.  The list chooses the folder (or a template to overwrite) and the
// name field the name: "Name\" enters a folder of that name in any letter
// case, "..\" goes up, and an existing template's name selects it.
//
// The typed name is joined to the list's path only when it stays a name:
// a component "." or "..", a drive or a leading backslash is refused with
// the store's "name not usable" result, so no typed text can place a file
// outside the type's folder.
#include <string.h>
#include <wchar.h>

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/game/templates/templatesint.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    TSAVE_BUTTON_STYLES = 0x20100,
    TSAVE_NAME_STYLES = 0x20100,
    TSAVE_SUMMARY_STYLES = 0x1100,
    TSAVE_LABEL_STYLES = 0x100,
};
const float TSAVE_BUTTON_MIN = 100.0f;
const float TSAVE_LIST_MIN = 120.0f;

// One per window, owned by the frame's slot. The build is a copy, so once it is valid the window
// no longer depends on the agent or on the record it was opened with.
struct TSaveState {
    unsigned frame;
    uint32_t agent;
    std::wstring agentName;     // coded
    unsigned type;
    // True once the member that matches type, equip or skill, holds a usable build. Nothing is
    // saved while it is false.
    bool valid;
    AccountTemplateDataEquip equip;
    AccountTemplateDataSkill skill;
};

TSaveState* TSaveGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TSaveState*>(*hdr->param) : nullptr;
}

unsigned TSaveChild(const TSaveState* s, unsigned child) { return FrameGetChild(s->frame, child); }

std::wstring TSaveName(const TSaveState* s) {
    return TemplatesEditText(TSaveChild(s, TEMPLATES_SAVE_CHILD_NAME), TEMPLATES_PATH_CHARS);
}

std::wstring TSavePath(const TSaveState* s) {
    // The list message carries no buffer size, so the array has to keep the TEMPLATES_PATH_CHARS
    // length. Zeroing it yields an empty path when there is no list.
    wchar_t path[TEMPLATES_PATH_CHARS] = {};
    if (const unsigned list = TSaveChild(s, TEMPLATES_SAVE_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_PATH, (uintptr_t)path, 0);
    return path;
}

TemplatesListSelection TSaveSelection(const TSaveState* s) {
    // The default means "template side, nothing selected". Without a list the window therefore
    // shows Save and not the folder button.
    TemplatesListSelection sel = {0, 1};
    if (const unsigned list = TSaveChild(s, TEMPLATES_SAVE_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_SELECTION, (uintptr_t)&sel, 0);
    return sel;
}

// The pair has four meanings: a template, no template (0, 1), a folder (id, 0) and the way up (0,
// 0).
void TSaveSelect(const TSaveState* s, uint32_t id, uint32_t isTemplate) {
    const TemplatesListSelection sel = {id, isTemplate};
    if (const unsigned list = TSaveChild(s, TEMPLATES_SAVE_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SELECT, (uintptr_t)&sel, 0);
}

// Save and the folder button take turns in the same place. On a template selection Save is shown
// and needs a name; on a folder it gives way to the other button, labelled as open or as up when
// the id is 0. Without a valid build Save stays visible but disabled.
void TSaveButtons(TSaveState* s) {
    bool enable = false, saveShown = true;
    if (s->valid) {
        const TemplatesListSelection sel = TSaveSelection(s);
        if (sel.isTemplate) {
            enable = !TSaveName(s).empty();
        } else {
            if (const unsigned open = TSaveChild(s, TEMPLATES_SAVE_CHILD_OPEN))
                CtlBtnSetCodedText(open, TextEncodeId(sel.id ? TEMPLATES_TEXT_OPEN_FOLDER : TEMPLATES_TEXT_UP));
            saveShown = false;
        }
    }
    const unsigned save = TSaveChild(s, TEMPLATES_SAVE_CHILD_SAVE);
    FrameEnable(save, enable ? 1 : 0);
    FrameShow(save, saveShown ? 1 : 0);
    FrameShow(TSaveChild(s, TEMPLATES_SAVE_CHILD_OPEN), saveShown ? 0 : 1);
    // TSaveLayout places only buttons that are shown, so a swap of the two needs a new layout.
    FrameRelayout(s->frame);
}

void TSaveSummary(TSaveState* s) {
    const unsigned summary = TSaveChild(s, TEMPLATES_SAVE_CHILD_SUMMARY);
    if (!summary)
        return;
    const std::wstring name = TSaveName(s);
    // The title is the typed name if there is one, otherwise a phrase with the agent's name,
    // otherwise the "none" text.
    const wchar_t* title;
    if (!name.empty())
        title = TemplatesLiteral(name.c_str());
    else if (!s->agentName.empty())
        title = TextEncodeIdArgs(s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEMPLATES_TEXT_TITLE_SKILLS_OF
                                                                        : TEMPLATES_TEXT_TITLE_EQUIP_OF,
                                 TEXT_PARAM_CODED1, s->agentName.c_str(), 0);
    else
        title = TextEncodeId(TEMPLATES_TEXT_NONE);
    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TITLE, (uintptr_t)title, 0);
    // The message and the record have to be chosen by the same type test, since the summary
    // receives only an untyped address. Without a valid build it gets template id 0 instead.
    if (s->valid)
        FrameSendMessage(summary,
                         s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEMPLATES_SUMMARY_MSG_SET_SKILL
                                                                : TEMPLATES_SUMMARY_MSG_SET_EQUIP,
                         s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? (uintptr_t)&s->skill : (uintptr_t)&s->equip, 0);
    else
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TEMPLATE, 0, 0);
}

// For "Farm\Team" this gives "Team"; a path without a backslash is returned whole. The result
// points into the argument and lives no longer than it does.
const wchar_t* TSaveLeaf(const wchar_t* path) {
    const wchar_t* slash = wcsrchr(path, L'\\');
    return slash ? slash + 1 : path;
}

// Runs on each edit of the name field. Text ending in a backslash is a request to change folder;
// any other text is a template name that is matched against the files of the current folder, so
// that typing also moves the list's selection.
void TSaveNameChanged(TSaveState* s) {
    std::wstring name = TSaveName(s);
    const std::wstring path = TemplatesStorePath(TSavePath(s).c_str());
    const unsigned nameField = TSaveChild(s, TEMPLATES_SAVE_CHILD_NAME);
    if (!name.empty() && name.back() == L'\\') {
        name.pop_back();
        // dir is the cursor of the search: 0 starts it, each call moves it on, and the loop ends
        // on a failed call, on 0 or on the first match.
        unsigned dir = 0, found = 0;
        while (!found && AcctCliTemplateFindDir(s->type, path.c_str(), &dir) && dir) {
            const wchar_t* dirName = AcctCliGetTemplateDirName(dir);
            if (!dirName) {
                AssertFail("searchName", __FILE__, __LINE__);
                continue;
            }
            // Keeps only folders immediately below the current path, so a folder of the same name
            // deeper down is not entered by mistake.
            if (!TemplatesDirectlyUnder(dirName, path))
                continue;
            // Typing "farm\" leaves "farm" after the pop, which matches a folder stored as
            // "Builds\Farm" while the list is in Builds.
            if (StrCmpI(TSaveLeaf(dirName), name.c_str()) == 0)
                found = dir;
        }
        if (found) {
            // The field is emptied because its text was a command to the list and not part of the
            // template's name.
            TSaveSelect(s, found, 0);
            CtlEditSetText(nameField, L"");
        } else if (name == L"..") {
            TSaveSelect(s, 0, 0);
            CtlEditSetText(nameField, L"");
        } else {
            // No such folder: text, selection, buttons and summary stay as they are, so the user
            // can correct the typing.
            return;
        }
    } else {
        unsigned file = 0, found = 0;
        while (!found && AcctCliTemplateFindFile(s->type, path.c_str(), &file) && file) {
            const wchar_t* fileName = AcctCliGetTemplateName(file);
            // The test for an empty name keeps a cleared field from matching a file.
            if (fileName && !name.empty() && StrCmpI(fileName, name.c_str()) == 0)
                found = file;
        }
        // With no match this selects (0, 1), which clears the template selection and also leaves a
        // selected folder, so that Save comes back for a new name.
        TSaveSelect(s, found, 1);
    }
    TSaveButtons(s);
    TSaveSummary(s);
}

// Writes the build under the list's path and the typed name, posts the outcome to the chat and
// closes the window.
void TSaveSave(TSaveState* s) {
    const std::wstring name = TSaveName(s);
    // An empty name or a missing build ends the call with the window still open.
    if (name.empty() || !s->valid)
        return;
    const std::wstring path = TSavePath(s);
    std::wstring joined;
    unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
    int saved = 0;
    // The join comes before any store call: if it refuses the name, saved stays 0 and nothing is
    // written. The path assembled in this branch serves only the chat message.
    if (!TemplatesJoinName(path.c_str(), name.c_str(), &joined)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesSave: the name is no usable template name, refused");
        result = ACCOUNT_TEMPLATE_ERROR_NAME;
        joined = TemplatesStorePath(path.c_str()) + name;
    } else if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        saved = AcctCliTemplateSaveSkill(ACCOUNT_TEMPLATE_STORE_LOCAL, joined.c_str(), &s->skill, &result);
    } else {
        saved = AcctCliTemplateSaveEquip(ACCOUNT_TEMPLATE_STORE_LOCAL, joined.c_str(), &s->equip, &result);
    }
    // A refused name has no text of its own; like every failure except ACCOUNT_TEMPLATE_ERROR_FILE
    // it is reported with the "other" text.
    const unsigned text = saved ? TEMPLATES_TEXT_SAVED
                                : result == ACCOUNT_TEMPLATE_ERROR_FILE ? TEMPLATES_TEXT_SAVE_ERR_FILE
                                                                        : TEMPLATES_TEXT_SAVE_ERR_OTHER;
    const wchar_t* typeText = TemplatesGetTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, s->type);
    TemplatesPostChat(TextEncodeIdArgs(text, TEXT_PARAM_CODED1, typeText ? typeText : TextEncodeId(TEMPLATES_TEXT_NONE),
                                       TEXT_PARAM_STR1 + 1, joined.c_str(), 0));
    // The window closes after a failure as well. The state belongs to the frame, so s must not be
    // used after this call, and the caller returns at once.
    FrameDestroy(s->frame);
}

// Completes what TSaveCreate began for an agent's equipment, which is not available when the
// window opens.
void TSaveEquipArrived(TSaveState* s, unsigned inventory) {
    // Only the first usable record counts; once the build is valid, later equipment changes do not
    // alter what will be saved.
    if (s->valid || !s->agent || s->type != ACCOUNT_TEMPLATE_TYPE_EQUIP)
        return;
    // The broadcast reaches this window for any inventory, so records of other agents are dropped
    // here.
    if (inventory != GmItemGetAgentInventory(s->agent))
        return;
    // If the conversion fails, valid stays false and the next record for this inventory gets
    // another try.
    s->valid = TemplatesEquipmentFromRecord(inventory, &s->equip);
    TSaveButtons(s);
    TSaveSummary(s);
}

void TSaveAgentGone(TSaveState* s) {
    // Cleared in any case, so that later equipment records are ignored. A build already copied can
    // still be saved, which is why a valid window shows no warning.
    s->agent = 0;
    if (s->valid)
        return;
    // Uses the name copied at creation, as the agent itself is gone by now.
    TemplatesWarningLine(s->frame, TEMPLATES_SAVE_CHILD_WARNING,
                         TextEncodeIdArgs(TEMPLATES_TEXT_SAVE_AGENT_GONE, TEXT_PARAM_CODED1, s->agentName.c_str(), 0));
    if (const unsigned list = TSaveChild(s, TEMPLATES_SAVE_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SET_AGENT, 0, 0);
    TSaveButtons(s);
    FrameRelayout(s->frame);
}

void TSaveCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // param1 points at a slot that holds the record's address, and either of the two may be null.
    const TemplatesSaveCreate* c = param1 ? *reinterpret_cast<const TemplatesSaveCreate* const*>(param1) : nullptr;
    const unsigned frame = hdr->frameId;
    // Goes into the slot before the checks, so that after an early return FRAME_MSG_DESTROY still
    // finds the state and deletes it.
    TSaveState* s = new TSaveState{frame, 0, {}, TEMPLATES_TYPE_NONE, false, {}, {}};
    *hdr->param = s;
    if (!c || c->type >= ACCOUNT_TEMPLATE_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesSave: created without a valid type");
        return;
    }
    s->type = c->type;
    s->agent = c->agent;
    if (s->agent) {
        // A missing name asserts but does not stop the window: the title then falls back to the
        // "none" text.
        const wchar_t* name = CharCliGetAgentName(s->agent);
        if (!name)
            AssertFail("sourceAgentCodedName", __FILE__, __LINE__);
        else
            s->agentName = name;
        // Equipment is not read here. The inventory's extra data is reset, and valid stays false
        // until TEMPLATES_UI_EQUIP_RECORD names this inventory. Skills, in contrast, are read at
        // once.
        if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
            const unsigned inventory = GmItemGetAgentInventory(s->agent);
            if (!inventory)
                LogMsg(LOG_SEVERITY_WARNING, "TemplatesSave: agent %u has no inventory", s->agent);
            else
                ItemCliResetInventoryExtra(inventory);
        } else {
            s->valid = TemplatesSkillsFromAgent(s->agent, &s->skill);
        }
    } else if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        // Copied first and then checked, because the record belongs to the sender and may not
        // outlive the create message.
        s->equip = c->equip;
        s->valid = AcctTemplateEquipIsValid(s->equip);
    } else {
        s->skill = c->skill;
        s->valid = AcctTemplateSkillIsValid(s->skill);
    }
    // With an agent a missing build can be normal, since equipment arrives later; a record handed
    // over has no second chance.
    if (!s->valid && !s->agent)
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesSave: the record handed over is no valid template");
    TemplatesButton(frame, TSAVE_BUTTON_STYLES, TEMPLATES_SAVE_CHILD_CLOSE, TEMPLATES_TEXT_CLOSE);
    TemplatesButton(frame, TSAVE_BUTTON_STYLES, TEMPLATES_SAVE_CHILD_SAVE, TEMPLATES_TEXT_SAVE);
    TemplatesButton(frame, TSAVE_BUTTON_STYLES, TEMPLATES_SAVE_CHILD_OPEN, TEMPLATES_TEXT_OPEN_FOLDER);
    // The limit is the same one TSaveName uses to read the field.
    if (unsigned name = FrameCreate(frame, TSAVE_NAME_STYLES, TEMPLATES_SAVE_CHILD_NAME, UiCtlEditProc, nullptr,
                                    L"EditName"))
        FrameSendMessage(name, CTL_EDIT_MSG_SET_MAX_CHARS, TEMPLATES_PATH_CHARS, 0);
    if (unsigned list = FrameCreate(frame, 0, TEMPLATES_SAVE_CHILD_LIST, TemplatesListProc, nullptr, L"List"))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SET_TYPE, s->type, 0);
    FrameCreate(frame, TSAVE_SUMMARY_STYLES, TEMPLATES_SAVE_CHILD_SUMMARY, TemplatesSummaryProc, nullptr, L"Summary");
    TemplatesButton(frame, TSAVE_BUTTON_STYLES, TEMPLATES_SAVE_CHILD_REFRESH, TEMPLATES_TEXT_REFRESH);
    if (unsigned label = FrameCreate(frame, TSAVE_LABEL_STYLES, TEMPLATES_SAVE_CHILD_LABEL, CtlTextProc, nullptr,
                                     nullptr)) {
        CtlTextSetCodedText(label, TextEncodeId(TEMPLATES_TEXT_NAME_LABEL));
        CtlTextSetColor(label, TEMPLATES_COLOR_LABEL);
    }
    // Both calls look up the child frames, so they have to come after all of them are created.
    TSaveButtons(s);
    TSaveSummary(s);
    FrameRegisterMessage(frame, TEMPLATES_UI_HERO_GONE);
    FrameRegisterMessage(frame, TEMPLATES_UI_EQUIP_RECORD);
}

// Works from the bottom up: the button row, the name row, then the summary, with the list taking
// what is left. The rectangle r is handed from step to step, so the order of the calls decides
// where things land.
void TSaveLayout(TSaveState* s, float w, float h) {
    FrameRectF r = {0, 0, w, h};
    float d = 0;
    for (unsigned child : {TEMPLATES_SAVE_CHILD_CLOSE, TEMPLATES_SAVE_CHILD_SAVE, TEMPLATES_SAVE_CHILD_OPEN}) {
        const unsigned b = TSaveChild(s, child);
        // A hidden button takes no room, which lets Save and the folder button share one place.
        if (!b || !FrameIsShown(b))
            continue;
        FrameMarginsParams p = {};
        p.inputMask = 0x2;
        p.width = TSAVE_BUTTON_MIN;
        FrameSetMargins(b, 0x89, &r, &p);
        // d becomes the height of the tallest button shown and sets the space kept free below the
        // name row.
        d = std::max(d, p.h);
    }
    if (const unsigned refresh = TSaveChild(s, TEMPLATES_SAVE_CHILD_REFRESH)) {
        FrameMarginsParams p = {};
        p.inputMask = 0x2;
        p.width = TSAVE_BUTTON_MIN;
        FrameSetMargins(refresh, 0x85, &r, &p);
    }
    // Starts again from the full area, since the button calls worked on r; the button row is then
    // cut off as one strip of d + 2.
    r = {0, 0, w, h};
    FrameMarginsOffset(d + 2, FRAME_MARGINS_BOTTOM, &r);
    const unsigned label = TSaveChild(s, TEMPLATES_SAVE_CHILD_LABEL);
    const unsigned name = TSaveChild(s, TEMPLATES_SAVE_CHILD_NAME);
    const float lw = TemplatesWidthAt(label, w), lh = TemplatesHeightAt(label, w);
    const float nh = TemplatesHeightAt(name, w);
    const float row = std::max(lh, nh);
    if (label) {
        // Centres the label in the row: with a label 14 high and a field 20 high the row is 20,
        // and the label runs from 3 to 17 above the row's bottom.
        FrameRectF place = {r.x0 + 2, r.y0 + (row - lh) / 2, r.x0 + 2 + lw, r.y0 + (row + lh) / 2};
        FrameMarginsParams p = {};
        p.inputMask = 0x1 | 0x8;
        p.width = lw, p.height = lh;
        FrameSetMargins(label, 0x85, &place, &p);
    }
    if (name) {
        FrameRectF place = {r.x0 + 2 + lw + 5, r.y0, r.x1, r.y0 + row};
        // In a window narrower than the label the right edge would fall left of the left one: with
        // w = 50 and lw = 60 the field would run from 67 to 50. It is moved to the left edge
        // instead.
        if (place.x1 - place.x0 < 0.000001f)
            place.x1 = place.x0 + 0.000001f;
        FrameMarginsParams p = {};
        FrameSetMargins(name, 0x60, &place, &p);
    }
    FrameMarginsOffset(row, FRAME_MARGINS_BOTTOM, &r);
    float a = 0;
    if (const unsigned summary = TSaveChild(s, TEMPLATES_SAVE_CHILD_SUMMARY)) {
        FrameMarginsParams p = {};
        FrameSetMargins(summary, 0x130, &r, &p);
        a = p.h;
    }
    FrameMarginsOffset(4, FRAME_MARGINS_TOP, &r);
    FrameMarginsOffset(3, FRAME_MARGINS_BOTTOM, &r);
    // The smallest height is the sum of all strips and gaps plus the list's minimum, rounded. With
    // a summary of 60, buttons of 20 and a row of 22 it is 60 + 20 + 120 + 2 + 22 + 4 + 3 = 231. A
    // negative summary height counts as 0.
    const FrameSizeI min = {0, (int)(std::max(a, 0.0f) + d + TSAVE_LIST_MIN + 2 + row + 4 + 3 + 0.5f)};
    FrameSetMinSize(s->frame, &min);
    if (const unsigned list = TSaveChild(s, TEMPLATES_SAVE_CHILD_LIST)) {
        FrameMarginsParams p = {};
        FrameSetMargins(list, 0x60, &r, &p);
    }
    if (const unsigned warning = TSaveChild(s, TEMPLATES_SAVE_CHILD_WARNING)) {
        // The warning is placed against the whole window and not against r, so showing it does not
        // move the other controls.
        FrameRectF top = {0, 0, w, h};
        FrameMarginsParams p = {};
        FrameSetMargins(warning, 0x130, &top, &p);
    }
}

}  // namespace

int TemplatesSaveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TSaveState* s = TSaveGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A second create keeps the state that is already in the slot.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TSaveCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        // Clearing the slot makes TSaveGet return null for any message that still arrives, and the
        // cases below test for that.
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // A window created without a valid type has no type to search or save under, so its
        // notifications go straight to the default handling.
        if (!s || !n || s->type >= ACCOUNT_TEMPLATE_TYPES)
            break;
        const unsigned list = TSaveChild(s, TEMPLATES_SAVE_CHILD_LIST);
        switch (n->childId) {
        case TEMPLATES_SAVE_CHILD_CLOSE:
            if (n->notifyId == 6) {
                // Returns without touching s or the default handler, because the state is deleted
                // along with the frame.
                FrameDestroy(hdr->frameId);
                return 0;
            }
            break;
        case TEMPLATES_SAVE_CHILD_OPEN:
            if (n->notifyId == 6 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_ENTER, 0, 0);
                // Entering a folder can change the selection, and with it which of the two buttons
                // belongs on screen.
                TSaveButtons(s);
                return 0;
            }
            break;
        case TEMPLATES_SAVE_CHILD_SAVE:
            if (n->notifyId == 6) {
                TSaveSave(s);
                return 0;
            }
            break;
        case TEMPLATES_SAVE_CHILD_REFRESH:
            if (n->notifyId == 6 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_REBUILD, 0, 0);
                return 0;
            }
            break;
        case TEMPLATES_SAVE_CHILD_NAME: {
            const unsigned save = TSaveChild(s, TEMPLATES_SAVE_CHILD_SAVE);
            const unsigned open = TSaveChild(s, TEMPLATES_SAVE_CHILD_OPEN);
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                TSaveNameChanged(s);
            } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
                // The enter key clicks whichever button is shown, so it saves or opens a folder
                // just as the mouse would, and does nothing while that button is disabled.
                const unsigned button = save && FrameIsShown(save) ? save : open;
                if (button && FrameIsEnabled(button))
                    FrameSendMessage(button, CTL_BTN_MSG_CLICK, 0, 0);
            } else if (n->notifyId == CTL_EDIT_NOTIFY_ESCAPE) {
                FrameSetFocus(0);
            }
            return 0;
        }
        case TEMPLATES_SAVE_CHILD_LIST:
            // Brings buttons and summary in line with the selection after the list lets go of it.
            if (n->notifyId == TEMPLATES_LIST_NOTIFY_RELEASED) {
                TSaveButtons(s);
                TSaveSummary(s);
            } else if (n->notifyId == TEMPLATES_LIST_NOTIFY_ACTIVATED) {
                // Activating a template is the same as clicking Save. For a folder Save is hidden,
                // so nothing happens here.
                if (const unsigned save = TSaveChild(s, TEMPLATES_SAVE_CHILD_SAVE))
                    if (FrameIsShown(save) && FrameIsEnabled(save))
                        FrameSendMessage(save, CTL_BTN_MSG_CLICK, 0, 0);
            } else if (n->notifyId == TEMPLATES_LIST_NOTIFY_SELECTED && n->param1) {
                // Copied before the name field is changed, since the record belongs to the list
                // and holds only during the notification.
                const TemplatesListSelection sel = *reinterpret_cast<const TemplatesListSelection*>(n->param1);
                const unsigned nameField = TSaveChild(s, TEMPLATES_SAVE_CHILD_NAME);
                // Selecting a template puts its name in the field, so Save then overwrites it. A
                // folder empties the field, while the way up, id 0, leaves the typed text alone.
                if (sel.isTemplate) {
                    const wchar_t* name = AcctCliGetTemplateName(sel.id);
                    CtlEditSetText(nameField, name ? name : L"");
                } else if (sel.id) {
                    CtlEditSetText(nameField, L"");
                }
                TSaveButtons(s);
                TSaveSummary(s);
            }
            return 0;
        default:
            break;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TSaveLayout(s, r->clientWidth, r->clientHeight);
        break;
    case TEMPLATES_UI_HERO_GONE:
        // The second 32-bit value of the record is the agent; other agents, and a window whose
        // agent is already 0, are ignored.
        if (s && s->agent && param1 && reinterpret_cast<const uint32_t*>(param1)[1] == s->agent)
            TSaveAgentGone(s);
        return 0;
    case TEMPLATES_UI_EQUIP_RECORD:
        // The first 32-bit value is the inventory that the record belongs to, which
        // TSaveEquipArrived compares with that of its agent.
        if (s && param1)
            TSaveEquipArrived(s, *reinterpret_cast<const uint32_t*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
