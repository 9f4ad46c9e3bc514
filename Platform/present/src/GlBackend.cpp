/*
 * Draws into and clears Surface objects with OpenGL on a dedicated thread, whose one context
 * serves the GlDevice objects of the process. A device keeps a texture copy per surface: a draw or
 * clear first sends the store's pixels if their generation has changed, renders into the copy,
 * then marks it as newer than the store, and Pull brings the pixels back. Triangles are set up on
 * the caller's thread; the GL work goes through Renderer::Run, which waits for it. The context is
 * made on the first suitable request from the GUI thread, and until then other threads get no
 * renderer. A surface must be passed to Forget before it is destroyed, since the device's
 * destructor calls the surfaces it still holds.
 */
#include "GlBackend.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_4_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace present
{
namespace
{

// OpenGL draws each triangle's pixel rectangle; the fragment shader keeps
// the pixels the rasterizer's edge functions keep (its fill rule) and
// computes their colour, texture coordinates and depth from the same
// set-up, in double precision as there (TriangleSetup, AttributePlanes), so
// that ties on edges and texel boundaries fall as they fall there. Texels
// are fetched and filtered as the rasterizer filters, then the alpha test
// on the rounded level; stencil, depth and blending are OpenGL's own.
constexpr const char* kVertexShader = R"(#version 430 core
layout(location = 0) in vec2 corner;   // window position of a corner of the rectangle
layout(location = 1) in float triangle; // its set-up's number
uniform vec2 targetSize;
flat out int vTriangle;
void main()
{
    gl_Position = vec4(corner / targetSize * 2.0 - 1.0, 0.0, 1.0);
    vTriangle = int(triangle + 0.5);
}
)";

constexpr const char* kFragmentShader = R"(#version 430 core
flat in int vTriangle;
out vec4 fragColour;
layout(std430, binding = 0) readonly buffer Setups { double setup[]; };
uniform sampler2D picture;
uniform int textured;
uniform int pictureAlpha;
uniform ivec2 pictureSize;
uniform int linearMinify;
uniform int linearMagnify;
uniform ivec2 address;   // D3DTADDRESS_*: 1 wrap, 2 mirror, 3 clamp, 4 border
uniform vec4 border;     // 0..255
uniform int alphaFunc;   // D3DCMP_*, 0: no test
uniform int alphaRef;
uniform int writeDepth;

const int kStride = 60;
const int kPerspective = 1, kFlatColour = 2, kInclusive = 4, kMinifying = 32, kTexelForTexel = 64;

// GLSL leaves % of negative numbers undefined: a floored modulo of its own.
int Modulo(int i, int n) { return i - n * int(floor(float(i) / float(n))); }

int Address(int mode, int i, int size, inout bool outside)
{
    if (mode == 1) return Modulo(i, size);
    if (mode == 2)
    {
        int period = 2 * size;
        int m = Modulo(i, period);
        return m < size ? m : period - 1 - m;
    }
    if (mode == 4 && (i < 0 || i >= size)) outside = true;
    return clamp(i, 0, size - 1);
}

vec4 Fetch(int x, int y) // 0..255
{
    bool outside = false;
    int ax = Address(address.x, x, pictureSize.x, outside);
    int ay = Address(address.y, y, pictureSize.y, outside);
    if (outside) return border;
    vec4 t = texelFetch(picture, ivec2(ax, ay), 0) * 255.0;
    if (pictureAlpha == 0) t.a = 255.0;
    return t;
}

vec4 Sample(float u, float v, bool linear)
{
    float x = u * float(pictureSize.x);
    float y = v * float(pictureSize.y);
    if (!linear)
        return Fetch(int(floor(x)), int(floor(y)));
    float fx0 = x - 0.5, fy0 = y - 0.5;
    float x0f = floor(fx0), y0f = floor(fy0);
    float fx = fx0 - x0f, fy = fy0 - y0f;
    int x0 = int(x0f), y0 = int(y0f);
    vec4 c00 = Fetch(x0, y0), c10 = Fetch(x0 + 1, y0), c01 = Fetch(x0, y0 + 1), c11 = Fetch(x0 + 1, y0 + 1);
    float w00 = (1.0 - fx) * (1.0 - fy), w10 = fx * (1.0 - fy), w01 = (1.0 - fx) * fy, w11 = fx * fy;
    return c00 * w00 + c10 * w10 + c01 * w01 + c11 * w11;
}

bool Compare(int func, int a, int b)
{
    if (func == 1) return false;
    if (func == 2) return a < b;
    if (func == 3) return a == b;
    if (func == 4) return a <= b;
    if (func == 5) return a > b;
    if (func == 6) return a != b;
    if (func == 7) return a >= b;
    return true;
}

void main()
{
    int s = vTriangle * kStride;
    int flags = int(setup[s + 52]);
    double x = double(int(gl_FragCoord.x));
    double y = double(int(gl_FragCoord.y));
    double w[3];
    for (int i = 0; i < 3; ++i)
    {
        w[i] = setup[s + 3 * i] * x + setup[s + 3 * i + 1] * y + setup[s + 3 * i + 2];
        if (w[i] < 0.0 || (w[i] == 0.0 && (flags & (kInclusive << i)) == 0))
            discard;
    }
    double inv = setup[s + 9];
    vec4 flatColour = vec4(float(setup[s + 53]), float(setup[s + 54]), float(setup[s + 55]), float(setup[s + 56]));
    vec4 c;
    float u, v, depth;
    if ((flags & kPerspective) == 0)
    {
        float value[6];
        for (int k = 0; k < 6; ++k)
            value[k] = float(setup[s + 34 + k] * x + setup[s + 40 + k] * y + setup[s + 46 + k]);
        double cr = setup[s + 34] * x + setup[s + 40] * y + setup[s + 46];
        double cg = setup[s + 35] * x + setup[s + 41] * y + setup[s + 47];
        double cb = setup[s + 36] * x + setup[s + 42] * y + setup[s + 48];
        double ca = setup[s + 37] * x + setup[s + 43] * y + setup[s + 49];
        c = (flags & kFlatColour) != 0 ? flatColour : vec4(float(cr * 255.0), float(cg * 255.0), float(cb * 255.0), float(ca * 255.0));
        u = value[4];
        v = value[5];
        depth = float(w[0] * inv * setup[s + 13] + w[1] * inv * setup[s + 14] + w[2] * inv * setup[s + 15]);
    }
    else
    {
        double b0 = w[0] * inv, b1 = w[1] * inv, b2 = w[2] * inv;
        double scale = 1.0 / (b0 * setup[s + 10] + b1 * setup[s + 11] + b2 * setup[s + 12]);
        float value[6];
        for (int k = 0; k < 6; ++k)
            value[k] = float((b0 * setup[s + 16 + k] + b1 * setup[s + 22 + k] + b2 * setup[s + 28 + k]) * scale);
        c = (flags & kFlatColour) != 0 ? flatColour : vec4(value[0] * 255.0, value[1] * 255.0, value[2] * 255.0, value[3] * 255.0);
        u = value[4];
        v = value[5];
        depth = float(b0 * setup[s + 13] + b1 * setup[s + 14] + b2 * setup[s + 15]);
    }
    if (textured != 0)
    {
        vec4 t;
        if ((flags & kTexelForTexel) != 0)
            t = Fetch(int(x) + int(setup[s + 57]), int(y) + int(setup[s + 58]));
        else
            t = Sample(u, v, ((flags & kMinifying) != 0 ? linearMinify : linearMagnify) != 0);
        c = t * c * (1.0 / 255.0);
    }
    if (alphaFunc != 0)
    {
        int level = clamp(int(c.a + 0.5), 0, 255);
        if (!Compare(alphaFunc, level, alphaRef)) discard;
    }
    fragColour = c * (1.0 / 255.0);
    if (writeDepth != 0) gl_FragDepth = depth;
}
)";

// Layout, shared by index with the shader: 0-8 edge functions, 9 inverse area, 10-12 rhw, 13-15 z,
// 16-33 six attributes for each of three vertices, 34-51 attribute planes, 52 flags, 53-56 flat
// colour, 57-58 texel offset; 59 stays zero. Triangles writes it, so a change here needs the same
// change there and in the shader.
constexpr int kSetupStride = 60;   // doubles a triangle's set-up takes (the shader's kStride)
constexpr int kFloatsPerVertex = 3; // corner x, y; set-up number
// The values must equal the shader's. kFlagInclusive is shifted left by the edge number, so it
// takes up 4, 8 and 16, and the next free flag is 32.
constexpr int kFlagPerspective = 1, kFlagFlatColour = 2, kFlagInclusive = 4, kFlagMinifying = 32,
              kFlagTexelForTexel = 64;
// The largest 24-bit value, 2^24 - 1, so that depth 1.0 maps to all ones. Ensure multiplies by it
// and Pull divides by it.
constexpr double kDepthScale = 16777215.0; // D24

// The process's context and the thread that owns it.
class Renderer
{
public:
    static Renderer* Get(bool mayMake);

    // Runs `job` on the render thread with the context current and waits.
    void Run(const std::function<void()>& job)
    {
        // A job that calls Run again is already on the render thread; queueing there would wait
        // for a loop that is itself waiting for this job.
        if (std::this_thread::get_id() == m_thread.get_id())
        {
            job();
            return;
        }
        // Lives on the caller's stack. The queued lambda refers to it and to `job`, which holds
        // because Run does not return before `done` is set.
        struct Waiter
        {
            bool done = false;
        } waiter;
        // Held from the m_stopping test to the push, so Loop cannot see an empty queue and end in
        // between.
        std::unique_lock lock(m_mutex);
        if (m_stopping)
            return; // the application has gone, and the context with it
        // The lambda takes m_mutex itself to set `done`, so Loop has to call it with the mutex
        // released. Several callers may wait on m_done at once; notify_all wakes them and each
        // checks its own waiter.
        m_jobs.push_back([&] {
            job();
            std::lock_guard doneLock(m_mutex);
            waiter.done = true;
            m_done.notify_all();
        });
        m_wake.notify_one();
        m_done.wait(lock, [&] { return waiter.done; });
    }

    // Filled in by MakeContext before Get can hand the renderer out, and used afterwards from jobs
    // on the render thread, where the context is current.
    QOpenGLFunctions_4_3_Core* gl = nullptr;
    GLuint program = 0, vao = 0, vbo = 0, fbo = 0;
    GLuint ssbo = 0;
    // Locations are looked up once after linking. One that stays -1, as for a uniform the linker
    // removed, makes its glUniform call a silent no-op.
    GLint uTextured = -1, uPictureAlpha = -1, uPictureSize = -1, uLinearMinify = -1, uLinearMagnify = -1,
          uAddress = -1, uBorder = -1, uAlphaFunc = -1, uAlphaRef = -1, uPicture = -1, uTargetSize = -1,
          uWriteDepth = -1;

private:
    Renderer() = default;

    // Runs on the GUI thread, where Qt wants an offscreen surface to be created, while the context
    // is made on the new thread that will use it. Returns once that thread has reported success or
    // failure.
    bool Start()
    {
        QSurfaceFormat format;
        format.setVersion(4, 3); // double precision and storage buffers
        format.setProfile(QSurfaceFormat::CoreProfile);
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->setFormat(format);
        m_surface->create();
        
        // Nothing has been started yet, so there is no thread to join on this path.
        if (!m_surface->isValid())
            return false;
        bool made = false;
        bool answered = false;
        std::mutex m;
        std::condition_variable cv;
        // `format` is captured by value, while the locals used for the answer are captured by
        // reference and may be gone once the lock below is released. The thread therefore decides
        // on Loop from its own `ok`, not from `made`.
        m_thread = std::thread([&, format] {
            const bool ok = MakeContext(format);
            {
                // Notified under the lock: the waiter's locals live until it returns.
                std::lock_guard lock(m);
                made = ok;
                answered = true;
                cv.notify_all();
            }
            if (ok)
                Loop();
        });
        std::unique_lock lock(m);
        // The predicate covers an answer that comes before this wait begins as well as spurious
        // wake-ups.
        cv.wait(lock, [&] { return answered; });
        lock.unlock();
        if (!made)
        {
            // A failed MakeContext skips Loop, so the thread ends by itself and the join is short.
            // It has to come before the surface is released and before Probe deletes the object,
            // as destroying a joinable std::thread terminates the process.
            m_thread.join();
            m_surface.reset();
            return false;
        }
        // Ends the thread and lets the context go before the application does.
        qAddPostRoutine([] {
            // qAddPostRoutine takes a plain function pointer, so the lambda cannot capture `this`
            // and finds the renderer through Instance(), which Probe sets after Start has
            // succeeded.
            if (Renderer* r = Instance())
                r->Stop();
        });
        return true;
    }

    // Loop finishes the jobs already queued, so their callers are released, then drops the context
    // on its own thread. The surface goes last, since the context may be current on it until the
    // join returns.
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            // Set under the mutex so that Loop cannot miss it between testing its predicate and
            // going to sleep.
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        m_surface.reset();
    }

    // Runs on the render thread: a QOpenGLContext belongs to the thread that creates it and can be
    // made current only there. Sets up the program, the buffers and the GL state that no later
    // call changes; what varies from draw to draw is set in Triangles and Clear.
    bool MakeContext(const QSurfaceFormat& format)
    {
        m_context = std::make_unique<QOpenGLContext>();
        m_context->setFormat(format);
        if (!m_context->create() || !m_context->makeCurrent(m_surface.get()))
        {
            
            m_context.reset();
            return false;
        }
        const QSurfaceFormat made = m_context->format();
        // create() may succeed with a lower version than was asked for. As major * 10 + minor, 4.2
        // gives 42 and is refused, while 4.3 and 4.6 give 43 and 46 and pass.
        if (made.majorVersion() * 10 + made.minorVersion() < 43)
            return Drop();
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_4_3_Core>(m_context.get());
        if (!gl || !gl->initializeOpenGLFunctions())
            return Drop();
        program = Link();
        if (!program)
            return Drop();
        uTextured = gl->glGetUniformLocation(program, "textured");
        uPictureAlpha = gl->glGetUniformLocation(program, "pictureAlpha");
        uPictureSize = gl->glGetUniformLocation(program, "pictureSize");
        uLinearMinify = gl->glGetUniformLocation(program, "linearMinify");
        uLinearMagnify = gl->glGetUniformLocation(program, "linearMagnify");
        uTargetSize = gl->glGetUniformLocation(program, "targetSize");
        uWriteDepth = gl->glGetUniformLocation(program, "writeDepth");
        uAddress = gl->glGetUniformLocation(program, "address");
        uBorder = gl->glGetUniformLocation(program, "border");
        uAlphaFunc = gl->glGetUniformLocation(program, "alphaFunc");
        uAlphaRef = gl->glGetUniformLocation(program, "alphaRef");
        uPicture = gl->glGetUniformLocation(program, "picture");
        gl->glGenVertexArrays(1, &vao);
        gl->glGenBuffers(1, &vbo);
        gl->glGenFramebuffers(1, &fbo);
        gl->glGenBuffers(1, &ssbo);
        // Binding point 0 is the shader's Setups block. The indexed binding refers to the buffer
        // object, so it survives the glBufferData calls that give the buffer new storage for each
        // batch.
        gl->glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, ssbo);
        gl->glBindVertexArray(vao);
        gl->glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // 12 bytes a vertex: the corner's x and y at offset 0, the set-up's number at offset 8.
        const GLsizei stride = kFloatsPerVertex * sizeof(float);
        gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        gl->glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        for (GLuint i = 0; i < 2; ++i)
            gl->glEnableVertexAttribArray(i);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glUseProgram(program);
        // Sampler uniforms take a texture unit, not a texture name. The program has to be in use
        // already, as glUniform acts on the current one.
        gl->glUniform1i(uPicture, 0);
        // Pixels are 32-bit words here, so rows have no padding at alignment 4 and match the
        // store's tightly packed vectors.
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Stays on for good: it cuts drawing to the Direct3D viewport and limits glClear to one
        // rectangle at a time.
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glDisable(GL_CULL_FACE); // culled before, by the rasterizer's rule
        gl->glDisable(GL_DITHER);
        return true;
    }

    // Undoes a context that was made current but turned out unusable. `gl` is cleared too, because
    // the function table belongs to the context. The result is false so that MakeContext can
    // return it directly.
    bool Drop()
    {
        m_context->doneCurrent();
        m_context.reset();
        gl = nullptr;
        return false;
    }

    // Returns 0 on failure, a name OpenGL does not give to a shader, after writing the driver's
    // log to Qt's warnings.
    GLuint Compile(GLenum kind, const char* source)
    {
        const GLuint shader = gl->glCreateShader(kind);
        gl->glShaderSource(shader, 1, &source, nullptr);
        gl->glCompileShader(shader);
        GLint ok = 0;
        gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            char log[1024] = {};
            gl->glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            qWarning("present: OpenGL shader: %s", log);
            gl->glDeleteShader(shader);
            return 0;
        }
        return shader;
    }

    GLuint Link()
    {
        const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader);
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs)
            return 0;
        const GLuint p = gl->glCreateProgram();
        gl->glAttachShader(p, vs);
        gl->glAttachShader(p, fs);
        gl->glLinkProgram(p);
        // Attached shaders are only marked for deletion here; they go away with the program.
        gl->glDeleteShader(vs);
        gl->glDeleteShader(fs);
        GLint ok = 0;
        gl->glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            gl->glDeleteProgram(p);
            return 0;
        }
        return p;
    }

    // The render thread's loop. Jobs run one at a time in the order they were queued, which is
    // what lets devices share one framebuffer, program and set of buffers.
    void Loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            // Stopping alone does not end the loop: the queue is emptied first, or callers already
            // waiting in Run would wait for ever.
            if (m_jobs.empty() && m_stopping)
                break;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Released while the job runs, so that other threads can queue work and the job's
            // wrapper can lock the mutex to report that it is done.
            lock.unlock();
            job();
            lock.lock();
        }
        lock.unlock();
        // The context is let go on the thread that made it, before Stop destroys the surface.
        m_context->doneCurrent();
        m_context.reset();
    }

    // Returns a reference so that Probe can assign through it.
    static Renderer*& Instance()
    {
        static Renderer* instance = nullptr;
        return instance;
    }

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::thread m_thread;
    // Guards m_jobs, m_stopping and the `done` flag of each waiter in Run. m_wake tells Loop of a
    // job or of stopping; m_done tells callers that a job has finished.
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;

public:
    // After success the object is not deleted, even by Stop, so the pointers held by devices stay
    // valid. A Run after Stop returns without doing its job.
    static Renderer* Probe()
    {
        auto* r = new Renderer();
        if (!r->Start())
        {
            delete r;
            return nullptr;
        }
        Instance() = r;
        return r;
    }
    static Renderer* Current() { return Instance(); }
};

// NotYet and No both give a null renderer, but No is final: a failed attempt is not repeated for
// the rest of the process.
enum class Probed
{
    NotYet,
    Yes,
    No,
};
std::mutex g_probeLock;
Probed g_probed = Probed::NotYet;

// False as well while no application object exists, so an early call leaves the probe undone
// instead of failing it.
bool OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A call from another thread, or with mayMake false, leaves NotYet as it is, so a later GUI-thread
// call can still probe. The lock is held throughout the probe: concurrent callers wait for its
// outcome, and a second context cannot be started.
Renderer* Renderer::Get(bool mayMake)
{
    std::lock_guard lock(g_probeLock);
    
    if (g_probed == Probed::NotYet && mayMake && OnGuiThread())
        g_probed = Probe() ? Probed::Yes : Probed::No;
    return g_probed == Probed::Yes ? Current() : nullptr;
}

// D3DBLEND_* to GL factors (D3DBLEND_ZERO = 1 ... D3DBLEND_INVBLENDFACTOR = 15).
GLenum BlendFactor(DWORD blend)
{
    // Values without a case, 0 among them, fall to GL_ONE.
    switch (blend)
    {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    // Subtract is source minus destination in both APIs, and the reverse form destination minus
    // source, so the operands need no swapping.
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// D3DCMP_NEVER (1) ... D3DCMP_ALWAYS (8) run in GL's order from GL_NEVER.
GLenum CompareFunction(DWORD func)
{
    // For example D3DCMP_LESSEQUAL (4) gives GL_NEVER + 3, which is GL_LEQUAL. Anything outside
    // 1..8, such as an unset 0, passes everything.
    return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? GL_NEVER + (func - D3DCMP_NEVER) : GL_ALWAYS;
}

GLenum StencilOp(DWORD op)
{
    // The names cross over: Direct3D's plain INCR and DECR wrap round, whereas OpenGL's GL_INCR
    // and GL_DECR saturate.
    switch (op)
    {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Takes 0xAARRGGBB apart into red, green, blue, alpha from 0 to 1: 0x80FF0000 gives 1, 0, 0 and
// 128/255, about 0.502.
void Unpack(D3DCOLOR c, float out[4])
{
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

} // namespace

// One device's textures by surface. The map is touched only inside jobs on the render thread,
// which is why it has no lock of its own. Its keys are not owned.
struct GlDevice::Copies
{
    struct Copy
    {
        GLuint texture = 0;
        // All ones stands for "not sent yet": it makes Ensure's comparison fail, so a new copy
        // gets its pixels on first use.
        std::uint64_t generation = ~std::uint64_t{0};
        bool depthStencil = false;
    };
    Renderer* renderer = nullptr;
    std::unordered_map<Surface*, Copy> copies;
};

bool OpenGlAvailable() { return Renderer::Get(/*mayMake=*/true) != nullptr; }

// Returns null where there is no renderer. The pointer is set here, not in the constructor, and
// the other methods use it unchecked, so a device has to come from here.
std::unique_ptr<GlDevice> GlDevice::Make()
{
    Renderer* renderer = Renderer::Get(/*mayMake=*/true);
    if (!renderer)
        return nullptr;
    std::unique_ptr<GlDevice> device(new GlDevice());
    device->m_copies->renderer = renderer;
    return device;
}

GlDevice::GlDevice() : m_copies(std::make_unique<Copies>()) {}

GlDevice::~GlDevice()
{
    Copies& c = *m_copies;
    // Textures can be deleted only with their context current, hence on the render thread. Each
    // surface is also told that this device no longer mirrors it.
    c.renderer->Run([&] {
        for (auto& [surface, copy] : c.copies)
        {
            c.renderer->gl->glDeleteTextures(1, &copy.texture);
            surface->Mirrored(nullptr, false);
        }
        c.copies.clear();
    });
}

namespace
{

// The copy of `surface`, sent again when its store changed since. Runs on
// the render thread.
GLuint Ensure(GlDevice* owner, GlDevice::Copies& c, Surface* surface)
{
    QOpenGLFunctions_4_3_Core* gl = c.renderer->gl;
    // A surface seen for the first time gets a fresh entry here, recognised below by its texture
    // name 0.
    auto& copy = c.copies[surface];
    const bool depthStencil = surface->Format() == D3DFMT_D24S8;
    if (!copy.texture)
    {
        gl->glGenTextures(1, &copy.texture);
        gl->glBindTexture(GL_TEXTURE_2D, copy.texture);
        // Only level 0 is ever supplied. With OpenGL's default minifying filter, which expects
        // mipmaps, the texture would be incomplete and fetches from it undefined; the shader does
        // its own filtering with texelFetch.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        copy.depthStencil = depthStencil;
        surface->Mirrored(owner, false);
    }
    // Equal generations mean the copy is up to date, possibly by drawing. This path returns
    // without binding the texture, so callers have to bind it themselves.
    if (copy.generation == surface->Generation())
        return copy.texture;
    const PixelStore& store = surface->RawStore();
    gl->glBindTexture(GL_TEXTURE_2D, copy.texture);
    if (depthStencil)
    {
        std::vector<std::uint32_t> packed(store.depth.size());
        for (size_t i = 0; i < packed.size(); ++i)
        {
            const double z = std::clamp(static_cast<double>(store.depth[i]), 0.0, 1.0);
            // Depth in the upper 24 bits, stencil in the lower 8, as GL_UNSIGNED_INT_24_8 wants.
            // Depth 0.5 gives 8388607.5, rounded to 8388608, and with stencil 5 the word is
            // 0x80000005. The clamp above keeps a depth outside 0..1 from spilling out of its 24
            // bits.
            packed[i] = (static_cast<std::uint32_t>(std::lround(z * kDepthScale)) << 8) | store.stencil[i];
        }
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, store.width, store.height, 0, GL_DEPTH_STENCIL,
                         GL_UNSIGNED_INT_24_8, packed.data());
    }
    else if (store.HasAlpha())
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, store.width, store.height, 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, store.colour.data());
    else
    {
        // Without alpha the fourth byte is 255 wherever it is read (a target's
        // destination alpha); the shader treats a picture's as 255 too.
        std::vector<std::uint32_t> opaque(store.colour);
        // Works on a copy, so the store keeps its own fourth byte.
        for (std::uint32_t& p : opaque)
            p |= 0xFF000000u;
        // GL_BGRA with the reversed 8_8_8_8 type reads each word as 0xAARRGGBB, whatever the
        // machine's byte order, so the store's words go over unconverted.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, store.width, store.height, 0, GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, opaque.data());
    }
    copy.generation = surface->Generation();
    return copy.texture;
}

// Draws into `target` (and `depthStencil`) from now on.
void Attach(GlDevice* owner, GlDevice::Copies& c, Surface* target, Surface* depthStencil)
{
    QOpenGLFunctions_4_3_Core* gl = c.renderer->gl;
    gl->glBindFramebuffer(GL_FRAMEBUFFER, c.renderer->fbo);
    // Ensure sends a changed store first, so new drawing lands on top of the surface's present
    // pixels.
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Ensure(owner, c, target), 0);
    // Without a depth surface, texture 0 detaches the one left from an earlier draw, which could
    // belong to another device, as the framebuffer is shared.
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                               depthStencil ? Ensure(owner, c, depthStencil) : 0, 0);
    // The draw buffer is part of the shared framebuffer's state, and Pull sets it to GL_NONE for
    // depth surfaces.
    gl->glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // Covers the whole target, because the vertex shader divides window positions by the target's
    // full size. The Direct3D viewport is applied through the scissor instead.
    gl->glViewport(0, 0, target->Width(), target->Height());
}

// The copy now holds what the store lacks.
void Drawn(GlDevice* owner, GlDevice::Copies& c, Surface* surface)
{
    // Touch comes first and the generation after it is recorded, so the copy counts as current.
    // Otherwise the next Ensure would send the store's old pixels over what was just drawn.
    surface->Touch();
    c.copies[surface].generation = surface->Generation();
    surface->Mirrored(owner, true);
}

// Right and bottom are exclusive: left 10 and right 30 give a width of 20.
void Scissor(QOpenGLFunctions_4_3_Core* gl, const RECT& r)
{
    // The framebuffer keeps rows from the top: GL's window row y is the
    // surface's row y.
    gl->glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// Takes a plain triangle list. Set-up runs on the caller's thread and fills one record and six
// corners per surviving triangle; a single job then sets the GL state and draws the batch in one
// call, which keeps the triangles' order for blending.
void GlDevice::Triangles(const DrawState& state, const RasterVertex* vertices, size_t count)
{
    if (!state.target || count < 3)
        return;
    Copies& c = *m_copies;
    // OpenGL leaves sampling from the texture being drawn into undefined, so a target used as its
    // own texture is drawn untextured.
    Surface* texture = state.texture != state.target ? state.texture : nullptr;
    // Each triangle set up as the rasterizer sets it up, and its pixel
    // rectangle as two triangles of OpenGL's.
    std::vector<double> setups;
    std::vector<float> corners;
    // One or two vertices left over at the end are ignored: a count of 7 draws two triangles.
    for (size_t i = 0; i + 2 < count; i += 3)
    {
        TriangleSetup t;
        // A rejected triangle leaves neither a record nor corners.
        if (!SetUpTriangle(vertices[i], vertices[i + 1], vertices[i + 2], state.renderStates[D3DRS_CULLMODE],
                           state.viewport, texture, t))
            continue;
        const AttributePlanes planes =
            PlanesOf(t, texture ? texture->Width() : 0, texture ? texture->Height() : 0);
        // Counts the records made so far, not the triangles seen, since rejected ones take no
        // place. With two records, 120 / 60 gives 2. The shader adds 0.5 before truncating, so
        // interpolation-free floats come back as the same integer.
        const float number = static_cast<float>(setups.size() / kSetupStride);
        const size_t at = setups.size();
        setups.resize(at + kSetupStride, 0.0);
        // Taken after the resize, which may move the vector's storage.
        double* d = setups.data() + at;
        for (int e = 0; e < 3; ++e)
        {
            d[3 * e] = t.a[e];
            d[3 * e + 1] = t.b[e];
            d[3 * e + 2] = t.c[e];
        }
        // The shader multiplies the three edge values by this to get the vertex weights b0, b1 and
        // b2.
        d[9] = 1.0 / t.area;
        for (int v = 0; v < 3; ++v)
        {
            d[10 + v] = t.rhw[v];
            d[13 + v] = t.z[v];
            // Attributes 0-3 are the colour, scaled by 255 in the shader, and 4 and 5 are u and v.
            // The perspective path weights them by vertex and divides by the interpolated rhw.
            for (int k = 0; k < 6; ++k)
                d[16 + 6 * v + k] = t.attr[v][k];
        }
        for (int k = 0; k < 6; ++k)
        {
            // For triangles without perspective, attribute k at pixel x, y is pa * x + pb * y +
            // pc.
            d[34 + k] = planes.pa[k];
            d[40 + k] = planes.pb[k];
            d[46 + k] = planes.pc[k];
        }
        int flags = (t.perspective ? kFlagPerspective : 0) | (t.flatColour ? kFlagFlatColour : 0) |
                    (t.minifying ? kFlagMinifying : 0) | (planes.texelForTexel ? kFlagTexelForTexel : 0);
        for (int e = 0; e < 3; ++e)
            if (t.inclusive[e])
                flags |= kFlagInclusive << e;
        // Small integers are exact in a double, so the shader gets the bits back with a plain
        // int().
        d[52] = flags;
        for (int k = 0; k < 4; ++k)
            d[53 + k] = t.colour[k];
        d[57] = planes.offsetX;
        d[58] = planes.offsetY;
        const float l = static_cast<float>(t.left), r = static_cast<float>(t.right);
        const float top = static_cast<float>(t.top), bottom = static_cast<float>(t.bottom);
        // Both halves share the diagonal from left top to right bottom. OpenGL gives a pixel on a
        // shared edge to just one of them, so it is not blended twice.
        const float box[6][3] = {{l, top, number}, {r, top, number},    {r, bottom, number},
                                 {r, bottom, number}, {l, bottom, number}, {l, top, number}};
        for (const auto& corner : box)
            corners.insert(corners.end(), std::begin(corner), std::end(corner));
    }
    if (setups.empty())
        return;
    const GLsizei vertexCount = static_cast<GLsizei>(corners.size() / kFloatsPerVertex);

    // Capturing by reference is sound because Run waits. The context's state may come from another
    // device or from Clear, so the job sets what it relies on.
    c.renderer->Run([&] {
        QOpenGLFunctions_4_3_Core* gl = c.renderer->gl;
        const DWORD* rs = state.renderStates;
        Attach(this, c, state.target, state.depthStencil);
        const D3DVIEWPORT9& vp = state.viewport;
        Scissor(gl, RECT{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                         static_cast<LONG>(vp.Y + vp.Height)});
        // Depth and stencil states count only with a depth-stencil surface attached.
        const bool stencil = rs[D3DRS_STENCILENABLE] != 0 && state.depthStencil;
        const bool depth = rs[D3DRS_ZENABLE] != 0 && state.depthStencil;
        if (depth)
        {
            gl->glEnable(GL_DEPTH_TEST);
            gl->glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
            // Needed only here: with the depth test off, OpenGL writes no depth whatever the mask
            // says.
            gl->glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        }
        else
            gl->glDisable(GL_DEPTH_TEST);
        if (stencil)
        {
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilFunc(CompareFunction(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                              rs[D3DRS_STENCILMASK] & 0xFF);
            gl->glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                            StencilOp(rs[D3DRS_STENCILPASS]));
            gl->glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);
        }
        else
            gl->glDisable(GL_STENCIL_TEST);
        if (rs[D3DRS_ALPHABLENDENABLE])
        {
            gl->glEnable(GL_BLEND);
            gl->glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
            gl->glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
            float constant[4];
            Unpack(rs[D3DRS_BLENDFACTOR], constant);
            gl->glBlendColor(constant[0], constant[1], constant[2], constant[3]);
        }
        else
            gl->glDisable(GL_BLEND);
        // Bits 1, 2, 4 and 8 enable red, green, blue and alpha.
        const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
        // A target without alpha keeps 255 there.
        gl->glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                        (mask & 8) && state.target->Format() == D3DFMT_A8R8G8B8 ? GL_TRUE : GL_FALSE);

        gl->glUseProgram(c.renderer->program);
        // Direct3D's compare functions start at 1, which leaves 0 free to tell the shader there is
        // no test.
        gl->glUniform1i(c.renderer->uAlphaFunc,
                        rs[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(rs[D3DRS_ALPHAFUNC]) : 0);
        gl->glUniform1i(c.renderer->uAlphaRef, static_cast<GLint>(rs[D3DRS_ALPHAREF] & 0xFF));
        gl->glUniform1i(c.renderer->uTextured, texture ? 1 : 0);
        if (texture)
        {
            gl->glActiveTexture(GL_TEXTURE0);
            // The outer bind is needed: Ensure may return without binding, and Attach may have
            // left the target or the depth surface bound to this unit.
            gl->glBindTexture(GL_TEXTURE_2D, Ensure(this, c, texture));
            gl->glUniform1i(c.renderer->uPictureAlpha, texture->Format() == D3DFMT_A8R8G8B8 ? 1 : 0);
            gl->glUniform2i(c.renderer->uPictureSize, texture->Width(), texture->Height());
            gl->glUniform2i(c.renderer->uAddress, static_cast<GLint>(state.samplerStates[D3DSAMP_ADDRESSU]),
                            static_cast<GLint>(state.samplerStates[D3DSAMP_ADDRESSV]));
            float border[4];
            Unpack(state.samplerStates[D3DSAMP_BORDERCOLOR], border);
            // Scaled back to 0..255, the range in which the shader's Fetch returns texels, so
            // border and picture texels can be filtered together.
            gl->glUniform4f(c.renderer->uBorder, border[0] * 255.0f, border[1] * 255.0f, border[2] * 255.0f,
                            border[3] * 255.0f);
        }
        // Anything other than linear, such as anisotropic filtering, is sampled as nearest.
        gl->glUniform1i(c.renderer->uLinearMinify, state.samplerStates[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR);
        gl->glUniform1i(c.renderer->uLinearMagnify, state.samplerStates[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR);
        gl->glUniform2f(c.renderer->uTargetSize, static_cast<float>(state.target->Width()),
                        static_cast<float>(state.target->Height()));
        // Follows the depth test, not the write enable: the test itself needs the shader's depth,
        // since the rectangles are drawn at a constant one.
        gl->glUniform1i(c.renderer->uWriteDepth, depth ? 1 : 0);
        gl->glBindBuffer(GL_SHADER_STORAGE_BUFFER, c.renderer->ssbo);
        gl->glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(setups.size() * sizeof(double)),
                         setups.data(), GL_STREAM_DRAW);
        gl->glBindVertexArray(c.renderer->vao);
        gl->glBindBuffer(GL_ARRAY_BUFFER, c.renderer->vbo);
        gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                         GL_STREAM_DRAW);
        gl->glDrawArrays(GL_TRIANGLES, 0, vertexCount);
        Drawn(this, c, state.target);
        // Marked only if its contents can have changed. After a pure depth test the store is still
        // current and needs no Pull.
        if (stencil || (depth && rs[D3DRS_ZWRITEENABLE]))
            Drawn(this, c, state.depthStencil);
    });
}

// Clears the given rectangles, cut to the viewport, or the whole viewport if there are none. The
// buffers named in `flags` are cleared together.
void GlDevice::Clear(const DrawState& state, DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z,
                     DWORD stencil)
{
    if (!state.target)
        return;
    Copies& c = *m_copies;
    const D3DVIEWPORT9& vp = state.viewport;
    const RECT whole{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                     static_cast<LONG>(vp.Y + vp.Height)};
    const RECT* list = rects && count ? rects : &whole;
    const DWORD n = rects && count ? count : 1;
    GLbitfield bits = 0;
    if (flags & D3DCLEAR_TARGET)
        bits |= GL_COLOR_BUFFER_BIT;
    if (state.depthStencil && (flags & D3DCLEAR_ZBUFFER))
        bits |= GL_DEPTH_BUFFER_BIT;
    if (state.depthStencil && (flags & D3DCLEAR_STENCIL))
        bits |= GL_STENCIL_BUFFER_BIT;
    // Depth and stencil flags are dropped above when no such surface is set, so a request for
    // those alone ends here without waking the render thread.
    if (!bits)
        return;
    c.renderer->Run([&] {
        QOpenGLFunctions_4_3_Core* gl = c.renderer->gl;
        Attach(this, c, state.target, state.depthStencil);
        float rgba[4];
        // A target without alpha is cleared to opaque, keeping its fourth byte at 255 as Ensure
        // and the colour mask in Triangles do.
        Unpack(state.target->Format() == D3DFMT_A8R8G8B8 ? colour : (colour | 0xFF000000u), rgba);
        gl->glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        gl->glClearDepth(z);
        gl->glClearStencil(static_cast<GLint>(stencil & 0xFF));
        // glClear obeys the write masks, which the last draw may have narrowed. They need no
        // restoring, as Triangles sets the masks it depends on.
        gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl->glDepthMask(GL_TRUE);
        gl->glStencilMask(0xFF);
        for (DWORD i = 0; i < n; ++i)
        {
            RECT r = list[i];
            // Cutting -5..50 to a viewport spanning 0..40 leaves 0..40.
            r.left = std::max(r.left, whole.left);
            r.top = std::max(r.top, whole.top);
            r.right = std::min(r.right, whole.right);
            r.bottom = std::min(r.bottom, whole.bottom);
            // glScissor refuses a negative size and keeps the previous rectangle, so without this
            // skip glClear would hit the wrong area.
            if (r.left >= r.right || r.top >= r.bottom)
                continue;
            Scissor(gl, r);
            gl->glClear(bits);
        }
        if (bits & GL_COLOR_BUFFER_BIT)
            Drawn(this, c, state.target);
        if (bits & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
            Drawn(this, c, state.depthStencil);
    });
}

// Copies the texture's pixels back into the surface's store. The generation is not advanced here,
// as both sides now hold the same pixels and nothing has to be sent again.
void GlDevice::Pull(Surface* surface)
{
    Copies& c = *m_copies;
    c.renderer->Run([&] {
        auto it = c.copies.find(surface);
        // This device has no copy, so it has nothing to add to the store.
        if (it == c.copies.end())
            return;
        QOpenGLFunctions_4_3_Core* gl = c.renderer->gl;
        PixelStore& store = surface->RawStore();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, c.renderer->fbo);
        if (it->second.depthStencil)
        {
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                       it->second.texture, 0);
            // No colour texture is attached in this branch, so neither buffer may name one. Attach
            // sets the draw buffer again, and the colour branch below sets the read buffer.
            gl->glDrawBuffer(GL_NONE);
            gl->glReadBuffer(GL_NONE);
            std::vector<std::uint32_t> packed(store.depth.size());
            gl->glReadPixels(0, 0, store.width, store.height, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, packed.data());
            for (size_t i = 0; i < packed.size(); ++i)
            {
                // Undoes Ensure's packing: 0x80000005 gives depth 8388608 / 16777215, just over
                // 0.5, and stencil 5.
                store.depth[i] = static_cast<float>((packed[i] >> 8) / kDepthScale);
                store.stencil[i] = static_cast<std::uint8_t>(packed[i] & 0xFF);
            }
        }
        else
        {
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, it->second.texture, 0);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
            // The same format and type as in the upload, and rows run from the top on both sides,
            // so the pixels land in the store without conversion or flipping.
            gl->glReadPixels(0, 0, store.width, store.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                             store.colour.data());
        }
    });
}

// Drops the copy without reading it back; pixels still wanted have to be pulled first. The surface
// serves only as a map key and is not called, and a surface without a copy is ignored.
void GlDevice::Forget(Surface* surface)
{
    Copies& c = *m_copies;
    c.renderer->Run([&] {
        auto it = c.copies.find(surface);
        if (it == c.copies.end())
            return;
        c.renderer->gl->glDeleteTextures(1, &it->second.texture);
        c.copies.erase(it);
    });
}

} // namespace present
