/*
 * Carries develop settings as XML text between a CDevelopParams and two stores, the clipboard and
 * the current user's registry, and works out the crop rectangle that such a parameter set holds.
 * Writers turn the parameters into text and store it; readers fetch the text, cut it at its first
 * null and parse it. CDevelopSettingsFlags names the groups that a selective text carries, while
 * the stored defaults use the whole-set form. A preset is a subkey of its family's key with the
 * text in the unnamed value. The crop routines touch neither text nor clipboard; they rewrite crop
 * fields in place, as fractions of the uncropped, turned picture.
 */
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Table.h"
#include "Common/imaging/CropRegion.h"
#include "Common/imaging/QuarterTurn.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Clipboard.h"
#include "../../ui/src/PaneTexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A value of the key as text: its size asked first, then its bytes.
bool ReadText(const std::u16string& keyPath, const WCHAR* valueName, std::u16string& text)
{
    CSettingsKey key(HKEY_CURRENT_USER, keyPath.c_str());
    DWORD size = 0;
    if (key.QueryValue(valueName, nullptr, &size) != ERROR_SUCCESS || size < sizeof(WCHAR))
        return false;
    // The size is in bytes. The extra element stays zero, so the buffer ends in a null even if the
    // value was stored without one.
    std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
    if (key.QueryValue(valueName, buffer.data(), &size) != ERROR_SUCCESS)
        return false;
    // The search stops at the stored length, so a value without a terminator is taken whole and
    // one with a terminator loses it. An empty text counts as a failed read.
    text.assign(buffer.data(), std::find(buffer.data(), buffer.data() + size / sizeof(WCHAR), u'\0'));
    return !text.empty();
}

// An unknown kind gives an empty path, which callers must test. A null or empty name gives the
// family's key with a trailing backslash, not a preset, so callers check the name as well.
std::u16string PresetKey(int kind, const WCHAR* container, const WCHAR* name)
{
    const std::u16string family = DevelopPresetFamilyKey(kind, container);
    return family.empty() ? family : family + u"\\" + (name ? name : u"");
}

// The clipboard's settings text, or empty.
std::u16string ClipboardText(HWND owner)
{
    std::u16string text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE block = GetClipboardData(DevelopSettingsClipboardFormat()))
    {
        const SIZE_T bytes = GlobalSize(block) & ~SIZE_T(1); // an odd size is cut to an even one
        if (const auto* chars = static_cast<const WCHAR*>(GlobalLock(block)))
        {
            // GlobalSize may report more than was asked for at allocation, so the count is only an
            // upper limit and the text ends at the first null inside it.
            const SIZE_T count = bytes / sizeof(WCHAR);
            text.assign(chars, std::find(chars, chars + count, u'\0'));
            GlobalUnlock(block);
        }
    }
    // Reached whether or not the format was found; while the clipboard stays open, other windows
    // cannot open it.
    CloseClipboard();
    return text;
}
} // namespace

UINT DevelopSettingsClipboardFormat()
{
    // Registered once per run. Windows gives the same number for the same name in every process of
    // the session, so two running viewers can exchange settings.
    static const UINT format = RegisterClipboardFormatW(kDevelopSettingsFormatName);
    return format;
}

// The text is built and copied into its block before the clipboard is opened, so a failure up to
// then leaves the clipboard's content as it was.
BOOL CopyDevelopSettingsToClipboard(const CDevelopParams& params, const CDevelopSettingsFlags& flags, HWND owner)
{
    CWideString text;
    if (!DevelopParamsToXMLSelective(params, flags, text) || !text.GetText())
        return FALSE;
    // Room for the terminator is included: 10 characters take 22 bytes. ClipboardText relies on
    // that null to find the end.
    const SIZE_T bytes = SIZE_T(text.GetLength()) * sizeof(WCHAR) + sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
    if (!block)
        return FALSE;
    std::memcpy(GlobalLock(block), text.GetText(), bytes);
    GlobalUnlock(block);
    if (!OpenClipboard(owner))
    {
        GlobalFree(block);
        return FALSE;
    }
    EmptyClipboard();
    // On success the system owns the block and it must not be freed here; on failure it still
    // belongs to this function.
    const bool put = SetClipboardData(DevelopSettingsClipboardFormat(), block) != nullptr;
    if (!put)
        GlobalFree(block);
    CloseClipboard();
    return put ? TRUE : FALSE;
}

BOOL CanPasteDevelopSettings() { return IsClipboardFormatAvailable(DevelopSettingsClipboardFormat()); }

BOOL PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags, HWND owner)
{
    const std::u16string text = ClipboardText(owner);
    if (text.empty())
        return FALSE;
    return DevelopParamsFromXMLSelective(text.c_str(), params, flags) ? TRUE : FALSE;
}

BOOL ClipboardHasDevelopGroups(const CDevelopSettingsFlags& wanted, HWND owner)
{
    // The text is parsed into a scratch set, so the question changes nothing for the caller. The
    // flags start cleared so that a group counts only when the parse has set it.
    auto scratch = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    if (!PasteDevelopSettings(*scratch, carried, owner))
        return FALSE;
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        if (wanted.Group(i) && carried.Group(i))
            return TRUE;
    return FALSE;
}

BOOL LoadDevelopDefaults(CDevelopParams& params)
{
    std::u16string text;
    const std::u16string valueName = PaneText(kTextDefaultSettingsValue);
    if (valueName.empty() || !ReadText(kDevelopSettingsKey, valueName.c_str(), text))
        return FALSE;
    // Parsing works on a copy of the caller's values, which replaces them only after success; a
    // text that fails to parse leaves params as they were.
    auto read = std::make_unique<CDevelopParams>(params);
    if (!DevelopParamsFromXML(text.c_str(), *read))
        return FALSE;
    params = *read;
    return TRUE;
}

BOOL ReadDevelopPreset(int kind, const WCHAR* container, const WCHAR* name, CDevelopParams& params,
                       CDevelopSettingsFlags& flags)
{
    const std::u16string key = PresetKey(kind, container, name);
    std::u16string text;
    // The name is tested here because PresetKey accepts an empty one and would then lead to the
    // family's key.
    if (key.empty() || !name || !*name || !ReadText(key, nullptr, text))
        return FALSE;
    auto read = std::make_unique<CDevelopParams>(params);
    CDevelopSettingsFlags carried = flags;
    if (!DevelopParamsFromXMLSelective(text.c_str(), *read, carried))
        return FALSE;
    // Parameters and flags are handed over together, so a failed read never leaves flags that
    // belong to other parameters.
    params = *read;
    flags = carried;
    return TRUE;
}

// The global family ignores the container; the other two use it as a further key level, so
// container "A" of kind kPresetTab ends in \Presets\Tab\A. An unknown kind gives an empty string,
// which the callers treat as failure.
std::u16string DevelopPresetFamilyKey(int kind, const WCHAR* container)
{
    std::u16string path = std::u16string(kDevelopSettingsKey) + u"\\Presets\\";
    switch (kind)
    {
    case kPresetGlobal: return path + u"Global";
    case kPresetTab: return path + u"Tab\\" + (container ? container : u"");
    case kPresetGroup: return path + u"Group\\" + (container ? container : u"");
    default: return std::u16string();
    }
}

BOOL IsValidDevelopPresetName(const WCHAR* name)
{
    if (!name || std::char_traits<char16_t>::length(name) > size_t(kMaxPresetNameLength))
        return FALSE;
    return ValidateFileNameDefault(nullptr, nullptr, name) ? TRUE : FALSE;
}

std::vector<std::u16string> ListDevelopPresets(int kind, const WCHAR* container)
{
    std::vector<std::u16string> names;
    const std::u16string family = DevelopPresetFamilyKey(kind, container);
    if (family.empty())
        return names;
    CSettingsKey key(HKEY_CURRENT_USER, family.c_str());
    StringTable table;
    // A failed enumeration gives the same empty list as a family without presets.
    if (key.EnumSubKeys(table) != ERROR_SUCCESS)
        return names;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const WCHAR* n = table.GetAt(i))
            names.emplace_back(n);
    return names;
}

// Does not look for a preset already stored under the name; DevelopPresetExists answers that
// beforehand.
BOOL WriteDevelopPreset(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& params,
                        const CDevelopSettingsFlags& flags)
{
    if (!IsValidDevelopPresetName(name))
        return FALSE;
    const std::u16string path = PresetKey(kind, container, name);
    CWideString text;
    if (path.empty() || !DevelopParamsToXMLSelective(params, flags, text) || !text.GetText())
        return FALSE;
    CSettingsKey key(HKEY_CURRENT_USER, path.c_str());
    return key.SetString(nullptr, text.GetText()) == ERROR_SUCCESS ? TRUE : FALSE;
}

// A preset exists here only if its text can be read and is not empty, so a bare subkey that
// ListDevelopPresets returns can still answer FALSE.
BOOL DevelopPresetExists(int kind, const WCHAR* container, const WCHAR* name)
{
    std::u16string text;
    const std::u16string path = PresetKey(kind, container, name);
    return !path.empty() && name && *name && ReadText(path, nullptr, text) ? TRUE : FALSE;
}

BOOL StoreDevelopDefaults(const CDevelopParams& params)
{
    // LoadDevelopDefaults and HasDevelopDefaults look up the same PaneText entry; all three must
    // keep using one name or stored defaults are not found.
    const std::u16string valueName = PaneText(kTextDefaultSettingsValue);
    CWideString text;
    if (valueName.empty() || !DevelopParamsToXML(params, text) || !text.GetText())
        return FALSE;
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    return key.SetString(valueName.c_str(), text.GetText()) == ERROR_SUCCESS ? TRUE : FALSE;
}

// Asks only for the value's size and parses nothing, so TRUE does not promise that
// LoadDevelopDefaults will succeed.
BOOL HasDevelopDefaults()
{
    const std::u16string valueName = PaneText(kTextDefaultSettingsValue);
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    DWORD size = 0;
    return !valueName.empty() && key.QueryValue(valueName.c_str(), nullptr, &size) == ERROR_SUCCESS && size > 0
               ? TRUE
               : FALSE;
}

// Lays the preset over a copy of the current settings and compares the two. Groups that are not
// wanted, or that the preset does not carry, keep their current values in the copy and so cannot
// cause a difference.
BOOL PresetMatches(int kind, const WCHAR* container, const WCHAR* name, const CDevelopParams& current,
                   const CDevelopSettingsFlags& wanted)
{
    auto preset = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    carried.SetAll(0);
    if (!ReadDevelopPreset(kind, container, name, *preset, carried))
        return FALSE;
    CDevelopSettingsFlags both;
    for (int i = 0; i < CDevelopSettingsFlags::kGroupCount; ++i)
        both.Group(i) = wanted.Group(i) && carried.Group(i) ? 1 : 0;
    auto applied = std::make_unique<CDevelopParams>(current);
    CopyDevelopSettings(*preset, *applied, both);
    return applied->IsSameDevelop(current) ? TRUE : FALSE;
}

// ---- the default crop ----

namespace
{
// The quarter turns of a parameter set in degrees, with a camera raw's own
// orientation when a state is given.
int TurnOf(const CDevelopParams& params, const CDevelopState* state)
{
    return state ? QuarterTurnAngle(params, *state, true) : QuarterTurnAngle(params, CDevelopState(), false);
}

bool HasGeometryStep(const CDevelopParams& p)
{
    return IsLensDistortionEffective(p) || IsStraightenEffective(p) || IsPerspectiveEffective(p) ||
           IsCropEffective(p);
}

LONG RoundHalfAway(double value) { return LONG(std::lround(value)); }
} // namespace

// Takes a starting rectangle, settles the proportion and its orientation, converts to pixels of
// the developed picture, fits the rectangle into the area the corrections leave covered, and
// stores fractions again. Width and height are those before any quarter turn.
void ApplyDefaultCrop(CDevelopParams& p, int width, int height, const CDevelopState* state)
{
    if (width < 1 || height < 1)
        return;
    if (!p.cropActive && !HasGeometryStep(p))
        return;
    const CDevelopState plain;
    const CDevelopState& s = state ? *state : plain;
    // Only a crop set by hand keeps its rectangle; an automatic or absent one starts from the
    // whole picture.
    double fractions[4] = {0.0, 0.0, 1.0, 1.0};
    if (p.cropActive && !p.cropAutomatic)
        fractions[0] = p.cropLeft, fractions[1] = p.cropTop, fractions[2] = p.cropRight, fractions[3] = p.cropBottom;
    if (!p.cropActive)
    {
        CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
        p.cropProportionConstrained = key.GetDWORD(kDefaultCropConstrainedValue, 1) ? 1 : 0;
        p.cropProportionNum = int(key.GetDWORD(kDefaultCropNumValue, 0));
        p.cropProportionDen = int(key.GetDWORD(kDefaultCropDenValue, 0));
        p.cropProportionOrientation = kCropOrientationOfPicture;
        p.cropProportionConstrainedOriginal = 0; // the stored terms, unless they are 0
    }
    // A missing term falls back to the picture's own proportion, which is also what happens when
    // the registry holds no default terms.
    if (p.cropProportionNum == 0 || p.cropProportionDen == 0)
        p.cropProportionConstrainedOriginal = 1;
    // The crop is off while the size is taken, because the fractions refer to the uncropped
    // picture. It is switched on again at the end.
    p.cropActive = 0;
    const SIZE developed = CalcDevelopOutputSize(width, height, DevelopSizeStandard, p, s);
    if (developed.cx < 1 || developed.cy < 1)
        return;
    // Must follow CalcDevelopOutputSize, which takes the unturned size; from here on width and
    // height are those of the turned picture.
    if (TurnOf(p, state) % 180 != 0)
        std::swap(width, height);
    if (p.cropProportionConstrainedOriginal)
        p.cropProportionNum = width, p.cropProportionDen = height;
    // References, so the swaps below change the stored proportion itself.
    int& num = p.cropProportionNum;
    int& den = p.cropProportionDen;
    switch (p.cropProportionOrientation)
    {
    case kCropOrientationLandscape:
        if (num < den)
            std::swap(num, den);
        break;
    case kCropOrientationPortrait:
        if (num > den)
            std::swap(num, den);
        break;
    // A stored 2:3 on a 4000 x 3000 picture becomes 3:2, because only one of the two is upright.
    case kCropOrientationOfPicture:
        if ((num < den) != (width < height))
            std::swap(num, den);
        break;
    // The rectangle's own shape decides, and is then replaced by a lasting orientation. On 4000 x
    // 3000, a rectangle of 0.25 of the width and the full height is 1000 x 3000, so 3:2 turns into
    // 2:3; the picture is not upright, so portrait is stored.
    case kCropOrientationOfRect:
    {
        const int rectWidth = int((fractions[2] - fractions[0]) * width);
        const int rectHeight = int((fractions[3] - fractions[1]) * height);
        if ((num < den) != (rectWidth < rectHeight))
            std::swap(num, den);
        p.cropProportionOrientation = (num < den) == (width < height) ? kCropOrientationOfPicture
                                      : num < den                     ? kCropOrientationPortrait
                                                                      : kCropOrientationLandscape;
        break;
    }
    default: break;
    }
    // The rectangle in the developed picture's pixels (edges inclusive, as the
    // region takes them), kept inside what the corrections leave covered.
    RECT rect{RoundHalfAway(fractions[0] * developed.cx), RoundHalfAway(fractions[1] * developed.cy),
              RoundHalfAway(fractions[2] * developed.cx) - 1, RoundHalfAway(fractions[3] * developed.cy) - 1};
    // Works on a copy, so that clearing the angle of an inactive rotation does not alter the
    // caller's stored value.
    CDevelopParams outline = p;
    if (!outline.rotationActive)
        outline.rotationStraightenAngle = 0.0;
    SIZE turned{width, height}, box{};
    POINT quad[5];
    PerspectiveQuad(quad, int(turned.cx), int(turned.cy), outline, &box);
    // The quadrilateral's corners are pixel edges: the last covered pixel is one in.
    for (int i = 0; i < 4; ++i)
    {
        quad[i].x = std::clamp<LONG>(quad[i].x, 0, std::max<LONG>(0, box.cx - 1));
        quad[i].y = std::clamp<LONG>(quad[i].y, 0, std::max<LONG>(0, box.cy - 1));
        // Maps last pixel to last pixel when the outline's box and the developed picture differ in
        // size: with a box 4001 wide and a picture 2001 wide, x 4000 becomes 2000. The lower limit
        // of 1 avoids dividing by zero for a box one pixel wide.
        if (box.cx > 0 && box.cy > 0 && (box.cx != developed.cx || box.cy != developed.cy))
            quad[i] = POINT{RoundHalfAway(double(quad[i].x) * (developed.cx - 1) / std::max<LONG>(1, box.cx - 1)),
                            RoundHalfAway(double(quad[i].y) * (developed.cy - 1) / std::max<LONG>(1, box.cy - 1))};
    }
    quad[4] = quad[0];
    const bool keep = p.cropProportionConstrained != 0 && num > 0 && den > 0;
    // A rectangle inside at its proportion (to the pixel) stays where it is;
    // another one is fitted about its centre.
    CCropRegion region;
    const LONG w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    // The tolerance is about one pixel on each side. At 3:2 and 1500 x 1000 it is 0.0025, so 1501
    // x 1000 (off by 0.001) stays, while 1505 x 1000 (off by 0.005) is fitted again.
    const bool atProportion =
        !keep || std::abs(double(w) / h - double(num) / den) <= double(num) / den * (1.0 / w + 1.0 / h);
    // Constrain works on a copy; if the region cannot be built or the fit fails, the starting
    // rectangle is stored.
    RECT fitted = rect;
    if (region.Build(quad, 5) && !(region.Contains(rect) && atProportion) &&
        region.Constrain(&fitted, keep, keep ? double(num) / den : 0.0, CROP_HANDLE_CENTRE))
        rect = fitted;
    p.cropActive = 1;
    p.cropLeft = std::clamp(double(rect.left) / developed.cx, 0.0, 1.0);
    p.cropTop = std::clamp(double(rect.top) / developed.cy, 0.0, 1.0);
    // The edges are inclusive, so one is added before dividing: right edge 1999 of 2000 columns
    // gives 1.0.
    p.cropRight = std::clamp(double(rect.right + 1) / developed.cx, 0.0, 1.0);
    p.cropBottom = std::clamp(double(rect.bottom + 1) / developed.cy, 0.0, 1.0);
}

// Turns the crop along with the picture when only the quarter turn has changed. FALSE means that
// after was left untouched: same turn, a crop that differs between the sets, no active crop, or an
// empty picture.
BOOL RemapCropForQuarterTurn(const CDevelopParams& before, CDevelopParams& after, int width, int height,
                             const CDevelopState* state)
{
    const int r0 = TurnOf(before, state), r1 = TurnOf(after, state);
    // The old fractions refer to the picture as it was turned before, so its sides are needed
    // here.
    if (r0 % 180 != 0)
        std::swap(width, height);
    if (r0 == r1 || !before.IsSameCrop(after) || !after.cropActive || width < 1 || height < 1)
        return FALSE;
    // Brings the difference into 0 to 359, since % keeps the sign in C++: from 270 to 0 gives
    // -270, which becomes 90.
    const int turn = ((r1 - r0) % 360 + 360) % 360;
    // A quarter turn makes 3:2 into 2:3 and landscape into portrait; a half turn changes neither.
    // An orientation that follows the picture needs no new value, as the picture turns too.
    if (after.cropProportionConstrained && turn % 180 != 0)
    {
        std::swap(after.cropProportionNum, after.cropProportionDen);
        if (after.cropProportionOrientation == kCropOrientationLandscape)
            after.cropProportionOrientation = kCropOrientationPortrait;
        else if (after.cropProportionOrientation == kCropOrientationPortrait)
            after.cropProportionOrientation = kCropOrientationLandscape;
    }
    // An automatic crop keeps its stored rectangle; only its proportion had to be turned.
    if (after.cropAutomatic)
        return TRUE;
    // Two opposite corners, as inclusive pixels, are enough: 0.25 to 0.5 of 4000 columns goes in
    // as 1000 to 1999.
    POINT corners[2] = {{RoundHalfAway(after.cropLeft * width), RoundHalfAway(after.cropTop * height)},
                        {RoundHalfAway(after.cropRight * width - 1), RoundHalfAway(after.cropBottom * height - 1)}};
    IP_QuarterTurnPoints(width, height, turn, corners, 2);
    SIZE turned{};
    IP_QuarterTurnSize(&turned, width, height, turn);
    // After a turn either corner may be the left or the upper one, so the edges are sorted again
    // before they are divided by the turned size.
    const LONG minX = std::min(corners[0].x, corners[1].x), maxX = std::max(corners[0].x, corners[1].x);
    const LONG minY = std::min(corners[0].y, corners[1].y), maxY = std::max(corners[0].y, corners[1].y);
    after.cropLeft = double(minX) / turned.cx;
    after.cropTop = double(minY) / turned.cy;
    after.cropRight = double(maxX + 1) / turned.cx;
    after.cropBottom = double(maxY + 1) / turned.cy;
    return TRUE;
}
