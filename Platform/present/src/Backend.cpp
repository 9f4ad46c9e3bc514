/*
 * Decides which drawing back end new devices get, and carries the hooks with which a test steers a
 * device or looks into it. The choice sits in one process-wide atomic, filled from the environment
 * on first use unless a test has set it before; a second atomic holds the refusal of device
 * creation. Hooks that take a device or surface cast it to this layer's own class first, and
 * anything else is ignored or answered with an empty result.
 */
#include "Platform/present/Backend.h"

#include "Platform/present/PresentHarness.h"
#include "Device.h"

#include <QGuiApplication>
#include <QImage>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace present
{
namespace
{

std::atomic<int> g_backend{-1}; // -1: not read yet
std::atomic<bool> g_refuse{false};

Backend FromEnvironment()
{
    // The match is exact and case-sensitive. An unset variable or any other word falls through to
    // the choice by platform.
    const char* asked = std::getenv("LUMIO_PRESENT");
    if (asked && std::strcmp(asked, "none") == 0)
        return Backend::None;
    if (asked && std::strcmp(asked, "software") == 0)
        return Backend::Software;
    if (asked && std::strcmp(asked, "opengl") == 0)
        return Backend::OpenGL;
    // A real screen draws with OpenGL; the offscreen platform with the
    // rasterizer, whose pixels the tests know.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return Backend::Software;
    return Backend::OpenGL;
}

} // namespace

Backend ActiveBackend()
{
    int backend = g_backend.load();
    // A value put there by SetBackend counts as read, so the environment is not asked after it.
    if (backend < 0)
    {
        backend = static_cast<int>(FromEnvironment());
        g_backend = backend;
    }
    return static_cast<Backend>(backend);
}

bool DeviceCreationRefused() { return g_refuse; }

namespace test
{

void SetBackend(Backend backend) { g_backend = static_cast<int>(backend); }
void RefuseDeviceCreation(bool refuse) { g_refuse = refuse; }

void SetDeviceState(IDirect3DDevice9* device, HRESULT state)
{
    if (auto* d = dynamic_cast<Device*>(device))
        d->SetForcedState(state);
}

Frame LastPresented(IDirect3DDevice9* device)
{
    Frame frame;
    if (auto* d = dynamic_cast<Device*>(device))
    {
        Device::Frame last = d->LastFrame();
        frame.width = last.width;
        frame.height = last.height;
        // The pixels are shared with the device and the window, so the test gets a copy. Before
        // the first Present the pointer is null and the picture stays empty.
        if (last.argb)
            frame.argb = *last.argb;
        frame.count = last.count;
    }
    return frame;
}

Frame ReadSurface(IDirect3DSurface9* surface)
{
    Frame frame;
    if (Surface* s = SurfaceOf(surface))
    {
        frame.width = s->Store().width;
        frame.height = s->Store().height;
        // A depth-stencil surface has no colour words: its frame has a size but no pixels.
        frame.argb = s->Store().colour;
        frame.count = 1;
    }
    return frame;
}

bool SavePng(const Frame& frame, const std::string& path)
{
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    QImage image(frame.width, frame.height, QImage::Format_ARGB32);
    // Format_ARGB32 holds the same 0xAARRGGBB words, so rows go over unconverted; QImage decides
    // where a scan line starts.
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), frame.argb.data() + static_cast<size_t>(y) * frame.width,
                    static_cast<size_t>(frame.width) * 4);
    return image.save(QString::fromStdString(path), "PNG");
}

void SetRasterBands(int bands) { present::SetRasterBands(bands); }

bool DrawsWithOpenGl(IDirect3DDevice9* device)
{
    auto* d = dynamic_cast<Device*>(device);
    return d && d->DrawsWithOpenGl();
}

} // namespace test
} // namespace present
