#include "Products/Lumio/browse/LabelEditor.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/MessageBoxes.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/browse/FileListControllerBase.h"
#include "WideText.h"

#include <algorithm>

namespace
{
// The editor's link back to its CLabelEditor.
constexpr const char16_t* kEditorProperty = u"LumioLabelEditor";

} // namespace

CLabelEditor::~CLabelEditor()
{
    if (editor && IsWindow(editor))
        Close();
}

bool CLabelEditor::Open(HWND ownerWindow, const RECT& box, const std::u16string& label, const std::u16string& path,
                        UINT message)
{
    if (editor)
        return false;
    editor = CreateWindowExW(0, u"Edit", label.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, box.left,
                             box.top, box.right - box.left, box.bottom - box.top, ownerWindow, nullptr, nullptr,
                             nullptr);
    if (!editor)
        return false;
    owner = ownerWindow;
    endMessage = message;
    ::SendMessageW(editor, EM_LIMITTEXT, WPARAM(LabelLimit(path)), 0);
    ::SendMessageW(editor, EM_SETSEL, 0, -1);
    SetPropW(editor, kEditorProperty, reinterpret_cast<HANDLE>(this));
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(editor, GWLP_WNDPROC, LONG_PTR(&Proc)));
    ::SetFocus(editor);
    return true;
}

std::u16string CLabelEditor::Close()
{
    if (!editor)
        return {};
    std::u16string text(kTypedTextLimit + 1, u'\0');
    text.resize(size_t(std::max(0, GetWindowTextW(editor, text.data(), kTypedTextLimit + 1))));
    HWND closing = editor;
    SetWindowLongPtrW(closing, GWLP_WNDPROC, LONG_PTR(original));
    RemovePropW(closing, kEditorProperty);
    editor = nullptr;
    original = nullptr;
    ::DestroyWindow(closing);
    if (::GetFocus() == nullptr && owner && IsWindow(owner))
        ::SetFocus(owner);
    return text;
}

LRESULT CLabelEditor::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CLabelEditor*>(GetPropW(hwnd, kEditorProperty));
    if (!self || !self->original)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE))
    {
        PostMessageW(self->owner, self->endMessage, wParam == VK_RETURN ? 1 : 0, 0);
        return 0;
    }
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    return CallWindowProcW(self->original, hwnd, message, wParam, lParam);
}

bool CLabelEditor::Rename(CFileListControllerBase& controller, int index, const std::u16string& typed, HWND owner)
{
    if (typed.empty() || index < 0)
        return false;
    const std::u16string label = Text(controller.GetItemLabel(index));
    if (typed == label || !ValidateFileNameDefault(AfxGetResourceHandle(), owner, typed.c_str()))
        return false;
    const std::u16string path = Text(controller.GetItemPath(index));
    const size_t slash = path.find_last_of(u'/');
    const std::u16string fileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const std::u16string newName = RenamedFileName(label, typed, fileName);
    const int result = controller.RenameItem(index, newName.c_str());
    // A rename the user called off (the extension question) needs no reason.
    if (result != 0 && result != ERROR_CANCELLED && owner)
        SayWhyNotRenamed(owner, fileName, newName, result);
    return result == 0;
}

void CLabelEditor::SayWhyNotRenamed(HWND owner, const std::u16string& fileName, const std::u16string& newName,
                                    int error)
{
    std::u16string text;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
    {
        WCHAR format[256] = {};
        LoadStringW(AfxGetResourceHandle(), kTextNameTaken, format, 256);
        text = win32::Format(format, fileName.c_str(), newName.c_str());
    }
    else
    {
        WCHAR reason[512] = {};
        SetLastError(static_cast<DWORD>(error));
        GetLastErrorText(reason, 512);
        WCHAR format[256] = {};
        LoadStringW(AfxGetResourceHandle(), kTextNotRenamed, format, 256);
        text = win32::Format(format, fileName.c_str(), reason);
    }
    WCHAR caption[64] = {};
    LoadStringW(AfxGetResourceHandle(), kCaptionRename, caption, 64);
    MessageBoxW(owner, text.c_str(), caption, MB_OK | MB_ICONWARNING);
}

int CLabelEditor::LabelLimit(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return kNameLimit - (slash == std::u16string::npos ? 0 : int(slash));
}

std::u16string CLabelEditor::RenamedFileName(const std::u16string& label, const std::u16string& text,
                                             const std::u16string& pathFileName)
{
    if (pathFileName.empty() || (pathFileName.size() == label.size() && _wcsicmp(pathFileName.c_str(), label.c_str()) == 0))
        return text;
    const size_t dot = pathFileName.find_last_of(u'.');
    return dot == std::u16string::npos ? text : text + pathFileName.substr(dot);
}
