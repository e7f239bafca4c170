// Mission image.
//
// Child 0 shows the thumbnail of the mission's constant record (the
// download manager is asked for it, and the renderer shows it as it
// arrives); a mission without a thumbnail shows a solid magenta square so
// the gap is seen.  Child 1 is the caption, unless the style leaves it out.
#include "qv/ui/uimissionimage.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimg.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grtex.h"
#include "engine/text/text.h"
#include "qv/const/constmission.h"
#include "qv/download/dnapi.h"

namespace {

enum : unsigned {
    CHILD_IMAGE = 0,
    CHILD_TEXT = 1,
    IMAGE_STYLES = 128,
    IMAGE_LAYER = 1,
    MISSIONIMAGE_TEXT_STYLES = 671872,
    MISSIONIMAGE_TEXT_STRING = 691,
    MISSIONIMAGE_TEXT_STYLE = 8,
    TEXT_COLOR = 0xFFE6E6E6u,
    NO_ART_COLOR = 0xFFFF00FFu,
};

const float IMAGE_SIDE = 256.0f;

void ShowMission(unsigned frameId, unsigned mission) {
    unsigned image = FrameGetChild(frameId, CHILD_IMAGE);
    if (!image)
        return;
    // MISSIONS (or any id past the table) names no mission: the plain
    // picture of one without art.
    unsigned fileId = mission == 0          ? UI_MISSION_IMAGE_DEFAULT_ART
                      : mission < MISSIONS ? ConstMissionGet(mission)->thumbnailFileId
                                           : 0;
    HGrTexture texture = nullptr;
    if (fileId) {
        uint32_t id = fileId;
        DownloadRequestFiles(1, &id, DOWNLOAD_FLAG_HIGH_PRIORITY);
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(fileId, path);
        texture = GrTextureCreateFromFile(path, 0);
    } else {
        uint32_t color = NO_ART_COLOR;
        texture = GrTextureCreateSolid(&color);
    }
    if (!texture)
        LogMsg(LOG_SEVERITY_WARNING, "Mission image: no picture for mission %u", mission);
    FrameSizeF size = {IMAGE_SIDE, IMAGE_SIDE};
    FramePointF texSize = {1, 1}, origin = {0, 0};
    CtlImgSetImage(image, texture, &size, &texSize, &origin);
    if (texture)
        HandleClose(texture);
}

}  // namespace

int UiMissionImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        unsigned mission = param1 ? (unsigned)*reinterpret_cast<const uintptr_t*>(param1) : MISSIONS;
        unsigned image = FrameCreate(frameId, IMAGE_STYLES, CHILD_IMAGE, CtlImgProc, nullptr, nullptr);
        if (image)
            FrameSetLayer(image, IMAGE_LAYER);
        if (!(hdr->styles & UI_MISSION_IMAGE_STYLE_NO_TEXT)) {
            unsigned text = FrameCreate(frameId, MISSIONIMAGE_TEXT_STYLES, CHILD_TEXT, CtlTextProc, (void*)TextEncodeId(MISSIONIMAGE_TEXT_STRING),
                                        nullptr);
            if (text) {
                CtlSetValue75(text, MISSIONIMAGE_TEXT_STYLE);
                CtlSetValue74(text, TEXT_COLOR);
            }
        }
        if (mission != MISSIONS)
            ShowMission(frameId, mission);
        FrameSetMouseFlags(frameId, 0, 0xFFFFFFFFu);
        break;
    }
    case UI_MISSION_IMAGE_MSG_SET:
        ShowMission(frameId, (unsigned)param1);
        return 1;
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (query && query->result) {
            float side = query->availWidth < query->availHeight ? query->availWidth : query->availHeight;
            query->result->w = side;
            query->result->h = side;
        }
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
