/*
 * Makes a picture the desktop wallpaper, or puts the earlier one back when no source is given. The
 * picture is loaded near screen size, turned, cropped and scaled, then written as a BMP under a
 * temporary name and moved into the user's data folder. After that both paths meet: the system is
 * told of the wallpaper first, and the desktop registry values are written only if it accepts. A
 * progress window, where one could be created, runs alongside and can cancel the work until the
 * applying step.
 */
#include "Products/Lumio/app/Wallpaper.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/Scale.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
constexpr uint32_t kFormatBmp = 0x504D42u; // "BMP"
constexpr int kScaleMode = 5;
constexpr int kEightBitScreen = 8;
constexpr int kLoaderModePalette = 3;
constexpr int kLoaderModePlain = 1;
constexpr int kMostMessage = 290;
constexpr int kMostErrorText = 80;
constexpr DWORD kSettleMs = 100;
const char16_t kDesktopKey[] = u"Control Panel\\desktop";
const char16_t kDefaultFile[] = u"Vor Wallpaper.bmp";

std::u16string Text(HINSTANCE resources, UINT id)
{
    WCHAR buffer[MAX_PATH + 1] = {};
    // A missing string loads as length 0 and comes back empty, which callers can test for.
    return LoadStringW(resources, id, buffer, MAX_PATH + 1) > 0 ? std::u16string(buffer) : std::u16string();
}

std::u16string ReadString(HKEY key, const char16_t* name)
{
    WCHAR buffer[261] = {}; // 522 bytes
    // One character less than the zeroed buffer is offered, so a value stored without its
    // terminator still ends in a null. A longer value makes the query fail and reads as empty.
    DWORD size = sizeof buffer - sizeof(WCHAR), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return buffer;
}

void WriteString(HKEY key, const char16_t* name, const std::u16string& value)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(WCHAR)));
}

SIZE ScreenSize()
{
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Falls back to the full-screen window metrics when the primary size reads as zero.
    if (screen.cx == 0)
        screen = SIZE{GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
    return screen;
}

// Writes the picture as a BMP file; false when it could not be.
bool WriteBmp(const CDIBPtr& picture, const std::u16string& path, CProgressWindow* progress)
{
    CImageFileWriter writer;
    if (writer.Open(kFormatBmp, path.c_str()) != 0)
        return false;
    IEP_ImageRecord record{};
    record.header = picture->GetInfoHeader();
    record.bits = picture->GetBits();
    record.pixelFormat = picture->GetPixelFormat();
    // The progress window is also the callback's context, so without one there must be no
    // callback.
    const ImageWriteProgress callback = progress ? CProgressWindow::ProgressCallback : nullptr;
    if (writer.WritePage(0, 1, &record, nullptr, callback, progress, 1) != 0)
    {
        writer.Abandon();
        return false;
    }
    return writer.Close(callback, progress, false, nullptr, 0, 0, 0) == 0;
}

// Restores the cursor on whichever return path is taken. It has to be created before the wait
// cursor is set, or it would save that one.
struct CursorKeeper
{
    HCURSOR old = GetCursor();
    ~CursorKeeper() { SetCursor(old); }
};
// Turns, cuts and scales the loaded picture as the flags and the crop (in
// the full picture's pixels, rewritten into the loaded picture's) ask.
CDIBPtr ShapeForScreen(CDIBPtr pixels, UINT flags, RECT* crop, bool cropped, int fullWidth, int fullHeight,
                       CProgressWindow* progress)
{
    // One turn at most: if several flags are set, 180 wins over left and left over right.
    const int angle = (flags & kWallpaperRotate180)   ? 180
                      : (flags & kWallpaperRotateLeft)  ? -90
                      : (flags & kWallpaperRotateRight) ? 90
                                                        : 0;
    if (angle != 0)
    {
        CDIBPtr turned = IP_RotateDIB(pixels, angle, nullptr, nullptr);
        // A failed turn, cut or scale gives a null picture; the step is then skipped and the work
        // goes on with what it had.
        if (!turned.IsNull())
            pixels = turned;
    }
    if (cropped && fullWidth > 0 && fullHeight > 0)
    {
        // Rewrites the caller's rectangle in place. With no turn, a 4000 wide picture loaded at
        // 2000 takes left 1000 to 500 and right 1999 to 1000, as MulDiv rounds 999.5 up.
        crop->left = MulDiv(crop->left, pixels->GetWidth(), fullWidth);
        crop->right = MulDiv(crop->right, pixels->GetWidth(), fullWidth);
        crop->top = MulDiv(crop->top, pixels->GetHeight(), fullHeight);
        crop->bottom = MulDiv(crop->bottom, pixels->GetHeight(), fullHeight);
        // Inclusive corners; the cut stays inside the picture.
        RECT cut{std::max<LONG>(crop->left, 0), std::max<LONG>(crop->top, 0),
                 std::min<LONG>(crop->right + 1, pixels->GetWidth()),
                 std::min<LONG>(crop->bottom + 1, pixels->GetHeight())};
        // A crop lying outside the picture leaves nothing to cut, so the whole picture is kept.
        if (cut.right > cut.left && cut.bottom > cut.top)
        {
            CDIBPtr part = IP_CropDIB(pixels, cut, nullptr, nullptr);
            if (!part.IsNull())
                pixels = part;
        }
    }
    CDIBPtr scaled;
    if (flags & kWallpaperFit)
    {
        if (progress)
            progress->SetTextId(IDS_WALLPAPER_RESIZING);
        const SIZE s = ScreenSize();
        const int w = pixels->GetWidth(), h = pixels->GetHeight();
        // A picture that already matches the screen in width or height is not scaled.
        if (w != s.cx && h != s.cy && w > 0 && h > 0)
        {
            // The smaller ratio keeps the whole picture on screen: 4000 x 3000 on 1920 x 1080
            // gives min(0.48, 0.36), so 1440 x 1080.
            const double factor = std::min(double(s.cx) / w, double(s.cy) / h);
            scaled = IP_ScaleDIBCopy(pixels, int(w * factor + 0.5), int(h * factor + 0.5), kScaleMode, nullptr,
                                     nullptr);
        }
    }
    else if (flags & kWallpaperStretch)
    {
        if (progress)
            progress->SetTextId(IDS_WALLPAPER_RESIZING);
        const SIZE s = ScreenSize();
        // Takes the screen's exact size, so the proportions may change.
        scaled = IP_ScaleDIBCopy(pixels, s.cx, s.cy, kScaleMode, nullptr, nullptr);
    }
    if (!scaled.IsNull())
        pixels = scaled;
    return pixels;
}
} // namespace

// Returns 1 once the wallpaper is applied and 0 on failure or cancel. A null or empty source asks
// for the previous wallpaper. The crop may be null; when used, its corners are inclusive and its
// contents may be overwritten.
int SetDesktopWallpaper(HINSTANCE resources, HWND owner, LPCWSTR source, LPCWSTR developSettings, UINT flags,
                        double scale, RECT* crop)
{
    CursorKeeper cursor;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const std::u16string title = Text(resources, IDS_WALLPAPER_TITLE);
    const std::u16string failed = Text(resources, IDS_WALLPAPER_FAILED);
    auto fail = [&](CProgressWindow* progress) {
        // Hidden first so that the progress window does not stand over the message.
        if (progress)
            progress->Hide();
        MessageBoxW(owner, failed.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
        return 0;
    };
    const std::string data = win32::UserDataDir();
    if (data.empty())
        return fail(nullptr);
    const std::string folder = data + "/Vor Systems/Lumio";
    win32::MakeFolders(folder);
    std::u16string name = Text(resources, IDS_WALLPAPER_FILE);
    if (name.empty())
        name = kDefaultFile;
    const std::u16string target = win32::Utf8ToUtf16(folder) + u"/" + name.substr(0, MAX_PATH);
    // Writing beside the target leaves the existing wallpaper file alone until the new one is
    // complete.
    const std::u16string temporary = target + u".tmp";

    std::unique_ptr<CProgressWindow> progress = CProgressWindow::Create(resources, owner, 0, 0, FALSE, FALSE, FALSE);
    if (progress)
        progress->SetTitle(title.c_str());
    if (source && *source)
    {
        Image picture(source, nullptr);
        const std::u16string path = source;
        // With no slash, find_last_of gives npos and adding 1 wraps to 0, so the whole path is
        // shown.
        const std::u16string fileTitle = path.substr(path.find_last_of(u'/') + 1);
        if (progress)
            progress->SetText((Text(resources, IDS_WALLPAPER_LOADING) + fileTitle).substr(0, kMostMessage).c_str());
        if (developSettings && *developSettings)
            picture.SetDevelopSettings(developSettings);
        const bool quarterTurn = (flags & (kWallpaperRotateLeft | kWallpaperRotateRight)) != 0;
        SIZE screen = ScreenSize();
        // A quarter turn swaps the sides, so a 1920 x 1080 screen needs a picture loaded to fit
        // 1080 x 1920.
        SIZE box = quarterTurn ? SIZE{screen.cy, screen.cx} : screen;
        const bool read = picture.ReadInfo();
        const bool cropped = crop && !IsRectEmpty(crop);
        if (read && cropped)
        {
            const int width = quarterTurn ? picture.GetOriginalHeight(0) : picture.GetOriginalWidth(0);
            const int height = quarterTurn ? picture.GetOriginalWidth(0) : picture.GetOriginalHeight(0);
            const int cropWidth = crop->right - crop->left + 1, cropHeight = crop->bottom - crop->top + 1;
            // Enlarges the load box so that the cropped part alone still fills the screen. With no
            // turn, a 2000 x 1500 crop of a 4000 x 3000 picture on 1920 x 1080 asks for 3840 x
            // 2160.
            if (cropWidth > 0 && cropHeight > 0)
                box = SIZE{MulDiv(box.cx, width, cropWidth), MulDiv(box.cy, height, cropHeight)};
        }
        ImageLoadOptions options;
        options.maxWidth = box.cx;
        options.maxHeight = box.cy;
        options.bitsPerPixel = GetScreenBitDepth();
        options.mode = options.bitsPerPixel == kEightBitScreen ? kLoaderModePalette : kLoaderModePlain;
        options.gamma = scale;
        const bool loaded = read && picture.Load(options);
        // Checked before the picture is, so a cancelled load ends without an error message.
        if (progress && progress->cancelled_)
        {
            progress->Hide();
            return 0;
        }
        CDIBPtr pixels = loaded ? picture.GetPageDIB(picture.GetCurrentPage()) : CDIBPtr();
        if (pixels.IsNull())
        {
            if (progress)
                progress->Hide();
            WCHAR reason[kMostErrorText + 1] = {};
            // Uses the general failure text when the picture offers no reason; both are held to 80
            // characters plus the terminator.
            if (picture.GetErrorText(resources, reason, kMostErrorText) != 0 || !reason[0])
                wcscpy_s(reason, kMostErrorText + 1, failed.substr(0, kMostErrorText).c_str());
            MessageBoxW(owner, reason, title.c_str(), MB_OK | MB_ICONERROR);
            return 0;
        }
        pixels = ShapeForScreen(pixels, flags, crop, cropped, picture.GetOriginalWidth(picture.GetCurrentPage()),
                                picture.GetOriginalHeight(picture.GetCurrentPage()), progress.get());
        DeleteFileW(temporary.c_str());
        if (progress)
            progress->SetTextId(IDS_WALLPAPER_SAVING);
        if (!WriteBmp(pixels, temporary, progress.get()))
        {
            // A cancel during the write is the user's choice and ends without a message.
            if (progress && progress->cancelled_)
                return 0;
            return fail(progress.get());
        }
        // MoveFileW does not replace an existing file, so the old one has to go first.
        DeleteFileW(target.c_str());
        if (!MoveFileW(temporary.c_str(), target.c_str()))
            return fail(progress.get());
    }
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (progress)
    {
        // The cancel flag is not looked at from here on.
        progress->EnableCancel(FALSE);
        progress->SetTextId(IDS_WALLPAPER_APPLYING);
    }
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return fail(progress.get());
    std::u16string wallpaper = target;
    std::u16string tile = (flags & kWallpaperTile) ? u"1" : u"0";
    std::u16string style = u"0";
    // To restore, the path, tiling and style come from the Prev values. Where the tiling or style
    // was not recorded, the flag's tiling and style 0 stand.
    if (!(source && *source))
    {
        wallpaper = ReadString(key, u"PrevWallpaper");
        const std::u16string previousTile = ReadString(key, u"PrevTileWallpaper");
        const std::u16string previousStyle = ReadString(key, u"PrevWallpaperStyle");
        if (!previousTile.empty())
            tile = previousTile;
        if (!previousStyle.empty())
            style = previousStyle;
    }
    // The desktop first: when it refuses, the recorded values stay as they were.
    std::u16string given = wallpaper;
    if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, given.data(), SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    {
        // The key is a plain handle, so each return after opening it must close it by hand.
        RegCloseKey(key);
        return fail(progress.get());
    }
    if (source && *source)
    {
        const std::u16string current = ReadString(key, u"Wallpaper");
        // The user's own wallpaper is kept once; the program's file never replaces it.
        if (_wcsicmp(current.c_str(), target.c_str()) != 0)
        {
            WriteString(key, u"PrevWallpaper", current);
            WriteString(key, u"PrevTileWallpaper", ReadString(key, u"TileWallpaper"));
            WriteString(key, u"PrevWallpaperStyle", ReadString(key, u"WallpaperStyle"));
        }
    }
    WriteString(key, u"Wallpaper", wallpaper);
    WriteString(key, u"TileWallpaper", tile);
    WriteString(key, u"WallpaperStyle", style);
    RegCloseKey(key);
    if (progress)
        progress->PumpMessages();
    Sleep(kSettleMs);
    return 1;
}
