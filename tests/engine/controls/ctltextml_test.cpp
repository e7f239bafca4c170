// Mark-up texts on the game window, decoded from string files: faulty
// mark-up is logged with the quoted texts and skipped, a tag cut off by the
// end of the text or a tag stack past its bound is logged rather than
// asserted; anchors become text buttons whose clicks come out as
// notification 7 with the anchor's value, or, listed, one entry per piece;
// images stand in the text flow; a text of tags alone measures nothing.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 128 ? (char)*text : '?';
    return out;
}

class CtlTextMlTest : public ScreenTest {
protected:
    // A mark-up control showing string id of the test's string file (the
    // file is written once per test).
    unsigned Markup(unsigned id, FrameRectF rect = {100, 300, 500, 500}, unsigned styles = 0) {
        unsigned ml = Create("ml", CtlTextMlProc, rect, styles);
        CtlTextMlSetCodedText(ml, TextEncodeId(id));
        EXPECT_TRUE(StepUntil([&] {
            for (auto& n : m_notifications)
                if (n.frameId == ml && n.notifyId == CTL_TEXTML_NOTIFY_DECODED)
                    return true;
            return false;
        }));
        Step();
        Step();
        return ml;
    }
    // The distinct mark-up lines logged since the last call.
    std::set<std::string> Logged() {
        std::set<std::string> lines;
        int severity = 0;
        while (const wchar_t* line = LogQueueRead(m_log.queue, &severity)) {
            std::string text = Narrow(line);
            if (text.find("CtlTextMl::") != std::string::npos)
                lines.insert(text);
        }
        return lines;
    }
    std::vector<unsigned> Children(unsigned frameId, unsigned childId) {
        std::vector<unsigned> out;
        for (unsigned c = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, c))
            if (FrameGetChildId(c) == childId)
                out.push_back(c);
        return out;
    }
    TestLogLines m_log;
};

}  // namespace

TEST_F(CtlTextMlTest, FaultyMarkupIsLoggedAndSkipped) {
    std::string stack;
    for (int i = 0; i < 70; ++i)
        stack += "<b>";
    struct {
        const wchar_t* text;
        std::vector<std::string> lines;
    } cases[] = {
        {L"<b>bold</b> plain", {}},
        {L"</c>no open colour", {}},
        {L"<quote=4><br>x", {}},
        {L"<BR><Brx><P>any case", {}},
        {L"<zz=1>x",
         {"CtlTextMl::Markup() ERROR: Invalid tag name detected. Context: \"<zz=1>"}},
        {L"<b wide=1>x",
         {"CtlTextMl::ConvertParamSeries() ERROR: Invalid parameter name detected. Context: \"<b wide=1>"}},
        {L"<c=1,000>x",
         {"CtlTextMl::ConvertParamUnsigned() WARNING: An unexpected digit separator was found inside of text for an "
          "unsigned integer. If this is because of a numerical substitution being made during text decoding, please "
          "use \"[nosep]\" to remove these digit serperators. Context: \"<c=1,000>"}},
        {L"<c=#12G456>x",
         {"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that should be a set "
          "of six hex digits. Both upper and lower case letters are accepted. Example of a correct number: "
          "\"#32F00d\". Context: \"<c=#12G456>",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer detected. Context: \"<c=#12G456>"}},
        {L"<a color=#12345>x</a>",
         {"CtlTextMl::ConvertParamUnsigned() ERROR: A non-hex character was found in some text that should be a set "
          "of six hex digits. Both upper and lower case letters are accepted. Example of a correct number: "
          "\"#32F00d\". Context: \"<a color=#12345>",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid color detected. Context: \"<a color=#12345>"}},
        {L"<c=@Nowhere>x", {"CtlTextMl::ConvertParamSeries() ERROR: Invalid unsigned integer detected. Context: "
                            "\"<c=@Nowhere>"}},
        {L"<a=1 =2>x</a>",
         {"CtlTextMl::ConvertParamSeries() WARNING: Redundant tag parameter found and ignored. Full Context: "
          "\"<a=1 =2>"}},
        {L"<img=0 size=8,8>x",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: Coordinates must begin with a left parenthesis. "
          "Example: \"(200, 100)\" Context: \"<img=0 size=8,8>",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: \"<img=0 size=8,8>",
          "CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is 0, but only 0 image filenames have "
          "been specified (max image index = 0). Context: \"<img=0 size=8,8>"}},
        {L"<img size=(8 8)>x",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: A dimension delimeter was expected, but could not be "
          "found. Context: \"<img size=(8 8)>",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: \"<img size=(8 8)>",
          "CtlTextMl::MarkupTagImage() ERROR: Either the image index or file ID of an image tag must be specified. "
          "Examples: \"img=3\" or \"img fileId=1337\". Context: \"<img size=(8 8)>"}},
        {L"<img=0 size=(8,)>x",
         {"CtlTextMl::ConvertParamCoordinateFloat() ERROR: 2 dimensions were expected, but only 1 dimension(s) "
          "could be parsed out. Context: \"<img=0 size=(8,)>",
          "CtlTextMl::ConvertParamSeries() ERROR: Invalid coordinate format detected. Context: \"<img=0 size=(8,)>",
          "CtlTextMl::MarkupTagImage() ERROR: The image index of an image tag is 0, but only 0 image filenames have "
          "been specified (max image index = 0). Context: \"<img=0 size=(8,)>"}},
        {L"<font halign=middle>x",
         {"CtlTextMl::ConvertParamSeries() ERROR: Unknown alignment name detected. Context: \"<font halign=middle>"}},
        // Texts come from servers and players: these end the layout with a
        // line instead of an assertion.
        {L"abc<b color=#FFFFFF", {"CtlTextMl::Markup() ERROR: A tag was cut off by the end of the text. Context: "
                                  "\"<b color=#FFFFFF\"."}},
        {nullptr /* the deep text, below */, {}},
    };
    std::wstring deep(stack.begin(), stack.end());
    deep += L"deep";
    cases[sizeof(cases) / sizeof(cases[0]) - 1].text = deep.c_str();
    cases[sizeof(cases) / sizeof(cases[0]) - 1].lines = {
        "CtlTextMl::Markup() ERROR: Too many tags are open at once; this one is dropped. Context: \"<b>"};

    std::vector<std::wstring> strings;
    for (auto& k : cases)
        strings.push_back(k.text);
    SetStrings(0, strings);
    unsigned id = 0;
    for (auto& k : cases) {
        Logged();
        unsigned ml = Markup(id++);
        std::set<std::string> expected(k.lines.begin(), k.lines.end());
        EXPECT_EQ(expected, Logged()) << Narrow(k.text);
        // The text after the fault still lays out.
        FrameSizeF zero = {0, 0};
        EXPECT_GT(FrameCalcDims(ml, &zero).w, 0.0f) << Narrow(k.text);
        FrameDestroy(ml);
    }
}

TEST_F(CtlTextMlTest, ATextOfTagsAloneMeasuresNothing) {
    SetStrings(0, {L"<br><b></b><p><c=#FF0000></c>", L"abc", L"abc<br>abc"});
    unsigned ml = Markup(0);
    FrameSizeF zero = {0, 0};
    FrameSizeF size = FrameCalcDims(ml, &zero);
    EXPECT_EQ(0.0f, size.w);
    EXPECT_EQ(0.0f, size.h);
    FrameDestroy(ml);

    // A line of text, and a break that adds a line.
    ml = Markup(1);
    FrameSizeF one = FrameCalcDims(ml, &zero);
    FrameDestroy(ml);
    ml = Markup(2);
    FrameSizeF two = FrameCalcDims(ml, &zero);
    EXPECT_GT(one.w, 0.0f);
    EXPECT_EQ(one.w, two.w);
    EXPECT_NEAR(2 * one.h + 2, two.h, 0.5f);
}

TEST_F(CtlTextMlTest, AnchorsBecomeButtonsThatRaiseTheirValue) {
    // Narrow enough that the anchor wraps: one button per line piece.
    SetStrings(0, {L"see <a=5 text=quest>the far link</a> here"});
    unsigned ml = Markup(0, {100, 300, 164, 500});
    std::vector<unsigned> buttons = Children(ml, CTL_TEXTML_CHILD_ANCHOR);
    ASSERT_GE(buttons.size(), 2u);
    Trace();
    for (unsigned b : buttons) {
        Click(b);
        EXPECT_EQ("ml:7:5:0", Trace());
    }
    wchar_t text[64] = {};
    CtlGetPairOut71(ml, 5, text, 64);
    std::string shown = Narrow(text);
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ("thefarlink", shown);     // the pieces as shown, in child order
    wchar_t param[64] = {};
    CtlGetPairOut72(ml, 5, param, 64);
    EXPECT_EQ("quest", Narrow(param));
}

TEST_F(CtlTextMlTest, ListedAnchorsAreNotShown) {
    std::vector<std::pair<unsigned, std::string>> listed;
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.notifyId != CTL_TEXTML_NOTIFY_ANCHOR_LIST)
            return;
        const CtlTextMlAnchorList* list = reinterpret_cast<const CtlTextMlAnchorList*>(n.param1);
        for (unsigned i = 0; i < list->count; ++i)
            listed.push_back({list->entries[i].value, Narrow(list->entries[i].text)});
    };
    SetStrings(0, {L"x <a=5>link</a> y <a>other</a>"});
    unsigned ml = Markup(0, {100, 300, 500, 500}, CTL_TEXTML_STYLE_ANCHOR_LIST);
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(5u, listed[0].first);
    EXPECT_EQ("link", listed[0].second);
    EXPECT_EQ(0xFFFFFFFFu, listed[1].first);
    EXPECT_EQ("other", listed[1].second);
    EXPECT_TRUE(Children(ml, CTL_TEXTML_CHILD_ANCHOR).empty());
}

TEST_F(CtlTextMlTest, ImagesStandInTheTextFlow) {
    std::vector<uint32_t> red(16 * 16, 0xFFFF0000u);
    std::wstring path = m_dir.file(L"red.bmp");
    ASSERT_TRUE(TestBmpWriteArgb(std::string(path.begin(), path.end()), red.data(), 16, 16));
    SetStrings(0, {L"ab<img=0 size=(32,32) halign=right>cd<a=9><img=0 size=(16,16)></a>"});
    unsigned ml = Create("ml", CtlTextMlProc, {100, 300, 500, 500});
    const wchar_t* names[1] = {path.c_str()};
    CtlTextMlImages images = {TextEncodeId(0), 1, names};
    FrameSendMessage(ml, CTL_TEXTML_MSG_SET_CODED_IMAGES, (uintptr_t)&images, 0);
    ASSERT_TRUE(StepUntil([&] { return Children(ml, CTL_TEXTML_CHILD_IMAGE).size() == 1; }));
    Step();

    // The right image starts a new line below "ab", against the right edge.
    unsigned right = Children(ml, CTL_TEXTML_CHILD_IMAGE)[0];
    FrameRectF r = RectOf(right);
    FrameRectF line = RectOf(ml);
    EXPECT_NEAR(500, r.x1, 0.01f);
    EXPECT_NEAR(32, r.x1 - r.x0, 0.01f);
    EXPECT_LT(r.y1, line.y1 - 1);
    // The anchored image takes the mouse and raises the anchor's value.
    std::vector<unsigned> anchored = Children(ml, CTL_TEXTML_CHILD_ANCHOR_IMAGE);
    ASSERT_EQ(1u, anchored.size());
    EXPECT_LT(RectOf(anchored[0]).x1, r.x0);
    Trace();
    ASSERT_TRUE(StepUntil([&] {
        std::vector<uint32_t> screen = Screen();
        FramePointF c = CentreOf(right);
        return (PixelAt(screen, c.x, c.y) & 0xFFFFFF) == 0xFF0000;
    }));
    // The drawn text flows as the children were placed: "cd" beside the
    // right image, on its first line, not after "ab".
    std::vector<uint32_t> screen = Screen();
    auto white = [&](FrameRectF box) {
        for (float y = box.y0 + 0.5f; y < box.y1; y += 1.0f)
            for (float x = box.x0 + 0.5f; x < box.x1; x += 1.0f)
                if ((PixelAt(screen, x, y) & 0xFFFFFF) == 0xFFFFFF)
                    return true;
        return false;
    };
    EXPECT_TRUE(white({100, r.y1 - 14, 120, r.y1}));
    EXPECT_FALSE(white({117, r.y1 + 1, 140, line.y1}));
    Click(anchored[0]);
    EXPECT_EQ("ml:7:9:0", Trace());
}

TEST_F(CtlTextMlTest, LanguageChangeAndTheOwnersFilterReplaceTheDisplayText) {
    SetStrings(0, {L"<b>hello</b>"});
    SetStrings(1, {L"<b>bonjour</b>"});
    unsigned ml = Markup(0);
    EXPECT_EQ(L"<b>hello</b>", MlTextOf(ml));
    TArray<wchar_t> coded;
    CtlTextMlGetCodedText(ml, &coded);
    ASSERT_GT(coded.Count(), 0u);
    EXPECT_EQ(0, coded[coded.Count() - 1]) << "the coded string with its final word";

    SetLanguage(1);
    ASSERT_TRUE(StepUntil([&] { return MlTextOf(ml) == L"<b>bonjour</b>"; }));

    // With the filter set, the owner edits each decoded text.
    m_onNotify = [&](const FrameNotifyRecord& n) {
        if (n.frameId != ml || n.notifyId != CTL_TEXTML_NOTIFY_FILTER)
            return;
        TArray<wchar_t>* edit = reinterpret_cast<TArray<wchar_t>*>(n.param2);
        edit->Clear();
        const wchar_t replaced[] = L"<u>edited</u>";
        edit->Append(replaced, sizeof(replaced) / sizeof(wchar_t));
    };
    CtlSetValue79(ml, 1);
    CtlSend70(ml);
    ASSERT_TRUE(StepUntil([&] { return MlTextOf(ml) == L"<u>edited</u>"; }));
}

TEST_F(CtlTextMlTest, ListItemsIndentAndCarryTheBullet) {
    std::vector<uint32_t> red(8 * 8, 0xFFFF0000u);
    std::wstring path = m_dir.file(L"bullet.bmp");
    ASSERT_TRUE(TestBmpWriteArgb(std::string(path.begin(), path.end()), red.data(), 8, 8));
    FrameSizeF art = {8, 8}, size = {6, 6};
    FramePointF origin = {0, 0}, offset = {0, -2};
    CtlTextMlSetBullet(path.c_str(), &art, &origin, &size, &offset);
    SetStrings(0, {L"top<li>item</li>after"});
    unsigned ml = Markup(0);
    FrameSizeF zero = {0, 0};
    FrameSizeF measured = FrameCalcDims(ml, &zero);
    std::vector<unsigned> bullets = Children(ml, CTL_TEXTML_CHILD_IMAGE);
    CtlTextMlSetBullet(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(1u, bullets.size());
    // The bullet stands left of the item's indent (three font heights),
    // below the first line and moved down by its offset.
    FrameRectF b = RectOf(bullets[0]);
    FrameRectF box = RectOf(ml);
    float font = FrameGetFontHeight(ml);
    EXPECT_NEAR(box.x0 + 3 * font - font / 2 - 6, b.x0, 0.51f);
    EXPECT_NEAR(6, b.x1 - b.x0, 0.01f);
    EXPECT_NEAR(box.y1 - (font + 2) - 2, b.y1, 0.51f);
    // Two lines: the item starts its own; the closing tag only ends the
    // indent, so what follows stays on the item's line, after it.
    EXPECT_NEAR(2 * font + 2, measured.h, 0.51f);
    EXPECT_GT(measured.w, 3 * font + 7 * 8);     // "itemafter" from the indent, nothing drawn back
}
