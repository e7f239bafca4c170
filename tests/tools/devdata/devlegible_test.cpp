// The legible development data (TestUiDataOptions::legible): glyph pages
// drawn from DejaVu Sans through GDI, read back with the client's own glyph
// reader, and string files that read as English with their placeholders;
// the default data keep the fixtures' bars and "Text <id>".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gr/fnt/fntrle.h"
#include "qv/const/constfont.h"
#include "qv/const/constkey.h"
#include "qv/const/consttext.h"
#include "support/testuidata.h"
#include "support/testuitexts.h"

namespace {

struct LegibleGlyph {
    unsigned top, width, height;
    bool levels;        // a coverage between 0 and 255
    bool ink;           // a coverage above 0
};

// The page's records, walked as the font walks them; false when one does
// not parse.
bool LegibleRecords(const std::vector<uint8_t>& page, std::vector<LegibleGlyph>* glyphs) {
    glyphs->clear();
    uint32_t at = 0;
    while (at < page.size()) {
        FontRle rle;
        if (!rle.Open(page.data(), (uint32_t)page.size(), at))
            return false;
        LegibleGlyph g = {rle.m_top, rle.m_width, rle.m_height, false, false};
        uint8_t value = 0;
        uint32_t count = 0;
        while (rle.NextSpan(&value, &count)) {
            g.levels = g.levels || (value && value < 255);
            g.ink = g.ink || value;
        }
        if (rle.Failed())
            return false;
        at = rle.End();
        glyphs->push_back(g);
    }
    return true;
}

// String id -> its record's text in the language-0 files (raw UTF-16
// records, as the writers write them); empty for an id past its file.
std::wstring LegibleText(const TestUiFiles& files, unsigned id) {
    const auto file = files.find(ConstTextGetFileIdNumber(0, id / 1024));
    if (file == files.end())
        return std::wstring();
    const std::vector<uint8_t>& d = file->second;
    size_t at = 0;
    for (unsigned index = 0; at + 6 <= d.size(); ++index) {
        const unsigned bytes = d[at] | d[at + 1] << 8;
        if (bytes < 6 || at + bytes > d.size())
            return std::wstring();
        if (index == id % 1024) {
            std::wstring text;
            for (size_t k = at + 6; k + 1 < at + bytes; k += 2)
                text += (wchar_t)(d[k] | d[k + 1] << 8);
            return text;
        }
        at += bytes;
    }
    return std::wstring();
}

const TestUiFiles& LegibleFiles() {
    static TestUiFiles s_files;
    if (s_files.empty()) {
        TestUiDataOptions options;
        options.legible = true;
        s_files = TestUiDataBuild(options);
    }
    return s_files;
}

}  // namespace

// Every page of the font table is there, each record inside its font's
// cell; the Latin page holds '!' to '~' (the range's last, DEL, the face
// lacks and is left out), anti-aliased; the wide page holds far more than
// the fixtures' first 96 characters; a page of characters the face lacks holds a single blank record; the bold
// face draws heavier glyphs than the regular one at the same cell.
TEST(QvDevLegibleData, GlyphPagesAreDrawnWithinTheirCells) {
    const TestUiFiles& files = LegibleFiles();
    ASSERT_FALSE(files.empty()) << "fonts-dejavu-core missing?";
    const ConstFontRange* ranges = ConstFontGetTable();
    for (unsigned i = 0; i < CONST_FONTS; ++i) {
        const ConstFontRecord* font = ConstFontGet(i);
        for (unsigned k = 0; k < CONST_FONT_RANGES; ++k) {
            const unsigned id = ConstFontGetPageId(i, k);
            if (!id)
                continue;
            const auto page = files.find(id);
            ASSERT_NE(files.end(), page) << "page " << id;
            std::vector<LegibleGlyph> glyphs;
            ASSERT_TRUE(LegibleRecords(page->second, &glyphs)) << "page " << id;
            ASSERT_FALSE(glyphs.empty()) << "page " << id;
            EXPECT_LE(glyphs.size(), ranges[k].last - ranges[k].first + 1) << "page " << id;
            // Pages shared between families were drawn for the first
            // record naming them (slot 0's Latin cell).
            const ConstFontRecord* drawn = ConstFontGet(i % 24);
            for (const LegibleGlyph& g : glyphs) {
                EXPECT_LE(g.width, std::max(drawn->width, font->width)) << "page " << id;
                EXPECT_LE(g.top + g.height, std::max(drawn->height, font->height)) << "page " << id;
            }
        }
    }
    // Font 0 (14 x 11) and font 1 (its emphasis, bold, same cell).
    std::vector<LegibleGlyph> latin, bold, wide, korean;
    ASSERT_TRUE(LegibleRecords(files.at(ConstFontGetPageId(0, 0)), &latin));
    ASSERT_TRUE(LegibleRecords(files.at(ConstFontGetPageId(1, 0)), &bold));
    ASSERT_EQ(94u, latin.size());
    ASSERT_EQ(94u, bold.size());
    unsigned levels = 0;
    for (const LegibleGlyph& g : latin)
        levels += g.levels;
    EXPECT_GT(levels, 80u);
    EXPECT_GT(latin['W' - 33].width, latin['l' - 33].width);
    EXPECT_TRUE(latin['A' - 33].ink);
    EXPECT_NE(files.at(ConstFontGetPageId(0, 0)), files.at(ConstFontGetPageId(1, 0)));
    ASSERT_TRUE(LegibleRecords(files.at(ConstFontGetPageId(0, 4)), &wide));
    EXPECT_GT(wide.size(), 96u);
    // The Korean set's syllables (range 9): none in the face.
    ASSERT_TRUE(LegibleRecords(files.at(ConstFontGetPageId(24, 9)), &korean));
    ASSERT_EQ(1u, korean.size());
    EXPECT_FALSE(korean[0].ink);
}

// Every string of the legible files reads as English: the screens' own
// wording, a neutral text for an id nothing names, the placeholders of the
// ids that take them; the default files keep "Text <id>" and the bars.
TEST(QvDevLegibleData, StringsReadAsEnglishWithTheirPlaceholders) {
    const TestUiFiles& files = LegibleFiles();
    ASSERT_FALSE(files.empty());
    for (unsigned k = 0; k < CONST_TEXT_FILES; ++k)
        for (unsigned id = k * 1024; id < k * 1024 + 1024; ++id)
            if (LegibleText(files, id).compare(0, 5 + std::to_wstring(id).size(),
                                               L"Text " + std::to_wstring(id)) == 0)
                ADD_FAILURE() << "string " << id << " reads as the fixtures' text";
    struct Case {
        unsigned id;
        const wchar_t* text;
    } cases[] = {
        {451, L"Play"},                   // character select
        {448, L"Delete"},
        {450, L"Log Out"},
        {458, L"Level %num1%"},           // the info panel's level
        {173, L"Log In"},                 // the fixtures' own wording stays
        {681, L"Downloading %num1% KB at %num2% KB/s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.text), LegibleText(files, c.id)) << c.id;
    EXPECT_EQ(TestUiNeutralText(L""), LegibleText(files, 7));
    for (const auto& text : TestUiEnglishTexts())
        EXPECT_EQ(text.second, LegibleText(files, text.first)) << text.first;
    // Every key action is named (the key page lists them all), and a
    // numbered one keeps the numbers its coded text carries.
    const std::wstring neutral = TestUiNeutralText(L"");
    for (unsigned key = CONST_KEY_FIRST; key < CONST_KEY_TERM; ++key)
        for (unsigned id : {ConstKeyGetNameTextId(key), ConstKeyGetDisplayTextId(key)})
            EXPECT_NE(0u, LegibleText(files, id).find(neutral)) << key;
    const struct {
        unsigned key;
        const wchar_t* text;
    } keys[] = {
        {173, L"Move forward"},
        {129, L"Weapon set %num1%"},
        {229, L"Hero %num2% skill %num1%"},
        {137, L"Show other players' names"},    // shared with the nameplates' box
    };
    for (const auto& k : keys) {
        EXPECT_EQ(std::wstring(k.text), LegibleText(files, ConstKeyGetNameTextId(k.key))) << k.key;
        EXPECT_EQ(std::wstring(k.text), LegibleText(files, ConstKeyGetDisplayTextId(k.key))) << k.key;
    }

    const TestUiFiles plain = TestUiDataBuild();
    EXPECT_EQ(L"Text 2", LegibleText(plain, 2));
    std::vector<LegibleGlyph> bars;
    ASSERT_TRUE(LegibleRecords(plain.at(ConstFontGetPageId(0, 0)), &bars));
    ASSERT_FALSE(bars.empty());
    EXPECT_FALSE(bars[0].levels);
}
