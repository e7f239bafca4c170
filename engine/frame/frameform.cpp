// Forms and form files.
//
// Every form lives in two process-wide tables filled at load or
// registration time: s_dlgSpecs, one record per form sorted by the
// case-insensitive hash of its name (binary search), and s_ctlSpecs, the
// controls of every form, each form's controls contiguous and in file
// order.  A frame carries two words of form state: the hash of the form
// applied to it (m_formHash) and the index of its own control record
// (m_ctlSpec), both -1 until a form says otherwise.  The tables only grow,
// so an index handed to a frame stays valid for the life of the process.
//
// A form file is profile text: one section per form, the key "DefSize"
// (any letter case) for the design size, every other key a control named
// after the child frame it places, with seven items x, y, width, height,
// anchor letters, minimum width and minimum height.  Form files are data:
// a missing or malformed item reads as 0 with the profile's log line, a
// repeated form or key is skipped with a line of its own, and nothing in a
// file reaches an assertion.
//
// Placement (FormGetPos, FormGetSize) works in 32-bit integers exactly as
// the design tools did, halving each term separately for centred controls,
// so that the positions match the designs pixel for pixel.
#include "engine/frame/frameform.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/profile.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framerect.h"

#include <math.h>

namespace {

struct DlgSpec {
    uint32_t nameHash;
    uint16_t defWidth, defHeight;
    uint16_t firstControl;
    uint16_t controlCount;
};

struct CtlSpec {
    uint32_t key;           // name hash, or the child id (CTL_SPEC_CHILD_ID)
    uint32_t formHash;
    uint32_t flags;
    int16_t x, y;
    uint16_t width, height;
    uint16_t minWidth, minHeight;
};

// Controls are addressed by 16-bit indices.
enum : unsigned { CTL_SPECS_MAX = 0xFFFF };

TArray<DlgSpec> s_dlgSpecs;
TArray<CtlSpec> s_ctlSpecs;

// Index of the first record whose hash is not below hash.
unsigned LowerBound(uint32_t hash) {
    unsigned lo = 0, hi = s_dlgSpecs.Count();
    while (lo < hi) {
        unsigned mid = (lo + hi) / 2;
        if (s_dlgSpecs[mid].nameHash < hash)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

DlgSpec* FindForm(uint32_t hash) {
    unsigned i = LowerBound(hash);
    return i < s_dlgSpecs.Count() && s_dlgSpecs[i].nameHash == hash ? &s_dlgSpecs[i] : nullptr;
}

DlgSpec* InsertForm(uint32_t hash) {
    unsigned at = LowerBound(hash);
    unsigned count = s_dlgSpecs.Count();
    if (!s_dlgSpecs.Grow(1))
        return nullptr;
    DlgSpec* base = s_dlgSpecs.Ptr();
    memmove(base + at + 1, base + at, (size_t)(count - at) * sizeof(DlgSpec));
    DlgSpec* form = base + at;
    *form = DlgSpec{hash, 0, 0, (uint16_t)s_ctlSpecs.Count(), 0};
    return form;
}

unsigned ParseAnchors(const wchar_t* letters) {
    unsigned flags = 0;
    for (const wchar_t* p = letters; p && *p; ++p) {
        switch (*p) {
        case L'B': case L'b': flags |= CTL_SPEC_BOTTOM; break;
        case L'L': case L'l': flags |= CTL_SPEC_LEFT; break;
        case L'R': case L'r': flags |= CTL_SPEC_RIGHT; break;
        case L'T': case L't': flags |= CTL_SPEC_TOP; break;
        case L'S': case L's': flags |= CTL_SPEC_SCREEN; break;
        default: break;
        }
    }
    return flags;
}

// The control record of a frame, or null (asserting for a bad index).
const CtlSpec* ControlOf(const Frame* frame) {
    if (!frame || frame->m_ctlSpec == -1)
        return nullptr;
    if (!((unsigned)frame->m_ctlSpec < s_ctlSpecs.Count())) {
        AssertFail("m_ctlSpec < s_ctlSpecs.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    return &s_ctlSpecs[(unsigned)frame->m_ctlSpec];
}

const DlgSpec* DialogOf(uint32_t formHash) {
    const DlgSpec* dlg = FindForm(formHash);
    if (!dlg)
        AssertFail("dlgSpec", __FILE__, __LINE__);
    return dlg;
}

// Parent size in design units; the screen for controls anchored to it.
void ParentSize(const CtlSpec& ctl, FormPair parentSize, uint32_t* pw, uint32_t* ph) {
    if (ctl.flags & CTL_SPEC_SCREEN) {
        FrameSizeF root = FrameGetRootSize();
        *pw = (uint32_t)lrintf(root.w);
        *ph = (uint32_t)lrintf(root.h);
    } else {
        *pw = (uint32_t)parentSize.x;
        *ph = (uint32_t)parentSize.y;
    }
}

uint32_t Half(uint32_t value) { return value >> 1; }

Frame* FormFrame(unsigned frameId) { return frameId ? FrameGetRecord(frameId) : FrameGetRoot(); }

}  // namespace

// ---- loading ----

void FormLoadFile(const wchar_t* path) {
    HProfile profile = ProfileCreate();
    if (!ProfileLoad(profile, path)) {
        unsigned fileId = ExtractArchiveFileId(path, nullptr);
        if (fileId)
            LogMsg(LOG_SEVERITY_WARNING, "Frame: Failed to load form file %#08x", fileId);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Frame: Failed to load form file %S", path);
        HandleClose(profile);
        return;
    }
    HProfSectionEnum sections = ProfileEnumSections(profile);
    while (const wchar_t* form = ProfileEnumNextSection(sections)) {
        uint32_t formHash = StrHashI(form);
        if (FindForm(formHash)) {
            LogMsg(LOG_SEVERITY_WARNING, "Frame: Form '%S' hashes to same value as an existing form.", form);
            continue;
        }
        if (s_ctlSpecs.Count() > CTL_SPECS_MAX) {
            LogMsg(LOG_SEVERITY_WARNING, "Frame: Form '%S' skipped: the control table is full", form);
            continue;
        }
        uint16_t defWidth = (uint16_t)ProfileGetUnsigned(profile, form, L"DefSize", 0, 0);
        uint16_t defHeight = (uint16_t)ProfileGetUnsigned(profile, form, L"DefSize", 0, 1);
        DlgSpec* dlg = InsertForm(formHash);
        if (!dlg)
            break;
        dlg->defWidth = defWidth;
        dlg->defHeight = defHeight;
        unsigned first = s_ctlSpecs.Count();

        TArray<uint32_t> seen;
        HProfKeyEnum keys = ProfileEnumKeys(profile, form);
        while (const wchar_t* key = ProfileEnumNextKey(keys)) {
            if (!StrCmpI(key, L"DefSize"))
                continue;
            uint32_t keyHash = StrHashI(key);
            bool repeated = false;
            for (uint32_t h : seen)
                repeated = repeated || h == keyHash;
            if (repeated) {
                LogMsg(LOG_SEVERITY_WARNING,
                       "Frame: Control key '%S' in form '%S' hashes to the same value as another key in the same "
                       "section.",
                       key, form);
                continue;
            }
            if (s_ctlSpecs.Count() >= CTL_SPECS_MAX) {
                LogMsg(LOG_SEVERITY_WARNING, "Frame: Control '%S' in form '%S' skipped: the control table is full",
                       key, form);
                continue;
            }
            seen.Add(keyHash);
            CtlSpec ctl = {};
            ctl.key = keyHash;
            ctl.formHash = formHash;
            ctl.flags = ParseAnchors(ProfileGetString(profile, form, key, L"", 4));
            if (!(ctl.flags & CTL_SPEC_SCREEN)) {
                if ((ctl.flags & (CTL_SPEC_LEFT | CTL_SPEC_RIGHT)) != CTL_SPEC_LEFT && !defWidth)
                    LogMsg(LOG_SEVERITY_WARNING, "Control '%S' in form '%S' requires a non-zero 'DefSize' width value",
                           key, form);
                if ((ctl.flags & (CTL_SPEC_TOP | CTL_SPEC_BOTTOM)) != CTL_SPEC_TOP && !defHeight)
                    LogMsg(LOG_SEVERITY_WARNING,
                           "Control '%S' in form '%S' requires a non-zero 'DefSize' height value", key, form);
            }
            ctl.x = (int16_t)ProfileGetInt(profile, form, key, 0, 0);
            ctl.y = (int16_t)ProfileGetInt(profile, form, key, 0, 1);
            ctl.width = (uint16_t)ProfileGetUnsigned(profile, form, key, 0, 2);
            ctl.height = (uint16_t)ProfileGetUnsigned(profile, form, key, 0, 3);
            ctl.minWidth = (uint16_t)ProfileGetUnsigned(profile, form, key, 0, 5);
            ctl.minHeight = (uint16_t)ProfileGetUnsigned(profile, form, key, 0, 6);
            s_ctlSpecs.Add(ctl);
        }
        HandleClose(keys);
        // The insertion may have moved the record.
        if (DlgSpec* done = FindForm(formHash))
            done->controlCount = (uint16_t)(s_ctlSpecs.Count() - first);
    }
    HandleClose(sections);
    HandleClose(profile);
}

void FormRegister(const wchar_t* name, const int32_t* size, unsigned count, const FrameFormControl* controls) {
    uint32_t hash = StrHashI(name);
    if (FindForm(hash))
        return;
    if (s_ctlSpecs.Count() + count > CTL_SPECS_MAX + 1 || count > CTL_SPECS_MAX) {
        LogMsg(LOG_SEVERITY_WARNING, "Frame: Form '%S' skipped: the control table is full", name);
        return;
    }
    DlgSpec* dlg = InsertForm(hash);
    if (!dlg)
        return;
    dlg->defWidth = (uint16_t)size[0];
    dlg->defHeight = (uint16_t)size[1];
    dlg->controlCount = (uint16_t)count;
    for (unsigned i = 0; i < count; ++i) {
        const FrameFormControl& c = controls[i];
        CtlSpec ctl;
        ctl.key = c.childId;
        ctl.formHash = hash;
        ctl.flags = c.flags | CTL_SPEC_CHILD_ID;
        ctl.x = (int16_t)c.x;
        ctl.y = (int16_t)c.y;
        ctl.width = (uint16_t)c.width;
        ctl.height = (uint16_t)c.height;
        ctl.minWidth = (uint16_t)c.minWidth;
        ctl.minHeight = (uint16_t)c.minHeight;
        s_ctlSpecs.Add(ctl);
    }
}

void FormApply(Frame* frame, const wchar_t* name) {
    if (!frame)
        return;
    const DlgSpec* dlg = FindForm(StrHashI(name));
    if (!dlg)
        return;
    frame->m_formHash = dlg->nameHash;
    unsigned parentId = frame->Id();
    for (unsigned i = dlg->firstControl; i < (unsigned)dlg->firstControl + dlg->controlCount; ++i) {
        const CtlSpec& ctl = s_ctlSpecs[i];
        unsigned childId = (ctl.flags & CTL_SPEC_CHILD_ID) ? FrameGetChild(parentId, ctl.key)
                                                           : FrameFindChildByName(parentId, ctl.key);
        Frame* child = childId ? FrameFind(childId) : nullptr;
        if (!child)
            continue;
        child->m_ctlSpec = (int)i;
        FrameRectQueue(child, true);
    }
}

void FormResetAll() {
    s_dlgSpecs.SetCount(0);
    s_ctlSpecs.SetCount(0);
}

// ---- public calls ----

void FrameLoadFormFile(const wchar_t* path) {
    if (!path) {
        AssertFail("filename", __FILE__, __LINE__);
        return;
    }
    FormLoadFile(path);
}

bool FrameHasFormRecord(unsigned frameId) {
    return ControlOf(FrameFind(frameId)) != nullptr;
}

void FrameRegisterForm(unsigned frameId, const wchar_t* name, const int32_t* size, unsigned count,
                       const FrameFormControl* controls) {
    if (!name) {
        AssertFail("formName", __FILE__, __LINE__);
        return;
    }
    if (!count) {
        AssertFail("formControlCount", __FILE__, __LINE__);
        return;
    }
    if (!controls) {
        AssertFail("formControls", __FILE__, __LINE__);
        return;
    }
    if (!size) {
        AssertFail("size", __FILE__, __LINE__);
        return;
    }
    FormRegister(name, size, count, controls);
    FormApply(FormFrame(frameId), name);
}

void FrameApplyForm(unsigned frameId, const wchar_t* name) {
    if (!name) {
        AssertFail("formName", __FILE__, __LINE__);
        return;
    }
    FormApply(FormFrame(frameId), name);
}

// ---- queries ----

FormPair FormGetDefSize(const Frame* frame) {
    if (!frame || frame->m_formHash == 0xFFFFFFFFu)
        return FormPair{0, 0};
    const DlgSpec* dlg = DialogOf(frame->m_formHash);
    return dlg ? FormPair{dlg->defWidth, dlg->defHeight} : FormPair{0, 0};
}

FormPair FormGetMinSize(const Frame* frame) {
    const CtlSpec* ctl = ControlOf(frame);
    return ctl ? FormPair{ctl->minWidth, ctl->minHeight} : FormPair{0, 0};
}

FormPair FormGetSize(const Frame* frame, FormPair parentSize) {
    const CtlSpec* ctl = ControlOf(frame);
    if (!ctl)
        return FormPair{0, 0};
    const DlgSpec* dlg = DialogOf(ctl->formHash);
    uint32_t dw = dlg ? dlg->defWidth : 0, dh = dlg ? dlg->defHeight : 0;
    uint32_t pw, ph;
    ParentSize(*ctl, parentSize, &pw, &ph);
    int32_t width = ctl->width;
    if (ctl->width && (ctl->flags & CTL_SPEC_LEFT) && (ctl->flags & CTL_SPEC_RIGHT)) {
        width = (int32_t)(ctl->width + pw - dw);
        if (width <= 0)
            width = 1;
    }
    int32_t height = ctl->height;
    if (ctl->height && (ctl->flags & CTL_SPEC_TOP) && (ctl->flags & CTL_SPEC_BOTTOM)) {
        height = (int32_t)(ctl->height + ph - dh);
        if (height <= 0)
            height = 1;
    }
    return FormPair{width, height};
}

FormPair FormGetPos(const Frame* frame, FormPair parentOrigin, FormPair parentSize, FormPair ownSize) {
    const CtlSpec* ctl = ControlOf(frame);
    if (!ctl)
        return FormPair{0, 0};
    const DlgSpec* dlg = DialogOf(ctl->formHash);
    uint32_t dw = dlg ? dlg->defWidth : 0, dh = dlg ? dlg->defHeight : 0;
    uint32_t pw, ph;
    ParentSize(*ctl, parentSize, &pw, &ph);
    uint32_t cw = (uint32_t)ownSize.x, ch = (uint32_t)ownSize.y;
    uint32_t x = (uint32_t)(int32_t)ctl->x, y = (uint32_t)(int32_t)ctl->y;
    uint32_t w = ctl->width, h = ctl->height;

    uint32_t px;
    if (ctl->flags & CTL_SPEC_LEFT)
        px = x;
    else if (ctl->flags & CTL_SPEC_RIGHT)
        px = x + w + pw - dw - cw;
    else
        px = Half(w) + Half(pw) + x - Half(dw) - Half(cw);

    uint32_t py;
    if (ctl->flags & CTL_SPEC_TOP)
        py = y;
    else if (ctl->flags & CTL_SPEC_BOTTOM)
        py = y + h + ph - dh - ch;
    else
        py = Half(h) + Half(ph) + y - Half(dh) - Half(ch);

    if (ctl->flags & CTL_SPEC_SCREEN) {
        px -= (uint32_t)parentOrigin.x;
        py -= (uint32_t)parentOrigin.y;
    }
    return FormPair{(int32_t)px, (int32_t)py};
}
