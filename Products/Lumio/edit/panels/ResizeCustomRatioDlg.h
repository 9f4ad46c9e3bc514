// The custom aspect-ratio question: two whole terms, width and height, each
// held between the limits (1 and 10000) while typed. The one such dialog of
// the program: the crop and resize panels, develop mode's crop group and the
// batch crop page ask with it.
#pragma once

#include "Platform/mfc/Dialog.h"

class CResizeCustomRatioDlg : public CDialog
{
public:
    enum
    {
        kTemplate = 26009,
        kWidthEdit = 26317,
        kWidthSpin = 26333,
        kHeightEdit = 26321,
        kHeightSpin = 26337,
    };
    static constexpr int kMinTerm = 1;
    static constexpr int kMaxTerm = 10000;

    explicit CResizeCustomRatioDlg(CWnd* parent);

    // The terms shown when the dialog opens, and those typed after OK.
    void SetRatio(int width, int height);
    void GetRatio(int& width, int& height) const;
    // Other limits than 1 and 10000.
    void SetLimits(int minimum, int maximum);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // A term typed beyond the limits is pulled back into them.
    void HoldInLimits(int edit);

    int ratioWidth = 1;
    int ratioHeight = 1;
    int minTerm = kMinTerm;
    int maxTerm = kMaxTerm;
};
