// COfflineThumbSizeCtrl: the import dialog's thumbnail size slider. It draws
// and follows the mouse as the browser's size strip does
// (CBaseThumbSizeCtrl), but changes no thumbnail option: each new width w
// is posted to the notify window as the registered message
// "Lumio.ImportDialog.ThumbnailSizeChanged" (wParam w, lParam w * 3 / 4)
// and kept as the control's own size. The browser's options are only read:
// the largest width ("MaxDisplayThumbSize") and the first size (the cell
// size). User-interface thread.
#pragma once

#include "Products/Lumio/browse/ThumbSizeCtrl.h"

class COptions;

struct OfflineThumbSizeOptions
{
    COptions* options = nullptr; // the host browser's options store
    HWND notify = nullptr;       // the import dialog
};

class COfflineThumbSizeCtrl : public CBaseThumbSizeCtrl
{
public:
    static constexpr int kMinimumSize = 25;
    static constexpr const WCHAR* kSizeChangedMessage = u"Lumio.ImportDialog.ThumbnailSizeChanged";
    static UINT SizeChangedMessage();

    explicit COfflineThumbSizeCtrl(OfflineThumbSizeOptions options);

    // The size the dialog sets: kept as given, the slider at the width
    // within 25 and the largest width, the text "%dx%d" of the given numbers.
    void SetSizeText(int width, int height);
    SIZE GetSize() const { return SIZE{width, height}; }

protected:
    void GetDisplaySize(int& w, int& h) override;
    void SetSizeLive(int w) override;
    void CommitSize() override {}
    int GetMaximum() override;
    int GetMinimum() override { return kMinimumSize; }
    void ReadThumbSize(int& w, int& h) override;
    void StoreSize(int w) override;

private:
    OfflineThumbSizeOptions settings;
    int width = 0;
    int height = 0;
};
