// The device: its states, its resources' bookkeeping and the hand-over of
// presented frames to the window.
#pragma once

#include "Objects.h"
#include "Rasterizer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace present
{

class FrameSink; // WindowFrames.cpp: shows presented frames in the window

class GlDevice;  // GlBackend.h: draws with OpenGL instead of the rasterizer

class Device final : public Counted<IDirect3DDevice9>
{
public:
    Device(IDirect3D9* d3d, UINT adapter, HWND focus, DWORD behaviour, const D3DPRESENT_PARAMETERS& parameters);

    bool Made() const { return m_backBuffer != nullptr; }

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDirect3D(IDirect3D9** d3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND overrideWindow, const void* dirty) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;

    // Resources of D3DPOOL_DEFAULT count here while they live (Reset needs none).
    void ResourceMade(D3DPOOL pool);
    void ResourceGone(D3DPOOL pool);

    // Test hooks (PresentHarness.h).
    void SetForcedState(HRESULT state);
    struct Frame
    {
        int width = 0;
        int height = 0;
        FramePixels argb; // shared with the window, never changed
        unsigned long long count = 0;
    };
    Frame LastFrame();
    HWND Window() const { return m_window; }
    // Which back end this device draws with.
    bool DrawsWithOpenGl() const { return m_gl != nullptr; }

private:
    ~Device() override;

    HRESULT MakeBuffers(const D3DPRESENT_PARAMETERS& parameters);
    void ReleaseBuffers();
    void DefaultStates();
    DrawState Snapshot();
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* data, size_t size, UINT stride,
                 DWORD fvf);

    std::recursive_mutex m_lock;
    IDirect3D9* m_d3d;
    UINT m_adapter;
    HWND m_window;
    DWORD m_behaviour;
    D3DPRESENT_PARAMETERS m_parameters{};
    Surface* m_backBuffer = nullptr;
    Surface* m_depthStencil = nullptr; // the automatic one
    Surface* m_renderTarget = nullptr; // with a reference
    Surface* m_currentDepth = nullptr; // with a reference
    IDirect3DBaseTexture9* m_texture = nullptr; // stage 0, with a reference
    IDirect3DVertexBuffer9* m_stream = nullptr;
    UINT m_streamOffset = 0;
    UINT m_streamStride = 0;
    DWORD m_fvf = 0;
    DWORD m_renderStates[kD3DRenderStateCount]{};
    DWORD m_samplerStates[kD3DSamplerStateCount]{};
    D3DMATRIX m_world{}, m_view{}, m_projection{};
    D3DVIEWPORT9 m_viewport{};
    bool m_inScene = false;
    HRESULT m_forced = D3D_OK;
    int m_defaultResources = 0;
    std::shared_ptr<FrameSink> m_sink;
    Frame m_lastFrame;
    std::unique_ptr<GlDevice> m_gl; // null: the software rasterizer draws
};

// Whether a test refuses devices (PresentHarness.h).
bool DeviceCreationRefused();

// The sink that shows a device's presented frames in its window (made on
// the window's thread).
std::shared_ptr<FrameSink> MakeFrameSink(HWND window);
// Hands a frame over; never waits for the window's thread.
void DeliverFrame(const std::shared_ptr<FrameSink>& sink, int width, int height, const FramePixels& argb);

} // namespace present
