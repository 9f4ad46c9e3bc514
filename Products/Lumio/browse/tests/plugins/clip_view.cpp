// A decoder plug-in the plug-in view's tests (browse, viewer) load as
// "ID_Clip.lpx" (the media decoder's name): two formats of tiny files, ".tclip" ("LCLP") with a view
// of its own (IDP_FORMAT_HAS_VIEW) and ".tstill" ("LSTL") without, both a
// 64 x 48 grey picture. Written as a plug-in author writes one for this
// program: the view's window is made through the program's window layer, a
// child of the host window IDP_CreateView gives, and paints itself green;
// a left click it takes in IDP_PreTranslateMessage turns it blue.
//
// What the tests read and choose (ClipView... entry points): the messages
// the view windows received, in order ("1229:1 1029 1025 ..."; the keys and
// buttons offered to IDP_PreTranslateMessage as "pre:256", those that then
// reached the window as "proc:256"), the windows alive, the answer to 1029,
// IDP_CreateView failing (with or without a window made first) and the one
// message IDP_PreTranslateMessage takes (WM_LBUTTONDOWN unless told).
#include "Common/plugins/PlugInInterface.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <cstdlib>
#include <cstring>
#include <string>

LPX_FILE_VERSION(1, 0, 0, 1)

namespace
{
constexpr uint32_t kClipFormat = 0x504C43;  // "CLP"
constexpr uint32_t kStillFormat = 0x4C5453; // "STL"
const IDP_FormatInfoS formats[] = {
    {IDP_FORMAT_HAS_VIEW, kClipFormat, "Test clip", "CLP", "tclip\0\0", "", 0, 0, nullptr},
    {0, kStillFormat, "Test still", "STL", "tstill\0\0", "", 0, 0, nullptr},
};
const IDP_PlugInInfo info = {1, 1, "Clip view test decoder", 0, 2, formats};
constexpr int32_t kWidth = 64, kHeight = 48;

struct Open
{
    uint32_t format;
};

std::string events;
int alive = 0;
int pathAnswer = 1;
int createResult = 0;
bool windowBeforeFailure = false;
bool registered = false;
UINT taken = WM_LBUTTONDOWN;
bool clicked = false;

constexpr COLORREF kGreen = RGB(20, 180, 60);
constexpr COLORREF kBlue = RGB(20, 60, 180);

// The keys and buttons the events tell of.
bool Noted(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
           message == WM_RBUTTONDOWN || message == WM_MOUSEWHEEL;
}

void Note(const std::string& event)
{
    if (!events.empty())
        events += ' ';
    events += event;
}

LRESULT ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case 1229: Note("1229:" + std::to_string(long(lParam))); return 0;
    case 1231: Note("1231"); return 0;
    case 1029: {
        const auto* path = reinterpret_cast<const char16_t*>(lParam);
        Note(path && *path ? "1029" : "1029:empty");
        return pathAnswer;
    }
    case 1025: {
        const char* path = reinterpret_cast<const char*>(lParam);
        Note(path && *path ? std::string("1025:") + path : "1025:empty");
        return 0;
    }
    case 1026: {
        const int* size = reinterpret_cast<const int*>(wParam);
        Note("1026:" + std::to_string(size ? size[0] : -1) + "x" + std::to_string(size ? size[1] : -1));
        if (RECT* r = reinterpret_cast<RECT*>(lParam))
            *r = RECT{1, 2, 3, 4};
        return 1;
    }
    case 1027: Note("1027"); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(clicked ? kBlue : kGreen);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        --alive;
        Note("destroyed");
        return 0;
    default:
        if (Noted(message))
            Note("proc:" + std::to_string(message));
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND MakeWindow(HWND host)
{
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = u"ClipViewWindow";
        registered = RegisterClassW(&wc) != 0;
    }
    RECT r{};
    GetClientRect(host, &r);
    HWND made = CreateWindowExW(0, u"ClipViewWindow", u"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, host,
                                nullptr, nullptr, nullptr);
    if (made)
        ++alive;
    clicked = false;
    return made;
}
} // namespace

extern "C" {
LPX_EXPORT const char* ClipViewEvents() { return events.c_str(); }
LPX_EXPORT int ClipViewAlive() { return alive; }
// 1029's answer; IDP_CreateView's result, a window made before a failure.
LPX_EXPORT void ClipViewSet(int answer, int result, int windowFirst)
{
    pathAnswer = answer;
    createResult = result;
    windowBeforeFailure = windowFirst != 0;
}
// The message IDP_PreTranslateMessage takes (0: none).
LPX_EXPORT void ClipViewTake(UINT message) { taken = message; }
LPX_EXPORT void ClipViewReset()
{
    events.clear();
    ClipViewSet(1, 0, 0);
    taken = WM_LBUTTONDOWN;
    clicked = false;
}

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock*) { return 0; }

LPX_EXPORT int32_t IDP_Free()
{
    if (registered)
        UnregisterClassW(u"ClipViewWindow", nullptr);
    registered = false;
    return 0;
}

LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}

LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* source, LPX_HANDLE* image)
{
    if (!source || !source->data || source->size < 4)
        return -1000;
    uint32_t present = 0;
    if (source->available && !source->available(source->context, 4, &present))
        return -1000;
    const char* p = static_cast<const char*>(source->data);
    uint32_t format = 0;
    if (std::memcmp(p, "LCLP", 4) == 0)
        format = kClipFormat;
    else if (std::memcmp(p, "LSTL", 4) == 0)
        format = kStillFormat;
    else
        return -1000;
    *image = new Open{format};
    return 0;
}

LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE image)
{
    delete static_cast<Open*>(image);
    return 0;
}

LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* out)
{
    out->flags &= IDP_IMAGEINFO_ASK;
    out->values[0] = static_cast<Open*>(image)->format;
    out->values[1] = uint32_t(kWidth);
    out->values[2] = uint32_t(kHeight);
    out->values[3] = 8;
    out->values[4] = 3;
    out->pageCount = 1;
    out->memory = nullptr;
    return 0;
}

LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE, int32_t page, IDP_PageInfo* out)
{
    if (page != 0)
        return -9;
    out->width = kWidth;
    out->height = kHeight;
    out->bitsPerSample = 8;
    out->samplesPerPixel = 3;
    return 0;
}

LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE, const DecodeRequest* request, DecodeResult* result)
{
    if (request->pageNumber != 0)
        return -9;
    const size_t stride = ((size_t(kWidth) * 3 + 3) / 4) * 4;
    const size_t bytes = 40 + stride * size_t(kHeight);
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1, bytes));
    if (!block)
        return -1003;
    int32_t header[10] = {40, kWidth, kHeight, 0, 0, 0, int32_t(stride * size_t(kHeight)), 0, 0, 0};
    std::memcpy(block, header, sizeof header);
    block[12] = 1;
    block[14] = 24;
    std::memset(block + 40, 128, stride * size_t(kHeight));
    result->picture = block;
    return 0;
}

LPX_EXPORT int32_t IDP_CreateView(IDP_ViewCreation* creation)
{
    if (!creation || creation->one != 1)
        return -1;
    Note("create:" + std::to_string(creation->typeCode == kClipFormat ? 1 : 0));
    if (createResult != 0)
    {
        if (windowBeforeFailure)
            creation->view = MakeWindow(static_cast<HWND>(creation->host));
        return createResult;
    }
    creation->view = MakeWindow(static_cast<HWND>(creation->host));
    return creation->view ? 0 : -1;
}

LPX_EXPORT int32_t IDP_PreTranslateMessage(LPX_HWND view, void* given)
{
    const MSG* message = static_cast<const MSG*>(given);
    if (!message || !Noted(message->message))
        return 0;
    Note("pre:" + std::to_string(message->message));
    if (message->message != taken)
        return 0;
    if (message->message == WM_LBUTTONDOWN)
    {
        clicked = true;
        InvalidateRect(static_cast<HWND>(view), nullptr, TRUE);
    }
    return 1;
}
}
