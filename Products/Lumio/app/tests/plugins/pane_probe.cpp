// A pane plug-in the pane host's tests start. Written as a plug-in author
// writes one for this program: its windows are made through the program's
// own window layer (the calls bind to the program's copy when the plug-in
// is loaded), as children of the parent the start block gives.
//
// Two panes, "Probe Pane &One" and "Probe Pane &Two". Each pane's window
// notes every notification it hears and the start block's services it
// called in the log file LUMIO_TEST_PANE_LOG ("<pane> <event>" lines), and
// answers code 1 with 1 (ask again); code 2 with 0 while
// LUMIO_TEST_PANE_REFUSALS (a count, default 0) is not used up, then 1.
// PXP_PreTranslateMessage consumes WM_USER + 77 sent to a pane.
#include "Common/plugins/PlugInInterface.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

LPX_FILE_VERSION(1, 0, 0, 1)

namespace
{
PXP_PaneInfo paneRecords[2];
const PXP_PaneInfo* paneList[2] = {&paneRecords[0], &paneRecords[1]};
PXP_PlugInInfo info = {64, 0, 0, "Probe panes", 0, 2, paneList};
UINT notification = 0;
int refusalsLeft = 0;
constexpr UINT kConsumed = WM_USER + 77;

void Log(int pane, const char* event, long value = 0)
{
    const char* path = std::getenv("LUMIO_TEST_PANE_LOG");
    if (!path)
        return;
    if (FILE* out = std::fopen(path, "a"))
    {
        std::fprintf(out, "%d %s %ld\n", pane, event, value);
        std::fclose(out);
    }
}

LRESULT PaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int pane = static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == notification && notification != 0)
    {
        const auto* record = reinterpret_cast<const PXP_Notification*>(lParam);
        if (!record || record->size != sizeof(PXP_Notification))
            return 0;
        Log(pane, "code", static_cast<long>(record->code));
        if (record->code == PXP_NOTIFY_MAY_CLOSE)
            return 1;
        if (record->code == PXP_NOTIFY_ASK_CLOSE)
        {
            if (refusalsLeft > 0)
            {
                --refusalsLeft;
                return 0;
            }
            return 1;
        }
        return 0;
    }
    switch (message)
    {
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(pane == 0 ? RGB(40, 120, 200) : RGB(200, 120, 40));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY:
        Log(pane, "destroyed");
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
} // namespace

extern "C" {
LPX_EXPORT int32_t PXP_Init(PlugInHostBlock*)
{
    for (int i = 0; i < 2; ++i)
    {
        std::memset(&paneRecords[i], 0, sizeof paneRecords[i]);
        paneRecords[i].size = sizeof(PXP_PaneInfo);
        std::snprintf(paneRecords[i].name, sizeof paneRecords[i].name, "Probe Pane &%s", i == 0 ? "One" : "Two");
        std::snprintf(paneRecords[i].description, sizeof paneRecords[i].description, "The probe's pane %d", i);
        paneRecords[i].iconIndex = 20 + i;
        paneRecords[i].placementFlags = i == 0 ? 0x10 : 0x5;
    }
    const char* refusals = std::getenv("LUMIO_TEST_PANE_REFUSALS");
    refusalsLeft = refusals ? std::atoi(refusals) : 0;
    return 0;
}

// The class goes with the module: a later load registers it afresh with
// its own procedure.
bool registered = false;
LPX_EXPORT int32_t PXP_Free(void)
{
    if (registered)
        UnregisterClassW(u"ProbePane", nullptr);
    registered = false;
    return 0;
}

LPX_EXPORT int32_t PXP_GetPlugInInfo(const PXP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}

LPX_EXPORT int32_t PXP_StartPane(PXP_StartInfo* start)
{
    if (!start || start->version != PXP_START_VERSION || start->paneIndex < 0 || start->paneIndex > 1)
        return -1;
    notification = start->message;
    if (!registered)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PaneProc;
        wc.lpszClassName = u"ProbePane";
        registered = RegisterClassW(&wc) != 0;
    }
    HWND window = CreateWindowExW(0, u"ProbePane", u"", WS_CHILD, 0, 0, 10, 10, static_cast<HWND>(start->parent),
                                  nullptr, nullptr, nullptr);
    if (!window)
        return -1;
    SetWindowLongPtrW(window, GWLP_USERDATA, start->paneIndex);
    start->window = window;
    // The services the pane reaches with its host handle.
    char* names = nullptr;
    Log(start->paneIndex, "selected", start->GetSelectedFileNames(start->host, &names));
    if (names)
    {
        int count = 0;
        for (const char* at = names; *at; at += std::strlen(at) + 1)
            ++count;
        Log(start->paneIndex, "selectedCount", count);
        std::free(names);
    }
    Log(start->paneIndex, "noHost", start->GetSelectedFileNames(nullptr, &names));
    Log(start->paneIndex, "unsupported", start->Unsupported(0, 0, 0));
    HostImageInfo image;
    Log(start->paneIndex, "missingImage", start->GetFileImageInfo("/no/such/picture.jpg", &image));
    Log(start->paneIndex, "started", reinterpret_cast<intptr_t>(start->host) != 0);
    return 0;
}

LPX_EXPORT int32_t PXP_PreTranslateMessage(intptr_t window, intptr_t message)
{
    const MSG* msg = reinterpret_cast<const MSG*>(message);
    if (msg && msg->message == kConsumed)
    {
        Log(static_cast<int>(GetWindowLongPtrW(reinterpret_cast<HWND>(window), GWLP_USERDATA)), "consumed");
        return 1;
    }
    return 0;
}
}
