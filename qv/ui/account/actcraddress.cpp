// Account address page.
//
// The country list holds the no-country item (data "__") and every country
// of the constant table, its data the packed two-letter code; the store's
// country order keeps the priority countries first and the rest by name.
// Writing a record fills the fields without counting as a change, so a
// stored address reports 7 until the player edits it.
#include "qv/ui/account/actcraddress.h"

#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/text/text.h"
#include "qv/const/constcountry.h"
#include "qv/ui/account/actcremail.h"
#include "qv/ui/store/storecheckout.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    // The label text ids 45 to 50 are not here but in the rows of ADDRESS_FIELDS, beside the
    // fields they name.
    ADDRESS_STR_EXPLAIN = 44,
    ADDRESS_STR_ERROR = 43,
    ADDRESS_STR_COUNTRY = 51,
    ADDRESS_TEXT_STYLE_HEADING = 8,
    ADDRESS_ERROR_STYLES = 0x2000,
    ADDRESS_MARK_STYLES = 768,
    ADDRESS_DROPLIST_STYLES = 0x1000,
    ADDRESS_BACKGROUND = 5,
    // The size, the sheet and the image count belong together: 64 / 32 = 2 cells each way, and 2 x
    // 2 = 4 images. Change one and the others must follow.
    ADDRESS_MARK_SIZE = 32,
    ADDRESS_MARK_SHEET = 64,
    ADDRESS_MARK_IMAGES = 4,
    ADDRESS_MARK_TEX_OP = 7,
    ADDRESS_MARK_TEX_FLAGS = 26,
    ADDRESS_ITEM_TEXT_CHARS = 64,
};
const float ADDRESS_LIST_HEIGHT = 160.0f;

// One list shared by every instance of the page. ActCrAddressProc creates it when the class is
// registered and closes it on release; the pages only borrow the handle.
HFrameImageList s_addressImages = nullptr;

// One text field of the page, tying its edit control and label to its place in ActAddressRecord.
struct AddressField {
    unsigned edit;
    const wchar_t* editName;
    unsigned label;
    const wchar_t* labelName;
    unsigned labelText;
    // Capacity of the record's field in characters, terminator included: the last one, chars - 1,
    // is forced to zero on both reading and writing.
    unsigned chars;
    size_t offset;      // of the field in the record
};
// OnCreate, ReadFields and Write all walk this table, so a new row is created, read and written
// without further code. Whether the field is required is decided separately, in
// ActAddressComplete. The country has no row, because it comes from a drop list.
const AddressField ADDRESS_FIELDS[] = {
    {ACT_ADDRESS_CHILD_FIRST, L"NameFirstEdit", ACT_ADDRESS_CHILD_FIRST_TEXT, L"NameFirstText", 45,
     ACT_ADDRESS_NAME_CHARS, offsetof(ActAddressRecord, firstName)},
    {ACT_ADDRESS_CHILD_LAST, L"NameLastEdit", ACT_ADDRESS_CHILD_LAST_TEXT, L"NameLastText", 46,
     ACT_ADDRESS_NAME_CHARS, offsetof(ActAddressRecord, lastName)},
    {ACT_ADDRESS_CHILD_LINE1, L"Address1Edit", ACT_ADDRESS_CHILD_LINE1_TEXT, L"Address1Text", 47,
     ACT_ADDRESS_LINE_CHARS, offsetof(ActAddressRecord, line1)},
    {ACT_ADDRESS_CHILD_LINE2, L"Address2Edit", ACT_ADDRESS_CHILD_LINE2_TEXT, L"Address2Text", 48,
     ACT_ADDRESS_LINE_CHARS, offsetof(ActAddressRecord, line2)},
    {ACT_ADDRESS_CHILD_CITY, L"CityEdit", ACT_ADDRESS_CHILD_CITY_TEXT, L"CityText", 49, ACT_ADDRESS_CITY_CHARS,
     offsetof(ActAddressRecord, city)},
    {ACT_ADDRESS_CHILD_POSTAL, L"PostalEdit", ACT_ADDRESS_CHILD_POSTAL_TEXT, L"PostalText", 50,
     ACT_ADDRESS_POSTAL_CHARS, offsetof(ActAddressRecord, postalCode)},
};

// The offset counts bytes, so it is added to a byte pointer before the cast back. It must name a
// wchar_t array inside the record.
wchar_t* AddressFieldOf(ActAddressRecord* record, const AddressField& f) {
    return reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(record) + f.offset);
}

class CCrAddress : public CUiCtl {
public:
    void OnCreate(uintptr_t) override;
    void OnChildNotify(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    unsigned Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    void ReadFields(ActAddressRecord* record) const;
    void Write(const ActAddressRecord* record);
    void Validate();

    // Set when the latest child notification was an edit by the player, not a running total:
    // OnChildNotify assigns it anew for each notification it examines, and Write clears it.
    bool m_changed = false;
    // True only while Write fills the controls; OnChildNotify drops what arrives meanwhile.
    bool m_writing = false;
};

void CCrAddress::OnCreate(uintptr_t) {
    const unsigned id = m_frameId;
    ActCreateText(id, 0, ACT_ADDRESS_CHILD_EXPLAIN, L"AddressExplainText", TextEncodeId(ADDRESS_STR_EXPLAIN),
                  ADDRESS_TEXT_STYLE_HEADING);
    ActCreateBorder(id, ACT_ADDRESS_CHILD_BORDER, L"Border");
    for (const AddressField& f : ADDRESS_FIELDS) {
        ActCreateText(id, 0, f.label, f.labelName, TextEncodeId(f.labelText), -1);
        if (unsigned edit = FrameCreate(id, 0, f.edit, ActCtlEditProc, nullptr, f.editName))
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, f.chars, 0);
    }
    ActCreateText(id, 0, ACT_ADDRESS_CHILD_COUNTRY_TEXT, L"CountryText", TextEncodeId(ADDRESS_STR_COUNTRY), -1);
    const unsigned list =
        FrameCreate(id, ADDRESS_DROPLIST_STYLES, ACT_ADDRESS_CHILD_COUNTRY, UiCtlDropListProc, nullptr,
                    L"CountryDroplist");
    if (list) {
        CtlDropListSetSortFunc(list, StoreCountrySortCompare);
        CtlDropListSetMaxHeight(list, ADDRESS_LIST_HEIGHT);
    }
    ActCreateText(id, ADDRESS_ERROR_STYLES, ACT_ADDRESS_CHILD_ERROR, L"ErrorAddress", TextEncodeId(ADDRESS_STR_ERROR),
                  -1);
    // The mark starts on the error image, which fits the still empty fields; Validate switches it
    // later.
    CtlImageListImage image = {s_addressImages, ACT_MARK_ERROR};
    FrameCreate(id, ADDRESS_MARK_STYLES, ACT_ADDRESS_CHILD_MARK, CtlImageListProc, &image, L"ErrorAddressImg");
    FrameApplyForm(id, L"ActCrAddress");
    FramePushClass(id, CtlDefDlgProc, 0);
    FramePushClass(id, ActPageBackgroundProc, ADDRESS_BACKGROUND);
    if (list) {
        CtlDropListAddItem(list, TextEncodeId(ACT_ADDRESS_STR_NO_COUNTRY), StoreCountryCodePack("__"));
        // The table has no count here: the first index without a code ends the loop.
        for (unsigned i = 0; const char* code = ConstCountryGetCode(i); ++i)
            CtlDropListAddItem(list, ConstCountryGetName(i), StoreCountryCodePack(code));
        CtlDropListSetSelection(list, 0);
    }
}

// Fills the text fields only and leaves the country to the caller. Each field is emptied first, so
// one that receives no text reads as an empty string.
void CCrAddress::ReadFields(ActAddressRecord* record) const {
    for (const AddressField& f : ADDRESS_FIELDS) {
        wchar_t* field = AddressFieldOf(record, f);
        field[0] = 0;
        CtlEditGetText(Child(f.edit), f.chars, field);
        field[f.chars - 1] = 0;
    }
}

// Works on a local copy of the controls' contents, then sets the mark and notifies the parent. The
// two can differ: a complete address that the player has not edited shows the valid mark but is
// reported with ACT_PAGE_NOTIFY_INVALID.
void CCrAddress::Validate() {
    ActAddressRecord record;
    memset(&record, 0, sizeof(record));
    ReadFields(&record);
    bool valid = ActAddressComplete(record);
    const unsigned list = Child(ACT_ADDRESS_CHILD_COUNTRY);
    // ActAddressComplete does not look at the country, so it is checked here by the item's data. A
    // missing list, no selection or the "__" item each make the address invalid.
    const unsigned selected = list ? CtlDropListGetSelection(list) : CTL_DROPLIST_INDEX_NULL;
    valid = valid && selected != CTL_DROPLIST_INDEX_NULL &&
            CtlDropListGetItemData(list, selected) != StoreCountryCodePack("__");
    // The report is decided first: the mark's own notifications, raised
    // while its image changes, clear the change flag.
    const unsigned report = valid && m_changed ? ACT_PAGE_NOTIFY_VALID : ACT_PAGE_NOTIFY_INVALID;
    if (unsigned mark = Child(ACT_ADDRESS_CHILD_MARK))
        CtlImageListSetImage(mark, s_addressImages, valid ? ACT_MARK_VALID : ACT_MARK_ERROR);
    FrameNotify(m_frameId, report, 0, 0);
}

// Only reads the record; the const_cast is there because AddressFieldOf takes a mutable pointer.
void CCrAddress::Write(const ActAddressRecord* record) {
    m_writing = true;
    for (const AddressField& f : ADDRESS_FIELDS) {
        // The caller's field may lack its terminator: a bounded copy.
        wchar_t text[ACT_ADDRESS_LINE_CHARS];
        wcsncpy(text, AddressFieldOf(const_cast<ActAddressRecord*>(record), f), f.chars);
        text[f.chars - 1] = 0;
        if (unsigned edit = Child(f.edit))
            CtlEditSetText(edit, text);
    }
    if (unsigned list = Child(ACT_ADDRESS_CHILD_COUNTRY)) {
        wchar_t country[ACT_ADDRESS_COUNTRY_CHARS];
        wcsncpy(country, record->country, ACT_ADDRESS_COUNTRY_CHARS);
        country[ACT_ADDRESS_COUNTRY_CHARS - 1] = 0;
        const unsigned count = CtlDropListGetCount(list);
        // The record holds the country as the list displays it, not as a code, so the match is by
        // item text, ignoring case. A name that matches no item leaves the selection as it was.
        for (unsigned i = 0; i < count; ++i) {
            wchar_t text[ADDRESS_ITEM_TEXT_CHARS] = {};
            CtlDropListGetItemText(list, i, ADDRESS_ITEM_TEXT_CHARS, text);
            if (!_wcsicmp(text, country)) {
                CtlDropListSetSelection(list, i);
                break;
            }
        }
    }
    m_writing = false;
    // Cleared before Validate, which would otherwise report a stored address as the player's valid
    // change.
    m_changed = false;
    Validate();
}

void CCrAddress::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || m_writing)
        return;
    // A mouse notification from the error text takes the player to the first field of the form.
    if (n->childId == ACT_ADDRESS_CHILD_ERROR && n->notifyId == FRAME_NOTIFY_MOUSE) {
        FrameSetFocus(Child(ACT_ADDRESS_CHILD_FIRST));
        return;
    }
    m_changed = n->notifyId == 6 &&
                (n->childId == ACT_ADDRESS_CHILD_COUNTRY || FrameHasClass(n->frameId, ActCtlEditProc));
    if (m_changed)
        Validate();
}

// Answers true for the two page messages, even when a null record or a missing list cuts the work
// short, and false for others.
bool CCrAddress::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    if (hdr->msgId != ACT_PAGE_MSG_READ && hdr->msgId != ACT_PAGE_MSG_WRITE)
        return false;
    ActAddressRecord* record = reinterpret_cast<ActAddressRecord*>(param1);
    if (!record) {
        AssertFail("record", __FILE__, __LINE__);
        return true;
    }
    if (hdr->msgId == ACT_PAGE_MSG_WRITE) {
        Write(record);
        return true;
    }
    ReadFields(record);
    // Emptied before the list is consulted, so an early exit below leaves no stale country beside
    // the freshly read fields.
    record->country[0] = 0;
    const unsigned list = Child(ACT_ADDRESS_CHILD_COUNTRY);
    if (!list) {
        AssertFail("dropList", __FILE__, __LINE__);
        return true;
    }
    const unsigned selected = CtlDropListGetSelection(list);
    if (selected == CTL_DROPLIST_INDEX_NULL) {
        AssertFail("selected != CTL_DROPLIST_INDEX_NULL", __FILE__, __LINE__);
        return true;
    }
    CtlDropListGetItemText(list, selected, ACT_ADDRESS_COUNTRY_CHARS, record->country);
    record->country[ACT_ADDRESS_COUNTRY_CHARS - 1] = 0;
    return true;
}

}  // namespace

// One address line is enough: an empty line1 with "Flat 4" in line2 passes, while an empty city
// fails. Only the first character is tested, so a single space counts as filled.
bool ActAddressComplete(const ActAddressRecord& r) {
    return r.firstName[0] && r.lastName[0] && r.city[0] && r.postalCode[0] && (r.line1[0] || r.line2[0]);
}

// Handles the two class messages itself, since they concern the shared image list; the rest go to
// the CCrAddress instance.
int ActCrAddressProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        ASSERT_MSG(!s_addressImages, "!sm_imageList");
        if (!s_addressImages) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(ACT_MARK_ART, path);
            s_addressImages = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT,
                                                   ADDRESS_MARK_TEX_OP, ADDRESS_MARK_TEX_FLAGS,
                                                   Coord2u{ADDRESS_MARK_SIZE, ADDRESS_MARK_SIZE},
                                                   Coord2u{ADDRESS_MARK_SHEET, ADDRESS_MARK_SHEET}, path,
                                                   ADDRESS_MARK_IMAGES);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        ASSERT_MSG(s_addressImages, "sm_imageList");
        if (s_addressImages) {
            HandleClose(s_addressImages);
            // Reset so that a later registration creates the list again instead of using a closed
            // handle.
            s_addressImages = nullptr;
        }
        return 0;
    default:
        return UiCtlInstance<CCrAddress>(hdr, param1, param2);
    }
}
