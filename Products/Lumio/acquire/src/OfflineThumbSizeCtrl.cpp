/*
 * Keeps a thumbnail width and height of its own, read from the options at construction. Live
 * changes stay in this object and go to the notify window as a posted registered message, while
 * the text and the slider are set from numbers the caller passes in.
 */
#include "Products/Lumio/acquire/OfflineThumbSizeCtrl.h"

#include "Platform/windows/Message.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

#include <algorithm>

namespace
{
constexpr int kDefaultMaximum = 320;
}

UINT COfflineThumbSizeCtrl::SizeChangedMessage()
{
    static const UINT message = RegisterWindowMessageW(kSizeChangedMessage);
    return message;
}

COfflineThumbSizeCtrl::COfflineThumbSizeCtrl(OfflineThumbSizeOptions options) : settings(options)
{
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    ReadThumbSize(width, height);
}

void COfflineThumbSizeCtrl::ReadThumbSize(int& w, int& h)
{
    // Both sizes stay 0 when there are no options.
    w = h = 0;
    if (!settings.options)
        return;
    int32_t cellWidth = 0, cellHeight = 0;
    settings.options->GetThumbnailOptions().Lock()->GetThumbSize(cellWidth, cellHeight, /*small=*/false);
    w = cellWidth;
    h = cellHeight;
}

int COfflineThumbSizeCtrl::GetMaximum()
{
    return settings.options ? settings.options->GetThumbnailOptions().Lock()->maxDisplayThumbSize : kDefaultMaximum;
}

void COfflineThumbSizeCtrl::GetDisplaySize(int& w, int& h)
{
    w = width;
    h = height;
}

void COfflineThumbSizeCtrl::SetSizeLive(int w)
{
    // Keeps a 4:3 cell, rounded down: 160 gives 120, and 85 gives 63.
    const int h = w * 3 / 4;
    if (settings.notify)
        ::PostMessageW(settings.notify, SizeChangedMessage(), WPARAM(w), LPARAM(h));
    width = w;
    height = h;
}

void COfflineThumbSizeCtrl::StoreSize(int w)
{
    // Never reached: this control replaces the operations that call it.
    if (settings.options)
        settings.options->GetThumbnailOptions().Lock()->width = w;
}

void COfflineThumbSizeCtrl::SetSizeText(int w, int h)
{
    width = w;
    height = h;
    RefreshFromOptions(); // the text of the given numbers, repainted
    // std::clamp needs its lower bound not to exceed the upper one, so a small configured maximum
    // is raised to kMinimumSize.
    const int maximum = std::max(GetMaximum(), int(kMinimumSize));
    GetSlider().SetPos(std::clamp(w, int(kMinimumSize), maximum), /*notify=*/FALSE);
}
