// A windowed device made through the Direct3D proxy: the common fixture of
// the back end's real-device tests.  A test's own SetUp calls OpenDevice
// after GrTest's; its TearDown closes what it made and then this one's,
// which closes the device, restores the creation hook and drains the
// messages the device window left behind.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/grint.h"
#include "tests/engine/gr/grtest.h"

class Dx9ProxyDeviceTest : public GrTest {
protected:
    // A windowed device of width x height, validated, with its back-end context.
    void OpenDevice(unsigned width, unsigned height) {
        Dx9ProxyClear();
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        ASSERT_NE(nullptr, m_device);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
        ASSERT_TRUE(GrDeviceValidate(m_device));
        m_context = Dx9ContextGet(IGrDeviceResolve(m_device)->m_id);
        ASSERT_NE(nullptr, m_context);
        ASSERT_NE(nullptr, m_context->device);
    }
    void TearDown() override {
        if (m_device)
            HandleClose(m_device);
        m_device = nullptr;
        m_context = nullptr;
        Dx9BindSetCreateProc(m_previousCreate);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        GrTest::TearDown();
    }

    HGrDevice m_device = nullptr;
    Dx9Context* m_context = nullptr;
    Dx9CreateProc m_previousCreate = nullptr;
};
