/*
 * Implements a Direct3D 9 device with its surfaces, textures and vertex buffers in main memory,
 * drawing through OpenGL or the software rasterizer. State setters only record values; Clear and
 * the draw calls gather them into a DrawState for the back end, and Present turns the back buffer
 * into a frame shared by window and harness. Draws belong between BeginScene and EndScene, Present
 * after EndScene. A surface's words may be older than OpenGL's copy or still owed a clear, so
 * Store() settles both before they are read. Resources made for a caller hold a reference to the
 * device, and those of the default pool must be gone before Reset succeeds.
 */
#include "Device.h"
#include "GlBackend.h"

#include "Platform/windows/Monitor.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace present
{

namespace
{

// Buffers of presented frames, used again once nothing holds them (a new
// 8-MB buffer a frame would be page faults on every Present). Never freed:
// a window may let go of its frame while the process ends.
struct FrameBuffers
{
    static constexpr size_t kKept = 4; // the window's, the harness's, one waiting, one spare
    std::mutex lock;
    std::vector<std::unique_ptr<std::vector<std::uint32_t>>> free;
};
FrameBuffers& FreeFrameBuffers()
{
    static auto* buffers = new FrameBuffers;
    return *buffers;
}

// A buffer of n words, from the free list when one fits.
std::unique_ptr<std::vector<std::uint32_t>> FrameBuffer(size_t n)
{
    FrameBuffers& buffers = FreeFrameBuffers();
    {
        std::lock_guard hold(buffers.lock);
        // Only an exact size will do, because Present swaps the whole vector into the back buffer,
        // whose word count must stay width * height. A buffer from the list still holds the pixels
        // of some older frame.
        for (auto it = buffers.free.begin(); it != buffers.free.end(); ++it)
            if ((*it)->size() == n)
            {
                auto buffer = std::move(*it);
                buffers.free.erase(it);
                return buffer;
            }
    }
    // Outside the block above, so the lock is not held while a large buffer is allocated and
    // zeroed.
    return std::make_unique<std::vector<std::uint32_t>>(n);
}

// The frame, holding the buffer until its last holder lets go.
FramePixels AsFrame(std::unique_ptr<std::vector<std::uint32_t>> buffer)
{
    // This deleter puts the buffer back on the list instead of freeing it. It runs on whichever
    // thread drops the last reference, hence the lock. With kKept buffers already waiting, `back`
    // frees this one; being declared before `hold`, it does so after the lock is released.
    return FramePixels(buffer.release(), [](const std::vector<std::uint32_t>* done) {
        std::unique_ptr<std::vector<std::uint32_t>> back(const_cast<std::vector<std::uint32_t>*>(done));
        FrameBuffers& buffers = FreeFrameBuffers();
        std::lock_guard hold(buffers.lock);
        if (buffers.free.size() < FrameBuffers::kKept)
            buffers.free.push_back(std::move(back));
    });
}

} // namespace

// ---- surfaces, textures, vertex buffers ------------------------------------

Surface::Surface(Device* device, int width, int height, D3DFORMAT format, DWORD usage, D3DPOOL pool,
                 IUnknown* container)
    : m_device(device), m_store(std::make_unique<PixelStore>()), m_usage(usage), m_pool(pool), m_container(container)
{
    m_store->width = width;
    m_store->height = height;
    m_store->format = format;
    const size_t n = static_cast<size_t>(width) * height;
    // A depth-stencil surface gets its two planes and no colour words, which is how LockRect and
    // GetRenderTargetData know to refuse it. Depth starts at the far end, 1.0. An X8 surface
    // starts as 0xFF000000, black with a full top byte, and an A8 one as transparent black.
    if (format == D3DFMT_D24S8)
    {
        m_store->depth.assign(n, 1.0f);
        m_store->stencil.assign(n, 0);
    }
    else
        m_store->colour.assign(n, format == D3DFMT_A8R8G8B8 ? 0u : 0xFF000000u);
    // A texture's level leaves the reference and the count to its texture, otherwise both would be
    // taken twice. The device's own buffers come with a null device: holding a reference, they
    // would keep the device alive for good.
    if (!m_container && m_device)
    {
        m_device->AddRef();
        m_device->ResourceMade(pool);
    }
}

Surface::~Surface()
{
    // The mirror knows the surface by this pointer and must let go of it before the memory is
    // gone.
    if (m_mirror)
        m_mirror->Forget(this);
    if (!m_container && m_device)
    {
        // The count goes down first, because the Release after it may destroy the device.
        m_device->ResourceGone(m_pool);
        m_device->Release();
    }
}

// Fetches the mirror's pixels when they are newer but leaves pending clears unfilled, so a caller
// must not take the words for final.
PixelStore& Surface::UnfilledStore()
{
    if (m_mirrorNewer.load())
    {
        m_mirror->Pull(this);
        // Lowered after the pull, so that the store counts as old until its pixels have arrived.
        m_mirrorNewer = false;
    }
    return *m_store;
}

// Gives the words as a reader expects them. The pull comes before the fill: the other way round,
// it could write older pixels over a clear.
PixelStore& Surface::Store()
{
    PixelStore& store = UnfilledStore();
    FillPendingClears(store);
    return store;
}

// Fills pending clears without asking the mirror, so the words can be older than OpenGL's copy.
PixelStore& Surface::RawStore()
{
    FillPendingClears(*m_store);
    return *m_store;
}

// A level shares its texture's count, so a caller who holds just the level keeps the whole texture
// alive. The level's own count stays at the one it was made with, until ~Texture gives that up.
ULONG Surface::AddRef() { return m_container ? m_container->AddRef() : Counted::AddRef(); }
ULONG Surface::Release() { return m_container ? m_container->Release() : Counted::Release(); }

HRESULT Surface::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = m_device;
    if (m_device)
        m_device->AddRef();
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = m_store->format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = static_cast<UINT>(m_store->width);
    desc->Height = static_cast<UINT>(m_store->height);
    return D3D_OK;
}

// One lock at a time, and not on a surface without colour words. A rectangle must be non-empty and
// lie inside the surface. pBits points at its first pixel while the pitch stays that of a full
// row: left 10, top 2 on a surface 100 wide gives word 210 and a pitch of 400 bytes.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD /*flags*/)
{
    if (!locked || m_locked || m_store->colour.empty())
        return D3DERR_INVALIDCALL;
    RECT r{0, 0, m_store->width, m_store->height};
    if (rect)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right > m_store->width || rect->bottom > m_store->height ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    m_locked = true;
    locked->Pitch = m_store->width * 4;
    // Store() settles the mirror and the clears first, since the caller reads and writes the words
    // directly from here on.
    locked->pBits = Store().Row(r.top) + r.left;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    // The lock's flags are not kept, so a read-only lock ends like a writing one, with the surface
    // marked as touched.
    Touch();
    return D3D_OK;
}

// Passing itself as the container makes the level hand its reference counting over to the texture;
// device and pool are then counted once, below.
Texture::Texture(Device* device, int width, int height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : m_level(new Surface(device, width, height, format, usage, pool, this))
{
    device->AddRef();
    device->ResourceMade(pool);
}

Texture::~Texture()
{
    Device* device = nullptr;
    m_level->GetDevice(reinterpret_cast<IDirect3DDevice9**>(&device));
    // Device and pool are stored in the level, so both must be fetched before it is deleted.
    const D3DPOOL pool = m_level->Pool();
    // The level's count belongs to the texture: delete it through the base.
    static_cast<Counted<IDirect3DSurface9>*>(m_level)->Counted<IDirect3DSurface9>::Release();
    if (device)
    {
        device->ResourceGone(pool);
        device->Release(); // GetDevice's
        device->Release(); // the texture's own
    }
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device) { return m_level->GetDevice(device); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return m_level->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    *surface = m_level;
    // Counted on the texture, because the level's Release will take it off there.
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return m_level->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return m_level->UnlockRect();
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_device(device), m_data(length), m_usage(usage), m_fvf(fvf), m_pool(pool)
{
    m_device->AddRef();
    m_device->ResourceMade(pool);
}

VertexBuffer::~VertexBuffer()
{
    m_device->ResourceGone(m_pool);
    m_device->Release();
}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

// A size of 0 stands for the rest of the buffer. No lock state is kept and the pointer leads
// straight into the memory that draws read, which is why Unlock has nothing to do.
HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD /*flags*/)
{
    if (!data || offset > m_data.size() || (size && offset + size > m_data.size()))
        return D3DERR_INVALIDCALL;
    *data = m_data.data() + offset;
    return D3D_OK;
}

HRESULT VertexBuffer::Unlock() { return D3D_OK; }

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = {};
    desc->Format = D3DFMT_UNKNOWN;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Size = static_cast<UINT>(m_data.size());
    desc->FVF = m_fvf;
    return D3D_OK;
}

// Null and an object of another implementation both come back as null, so callers get by with one
// test for either.
Texture* TextureOf(IDirect3DBaseTexture9* texture) { return dynamic_cast<Texture*>(texture); }
Surface* SurfaceOf(IDirect3DSurface9* surface) { return dynamic_cast<Surface*>(surface); }

// ---- the device ---------------------------------------------------------------

namespace
{

void Identity(D3DMATRIX& m)
{
    std::memset(&m, 0, sizeof m);
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
}

// Vectors are rows here, so Multiply(a, b) is the transform that applies a first and b second. The
// sums run in double and are rounded to float once per element.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.m[i][k]) * b.m[k][j];
            r.m[i][j] = static_cast<float>(sum);
        }
    return r;
}

// A corner before the division by w. Colour and texture coordinates may be mixed linearly at this
// stage; after the division that would bend them. Pretransformed vertices also pass through this
// type, with screen positions and 1/w in w.
struct ClipVertex
{
    double x, y, z, w;
    float r, g, b, a, u, v;
};

// The point at t along the edge: 0 gives p and 1 gives q, for position, colour and texture
// coordinates alike.
ClipVertex Lerp(const ClipVertex& p, const ClipVertex& q, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    auto mixf = [t](float a, float b) { return static_cast<float>(a + (b - a) * t); };
    return {mix(p.x, q.x), mix(p.y, q.y), mix(p.z, q.z), mix(p.w, q.w), mixf(p.r, q.r), mixf(p.g, q.g),
            mixf(p.b, q.b),  mixf(p.a, q.a), mixf(p.u, q.u), mixf(p.v, q.v)};
}

// Clips a polygon against the planes 0 <= z <= w (and w above a small
// positive value), as the device clips before dividing.
std::vector<ClipVertex> ClipPolygon(std::vector<ClipVertex> polygon)
{
    // The functions give signed distances, 0 or more being inside. The bound on w keeps the later
    // 1 / w finite and positive. Nothing is cut at the left, right, top or bottom of the view
    // here.
    constexpr double kMinW = 1e-6;
    auto planes = {+[](const ClipVertex& v) { return v.z; }, +[](const ClipVertex& v) { return v.w - v.z; },
                   +[](const ClipVertex& v) { return v.w - kMinW; }};
    // One pass per plane: corners inside are kept, and a new one is put where an edge crosses. A
    // triangle with distances 1, 1 and -1 leaves with four corners, its two edges to the third
    // corner being cut at t = 0.5.
    for (auto distance : planes)
    {
        std::vector<ClipVertex> out;
        for (size_t i = 0; i < polygon.size(); ++i)
        {
            const ClipVertex& p = polygon[i];
            const ClipVertex& q = polygon[(i + 1) % polygon.size()];
            const double dp = distance(p), dq = distance(q);
            if (dp >= 0)
                out.push_back(p);
            // One distance is negative and the other is not, so dp - dq cannot be zero.
            if ((dp >= 0) != (dq >= 0))
                out.push_back(Lerp(p, q, dp / (dp - dq)));
        }
        polygon.swap(out);
        if (polygon.empty())
            break;
    }
    return polygon;
}

// The sizes must match the steps with which Draw reads a vertex: XYZ, DIFFUSE and TEX1 make 12 + 4
// + 8 = 24 bytes. Flags not named here add nothing.
UINT VertexSize(DWORD fvf)
{
    UINT size = 0;
    if (fvf & D3DFVF_XYZRHW)
        size += 16;
    else if (fvf & D3DFVF_XYZ)
        size += 12;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_TEX1)
        size += 8;
    return size;
}

} // namespace

Device::Device(IDirect3D9* d3d, UINT adapter, HWND focus, DWORD behaviour, const D3DPRESENT_PARAMETERS& parameters)
    : m_d3d(d3d), m_adapter(adapter), m_window(parameters.hDeviceWindow ? parameters.hDeviceWindow : focus),
      m_behaviour(behaviour)
{
    // Held as long as the device lives, since GetDirect3D hands it out and GetDeviceCaps passes
    // its question on to it.
    m_d3d->AddRef();
    m_parameters = parameters;
    // OpenGL where asked for and possible; the software rasterizer otherwise.
    if (ActiveBackend() == Backend::OpenGL)
        m_gl = GlDevice::Make();
    if (FAILED(MakeBuffers(m_parameters)))
        return;
    m_sink = MakeFrameSink(m_window);
}

Device::~Device()
{
    ReleaseBuffers();
    if (m_texture)
        m_texture->Release();
    if (m_stream)
        m_stream->Release();
    m_d3d->Release();
    m_gl.reset(); // after the surfaces it may hold copies of
}

void Device::ResourceMade(D3DPOOL pool)
{
    // Only this pool stands in the way of a Reset; managed and system-memory resources live
    // through one.
    if (pool == D3DPOOL_DEFAULT)
        ++m_defaultResources;
}

void Device::ResourceGone(D3DPOOL pool)
{
    if (pool == D3DPOOL_DEFAULT)
        --m_defaultResources;
}

// Makes the back buffer and, if asked for, the depth buffer, then puts every state back to its
// default. A side of 0 takes the window's client size and is raised to at least 1, as a window may
// have an empty client area.
HRESULT Device::MakeBuffers(const D3DPRESENT_PARAMETERS& parameters)
{
    int width = static_cast<int>(parameters.BackBufferWidth);
    int height = static_cast<int>(parameters.BackBufferHeight);
    if (width == 0 || height == 0)
    {
        RECT client{};
        if (!GetClientRect(m_window, &client))
            return D3DERR_INVALIDCALL;
        if (width == 0)
            width = client.right - client.left;
        if (height == 0)
            height = client.bottom - client.top;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Both callers pass m_parameters itself, so `parameters` changes along with these lines; the
    // sizes were read into locals before. Reset reports the completed values to its caller.
    m_parameters.BackBufferWidth = static_cast<UINT>(width);
    m_parameters.BackBufferHeight = static_cast<UINT>(height);
    if (m_parameters.BackBufferFormat == D3DFMT_UNKNOWN)
        m_parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The device's own buffers are not counted as the caller's resources.
    m_backBuffer = new Surface(nullptr, width, height, m_parameters.BackBufferFormat, D3DUSAGE_RENDERTARGET,
                               D3DPOOL_DEFAULT, nullptr);
    if (parameters.EnableAutoDepthStencil)
        m_depthStencil =
            new Surface(nullptr, width, height, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, nullptr);
    // Target and current depth buffer hold references beside the device's own, so SetRenderTarget
    // can release the old target without destroying the back buffer.
    m_renderTarget = m_backBuffer;
    m_renderTarget->AddRef();
    m_currentDepth = m_depthStencil;
    if (m_currentDepth)
        m_currentDepth->AddRef();
    // Comes last, as the viewport and the depth test are set from the completed parameters.
    DefaultStates();
    return D3D_OK;
}

void Device::ReleaseBuffers()
{
    // Each of the four pointers owns a reference. They are set to null so that a second call, such
    // as the destructor's, releases nothing twice.
    for (Surface** s : {&m_renderTarget, &m_currentDepth, &m_backBuffer, &m_depthStencil})
        if (*s)
        {
            (*s)->Release();
            *s = nullptr;
        }
}

void Device::DefaultStates()
{
    // States not named below stay 0. Since Reset comes through here too, a caller has to set its
    // states, transforms, texture and stream again afterwards.
    std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
    // The depth test starts switched on only when the device made a depth buffer itself.
    m_renderStates[D3DRS_ZENABLE] = m_parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    m_renderStates[D3DRS_FILLMODE] = 3; // solid
    m_renderStates[D3DRS_SHADEMODE] = 2; // Gouraud
    m_renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    m_renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    m_renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    m_renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    m_renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    m_renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    m_renderStates[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    m_renderStates[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    m_renderStates[D3DRS_LIGHTING] = TRUE;
    m_renderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    m_renderStates[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    m_renderStates[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    std::fill(std::begin(m_samplerStates), std::end(m_samplerStates), 0u);
    m_samplerStates[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    m_samplerStates[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    m_samplerStates[3] = D3DTADDRESS_WRAP; // ADDRESSW
    m_samplerStates[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    m_samplerStates[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    m_samplerStates[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    Identity(m_world);
    Identity(m_view);
    Identity(m_projection);
    m_viewport = {0, 0, m_parameters.BackBufferWidth, m_parameters.BackBufferHeight, 0.0f, 1.0f};
    if (m_texture)
    {
        m_texture->Release();
        m_texture = nullptr;
    }
    if (m_stream)
    {
        m_stream->Release();
        m_stream = nullptr;
    }
    m_fvf = 0;
    m_inScene = false;
}

HRESULT Device::TestCooperativeLevel()
{
    std::lock_guard lock(m_lock);
    return m_forced;
}

void Device::SetForcedState(HRESULT state)
{
    std::lock_guard lock(m_lock);
    m_forced = state;
}

HRESULT Device::GetDirect3D(IDirect3D9** d3d)
{
    if (!d3d)
        return D3DERR_INVALIDCALL;
    *d3d = m_d3d;
    m_d3d->AddRef();
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) { return m_d3d->GetDeviceCaps(m_adapter, D3DDEVTYPE_HAL, caps); }

// Rebuilds the buffers with new parameters and hands them back with size and format filled in.
// Success also ends a forced D3DERR_DEVICENOTRESET, while a forced D3DERR_DEVICELOST is refused
// until the test changes it.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    std::lock_guard lock(m_lock);
    if (!parameters)
        return D3DERR_INVALIDCALL;
    if (m_forced == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    // Tested before anything is released, so a caller that still holds a default-pool resource
    // finds the device unchanged and can try again after letting go of it.
    if (m_defaultResources > 0)
        return D3DERR_INVALIDCALL;
    ReleaseBuffers();
    m_parameters = *parameters;
    const HRESULT hr = MakeBuffers(m_parameters);
    if (FAILED(hr))
        return hr;
    *parameters = m_parameters;
    m_forced = D3D_OK;
    return D3D_OK;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    std::lock_guard lock(m_lock);
    // A device waiting for Reset is reported as lost here too; TestCooperativeLevel tells the two
    // states apart.
    if (m_forced != D3D_OK)
        return D3DERR_DEVICELOST;
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    // Store() brings back what OpenGL drew and fills pending clears, so the frame is complete
    // before it is shared.
    PixelStore& store = m_backBuffer->Store();
    // The back buffer's pixels become the frame the window and the harness
    // share; the back buffer takes another buffer that reads as the frame
    // until a clear of the whole buffer makes copying it back needless (a
    // frame loop clears first). OpenGL keeps its own copy: one copy there.
    const size_t n = static_cast<size_t>(store.width) * store.height;
    std::unique_ptr<std::vector<std::uint32_t>> buffer = FrameBuffer(n);
    if (m_gl)
    {
        CopyPixels(store, buffer->data());
        m_lastFrame.argb = AsFrame(std::move(buffer));
    }
    else
    {
        // The swap leaves the frame's pixels in `buffer` and some older buffer's words in the
        // store. They must not be read as the back buffer's picture, so pendingFrame is set below,
        // before the lock is given up.
        buffer->swap(store.colour);
        m_lastFrame.argb = AsFrame(std::move(buffer));
        store.pendingFrame = m_lastFrame.argb;
    }
    m_lastFrame.width = store.width;
    m_lastFrame.height = store.height;
    ++m_lastFrame.count;
    DeliverFrame(m_sink, store.width, store.height, m_lastFrame.argb);
    return D3D_OK;
}

Device::Frame Device::LastFrame()
{
    std::lock_guard lock(m_lock);
    // The copy shares the pixels, which stay as they are: a later Present takes another buffer,
    // and this one returns to the free list only when its last holder is gone.
    return m_lastFrame;
}

HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    std::lock_guard lock(m_lock);
    if (swapChain != 0 || index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    *surface = m_backBuffer;
    m_backBuffer->AddRef();
    return D3D_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // A level count of 0 and of 1 both give the single level that textures have here. The two
    // formats are the ones whose pixels are 32-bit words in the rasterizer's layout.
    if (width == 0 || height == 0 || levels > 1 || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    constexpr UINT kMaxTextureSize = 16384; // as GetDeviceCaps tells
    if (width > kMaxTextureSize || height > kMaxTextureSize)
        return D3DERR_INVALIDCALL;
    // Direct3D keeps render targets in the default pool, and so they count against Reset.
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    // A lost device still makes managed and system-memory resources, so a program can load its
    // pictures before the device is back.
    if (m_forced != D3D_OK && pool == D3DPOOL_DEFAULT)
        return D3DERR_DEVICELOST;
    *texture = new Texture(this, static_cast<int>(width), static_cast<int>(height), format, usage, pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                   HANDLE*)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    if (m_forced != D3D_OK && pool == D3DPOOL_DEFAULT)
        return D3DERR_DEVICELOST;
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    Surface* from = SurfaceOf(renderTarget);
    Surface* to = SurfaceOf(destination);
    if (!from || !to || to->Pool() != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    // Reading through Store() fetches what OpenGL has drawn into the source. Sizes must agree
    // because the words are copied as one block; a depth buffer has no colour words and is
    // refused.
    if (from->Store().width != to->Store().width || from->Store().height != to->Store().height ||
        from->Store().colour.empty())
        return D3DERR_INVALIDCALL;
    to->Store().colour = from->Store().colour;
    // The words were written behind the surface's back, so it is marked as touched, just as
    // UnlockRect does.
    to->Touch();
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (width == 0 || height == 0 || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8))
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *surface = new Surface(this, static_cast<int>(width), static_cast<int>(height), format, 0, pool, nullptr);
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    Surface* target = SurfaceOf(surface);
    // A null pointer or a foreign surface fails the cast and is refused with the rest, so the
    // device is never left without a target here.
    if (index != 0 || !target || !(target->Usage() & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    // The new target is referenced before the old one is released: if both are the same surface,
    // the reverse order could destroy it in between.
    target->AddRef();
    m_renderTarget->Release();
    m_renderTarget = target;
    // A new target takes the whole of itself as the viewport.
    m_viewport = {0, 0, static_cast<DWORD>(target->Width()), static_cast<DWORD>(target->Height()), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *surface = m_renderTarget;
    m_renderTarget->AddRef();
    return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *surface = m_currentDepth;
    // The caller's pointer has been set to null by now, so it is not left dangling when there is
    // no depth buffer.
    if (!m_currentDepth)
        return D3DERR_NOTFOUND;
    m_currentDepth->AddRef();
    return D3D_OK;
}

HRESULT Device::BeginScene()
{
    std::lock_guard lock(m_lock);
    // Scenes do not nest: a second BeginScene without an EndScene fails and leaves the first one
    // open.
    if (m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = true;
    return D3D_OK;
}

HRESULT Device::EndScene()
{
    std::lock_guard lock(m_lock);
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    m_inScene = false;
    return D3D_OK;
}

// Gathers the states, surfaces and viewport one call needs, so the back ends work from this copy.
// No references are taken for the surfaces in it: use it within the call that holds the lock and
// do not keep it.
DrawState Device::Snapshot()
{
    DrawState s;
    std::copy(std::begin(m_renderStates), std::end(m_renderStates), s.renderStates);
    std::copy(std::begin(m_samplerStates), std::end(m_samplerStates), s.samplerStates);
    Texture* texture = m_texture ? TextureOf(m_texture) : nullptr;
    s.texture = texture ? texture->Level0() : nullptr;
    s.target = m_renderTarget;
    // The depth-stencil buffer serves a target only of at least its size.
    s.depthStencil = m_currentDepth && m_currentDepth->Width() >= m_renderTarget->Width() &&
                             m_currentDepth->Height() >= m_renderTarget->Height()
                         ? m_currentDepth
                         : nullptr;
    s.viewport = m_viewport;
    return s;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    std::lock_guard lock(m_lock);
    // A lost device swallows clears and draws and reports success, as Direct3D does; the program
    // learns of the loss from Present or TestCooperativeLevel.
    if (m_forced != D3D_OK)
        return D3D_OK;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_currentDepth)
        return D3DERR_INVALIDCALL;
    const DrawState s = Snapshot();
    if (m_gl)
        m_gl->Clear(s, count, rects, flags, color, z, stencil);
    else
        ClearSurfaces(s, count, rects, flags, color, z, stencil);
    return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    switch (state)
    {
    case D3DTS_WORLD: m_world = *matrix; return D3D_OK;
    case D3DTS_VIEW: m_view = *matrix; return D3D_OK;
    case D3DTS_PROJECTION: m_projection = *matrix; return D3D_OK;
    default: return D3D_OK; // texture transforms are not modelled
    }
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    switch (state)
    {
    case D3DTS_WORLD: *matrix = m_world; return D3D_OK;
    case D3DTS_VIEW: *matrix = m_view; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = m_projection; return D3D_OK;
    // Kinds that SetTransform accepts without storing read back as the identity, whatever was set.
    default: Identity(*matrix); return D3D_OK;
    }
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    // Measured against the current target, so a viewport for a larger target must be set after
    // that target; SetRenderTarget replaces the viewport in any case.
    if (viewport->X + viewport->Width > static_cast<DWORD>(m_renderTarget->Width()) ||
        viewport->Y + viewport->Height > static_cast<DWORD>(m_renderTarget->Height()))
        return D3DERR_INVALIDCALL;
    m_viewport = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *viewport = m_viewport;
    return D3D_OK;
}

// Records the value without judging it; the next Clear or draw picks it up through Snapshot. The
// test guards the array index.
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= kD3DRenderStateCount)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    m_renderStates[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= kD3DRenderStateCount || !value)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *value = m_renderStates[state];
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage != 0 || !texture)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *texture = m_texture;
    if (m_texture)
        m_texture->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= 8)
        return D3DERR_INVALIDCALL;
    if (stage != 0)
        return D3D_OK; // only stage 0 is drawn with
    // Snapshot needs the texture's own level, which a foreign object cannot give. Null is allowed
    // and unbinds the texture.
    if (texture && !TextureOf(texture))
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    // Referenced before the old one is released, in case the same texture is bound again and the
    // binding was all that kept it alive.
    if (texture)
        texture->AddRef();
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler != 0 || type >= kD3DSamplerStateCount || !value)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *value = m_samplerStates[type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (type >= kD3DSamplerStateCount)
        return D3DERR_INVALIDCALL;
    if (sampler != 0)
        return D3D_OK;
    std::lock_guard lock(m_lock);
    m_samplerStates[type] = value;
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf)
{
    std::lock_guard lock(m_lock);
    m_fvf = fvf;
    return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    std::lock_guard lock(m_lock);
    if (buffer)
        buffer->AddRef();
    if (m_stream)
        m_stream->Release();
    // Offset and stride are stored unchecked; DrawPrimitive tests them against the buffer when it
    // draws.
    m_stream = buffer;
    m_streamOffset = offset;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    std::lock_guard lock(m_lock);
    auto* buffer = dynamic_cast<VertexBuffer*>(m_stream);
    if (!buffer || m_streamStride == 0)
        return D3DERR_INVALIDCALL;
    // With offset 48, stride 24 and start vertex 10 the data begins at byte 48 + 240 = 288. Draw
    // gets the bytes left after that, to check its vertices against.
    const size_t from = m_streamOffset + static_cast<size_t>(startVertex) * m_streamStride;
    if (from > buffer->Size())
        return D3DERR_INVALIDCALL;
    return Draw(type, primitiveCount, buffer->Data() + from, buffer->Size() - from, m_streamStride, m_fvf);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    std::lock_guard lock(m_lock);
    if (!vertices || stride == 0)
        return D3DERR_INVALIDCALL;
    // The caller names no size, so it is worked out from the primitives: 4 triangles take 12
    // vertices as a list and 6 as a strip or fan. The memory passed in must hold that many.
    size_t count = 0;
    switch (type)
    {
    case D3DPT_TRIANGLELIST: count = primitiveCount * 3u; break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: count = primitiveCount + 2u; break;
    default: return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = Draw(type, primitiveCount, static_cast<const std::uint8_t*>(vertices), count * stride, stride,
                            m_fvf);
    // Direct3D leaves stream 0 unbound after this call, so a later DrawPrimitive needs
    // SetStreamSource again. It happens even when Draw returned an error.
    if (m_stream)
    {
        m_stream->Release();
        m_stream = nullptr;
    }
    return hr;
}

// Common end of both draw calls, which hold the lock. Lists, strips and fans first become vertex
// numbers, three per triangle; then the vertices are read, transformed, clipped and moved to the
// screen, so the back ends get separate triangles in screen positions and nothing else.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const std::uint8_t* data, size_t size, UINT stride,
                     DWORD fvf)
{
    if (!m_inScene)
        return D3DERR_INVALIDCALL;
    // A stride above the vertex size is fine, the bytes between are skipped; a smaller one would
    // make vertices overlap.
    if (VertexSize(fvf) == 0 || VertexSize(fvf) > stride)
        return D3DERR_INVALIDCALL;
    std::vector<size_t> order; // vertex numbers, three per triangle
    switch (type)
    {
    case D3DPT_TRIANGLELIST:
        for (UINT i = 0; i < primitiveCount * 3u; ++i)
            order.push_back(i);
        break;
    case D3DPT_TRIANGLESTRIP:
        for (UINT i = 0; i < primitiveCount; ++i)
        {
            // Every second triangle of a strip turns the other way: swap to keep the winding.
            const bool odd = i & 1;
            // The first three triangles of a strip come out as 0 1 2, then 1 3 2, then 2 3 4.
            order.insert(order.end(), {i, odd ? i + 2u : i + 1u, odd ? i + 1u : i + 2u});
        }
        break;
    case D3DPT_TRIANGLEFAN:
        // Vertex 0 is shared by the whole fan: 0 1 2, then 0 2 3, and so on.
        for (UINT i = 0; i < primitiveCount; ++i)
            order.insert(order.end(), {0u, i + 1u, i + 2u});
        break;
    default: return D3DERR_INVALIDCALL;
    }
    size_t vertices = 0;
    for (size_t i : order)
        vertices = std::max(vertices, i + 1);
    // The last vertex needs its own bytes, not a full stride. Three vertices of 24 bytes at stride
    // 32 fit into 88 bytes: 96 is not above 88 + 8.
    if (vertices * stride > size + (stride - VertexSize(fvf)))
        return D3DERR_INVALIDCALL;
    // Placed after the checks, so a wrong call fails on a lost device just as on a working one.
    if (m_forced != D3D_OK)
        return D3D_OK;

    const DrawState state = Snapshot();
    const bool pretransformed = fvf & D3DFVF_XYZRHW;
    // World, then view, then projection, multiplied once so that a vertex takes a single
    // transform. Pretransformed vertices do not use it.
    const D3DMATRIX all = Multiply(Multiply(m_world, m_view), m_projection);
    const D3DVIEWPORT9& vp = m_viewport;
    // Reads one vertex, its parts following each other as VertexSize counts them. memcpy is used
    // because the caller's bytes need not be aligned for float or DWORD. Without a colour the
    // vertex is opaque white, without texture coordinates it has (0, 0).
    auto read = [&](size_t index) {
        const std::uint8_t* p = data + index * stride;
        float position[4] = {0, 0, 0, 1};
        std::memcpy(position, p, pretransformed ? 16 : 12);
        p += pretransformed ? 16 : 12;
        float colour[4] = {1, 1, 1, 1};
        if (fvf & D3DFVF_DIFFUSE)
        {
            DWORD c;
            std::memcpy(&c, p, 4);
            p += 4;
            // The colour word is 0xAARRGGBB: 0x80FF0000 gives red 1.0, green and blue 0 and alpha
            // 128 / 255, about 0.5.
            colour[0] = ((c >> 16) & 0xFF) / 255.0f;
            colour[1] = ((c >> 8) & 0xFF) / 255.0f;
            colour[2] = (c & 0xFF) / 255.0f;
            colour[3] = (c >> 24) / 255.0f;
        }
        float uv[2] = {0, 0};
        if (fvf & D3DFVF_TEX1)
            std::memcpy(uv, p, 8);
        ClipVertex v{};
        if (pretransformed)
        {
            v = {position[0], position[1], position[2], position[3], colour[0], colour[1],
                 colour[2],   colour[3],   uv[0],       uv[1]};
        }
        else
        {
            const double x = position[0], y = position[1], z = position[2];
            // The position is a row vector with w taken as 1, so the matrix's fourth row, the
            // translation, is added as it is.
            v.x = x * all.m[0][0] + y * all.m[1][0] + z * all.m[2][0] + all.m[3][0];
            v.y = x * all.m[0][1] + y * all.m[1][1] + z * all.m[2][1] + all.m[3][1];
            v.z = x * all.m[0][2] + y * all.m[1][2] + z * all.m[2][2] + all.m[3][2];
            v.w = x * all.m[0][3] + y * all.m[1][3] + z * all.m[2][3] + all.m[3][3];
            v.r = colour[0];
            v.g = colour[1];
            v.b = colour[2];
            v.a = colour[3];
            v.u = uv[0];
            v.v = uv[1];
        }
        return v;
    };
    // Divides by w and maps to the viewport. Clip space has y pointing up and the screen has it
    // pointing down, hence 1 - y. In a 640 by 480 viewport at the origin, x/w = 0.5 and y/w = 0.5
    // land on (480, 120). ClipPolygon must have run first, so that w is positive.
    auto toScreen = [&](const ClipVertex& c) {
        const double rhw = 1.0 / c.w;
        RasterVertex r;
        r.x = static_cast<float>((c.x * rhw + 1.0) * 0.5 * vp.Width + vp.X);
        r.y = static_cast<float>((1.0 - c.y * rhw) * 0.5 * vp.Height + vp.Y);
        // Depth 0 to 1 after the division is squeezed into the viewport's MinZ to MaxZ.
        r.z = static_cast<float>(vp.MinZ + c.z * rhw * (vp.MaxZ - vp.MinZ));
        r.rhw = static_cast<float>(rhw);
        r.r = c.r;
        r.g = c.g;
        r.b = c.b;
        r.a = c.a;
        r.u = c.u;
        r.v = c.v;
        return r;
    };

    std::vector<RasterVertex> triangles;
    // Enough while nothing is clipped; a cut triangle can come out as several, and the vector then
    // grows.
    triangles.reserve(order.size());
    for (size_t t = 0; t + 2 < order.size(); t += 3)
    {
        const ClipVertex a = read(order[t]), b = read(order[t + 1]), c = read(order[t + 2]);
        if (pretransformed)
        {
            // Screen positions as given; rhw is 1/w.
            for (const ClipVertex& v : {a, b, c})
            {
                RasterVertex r{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z),
                               static_cast<float>(v.w), v.r, v.g, v.b, v.a, v.u, v.v};
                triangles.push_back(r);
            }
            // These are already divided and placed on the screen, so both the clipping and the
            // viewport mapping are passed over.
            continue;
        }
        const std::vector<ClipVertex> polygon = ClipPolygon({a, b, c});
        // The clipped polygon is convex, so a fan from its first corner covers it: four corners
        // give 0 1 2 and 0 2 3. A triangle clipped away entirely leaves an empty polygon and the
        // loop does not run.
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
        {
            triangles.push_back(toScreen(polygon[0]));
            triangles.push_back(toScreen(polygon[i]));
            triangles.push_back(toScreen(polygon[i + 1]));
        }
    }
    // The back end may be called with a count of 0, when no primitives were asked for or
    // everything was clipped; the pointer may then be null.
    if (m_gl)
        m_gl->Triangles(state, triangles.data(), triangles.size());
    else
        RasterizeTriangles(state, triangles.data(), triangles.size());
    return D3D_OK;
}

} // namespace present
