// Event engine: the graphics-device hook.  The engine keeps a handle of its
// own to the device that the frame system draws with, and lets it go when
// the OS/input context is destroyed.
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/event/event.h"
#include "engine/gr/grdev.h"

namespace {

HGrDevice s_grDevice;

void EventGrDeviceClose() {
    if (!s_grDevice) {
        AssertFail("s_grDevice", __FILE__, __LINE__);
        return;
    }
    HandleClose(s_grDevice);
    s_grDevice = nullptr;
}

}  // namespace

void EventSetGrDevice(HGrDevice device) {
    if (!device) {
        AssertFail("device", __FILE__, __LINE__);
        return;
    }
    if (s_grDevice) {
        AssertFail("!s_grDevice", __FILE__, __LINE__);
        return;
    }
    s_grDevice = static_cast<HGrDevice>(HandleDuplicate(device));
    EventSetCloseCallback(EventGrDeviceClose);
    if (!GrDeviceValidate(device))
        AssertFail("Failed to validate Gr device", __FILE__, __LINE__);
}
