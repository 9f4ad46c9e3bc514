// Helpers shared by the advanced file list's sources: texts, fills and the
// caption texts of the rating and tag kinds.
#pragma once

#include "Products/Lumio/browse/AdvancedFileListCtrl.h"
#include "Common/items/DirEntry.h"
#include "Common/items/GroupTable.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Window.h"
#include "Common/foundation/AppWindowRoutines.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/browse/FileListController.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "WideText.h"
#include <algorithm>

namespace advancedlist
{
inline constexpr int kEmptyMessageTop = 10;
inline constexpr int kEmptyStripBottom = 30;
inline constexpr int kStringBuffer = 512;
inline constexpr int kHotBlendAlpha = 50;
inline constexpr int kHeaderCorner = 6;
inline constexpr int kSortArrowRightMargin = 24;
inline constexpr int kSortArrowTitleGap = 20;
inline constexpr int kSortImageAllowance = 32;
inline constexpr int kHeaderTextInset = 4;

inline std::u16string LoadListText(UINT id)
{
    WCHAR buffer[kStringBuffer] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, kStringBuffer);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n)) : std::u16string();
}

inline std::u16string Lower(const std::u16string& s)
{
    std::u16string out(s);
    for (auto& c : out)
        c = static_cast<char16_t>(towlower16(c));
    return out;
}

inline void FillSolid(HDC dc, const RECT& r, COLORREF colour) { FillSolidRectDC(dc, &r, colour); }

inline void VerticalGradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom)
{
    TRIVERTEX v[2]{};
    v[0].x = r.left;
    v[0].y = r.top;
    v[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
    v[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
    v[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
    v[1].x = r.right;
    v[1].y = r.bottom;
    v[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
    v[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
    v[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
    GRADIENT_RECT mesh{0, 1};
    GradientFill(dc, v, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
}

// The caption and filter texts of the rating and tag kinds 0 to 9.
inline constexpr UINT kKindTexts[] = {1397, 2115, 2116, 2117, 2118, 2119, 211, 155, 210, 1399};
inline constexpr int kKindCategory = 10;
} // namespace advancedlist
