// The list controls and their neighbours together on one dialog of the
// game window: a headed list with a selected row, an open drop list, a
// slider, a labelled progress bar, a page control whose tabs wrap into two
// rows and a message box with an icon, a check box and three buttons.  The
// drawn frame is read back from the device, saved as controls_lists.bmp in
// the build folder for a person to look at, and checked at places whose
// colours the controls fix.
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctlslider.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/text/text.h"
#include "support/screentest.h"
#include "support/testbmp.h"

namespace {

enum : unsigned {
    STR_NAME, STR_CLASS, STR_LEVEL,
    STR_ROW0, STR_ROW1, STR_ROW2, STR_ROW3,
    STR_LOW, STR_MEDIUM, STR_HIGH, STR_ULTRA,
    STR_TAB0, STR_TAB1, STR_TAB2, STR_TAB3, STR_TAB4,
    STR_MESSAGE, STR_YES, STR_NO, STR_CANCEL, STR_CHECK,
    STR_LEVEL0,
};

const uint32_t ICON_COLOUR = 0xFFE0A020u;

class CtlListShot : public ScreenTest {
protected:
    void TearDown() override {
        DlgMsgReleaseImageList(EventHdr{}, nullptr);
        ScreenTest::TearDown();
        for (void* h : m_handles)
            HandleClose(h);
    }
    // Whether the frame drew anything over the background (the cleared
    // screen as the modal box's darkener leaves it).
    bool Drawn(const std::vector<uint32_t>& screen, unsigned frameId) const {
        uint32_t background = PixelAt(screen, 1, 1);
        FrameRectF r = RectOf(frameId);
        for (float y = r.y0 + 0.5f; y < r.y1; y += 1.0f)
            for (float x = r.x0 + 0.5f; x < r.x1; x += 1.0f)
                if (!TestColourNear(PixelAt(screen, x, y), background, 2))
                    return true;
        return false;
    }
    std::vector<void*> m_handles;
};

}  // namespace

TEST_F(CtlListShot, ListsSliderProgressPagesAndMessageBox) {
    SetStrings(0, {L"Name", L"Class", L"Level", L"Aldric", L"Brenna", L"Corwin", L"Dagny", L"Low", L"Medium",
                   L"High", L"Ultra", L"General", L"Graphics", L"Sound", L"Controls", L"Interface",
                   L"Leave the party and return to the outpost?", L"Yes", L"No", L"Cancel",
                   L"Do not ask again", L"12", L"7", L"20", L"3"});

    // A headed list of three columns with a selected row.
    CtlListItem header[3] = {};
    for (unsigned c = 0; c < 3; ++c) {
        header[c].fieldMask = CtlListItem::FIELD_TEXT;
        header[c].column = c;
        header[c].text = const_cast<wchar_t*>(TextEncodeId(STR_NAME + c));
    }
    // The coded texts of TextEncodeId live until the frame's buffers go:
    // copy them before encoding more.
    std::wstring headerTexts[3];
    for (unsigned c = 0; c < 3; ++c) {
        headerTexts[c] = header[c].text;
        header[c].text = &headerTexts[c][0];
    }
    const float widths[2] = {0.5f, 0.3f};
    CtlListCreate create = {3, widths, header};
    unsigned list = Create("list", CtlListProc, {40, 460, 360, 720}, CTL_LIST_STYLE_HEADER, &create);
    for (unsigned r = 0; r < 4; ++r) {
        std::wstring texts[3] = {TextEncodeId(STR_ROW0 + r), TextEncodeId(r % 2 ? STR_LOW : STR_HIGH),
                                 TextEncodeId(STR_LEVEL0 + r)};
        CtlListItem row[3] = {};
        for (unsigned c = 0; c < 3; ++c) {
            row[c].fieldMask = CtlListItem::FIELD_TEXT;
            row[c].column = c;
            row[c].text = &texts[c][0];
        }
        FrameSendMessage(list, CTL_LIST_MSG_INSERT, reinterpret_cast<uintptr_t>(row), 0);
    }
    FrameSendMessage(list, CTL_LIST_MSG_SELECT, 2, 0);

    // An open drop list.
    unsigned drop = Create("drop", CtlDropListProc, {420, 690, 620, 712}, CTL_STYLE_TABSTOP);
    for (unsigned id : {STR_LOW, STR_MEDIUM, STR_HIGH, STR_ULTRA})
        CtlDropListAddItem(drop, TextEncodeId(id), id);
    CtlDropListSetSelection(drop, 1);

    // A slider and a labelled progress bar.
    CtlSliderRange range = {0, 10};
    unsigned slider = Create("slider", CtlSliderProc, {40, 200, 300, 220}, 0, &range);
    CtlSetValue71(slider, 7);
    unsigned bar = Create("progress", CtlProgressProc, {40, 150, 300, 174}, CTL_PROGRESS_STYLE_PERCENT);
    CtlSetValue74(bar, 200);
    CtlProgressSetCurr(bar, 130);

    // A page control too narrow for its five tabs in one row.
    unsigned pages = Create("pages", CtlPageProc, {680, 460, 960, 720}, CTL_PAGE_STYLE_WRAP);
    for (unsigned i = 0; i < 5; ++i) {
        std::wstring tab = TextEncodeId(STR_TAB0 + i);
        CtlPageItem item = {tab.c_str(), 0, (int)i, nullptr, nullptr};
        CtlPageAdd(pages, &item);
    }

    // A message box with an icon, a check box and three buttons.
    HFrameImageList icons = FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0x12, {16, 16}, 0);
    ASSERT_NE(nullptr, icons);
    m_handles.push_back(icons);
    std::vector<uint32_t> texels(16 * 16, ICON_COLOUR);
    for (unsigned i = 0; i < 16; ++i)
        texels[i * 16 + i] = texels[i * 16 + 15 - i] = 0xFF301000u;
    void* bits[1] = {texels.data()};
    HGrTexture art = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {16, 16}, 1, 0);
    ASSERT_NE(nullptr, art);
    m_handles.push_back(art);
    ASSERT_EQ(0u, FrameImageListAllocImage(icons));
    FrameImageListDraw(icons, 0, art, {0, 0}, 0, 0);
    DlgMsgSetImageList(icons);
    unsigned box = FrameCreate(m_dialog,
                               DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL |
                                   DLG_MSG_STYLE_BTN_CHECK | DLG_MSG_STYLE_ICON_0 | DLG_MSG_STYLE_KEEP_OPEN,
                               20, DlgMsgProc, (void*)TextEncodeId(STR_MESSAGE), nullptr);
    ASSERT_NE(0u, box);
    Name(box, "box");
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_6, (uintptr_t)TextEncodeId(STR_YES), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_4, (uintptr_t)TextEncodeId(STR_NO), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, (uintptr_t)TextEncodeId(STR_CANCEL), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_CHECK, (uintptr_t)TextEncodeId(STR_CHECK), 0);
    FrameSendMessage(box, DLG_MSG_MSG_SET_CHECKED, 1, 0);

    ASSERT_TRUE(SettleTexts());
    Step();
    FrameSizeF unlimited = {0, 0};
    FrameSizeF size = FrameCalcDims(box, &unlimited);
    FramePointF at = {0, 0};         // a modal pop-up: the frame system centres it
    FrameSetPlacementEx(box, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    CtlDropListOpen(drop);
    for (unsigned i = 0; i < 4; ++i)
        Step();

    std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "controls_lists.bmp"));

    // The drop list's button in its open colour (lavender, dimmed with
    // the rest by the modal box's darkener) and the list below the field.
    ASSERT_TRUE(CtlDropListHasList(drop));
    FrameRectF field = RectOf(drop);
    uint32_t button = PixelAt(screen, field.x1 - 3, (field.y0 + field.y1) / 2);
    EXPECT_GT((int)(button & 0xFF), (int)((button >> 16) & 0xFF) + 64) << "open button " << std::hex << button;
    FrameRectF open = RectOf(FrameGetChild(drop, CTL_LIST));
    EXPECT_LE(open.y1, field.y0 + 0.01f) << "the list opens below the field";
    // The icon in the box's top-left corner (the box is not darkened).
    FramePointF icon = CentreOf(FrameGetChild(box, DLG_MSG_CHILD_ICON));
    EXPECT_TRUE(TestColourNear(PixelAt(screen, icon.x + 10, icon.y), ICON_COLOUR, 24)) << "icon";
    // Three buttons and the check box, left to right 6, 4, 2.
    EXPECT_LT(RectOf(FrameGetChild(box, 6)).x1, RectOf(FrameGetChild(box, 4)).x0 + 0.01f);
    EXPECT_LT(RectOf(FrameGetChild(box, 4)).x1, RectOf(FrameGetChild(box, 2)).x0 + 0.01f);
    uint32_t checked = 0;
    FrameSendMessage(box, DLG_MSG_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
    EXPECT_EQ(1u, checked);
    // The page control's tabs take two rows.
    float top = RectOf(FrameGetChild(pages, ~0u)).y0, lowest = top;
    for (unsigned i = 0; i < 5; ++i)
        if (unsigned tab = FrameGetChild(pages, ~i))
            lowest = RectOf(tab).y0 < lowest ? RectOf(tab).y0 : lowest;
    EXPECT_LT(lowest, top) << "wrapped tabs";

    for (unsigned id : {list, drop, FrameGetChild(drop, CTL_LIST), slider, bar, pages, box,
                        FrameGetChild(box, DLG_MSG_CHILD_TEXT), FrameGetChild(box, DLG_MSG_CHILD_CHECK)})
        EXPECT_TRUE(Drawn(screen, id)) << NameOf(id);
}
