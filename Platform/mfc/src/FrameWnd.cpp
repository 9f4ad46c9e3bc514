// CFrameWnd and CToolBar.

#include "Platform/mfc/FrameWnd.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/ImageList.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"

#include <cstring>

namespace
{
// Pixels of this colour in the button strip become transparent.
constexpr COLORREF kMaskColour = RGB(255, 0, 255);
constexpr int kImageListGrowth = 4;

// The fields of a toolbar resource: button width and height, the count, then the commands.
struct ToolbarResourceHeader
{
    uint32_t width;
    uint32_t height;
    uint32_t count;
};
} // namespace

// A marker and not a real rectangle: Create looks for these values and leaves placement to the
// system.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BOOL CFrameWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCWSTR lpszMenuName, DWORD dwExStyle, void*)
{
    HMENU menu = nullptr;
    if (lpszMenuName)
        menu = LoadMenuW(AfxGetResourceHandle(), lpszMenuName);
    // Compared by value, so a copy of rectDefault counts too. Its edges must not reach the
    // subtraction below, since they would not give a usable width or height.
    const bool byDefault = std::memcmp(&rect, &rectDefault, sizeof(RECT)) == 0;
    const int x = byDefault ? CW_USEDEFAULT : rect.left, y = byDefault ? CW_USEDEFAULT : rect.top;
    const int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    const int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    // WS_CHILD is removed because a frame is a top-level window: the parent becomes its owner, and
    // the menu argument would be read as a control ID for a child.
    return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, x, y, cx, cy,
                          pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, menu);
}

// The frame frees itself when its window is gone, so it must come from new, and no pointer to it
// may be used afterwards.
void CFrameWnd::PostNcDestroy() { delete this; }

// The toolbar control does not free a list it was given, so this object has to.
CToolBar::~CToolBar()
{
    if (images)
        ImageList_Destroy(images);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // The window class must exist before the control can be created.
    win::RegisterStandardControls();
    // The CBRS_ bits are the bar's own; the control sees its TBSTYLE_ bits.
    const DWORD style = (dwStyle & (WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)) | dwCtrlStyle | CCS_NODIVIDER |
                        CCS_NORESIZE | ((dwStyle & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
    if (!CWnd::Create(TOOLBARCLASSNAMEW, nullptr, style, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // The control needs the structure size before the first button is added, as it uses it to tell
    // which TBBUTTON layout the caller has.
    SetButtonStructSize(sizeof(TBBUTTON));
    return TRUE;
}

// Reads the button layout from the resource, loads the matching images, then rebuilds the buttons.
// A missing or too short resource is refused before the object or the control is changed.
BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(nIDResource), RT_TOOLBAR);
    if (!found)
        return FALSE;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    ToolbarResourceHeader header{};
    if (!bytes || size < sizeof header)
        return FALSE;
    std::memcpy(&header, bytes, sizeof header);
    // Three commands need at least 12 + 3 * 4 = 24 bytes. This must be checked before the copy,
    // because the count comes from the resource itself.
    if (size < sizeof header + std::size_t(header.count) * sizeof(uint32_t))
        return FALSE;
    commands.assign(header.count, 0);
    std::memcpy(commands.data(), bytes + sizeof header, std::size_t(header.count) * sizeof(uint32_t));
    resourceId = nIDResource;
    imageSize = CSize(int(header.width), int(header.height));
    // Needs resourceId and imageSize, which is why both are set first.
    if (!LoadImages())
        return FALSE;
    // Removing the first button until none is left lets a second load replace the old set.
    while (GetButtonCount() > 0)
        DeleteButton(0);
    std::vector<TBBUTTON> buttons;
    // Counts pictures, not buttons, since separators have none in the strip: commands 10, 0, 11
    // use image 0, no image and image 1.
    int image = 0;
    for (UINT command : commands)
    {
        TBBUTTON b{};
        if (command == 0)
            b.fsStyle = BTNS_SEP;
        else
        {
            b.iBitmap = image++;
            b.idCommand = int(command);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
        }
        buttons.push_back(b);
    }
    SetBitmapSize(imageSize);
    return AddButtons(int(buttons.size()), buttons.data());
}

// Builds the image list from the bitmap that shares the toolbar's resource ID, at the button size
// in imageSize.
BOOL CToolBar::LoadImages()
{
    HBITMAP strip = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId));
    if (!strip)
        return FALSE;
    HIMAGELIST fresh = ImageList_Create(imageSize.cx, imageSize.cy, ILC_COLOR24 | ILC_MASK, 0, kImageListGrowth);
    ImageList_AddMasked(fresh, strip, kMaskColour);
    // The list keeps its own copy of the pixels, so the strip can go.
    DeleteObject(strip);
    // The control gets the new list before the old one is destroyed, so it never refers to a dead
    // list.
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(fresh));
    if (images)
        ImageList_Destroy(images);
    images = fresh;
    return TRUE;
}

// Zero means either a separator or an index the control does not know.
UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON b{};
    return GetButton(nIndex, &b) ? UINT(b.idCommand) : 0;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    const int count = GetButtonCount();
    // ID 0 is never matched, as it would find the first separator. A search for it ends in -1.
    for (int i = 0; i < count; ++i)
        if (nIDFind != 0 && GetItemID(i) == nIDFind)
            return i;
    return -1;
}

// Asks the target about each command in turn and passes the answer on to the button. Separators
// are skipped, having no command.
void CToolBar::UpdateButtons(CCmdTarget* target)
{
    if (!target)
        return;
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i)
    {
        const UINT id = GetItemID(i);
        if (id == 0)
            continue;
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = UINT(i);
        // A button changes only if the target handled the request, actually set the enabled state,
        // and that state differs from the present one. This spares the control needless messages,
        // and unhandled commands keep their state.
        if (target->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &state, nullptr) && state.m_bEnableChanged &&
            bool(IsButtonEnabled(int(id))) != bool(state.m_bEnabled))
            EnableButton(int(id), state.m_bEnabled);
    }
}
