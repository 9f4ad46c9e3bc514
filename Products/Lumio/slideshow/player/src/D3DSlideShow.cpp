/*
 * Plays a list of slides with Direct3D 9, full screen or in a preview window. Pictures become
 * textures in m_cache, where the current slide normally comes second to last and the next one
 * last. BuildDisplay sets up the object that draws the standing picture, BeginTransition the one
 * that draws the change, and both read that cache. A one-shot timer, armed again after each frame,
 * has RenderFrame draw the phase that is on, so m_renderLock guards the cache and both objects
 * between threads. On closing, the timers must end before slides, textures and device go.
 */
#include "Products/Lumio/slideshow/player/D3DSlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include "AnimationSupport.h"

#include "Products/Lumio/slideshow/player/ControlWindow.h"
#include "Products/Lumio/slideshow/player/ImageTransition.h"
#include "Products/Lumio/slideshow/player/ModeTransitions.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Random.h"
#include "Platform/windows/Resource.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/TimerQueue.h"
#include "Platform/windows/Monitor.h"
#include "Platform/windows/PowerEvents.h"
#include "Platform/windows/SystemMetrics.h"

#include "Platform/media/FilterGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifndef SC_SCREENSAVE
#define SC_SCREENSAVE 0xF140
#endif

using namespace slideshow;

namespace
{
constexpr float kFieldOfViewHalfTangentAngle = 3.14159265358979f / 8; // a 45° field across the width
constexpr float kFarPlane = 100.0f;
// The wait runs from the end of one frame to the start of the next, because the timer is armed
// again after drawing. The frame rate therefore also depends on how long a frame takes.
constexpr unsigned kRenderPeriodMs = 10;
constexpr unsigned kSpeedTransitionTime = 750;
constexpr int kControlWindowHeight = 80;
constexpr int kControlWindowLeastWidth = 650;


// Dividing by 32768 maps a random number from 0 to 32767 onto 0 up to, but not including, 1; 16384
// gives 0.5.
double Unit() { return win32::Rand() / 32768.0; }

// The low 32 bits of the performance counter differ from call to call, so each set of pan or
// collage values starts from a new seed.
void SeedFromCounter()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    win32::Srand(static_cast<unsigned>(now.QuadPart));
}

} // namespace

// Copies a picture of three bytes per pixel into a new texture of four. The caller owns the result
// and must release it, also before a device reset, since it lives in the default pool. A null
// picture, no device, an empty size or a failed create or lock gives nullptr.
IDirect3DTexture9* MakeSlideTexture(IDirect3DDevice9* device, const CDIBPtr& picture)
{
    if (picture.IsNull() || !device)
        return nullptr;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    IDirect3DTexture9* texture = nullptr;
    // A default-pool texture can be locked only if it was created as dynamic, and the discard lock
    // below depends on that usage too.
    if (w <= 0 || h <= 0 ||
        FAILED(D3DXCreateTexture(device, static_cast<UINT>(w), static_cast<UINT>(h), 1, D3DUSAGE_DYNAMIC,
                                 D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD)))
    {
        texture->Release();
        return nullptr;
    }
    const BYTE* bits = picture->GetBits();
    const DWORD stride = picture->GetStride();
    for (int y = 0; y < h; ++y)
    {
        // The source rows are stored bottom up and the texture's top down, so with a height of 3,
        // texture row 0 takes source row 2. Both sides step by their own stride, because rows may
        // be padded.
        const BYTE* from = bits + static_cast<size_t>(h - 1 - y) * stride;
        auto* to = static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        for (int x = 0; x < w; ++x)
        {
            // Blue, green and red keep their byte order, because X8R8G8B8 lies in memory as blue,
            // green, red and an unused byte.
            to[x * 4 + 0] = from[x * 3 + 0];
            to[x * 4 + 1] = from[x * 3 + 1];
            to[x * 4 + 2] = from[x * 3 + 2];
            to[x * 4 + 3] = 0;
        }
    }
    texture->UnlockRect(0);
    return texture;
}

// Places the control bar in the middle half of the window, its bottom edge a tenth of the height
// above the window's. For 1920 by 1080 that gives top 1080 - 108 - 80 = 892, bottom 972, left 480
// and right 1440.
RECT ControlWindowRect(const RECT& window)
{
    const LONG L = window.left, T = window.top, R = window.right, B = window.bottom;
    RECT r;
    r.top = B - (B - T) / 10 - kControlWindowHeight;
    r.bottom = r.top + kControlWindowHeight;
    r.left = L + (R - L) / 4;
    r.right = R - (R - L) / 4;
    const LONG width = r.right - r.left;
    // A narrow window widens the bar to 650 about its centre. At a width of 1024 it first runs
    // from 256 to 768, which is 512 wide; growing by 69 on the left gives 187 to 837.
    if (width < kControlWindowLeastWidth)
    {
        const LONG grow = (kControlWindowLeastWidth - width) / 2;
        r.left -= grow;
        // Counting from the left edge keeps the width at exactly 650 even when the halving above
        // rounded down.
        r.right = r.left + kControlWindowLeastWidth;
        r.right = std::min(r.right, R);
    }
    return r;
}

// ---- construction and the contract's setters ------------------------------------------------------

CD3DSlideShow::CD3DSlideShow()
{
    struct Entry
    {
        UINT text;
        int identifier;
    };
    // The position in this list matters: BeginTransition uses the number it gets from the slide's
    // NextTransition as an index into m_transitions, and only then takes the identifier.
    constexpr Entry kList[] = {{kTextTransitionCube, kTransitionCube},
                               {kTextTransitionFade, kTransitionFade},
                               {kTextTransitionFlipHorizontal, kTransitionFlipHorizontal},
                               {kTextTransitionFlipVertical, kTransitionFlipVertical},
                               {kTextTransitionPixelate, kTransitionPixelate},
                               {kTextTransitionSlide, kTransitionSlide},
                               {kTextTransitionRotateSpin, kTransitionRotateSpin},
                               {kTextTransitionStretch, kTransitionStretch}};
    const auto name = PlayerText;
    for (const Entry& e : kList)
        m_transitions.push_back({name(e.text), e.identifier});
    // This transition is offered only when its mask file exists. It comes last, so the indices of
    // the others are the same with or without it.
    if (GetFileAttributesW(VenetianBlindsMaskFile().c_str()) != INVALID_FILE_ATTRIBUTES)
        m_transitions.push_back({name(kTextTransitionVenetianBlinds), kTransitionVenetianBlinds});
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR)
    {
        // The lower bound of 1 keeps the render timer from being armed with no wait at all. If the
        // query fails, both limits keep their initial values.
        m_minimumRenderPeriod = std::max(1u, caps.wPeriodMin);
        m_maximumTimerTime = caps.wPeriodMax;
    }
    D3DXMatrixIdentity(&m_panZoomTransform);
}

CD3DSlideShow::~CD3DSlideShow()
{
    ReleaseEverything();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
}

int CD3DSlideShow::GetTransitionNames(std::vector<std::u16string>& names)
{
    names.clear();
    for (const Transition& t : m_transitions)
        names.push_back(t.name);
    return 1;
}

// Takes ownership of the item, which ReleaseEverything deletes later. A null item, or one that
// comes while the show is closing, is refused with 0 and stays with the caller. The index given to
// it is its place in m_slides, and the play order starts out as the order of adding.
int CD3DSlideShow::AddItem(CSlideShowItem* item)
{
    if (!item || m_closing)
        return 0;
    item->SetGamma(m_gamma);
    item->SetIndex(static_cast<int>(m_slides.size()));
    std::lock_guard lock(m_orderLock);
    m_playOrder.push_back(static_cast<unsigned>(m_slides.size()));
    m_slides.push_back(item);
    return 1;
}

int CD3DSlideShow::SetDirection(int direction)
{
    m_direction = direction;
    return 1;
}

// Reaches just the slides added so far; a slide added later keeps its own delay until this is
// called again.
void CD3DSlideShow::SetDelay(unsigned ms)
{
    for (CSlideShowItem* s : m_slides)
        s->SetDelay(ms);
}

void CD3DSlideShow::SetTransitionTime(unsigned ms)
{
    for (CSlideShowItem* s : m_slides)
        s->SetTransitionTime(ms);
}

// The speed changes how long a picture stands, while the transition time is set to the same 750 ms
// whatever the speed.
int CD3DSlideShow::SetSpeed(unsigned ms)
{
    SetDelay(ms);
    SetTransitionTime(kSpeedTransitionTime);
    return 1;
}

int CD3DSlideShow::SetRepeat(int repeat)
{
    m_repeat = repeat;
    return 1;
}

// The value is kept as well as passed on, because the control window does not exist until
// CreateFullScreen makes it and reads the value from here.
void CD3DSlideShow::SetAutoHideDelay(unsigned ms)
{
    m_autoHideDelay = static_cast<int>(ms);
    if (m_control)
        m_control->SetHideDelay(m_autoHideDelay);
}

void CD3DSlideShow::SetAutoHide(int hide)
{
    m_autoHide = hide;
    if (m_control)
        m_control->SetAutoHide(hide);
}

int CD3DSlideShow::SetShowControls(int show)
{
    m_showControls = show;
    return 1;
}

// Appends the paths in play order without clearing the vector first, unlike GetTransitionNames.
int CD3DSlideShow::GetFileList(std::vector<std::u16string>& files)
{
    std::lock_guard lock(m_orderLock);
    for (unsigned index : m_playOrder)
        if (index < m_slides.size())
            files.push_back(m_slides[index]->GetPath());
    return 1;
}

int CD3DSlideShow::SetMusic(int mode, std::u16string path)
{
    m_musicMode = mode;
    m_musicPath = std::move(path);
    return 1;
}

// With a display on screen the new mode just waits: BuildDisplay notices that it differs from
// m_displayModeInUse and swaps the display. Until then the cache limits and tags go by the mode in
// use, so the two must not be mixed up.
void CD3DSlideShow::SetDisplayMode(int mode)
{
    m_displayMode = mode;
    if (!m_display)
        m_displayModeInUse = mode;
}

unsigned CD3DSlideShow::GetCurrentDelay()
{
    if (m_slides.empty())
        return 1000;
    CSlideShowItem* s = Slide(m_currentSlide);
    return s ? s->GetDelay() : 1000;
}

// Chains the slides of one audio group, with the first index as head of them all. The ends point
// to themselves: for 3, 4, 5, slide 3 gets previous 3 and next 4, slide 4 gets 3 and 5, and slide
// 5 gets 4 and 5.
void CD3DSlideShow::LinkAudioGroup(int count, const unsigned short* indices)
{
    if (count <= 0 || !indices)
        return;
    const int head = indices[0];
    for (int i = 0; i < count; ++i)
    {
        CSlideShowItem* slide = Slide(indices[i]);
        if (!slide)
            continue;
        slide->SetGroupHead(head);
        if (i == 0)
            slide->SetPrevious(indices[0]);
        else
        {
            slide->SetPrevious(indices[i - 1]);
            // A slide's next link is set when its follower is reached, since the loop looks only
            // backwards.
            if (CSlideShowItem* previous = Slide(indices[i - 1]))
                previous->SetNext(indices[i]);
        }
        if (i == count - 1)
            slide->SetNext(indices[i]);
    }
}

// Gives nullptr for an index out of range and for an item that is not a CD3DSlideShowItem, so
// callers must test the result.
CD3DSlideShowItem* CD3DSlideShow::Slide(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_slides.size())
        return nullptr;
    return dynamic_cast<CD3DSlideShowItem*>(m_slides[static_cast<size_t>(index)]);
}

// Seconds as a double, from a counter that changes of the system clock do not move, which makes it
// fit for measuring phases.
double CD3DSlideShow::Now() const
{
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// ---- the window and the device --------------------------------------------------------------------------

bool CD3DSlideShow::CreateDevice(HWND window)
{
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_d3d)
        return false;
    // The device is made on the adapter that drives the window's monitor; if none matches, the
    // default adapter serves.
    UINT adapter = D3DADAPTER_DEFAULT;
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (m_d3d->GetAdapterCount() > 1)
        for (UINT i = 0; i < m_d3d->GetAdapterCount(); ++i)
            if (m_d3d->GetAdapterMonitor(i) == monitor)
            {
                adapter = i;
                break;
            }
    D3DCAPS9 caps{};
    D3DDISPLAYMODE mode{};
    if (FAILED(m_d3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps)) ||
        FAILED(m_d3d->GetAdapterDisplayMode(adapter, &mode)))
        return false;
    // These parameters stay in a member because OnDeviceReset hands them to Reset again.
    m_presentParameters = {};
    m_presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_presentParameters.Windowed = TRUE;
    m_presentParameters.EnableAutoDepthStencil = TRUE;
    m_presentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    m_presentParameters.BackBufferFormat = D3DFMT_UNKNOWN;
    m_presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    // The multithreaded flag is needed because frames are drawn on a timer thread while other
    // methods create textures and reset the device. Without any hardware vertex capability the
    // vertices are processed in software.
    const DWORD behaviour = D3DCREATE_MULTITHREADED | (caps.VertexProcessingCaps != 0
                                                           ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                           : D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    // From here on a failure can leave m_d3d and even m_device set, so a caller that gets false
    // must release both, as CreatePreview and CreateFullScreen do.
    if (FAILED(m_d3d->CreateDevice(adapter, D3DDEVTYPE_HAL, window, behaviour, &m_presentParameters, &m_device)))
        return false;
    if (FAILED(m_d3d->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, mode.Format,
                                             m_presentParameters.BackBufferFormat, D3DFMT_D24S8)))
        return false;
    return true;
}

// Sets up a world in which one unit at depth 0 is one pixel and the origin is the window's centre.
// Reset clears device state, so this must run again after each one.
void CD3DSlideShow::SetTransforms()
{
    if (!m_device)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const float W = static_cast<float>(client.right - client.left), H = static_cast<float>(client.bottom - client.top);
    // At this distance a field of 45 degrees spans exactly the window's width. For W = 1920 it is
    // 960 / tan(22.5°), about 2318.
    const float d = (W / 2) / std::tan(kFieldOfViewHalfTangentAngle);
    D3DXMATRIX view, projection, world;
    const D3DXVECTOR3 eye(0, 0, -d), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    // Seen from negative z, the right-handed view mirrors x. The negative near distance mirrors x
    // back and turns y over, so y grows downwards as in the window: the point (W/2, -H/2, 0) lands
    // in the top right corner. Changing the sign here or the eye's side alone would mirror the
    // picture.
    D3DXMatrixPerspectiveRH(&projection, W, H, -d, kFarPlane);
    D3DXMatrixIdentity(&world);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // Without a depth test the order of drawing decides what lies on top.
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    m_device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    m_device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    m_device->SetRenderState(D3DRS_STENCILREF, 1);
    m_device->SetRenderState(D3DRS_STENCILMASK, 0xFFFFFFFFu);
    m_device->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFFFFFFFFu);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
}

// Finds out by trying: it creates a device on a small window that is not shown, then releases
// both. Software vertex processing keeps missing vertex hardware from failing the test.
int CD3DSlideShow::IsDeviceAvailable()
{
    CWnd probe;
    if (!probe.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), u"Temp", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 20, 20,
                        nullptr, nullptr))
        return 0;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    bool made = false;
    if (d3d)
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        IDirect3DDevice9* device = nullptr;
        made = SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, probe.m_hWnd,
                                           D3DCREATE_MULTITHREADED | D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                           &device));
        ReleaseAndNull(device);
        d3d->Release();
    }
    probe.DestroyWindow();
    return made ? 1 : 0;
}

int CD3DSlideShow::CreatePreview(CWnd* parent, RECT rect, UINT id, int child)
{
    const DWORD style = child ? (WS_CHILD | WS_CLIPCHILDREN) : (WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    if (!CreateEx(0, AfxRegisterWndClass(0), kSlideShowWindowTitle, style, rect, parent, id))
        return 0;
    // On failure the device objects go but the window stays; Close or the destructor destroys it.
    if (!CreateDevice(m_hWnd))
    {
        ReleaseAndNull(m_device);
        ReleaseAndNull(m_d3d);
        ReleaseCache();
        return 0;
    }
    SetTransforms();
    // ArmRenderTimer does nothing while there is no queue, so no frame can be started by the timer
    // before the device and its transforms are ready.
    m_timerQueue = CreateTimerQueue();
    m_childPreview = child;
    return 1;
}

int CD3DSlideShow::CreateFullScreen(CWnd* parent, int)
{
    // The primary screen serves unless m_monitor names a monitor that can be queried.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (m_monitor && GetMonitorInfoW(m_monitor, &info))
        r = info.rcMonitor;
    if (!CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), kSlideShowWindowTitle, WS_POPUP | WS_CLIPCHILDREN, r, parent,
                  0))
        return 0;
    // The control window floats over the lower middle, owned by the show.
    m_control = std::make_unique<CSlideshowControlWnd>();
    m_control->SetAutoHide(m_autoHide);
    m_control->SetHideDelay(m_autoHideDelay);
    const RECT controls = ControlWindowRect(r);
    // A control window that cannot be created does not stop the show, which then runs without its
    // buttons.
    if (m_control->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, controls, this, 0))
    {
        m_control->EnableDelaySlider(1);
        m_control->ShowWindow(m_showControls ? SW_SHOW : SW_HIDE);
    }
    if (!CreateDevice(m_hWnd))
    {
        ReleaseAndNull(m_device);
        ReleaseAndNull(m_d3d);
        ReleaseCache();
        return 0;
    }
    SetTransforms();
    m_timerQueue = CreateTimerQueue();
    m_childPreview = 0;
    return 1;
}

// ---- the play order -------------------------------------------------------------------------------------

int CD3DSlideShow::SlideAt(int position) const
{
    if (m_playOrder.empty())
        return 0;
    const int n = static_cast<int>(m_playOrder.size());
    return static_cast<int>(m_playOrder[static_cast<size_t>(((position % n) + n) % n)]);
}

// ---- the texture cache ---------------------------------------------------------------------------------

CTextureCacheEntry CD3DSlideShow::MakeEntry(int slideIndex, int tag)
{
    CTextureCacheEntry entry;
    entry.tag = tag;
    CD3DSlideShowItem* slide = Slide(slideIndex);
    if (!slide)
        return entry;
    entry.header = slide->GetHeaderText();
    entry.footer = slide->GetFooterText();
    entry.caption = slide->GetCaptionText();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const CDIBPtr picture = slide->GetPicture(client, m_pictureEffect);
    if (!picture.IsNull() && m_device)
        entry.texture = MakeSlideTexture(m_device, picture);
    return entry;
}

// Several callers already hold m_renderLock when they come here, so the lock must allow its owner
// to take it again.
void CD3DSlideShow::ReleaseCache()
{
    std::lock_guard lock(m_renderLock);
    for (CTextureCacheEntry& e : m_cache)
        ReleaseAndNull(e.texture);
    m_cache.clear();
}

// Puts the current slide before the next one, the order on which ReplaceCurrent and ReplaceNext
// rely. The display and the transition get the new entries under the same lock, so no frame is
// drawn with the released textures.
void CD3DSlideShow::ReloadCache()
{
    std::lock_guard lock(m_renderLock);
    ReleaseCache();
    m_cache.push_back(MakeEntry(m_currentSlide, 1));
    m_cache.push_back(MakeEntry(m_nextSlide, 2));
    if (m_display)
        m_display->SetSlides(m_cache, 0);
    if (m_transition)
        m_transition->SetSlides(m_cache, 0);
}

// Adds the coming slide at the end of the cache and drops the oldest entry once the limit is
// reached. With one picture at a time, a cache of current and next thus becomes next and new.
void CD3DSlideShow::PreloadNext(int slideIndex)
{
    const int mode = m_displayModeInUse;
    int tag = 1;
    if (mode == kDisplayTwoPictures || mode == kDisplayFourPictures || mode == kDisplayCollage)
    {
        const int most = mode == kDisplayTwoPictures ? 2 : 4;
        // Tags run in a cycle as long as the number of pictures shown: after 2 comes 1 with two
        // pictures, after 4 comes 1 with four or a collage.
        tag = m_cache.empty() ? 1 : m_cache.back().tag + 1;
        if (tag > most)
            tag = 1;
    }
    // The entry is made before this method takes the lock, so loading a large picture does not by
    // itself hold up the frames.
    CTextureCacheEntry entry = MakeEntry(slideIndex, tag);
    std::lock_guard lock(m_renderLock);
    // Several pictures on screen need their textures all at once, plus one for the slide coming
    // in: 2 + 1 or 4 + 1.
    const size_t limit = mode == kDisplayTwoPictures ? 3 : (mode >= kDisplayFourPictures ? 5 : 1);
    if (!m_cache.empty() && m_cache.size() >= limit)
    {
        ReleaseAndNull(m_cache.front().texture);
        m_cache.erase(m_cache.begin());
    }
    m_cache.push_back(std::move(entry));
    if (m_display)
        m_display->SetSlides(m_cache, 0);
    if (m_transition)
        m_transition->SetSlides(m_cache, 0);
}

// Exchanges the last entry for another slide and keeps its tag, so the cycle of tags that
// PreloadNext continues stays whole. An empty cache gets its first entry, with tag 1.
void CD3DSlideShow::ReplaceNext(int slideIndex)
{
    std::lock_guard lock(m_renderLock);
    const int tag = m_cache.empty() ? 1 : m_cache.back().tag;
    CTextureCacheEntry entry = MakeEntry(slideIndex, tag);
    if (m_cache.empty())
        m_cache.push_back(std::move(entry));
    else
    {
        ReleaseAndNull(m_cache.back().texture);
        m_cache.back() = std::move(entry);
    }
    if (m_display)
        m_display->SetSlides(m_cache, 0);
    if (m_transition)
        m_transition->SetSlides(m_cache, 0);
}

void CD3DSlideShow::ReplaceCurrent(int slideIndex)
{
    std::lock_guard lock(m_renderLock);
    if (m_cache.empty())
        return;
    // The current slide sits just before the next one: of five entries it is number 3 counted from
    // 0. A single entry is taken to be the current slide.
    const size_t at = m_cache.size() >= 2 ? m_cache.size() - 2 : 0;
    const int tag = m_cache[at].tag;
    ReleaseAndNull(m_cache[at].texture);
    m_cache.erase(m_cache.begin() + static_cast<std::ptrdiff_t>(at));
    m_cache.insert(m_cache.begin() + static_cast<std::ptrdiff_t>(at), MakeEntry(slideIndex, tag));
    if (m_display)
        m_display->SetSlides(m_cache, 0);
    if (m_transition)
        m_transition->SetSlides(m_cache, 0);
}

// Keeps the newest entries and numbers them again from 1 in the cycle PreloadNext uses: five
// entries in four-picture mode get 1, 2, 3, 4, 1. The display is not told, so the caller must pass
// the trimmed cache on before the next frame, as BuildDisplay does at its end.
void CD3DSlideShow::TrimCache(size_t count)
{
    std::lock_guard lock(m_renderLock);
    while (m_cache.size() > count)
    {
        ReleaseAndNull(m_cache.front().texture);
        m_cache.erase(m_cache.begin());
    }
    const int mode = m_displayModeInUse;
    int tag = 1;
    for (CTextureCacheEntry& e : m_cache)
    {
        e.tag = tag++;
        if (mode == kDisplayTwoPictures && e.tag > 2)
            e.tag = 1;
        if ((mode == kDisplayFourPictures || mode == kDisplayCollage) && e.tag >= 5)
            e.tag = 1;
    }
}

// ---- pan and zoom, collage --------------------------------------------------------------------------------

void CD3DSlideShow::MakePanZoomRects(bool withTransition)
{
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const double W = client.right - client.left, H = client.bottom - client.top;
    const double transitionTime = slide->GetTransitionTime();
    const double T = slide->GetDelay() + (withTransition ? transitionTime : 0);
    SeedFromCounter();
    const double u1 = Unit(), u2 = Unit(), u3 = Unit(), u4 = Unit(), u5 = Unit(), u6 = Unit(), u7 = Unit();
    const double s1 = 0.95 + 0.05 * u1;
    // The longer the slide stands, the smaller the small rectangle may get, by 0.04 per second but
    // not below 0.6. With s1 = 0.975 and T = 5000 ms, z is 0.775, and zz then falls between 0.775
    // and 0.95.
    const double z = std::max(s1 - 0.04 * T / 1000, 0.6);
    const double zz = z + u2 * (0.95 - z);
    auto rect = [](double left, double top, double width, double height) {
        return CPanZoomRect{static_cast<float>(top), static_cast<float>(left), static_cast<float>(top + height),
                            static_cast<float>(left + width)};
    };
    // The offset is a random share of the room left over, so the rectangle stays inside the
    // window. With W = 1000, zz = 0.8 and u3 = 0.5, left is 100 and right 900.
    const CPanZoomRect b = rect(u3 * W * (1 - zz), u4 * H * (1 - zz), W * zz, H * zz);
    const CPanZoomRect a = rect(u5 * W * (1 - s1), u6 * H * (1 - s1), W * s1, H * s1);
    m_panZoomStart = u7 < 0.5 ? b : a;
    m_panZoomEnd = u7 < 0.5 ? a : b;
    // The share of the path covered while the picture is still coming in: 750 ms of transition and
    // 5000 ms of delay give 750 / 5750, about 0.13. Without a transition it is 0 and the lead-in
    // rectangle equals the start.
    const float k = T > 0 && withTransition ? static_cast<float>(transitionTime / T) : 0.0f;
    m_panZoomLeadIn = {m_panZoomStart.top + (m_panZoomEnd.top - m_panZoomStart.top) * k,
                       m_panZoomStart.left + (m_panZoomEnd.left - m_panZoomStart.left) * k,
                       m_panZoomStart.bottom + (m_panZoomEnd.bottom - m_panZoomStart.bottom) * k,
                       m_panZoomStart.right + (m_panZoomEnd.right - m_panZoomStart.right) * k};
    // The start transform: the picture's height filling the window, then the start rectangle.
    float tw = static_cast<float>(W), th = static_cast<float>(H);
    // The last entry is the slide coming in; if it has no texture, the window's size stands in and
    // the scale becomes 1.
    if (!m_cache.empty() && m_cache.back().texture)
    {
        D3DSURFACE_DESC desc{};
        m_cache.back().texture->GetLevelDesc(0, &desc);
        tw = static_cast<float>(desc.Width);
        th = static_cast<float>(desc.Height);
    }
    const D3DXVECTOR2 centre(tw / 2, th / 2), scaling(static_cast<float>(H) / th, static_cast<float>(H) / th);
    const D3DXVECTOR2 offset(std::floor(std::fabs(static_cast<float>(W) / 2 - tw / 2)),
                             std::floor(std::fabs(static_cast<float>(H) / 2 - th / 2)));
    D3DXMATRIX base, move, zoom;
    D3DXMatrixTransformation2D(&base, &centre, 0, &scaling, nullptr, 0, &offset);
    D3DXMatrixTranslation(&move, -m_panZoomStart.left, -m_panZoomStart.top, 0);
    const float s = std::min(static_cast<float>(W) / (m_panZoomStart.right - m_panZoomStart.left),
                             static_cast<float>(H) / (m_panZoomStart.bottom - m_panZoomStart.top));
    D3DXMatrixScaling(&zoom, s, s, 1);
    // D3DX multiplies row vectors, so the leftmost matrix acts first: fit the picture, move the
    // start rectangle's corner to the origin, then enlarge it to the window. A rectangle 0.8 of
    // the window wide is enlarged by 1.25.
    m_panZoomTransform = base * move * zoom;
}

void CD3DSlideShow::MakeCollageParameters()
{
    SeedFromCounter();
    for (CCollageRecord& r : m_collage)
    {
        // The end values are drawn first and the start values follow from them. The start angle
        // lies within 0.3 of the end angle, and the start size is up to 0.25 above an end size of
        // 0.5 to 0.75, so a picture does not grow while it settles.
        r.endAngle = static_cast<float>(-0.3 + 0.6 * Unit());
        r.startAngle = static_cast<float>(r.endAngle - 0.3 + 0.6 * Unit());
        r.endSize = static_cast<float>(0.5 + 0.25 * Unit());
        r.startSize = static_cast<float>(r.endSize + 0.25 * Unit());
    }
}

// ---- displays and transitions ----------------------------------------------------------------------------

void CD3DSlideShow::ConfigureAnimation(CImageAnimation& animation, CD3DSlideShowItem* slide, double seconds)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    animation.SetDevice(m_device);
    CSlideShowItem* first = m_slides.empty() ? nullptr : m_slides[0];
    animation.SetBackgroundColor(first ? first->GetBackgroundColor() : 0);
    animation.SetScreenRect(client.left, client.top, client.right, client.bottom);
    animation.SetFitToScreen(m_stretchImages);
    animation.SetDuration(seconds);
    if (slide)
        animation.SetTextProperties(slide->GetHeaderProperties(), slide->GetFooterProperties(),
                                    slide->GetCaptionProperties());
}

// Prepares the display for the current slide. The old object is kept while the mode stays the same
// and just gets new settings and slides; it is replaced when the mode has changed or when there is
// none.
void CD3DSlideShow::BuildDisplay(int afterTransition)
{
    std::lock_guard lock(m_renderLock);
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    const bool multi = m_displayMode == kDisplayTwoPictures || m_displayMode == kDisplayFourPictures ||
                       m_displayMode == kDisplayCollage;
    // An item that is not a picture breaks up a group of several: counting starts again at 1, and
    // only the newest cache entry stays for the next group.
    if (afterTransition == 1 && slide && !slide->IsPicture() && multi)
    {
        m_pictureCounter = 1;
        m_display.reset();
        TrimCache(1);
    }
    if (!m_display || m_displayMode != m_displayModeInUse)
    {
        if (m_display)
        {
            m_pictureCounter = 1;
            m_display.reset();
            // The current and the next slide survive a change of mode; the earlier pictures of a
            // group have no place in the new one.
            TrimCache(2);
        }
        switch (m_displayMode)
        {
        case kDisplayPanAndZoom:
            m_display = std::make_unique<CPanAndZoomDisplay>();
            // Rectangles are made here just for a new display. For later slides BeginTransition
            // has made them already, and new ones at this point would let the picture jump when
            // the transition ends.
            MakePanZoomRects(false);
            break;
        case kDisplayTwoPictures:
        case kDisplayFourPictures:
        {
            auto multiDisplay = std::make_unique<CMultiImageDisplay>();
            multiDisplay->SetCellCount(m_displayMode == kDisplayTwoPictures ? 2 : 4);
            m_display = std::move(multiDisplay);
            break;
        }
        case kDisplayCollage: m_display = std::make_unique<CCollageDisplay>(); break;
        default: m_display = std::make_unique<CDisplayImage>(); break;
        }
        m_displayModeInUse = m_displayMode;
    }
    ConfigureAnimation(*m_display, slide, slide ? slide->GetDelay() / 1000.0 : 1.0);
    if (auto* panZoom = dynamic_cast<CPanAndZoomDisplay*>(m_display.get()))
        panZoom->SetPanZoomRects(m_panZoomStart.top, m_panZoomStart.left, m_panZoomStart.bottom,
                                 m_panZoomStart.right, m_panZoomEnd.top, m_panZoomEnd.left, m_panZoomEnd.bottom,
                                 m_panZoomEnd.right);
    if (auto* multiDisplay = dynamic_cast<CMultiImageDisplay*>(m_display.get()))
        multiDisplay->SetShownCount(m_pictureCounter);
    if (auto* collage = dynamic_cast<CCollageDisplay*>(m_display.get()))
    {
        if (m_trimCacheForCollage)
        {
            TrimCache(1);
            m_trimCacheForCollage = 0;
        }
        // The flag is used up by whichever comes first, this or BeginTransition, so the transition
        // and the display that follows it place the pictures alike.
        if (m_newCollageParameters)
        {
            MakeCollageParameters();
            m_newCollageParameters = 0;
        }
        collage->SetPlacedCount(m_pictureCounter);
        collage->SetCollageParameters(m_collage);
    }
    // This comes last because the trimming above may have released textures the display still
    // knew.
    m_display->SetSlides(m_cache, afterTransition);
}

void CD3DSlideShow::BeginTransition()
{
    std::lock_guard lock(m_renderLock);
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    if (!slide)
        return;
    const int chosen = slide->NextTransition();
    // An index outside the list leaves the identifier 0 instead of reading past the end.
    const int identifier =
        chosen >= 0 && static_cast<size_t>(chosen) < m_transitions.size() ? m_transitions[chosen].identifier : 0;
    m_transition.reset();
    if (m_endFade)
    {
        // The show fades from the last picture to the background.
        auto fade = std::make_unique<CFadeTransition>();
        IDirect3DTexture9* last = nullptr;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // The standing picture is drawn once more into a texture, which gives the fade a single
        // image even when several slides share the screen. If the texture cannot be made, last
        // stays null and the fade goes on without it.
        if (m_display && SUCCEEDED(m_device->CreateTexture(static_cast<UINT>(client.right), static_cast<UINT>(client.bottom),
                                                           1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                                           &last, nullptr)))
        {
            IDirect3DSurface9* previous = nullptr;
            IDirect3DSurface9* surface = nullptr;
            // GetRenderTarget and GetSurfaceLevel both add a reference, hence the two releases
            // below. The old target must be back in place before the next frame, or that frame
            // would be drawn into the texture.
            m_device->GetRenderTarget(0, &previous);
            last->GetSurfaceLevel(0, &surface);
            m_device->SetRenderTarget(0, surface);
            m_display->Draw(0);
            m_device->SetRenderTarget(0, previous);
            ReleaseAndNull(surface);
            ReleaseAndNull(previous);
        }
        // Only now may the slides go, since the drawing above still used their textures. The cache
        // takes over the new texture and releases it like the others; the second entry is the
        // empty image to fade to.
        ReleaseCache();
        m_cache.push_back({last, 0, {}, {}, {}});
        m_cache.push_back({nullptr, 1, {}, {}, {}});
        if (m_display)
            m_display->SetSlides(m_cache, 0);
        m_transition = std::move(fade);
    }
    else
    {
        switch (m_displayModeInUse)
        {
        case kDisplayTwoPictures: m_transition = std::make_unique<CMultiImageTransition>(m_pictureCounter, 2); break;
        case kDisplayFourPictures: m_transition = std::make_unique<CMultiImageTransition>(m_pictureCounter, 4); break;
        case kDisplayCollage:
        {
            if (m_newCollageParameters)
            {
                MakeCollageParameters();
                m_newCollageParameters = 0;
            }
            auto collage = std::make_unique<CCollageTransition>(m_pictureCounter);
            collage->SetCollageParameters(m_collage);
            m_transition = std::move(collage);
            break;
        }
        case kDisplayPanAndZoom:
            // Panning has its own fade, which keeps both pictures moving; the other transitions
            // are made as usual and get the matrices further down.
            if (identifier == kTransitionNone || identifier == kTransitionFade)
            {
                m_transition = std::make_unique<CFadePanAndZoomTransition>();
                break;
            }
            [[fallthrough]];
        default: m_transition.reset(CreateTransition(identifier)); break;
        }
    }
    // The phase starts before the test for a transition object, so its time passes in either case.
    m_transitionPhase = 1;
    m_transitionStart = Now();
    m_transitionElapsed = 0;
    if (!m_transition)
        return; // the screen keeps the last frame until the transition time has passed
    ConfigureAnimation(*m_transition, slide, slide->GetTransitionTime() / 1000.0);
    if (m_displayModeInUse == kDisplayPanAndZoom && !m_endFade)
    {
        auto* transition = static_cast<CImageTransition*>(m_transition.get());
        D3DXMATRIX from;
        D3DXMatrixIdentity(&from);
        // The outgoing picture has to start from where its pan stands at this moment, or it would
        // jump as the transition begins.
        if (auto* panZoom = dynamic_cast<CPanAndZoomDisplay*>(m_display.get()))
            panZoom->GetCurrentTransform(&from);
        const int kept = m_currentSlide;
        m_currentSlide = m_nextSlide.load(); // the rectangles belong to the slide coming in
        // Only the panning fade moves the new picture during the transition, so just then the
        // transition's time counts as part of the path.
        MakePanZoomRects(dynamic_cast<CFadePanAndZoomTransition*>(transition) != nullptr);
        m_currentSlide = kept;
        transition->SetUsePanZoomMatrices(1);
        transition->SetPanZoomMatrices(from, m_panZoomTransform);
        // The new picture moves from the start rectangle to the lead-in one while it appears.
        transition->SetPanZoomRects(m_panZoomStart.top, m_panZoomStart.left, m_panZoomStart.bottom,
                                    m_panZoomStart.right, m_panZoomLeadIn.top, m_panZoomLeadIn.left,
                                    m_panZoomLeadIn.bottom, m_panZoomLeadIn.right);
    }
    m_transition->SetSlides(m_cache, 0);
}


// ---- starting and the frame loop ------------------------------------------------------------------------

void CD3DSlideShow::ArmRenderTimer()
{
    std::lock_guard lock(m_timerLock);
    if (m_timersBlocked || m_closing || !m_timerQueue || m_renderTimer)
        return;
    // The wanted 10 ms are fitted into the system's range: with limits of 1 and 1000000 the wait
    // is 10, with a minimum of 15 it is 15.
    const DWORD due = std::max(m_minimumRenderPeriod, std::min(kRenderPeriodMs, m_maximumTimerTime));
    if (!CreateTimerQueueTimer(&m_renderTimer, m_timerQueue, &CD3DSlideShow::OnRenderTimer, this, due, 0,
                               WT_EXECUTEONLYONCE))
        m_renderTimer = nullptr;
}

// Draws first, then clears the spent handle, then arms again. While the handle is set
// ArmRenderTimer returns at once, so the order must stay as it is.
void CD3DSlideShow::OnRenderTimer(PVOID self, BOOLEAN)
{
    auto* show = static_cast<CD3DSlideShow*>(self);
    show->RenderFrame();
    {
        // m_timerLock is not held while the frame is drawn, and it is given back before
        // ArmRenderTimer takes it itself.
        std::lock_guard lock(show->m_timerLock);
        if (show->m_renderTimer)
        {
            // This timer has fired: its handle goes, without waiting for this very callback.
            DeleteTimerQueueTimer(show->m_timerQueue, show->m_renderTimer, nullptr);
            show->m_renderTimer = nullptr;
        }
    }
    show->ArmRenderTimer();
}

void CD3DSlideShow::RenderFrame()
{
    if (!m_device || m_closing)
        return;
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    const HRESULT level = m_device->TestCooperativeLevel();
    // A device must be reset on the thread that created it, and this runs on a timer thread, so
    // the window gets a message. m_resetPosted keeps further frames from posting it again until
    // OnDeviceReset is done.
    if (level == D3DERR_DEVICENOTRESET)
    {
        // Asked once, never awaited: Close may be waiting for this frame.
        if (!m_resetPosted.exchange(true))
            ::PostMessageW(m_hWnd, kMessageDeviceReset, 0, 0);
        return;
    }
    // A device that is lost and not yet ready for a reset just skips the frame; the timer tries
    // again.
    if (FAILED(level))
        return;
    QueryPerformanceFrequency(&frequency);
    m_frameTime = static_cast<double>(now.QuadPart - m_lastFrame) / static_cast<double>(frequency.QuadPart);
    m_lastFrame = now.QuadPart;
    CD3DSlideShowItem* slide = Slide(m_currentSlide);
    std::lock_guard lock(m_renderLock);
    // For an item that is not a picture only the background colour is shown, and no display or
    // transition is drawn.
    if (slide && !slide->IsPicture())
    {
        CSlideShowItem* first = m_slides.empty() ? nullptr : m_slides[0];
        const COLORREF c = first ? first->GetBackgroundColor() : 0;
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                        D3DCOLOR_XRGB(GetRValue(c), GetGValue(c), GetBValue(c)), 0.0f, 0);
        m_device->BeginScene();
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        return;
    }
    if (m_transitionPhase)
    {
        if (m_transition)
            m_transition->Render(m_frameTime);
    }
    else if (m_displayPhase && m_display)
        m_display->Render(m_frameTime);
}

// Rebuilds everything that hangs on the device. Textures in the default pool make Reset fail while
// they exist, so cache, display and transition go first. It returns 1 even if the reset fails, and
// 0 when there was nothing to do.
LRESULT CD3DSlideShow::OnDeviceReset()
{
    // Clears the flag on each way out, so that a device lost again can ask again.
    struct Done
    {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{m_resetPosted};
    // The message may arrive late, so the state is tested once more before anything is released.
    if (m_closing || !m_device || m_device->TestCooperativeLevel() != D3DERR_DEVICENOTRESET)
        return 0;
    m_timersBlocked = 1;
    DeleteTimers(kDisplayAndTransition);
    {
        std::lock_guard lock(m_renderLock);
        ReleaseCache();
        m_display.reset();
        m_transition.reset();
        m_transitionStart = m_transitionPaused = m_transitionElapsed = 0;
        m_displayStart = m_displayPaused = m_displayElapsed = 0;
    }
    const HRESULT reset = m_device->Reset(&m_presentParameters);
    SetTransforms();
    if (SUCCEEDED(reset))
    {
        // The show resumes with the current slide standing alone: a transition under way is
        // dropped, and a group of pictures starts again at 1.
        m_pictureCounter = 1;
        m_newCollageParameters = 1;
        m_transitionPhase = 0;
        m_displayPhase = 1;
        m_endReached = m_musicFinished = m_endPending = 0;
        // The cache is filled before BuildDisplay, which hands it to the new display.
        ReloadCache();
        BuildDisplay(0);
    }
    m_timersBlocked = 0;
    if (SUCCEEDED(reset) && m_currentIsPicture && m_playing)
    {
        // The slide gets its full delay again, since its earlier start time was cleared above.
        m_displayStart = m_displayPaused = Now();
        CD3DSlideShowItem* slide = Slide(m_currentSlide);
        ArmTimer(m_displayTimer, &CD3DSlideShow::OnDisplayTimer, slide ? slide->GetDelay() : 0);
    }
    return 1;
}

// ---- ending ---------------------------------------------------------------------------------------------

void CD3DSlideShow::ReleaseEverything()
{
    if (m_cleanedUp)
        return;
    m_closing = 1;
    m_timersBlocked = 1;
    DeleteTimers(kAllTimers);
    if (m_timerQueue)
    {
        // INVALID_HANDLE_VALUE makes this wait for running callbacks, after which no frame can
        // touch the slides. So this must not be called from a timer callback, nor with a lock held
        // that a callback needs, or both would wait forever.
        DeleteTimerQueueEx(m_timerQueue, INVALID_HANDLE_VALUE);
        m_timerQueue = nullptr;
    }
    ::KillTimer(m_hWnd, kTimerEndFade);
    ::KillTimer(m_hWnd, kTimerHideCursor);
    ReleaseGraphs();
    for (CSlideShowItem* s : m_slides)
        delete s;
    m_slides.clear();
    m_transitions.clear();
    {
        std::lock_guard lock(m_orderLock);
        m_playOrder.clear();
    }
    {
        // The display and the transition go before the textures they were given, and those before
        // the device that made them.
        std::lock_guard lock(m_renderLock);
        m_transition.reset();
        m_display.reset();
    }
    ReleaseCache();
    ReleaseAndNull(m_device);
    ReleaseAndNull(m_d3d);
    if (m_control)
    {
        // The close is posted, not carried out here, so the control window handles it when its
        // thread next takes messages; the object itself stays in m_control.
        if (m_control->m_hWnd && ::IsWindow(m_control->m_hWnd))
            ::PostMessageW(m_control->m_hWnd, WM_CLOSE, 0, 0);
        m_control->ReleaseBitmaps();
    }
    m_cleanedUp = 1;
}

void CD3DSlideShow::Close()
{
    if (m_closeCalled)
        return;
    m_closeCalled = true;
    // The timing the show ended with is the next show's: the first slide's
    // display time, the order and the repeat, under the program's key.
    if (m_registryKey.size() > 1)
    {
        CSlideShowOptions settings(m_registryKey, u"SlideShow");
        // This has to come before ReleaseEverything, which deletes the slides. The delay is stored
        // in whole seconds, so 2500 ms is saved as 2.
        if (!m_slides.empty())
            settings.SetDelay(int(m_slides.front()->GetDelay() / 1000));
        settings.SetDirection(m_direction);
        settings.SetRepeat(m_repeat);
        settings.Save();
    }
    ReleaseEverything();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
}
