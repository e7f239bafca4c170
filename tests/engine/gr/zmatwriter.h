// Test writer of material files ("ZMAT"), built from the format's
// description and independent of the readers: a header, then chunks of
// {id, size, payload} whose tables are reached through self-relative s32
// offsets.  Damaged variants are made by patching the bytes it returns.
#pragma once
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

// One chunk under construction; positions count from the chunk id.
class ZmatChunkWriter {
public:
    explicit ZmatChunkWriter(const char id[4]) {
        m_bytes.assign(id, id + 4);
        U32(0);                                        // size, set by Bytes()
    }
    size_t Pos() const { return m_bytes.size(); }
    size_t U32(uint32_t value) {
        size_t at = Pos();
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back((uint8_t)(value >> (8 * i)));
        return at;
    }
    size_t U16(uint16_t value) {
        size_t at = Pos();
        m_bytes.push_back((uint8_t)value);
        m_bytes.push_back((uint8_t)(value >> 8));
        return at;
    }
    size_t U8(uint8_t value) {
        m_bytes.push_back(value);
        return Pos() - 1;
    }
    size_t Text(const char* text) {
        size_t at = Pos();
        m_bytes.insert(m_bytes.end(), text, text + strlen(text) + 1);
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
        return at;
    }
    size_t Words(const std::vector<uint32_t>& words) {
        size_t at = Pos();
        for (uint32_t w : words)
            U32(w);
        return at;
    }
    // A placeholder offset field, pointed later with Point.
    size_t Offset() { return U32(0); }
    void Point(size_t field, size_t target) { Set(field, (uint32_t)(int32_t)((int64_t)target - (int64_t)field)); }
    void Set(size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = (uint8_t)(value >> (8 * i));
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> bytes = m_bytes;
        uint32_t size = (uint32_t)(bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (uint8_t)(size >> (8 * i));
        return bytes;
    }

private:
    std::vector<uint8_t> m_bytes;
};

// A whole file: header and chunks in order.
inline std::vector<uint8_t> ZmatFile(const std::vector<std::vector<uint8_t>>& chunks, uint32_t version = 4) {
    std::vector<uint8_t> file = {'Z', 'M', 'A', 'T', (uint8_t)version, (uint8_t)(version >> 8),
                                 (uint8_t)(version >> 16), (uint8_t)(version >> 24)};
    for (const std::vector<uint8_t>& chunk : chunks)
        file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
}

struct ZmatGrmt {
    uint8_t texArrayRange = 1;
    uint8_t textureCount = 1;
    uint8_t texTransformRange = 0;
    uint8_t sortCode = 1;
    uint16_t flags = 0;
    uint16_t cubeMask = 0;
    uint32_t texUseMask[4] = {0x1, 0x1, 0x3, 0xFFFFFFFF};
};

inline std::vector<uint8_t> ZmatGrmtChunk(const ZmatGrmt& p) {
    ZmatChunkWriter w("GRMT");
    w.U8(p.texArrayRange);
    w.U8(p.textureCount);
    w.U8(p.texTransformRange);
    w.U8(p.sortCode);
    w.U16(p.flags);
    w.U16(p.cubeMask);
    for (uint32_t mask : p.texUseMask)
        w.U32(mask);
    return w.Bytes();
}

// GRSN layers in file form.
struct ZmatGrsnLayer {
    uint32_t op;
    int32_t texArray;
    uint32_t texTransform;
    uint32_t texFlags;
    int32_t texLayer;
};

inline std::vector<uint8_t> ZmatGrsnChunk(const std::vector<ZmatGrsnLayer>& layers) {
    ZmatChunkWriter w("GRSN");
    w.U32((uint32_t)layers.size());
    size_t fields[5];
    for (size_t& f : fields)
        f = w.Offset();
    for (int array = 0; array < 5; ++array) {
        w.Point(fields[array], w.Pos());
        for (const ZmatGrsnLayer& l : layers) {
            const uint32_t values[5] = {l.op, (uint32_t)l.texArray, l.texTransform, l.texFlags, (uint32_t)l.texLayer};
            w.U32(values[array]);
        }
    }
    return w.Bytes();
}

// A small "DX9S" chunk: one sampler, a pixel shader with one named
// constant, a vertex shader, one technique "high" with one pass using both,
// two texture-coordinate outputs.  The positions of the fields that damage
// tests patch are kept.
struct ZmatDx9s {
    std::vector<uint8_t> bytes;       // the chunk, from its id
    size_t samplerTableField, shaderTableField, techniqueTableField;
    size_t samplerBlockLength;        // sampler record's block length
    size_t pixelTokenCount, pixelTokens, pixelLastToken, pixelRegister;
    size_t constantName;              // the name's first byte
    size_t techniqueName, techniqueNameField;
    size_t passRecord;                // the pass record's first byte
    size_t passStateCount, passSamplerList, passCoordCount, passCoordFlags;
};

// What a test may choose of the chunk; the defaults give the chunk above.
struct ZmatDx9sOptions {
    std::vector<uint32_t> pixelTokens = {0xFFFF0101, 0x00000000, 0x0000FFFF};
    std::vector<uint32_t> samplerBlock = {0x6, 3, 3};   // mask, then the values
    uint32_t passVertexShader = 1;                     // 2 or more: none, the back end generates one
    std::vector<uint32_t> coordFlags = {0, 0x100 | 13};
    uint32_t passFlags = 0;
    std::vector<uint32_t> passStates = {0x80, 0, 1};   // two masks, then the values; empty: none
};

inline ZmatDx9s ZmatDx9sChunk(const ZmatDx9sOptions& o = ZmatDx9sOptions()) {
    ZmatDx9s d;
    ZmatChunkWriter w("DX9S");
    w.U32(1);
    d.samplerTableField = w.Offset();
    w.U32(2);
    d.shaderTableField = w.Offset();
    w.U32(1);
    d.techniqueTableField = w.Offset();

    // Sampler table and record: layer 0, state block {mask 0x6, 2 values}.
    size_t samplerTable = w.Pos();
    w.Point(d.samplerTableField, samplerTable);
    size_t samplerEntry = w.Offset();
    size_t sampler = w.U32(0);
    w.Point(samplerEntry, sampler);
    d.samplerBlockLength = w.U32((uint32_t)o.samplerBlock.size());
    size_t samplerBlockField = w.Offset();
    w.Point(samplerBlockField, w.Words(o.samplerBlock));

    // Shader table and records.
    w.Point(d.shaderTableField, w.Pos());
    size_t pixelEntry = w.Offset();
    size_t vertexEntry = w.Offset();

    size_t pixel = w.U32(0);
    w.Point(pixelEntry, pixel);
    size_t pixelSize = w.U32(0);
    d.pixelTokenCount = w.U32((uint32_t)o.pixelTokens.size());
    size_t tokensField = w.Offset();
    w.U32(1);
    size_t registersField = w.Offset();
    size_t namesField = w.Offset();
    d.pixelTokens = w.Words(o.pixelTokens);
    d.pixelLastToken = d.pixelTokens + 4 * (o.pixelTokens.size() - 1);
    w.Point(tokensField, d.pixelTokens);
    d.pixelRegister = w.U32(2 | 1u << 16);
    w.Point(registersField, d.pixelRegister);
    size_t nameEntry = w.Offset();
    w.Point(namesField, nameEntry);
    d.constantName = w.Text("trnShinyScale");
    w.Point(nameEntry, d.constantName);
    w.Set(pixelSize, (uint32_t)(w.Pos() - pixel - 8));

    size_t vertex = w.U32(0);
    w.Point(vertexEntry, vertex);
    size_t vertexSize = w.U32(0);
    w.U32(2);
    size_t vtokensField = w.Offset();
    w.U32(0);
    w.Offset();
    w.Offset();
    w.Point(vtokensField, w.Words({0xFFFE0101, 0x0000FFFF}));
    w.Set(vertexSize, (uint32_t)(w.Pos() - vertex - 8));

    // Technique table, record and pass.
    w.Point(d.techniqueTableField, w.Pos());
    size_t techniqueEntry = w.Offset();
    size_t technique = w.U32(0x48434554);        // "TECH"
    w.Point(techniqueEntry, technique);
    w.U32(0);
    size_t nameField = w.Offset();
    d.techniqueNameField = nameField;
    w.U32(0);
    w.U32(1);
    size_t passTableField = w.Offset();
    w.U16(0x0101);
    w.U16(0x0101);
    d.techniqueName = w.Text("high");
    w.Point(nameField, d.techniqueName);
    w.Point(passTableField, w.Pos());
    size_t passEntry = w.Offset();
    d.passRecord = w.U32(0x53534150);           // "PASS"
    w.Point(passEntry, d.passRecord);
    w.U32(0);
    d.passStateCount = w.U32((uint32_t)o.passStates.size());
    size_t stateField = w.Offset();
    w.U32(1);
    size_t samplerListField = w.Offset();
    w.U32(0);                                    // pixel shader
    w.U32(o.passVertexShader);                   // vertex shader
    d.passCoordCount = w.U32((uint32_t)o.coordFlags.size());
    size_t coordFlagsField = w.Offset();
    size_t coordTransformField = w.Offset();
    w.U32(0);
    w.U32(o.passFlags);
    w.Point(stateField, w.Words(o.passStates));
    d.passSamplerList = w.U32(0);
    w.Point(samplerListField, d.passSamplerList);
    d.passCoordFlags = w.Words(o.coordFlags);
    w.Point(coordFlagsField, d.passCoordFlags);
    w.Point(coordTransformField, w.Words(std::vector<uint32_t>(o.coordFlags.size(), 0xFFFFFFFF)));
    d.bytes = w.Bytes();
    return d;
}

inline void ZmatPatch(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (uint8_t)(value >> (8 * i));
}
