// The host window of a decoder plug-in's own view of a file.
#include "Products/Lumio/browse/PlugInView.h"

#include "Common/imaging/Image.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInInterface.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"

#include <memory>

namespace
{
// IDP_CreateView's first field.
constexpr uint32_t kCreateViewVersion = 1;

// Folds A to Z only, so letters outside ASCII must match exactly.
bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The format's record of a decoder, null past its table.
const IDP_FormatInfoS* FormatOf(const ID_PlugIn* plugIn, int index)
{
    // A null decoder, missing info and the index -1 of a failed lookup all end in null, so callers
    // need to test only the result.
    const IDP_PlugInInfoHost* info = plugIn ? plugIn->Info() : nullptr;
    if (!info || index < 0 || index >= int(info->formatList.size()))
        return nullptr;
    return &info->formatList[size_t(index)].format;
}

// A string cannot be built from a null pointer, so text that is null becomes empty.
std::u16string Text(const CWideString& text) { return text.GetText() ? text.GetText() : u""; }

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}
} // namespace

CPlugInView::CPlugInView(Options given) : options(std::move(given))
{
    // ShowEntry calls pathOf without testing it, so it must be set from construction on.
    if (!options.pathOf)
        options.pathOf = [](IDirEntry* e) { return e ? Text(e->GetPath(FALSE)) : std::u16string(); };
}

CPlugInView::~CPlugInView()
{
    // The plug-in's window goes before the host's.
    Close();
    if (GetSafeHwnd())
        DestroyWindow();
}

bool CPlugInView::Create(HWND parent, UINT id)
{
    // Made without WS_VISIBLE and at zero size: the owner has to size and show it. For a child
    // window the menu argument carries the id.
    return CreateEx(0, nullptr, u"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id))) != FALSE;
}

bool CPlugInView::CanShow(const CIDirEntryRefCountPtr& shown) const { return CanShowItem(shown.GetSafe()); }

// An entry without a parent folder is refused here just as ShowEntry refuses it.
bool CPlugInView::CanShowEntry(const DirEntryRefCountPtr& shown) const
{
    DirEntryRefCountPtr folder;
    if (!shown.IsNull())
        shown->GetParent(folder, FALSE);
    if (shown.IsNull() || folder.IsNull())
        return false;
    return CanShowItem(shown.Get());
}

// Judges by the file name's extension without opening the file, while ShowEntry goes by the
// picture type read from the content. True here is therefore no promise that ShowEntry returns
// kShown.
bool CPlugInView::CanShowItem(IDirEntry* item) const
{
    // The previewMCI setting holds back previews alone; 0 turns them off, and without options it
    // is not consulted.
    if (options.preview && options.options && options.options->GetBrowserOptions().Lock()->previewMCI == 0)
        return false;
    if (!item || item->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/TRUE, /*resolve=*/TRUE))
        return false;
    const std::u16string name = Text(item->GetFileName());
    // The last dot counts: "a.b.mov" is looked up as "mov". A name without a dot has no decoder to
    // look for.
    const size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string::npos)
        return false;
    int index = -1;
    ID_PlugIn* decoder = GetPlugInManager().FindDecoderForExtension(name.substr(dot + 1).c_str(), &index);
    const IDP_FormatInfoS* format = FormatOf(decoder, index);
    return format && (format->formatFlags & IDP_FORMAT_HAS_VIEW);
}

int CPlugInView::ShowEntry(const DirEntryRefCountPtr& shown)
{
    DirEntryRefCountPtr folder;
    if (!shown.IsNull())
        shown->GetParent(folder, FALSE);
    if (shown.IsNull() || folder.IsNull())
        return kNoEntry;
    // The entry is the interface entry's own; this handle keeps it alive.
    const int result = ShowEntry(CIDirEntryRefCountPtr(shown.Get()));
    // Set after the inner call, because that call runs Close, which clears entry. After a failure
    // entry still names what was shown before.
    if (result == kShown)
        entry = shown;
    return result;
}

// Builds the new view completely before giving up the old one, so each failing return leaves the
// previous view in place. The result is one of the host's own codes or, when CreateView fails, the
// plug-in's nonzero code.
int CPlugInView::ShowEntry(const CIDirEntryRefCountPtr& shown)
{
    IDirEntry* item = shown.GetSafe();
    if (!item || !GetSafeHwnd())
        return kNoEntry;
    // The decoder of the file's picture type, and its format there.
    int type = 0;
    {
        // The image lives only in this block, so it is gone before the plug-in makes its view and
        // receives the path.
        const std::unique_ptr<Image> image(item->OpenImage(/*flags=*/0));
        if (!image || !image->ReadInfo())
            return kNoDecoder;
        type = image->GetImageType();
    }
    int index = -1;
    ID_PlugIn* decoder = GetPlugInManager().FindDecoderPlugIn(uint32_t(type), &index);
    const IDP_FormatInfoS* format = FormatOf(decoder, index);
    if (!format)
        return kNoDecoder;
    if (!(format->formatFlags & IDP_FORMAT_HAS_VIEW))
        return kNoView;
    // The view field starts null, so a window found there after a failed CreateView can only be
    // one the plug-in made.
    IDP_ViewCreation creation{kCreateViewVersion, uint32_t(type), m_hWnd, nullptr};
    const int32_t made = decoder->CreateView(&creation);
    HWND window = static_cast<HWND>(creation.view);
    if (made != 0)
    {
        // A window the plug-in made before it failed goes with the attempt.
        if (window && IsWindow(window))
            ::DestroyWindow(window);
        return made;
    }
    // An empty path fails the attempt even though the view exists by now, so the new window is
    // destroyed and the old view stays.
    const std::u16string path = options.pathOf(item);
    if (path.empty())
    {
        if (window && IsWindow(window))
            ::DestroyWindow(window);
        return kNoPath;
    }
    // Only now does what was shown before go.
    Close();
    // These are set after Close, which resets them all. The window may be null even on success;
    // the steps below test for it.
    interfaceEntry = shown;
    plugIn = decoder;
    plugInWindow = window;
    formatIndex = index;
    const std::u16string file = decoder->FileName();
    // Keeps what follows the last slash: "x/y/name" gives "name", and a name without a slash stays
    // whole.
    const std::u16string name = file.substr(file.find_last_of(u'/') == std::u16string::npos ? 0 : file.find_last_of(u'/') + 1);
    if (plugInWindow && SameNameIgnoringCase(name, kMediaPlugIn))
    {
        ::SendMessageW(plugInWindow, kMediaViewer, 0, options.preview ? 0 : 1);
        // A start asked for earlier is used up by the first media view shown; other plug-ins leave
        // it pending. It is sent before the path.
        if (pendingStart)
        {
            pendingStart = false;
            ::SendMessageW(plugInWindow, kMediaStart, 0, 0);
        }
    }
    // A nonzero answer to the wide path brings a second send with the same path in UTF-8. Both
    // strings are locals, so a plug-in that needs the path later must copy it.
    if (plugInWindow &&
        ::SendMessageW(plugInWindow, kPathWide, 0, reinterpret_cast<LPARAM>(path.c_str())) != 0)
    {
        const std::string narrow = win32::Utf16ToUtf8(path);
        ::SendMessageW(plugInWindow, kPathNarrow, 0, reinterpret_cast<LPARAM>(narrow.c_str()));
    }
    LayOutPlugInWindow();
    return kShown;
}

// Can be called repeatedly, since the fields are reset and IsWindow skips a window that is already
// gone. pendingStart is left alone.
void CPlugInView::Close()
{
    if (plugInWindow && IsWindow(plugInWindow))
        ::DestroyWindow(plugInWindow);
    plugInWindow = nullptr;
    plugIn = nullptr;
    formatIndex = -1;
    entry = DirEntryRefCountPtr();
    interfaceEntry = CIDirEntryRefCountPtr();
}

// Only the answer 1 counts as handled; any other value lets the message go on.
bool CPlugInView::OfferToPlugIn(MSG* message)
{
    return plugIn && formatIndex >= 0 && plugInWindow && message &&
           plugIn->PreTranslateMessage(plugInWindow, message) == 1;
}

BOOL CPlugInView::PreTranslateMessage(MSG* message)
{
    // The owner hands the keys over itself, before its own key handling.
    if (message && !(options.ownerOffersKeys && IsKeyMessage(message->message)) && OfferToPlugIn(message))
        return TRUE;
    return CWnd::PreTranslateMessage(message);
}

void CPlugInView::LayOutPlugInWindow()
{
    if (!plugInWindow || !IsWindow(plugInWindow) || !GetSafeHwnd())
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // The array goes out with the client size and is read back after the send, so the plug-in can
    // change it. Left alone at 400 by 300, it makes the window cover the whole host.
    int size[2] = {client.right - client.left, client.bottom - client.top};
    RECT filled{};
    const LRESULT answered =
        ::SendMessageW(plugInWindow, kMeasure, reinterpret_cast<WPARAM>(size), reinterpret_cast<LPARAM>(&filled));
    ::SetWindowPos(plugInWindow, nullptr, 0, 0, size[0], size[1], SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (answered)
        ::SendMessageW(plugInWindow, kPlaced, 0, reinterpret_cast<LPARAM>(&filled));
}

LRESULT CPlugInView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // Runs after the base class has handled the new size, and again gives the plug-in the
        // chance to adjust it.
        LayOutPlugInWindow();
        return result;
    }
    case kDoubleClick:
    case kMiddleDoubleClick:
        // Posted rather than sent, so this call returns before the parent acts on the double
        // click. Key state and position are passed as 0.
        if (HWND parent = ::GetParent(m_hWnd))
            ::PostMessageW(parent, message == kDoubleClick ? WM_LBUTTONDBLCLK : WM_MBUTTONDBLCLK, 0, 0);
        return 1;
    // A parent gets WM_DESTROY while its children still exist, so Close can still destroy the
    // plug-in's window itself.
    case WM_DESTROY:
        Close();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
