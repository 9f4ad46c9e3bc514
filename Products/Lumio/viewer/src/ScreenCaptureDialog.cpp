// Screen capture: the dialog, its settings, the callbacks and the BMP writer.
#include "Products/Lumio/viewer/ScreenCaptureDialog.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/PathUtil.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/SaveImageDialog.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/capture/ScreenCapture.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Common/foundation/FeatureFlags.h"
#include "Platform/win32/UserFolders.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/PhotoEditorList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
// The source kinds of the radio buttons, in their order.
struct SourceButton
{
    UINT id;
    int source;
};
// The position in this table is not the source number, since 7 stands first. Look a button up by
// its id or source field, as OnInitDialog and OnCommand do.
constexpr SourceButton kSourceButtons[] = {
    {CScreenCaptureDlg::kSource7, 7}, {CScreenCaptureDlg::kSource0, 0}, {CScreenCaptureDlg::kSource1, 1},
    {CScreenCaptureDlg::kSource2, 2}, {CScreenCaptureDlg::kSource3, 3}, {CScreenCaptureDlg::kSource4, 4},
    {CScreenCaptureDlg::kSource5, 5}, {CScreenCaptureDlg::kSource6, 6},
};
// Here the position is the number: the index is what settings.destination stores and what
// ApplyDestination receives. Reordering the entries would change the meaning of settings already
// saved.
constexpr UINT kDestinationButtons[] = {CScreenCaptureDlg::kDestination0, CScreenCaptureDlg::kDestination1,
                                        CScreenCaptureDlg::kDestination2};
// Indexed by settings.initCapture in the same way. OnCommand walks this table and
// kDestinationButtons with one index from 0 to 2, so both need three entries.
constexpr UINT kStartButtons[] = {CScreenCaptureDlg::kStartHotKey, CScreenCaptureDlg::kStartDelay,
                                  CScreenCaptureDlg::kStartOther};
// The older editor and the second editor, by a fragment of their program's name.
constexpr const char16_t* kOlderEditorFragment = u"pixmend";
// The fragments must be lower case, because OpenCaptureInEditor lowers the editor's path before it
// searches.
constexpr const char16_t* kSecondEditorFragment = u"gimp";
constexpr const char16_t* kThisProgramFragment = u"lumio";

std::u16string Text(UINT id) { return LoadAppString(id).GetString(); }

// Registry values of the key, REG_BINARY.
void PutBinary(HKEY key, const WCHAR* name, const void* data, DWORD size)
{
    RegSetValueExW(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
}
// Reads into a local first, so that value keeps what it held when the entry is absent or its size
// is not exactly that of T. Callers rely on this to keep their defaults.
template <class T> bool GetBinary(HKEY key, const WCHAR* name, T& value)
{
    DWORD type = 0, size = sizeof(T);
    T read{};
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS ||
        size != sizeof(T))
        return false;
    value = read;
    return true;
}
std::u16string GetString(HKEY key, const WCHAR* name)
{
    WCHAR text[MAX_PATH + 1] = {};
    // One character less than the buffer is offered, so the zeroed last one ends the text even if
    // the stored string has no terminator. A longer string makes the query fail and gives an empty
    // result.
    DWORD type = 0, size = sizeof(text) - sizeof(WCHAR);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return text;
}

// "/home/a/b.jpg" gives "/home/a" and "/b.jpg" gives "/", as the root must keep its slash. A path
// without any slash gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Falls back to the plain folder and name when MakeUniqueFileName reports failure, so the caller
// gets a path in either case.
std::u16string UniqueIn(const std::u16string& folder, const std::u16string& name)
{
    const std::u16string wanted = folder + u"/" + name;
    WCHAR out[MAX_PATH] = {};
    return MakeUniqueFileName(wanted.c_str(), out, MAX_PATH, 0, 0) ? std::u16string(out) : wanted;
}

std::u16string DesktopFolder() { return win32::Utf8ToUtf16(ReadXdgUserDir("DESKTOP")); }

// The number before and after the "x" of a region size text.
bool ParseRegionSize(const std::u16string& text, int& width, int& height)
{
    const size_t x = text.find(u'x');
    if (x == std::u16string::npos)
        return false;
    const std::string narrow = win32::Utf16ToUtf8(text);
    // atoi skips the leading spaces that RegionSizeText puts in and stops at the first character
    // that is no digit: "  800 x 600" gives 800 and 600. Text without digits gives 0, which the
    // last line refuses.
    width = std::atoi(narrow.substr(0, x).c_str());
    height = std::atoi(narrow.substr(x + 1).c_str());
    return width > 0 && height > 0;
}
} // namespace

// The capture callbacks receive only a bitmap handle and a number, so the frames, folder, editor
// and owner window reach them through this one shared object. RunScreenCaptureCommand replaces it
// as a whole before the dialog opens.
ScreenCaptureState& GetScreenCaptureState()
{
    static ScreenCaptureState state;
    return state;
}

// Two spaces stand in for each digit the width lacks below four: 1024 gets none, 800 two, 64 four
// and 5 six. The padding is part of the list entry, so an exact search for a duplicate must use
// text built here too.
std::u16string RegionSizeText(int width, int height)
{
    const WCHAR* format = width >= 1000 ? u"%d x %d" : width >= 100 ? u"  %d x %d" : width >= 10 ? u"    %d x %d"
                                                                                                  : u"      %d x %d";
    return win32::Format(format, width, height);
}

// ---- settings -------------------------------------------------------------------------------------------------

bool LoadScreenCaptureSettings(ScreenCaptureSettings& s)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kScreenCaptureKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // An entry that is missing or has the wrong size leaves the caller's value as it is. The
    // function returns false only when the key cannot be opened, which OnInitDialog takes as the
    // first run.
    GetBinary(key, u"Source", s.source);
    GetBinary(key, u"Destination", s.destination);
    GetBinary(key, u"InitCapture", s.initCapture);
    GetBinary(key, u"IncMouseCursor", s.includeCursor);
    GetBinary(key, u"TimerDelay", s.timerDelay);
    GetBinary(key, u"FixedCaptureWidth", s.fixedWidth);
    GetBinary(key, u"FixedCaptureHeight", s.fixedHeight);
    GetBinary(key, u"HotkeyModifiers", s.hotKeyModifiers);
    GetBinary(key, u"VirtualKeyCode", s.virtualKeyCode);
    GetBinary(key, u"HotkeyEnWin", s.hotkeyEnWin);
    GetBinary(key, u"IncMouseCursorEnWin", s.incMouseCursorEnWin);
    GetBinary(key, u"BTNDelEnWin", s.btnDelEnWin);
    GetBinary(key, u"CBRegionSizeEnWin", s.cbRegionSizeEnWin);
    GetBinary(key, u"EDITTimerEnWin", s.editTimerEnWin);
    GetBinary(key, u"UDEnWin", s.udEnWin);
    GetBinary(key, u"OpenInEditor", s.openInEditor);
    s.regionSizes.clear();
    DWORD type = 0, size = 0;
    // The first query asks only for the size in bytes. Two bytes are the least that can hold the
    // closing zero of an empty list.
    if (RegQueryValueExW(key, u"CBRegionSize", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size >= 2)
    {
        std::u16string data(size / 2, u'\0');
        RegQueryValueExW(key, u"CBRegionSize", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        // The data is a row of zero-terminated strings closed by an empty one: "A", 0, "B", 0, 0
        // gives A and B. An empty string ends the walk, and so does a tail without a terminator,
        // which is dropped.
        for (size_t at = 0; at < data.size();)
        {
            const size_t end = data.find(u'\0', at);
            if (end == at || end == std::u16string::npos)
                break;
            s.regionSizes.push_back(data.substr(at, end - at));
            at = end + 1;
        }
    }
    RegCloseKey(key);
    return true;
}

void SaveScreenCaptureSettings(const ScreenCaptureSettings& s)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kScreenCaptureKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    // Names and widths must match those in LoadScreenCaptureSettings, since GetBinary ignores an
    // entry of another size. That is why the two 16-bit hot key values are written apart from this
    // table.
    const std::pair<const WCHAR*, const int32_t*> words[] = {
        {u"Source", &s.source},
        {u"Destination", &s.destination},
        {u"InitCapture", &s.initCapture},
        {u"IncMouseCursor", &s.includeCursor},
        {u"TimerDelay", &s.timerDelay},
        {u"FixedCaptureWidth", &s.fixedWidth},
        {u"FixedCaptureHeight", &s.fixedHeight},
        {u"HotkeyEnWin", &s.hotkeyEnWin},
        {u"IncMouseCursorEnWin", &s.incMouseCursorEnWin},
        {u"BTNDelEnWin", &s.btnDelEnWin},
        {u"CBRegionSizeEnWin", &s.cbRegionSizeEnWin},
        {u"EDITTimerEnWin", &s.editTimerEnWin},
        {u"UDEnWin", &s.udEnWin},
        {u"OpenInEditor", &s.openInEditor},
    };
    for (const auto& [name, value] : words)
        PutBinary(key, name, value, sizeof(int32_t));
    PutBinary(key, u"HotkeyModifiers", &s.hotKeyModifiers, sizeof(uint16_t));
    PutBinary(key, u"VirtualKeyCode", &s.virtualKeyCode, sizeof(uint16_t));
    std::u16string list;
    for (const std::u16string& item : s.regionSizes)
        list += item + u'\0';
    // The extra zero closes the list. With no sizes at all it is the only character, and loading
    // gives an empty list again.
    list += u'\0';
    PutBinary(key, u"CBRegionSize", list.data(), DWORD(list.size() * 2));
    RegCloseKey(key);
}

// ---- the BMP file ---------------------------------------------------------------------------------------------

int WriteDibAsBmpFile(HGLOBAL dib, const std::u16string& path)
{
    // The function takes over the block: every path from here on that has a handle frees it,
    // whether or not the file is written. The caller must not use dib afterwards.
    if (!dib)
        return kBmpNoLock;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header)
    {
        GlobalFree(dib);
        return kBmpNoLock;
    }
    const SIZE_T blockSize = GlobalSize(dib);
    int result = kBmpWritten;
    // The header must be the 40-byte kind, with sizes that fit the block.
    const long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    // Both are worked out in 64 bits and checked against the block before anything is narrowed to
    // DWORD or written.
    unsigned long long colours = 0, imageSize = 0;
    if (blockSize < sizeof(BITMAPINFOHEADER) || header->biSize != sizeof(BITMAPINFOHEADER) || header->biWidth <= 0 ||
        height == 0 || header->biBitCount == 0)
        result = kBmpBadHeader;
    else
    {
        // A biClrUsed of zero means the full palette up to 8 bits per pixel, so 256 entries at 8
        // bits, and none above that. BI_BITFIELDS has three 4-byte colour masks in that place
        // instead.
        colours = header->biClrUsed ? header->biClrUsed : header->biBitCount <= 8 ? (1ull << header->biBitCount) : 0;
        if (header->biCompression == BI_BITFIELDS)
            colours = 3;
        // Run-length data has no fixed row length, so its size must come from the header. Other
        // rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
        // thus 12 bytes.
        if (header->biCompression == BI_RLE8 || header->biCompression == BI_RLE4)
            imageSize = header->biSizeImage;
        else
            imageSize = ((static_cast<unsigned long long>(header->biBitCount) * header->biWidth + 31) / 32) * 4 *
                        static_cast<unsigned long long>(height);
        // Header, colours and pixels lie in one piece and must fit in the block. The second limit
        // leaves room for the 14-byte file header: 0x7FFFFFF0 + 14 = 0x7FFFFFFE still fits in a
        // signed 32-bit size.
        const unsigned long long data = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + imageSize;
        if (data > blockSize || data > 0x7FFFFFF0ull)
            result = kBmpBadHeader;
    }
    if (result == kBmpWritten)
    {
        // Filled in before the write, because the header goes to the file straight from this
        // block.
        if (header->biCompression != BI_RLE8 && header->biCompression != BI_RLE4)
            header->biSizeImage = DWORD(imageSize);
        const DWORD data = DWORD(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + imageSize);
        BYTE fileHeader[14] = {'B', 'M'};
        // The offset says where the pixels start in the file: at 8 bits with a full palette it is
        // 14 + 40 + 256 * 4 = 1078. The fields sit at bytes 2 and 10, off their natural alignment,
        // so they are copied in; the reserved bytes between them stay zero.
        const DWORD fileSize = data + 14, offset = DWORD(14 + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
        std::memcpy(fileHeader + 2, &fileSize, 4);
        std::memcpy(fileHeader + 10, &offset, 4);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            result = kBmpNoFile;
        else
        {
            DWORD wrote = 0, wroteData = 0;
            // A short write counts as a failure too, hence the comparison of the byte counts.
            const bool ok = WriteFile(file, fileHeader, 14, &wrote, nullptr) && wrote == 14 &&
                            WriteFile(file, header, data, &wroteData, nullptr) && wroteData == data;
            // Closed before the possible deletion below, as the file was opened without sharing.
            CloseHandle(file);
            if (!ok)
            {
                // Nothing half written stays behind.
                DeleteFileW(path.c_str());
                result = kBmpNoFile;
            }
        }
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
    return result;
}

// ---- the callbacks --------------------------------------------------------------------------------------------

int RestoreFramesAfterCapture()
{
    // A frame may have been closed since the list was made, so each handle is tested first. Frames
    // that are not minimised are left alone, which makes a repeated call harmless.
    for (HWND frame : GetScreenCaptureState().frames)
        if (IsWindow(frame) && IsIconic(frame))
            ShowWindow(frame, SW_RESTORE);
    return 1;
}

// Wraps the captured bitmap as a picture and offers it in the save dialog under an unused name.
// Returns the dialog's result, or 0 when there was no bitmap or no picture could be made. Without
// the registry key it still works, but remembers nothing.
int SaveCapture(HGLOBAL dib, int value)
{
    (void)value;
    ScreenCaptureState& state = GetScreenCaptureState();
    HKEY key = nullptr;
    const bool haveKey =
        RegCreateKeyExW(HKEY_CURRENT_USER, kScreenCaptureKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS;
    // The folder comes from the first of these that is not empty: the capture folder if it is in
    // force, the folder of the last save, the desktop.
    std::u16string folder = state.useCaptureFolder ? state.captureFolder : std::u16string();
    if (folder.empty() && haveKey)
        folder = GetString(key, u"SCLastFolder");
    if (folder.empty())
        folder = DesktopFolder();
    int saved = 0;
    if (dib)
    {
        const std::u16string proposed = UniqueIn(folder, Text(CScreenCaptureDlg::kTextFileName));
        CDIBPtr picture;
        {
            CDIBFactoryLock factory;
            if (factory.IsValid())
                picture = factory->CreateFromGlobal(dib);
        }
        // The block is freed here only when no picture came of it; otherwise this function does
        // not touch the handle again.
        if (picture.IsNull())
            GlobalFree(dib);
        else
        {
            RestoreFramesAfterCapture();
            CSaveImageOptions o;
            o.resources = AfxGetResourceHandle();
            o.owner = o.dialogOwner = state.saveParent;
            o.bitmap = picture;
            o.quiet = FALSE;
            o.title = Text(CScreenCaptureDlg::kTextSaveTitle);
            o.paramsKey = kScreenCaptureKey;
            o.paramsName = u"CapImgSaveOs";
            // The format id packs its letters from the low byte up, so "JPG" is 0x47504A. It stays
            // the choice when no earlier format of the right size is stored.
            uint32_t format = 'J' | ('P' << 8) | ('G' << 16);
            if (haveKey)
                GetBinary(key, u"SCPrevFormat", format);
            o.formatId = format;
            // _TRUNCATE cuts a path that is too long instead of treating it as an error.
            wcsncpy_s(o.targetPath, MAX_PATH, proposed.c_str(), _TRUNCATE);
            saved = RunSaveImageAsDialog(o);
            if (saved && haveKey)
            {
                PutBinary(key, u"SCPrevFormat", &o.formatId, sizeof(uint32_t));
                // The last folder is remembered only while no capture folder is in force, because
                // a capture folder that is set would take precedence over it next time.
                if (!state.useCaptureFolder)
                {
                    const std::u16string last = FolderOf(o.targetPath);
                    RegSetValueExW(key, u"SCLastFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(last.c_str()),
                                   DWORD((last.size() + 1) * 2));
                }
            }
        }
    }
    if (haveKey)
        RegCloseKey(key);
    return saved;
}

// Writes the bitmap to a file and passes that file to the configured editor. The file is written
// and the frames are restored before the editor is looked at, so without an editor the picture is
// still left in the folder.
int OpenCaptureInEditor(HGLOBAL dib, int value)
{
    (void)value;
    ScreenCaptureState& state = GetScreenCaptureState();
    std::u16string lower = state.editorPath;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    // The search covers the whole path, so a folder name that contains a fragment counts as well.
    const bool second = lower.find(kSecondEditorFragment) != std::u16string::npos;
    const bool older = lower.find(kOlderEditorFragment) != std::u16string::npos;
    const bool thisProgram = lower.find(kThisProgramFragment) != std::u16string::npos;
    // The editors that take a temporary file get one; any other a file on the desktop.
    const std::u16string folder =
        second || older ? win32::Utf8ToUtf16(win32::UserTempDir()) : DesktopFolder();
    std::error_code made;
    // The error_code form does not throw on a file system error. A folder that could not be made
    // shows up below, when the file cannot be created.
    std::filesystem::create_directories(win32::Utf16ToUtf8(folder), made);
    const std::u16string path = UniqueIn(folder, Text(CScreenCaptureDlg::kTextEditorFileName));
    // WriteDibAsBmpFile frees dib whatever it returns, so the handle is dead after this line.
    const int written = WriteDibAsBmpFile(dib, path);
    RestoreFramesAfterCapture();
    // No editor, or no file to open: nothing starts.
    if (state.editorPath.empty() || written != kBmpWritten)
        return 0;
    std::u16string parameters;
    // These editors get the path bare behind a switch. Others get it in quotes, so that spaces do
    // not split it, and /ee is added when the path contains this program's fragment.
    if (second || older)
        parameters = u"/[TEMP] " + path;
    else
        parameters = u"\"" + path + u"\"" + (thisProgram ? u" /ee" : u"");
    ShellExecuteW(state.saveParent, u"open", state.editorPath.c_str(), parameters.c_str(), nullptr, SW_SHOW);
    return 1;
}

// ---- the dialog -----------------------------------------------------------------------------------------------

BOOL CScreenCaptureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND sizes = ::GetDlgItem(m_hWnd, kRegionSizes);
    const SIZE screen = capture::ScreenSize();
    // Stored settings are replayed onto the controls; without a key the branch below sets up the
    // defaults.
    if (LoadScreenCaptureSettings(settings))
    {
        // BM_CLICK takes the same way as a user's click: OnCommand finds the button and
        // ApplySource sets the controls and the enable flags. The flags used further down are
        // therefore fresh, except for source 7 and start 2, whose handlers return early and keep
        // the stored ones. A number not in the table clicks nothing.
        for (const SourceButton& b : kSourceButtons)
            if (b.source == settings.source)
                SendDlgItemMessage(b.id, BM_CLICK, 0, 0);
        // The stored number indexes a table of three, so anything outside 0 to 2 is passed over
        // and no button is clicked.
        if (settings.destination >= 0 && settings.destination < 3)
            SendDlgItemMessage(kDestinationButtons[settings.destination], BM_CLICK, 0, 0);
        if (settings.initCapture >= 0 && settings.initCapture < 3)
            SendDlgItemMessage(kStartButtons[settings.initCapture], BM_CLICK, 0, 0);
        CheckDlgButton(kIncludeCursor, settings.includeCursor ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kOpenInEditor, settings.openInEditor ? BST_CHECKED : BST_UNCHECKED);
        ::EnableWindow(::GetDlgItem(m_hWnd, kIncludeCursor), settings.incMouseCursorEnWin);
        ::EnableWindow(::GetDlgItem(m_hWnd, kHotKey), settings.hotkeyEnWin);
        ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteSize), settings.btnDelEnWin);
        ::EnableWindow(sizes, settings.cbRegionSizeEnWin);
        ::EnableWindow(::GetDlgItem(m_hWnd, kDelaySpin), settings.udEnWin);
        // The hot key control packs the key code in the low byte and the modifiers in the high
        // byte. CollectSettings takes them apart the same way.
        SendDlgItemMessage(kHotKey, HKM_SETHOTKEY, MAKEWORD(settings.virtualKeyCode, settings.hotKeyModifiers), 0);
        ::EnableWindow(::GetDlgItem(m_hWnd, kDelay), settings.editTimerEnWin);
        ::SetDlgItemInt(m_hWnd, kDelay, UINT(std::max(0, settings.timerDelay)), FALSE);
        if (settings.udEnWin)
            SendDlgItemMessage(kDelaySpin, UDM_SETRANGE32, 0, 60);
        // Added in the stored order, so the entry that opens the size dialog has to be last in the
        // saved list as well.
        for (const std::u16string& item : settings.regionSizes)
            ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    else
    {
        // The first run: the whole screen, to a file, at the hot key Ctrl+Shift+P.
        ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteSize), FALSE);
        ::EnableWindow(sizes, FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kDelay), FALSE);
        ::SetDlgItemInt(m_hWnd, kDelay, 5, FALSE);
        SendDlgItemMessage(kSource0, BM_CLICK, 0, 0);
        SendDlgItemMessage(kDestination1, BM_CLICK, 0, 0);
        SendDlgItemMessage(kStartHotKey, BM_CLICK, 0, 0);
        SendDlgItemMessage(kHotKey, HKM_SETHOTKEY, MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
        // Relies on the string ids of the basic sizes being consecutive, with kTextSize1280 just
        // past them.
        for (UINT id = kTextFirstSize; id < kTextSize1280; ++id)
            ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(id).c_str()));
        // The two largest sizes are offered only if the screen can hold them: 1280 by 800 fails on
        // the height. The entry for another size is added after them, since its place at the end
        // is how it is recognised.
        if (screen.cx >= 1280 && screen.cy >= 1024)
            ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kTextSize1280).c_str()));
        if (screen.cx >= 1600 && screen.cy >= 1200)
            ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kTextSize1600).c_str()));
        ::SendMessageW(sizes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(kTextOtherSize).c_str()));
    }
    ::SendMessageW(sizes, CB_SETCURSEL, 0, 0);
    if (IsDlgButtonChecked(kDestination0) == BST_CHECKED)
        ::EnableWindow(::GetDlgItem(m_hWnd, kOpenInEditor), FALSE);
    return TRUE;
}

// Records the source and brings the dependent controls into line. Source 3 enables the size list
// and its delete button; sources 3 and 4 clear and disable the cursor box; the rest enable that
// box only. The EnWin flags repeat these states so that they can be saved. Source 7 changes
// nothing but the number.
void CScreenCaptureDlg::ApplySource(int source)
{
    settings.source = source;
    if (source == 7)
        return;
    HWND cursor = ::GetDlgItem(m_hWnd, kIncludeCursor);
    const bool region = source == 3;
    const bool none = source == 4;
    ::EnableWindow(::GetDlgItem(m_hWnd, kRegionSizes), region);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteSize), region);
    ::EnableWindow(cursor, !region && !none);
    if (region || none)
        CheckDlgButton(kIncludeCursor, BST_UNCHECKED);
    settings.btnDelEnWin = settings.cbRegionSizeEnWin = region ? 1 : 0;
    settings.incMouseCursorEnWin = region || none ? 0 : 1;
}

// Shows the text that belongs to the destination and hides the other two. The editor box is
// disabled for 0 and enabled for 1, while 2 leaves it as it was.
void CScreenCaptureDlg::ApplyDestination(int destination)
{
    settings.destination = destination;
    const UINT texts[] = {kDestinationText0, kDestinationText1, kDestinationText2};
    for (int i = 0; i < 3; ++i)
        ::ShowWindow(::GetDlgItem(m_hWnd, texts[i]), i == destination ? SW_SHOW : SW_HIDE);
    if (destination == 0)
        ::EnableWindow(::GetDlgItem(m_hWnd, kOpenInEditor), FALSE);
    else if (destination == 1)
        ::EnableWindow(::GetDlgItem(m_hWnd, kOpenInEditor), TRUE);
}

// Start 0 enables the hot key field, 1 the delay and its spin, each at the cost of the other, and
// the flags for saving follow. Start 2 records the number only, so the controls keep their last
// state.
void CScreenCaptureDlg::ApplyStart(int start)
{
    settings.initCapture = start;
    if (start == 2)
        return;
    const bool hotKey = start == 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, kHotKey), hotKey);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDelay), !hotKey);
    ::EnableWindow(::GetDlgItem(m_hWnd, kDelaySpin), !hotKey);
    settings.hotkeyEnWin = hotKey ? 1 : 0;
    settings.editTimerEnWin = settings.udEnWin = hotKey ? 0 : 1;
    if (hotKey)
        ::SetFocus(::GetDlgItem(m_hWnd, kHotKey));
    else
    {
        SendDlgItemMessage(kDelaySpin, UDM_SETRANGE32, 0, 60);
        ::SetFocus(::GetDlgItem(m_hWnd, kDelaySpin));
    }
}

// Acts only on the last entry, which stands for a size yet to be entered; other choices need no
// work. However the size dialog ends, the first entry is selected afterwards, so the last one does
// not stay chosen.
void CScreenCaptureDlg::OnRegionSizeChosen()
{
    HWND sizes = ::GetDlgItem(m_hWnd, kRegionSizes);
    const LRESULT count = ::SendMessageW(sizes, CB_GETCOUNT, 0, 0);
    const LRESULT chosen = ::SendMessageW(sizes, CB_GETCURSEL, 0, 0);
    if (count <= 0 || chosen != count - 1)
        return;
    CScreenCaptureSizeDlg size(this);
    if (size.DoModal() == IDOK)
    {
        const SIZE screen = capture::ScreenSize();
        // A size may equal the screen's but not exceed it. A field without a readable number
        // arrives as 0 and is refused here too.
        if (size.width <= 0 || size.height <= 0 || size.width > screen.cx || size.height > screen.cy)
            MessageBoxW(m_hWnd, Text(kTextSizeOutside).c_str(), Text(kCaptionProduct).c_str(), MB_OK);
        else
        {
            const std::u16string text = RegionSizeText(size.width, size.height);
            // Start index -1 searches the whole list. A new size goes in at the front, which keeps
            // the special entry last and makes the selection below land on the new size.
            if (::SendMessageW(sizes, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())) ==
                CB_ERR)
                ::SendMessageW(sizes, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            else
                MessageBoxW(m_hWnd, Text(kTextDuplicateSize).c_str(), Text(kCaptionProduct).c_str(), MB_OK);
        }
    }
    ::SendMessageW(sizes, CB_SETCURSEL, 0, 0);
}

BOOL CScreenCaptureDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
    {
        // The Apply methods return nothing, so the comma form runs the handler and then reports
        // the message as handled.
        for (const SourceButton& b : kSourceButtons)
            if (b.id == id)
                return ApplySource(b.source), TRUE;
        for (int i = 0; i < 3; ++i)
        {
            if (kDestinationButtons[i] == id)
                return ApplyDestination(i), TRUE;
            if (kStartButtons[i] == id)
                return ApplyStart(i), TRUE;
        }
        if (id == kDeleteSize)
        {
            HWND sizes = ::GetDlgItem(m_hWnd, kRegionSizes);
            const LRESULT count = ::SendMessageW(sizes, CB_GETCOUNT, 0, 0);
            const LRESULT chosen = ::SendMessageW(sizes, CB_GETCURSEL, 0, 0);
            // The last entry cannot be deleted, and at least one real size must remain: with three
            // entries one can go, with two the click does nothing.
            if (chosen >= 0 && chosen != count - 1 && count >= 3)
            {
                ::SendMessageW(sizes, CB_DELETESTRING, WPARAM(chosen), 0);
                ::SendMessageW(sizes, CB_SETCURSEL, 0, 0);
            }
            return TRUE;
        }
        if (id == kHelp)
        {
            HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT, kHelpTopic);
            return TRUE;
        }
    }
    if (id == kRegionSizes && code == CBN_SELCHANGE)
    {
        OnRegionSizeChosen();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Copies the check boxes, the delay and the hot key into settings. Source, destination and start
// are already there, kept up to date by the Apply methods on each click.
void CScreenCaptureDlg::CollectSettings()
{
    settings.includeCursor = IsDlgButtonChecked(kIncludeCursor) == BST_CHECKED ? 1 : 0;
    settings.openInEditor = IsDlgButtonChecked(kOpenInEditor) == BST_CHECKED ? 1 : 0;
    BOOL translated = FALSE;
    settings.timerDelay = int32_t(::GetDlgItemInt(m_hWnd, kDelay, &translated, TRUE));
    // GetDlgItemInt returns 0 for unreadable text as well as for a real 0, so the flag tells them
    // apart. The -1 is outside the range OnOK accepts for a delayed start, and OnInitDialog shows
    // it as 0.
    if (!translated)
        settings.timerDelay = -1;
    const WORD hotKey = WORD(SendDlgItemMessage(kHotKey, HKM_GETHOTKEY, 0, 0));
    settings.virtualKeyCode = LOBYTE(hotKey);
    settings.hotKeyModifiers = HIBYTE(hotKey);
}

// Reads the controls, checks them, reorders the size list, saves, minimises the frames and only
// then starts the capture. As saving comes first, a refused start still leaves the new settings
// stored.
void CScreenCaptureDlg::OnOK()
{
    CollectSettings();
    EndDialog(IDOK);
    ScreenCaptureRequest request{};
    if (settings.initCapture == kStartHotKey)
    {
        if (!settings.virtualKeyCode)
        {
            MessageBoxW(m_hWnd, Text(kTextNoKey).c_str(), Text(kCaptionProduct).c_str(), MB_OK);
            m_nModalResult = 0;
            return;
        }
        // The control's modifiers as the registration's: Alt 1, Control 2, Shift 4.
        request.hotKeyModifiers = uint16_t(((settings.hotKeyModifiers & HOTKEYF_ALT) ? 1 : 0) |
                                           ((settings.hotKeyModifiers & HOTKEYF_CONTROL) ? 2 : 0) |
                                           ((settings.hotKeyModifiers & HOTKEYF_SHIFT) ? 4 : 0));
        request.hotKeyCode = settings.virtualKeyCode;
    }
    // The limits are those of the spin control, but the field can be typed into, so they are
    // checked again. This return comes before anything is saved or any frame is minimised.
    if (settings.initCapture == kStartDelayed && (settings.timerDelay < 0 || settings.timerDelay > 60))
    {
        m_nModalResult = 0;
        return;
    }
    // The region size chosen (the typed text when none or the first is).
    HWND sizes = ::GetDlgItem(m_hWnd, kRegionSizes);
    const LRESULT count = ::SendMessageW(sizes, CB_GETCOUNT, 0, 0);
    const LRESULT chosen = ::SendMessageW(sizes, CB_GETCURSEL, 0, 0);
    WCHAR text[64] = {};
    if (chosen > 0)
        ::SendMessageW(sizes, CB_GETLBTEXT, WPARAM(chosen), reinterpret_cast<LPARAM>(text));
    else
        ::GetWindowTextW(sizes, text, 64);
    int width = 0, height = 0;
    // Text that gives no size, such as an entry without numbers, leaves the previous fixed width
    // and height in place.
    if (ParseRegionSize(text, width, height))
        settings.fixedWidth = width, settings.fixedHeight = height;
    // Rebuilt from the list box, so that sizes added or deleted in this session are saved.
    settings.regionSizes.clear();
    for (LRESULT i = 0; i < count; ++i)
    {
        WCHAR item[64] = {};
        ::SendMessageW(sizes, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item));
        settings.regionSizes.push_back(item);
    }
    const std::u16string picked = text;
    // The size used moves to the front: A, B, C, other with B chosen becomes B, A, C, other. The
    // last entry must stay last and is not moved. The test for a negative choice is needed for an
    // empty list, where -1 equals count - 1.
    if (!picked.empty() && (chosen < 0 || chosen != count - 1))
    {
        settings.regionSizes.erase(std::remove(settings.regionSizes.begin(), settings.regionSizes.end(), picked),
                                   settings.regionSizes.end());
        settings.regionSizes.insert(settings.regionSizes.begin(), picked);
    }
    SaveScreenCaptureSettings(settings);

    request.source = settings.source;
    request.startKind = settings.initCapture;
    request.destination = settings.destination;
    request.includeCursor = settings.includeCursor;
    request.showTips = showTips;
    request.delaySeconds = settings.timerDelay;
    request.fixedWidth = settings.fixedWidth;
    request.fixedHeight = settings.fixedHeight;
    request.mainWindow = mainWindow;
    // The open frames are minimised, up to the first one hidden or disabled.
    for (HWND frame : GetScreenCaptureState().frames)
    {
        if (!::IsWindow(frame) || !::IsWindowVisible(frame) || !::IsWindowEnabled(frame))
            break;
        ::ShowWindow(frame, SW_MINIMIZE);
    }
    // A clipboard capture hands no bitmap to this code, so it only needs the frames back. The
    // other two callbacks call RestoreFramesAfterCapture themselves while they deal with the
    // bitmap.
    if (settings.destination == kDestinationClipboard)
        request.restoreCallback = &RestoreFramesAfterCapture;
    else if (settings.destination == kDestinationFile)
        request.resultCallback = &SaveCapture;
    else
        request.resultCallback = &OpenCaptureInEditor;
    lastStart = StartScreenCapture(&request);
    // Refused (a hot key that cannot be grabbed): no capture will restore the frames.
    if (!lastStart)
        RestoreFramesAfterCapture();
}

// ---- the size dialog ------------------------------------------------------------------------------------------

BOOL CScreenCaptureSizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const SIZE screen = capture::ScreenSize();
    ::SetDlgItemInt(m_hWnd, kWidth, UINT(width), FALSE);
    ::SetDlgItemInt(m_hWnd, kHeight, UINT(height), FALSE);
    // The spins stop at the screen's size, but typed numbers may go beyond it, which is why
    // OnRegionSizeChosen checks again.
    SendDlgItemMessage(kWidthSpin, UDM_SETRANGE32, 0, screen.cx);
    SendDlgItemMessage(kHeightSpin, UDM_SETRANGE32, 0, screen.cy);
    return TRUE;
}

// Closes with IDOK even when a field holds no number. Such a field becomes 0, and the caller turns
// it down with a message.
void CScreenCaptureSizeDlg::OnOK()
{
    BOOL ok = FALSE;
    width = int(::GetDlgItemInt(m_hWnd, kWidth, &ok, TRUE));
    if (!ok)
        width = 0;
    height = int(::GetDlgItemInt(m_hWnd, kHeight, &ok, TRUE));
    if (!ok)
        height = 0;
    EndDialog(IDOK);
}

// ---- the command ----------------------------------------------------------------------------------------------

INT_PTR RunScreenCaptureCommand(HWND parent, const std::u16string& captureFolder)
{
    if (!IsFeatureAvailable(CScreenCaptureDlg::kFeature))
        return 0;
    CScreenCaptureDlg dialog(CWnd::FromHandle(parent));
    CLumioApp* app = GetLumioApp();
    dialog.SetShowTips(app ? app->GetGlobalOptions().showScreenCapTips : 1);
    // Filled as a local and assigned in one go below, so nothing from an earlier run, such as old
    // frame handles, is carried over.
    ScreenCaptureState state;
    if (app)
        for (CLumioFrame* frame : app->GetFrameRegistry().CollectAll())
            if (frame && (frame->GetKind() == FrameKind::Viewer || frame->GetKind() == FrameKind::Browser))
                state.frames.push_back(frame->GetSafeHwnd());
    CPhotoEditorList editors;
    editors.Load(kPhotoEditorsKey);
    // With no default editor the path stays empty, and OpenCaptureInEditor then writes its file
    // without starting anything.
    if (const PhotoEditor* editor = editors.GetAt(editors.GetDefaultIndex()))
        state.editorPath = editor->GetPath();
    // An empty argument means the program's own folder. With the flag set below, SaveCapture
    // proposes this folder and does not record the last one used.
    state.captureFolder = captureFolder.empty() ? win32::Utf8ToUtf16(win32::ProgramDir()) : captureFolder;
    state.useCaptureFolder = true;
    state.productKey = app && !app->GetProductKey().empty() ? app->GetProductKey() : std::u16string(LUMIO_PRODUCT_KEY);
    state.helpFile = HelpFilePath;
    state.saveParent = parent;
    // Must come before DoModal: OnOK minimises the frames listed here, and the callbacks take
    // their folder, editor and owner window from it.
    GetScreenCaptureState() = state;
    // The tray window is preferred as the capture's main window; parent serves when there is no
    // application object or no tray window.
    dialog.SetMainWindow(app && app->GetTrayWindow() ? app->GetTrayWindow() : parent);
    return dialog.DoModal();
}
