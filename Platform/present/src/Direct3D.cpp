/*
 * Answers questions about the display adapters and then builds the drawing device. Direct3DCreate9
 * hands out an object only for the matching SDK version and when some back end is active. That
 * object lists the monitors once, in its constructor, and a monitor's position in that list is the
 * adapter number in later calls. Display modes are read from the monitor at the time of the call,
 * while the capabilities are fixed values. CreateDevice checks its arguments before it constructs
 * a Device, which receives a pointer to this object.
 */
#include "Device.h"

#include "Platform/present/Backend.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/Window.h"

#include <cstring>
#include <vector>

namespace present
{
namespace
{

// EnumDisplayMonitors calls this once per monitor, with the address of the vector to fill in data.
// Returning FALSE would end the enumeration after the first monitor.
BOOL CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return TRUE;
}

// The Direct3D object: one adapter per monitor of the window layer.
class Direct3D final : public Counted<IDirect3D9>
{
public:
    Direct3D() { EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&m_monitors)); }

    // Reports 1 even when no monitor was found, so adapter 0 still passes the range checks. The
    // vector may then be empty: whoever indexes it must compare with its size, not with this
    // count.
    UINT GetAdapterCount() override { return static_cast<UINT>(std::max<size_t>(m_monitors.size(), 1)); }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (adapter >= GetAdapterCount() || !identifier)
            return D3DERR_INVALIDCALL;
        // The zeroing also ends the strings below: strncpy gets one byte less than each array
        // holds, so the last byte stays 0.
        std::memset(identifier, 0, sizeof *identifier);
        std::strncpy(identifier->Driver, "lumio-present", sizeof identifier->Driver - 1);
        std::strncpy(identifier->Description,
                     "Software rasterizer",
                     sizeof identifier->Description - 1);
        // Display names count from 1, so adapter 0 becomes DISPLAY1.
        std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override
    {
        if (adapter >= GetAdapterCount() || !mode)
            return D3DERR_INVALIDCALL;
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // This size stands when there is no monitor behind the adapter or its information can't be
        // read.
        mode->Width = 1024;
        mode->Height = 768;
        if (adapter < m_monitors.size() && GetMonitorInfoW(m_monitors[adapter], &info))
        {
            mode->Width = static_cast<UINT>(info.rcMonitor.right - info.rcMonitor.left);
            mode->Height = static_cast<UINT>(info.rcMonitor.bottom - info.rcMonitor.top);
        }
        mode->RefreshRate = 60;
        mode->Format = D3DFMT_X8R8G8B8;
        return D3D_OK;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT adapterFormat, D3DFORMAT renderTargetFormat,
                                   D3DFORMAT depthStencilFormat) override
    {
        if (adapter >= GetAdapterCount())
            return D3DERR_INVALIDCALL;
        auto colour = [](D3DFORMAT f) {
            return f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8R8G8B8 || f == D3DFMT_UNKNOWN;
        };
        if (!colour(adapterFormat) || !colour(renderTargetFormat) || depthStencilFormat != D3DFMT_D24S8)
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (adapter >= GetAdapterCount() || !caps || type != D3DDEVTYPE_HAL)
            return D3DERR_INVALIDCALL;
        std::memset(caps, 0, sizeof *caps);
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        // Vertices are transformed by the processor on either back end.
        caps->VertexProcessingCaps = 0;
        caps->MaxTextureWidth = 16384;
        caps->MaxTextureHeight = 16384;
        caps->MaxPrimitiveCount = 0xFFFFFF;
        caps->MaxStreams = 1;
        return D3D_OK;
    }

    HMONITOR GetAdapterMonitor(UINT adapter) override
    {
        return adapter < m_monitors.size() ? m_monitors[adapter] : nullptr;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        // Checked apart from the other arguments so that the result can be nulled first; the later
        // failures then leave a null pointer behind.
        if (!device)
            return D3DERR_INVALIDCALL;
        *device = nullptr;
        if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL || !parameters)
            return D3DERR_INVALIDCALL;
        // The window in the parameters wins over the focus window. One of them must exist, and
        // only windowed mode is accepted.
        const HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
        if (!window || !IsWindow(window) || !parameters->Windowed)
            return D3DERR_INVALIDCALL;
        if (!(behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING)))
            return D3DERR_INVALIDCALL;
        if (DeviceCreationRefused())
            return D3DERR_NOTAVAILABLE;
        // A constructor can't return an error, so Made() tells whether the back buffer exists. A
        // failed device goes through Release because its destructor is private.
        auto* made = new Device(this, adapter, focusWindow, behaviour, *parameters);
        if (!made->Made())
        {
            made->Release();
            return D3DERR_INVALIDCALL;
        }
        *device = made;
        return D3D_OK;
    }

private:
    ~Direct3D() override = default;

    std::vector<HMONITOR> m_monitors;
};

} // namespace
} // namespace present

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    if (present::ActiveBackend() == present::Backend::None)
        return nullptr;
    return new present::Direct3D();
}
