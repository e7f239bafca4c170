/*
 * Records preference broadcasts through a frame and exchanges profile text with an archive as raw
 * wide characters. The frame is created with the recorder's own address, which lets the static
 * callback append to that object's list until Take empties it. Both text helpers open the same
 * archive entry, so one can seed what the preference code reads and the other can show what it
 * wrote.
 */
#include "preftest.h"

#include "qv/pref/prapi.h"

int g_prefFailures;

PrefRecorder::PrefRecorder() {
    m_root = FrameCreateRoot();
    m_frame = FrameCreate(m_root, 0, 0, Proc, this, nullptr);
    for (unsigned msg = PREF_MSG_ENUM_CHANGED; msg <= PREF_MSG_WINDOW_CHANGED; ++msg)
        FrameRegisterMessage(m_frame, msg);
}

PrefRecorder::~PrefRecorder() {
    if (FrameIsValid(m_root))
        FrameDestroy(m_root);
    FrameReleasePendingIds();
}

std::vector<PrefBroadcast> PrefRecorder::Take() {
    std::vector<PrefBroadcast> seen;
    seen.swap(m_seen);
    return seen;
}

int PrefRecorder::Proc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Stores the create parameter in the frame's slot first, because the next statement already
    // reads that slot for this same message.
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CREATE)
        *hdr->param = *reinterpret_cast<void**>(param1);
    PrefRecorder* self = hdr->frameId ? static_cast<PrefRecorder*>(*hdr->param) : nullptr;
    if (self && hdr->msgId >= PREF_MSG_ENUM_CHANGED && hdr->msgId <= PREF_MSG_WINDOW_CHANGED) {
        self->m_seen.push_back({hdr->msgId, (unsigned)param1, param2});
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::wstring PrefReadProfileText(HArchive archive) {
    HFile file = FileOpenInArchive(archive, 3, 0, FILE_OPEN_READ, nullptr);
    if (!file)
        return std::wstring();
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    std::wstring text;
    if (data) {
        // The length is in bytes, so an odd last byte is dropped; a leading U+FEFF stays in the
        // text.
        text.assign((const wchar_t*)data, bytes / sizeof(wchar_t));
        FileReadRelease(file, data);
    }
    HandleClose(file);
    return text;
}

void PrefWriteProfileText(HArchive archive, const std::wstring& text) {
    HFile file = FileOpenInArchive(archive, 3, 0, FILE_OPEN_WRITE, nullptr);
    if (!file)
        return;
    std::wstring withMark = L"\xFEFF" + text;
    FileWrite(file, withMark.data(), (unsigned)(withMark.size() * sizeof(wchar_t)));
    HandleClose(file);
}
