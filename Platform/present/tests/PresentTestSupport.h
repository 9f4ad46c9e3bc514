// A window with a device on it for the layer's tests, and pictures made
// into textures.
#pragma once

#include "Platform/present/D3DX9.h"
#include "Platform/present/PresentHarness.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace present_test
{

inline std::string ArtifactFolder()
{
    const std::string folder = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::string command = "mkdir -p '" + folder + "'";
    (void)std::system(command.c_str());
    return folder;
}

// An X server of the test's own (Xvfb, whose GLX draws with Mesa's
// llvmpipe) named in DISPLAY, so that OpenGL contexts can be made; the
// offscreen platform opens its X connection with the first context. Ended
// with the object.
class OwnXServer
{
public:
    OwnXServer()
    {
        // The server writes its display's number to descriptor 3 once it
        // takes clients; the read end stays open while it runs (it writes the
        // number and its line end apart).
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        m_readEnd = pipeEnds[0];
        m_pid = ::fork();
        if (m_pid == 0)
        {
            ::dup2(pipeEnds[1], 3); // dup2 clears close-on-exec on the copy
            // The server ends with the test: when its last client leaves
            // (-terminate), or with the test's process.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-terminate", "-screen", "0", "2048x1536x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        if (m_pid < 0)
            return;
        std::string number;
        constexpr int kHangGuardMs = 60000; // only against a hang: the server's line is the event
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
        while (number.find('\n') == std::string::npos)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            pollfd p{m_readEnd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return;
            char text[32] = {};
            const ssize_t n = ::read(m_readEnd, text, sizeof text - 1);
            if (n <= 0)
                return; // ended before naming its display
            number.append(text, static_cast<size_t>(n));
        }
        number.erase(number.find('\n'));
        while (!number.empty() && number.back() == ' ')
            number.pop_back();
        if (number.empty())
            return;
        m_display = ":" + number;
        ::setenv("DISPLAY", m_display.c_str(), 1);
    }
    ~OwnXServer()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_readEnd >= 0)
            ::close(m_readEnd);
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":n", or empty when the server did not start.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = -1;
    int m_readEnd = -1;
    std::string m_display;
};

// The largest difference of a colour channel between two frames of one
// size, and where it is (-1 when the sizes differ).
struct FrameDifference
{
    int levels = 0;
    int x = 0, y = 0;
    int pixelsOverTwo = 0;
};
inline FrameDifference CompareFrames(const present::test::Frame& a, const present::test::Frame& b)
{
    FrameDifference d;
    if (a.width != b.width || a.height != b.height || a.argb.size() != b.argb.size())
    {
        d.levels = -1;
        return d;
    }
    for (size_t i = 0; i < a.argb.size(); ++i)
    {
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((a.argb[i] >> shift) & 0xFF) -
                                             static_cast<int>((b.argb[i] >> shift) & 0xFF)));
        d.pixelsOverTwo += worst > 2;
        if (worst > d.levels)
        {
            d.levels = worst;
            d.x = static_cast<int>(i % static_cast<size_t>(a.width));
            d.y = static_cast<int>(i / static_cast<size_t>(a.width));
        }
    }
    return d;
}

inline HWND MakeWindow(int width, int height)
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"PresentTestWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, u"PresentTestWindow", u"Present", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                           nullptr, nullptr, nullptr);
}

// A device on a window of its own, as the presenter makes one.
class DeviceFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }

    void MakeDevice(int width, int height)
    {
        window = MakeWindow(width, height);
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        parameters = {};
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.BackBufferFormat = D3DFMT_UNKNOWN;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &device),
                  D3D_OK);
        this->width = width;
        this->height = height;
    }

    void TearDown() override
    {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            DestroyWindow(window);
    }

    // A texture whose texel (x, y) is `pixel(x, y)` (0xAARRGGBB).
    IDirect3DTexture9* MakeTexture(int w, int h, const std::function<std::uint32_t(int, int)>& pixel,
                                   D3DFORMAT format = D3DFMT_X8R8G8B8)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(D3DXCreateTexture(device, static_cast<UINT>(w), static_cast<UINT>(h), 1, D3DUSAGE_DYNAMIC, format,
                                    D3DPOOL_DEFAULT, &texture),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                    pixel(x, y);
        texture->UnlockRect(0);
        return texture;
    }

    IDirect3DTexture9* MakeSolid(int w, int h, std::uint32_t argb)
    {
        return MakeTexture(w, h, [argb](int, int) { return argb; });
    }

    // The back buffer as it stands.
    present::test::Frame BackBuffer()
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        present::test::Frame frame = present::test::ReadSurface(surface);
        surface->Release();
        return frame;
    }

    // The presenter's transforms: the plane z = 0 one unit per pixel, origin
    // at the centre, +y downwards.
    void PresenterTransforms()
    {
        const float d = (width / 2.0f) / std::tan(3.14159265f / 8.0f);
        D3DXMATRIX view, projection, world;
        const D3DXVECTOR3 eye(0, 0, -d), at(0, 0, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveRH(&projection, static_cast<float>(width), static_cast<float>(height), -d, 100.0f);
        D3DXMatrixIdentity(&world);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }

    void DrawSprite(IDirect3DTexture9* texture, const D3DXMATRIX& transform, DWORD flags = 0)
    {
        ID3DXSprite* sprite = nullptr;
        ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
        sprite->Begin(flags);
        sprite->SetTransform(&transform);
        sprite->Draw(texture, nullptr, nullptr, nullptr, 0xFFFFFFFF);
        sprite->End();
        sprite->Release();
    }

    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS parameters{};
    int width = 0;
    int height = 0;
};

inline int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

} // namespace present_test
