// Test helpers of the archive manager: an in-memory disk whose queued
// operations the test runs one by one, and readers and patchers of the
// archive layout that work from the bytes alone.
#pragma once
#include <stdint.h>
#include <string.h>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/exe/archive.h"
#include "base/rtl/file.h"

struct MemDisk {
    struct Op {
        unsigned kind;      // ARCHIVE_IO_*
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> data;
    std::deque<Op> queue;
    std::vector<Op> done;           // every queued operation run so far
    ArchiveMgr* mgr = nullptr;
    bool writable = true;

    static bool Read(void* user, uint64_t offset, void* buffer, unsigned bytes) {
        MemDisk* disk = (MemDisk*)user;
        memset(buffer, 0, bytes);
        if (offset < disk->data.size()) {
            uint64_t n = disk->data.size() - offset;
            memcpy(buffer, disk->data.data() + offset, n < bytes ? (size_t)n : bytes);
        }
        return true;
    }
    static void ReadBuffer(void* user, uint64_t offset, void* buffer, unsigned bytes) {
        Read(user, offset, buffer, bytes);
    }
    static void Write(void* user, uint64_t offset, const void* data, unsigned bytes) {
        MemDisk* disk = (MemDisk*)user;
        Op op{ARCHIVE_IO_WRITE, offset, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)};
        disk->queue.push_back(op);
    }
    static bool WriteSync(void* user, uint64_t offset, const void* data, unsigned bytes) {
        MemDisk* disk = (MemDisk*)user;
        disk->Apply(offset, (const uint8_t*)data, bytes);
        return true;
    }
    static void Flush(void* user) { ((MemDisk*)user)->queue.push_back(Op{ARCHIVE_IO_FLUSH, 0, {}}); }
    static void Marker(void* user) { ((MemDisk*)user)->queue.push_back(Op{ARCHIVE_IO_MARKER, 0, {}}); }

    void Apply(uint64_t offset, const uint8_t* bytes, size_t count) {
        if (data.size() < offset + count)
            data.resize((size_t)(offset + count));
        memcpy(data.data() + offset, bytes, count);
    }
    // Runs the next queued operation; false when none is queued.
    bool Step() {
        if (queue.empty())
            return false;
        Op op = queue.front();
        queue.pop_front();
        done.push_back(op);
        if (op.kind == ARCHIVE_IO_WRITE)
            Apply(op.offset, op.bytes.data(), op.bytes.size());
        else
            ArchiveMgrIoComplete(mgr, op.kind, 0);
        return true;
    }
    void Pump() {
        while (Step()) {
        }
    }
    ArchiveMgr* Open(bool canWrite = true, ArchiveMgrProgressProc progress = nullptr) {
        writable = canWrite;
        ArchiveMgrIo io = {};
        io.read = Read;
        io.readBuffer = ReadBuffer;
        if (canWrite) {
            io.write = Write;
            io.writeSync = WriteSync;
            io.flush = Flush;
            io.marker = Marker;
        }
        done.clear();
        mgr = ArchiveMgrOpen(data.size(), canWrite, &io, progress, this);
        return mgr;
    }
    // Pumps and closes; the file is cut to the end of the used space when
    // it was writable, as the storage layer does.
    void Close() {
        Pump();
        uint64_t end = ArchiveMgrClose(mgr);
        mgr = nullptr;
        if (writable)
            data.resize((size_t)end);
    }

    // Header tail writes (offset 16) run so far.
    std::vector<uint32_t> HeaderFlagWrites() const {
        std::vector<uint32_t> flags;
        for (const Op& op : done)
            if (op.kind == ARCHIVE_IO_WRITE && op.offset == 16 && op.bytes.size() == 16)
                flags.push_back(op.bytes[12] | (op.bytes[13] << 8) | (op.bytes[14] << 16) |
                                ((uint32_t)op.bytes[15] << 24));
        return flags;
    }
};

// ---- the layout, read and patched from the bytes ---------------------------------

inline uint32_t Le32(const std::vector<uint8_t>& d, uint64_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | ((uint32_t)d[at + 3] << 24);
}
inline uint64_t Le64(const std::vector<uint8_t>& d, uint64_t at) {
    return Le32(d, at) | ((uint64_t)Le32(d, at + 4) << 32);
}
inline void SetLe32(std::vector<uint8_t>& d, uint64_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        d[at + i] = (uint8_t)(v >> (8 * i));
}
inline void SetLe64(std::vector<uint8_t>& d, uint64_t at, uint64_t v) {
    SetLe32(d, at, (uint32_t)v);
    SetLe32(d, at + 4, (uint32_t)(v >> 32));
}

struct Layout {
    uint64_t mftOffset;
    uint32_t mftSize;
    uint32_t flags;
    unsigned Count() const { return mftSize / 24; }
    uint64_t Entry(unsigned i) const { return mftOffset + 24ull * i; }
};
inline Layout ReadLayout(const std::vector<uint8_t>& d) {
    return Layout{Le64(d, 16), Le32(d, 24), Le32(d, 28)};
}
// Recomputes the CRC of the MFT at offset (entries 0-2 and 4 on, kept in
// entry 3).
inline void FixMftCrc(std::vector<uint8_t>& d, uint64_t mftOffset) {
    unsigned count = Le32(d, mftOffset + 12);
    uint32_t crc = Crc32(0, d.data() + mftOffset, 72);
    crc = Crc32(crc, d.data() + mftOffset + 96, count * 24 - 96);
    SetLe32(d, mftOffset + 72 + 20, crc);
}
// Entry index of a file id through the directory of the MFT at mftOffset.
inline unsigned DirLookup(const std::vector<uint8_t>& d, uint64_t mftOffset, unsigned fileId) {
    uint64_t dir = Le64(d, mftOffset + 48);
    uint32_t size = Le32(d, mftOffset + 56);
    for (uint32_t p = 0; p < size; p += 8)
        if (Le32(d, dir + p) == fileId)
            return Le32(d, dir + p + 4);
    return 0;
}

// Reads a stream through the manager, checking its CRC: its bytes,
// "<missing>" or "<corrupt>".
inline std::string ReadStream(ArchiveMgr* mgr, unsigned fileId, unsigned stream = 0) {
    unsigned index, bytes, extra;
    if (!ArchiveMgrGetStreamInfo(mgr, fileId, stream, &index, &bytes, &extra))
        return "<missing>";
    if (!bytes)
        return "";
    std::string data(bytes, '\0');
    uint32_t crc = ArchiveMgrReadStream(mgr, index, &data[0]);
    if (crc && Crc32(0, data.data(), bytes) != crc)
        return "<corrupt>";
    return data;
}

// Every file id from 1 to maxId with its stream 0.
inline std::map<unsigned, std::string> Snapshot(ArchiveMgr* mgr, unsigned maxId) {
    std::map<unsigned, std::string> files;
    for (unsigned id = 1; id <= maxId; ++id) {
        std::string data = ReadStream(mgr, id);
        if (data != "<missing>")
            files[id] = data;
    }
    return files;
}

inline unsigned WriteText(ArchiveMgr* mgr, unsigned fileId, const std::string& text, unsigned stream = 0) {
    return ArchiveMgrWriteStream(mgr, fileId, stream, text.data(), (unsigned)text.size(), 0);
}
