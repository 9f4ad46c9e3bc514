// The HTML renderer's command tags (images, rules, breaks, tabs, styles)
// and its links.
#include "Common/ui/PPHtmlDrawer.h"
#include "PPHtmlSupport.h"

#include "Common/foundation/LocaleFormat.h"
#include "OpenLink.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

using namespace pphtml;

// Carries out the tags that place something other than plain text, and the links around them. Each
// tag handler runs in both passes: measuring updates m_line and moves m_x, while drawing paints at
// m_x and moves it in the same way. Images go through ReadImageAttributes, loading, wrapping and
// placing in ImageTag. Drawing also records link areas, which the mouse handlers later search to
// report hovering and to activate a link. Animated strips are listed in m_animations while
// measuring, advanced by StepAnimations and looked up by order when drawn.
struct CPPHtmlDrawer::ImageAttributes
{
    int index = 0;
    UINT idres = 0, iddll = 0;
    unsigned long long handle = 0;
    int cx = 0, cy = 0;
    // Kept as text because a percentage can be worked out only once the natural size is known.
    std::u16string width = u"100%", height = u"100%";
    int speed = 0;
    DWORD style = 0, hotStyle = 0;
    bool useMask = false;
    // Takes effect only together with useMask, which a mask attribute sets.
    COLORREF mask = RGB(255, 0, 255);
    std::u16string file, srcdll;
};

// ---- command tags ------------------------------------------------------------------------------------------

void CPPHtmlDrawer::RuleTag(const std::u16string& params)
{
    HtmlStyle rule = m_style;
    rule.borderWidth = 1;
    ApplyRule(u"hr", rule);
    bool percent = true;
    int width = 100;
    int thickness = rule.borderWidth;
    COLORREF colour = m_enabled ? rule.text : m_disabledColour;
    for (const auto& a : ReadAttributes(params))
    {
        if (a.name == u"width")
        {
            percent = !a.value.empty() && a.value.back() == u'%';
            width = GetLengthUnit(a.value, 100);
        }
        else if (a.name == u"size")
            thickness = GetLengthUnit(a.value, rule.borderWidth);
        else if (a.name == u"color")
            colour = ColourOf(a.value, rule.text);
    }
    if (m_measure)
    {
        if (percent)
        {
            // The line's final width is not known while measuring, so percentages are collected on
            // the line and the rule counts as one pixel for now.
            m_line.percent += width;
            width = 1;
        }
        m_line.ascent = std::max(m_line.ascent, thickness + kRuleMargin);
        m_line.hAlign = m_style.hAlign;
    }
    else
    {
        // The share is taken of the whole block: 50% of a block 300 wide gives 150.
        if (percent)
            width = MulDiv(m_block.right - m_block.left, width, 100);
        // Half the line's height puts the rule in the middle. A rule 2 thick reserves 2 + 8 = 10
        // pixels and is drawn 5 below the line's top.
        const int y = m_y + m_line.ascent / 2;
        m_draw.DrawStyledLine(m_dc, m_x, y, m_x + width, y, colour, CPPDrawManager::kPenSolid, thickness);
    }
    m_x += width;
}

void CPPHtmlDrawer::BreakTag(const std::u16string& params)
{
    // The first character of the parameters is the separator and is dropped, so "=3" ends the line
    // with a count of 3.
    const int count = GetLengthUnit(params.empty() ? params : params.substr(1), 1);
    FinishLine(count, false);
}

void CPPHtmlDrawer::TabTag(const std::u16string& params)
{
    int count = std::max(GetLengthUnit(params.empty() ? params : params.substr(1), 1), 1);
    // This also protects the remainder and division below from a zero width.
    if (m_tabWidth <= 0)
        return;
    // Reaching the next stop from between two stops uses up one tab. With a tab width of 40 and a
    // count of 2, offset 50 goes to 80 and then 120, while offset 80, already on a stop, goes to
    // 160.
    const int offset = m_x - m_block.left;
    if (offset % m_tabWidth != 0)
    {
        m_x = m_block.left + (offset / m_tabWidth + 1) * m_tabWidth;
        --count;
    }
    m_x += count * m_tabWidth;
}

// Inserts a string resource as one unbroken piece of text. An idres is looked up in the program
// and takes precedence; an iddll is looked up in the drawer's module, or in the program if there
// is none. A string that is empty or not found takes no space.
void CPPHtmlDrawer::StringTag(const std::u16string& params)
{
    UINT idres = 0, iddll = 0;
    for (const auto& a : ReadAttributes(params))
    {
        if (a.name == u"idres")
            idres = static_cast<UINT>(GetLengthUnit(a.value, 0));
        else if (a.name == u"iddll")
            iddll = static_cast<UINT>(GetLengthUnit(a.value, 0));
    }
    std::u16string text;
    if (idres)
        text = LoadResourceString(ProgramModule(), idres);
    else if (iddll)
        text = LoadResourceString(m_module ? m_module : ProgramModule(), iddll);
    if (text.empty())
        return;
    const SIZE extent = TextExtent(text);
    if (m_measure)
        m_line.hAlign = m_style.hAlign;
    const int y = PlaceText(extent.cy);
    if (!m_measure)
    {
        AddLinkArea(m_x, y, m_x + extent.cx, y + extent.cy);
        TextOutW(m_dc, m_x, y, text.c_str(), static_cast<int>(text.size()));
    }
    m_x += extent.cx;
}

namespace
{
// Turns style letters into effect bits and ignores letters it does not know. The letter "s" counts
// only when there is a shadow offset, so the drawer's shadow settings must be in place before the
// tag is read.
DWORD ImageStyle(const std::u16string& letters, int dx, int dy, bool blurred)
{
    DWORD style = 0;
    for (char16_t c : letters)
        switch (c)
        {
        case u'g': style |= CPPDrawManager::kEffectGray; break;
        case u'd': style |= CPPDrawManager::kEffectDarker; break;
        case u'l': style |= CPPDrawManager::kEffectLighter; break;
        case u's':
            if (dx || dy)
                style |= blurred ? CPPDrawManager::kEffectSoftShadow : CPPDrawManager::kEffectHardShadow;
            break;
        default: break;
        }
    return style;
}

constexpr DWORD kShadowBits = CPPDrawManager::kEffectSoftShadow | CPPDrawManager::kEffectHardShadow;

// A percentage of the natural size, or pixels.
int DrawnSize(CPPHtmlDrawer& drawer, const std::u16string& value, int natural)
{
    return drawer.GetLengthUnit(value, natural);
}

// An icon made from a picture's pixels (32-bit with alpha), for icon files.
HICON IconFromBitmap(HBITMAP bitmap)
{
    SIZE size{};
    CPPDrawManager::GetBitmapSize(bitmap, &size);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    ICONINFO info{TRUE, static_cast<DWORD>(size.cx / 2), static_cast<DWORD>(size.cy / 2), mask, bitmap};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies the bitmaps, so the mask can go at once, while the picture remains
    // the caller's to delete.
    DeleteObject(mask);
    return icon;
}
} // namespace

// The attributes of an image tag.
void CPPHtmlDrawer::ReadImageAttributes(const std::u16string& params, ImageAttributes& ia)
{
    for (const auto& a : ReadAttributes(params))
    {
        const std::u16string& v = a.value;
        if (a.name == u"index")
            ia.index = GetLengthUnit(v, 0);
        else if (a.name == u"idres")
            ia.idres = static_cast<UINT>(GetLengthUnit(v, 0));
        else if (a.name == u"iddll")
            ia.iddll = static_cast<UINT>(GetLengthUnit(v, 0));
        else if (a.name == u"handle")
            ia.handle = ReadUnsigned(v);
        else if (a.name == u"file")
            ia.file = v;
        else if (a.name == u"srcdll")
            ia.srcdll = v;
        else if (a.name == u"mask")
        {
            ia.mask = GetStyleColor(v, ia.mask);
            ia.useMask = true;
        }
        else if (a.name == u"style")
            ia.style = ImageStyle(v, m_shadowDx, m_shadowDy, m_blurred);
        else if (a.name == u"hotstyle")
            ia.hotStyle = ImageStyle(v, m_shadowDx, m_shadowDy, m_blurred);
        else if (a.name == u"cx")
            ia.cx = GetLengthUnit(v, 0);
        else if (a.name == u"cy")
            ia.cy = GetLengthUnit(v, 0);
        else if (a.name == u"width")
            ia.width = v;
        else if (a.name == u"height")
            ia.height = v;
        else if (a.name == u"speed")
            ia.speed = GetLengthUnit(v, 0);
    }
}

// The icon of an icon tag at its drawn size; ownIcon is false for a
// handle the caller keeps.
HICON CPPHtmlDrawer::LoadTagIcon(const ImageAttributes& ia, HINSTANCE dll, bool& ownIcon)
{
    HICON icon = nullptr;
    // A size given in percent refers to the system's icon size here, so the default of 100% asks
    // for a standard icon.
    const int systemWidth = GetSystemMetrics(SM_CXICON), systemHeight = GetSystemMetrics(SM_CYICON);
    const int want = DrawnSize(*this, ia.width, systemWidth), wantHeight = DrawnSize(*this, ia.height, systemHeight);
    // Builds an icon from the separate colour and mask bitmaps of a module's resource. Both belong
    // to this function and are deleted once the icon holds its own copies.
    auto fromModule = [&](HINSTANCE module, UINT id) -> HICON {
        HBITMAP mask = nullptr;
        HBITMAP colour = win::LoadIconImage(module, MAKEINTRESOURCEW(id), want, wantHeight, &mask);
        if (!colour)
            return nullptr;
        ICONINFO info{TRUE, static_cast<DWORD>(want / 2), static_cast<DWORD>(wantHeight / 2), mask, colour};
        HICON made = CreateIconIndirect(&info);
        DeleteObject(colour);
        if (mask)
            DeleteObject(mask);
        return made;
    };
    if (ia.idres)
        icon = fromModule(ProgramModule(), ia.idres);
    else if (!ia.file.empty())
    {
        HBITMAP picture = static_cast<HBITMAP>(
            LoadImageW(nullptr, ia.file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (picture)
        {
            // An icon made from a file keeps the picture's own size; the wanted size is not
            // applied to it.
            icon = IconFromBitmap(picture);
            DeleteObject(picture);
        }
    }
    else if (ia.iddll)
        icon = dll ? fromModule(dll, ia.iddll) : nullptr;
    else if (ia.handle)
    {
        icon = reinterpret_cast<HICON>(static_cast<UINT_PTR>(ia.handle));
        // The flag is only ever cleared here, so the caller has to start with true.
        ownIcon = false;
    }
    return icon;
}

// Loads the tag's picture, works out its box, wraps and places it, and draws it in the draw pass.
// The sources are tried in the order idres, file, iddll, handle. An image list tag that names a
// source treats that bitmap as a strip of frames; without one it takes an icon from the drawer's
// own image list.
void CPPHtmlDrawer::ImageTag(int code, const std::u16string& params)
{
    ImageAttributes ia;
    ReadImageAttributes(params, ia);

    // The module of "iddll": the library named by "srcdll", else the drawer's.
    HINSTANCE dll = m_module;
    HINSTANCE loadedDll = nullptr;
    if (ia.iddll && !ia.srcdll.empty())
        dll = loadedDll = win::LoadResourceModule(std::string(ia.srcdll.begin(), ia.srcdll.end()));

    HBITMAP bitmap = nullptr;
    bool ownBitmap = true;
    HICON icon = nullptr;
    bool ownIcon = true;
    SIZE natural{0, 0}, drawn{0, 0};
    int frameWidth = 0, frameHeight = 0;
    bool fromList = false;

    const bool hasSource = ia.idres || !ia.file.empty() || ia.iddll || ia.handle;
    if (code == kTagBmp || (code == kTagImageList && hasSource))
    {
        if (ia.idres)
            bitmap = LoadBitmapW(ProgramModule(), MAKEINTRESOURCEW(ia.idres));
        else if (!ia.file.empty())
            bitmap = static_cast<HBITMAP>(
                LoadImageW(nullptr, ia.file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        else if (ia.iddll)
            bitmap = dll ? LoadBitmapW(dll, MAKEINTRESOURCEW(ia.iddll)) : nullptr;
        else if (ia.handle)
        {
            bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(ia.handle));
            // A bitmap given by handle stays with whoever supplied it and must not be deleted at
            // the end.
            ownBitmap = false;
        }
        CPPDrawManager::GetBitmapSize(bitmap, &natural);
        if (code == kTagBmp)
            drawn = SIZE{DrawnSize(*this, ia.width, natural.cx), DrawnSize(*this, ia.height, natural.cy)};
        else
        {
            // One given side makes the frame square. With neither, the shorter side of the bitmap
            // is used, so a strip of 96 by 16 has frames of 16 by 16.
            if (ia.cx > 0 && ia.cy > 0)
                frameWidth = ia.cx, frameHeight = ia.cy;
            else if (ia.cx > 0)
                frameWidth = frameHeight = ia.cx;
            else if (ia.cy > 0)
                frameWidth = frameHeight = ia.cy;
            else
                frameWidth = frameHeight = std::min(natural.cx, natural.cy);
            drawn = SIZE{DrawnSize(*this, ia.width, frameWidth), DrawnSize(*this, ia.height, frameHeight)};
        }
    }
    else if (code == kTagIcon)
    {
        icon = LoadTagIcon(ia, dll, ownIcon);
        CPPDrawManager::GetIconSize(icon, &drawn);
    }
    else if (code == kTagImageList)
    {
        fromList = true;
        if (m_imageList && ia.index >= 0 && ia.index < ImageList_GetImageCount(m_imageList))
        {
            // ImageList_GetIcon creates a new icon, so ownIcon stays true and the icon is
            // destroyed at the end.
            icon = ImageList_GetIcon(m_imageList, ia.index, 0);
            drawn = SIZE{DrawnSize(*this, ia.width, m_imageSize.cx), DrawnSize(*this, ia.height, m_imageSize.cy)};
        }
    }
    // The library can be released now, since the bitmap or icon loaded from it is an object of its
    // own.
    if (loadedDll)
        win::FreeResourceModule(loadedDll);

    const bool isStrip = code == kTagImageList && !fromList;
    const bool missing = isStrip || code == kTagBmp ? !bitmap : !icon;
    if (missing)
        drawn = SIZE{0, 0};

    // An animated strip keeps its frame between passes.
    int frame = ia.index;
    int frames = 0;
    if (isStrip && frameWidth > 0 && frameHeight > 0)
    {
        // Frames are counted in whole rows and columns: 96 by 32 with frames of 16 by 16 gives 6 *
        // 2 = 12. A bitmap smaller than one frame gives 0.
        const int perRow = natural.cx / frameWidth, rows = natural.cy / frameHeight;
        frames = perRow > 0 && rows > 0 ? perRow * rows : 0;
        if (ia.speed > 0)
        {
            // Measuring adds one record for each animated strip and drawing counts through them in
            // the same order, so the counter must be reset before a draw pass.
            if (m_measure)
                m_animations.push_back(ImageAnimation{ia.index, frames, 0, ia.speed});
            else
            {
                ++m_animationCounter;
                if (m_animationCounter < static_cast<int>(m_animations.size()))
                    frame = m_animations[static_cast<std::size_t>(m_animationCounter)].frame;
            }
        }
    }

    // Both styles are tested, so the box already has room for a shadow that shows only while
    // hovering, and the layout does not shift.
    const bool shadow = ((ia.style | ia.hotStyle) & kShadowBits) != 0;
    SIZE box = drawn;
    if (shadow && drawn.cx && drawn.cy)
    {
        box.cx += m_shadowDx;
        box.cy += m_shadowDy;
    }
    // Wraps before the image is placed, because the position changes. With a block starting at 0,
    // a wrap width of 200 and m_x at 180, a box of 32 exceeds the 20 left. An image that is first
    // on its line stays there even if it is too wide, since a new line would give it no more room.
    if (m_maxWidth > 0 && m_wrapWidth > 0 && box.cx > m_block.left + m_wrapWidth - m_x && m_x != m_lineBeginX)
        FinishLine(1, true);
    if (!m_measure)
        m_remainingWidth -= box.cx;
    else
        m_line.hAlign = m_style.hAlign;
    const int y = PlaceImage(code == kTagImageList ? box.cy : drawn.cy);

    if (!m_measure && drawn.cx && drawn.cy)
    {
        AddLinkArea(m_x, y, m_x + box.cx, y + box.cy);
        const bool hot = m_style.linkKind != kLinkNone && m_linkCounter == m_hovered;
        DWORD style = hot ? ia.hotStyle : ia.style;
        // A disabled drawer replaces the chosen effects with the mono one but keeps the shadow.
        if (!m_enabled)
            style = (style & kShadowBits) | CPPDrawManager::kEffectMono;
        const bool withShadow = shadow;
        if (code == kTagBmp)
            m_draw.DrawBitmapImage(m_dc, m_x, y, drawn.cx, drawn.cy, bitmap, ia.useMask, ia.mask, style, withShadow,
                                   m_shadowDx, m_shadowDy, m_blurWidth, m_blurHeight, m_imageColour);
        else if (isStrip)
        {
            // An index outside the strip draws nothing, although its space is still taken.
            if (frame >= 0 && frame < frames)
                m_draw.DrawStripImage(m_dc, m_x, y, drawn.cx, drawn.cy, bitmap, frame, frameWidth, frameHeight,
                                      ia.useMask, ia.mask, style, withShadow, m_shadowDx, m_shadowDy, m_blurWidth,
                                      m_blurHeight, m_imageColour);
        }
        else
            m_draw.DrawIconImage(m_dc, m_x, y, drawn.cx, drawn.cy, icon, style, withShadow, m_shadowDx, m_shadowDy,
                                 m_blurWidth, m_blurHeight, m_imageColour);
    }
    m_x += box.cx;
    if (bitmap && ownBitmap)
        DeleteObject(bitmap);
    if (icon && ownIcon)
        DestroyIcon(icon);
}

// ---- links -------------------------------------------------------------------------------------------------

void CPPHtmlDrawer::SetHoverCallback(HWND hwnd, UINT message, LPARAM lParam)
{
    m_hoverWnd = hwnd;
    m_hoverMsg = hwnd ? message : 0;
    m_hoverParam = hwnd ? lParam : 0;
}

void CPPHtmlDrawer::SetCommandCallback(HWND hwnd, UINT message, LPARAM lParam)
{
    m_commandWnd = hwnd;
    m_commandMsg = hwnd ? message : 0;
    m_commandParam = hwnd ? lParam : 0;
}

// Returns the first area that contains the point, or -1. All four edges count as inside, so a
// point on an edge shared by two areas belongs to the one recorded earlier.
int CPPHtmlDrawer::FindLinkArea(POINT p) const
{
    for (std::size_t i = 0; i < m_links.size(); ++i)
    {
        const RECT& r = m_links[i].rect;
        if (r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

// Keeps the hovered link up to date and returns true only when it has set the cursor itself. A
// message goes out only on a change: a link's number on entering and kNoLink on leaving. A link
// without a target is still reported as hovered but leaves the cursor to the caller.
bool CPPHtmlDrawer::HandleSetCursor(POINT point)
{
    const int index = FindLinkArea(point);
    if (index >= 0)
    {
        const LinkArea& area = m_links[static_cast<std::size_t>(index)];
        // Numbers are compared rather than positions in the list, so moving between areas with the
        // same number sends nothing.
        if (area.number != m_hovered)
        {
            m_hovered = area.number;
            if (m_hoverWnd && m_hoverMsg)
                SendMessageW(m_hoverWnd, m_hoverMsg, static_cast<WPARAM>(m_hovered), m_hoverParam);
        }
        if (!area.target.empty() && m_linkCursor)
        {
            SetCursor(m_linkCursor);
            return true;
        }
        return false;
    }
    if (m_hovered != kNoLink)
    {
        m_hovered = kNoLink;
        if (m_hoverWnd && m_hoverMsg)
            SendMessageW(m_hoverWnd, m_hoverMsg, static_cast<WPARAM>(static_cast<INT_PTR>(kNoLink)), m_hoverParam);
    }
    return false;
}

void CPPHtmlDrawer::HandleClick(POINT point)
{
    const int index = FindLinkArea(point);
    if (index >= 0)
        ActivateLink(index);
}

void CPPHtmlDrawer::ActivateLink(int index)
{
    if (index < 0 || index >= static_cast<int>(m_links.size()))
        return;
    // Takes a copy, so that the target text stays valid even if the message handler causes the
    // list of links to be rebuilt.
    const LinkArea area = m_links[static_cast<std::size_t>(index)];
    if (area.target.empty())
        return;
    if (area.kind == kLinkOpen)
        OpenLink(area.target.c_str(), SW_SHOWNORMAL);
    else if (area.kind == kLinkCommand && m_commandWnd && m_commandMsg)
        SendMessageW(m_commandWnd, m_commandMsg, reinterpret_cast<WPARAM>(area.target.c_str()), m_commandParam);
}

INT_PTR CPPHtmlDrawer::OpenLink(LPCWSTR target, int /*showCommand*/)
{
    // Opening a link also makes the system hand the link cursor, in place of any cursor set
    // before.
    SetLinkCursor(LoadCursorW(nullptr, IDC_HAND));
    // Follows the convention of ShellExecute, where a result above 32 means success;
    // SE_ERR_NOASSOC is 31.
    return uilink::OpenLinkTarget(target) ? kShellOpened : SE_ERR_NOASSOC;
}

// Advances each animation by one tick and returns true if a frame changed, so the caller can tell
// whether a redraw is needed. With speed 3 the frame changes on every third call, and after the
// last frame it returns to 0.
bool CPPHtmlDrawer::StepAnimations()
{
    bool advanced = false;
    for (auto& a : m_animations)
    {
        // An entry without frames, as recorded for a picture that did not load, would make the
        // remainder below divide by zero.
        if (a.frames <= 0)
            continue;
        if (++a.tick >= a.speed)
        {
            a.tick = 0;
            a.frame = (a.frame + 1) % a.frames;
            advanced = true;
        }
    }
    return advanced;
}
