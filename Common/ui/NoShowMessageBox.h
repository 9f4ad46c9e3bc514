// Message boxes the user may silence. CNoShowMessageBox (template 7700) is a
// notice with an icon, a text, OK and a "do not show again" check box;
// COkCancelNoShowMessageBox (template 31000) asks OK or Cancel with such a
// box, optionally with its own button captions (texts 31004, 31005) and with
// Cancel greyed while the box is checked. They only report the box; owners
// keep the answer in their options.
//
//     CNoShowMessageBox box(this, IDS_NOTICE, IDS_TITLE, 32515);   // the exclamation icon
//     box.Show();
//     if (box.GetNoShow()) options.showNotice = false;
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"

class CNoShowMessageBox : public CDialog
{
public:
    enum
    {
        IDD = 7700
    };
    // Texts are string resources; the icon a system icon (32512..32516) or one of the program's.
    CNoShowMessageBox(CWnd* parent, UINT messageId, UINT captionId, UINT iconId);

    // Beeps, then runs the box.
    INT_PTR Show();
    bool GetNoShow() const { return m_noShow; }

protected:
    BOOL OnInitDialog() override;
    void OnCheck();
    DECLARE_MESSAGE_MAP()

private:
    CString m_message;
    CString m_caption;
    UINT m_icon;
    bool m_noShow = false;
};

class COkCancelNoShowMessageBox : public CDialog
{
public:
    enum
    {
        IDD = 31000
    };
    struct Options
    {
        bool checked = false;                  // the box's state to start with
        bool customButtonLabels = false;       // OK and Cancel show texts 31004 and 31005
        bool disableCancelWhenChecked = false; // a silencing answer can only be OK
    };
    // Texts by string resource id; an empty check-box label hides the box.
    COkCancelNoShowMessageBox(UINT messageId, UINT checkLabelId, UINT captionId, UINT iconId, const Options& options,
                              CWnd* parent = nullptr);
    COkCancelNoShowMessageBox(LPCWSTR message, LPCWSTR checkLabel, LPCWSTR caption, UINT iconId,
                              const Options& options, CWnd* parent = nullptr);

    bool GetChecked() const { return m_checked; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCheck();
    DECLARE_MESSAGE_MAP()

private:
    void UpdateCancel();

    CStatic m_textControl;
    CButton m_checkControl;
    bool m_customButtonLabels;
    bool m_checked;
    bool m_disableCancelWhenChecked;
    CString m_message;
    CString m_checkLabel;
    CString m_caption;
    UINT m_icon;
};
