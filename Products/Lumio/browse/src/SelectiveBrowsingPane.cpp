#include "Products/Lumio/browse/SelectiveBrowsingPane.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Window.h"

namespace
{
constexpr const WCHAR* kSelectivePaneClass = u"LumioSelectiveBrowsingPane";
} // namespace

CSelectiveBrowsingPane::CSelectiveBrowsingPane(CWnd* frame, CWnd* neighbour) : CBasePane(frame, neighbour) {}

CSelectiveBrowsingPane::~CSelectiveBrowsingPane()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSelectiveBrowsingPane::Create(CWnd* parent, UINT id)
{
    WNDCLASSW wc{};
    if (!::GetClassInfoW(AfxGetInstanceHandle(), kSelectivePaneClass, &wc))
    {
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kSelectivePaneClass;
        ::RegisterClassW(&wc);
    }
    return CreateEx(0, kSelectivePaneClass, u"SelectiveBrowsingPane", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                    CBasePane::kCollapsedWidth, 100, parent ? parent->GetSafeHwnd() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}
