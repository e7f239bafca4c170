// Speech balloons.  Child 3, a hidden text control, decodes the coded text;
// when it arrives the balloon processes it (ProcessSpeech), starts its
// timer and shows itself.  The unfiltered text is kept so that a change of
// the chat filter level filters the original again, not the filtered copy.
// The balloon is a 6 x 4 grid of vertices over the balloon art whose bottom
// row carries the tail; the tail's column follows the agent horizontally.
#include "qv/ui/game/agenttext/atmonolog.h"

#include <math.h>
#include <stddef.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/chat/ctfilter.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atavoid.h"
#include "qv/ui/game/gmapi.h"

// The character client sends its speech in this layout.
static_assert(sizeof(AtMonologRecord) == sizeof(CharUiAgentText), "speech record layout");
// The create case reads the record through a plain pointer cast, so a drift in total size or in
// the place of the text pointer must stop the build; the other fields are not checked here.
static_assert(offsetof(AtMonologRecord, text) == offsetof(CharUiAgentText, text), "speech record layout");

namespace {

const unsigned AT_MONOLOG_TEXT_STYLE = 0x100001;    // keeps models; hidden
const uint32_t AT_MONOLOG_WHITE = 0xFFFFFFFFu;
const unsigned AT_MONOLOG_CLASS_FLAG = 0x1;         // created hidden
const unsigned AT_MONOLOG_TIMER = 0;
const float AT_MONOLOG_FADE_SECONDS = 1.0f;
const float AT_MONOLOG_MAX_WIDTH = 256.0f;
// Client insets: left, bottom (the tail's row), right, top.
const FrameRectF AT_MONOLOG_INSETS = {4, 10, 4, 4};
// Balloon art: texture flags, one layer with its operation and flags.
const unsigned AT_MONOLOG_TEX_FLAGS = 48;
const unsigned AT_MONOLOG_TEX_OP = 7;
const uint32_t AT_MONOLOG_LAYER_FLAGS = 402;
const uint32_t AT_MONOLOG_MATERIAL_FLAGS = 0x3E0;
const unsigned AT_MONOLOG_FVF = 0x101;      // position, one texture set
const unsigned AT_MONOLOG_COLUMNS = 6, AT_MONOLOG_ROWS = 4;
const unsigned AT_MONOLOG_VERTICES = AT_MONOLOG_COLUMNS * AT_MONOLOG_ROWS;
const unsigned AT_MONOLOG_TRIANGLES = (AT_MONOLOG_COLUMNS - 1) * (AT_MONOLOG_ROWS - 1) * 2;
// These stops pair with the x positions in Draw. The 4 pixel edges and the 8 pixel tail take 1/16
// and 1/8 of the art, both 64 pixels per unit, so they keep their scale while the columns between
// them stretch.
const float AT_MONOLOG_U[AT_MONOLOG_COLUMNS] = {0.0f, 0.0625f, 0.4375f, 0.5625f, 0.9375f, 1.0f};
const float AT_MONOLOG_V[AT_MONOLOG_ROWS] = {0.0f, 0.0625f, 0.84375f, 1.0f};

struct AtMonologVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(AtMonologVertex) == 20, "position and one texture set");

class AtMonolog : public AtAvoid {
public:
    explicit AtMonolog(unsigned frameId) : AtAvoid(frameId) {}
    ~AtMonolog() override;

    // The placement, then a redraw when the agent moved along the balloon:
    // the tail is built into the balloon's model.
    void UpdateRect() override;
    // The agent's x relative to the balloon's left, held within the rectangle. With position 100
    // and width 80, an anchor at 130 gives 30, one at 90 gives 0 and one at 200 gives 80.
    float TailOffset() const {
        const float t = m_anchor.x - m_position.x, width = m_rect.x1 - m_rect.x0;
        return t < 0 ? 0 : (t > width ? width : t);
    }

    void Create(const AtMonologRecord* record);
    void OnText();
    void Refilter(unsigned level);
    void Draw(const FrameContentRecord* record);
    void SizeQuery(const FrameSizeQuery* query) const;
    bool HasText() const { return m_text.Count() && m_text[0]; }

    TArray<wchar_t> m_text;         // the processed text that is drawn
    TArray<wchar_t> m_unfiltered;   // as decoded
    // Owned, released in the destructor. It stays null when the art can't be loaded; Draw then
    // leaves out the balloon but still sets the text.
    HGrMaterial m_material = nullptr;
    // The start value lies more than the redraw threshold below 0, the lowest offset of a normal
    // rectangle, so the first check while visible asks for a drawing.
    float m_tailDrawn = -1.0f;      // the tail offset of the last drawing
};

void AtMonolog::UpdateRect() {
    AtBase::UpdateRect();
    // Half a pixel is the threshold against the last drawn offset, not the last placement, so slow
    // movement adds up: drawn at 30, 30.4 is ignored and 30.5 redraws. Only the balloon's layer is
    // invalidated, as the text does not depend on the tail.
    if (!(m_flags & AT_FLAG_HIDDEN) && fabsf(TailOffset() - m_tailDrawn) >= 0.5f)
        FrameInvalidateLayers(m_frameId, 0x1);
}

AtMonolog::~AtMonolog() {
    HandleCloseSafe(m_material);
}

// The caller owns the returned material and must accept null.
HGrMaterial AtMonologMaterial() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(AT_MONOLOG_ART, path);
    HGrTexture texture = GrTextureCreateFromFile(path, AT_MONOLOG_TEX_FLAGS);
    if (!texture)
        return nullptr;
    const unsigned op = AT_MONOLOG_TEX_OP;
    const uint32_t layerFlags = AT_MONOLOG_LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr,
                                            AT_MONOLOG_MATERIAL_FLAGS, 0);
    // The local texture handle is closed whether or not the material could be created.
    HandleClose(texture);
    return material;
}

// Counts up to the first zero but never past the array's end, so it also works on an array without
// a terminator or with characters left behind one.
unsigned AtMonologLength(const TArray<wchar_t>& text) {
    unsigned n = 0;
    while (n < text.Count() && text[n])
        ++n;
    return n;
}

// Leaves exactly the characters and one terminator; an empty source gives a single zero, which
// HasText takes as no text. The two arrays must be different, since the destination is emptied
// before the source is read.
void AtMonologCopy(TArray<wchar_t>* dest, const TArray<wchar_t>& source) {
    const unsigned n = AtMonologLength(source);
    dest->Truncate(0);
    if (n)
        dest->Append(source.Ptr(), n);
    dest->Add(0);
}

void AtMonolog::Create(const AtMonologRecord* record) {
    m_agent = record->agentId;
    if (record->shorten)
        m_flags |= AT_FLAG_SHORTEN;
    // A given time, such as 2500 ms for 2.5 seconds, starts running here, before the text is
    // decoded. The flag tells OnText not to replace that timer with one based on the text; 0
    // leaves the choice to OnText.
    if (record->displayMs) {
        FrameSetTimer(m_frameId, AT_MONOLOG_TIMER, record->displayMs / 1000.0f);
        m_flags |= AT_FLAG_KIND;
    }
    if (const unsigned child = FrameCreate(m_frameId, AT_MONOLOG_TEXT_STYLE, AT_MONOLOG_CHILD_TEXT, CtlTextProc,
                                           nullptr, nullptr)) {
        // The server's text: one that is not a coded string is not shown.
        if (record->text && TextValidateCoded(record->text))
            CtlTextSetCodedText(child, record->text);
        else if (record->text)
            LogMsg(LOG_SEVERITY_WARNING, "AtMonolog: agent %u's text is not a coded string, not shown", m_agent);
        FrameSendMessage(child, CTLTEXT_MSG_SET_MODEL_COLOR, AT_MONOLOG_WHITE, 0);
    }
    FrameRegisterMessage(m_frameId, AT_MONOLOG_MSG_FILTER_CHANGED);
    FrameEnable(m_frameId, 0);
    m_flags |= AT_FLAG_ANCHOR_TOP;
    m_material = AtMonologMaterial();
}

void AtMonolog::OnText() {
    CtlTextGetText(FrameGetChild(m_frameId, AT_MONOLOG_CHILD_TEXT), &m_unfiltered);
    AtMonologCopy(&m_text, m_unfiltered);
    ProcessSpeech(&m_text, PrefGetChatFilterLevel(), (m_flags & AT_FLAG_SHORTEN) != 0);
    // The time is taken from the processed text, so link codes and a cut-off end don't lengthen
    // the display.
    if (!(m_flags & AT_FLAG_KIND))
        FrameSetTimer(m_frameId, AT_MONOLOG_TIMER, GmTextDisplaySeconds(m_text.Ptr()));
    Show();
    FrameInvalidateLayers(m_frameId, 0xFFFFFFFFu);
}

// Rebuilds the drawn text from the unfiltered copy, because filtered characters can't be recovered
// when the level is lowered. The running timer is not touched.
void AtMonolog::Refilter(unsigned level) {
    if (!HasText() || !AtMonologLength(m_unfiltered))
        return;
    AtMonologCopy(&m_text, m_unfiltered);
    ProcessSpeech(&m_text, level, (m_flags & AT_FLAG_SHORTEN) != 0);
    FrameInvalidate(m_frameId);
}

void AtMonolog::SizeQuery(const FrameSizeQuery* query) const {
    // The cap is on the width the text is measured in, not on the result: with 400 available it is
    // measured within 256, and a measured 120 x 16 is reported as 122 x 18. Without text the
    // answer is 2 x 2.
    const float w = query->availWidth < AT_MONOLOG_MAX_WIDTH ? query->availWidth : AT_MONOLOG_MAX_WIDTH;
    float tw = 0, th = 0;
    if (HasText()) {
        const FrameRectF area = {0, 0, w, query->availHeight};
        FrameMeasureText(m_frameId, m_text.Ptr(), AtMonologLength(m_text), &area, 0, FRAME_TEXT_STYLE_DEFAULT, 0,
                         nullptr, &tw, &th);
    }
    *query->result = FrameSizeF{tw + 2, th + 2};
}

// The two layers are drawn independently by the mask, so a tail movement can rebuild the balloon
// without setting the text again.
void AtMonolog::Draw(const FrameContentRecord* record) {
    if ((record->layerMask & 0x1) && m_material) {
        const FrameRectF& r = record->frameRect;
        m_tailDrawn = TailOffset();
        const float e = AtMonologTailStart(m_tailDrawn, m_rect.x1 - m_rect.x0, r.x1 - r.x0);
        // For a frame from 0 to 100 and a tail start of 26 the columns are 0, 4, 26, 34, 96 and
        // 100. The tail start is at least 4, which keeps the second and third columns in order.
        const float xs[AT_MONOLOG_COLUMNS] = {r.x0, r.x0 + 4, r.x0 + e, r.x0 + e + 8, r.x1 - 4, r.x1};
        // Rows run from the top edge down, with y growing upwards; a height of 40 gives 40, 36, 10
        // and 0. The 10 must match the bottom client inset, or the text would run into the tail's
        // row.
        const float ys[AT_MONOLOG_ROWS] = {r.y1, r.y1 - 4, r.y0 + 10, r.y0};
        AtMonologVertex vertices[AT_MONOLOG_VERTICES];
        // Vertices are stored column by column, so neighbours in a row are AT_MONOLOG_ROWS apart;
        // the index loop below relies on this.
        for (unsigned c = 0; c < AT_MONOLOG_COLUMNS; ++c)
            for (unsigned w = 0; w < AT_MONOLOG_ROWS; ++w)
                vertices[c * AT_MONOLOG_ROWS + w] = {xs[c], ys[w], 0, AT_MONOLOG_U[c], AT_MONOLOG_V[w]};
        uint16_t indices[AT_MONOLOG_TRIANGLES * 3];
        unsigned k = 0;
        for (unsigned w = 0; w + 1 < AT_MONOLOG_ROWS; ++w) {
            for (unsigned c = 0; c + 1 < AT_MONOLOG_COLUMNS; ++c) {
                const uint16_t v = (uint16_t)(AT_MONOLOG_ROWS * c + w);
                // Two triangles per cell: +4 is the next column, +1 the next row. Column 1, row 2
                // gives v = 6 and the triangles 6, 10, 11 and 6, 11, 7. The literals 4 and 5
                // assume four rows.
                const uint16_t tri[6] = {v, (uint16_t)(v + 4), (uint16_t)(v + 5), v, (uint16_t)(v + 5),
                                         (uint16_t)(v + 1)};
                for (uint16_t i : tri)
                    indices[k++] = i;
            }
        }
        HGrGeoset geoset = GrGeosetCreate(AT_MONOLOG_VERTICES, AT_MONOLOG_FVF, vertices, k, indices, 0);
        HGrModel model = nullptr;
        if (geoset) {
            const void* geometry = geoset;
            model = GrModelCreate(1, &geometry, &m_material, nullptr, nullptr);
            HandleClose(geoset);
        }
        if (model) {
            const unsigned alpha = (unsigned)(FrameGetOpacity(m_frameId) * 255.0f);
            // Opacity goes into the top byte over white: 0.5 gives 127, hence 0x7FFFFFFF. Without
            // the limit a value of 256 would be shifted out and turn the balloon transparent.
            const uint32_t color = (alpha > 255 ? 255u : alpha) << 24 | 0xFFFFFFu;
            GrModelSetColor(model, &color);
            // The vertices are already in frame coordinates, so the model must store an identity
            // world transform; the push and pop keep the current one intact for later drawing.
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
            GrModelStoreWorldTransform(model, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
            FrameSetContentModels(m_frameId, 1, &model, 0);
            HandleClose(model);
        }
    }
    if ((record->layerMask & (1u << FRAME_TEXT_LAYER)) && HasText()) {
        const FrameRectF area = {0, 0, record->width, record->height};
        FrameSetText(m_frameId, m_text.Ptr(), AtMonologLength(m_text), &area, 0, FRAME_TEXT_STYLE_DEFAULT, 0,
                     AT_MONOLOG_WHITE, nullptr, nullptr, FRAME_TEXT_LAYER);
    }
}

// Removes count characters at pos of a zero-terminated array.
void AtMonologErase(TArray<wchar_t>* text, unsigned pos, unsigned count) {
    // Each removal moves the rest down by one, so the same position is removed every time.
    for (unsigned i = 0; i < count; ++i)
        text->RemoveAt(pos);
}

}  // namespace

// The tail is 8 wide, so it starts 4 before its centre and stays 4 clear of both edges. For a
// balloon of 88 and a text width of 80, t = 30 gives 26, t = 80 gives 76 and t = 0 gives 4. In a
// balloon narrower than 16 the lower limit of 4 wins.
float AtMonologTailStart(float t, float textWidth, float balloonWidth) {
    t = t < 0 ? 0 : (t > textWidth ? textWidth : t);
    float e = t - 4;
    if (balloonWidth - 12 < e)
        e = balloonWidth - 12;
    return e > 4 ? e : 4;
}

// Works in place and leaves the array ending at its terminator. The order matters: the filter sees
// the text without link codes and leading marks, and shortening counts the characters that remain
// after filtering.
void ProcessSpeech(TArray<wchar_t>* text, unsigned filterLevel, bool shorten) {
    // The scans below stop only at a zero, so one must be there even for an empty array.
    if (!text->Count() || text->Ptr()[text->Count() - 1] != 0)
        text->Add(0);
    // 1. Links: "[name;code]" keeps "[name]".  A pattern that breaks off
    //    leaves the rest as it is.
    for (unsigned i = 0;;) {
        const wchar_t* s = text->Ptr();
        unsigned open = i;
        while (s[open] && s[open] != L'[')
            ++open;
        if (!s[open])
            break;
        unsigned semi = open + 1;
        while (s[semi] && s[semi] != L';')
            ++semi;
        // An empty name, as in "[;code]", ends the link pass just like a missing semicolon.
        if (!s[semi] || semi == open + 1)
            break;
        unsigned close = semi + 1;
        while (s[close] && s[close] != L']')
            ++close;
        if (!s[close] || close == semi + 1)
            break;
        // For "[Sword;12ab] hi" semi is 6 and close is 11: five characters go, leaving "[Sword]
        // hi". The bracket now stands at 6, so the next search starts at 7.
        AtMonologErase(text, semi, close - semi);
        i = semi + 1;
    }
    // 2. Paragraph marks "<p>" go; the first other '<' ends the scan.
    for (unsigned i = 0;;) {
        const wchar_t* s = text->Ptr();
        while (s[i] && s[i] != L'<')
            ++i;
        // The tests run left to right and stop at the first mismatch, so nothing past the
        // terminator is read.
        if (!s[i] || s[i + 1] != L'p' || s[i + 2] != L'>')
            break;
        // The position stays, so marks in a row are all removed: "a<p><p>b" becomes "ab".
        AtMonologErase(text, i, 3);
    }
    // 3. The chat filter at the level.
    ChatFilterText(text->Ptr(), filterLevel);
    // 4. Shortening.
    const unsigned length = AtMonologLength(*text);
    // A text of exactly the maximum length stays whole. Cutting also drops the terminator, which
    // is why one is added after the dots.
    if (shorten && length > AT_MONOLOG_SHORT_MAX) {
        text->Truncate(AT_MONOLOG_SHORT_KEEP);
        text->Append(L"...", 3);
        text->Add(0);
    } else {
        // The filter may have shortened the text: keep the array's end at
        // its terminator.
        text->Truncate(length);
        text->Add(0);
    }
}

int AtMonologProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the object pointer is looked at, because the query concerns the class and
    // needs no balloon.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            if (query->styles)
                *query->styles |= AT_MONOLOG_CLASS_FLAG;
        return 0;
    }
    if (!hdr->param)        // the class-wide messages
        return FrameDefProc(hdr, param1, param2);
    AtMonolog* balloon = static_cast<AtMonolog*>(*hdr->param);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const AtMonologRecord* record =
            param1 ? *reinterpret_cast<const AtMonologRecord* const*>(param1) : nullptr;
        ASSERT_MSG(record, "msg.createParam");
        ASSERT(!balloon);
        balloon = new AtMonolog(hdr->frameId);
        *hdr->param = balloon;
        // The balloon is already stored in the frame's slot, so a message that arrives while
        // Create sets up its child finds the object.
        if (record)
            balloon->Create(record);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete balloon;
        *hdr->param = nullptr;
        // The object is gone by now, so the base procedure gets null instead of the old pointer.
        return AtBaseProc(nullptr, hdr, param1, param2);
    case FRAME_MSG_CONTENT:
        if (balloon && param1)
            balloon->Draw(reinterpret_cast<const FrameContentRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_INSETS:
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = AT_MONOLOG_INSETS;
        return 1;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* notify = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Only the hidden text child's decoded notice starts the speech processing; the notice
        // still goes on to the base procedure.
        if (balloon && notify && notify->childId == AT_MONOLOG_CHILD_TEXT && notify->notifyId == CTLTEXT_NOTIFY_DECODED)
            balloon->OnText();
        break;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (balloon && query && query->result) {
            balloon->SizeQuery(query);
            return 1;
        }
        break;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (timer && timer->code == AT_MONOLOG_TIMER) {
            // The end of the display time only starts the fade; the frame is destroyed when the
            // fade is over.
            FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, AT_MONOLOG_FADE_SECONDS, FRAME_FADE_DESTROY);
            return 1;
        }
        break;
    }
    case AT_MONOLOG_MSG_FILTER_CHANGED:
        if (balloon)
            balloon->Refilter((unsigned)param1);
        // The new level comes with the message and is used directly, while OnText reads it from
        // the preferences.
        return 1;
    default:
        break;
    }
    return AtBaseProc(balloon, hdr, param1, param2);
}
