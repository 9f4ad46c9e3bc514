// CAddToFavoritesDlg (template 233): the name under which one folder or file
// becomes a favourite. It shows the item's large icon and its path (shortened
// with an ellipsis in the middle), proposes the item's last name without the
// characters no file name holds, keeps OK off while the name is blank, and
// on OK checks the name silently by the program's file-name rule (warning
// 1119 and the edit keeps the focus when it fails). A file's name takes the
// shortcut's extension ("Photo.jpg" or "Photo" -> "Photo.desktop"); a
// folder's stays as typed. The caller makes the shortcut.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/Dialog.h"

#include <string>

class IBrowser;

class CAddToFavoritesDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 233;
    static constexpr int kPathText = 3803;
    static constexpr int kIcon = 3804;
    static constexpr int kNameEdit = 3805;
    static constexpr UINT kTextBadName = 1119;
    static constexpr const char16_t* kLinkExtension = u"desktop";

    CAddToFavoritesDlg(IBrowser* host, CWnd* parent, const DirEntryRefCountPtr& entry);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // After IDOK: the name typed, a file's with the shortcut's extension.
    const std::u16string& GetName() const { return name; }
    // The name proposed for a path: its last name without \ / : * ? " < > |.
    static std::u16string ProposedName(const std::u16string& path);
    // A file's favourite name: its extension replaced by the shortcut's
    // (added when it has none).
    static std::u16string WithLinkExtension(const std::u16string& typed);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string EditText() const;
    void UpdateOk();
    std::u16string name;
    IBrowser* host;
    DirEntryRefCountPtr entry;
};
