// Frame text: the break test against its wide ranges and tables, line
// fitting (word wrap, CJK wrap with the line-start and line-end rules,
// newlines, cut words, single lines), placement (alignment, vertical
// block, pixel snapping, the pen that joins layouts, the line count), the
// line models handed to a content layer, and decoding through string files
// written by the text tests' own writer, where the latest request of a
// (frame, slot) wins and nothing reaches a destroyed frame.
//
// Fonts come from glyph files of the renderer tests' writer: lower-case
// letters 5 pixels wide and a block of CJK characters 10 wide, in a cell
// of 12, so widths in the tests are asked of the font rather than assumed.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/fnt/glyphwriter.h"
#include "engine/gr/grfont.h"
#include "engine/text/text.h"
#include "../text/stringfile.h"
#include "../text/texttest.h"
#include "framegrtest.h"
#include "support/testsupport.h"

namespace {

enum : unsigned { CELL = 12 };

std::wstring WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(nullptr, file);
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    return path;
}

class FrameText : public FrameGrTest {
protected:
    void SetUp() override {
        FrameGrTest::SetUp();
        FrameFontResetDefinitions();
        GlyphWriter latin, cjk;
        for (wchar_t c = L'a'; c <= L'z'; ++c)
            latin.Solid(2, 5, 8, 255);
        for (unsigned c = 0x3000; c <= 0x30FF; ++c)
            cjk.Solid(1, 10, 10, 255);
        m_latin = WriteBytes(m_dir.file(L"latin.glyph"), latin.Bytes());
        m_cjk = WriteBytes(m_dir.file(L"cjk.glyph"), cjk.Bytes());
        const wchar_t* names[2] = {m_latin.c_str(), m_cjk.c_str()};
        FrameFontRange ranges[2] = {{L'a', L'z'}, {0x3000, 0x30FF}};
        FrameFontExtents extents = {10, CELL};
        FrameFontCreate(0, 0, 0, 0, &extents, 2, names, ranges);
        FrameTextSetStyleData(0, 0, 0, 0xFF204060u, nullptr);
        m_frame = Make("text");
        SetRect(m_frame, {0, 0, 400, 300});
    }
    void TearDown() override {
        FrameFontResetDefinitions();
        FrameGrTest::TearDown();
    }
    float H() const { return FrameTextStyleGetHeight(0); }
    // Width of the first count characters of text, as the font measures it.
    float Width(const wchar_t* text, unsigned count = ~0u) {
        HGrFont font = nullptr;
        float height = 0;
        FrameFontGet(0, &font, &height, nullptr);
        float width = 0;
        unsigned n = count == ~0u ? (unsigned)wcslen(text) : count;
        GrFontMeasureText(font, text, n, 1e9f, height, 0, nullptr, &width);
        HandleClose(font);
        return width;
    }
    struct Result {
        std::vector<FrameTextLine> lines;
        uint32_t chars = 0;
        FrameRectF bounds = {};
    };
    Result Lay(const wchar_t* text, FrameRectF rect, unsigned flags = 0, FrameTextPen* pen = nullptr,
               unsigned count = ~0u) {
        TArray<FrameTextLine> lines;
        Result r;
        FrameTextParams params = {FRAME_TEXT_PARAM_BOUNDS | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_LINES |
                                      (pen ? FRAME_TEXT_PARAM_PEN : 0u),
                                  &r.bounds, &r.chars, &lines, pen};
        FrameLayoutText(m_frame, text, count, &rect, flags, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &params, nullptr);
        r.lines.assign(lines.begin(), lines.end());
        return r;
    }
    // A box as wide as the given text and tall enough for lines lines.
    FrameRectF Box(const wchar_t* widthOf, unsigned lines = 10) {
        return {0, 0, Width(widthOf), (float)lines * (H() + 2)};
    }

    TempDir m_dir;
    std::wstring m_latin, m_cjk;
    unsigned m_frame = 0;
};

}  // namespace

TEST(FrameTextBreak, RulesWideRangesAndTables) {
    struct {
        const wchar_t* text;
        unsigned start, pos;
        bool can;
    } cases[] = {
        {L"ab cd", 0, 2, true},             // before a blank
        {L"ab cd", 0, 3, false},            // not after it
        {L"ab cd", 0, 1, false},            // inside a word
        {L" ab", 0, 0, true},               // a line start that holds a space
        {L"ab", 0, 0, false},
        {L"ab\ncd", 0, 2, true},            // before a newline
        {L"(\ncd", 0, 1, false},            // ... unless an opening bracket ends the line
        {L"\x4E00\x4E01", 0, 1, true},      // between wide characters
        {L"a\x4E00", 0, 1, true},           // at a change from alphabetic to wide
        {L"\x4E00" L"a", 0, 1, true},
        {L"\x4E00\x3002", 0, 1, false},     // ideographic full stop never starts a line
        {L"\x300C\x4E00", 0, 1, false},     // opening bracket never ends one
        {L"\x4E00!", 0, 1, false},          // first and last of the line-start table
        {L"\x4E00\xFFE0", 0, 1, false},
        {L"\x4E00\x30FC", 0, 1, false},
        {L"\x4E00\x00B7", 0, 1, false},
        {L"(\x4E00", 0, 1, false},          // first and last of the line-end table
        {L"\xFFE6\x4E00", 0, 1, false},
        {L"\x2019\x4E00", 0, 1, false},
        {L"\x4E00\x3003", 0, 1, true},      // neighbours of table entries are free
        {L"\x3003\x4E00", 0, 1, true},
        // Edges of the wide ranges.
        {L"a\x2FFF", 0, 1, false}, {L"a\x3000", 0, 1, true}, {L"a\x9FAF", 0, 1, true},
        {L"a\x9FB0", 0, 1, false}, {L"a\xABFF", 0, 1, false}, {L"a\xAC00", 0, 1, true},
        {L"a\xD7A3", 0, 1, true}, {L"a\xD7A4", 0, 1, false}, {L"a\xF8FF", 0, 1, false},
        {L"a\xF900", 0, 1, true}, {L"a\xFAFF", 0, 1, true}, {L"a\xFB00", 0, 1, false},
        {L"a\xFF00", 0, 1, true}, {L"a\xFFDC", 0, 1, true}, {L"a\xFFDD", 0, 1, false},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.can, FrameTextCanBreak(k.text + k.start, k.text + k.pos))
            << "text " << (unsigned)k.text[0] << "," << (unsigned)k.text[1] << " pos " << k.pos;
}

TEST(FrameTextBreak, OneOfTheExclusiveEffectsSurvives) {
    struct {
        unsigned in, out;
    } cases[] = {
        {0x0, 0x0}, {0x1 | 0x8 | 0x40 | 0x10, 0x1}, {0x8 | 0x40 | 0x100, 0x108},
        {0x40 | 0x10 | 0x2, 0x42}, {0x10 | 0x4, 0x14}, {0x80000020, 0x80000020},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.out, FrameTextCombineEffects(k.in)) << std::hex << k.in;
}

TEST_F(FrameText, WordWrapNewlinesAndSingleLine) {
    // Two five-letter words in a box of eight characters.
    Result r = Lay(L"abcde fghij", Box(L"abcde fg"));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(5u, r.lines[0].drawn);
    EXPECT_EQ(6u, r.lines[0].consumed);
    EXPECT_EQ(L'f', *r.lines[1].text);
    EXPECT_EQ(5u, r.lines[1].drawn);
    EXPECT_EQ(11u, r.chars);
    EXPECT_FLOAT_EQ(Width(L"abcde"), r.lines[0].rect.x1 - r.lines[0].rect.x0);

    // A newline breaks even when more would fit, and is not drawn; blanks
    // before a break are not drawn either.
    r = Lay(L"ab  \ncd", Box(L"abcdefghijkl"));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(2u, r.lines[0].drawn);
    EXPECT_EQ(5u, r.lines[0].consumed);
    EXPECT_EQ(L'c', *r.lines[1].text);

    // Single line: the newline is an ordinary character.
    r = Lay(L"a\nb", Box(L"abcdefghijkl"), FRAME_TEXT_SINGLE_LINE);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(3u, r.lines[0].drawn);

    // A word longer than the box is cut at its edge.
    r = Lay(L"abcdefghij", Box(L"abcd"));
    ASSERT_EQ(3u, r.lines.size());
    EXPECT_EQ(4u, r.lines[0].drawn);
    EXPECT_EQ(4u, r.lines[1].drawn);
    EXPECT_EQ(2u, r.lines[2].drawn);

    // The count ends the text before its terminator.
    r = Lay(L"abcde fghij", Box(L"abcdefghijklm"), 0, nullptr, 3);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_EQ(3u, r.lines[0].drawn);
    EXPECT_EQ(3u, r.chars);
}

TEST_F(FrameText, CjkWrapKeepsLineStartAndLineEndRules) {
    // U+3041.. are hiragana in the test font; U+3002 the full stop,
    // U+300C the opening corner bracket.
    const wchar_t* box = L"\x3042\x3044\x3046\x3048";      // four characters wide
    Result r = Lay(L"\x3042\x3044\x3046\x3048\x304A\x304B", Box(box));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(4u, r.lines[0].drawn);        // any two wide characters may part
    EXPECT_EQ(4u, r.lines[0].consumed);

    r = Lay(L"\x3042\x3044\x3046\x3048\x3002\x304B", Box(box));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(3u, r.lines[0].drawn);        // the full stop takes its character along
    EXPECT_EQ(L"\x3048\x3002\x304B", std::wstring(r.lines[1].text, r.lines[1].drawn));

    r = Lay(L"\x3042\x3044\x3046\x300C\x3048\x304A", Box(box));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(3u, r.lines[0].drawn);        // the bracket goes to the next line
    EXPECT_EQ(0x300Cu, (unsigned)*r.lines[1].text);
}

TEST_F(FrameText, AlignmentVerticalBlockAndSnapping) {
    float h = H();
    ASSERT_GT(h, 0.0f);
    ASSERT_FLOAT_EQ(1.0f, FrameGetPixelSize());
    FrameRectF rect = {10.3f, 20, 210.3f, 220};
    float w = Width(L"ab");
    struct {
        unsigned flags;
        float x, y;     // first line's box, before snapping
    } cases[] = {
        {0, 10.3f, 220 - h},
        {FRAME_TEXT_RIGHT, 210.3f - w, 220 - h},
        {FRAME_TEXT_CENTER, 110.3f - w / 2, 220 - h},
        {FRAME_TEXT_BOTTOM, 10.3f, 20 + (h + 2)},
        {FRAME_TEXT_VCENTER, 10.3f, 120 + (2 * (h + 2) - 2) / 2 - h},
    };
    for (auto& k : cases) {
        Result r = Lay(L"ab\nab", rect, k.flags);
        ASSERT_EQ(2u, r.lines.size());
        EXPECT_FLOAT_EQ(roundf(k.x), r.lines[0].rect.x0) << k.flags;
        EXPECT_FLOAT_EQ(roundf(k.y), r.lines[0].rect.y0) << k.flags;
        EXPECT_FLOAT_EQ(r.lines[0].rect.y0 + h, r.lines[0].rect.y1);
        EXPECT_FLOAT_EQ(r.lines[0].rect.y0 - (h + 2), r.lines[1].rect.y0) << k.flags;
        EXPECT_FLOAT_EQ(r.lines[1].rect.y0, r.bounds.y0);
        EXPECT_FLOAT_EQ(r.lines[0].rect.y1, r.bounds.y1);
    }
    // A block taller than the box starts no higher than the top.
    Result r = Lay(L"ab\nab\nab", {0, 0, 100, h}, FRAME_TEXT_BOTTOM);
    ASSERT_EQ(1u, r.lines.size());
    EXPECT_FLOAT_EQ(0.0f, r.lines[0].rect.y0);
}

TEST_F(FrameText, LineCountFollowsTheHeight) {
    float h = H();
    std::wstring many;
    for (int i = 0; i < 1500; ++i)
        many += L"a\n";
    struct {
        float height;
        uint32_t chars;     // two per line
    } cases[] = {
        {0, 2},                             // at least one line
        {h, 2},
        {2 * h + 2, 4},
        {3 * h + 4, 6},
        {4194303.0f, 2 * 1500},             // (h + 2) / (H + 2) lines: all of them
        {4194304.0f, 2 * 1000},             // above the limit: 1000
    };
    for (auto& k : cases) {
        Result r = Lay(many.c_str(), {0, 0, 100, k.height});
        EXPECT_EQ(k.chars, r.chars) << k.height;
    }
    // An inverted rectangle is 0 x 0: one line that holds nothing.
    Result r = Lay(L"ab", {100, 100, 0, 0});
    EXPECT_EQ(0u, r.chars);
}

TEST_F(FrameText, PenJoinsLayouts) {
    float h = H();
    FrameRectF rect = Box(L"abcdefgh");
    rect.y0 = 0;
    rect.y1 = 200;
    FrameTextPen pen = {0, 0};
    Result first = Lay(L"abc", rect, 0, &pen);
    ASSERT_EQ(1u, first.lines.size());
    EXPECT_FLOAT_EQ(Width(L"abc"), pen.x);
    EXPECT_FLOAT_EQ(0.0f, pen.y);

    // The second text continues the first one's line; its later lines
    // start at the left edge one line step lower.
    Result second = Lay(L"de fghij", rect, 0, &pen);
    ASSERT_EQ(2u, second.lines.size());
    EXPECT_EQ(2u, second.lines[0].drawn);
    EXPECT_EQ(3u, second.lines[0].consumed);
    EXPECT_FLOAT_EQ(roundf(Width(L"abc")), second.lines[0].rect.x0);
    EXPECT_FLOAT_EQ(first.lines[0].rect.y0, second.lines[0].rect.y0);
    EXPECT_FLOAT_EQ(0.0f, second.lines[1].rect.x0);
    EXPECT_FLOAT_EQ(second.lines[0].rect.y0 - (h + 2), second.lines[1].rect.y0);
    EXPECT_FLOAT_EQ(Width(L"fghij"), pen.x);
    EXPECT_FLOAT_EQ(-(h + 2), pen.y);
    EXPECT_FLOAT_EQ(0.0f, second.bounds.x0);

    // A word that does not fit after the pen moves whole to the next line.
    pen = {Width(L"abc"), 0};
    Result moved = Lay(L"defghi", rect, 0, &pen);
    ASSERT_EQ(2u, moved.lines.size());
    EXPECT_EQ(0u, moved.lines[0].consumed);
    EXPECT_EQ(6u, moved.lines[1].drawn);
    EXPECT_FLOAT_EQ(0.0f, moved.lines[1].rect.x0);
}

TEST_F(FrameText, MeasureAndModels) {
    float h = H();
    float width = -1, height = -1;
    FrameRectF rect = Box(L"abcde fg");
    FrameMeasureText(m_frame, L"abcde fghij", ~0u, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &width, &height);
    EXPECT_FLOAT_EQ(Width(L"abcde") > Width(L"fghij") ? Width(L"abcde") : Width(L"fghij"), width);
    EXPECT_FLOAT_EQ(2 * h + 2, height);
    FrameMeasureText(m_frame, L"", ~0u, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &width, &height);
    EXPECT_EQ(0.0f, width);
    EXPECT_EQ(0.0f, height);

    // A caller's record without bounds is measured all the same and left
    // as it was.
    uint32_t chars = 0;
    FrameTextParams params = {FRAME_TEXT_PARAM_CHARS, nullptr, &chars, nullptr, nullptr};
    FrameMeasureText(m_frame, L"abc", ~0u, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, &params, &width, &height);
    EXPECT_FLOAT_EQ(Width(L"abc"), width);
    EXPECT_EQ(3u, chars);
    EXPECT_EQ((unsigned)FRAME_TEXT_PARAM_CHARS, params.flags);
    EXPECT_EQ(nullptr, params.bounds);

    // One model per line, owned by the caller.
    TArray<HGrModel> models;
    FrameLayoutText(m_frame, L"ab\ncd\nef", ~0u, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, &models);
    EXPECT_EQ(3u, models.Count());
    for (HGrModel model : models)
        HandleClose(model);
}

TEST_F(FrameText, SetTextFillsTheContentLayer) {
    static unsigned s_layer;
    static TArray<HGrModel>* s_callerArray;
    s_callerArray = nullptr;
    Script("text")->logBroadcasts = false;
    Script("text")->handler = [](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if (!(rec->layerMask & 1u << s_layer))
            return true;
        if (s_layer == FRAME_TEXT_LAYER) {
            FrameTextSetRecord set = {L"ab\ncd", ~0u, &rec->clientRect, 0, 0, 0, nullptr, s_callerArray};
            FrameSetTextParams(hdr->frameId, &set);
        } else {
            FrameSetText(hdr->frameId, L"ab", ~0u, &rec->clientRect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0xFF0000FFu,
                         nullptr, nullptr, s_layer);
        }
        return true;
    };
    Frame* frame = FrameGetRecord(m_frame);
    // The layer takes the models over when the caller keeps no array...
    s_layer = 3;
    FrameContentUpdate(0.0f);
    TArray<HGrModel> got;
    FrameContentGetModels(frame, 3, &got);
    EXPECT_EQ(1u, got.Count());

    // ... and takes references of its own when it does.
    TArray<HGrModel> caller;
    s_callerArray = &caller;
    s_layer = FRAME_TEXT_LAYER;
    FrameInvalidate(m_frame);
    FrameContentUpdate(0.0f);
    got.SetCount(0);
    FrameContentGetModels(frame, FRAME_TEXT_LAYER, &got);
    ASSERT_EQ(2u, got.Count());
    ASSERT_EQ(2u, caller.Count());
    for (HGrModel model : caller)
        HandleClose(model);
    Draw(0.0f);     // the layer's own references keep the models alive
}

// ---- decoding ----

namespace {

void NoLoader(unsigned) {}

class FrameTextDecode : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_scope = new TextContextScope;
        std::string data = stringfile::File({{L"zero"}, {L"first"}, {L"second"}, {L"third"}});
        m_path = m_dir.file(L"strings.dat");
        WriteBytes(m_path, std::vector<uint8_t>(data.begin(), data.end()));
        m_paths[0] = m_path.c_str();
        TextSetFileLoader(NoLoader, 4);
        TextSetLanguageFiles(0, 1, m_paths);
    }
    void TearDown() override {
        FrameTest::TearDown();
        EXPECT_EQ(0u, FrameTextPendingDecodes());
        delete m_scope;
    }
    unsigned Receiver(const char* name) {
        unsigned id = Make(name);
        Script(name)->logBroadcasts = false;
        Script(name)->handler = [this](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int* result) {
            if (hdr->msgId != FRAME_MSG_DECODED_TEXT)
                return false;
            const FrameDecodedText* decoded = reinterpret_cast<const FrameDecodedText*>(param1);
            m_got.push_back(std::to_wstring(hdr->frameId) + L"/" + std::to_wstring(decoded->slot) + L":" +
                            decoded->text);
            *result = 1;
            return true;
        };
        return id;
    }
    bool Settle(size_t count) {
        return WaitUntil([&] {
            TextCacheUpdate(16);
            return m_got.size() >= count && !FrameTextPendingDecodes();
        });
    }

    TempDir m_dir;
    TextContextScope* m_scope = nullptr;
    std::wstring m_path;
    const wchar_t* m_paths[1] = {};
    std::vector<std::wstring> m_got;
};

}  // namespace

TEST_F(FrameTextDecode, LatestRequestOfASlotWins) {
    unsigned a = Receiver("a");
    unsigned b = Receiver("b");
    FrameDecodeText(a, TextEncodeId(1), 2);
    // The string file may have been read while the request ran: then the
    // answer came inside it, before anything could replace it.
    std::vector<std::wstring> want = m_got;
    FrameDecodeText(a, TextEncodeId(2), 2);     // replaces the first
    FrameDecodeText(a, TextEncodeId(3), 5);     // another slot
    FrameDecodeText(b, TextEncodeId(1), 2);     // another frame
    ASSERT_TRUE(Settle(want.size() + 3));
    want.insert(want.end(), {std::to_wstring(a) + L"/2:second", std::to_wstring(a) + L"/5:third",
                             std::to_wstring(b) + L"/2:first"});
    std::sort(m_got.begin(), m_got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(want, m_got);

    // Cached now: the answer comes inside the request.
    m_got.clear();
    FrameDecodeText(b, TextEncodeId(3), 7);
    ASSERT_EQ(1u, m_got.size());
    EXPECT_EQ(std::to_wstring(b) + L"/7:third", m_got[0]);
    EXPECT_EQ(0u, FrameTextPendingDecodes());
}

TEST_F(FrameTextDecode, NothingReachesADestroyedFrame) {
    unsigned a = Receiver("a");
    unsigned b = Receiver("b");
    FrameDecodeText(a, TextEncodeId(1), 1);
    FrameDecodeText(a, TextEncodeId(2), 2);
    FrameDecodeText(b, TextEncodeId(3), 1);
    // The strings may be loaded already, and then an answer comes inside its
    // request: those are the only ones the destroyed frame may have had.
    size_t answeredInside = m_got.size();
    unsigned pending = FrameTextPendingDecodes();
    EXPECT_EQ(3u, pending + answeredInside);
    FrameDestroy(a);
    if (!answeredInside) {
        EXPECT_EQ(1u, FrameTextPendingDecodes());
    }
    std::wstring fromB = std::to_wstring(b) + L"/1:third";
    ASSERT_TRUE(WaitUntil([&] {
        TextCacheUpdate(16);
        return std::count(m_got.begin(), m_got.end(), fromB) == 1 && !FrameTextPendingDecodes();
    }));
    for (int i = 0; i < 5; ++i)
        TextCacheUpdate(16);
    std::wstring toB = std::to_wstring(b) + L"/";
    for (size_t i = answeredInside; i < m_got.size(); ++i)
        EXPECT_EQ(0u, m_got[i].find(toB)) << "answer " << i << " reached another frame after the destroy";
    EXPECT_EQ(1, std::count(m_got.begin(), m_got.end(), fromB));
}
