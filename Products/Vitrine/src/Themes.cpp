// Theme description files and their pictures.

#include "Products/Vitrine/Themes.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Platform/win32/Profile.h"
#include "Platform/win32/Utf.h"

#include <dirent.h>
#include <sys/stat.h>

namespace
{
constexpr int kValueChars = 260; // a value's buffer: at most 259 characters count
constexpr int kThemePictureBits = 32;
constexpr char16_t kButtonSections[BUTTON_NAMED][9] = {u"Previous", u"Pause", u"Play", u"Next", u"Close"};

std::u16string ReadValue(const std::u16string& iniPath, const char16_t* section, const char16_t* key,
                         const char16_t* fallback = u"")
{
    WCHAR buffer[kValueChars] = {};
    GetPrivateProfileStringW(section, key, fallback, buffer, kValueChars, iniPath.c_str());
    return buffer;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string Trim(const std::u16string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}
} // namespace

int ProfileInteger(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    {
        value = value * 10 + (text[i] - u'0');
        if (value > 0x7fffffffLL)
            value = 0x7fffffffLL; // stays within an int, as the C conversion saturates
    }
    return static_cast<int>(negative ? -value : value);
}

CornerValue ParseCornerValue(const std::u16string& value)
{
    CornerValue corner;
    const std::u16string whole = Trim(value);
    const size_t last = whole.rfind(u',');
    if (last == std::u16string::npos)
    {
        corner.file = whole;
        return corner;
    }
    corner.file = Trim(whole.substr(last + 1));
    const std::u16string numbers = Trim(whole.substr(0, last));
    const size_t first = numbers.find(u',');
    if (first == std::u16string::npos)
    {
        // "7,tl.png": the one number is y.
        corner.y = ProfileInteger(numbers);
        return corner;
    }
    corner.x = ProfileInteger(Trim(numbers.substr(0, first)));
    corner.y = ProfileInteger(Trim(numbers.substr(first + 1)));
    return corner;
}

CDIBPtr LoadThemePicture(const std::u16string& path)
{
    Image image(path.c_str(), u"LumioVT12");
    ImageLoadOptions options;
    options.bitsPerPixel = kThemePictureBits;
    if (!image.Load(options))
        return {};
    CDIBPtr picture = image.GetPageDIB(image.GetCurrentPage());
    if (picture.IsNull() || picture->GetBitCount() != kThemePictureBits)
        return {};
    return picture;
}

void ResetStyle(STYLERES& style)
{
    for (BUTTONRES& button : style.button)
        button = BUTTONRES{};
    style.frame = FRAMERES{};
    style.buttons = 0;
}

CStyleList::CStyleList(StyleListOptions options)
    : loader(options.loader ? std::move(options.loader) : ThemePictureLoader(&LoadThemePicture))
{
}

STYLERES* CStyleList::GetStyle(int index) const
{
    return index >= 0 && index < GetCount() ? styles[static_cast<size_t>(index)].get() : nullptr;
}

int CStyleList::FindStyleIndex(const std::u16string& name) const
{
    for (int i = 0; i < GetCount(); ++i)
    {
        if (styles[static_cast<size_t>(i)]->name == name)
            return i;
    }
    return -1;
}

STYLERES* CStyleList::FindStyle(const std::u16string& name) const
{
    return GetStyle(FindStyleIndex(name));
}

void CStyleList::ClearStyles()
{
    styles.clear();
    defaultStyle = nullptr;
}

// A picture named by the theme: a name that leaves the theme's folder
// (absolute, or ".." above it) counts as missing.
CDIBPtr CStyleList::Picture(const std::u16string& folder, const std::u16string& name) const
{
    if (name.empty())
        return {};
    WCHAR path[MAX_PATH * 4] = {};
    if (!ResolveInsideFolder(folder.c_str(), name.c_str(), path, static_cast<int>(std::size(path))))
        return {};
    struct stat st;
    if (::stat(win32::Utf16ToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return loader(path);
}

bool CStyleList::LoadThemes(const std::u16string& themeRoot)
{
    root = themeRoot;
    if (DIR* dir = ::opendir(win32::Utf16ToUtf8(root).c_str()))
    {
        std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, &::closedir);
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::u16string folder = root + win32::Utf8ToUtf16(name);
            struct stat st;
            if (::stat(win32::Utf16ToUtf8(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
            LoadTheme(folder + u"/" + win32::Utf8ToUtf16(name) + u".ini");
        }
    }
    if (defaultStyle)
        return true;
    ClearStyles();
    return false;
}

bool CStyleList::LoadTheme(const std::u16string& iniPath)
{
    auto style = std::make_unique<STYLERES>();
    ResetStyle(*style);
    if (!ReadThemeFrame(*style, iniPath))
        return false;
    if (ProfileInteger(ReadValue(iniPath, u"Info", u"ButtonsInclude", u"0")) == 1)
    {
        if (!ReadThemeButtons(style->button, iniPath))
            return false;
        style->buttons = 1;
        if (!defaultStyle)
            defaultStyle = style.get();
    }
    else
    {
        style->buttons = 0;
    }
    styles.push_back(std::move(style));
    return true;
}

bool CStyleList::ReadThemeFrame(STYLERES& style, const std::u16string& iniPath)
{
    style.name = ReadValue(iniPath, u"Info", u"styleName", u"0");
    const std::u16string folder = FolderOf(iniPath);
    FRAMERES& frame = style.frame;
    frame.shadowX = ProfileInteger(ReadValue(iniPath, u"FrameCorner", u"ShadowshiftX", u"0"));
    frame.shadowY = ProfileInteger(ReadValue(iniPath, u"FrameCorner", u"ShadowshiftY", u"0"));

    struct Corner
    {
        const char16_t* key;
        CDIBPtr* picture;
        int* x;
        int* y;
        bool keepsOffsets;
    };
    const Corner corners[] = {
        {u"Topleft", &frame.topLeft, &frame.topLeftX, &frame.topLeftY, true},
        {u"Topright", &frame.topRight, &frame.topRightX, &frame.topRightY, false},
        {u"Bottomleft", &frame.bottomLeft, &frame.bottomLeftX, &frame.bottomLeftY, false},
        {u"Bottomright", &frame.bottomRight, &frame.bottomRightX, &frame.bottomRightY, true},
    };
    for (const Corner& corner : corners)
    {
        const CornerValue value = ParseCornerValue(ReadValue(iniPath, u"FrameCorner", corner.key));
        *corner.x = corner.keepsOffsets ? value.x : 0;
        *corner.y = corner.keepsOffsets ? value.y : 0;
        *corner.picture = Picture(folder, value.file);
        if (corner.picture->IsNull())
            return false;
    }
    const std::pair<const char16_t*, CDIBPtr*> edges[] = {
        {u"left", &frame.left}, {u"top", &frame.top}, {u"right", &frame.right}, {u"bottom", &frame.bottom}};
    for (const auto& [key, picture] : edges)
    {
        *picture = Picture(folder, ReadValue(iniPath, u"FrameBorder", key));
        if (picture->IsNull())
            return false;
    }
    frame.texture = Picture(folder, ReadValue(iniPath, u"Info", u"BkTexture"));
    return true;
}

bool CStyleList::ReadThemeButtons(BUTTONRES* buttons, const std::u16string& iniPath)
{
    const std::u16string folder = FolderOf(iniPath);
    for (int i = 0; i < BUTTON_NAMED; ++i)
    {
        const std::pair<const char16_t*, CDIBPtr*> states[] = {
            {u"Down", &buttons[i].down}, {u"Hover", &buttons[i].hover}, {u"Normal", &buttons[i].normal}};
        for (const auto& [key, picture] : states)
        {
            *picture = Picture(folder, ReadValue(iniPath, kButtonSections[i], key));
            if (picture->IsNull())
                return false;
        }
    }
    return true;
}
