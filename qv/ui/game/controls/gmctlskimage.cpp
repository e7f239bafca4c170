// Skill icon control (interim: the header is fixed, the bodies follow).
#include "qv/ui/game/controls/gmctlskimage.h"

#include "base/rtl/log.h"

int SkillImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageProc: the skill icon is not built");
    return FrameDefProc(hdr, param1, param2);
}

void SkillImageAddRef() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageAddRef: not built");
}

void SkillImageRelease() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageRelease: not built");
}

void SkillImagePreload(unsigned, const uint32_t*) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImagePreload: not built");
}

void SkillImageTrimCache() {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageTrimCache: not built");
}

HGrModel SkillImageBuildQuad(const FrameRectF*, HGrMaterial, const FramePointF*, const FramePointF*) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageBuildQuad: not built");
    return nullptr;
}

unsigned SkillImageGetGeoset(unsigned, unsigned) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageGetGeoset: not built");
    return 8;
}

uint32_t SkillImageGetTypeColor(unsigned, unsigned) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "SkillImageGetTypeColor: not built");
    return 0;
}
