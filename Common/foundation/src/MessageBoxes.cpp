/*
 * Shows message boxes and fills combo boxes with text from string resources, system error codes or
 * formatted resource strings. Resource text passes through LoadText, which bounds its length and
 * turns a missing string into an empty one. Callers differ in how they treat that: the message
 * boxes show the empty text, while the formatting functions and the single combo insert stop.
 * Functions that report the calling thread's last error depend on no other call having changed it
 * before they read it.
 */
#include "Common/foundation/MessageBoxes.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Resource.h"

#include <cstdarg>
#include <cstring>
#include <string>

namespace
{
constexpr int kStringChars = 256;
constexpr int kShortCaptionChars = 80;
const char16_t kUnknownError[] = u"An unknown error occurred";

// A string resource cut to `chars` - 1 characters, as a fixed buffer of
// that size would hold it; empty when missing.
std::u16string LoadText(HINSTANCE module, UINT id, int chars)
{
    std::u16string text(static_cast<std::size_t>(chars), u'\0');
    const int n = LoadStringW(module, id, text.data(), chars);
    // LoadStringW returns the length without the terminator, so the resize drops the unused tail
    // and c_str() supplies the terminator again.
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

std::u16string SystemTextOrUnknown(DWORD code)
{
    // Only the low 16 bits are looked up, so an HRESULT that wraps a Win32 code works too:
    // 0x80070005 is looked up as 5.
    std::u16string text = win32::SystemErrorText(code & 0xFFFF);
    return text.empty() ? std::u16string(kUnknownError) : text;
}
} // namespace

int ResourceMessageBox(HINSTANCE module, HWND owner, UINT textId, UINT captionId, UINT style)
{
    const std::u16string text = LoadText(module, textId, kStringChars);
    const std::u16string caption = LoadText(module, captionId, kShortCaptionChars);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
}

int MessageBoxWithResourceCaption(HINSTANCE module, HWND owner, LPCWSTR text, UINT captionId, UINT style)
{
    const std::u16string caption = LoadText(module, captionId, kStringChars);
    return MessageBoxW(owner, text, caption.c_str(), style);
}

int ResourceMessageBoxText(HINSTANCE module, HWND owner, UINT textId, LPCWSTR caption, UINT style)
{
    const std::u16string text = LoadText(module, textId, kStringChars);
    return MessageBoxW(owner, text.c_str(), caption, style);
}

int ShowSystemErrorMessage(DWORD errorCode, UINT style)
{
    const std::u16string text = SystemTextOrUnknown(errorCode);
    // With a null caption MessageBoxW uses its default error title.
    return MessageBoxW(nullptr, text.c_str(), nullptr, style);
}

int ShowSystemErrorWithResourceCaption(HINSTANCE module, UINT captionId, DWORD errorCode)
{
    const std::u16string caption = LoadText(module, captionId, kStringChars);
    const std::u16string text = SystemTextOrUnknown(errorCode);
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

bool ShowLastErrorMessage(HWND owner, LPCWSTR caption)
{
    const std::u16string text = win32::SystemErrorText(GetLastError());
    // A code without text shows no box and returns false, so the caller can report it another way.
    // The functions that take an explicit code show kUnknownError instead.
    if (text.empty())
        return false;
    MessageBoxW(owner, text.c_str(), caption, MB_ICONINFORMATION);
    return true;
}

// The resource named by textId becomes the caption, not the body. The body is the system's text
// for the last error, except for ERROR_INVALID_NAME, which has a resource string of its own.
bool ShowErrorWithResource(HINSTANCE module, HWND owner, UINT textId)
{
    const std::u16string caption = LoadText(module, textId, kStringChars);
    if (GetLastError() != ERROR_INVALID_NAME)
        return ShowLastErrorMessage(owner, caption.c_str());
    const std::u16string text = LoadText(module, IDS_ERROR_INVALID_NAME, kStringChars);
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_ICONINFORMATION);
    return true;
}

DWORD GetLastErrorText(LPWSTR output, int size)
{
    // Read before the text is built, because later calls may change the thread's last error. The
    // code is returned even when there is no buffer to fill.
    const DWORD code = GetLastError();
    if (output && size > 0)
    {
        const std::u16string text = win32::SystemErrorText(code);
        // One place is kept for the terminator: size 10 holds at most 9 characters of the text.
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
        std::copy_n(text.data(), n, output);
        output[n] = 0;
    }
    return code;
}

// No buffer size is passed, so output must have room for the whole formatted text and its
// terminator. A missing or empty format string leaves output as it was. LoadAndFormatStringN is
// the form with a limit.
void LoadAndFormatString(LPWSTR output, HINSTANCE module, UINT stringId, ...)
{
    const std::u16string format = LoadText(module, stringId, kStringChars);
    if (format.empty() || !output)
        return;
    va_list args;
    va_start(args, stringId);
    const std::u16string text = win32::FormatV(format.c_str(), args);
    va_end(args);
    std::copy(text.begin(), text.end(), output);
    output[text.size()] = 0;
}

HRESULT LoadAndFormatStringN(LPWSTR output, size_t outputSize, HINSTANCE module, UINT stringId, ...)
{
    if (!output || outputSize == 0)
        return E_INVALIDARG;
    const std::u16string format = LoadText(module, stringId, kStringChars);
    if (format.empty())
        return E_INVALIDARG;
    va_list args;
    va_start(args, stringId);
    const std::u16string text = win32::FormatV(format.c_str(), args);
    va_end(args);
    // Text that is too long is cut and still terminated: with outputSize 8 and 10 characters, 7
    // are stored and STRSAFE_E_INSUFFICIENT_BUFFER is returned.
    const std::size_t n = std::min(text.size(), outputSize - 1);
    std::copy_n(text.data(), n, output);
    output[n] = 0;
    return n < text.size() ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

int FillComboFromStringIds(HWND combo, ...)
{
    const auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(combo, GWLP_HINSTANCE));
    va_list args;
    va_start(args, combo);
    for (;;)
    {
        // The ids are read as int and the list must end with -1, since nothing else stops the
        // loop. An id without a string still adds an empty entry.
        const int id = va_arg(args, int);
        if (id == -1)
            break;
        const std::u16string text = LoadText(module, static_cast<UINT>(id), kStringChars);
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    va_end(args);
    return -1;
}

int AddStringResourceToCombo(HWND combo, UINT stringId, HINSTANCE module)
{
    const std::u16string text = LoadText(module, stringId, kStringChars);
    // Unlike FillComboFromStringIds, a missing string adds no entry here.
    if (text.empty())
        return 0;
    return static_cast<int>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void UseLanguageLibraryStrings() { SetStringResourceLoader(&LoadStringW); }
