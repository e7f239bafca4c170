// The preview doll.
//
// Every equipment item goes onto the scene's creation character only once
// all of its files are in the archive: the first look at a file asks the
// download manager for it, and each rendered frame checks the slots still
// waiting, so an item that arrives late shows on the first frame after its
// files are loaded.  While the play request of a created character is in
// flight nothing is checked (the character is about to leave).
#include "qv/ui/game/charcreate/crappearancedoll.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grtex.h"
#include "qv/composite/composite.h"
#include "qv/download/dnapi.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/charcreate.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/game/charcreate/crdownload.h"

namespace {

// Keeps the items on the scene's creation character equal to those in the creation context,
// holding back each item until its files are loaded. CrAppearanceDollProc turns context messages
// into calls on the CrDoll stored in the frame's user slot. UpdateSlot either passes an item to
// Apply, which sends it to the scene, or empties the slot and sets its bit in m_missing; OnRender
// later retries the slots so marked. Equipment slots index the context, while item slots index the
// scene records, the download indicator and m_missing. The file cache is shared by the whole
// module and outlives any one doll.
enum : unsigned {
    DOLL_SLOT_WEAPON = 0,
    DOLL_SLOT_OFFHAND = 1,
    DOLL_SLOT_HEAD = 4,
    DOLL_ITEM_FILES_MAX = 64,
};

// ---- the file cache ----

struct DollFileRecord : THashTableNode<DollFileRecord, THashKeyVal<unsigned>> {
    // Open only while the file is awaited; DollFilePresent closes it and sets it back to null once
    // the file is loaded.
    HFile file = nullptr;
    // Stays true once set, so later looks at the file touch neither the archive nor the download
    // manager.
    bool loaded = false;
};

struct DollFileCache {
    THashTable<DollFileRecord, THashKeyVal<unsigned>> table;
    ~DollFileCache() { Release(); }
    void Release() {
        while (DollFileRecord* record = table.Head()) {
            // Unlinking first makes Head return another record on the next pass and keeps the
            // table from pointing at deleted memory.
            record->Unlink();
            if (record->file)
                HandleClose(record->file);
            delete record;
        }
    }
};
DollFileCache s_dollFiles;

// Whether a file is in the archive; the first look asks for it.
bool DollFilePresent(unsigned fileId) {
    DollFileRecord* record = s_dollFiles.table.Find(fileId);
    if (!record) {
        const uint32_t id = fileId;
        // Sent only when the record is made, so the check in each rendered frame polls the file
        // without asking for it again.
        DownloadRequestFiles(1, &id, CR_DOLL_DOWNLOAD_FLAGS);
        record = new DollFileRecord();
        record->SetValue(fileId);
        s_dollFiles.table.Add(record);
    }
    if (record->loaded)
        return true;
    // A failed open leaves the handle null and is tried again on the next call; an open handle is
    // kept and only polled.
    if (!record->file)
        record->file = FileOpenDefaultArchive(fileId, FILE_OPEN_READ, nullptr);
    if (!record->file || !FileIsLoaded(record->file))
        return false;
    record->loaded = true;
    HandleClose(record->file);
    record->file = nullptr;
    return true;
}

bool DollPlayPending() {
    // The receiver answers through this pointer; if nobody answers, the value stays 0 and no play
    // request counts as pending.
    uint32_t pending = 0;
    FrameBroadcastMessage(CR_MSG_QUERY_PLAY_PENDING, 0, (uintptr_t)&pending);
    return pending != 0;
}

// Whether every file of an item is there.  An item the item table does not
// hold has none (applying it logs it and shows the slot empty).
bool DollItemPresent(unsigned item) {
    // Answering "not present" while a play request is pending makes UpdateSlot show the slot empty
    // and mark it as missing, even when its files are loaded.
    if (DollPlayPending())
        return false;
    if (!ItemCliValidate(item))
        return true;
    const ItemCliData& data = ItemCliGetData(item);
    uint32_t files[DOLL_ITEM_FILES_MAX];
    unsigned count = 0;
    // A composite item's fileId stands for a set of files, which is collected here, up to 64 of
    // them. Any other item has one file, or none when fileId is 0; with none, the loop below does
    // not run and the item counts as present.
    if (data.flags & ITEM_FLAG_COMPOSITE) {
        const uint32_t composite = data.fileId;
        CompositeCollectItemFiles(1, &composite, files, DOLL_ITEM_FILES_MAX, &count);
    } else if (data.fileId) {
        files[count++] = data.fileId;
    }
    bool present = true;
    for (unsigned i = 0; i < count; ++i)
        if (!DollFilePresent(files[i]))
            present = false;    // every file is asked for at once
    return present;
}

// ---- the doll ----

class CrDoll {
public:
    CrDoll(unsigned frameId, CharCreateContext* context) : m_context(context), m_frameId(frameId) {}

    void Create();
    void OnRender(float seconds);
    void OnAppearance();
    void OnSlotItem(unsigned slot) { UpdateSlot(slot); }
    void OnFlags();
    void UpdateAll();
    void SendToScene(unsigned msg, uintptr_t param1) const {
        FrameSendMessage(m_context->GetSceneFrame(), msg, param1, 0);
    }

private:
    void UpdateSlot(unsigned slot);
    void Apply(unsigned item, unsigned itemSlot);
    void TellDownload(unsigned msg, unsigned itemSlot) const {
        if (unsigned download = FrameGetChild(m_frameId, CR_DOLL_CHILD_DOWNLOAD))
            FrameSendMessage(download, msg, itemSlot, 0);
    }
    bool ShowHeadgear() const { return m_context->TestFlags(CR_CONTEXT_FLAG_SHOW_HEADGEAR); }

    CharCreateContext* m_context;
    // Profession, chapter and sex as OnAppearance last saw them. Create does not set them, so the
    // first message that finds other values than these initial ones empties and refills all item
    // slots.
    unsigned m_profession = 0;
    unsigned m_chapterIndex = 3;
    unsigned m_sex = 2;
    unsigned m_frameId;
    uint32_t m_missing = 0;         // item slots whose files are still missing
    bool m_showHeadgear = false;
};

void CrDoll::Create() {
    const unsigned id = m_frameId;
    // Holds for the doll's lifetime; the destroy message switches the limit on again.
    GrTextureSetModifyLimit(false);
    FrameCreate(id, 0, CR_DOLL_CHILD_DOWNLOAD, CrDownloadProc, nullptr, L"Download");
    static const unsigned messages[] = {CR_MSG_APPEARANCE, CR_MSG_SEX,   CR_MSG_SLOT_ITEM,
                                        CR_MSG_FLAGS,      CR_MSG_STATE, FRAME_MSG_RENDER};
    for (unsigned msg : messages)
        FrameRegisterMessage(id, msg);
    SendToScene(PREGAME_MSG_CREATION_APPEARANCE, m_context->GetAppearance());
    // Brings the remembered flag in step with the context, so that OnFlags reacts only to later
    // changes of it.
    if (ShowHeadgear() != m_showHeadgear) {
        m_showHeadgear = ShowHeadgear();
        UpdateSlot(0);
    }
    UpdateAll();
    FrameApplyForm(id, L"CharCreate-Doll");
}

void CrDoll::UpdateAll() {
    for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot)
        UpdateSlot(slot);
}

void CrDoll::UpdateSlot(unsigned slot) {
    const unsigned itemSlot = CharCreateContext::GetItemEquipSlot(slot);
    // The range check also protects the shifts below: only item slots 0 to 8 may become bits of
    // m_missing.
    if (m_context->IsSlotBusy(slot) || itemSlot >= CR_DOLL_ITEM_SLOTS)
        return;
    const unsigned item = CharCreateContext::GetSlotItem(slot);
    if (item && !DollItemPresent(item)) {
        // A record is the pair of item and item slot, and item 0 empties the slot. It is on the
        // stack, so its address is good only until this function returns.
        const uint32_t empty[2] = {0, itemSlot};
        SendToScene(PREGAME_MSG_CREATION_COLOR, (uintptr_t)empty);
        m_missing |= 1u << itemSlot;
        TellDownload(CR_DOWNLOAD_MSG_LOADING, itemSlot);
        return;
    }
    Apply(item, itemSlot);
}

void CrDoll::Apply(unsigned item, unsigned itemSlot) {
    if (item) {
        // Cleared before the display rules below, so a weapon that the state hides still counts as
        // loaded. Item slot 4, for example, is bit 0x10.
        m_missing &= ~(1u << itemSlot);
        TellDownload(CR_DOWNLOAD_MSG_DONE, itemSlot);
    }
    // Hiding only zeroes the local copy. The context keeps the item, and UpdateAll on a state
    // message or UpdateSlot on a flags message brings it back.
    const bool bodyState = m_context->GetState() == CREATE_STATE_BODY;
    if (itemSlot == DOLL_SLOT_WEAPON || itemSlot == DOLL_SLOT_OFFHAND) {
        if (!bodyState)
            item = 0;
    } else if (itemSlot == DOLL_SLOT_HEAD) {
        if (!bodyState || !ShowHeadgear())
            item = 0;
    }
    // Comes after the display rules, so an unknown item that is hidden anyway is not logged.
    if (item && !ItemCliValidate(item)) {
        LogMsg(LOG_SEVERITY_WARNING, "Invalid item id %u set on slot %u", item, itemSlot);
        item = 0;
    }
    const uint32_t record[2] = {item, itemSlot};
    SendToScene(PREGAME_MSG_CREATION_COLOR, (uintptr_t)record);
}

void CrDoll::OnRender(float seconds) {
    (void)seconds;
    // With no bit set, a frame costs no slot scan.
    if (m_missing && !DollPlayPending()) {
        for (unsigned slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
            const unsigned itemSlot = CharCreateContext::GetItemEquipSlot(slot);
            if (itemSlot >= CR_DOLL_ITEM_SLOTS || !(m_missing & (1u << itemSlot)))
                continue;
            // Read afresh in each frame: if the player has changed the item meanwhile, the slot
            // waits for the files of the new one.
            const unsigned item = CharCreateContext::GetSlotItem(slot);
            if (!item || DollItemPresent(item))
                Apply(item, itemSlot);
        }
    }
    // The pre-game scene advances the model system by the frame time in its
    // own frame update; a second advance here would run every model of the
    // scene at twice its speed.
    CompositeUpdate();
}

void CrDoll::OnAppearance() {
    const bool differs = m_context->GetSex() != m_sex || m_context->GetProfession() != m_profession ||
                         m_context->GetChapterIndex() != m_chapterIndex;
    if (differs) {
        m_sex = m_context->GetSex();
        m_profession = m_context->GetProfession();
        m_chapterIndex = m_context->GetChapterIndex();
        // The order matters: the slots are emptied first, then the new appearance word is sent,
        // and UpdateAll fills the slots last. The new character is thus never sent while items
        // chosen for the previous one are still on it.
        for (unsigned itemSlot = 0; itemSlot < CR_DOLL_ITEM_SLOTS; ++itemSlot) {
            const uint32_t empty[2] = {0, itemSlot};
            SendToScene(PREGAME_MSG_CREATION_COLOR, (uintptr_t)empty);
        }
    }
    SendToScene(PREGAME_MSG_CREATION_APPEARANCE, m_context->GetAppearance());
    if (differs)
        UpdateAll();
}

void CrDoll::OnFlags() {
    // The message also reports changes of other flags, which do not concern the doll.
    if (ShowHeadgear() == m_showHeadgear)
        return;
    m_showHeadgear = ShowHeadgear();
    UpdateSlot(0);
}

// Gives null when no doll is stored, as after a refused create message or after destruction; the
// callers then skip their work.
CrDoll* DollOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CrDoll*>(*hdr->param) : nullptr;
}

}  // namespace

void CrAppearanceDollReleaseFiles() {
    // Once the records are gone, the next look at a file asks for it and opens it again.
    s_dollFiles.Release();
}

bool CrAppearanceDollHasFile(unsigned fileId) {
    return s_dollFiles.table.Find(fileId) != nullptr;
}

int CrAppearanceDollProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        void* const* slot = reinterpret_cast<void* const*>(param1);
        CharCreateContext* context = slot ? static_cast<CharCreateContext*>(*slot) : nullptr;
        if (!context || !hdr->param) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        // The doll is put into the user slot before Create runs, so messages that arrive during
        // Create already find it.
        CrDoll* doll = new CrDoll(hdr->frameId, context);
        *hdr->param = doll;
        doll->Create();
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (CrDoll* doll = DollOf(hdr)) {
            *hdr->param = nullptr;
            delete doll;
            // Only a doll that was really made had switched the limit off, so only that case
            // switches it on again.
            GrTextureSetModifyLimit(true);
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SHOWN:
        if (CrDoll* doll = DollOf(hdr))
            doll->SendToScene(PREGAME_MSG_CREATION_SELECT, param1 ? 1 : 0);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_RENDER:
        if (CrDoll* doll = DollOf(hdr)) {
            const FrameRenderRecord* record = reinterpret_cast<const FrameRenderRecord*>(param1);
            doll->OnRender(record ? record->elapsed : 0.0f);
        }
        return FrameDefProc(hdr, param1, param2);
    case CR_MSG_APPEARANCE:
    case CR_MSG_SEX:
        if (CrDoll* doll = DollOf(hdr))
            doll->OnAppearance();
        return 0;
    case CR_MSG_SLOT_ITEM:
        if (CrDoll* doll = DollOf(hdr))
            if (param1 < EQUIPMENT_SLOTS)
                doll->OnSlotItem((unsigned)param1);
        return 0;
    case CR_MSG_FLAGS:
        if (CrDoll* doll = DollOf(hdr))
            doll->OnFlags();
        return 0;
    case CR_MSG_STATE:
        if (CrDoll* doll = DollOf(hdr))
            doll->UpdateAll();
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
