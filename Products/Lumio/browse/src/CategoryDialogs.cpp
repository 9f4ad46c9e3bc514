#include "Products/Lumio/browse/CategoryDialogs.h"

#include "Common/catalog/Category.h"
#include "Common/foundation/AppWindowRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "ProgramText.h"

#include <mutex>

namespace
{
// The caption of the dialogs' messages.
constexpr UINT kTextCaption = 1109;

CString Trimmed(CString text)
{
    text.Trim();
    return text;
}
} // namespace

CCategoryCreateDlg::CCategoryCreateDlg(CWnd* parent, CCategoryTree* tree, CCategoryTree::CCategoryTreeNode* parentNode,
                                       UINT defaultNameId)
    : CDialog(kTemplate, parent), tree(tree), parentNode(parentNode), defaultName(browse_text::LoadText(defaultNameId))
{
    if (tree && parentNode == tree->GetRootNode())
        this->parentNode = nullptr;
    name = defaultName;
    if (!tree)
        return;
    std::lock_guard<std::mutex> held(tree->GetLock());
    tree->MakeUniqueName(this->parentNode, name);
    // A subcategory takes the icon of its root.
    if (int rootIcon = 0; this->parentNode && tree->GetRootIcon(this->parentNode, rootIcon))
        icon = rootIcon;
}

BOOL CCategoryCreateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (parentNode && parentNode->GetCategory())
        SetDlgItemText(kParentText, parentNode->GetCategory()->GetName().GetString());
    ::EnableWindow(::GetDlgItem(m_hWnd, kSubcategoryRadio), parentNode != nullptr);
    ::EnableWindow(::GetDlgItem(m_hWnd, kParentText), parentNode != nullptr);
    ::EnableWindow(::GetDlgItem(m_hWnd, kIconCombo), parentNode == nullptr);
    CheckRadioButton(kNewRootRadio, kSubcategoryRadio, parentNode ? kSubcategoryRadio : kNewRootRadio);
    ::SendMessageW(::GetDlgItem(m_hWnd, kNameEdit), EM_LIMITTEXT, kNameLimit, 0);
    SetDlgItemText(kNameEdit, name.GetString());
    ::SendMessageW(::GetDlgItem(m_hWnd, kNameEdit), EM_SETSEL, 0, -1);
    UpdateOk();
    return TRUE;
}

bool CCategoryCreateDlg::NewRootChosen() const { return IsDlgButtonChecked(kNewRootRadio) == BST_CHECKED; }

CCategoryTree::CCategoryTreeNode* CCategoryCreateDlg::UniqueBelow() const
{
    return NewRootChosen() ? nullptr : parentNode;
}

void CCategoryCreateDlg::UpdateOk()
{
    CString typed;
    GetDlgItemText(kNameEdit, typed);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !Trimmed(typed).IsEmpty());
}

BOOL CCategoryCreateDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kNameEdit && code == EN_CHANGE)
        UpdateOk();
    else if ((id == kNewRootRadio || id == kSubcategoryRadio) && code == BN_CLICKED)
    {
        const bool root = id == kNewRootRadio;
        ::EnableWindow(::GetDlgItem(m_hWnd, kParentText), !root);
        ::EnableWindow(::GetDlgItem(m_hWnd, kIconCombo), root);
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CCategoryCreateDlg::OnOK()
{
    if (!tree)
        return;
    CString typed;
    GetDlgItemText(kNameEdit, typed);
    typed = Trimmed(typed);
    if (typed.IsEmpty())
        return;
    const CString caption = browse_text::LoadText(kTextCaption);
    if (!ValidateFileNameDefault(AfxGetResourceHandle(), /*owner=*/nullptr, typed.GetString()))
    {
        MessageBoxW(m_hWnd, browse_text::LoadText(kTextInvalidName).GetString(), caption.GetString(),
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::lock_guard<std::mutex> held(tree->GetLock());
    CCategoryTree::CCategoryTreeNode* below = UniqueBelow();
    if (tree->FindChild(below, typed))
    {
        // A name a sibling has: the default name made unique is proposed.
        CString proposal = defaultName;
        tree->MakeUniqueName(below, proposal);
        if (proposal != typed)
        {
            MessageBoxW(m_hWnd, browse_text::LoadText(kTextNameTaken).GetString(), caption.GetString(),
                        MB_OK | MB_ICONINFORMATION);
            SetDlgItemText(kNameEdit, proposal.GetString());
            return;
        }
    }
    name = typed;
    result = tree->AddCategory(below, typed, below ? 0 : icon);
    if (!result)
        return;
    CDialog::OnOK();
}

CCategoryEditDlg::CCategoryEditDlg(CWnd* parent, CCategoryTree* tree, CCategoryTree::CCategoryTreeNode* node)
    : CDialog(kTemplate, parent), tree(tree), node(node)
{
    if (!tree || !node || !node->GetCategory())
        return;
    std::lock_guard<std::mutex> held(tree->GetLock());
    isRoot = node->Parent() == tree->GetRootNode();
    startName = node->GetCategory()->GetName();
    name = startName;
}

BOOL CCategoryEditDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ::EnableWindow(::GetDlgItem(m_hWnd, kIconCombo), isRoot);
    ::SendMessageW(::GetDlgItem(m_hWnd, kNameEdit), EM_LIMITTEXT, CCategoryCreateDlg::kNameLimit, 0);
    SetDlgItemText(kNameEdit, name.GetString());
    ::SendMessageW(::GetDlgItem(m_hWnd, kNameEdit), EM_SETSEL, 0, -1);
    UpdateOk();
    return TRUE;
}

void CCategoryEditDlg::UpdateOk()
{
    CString typed;
    GetDlgItemText(kNameEdit, typed);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), !Trimmed(typed).IsEmpty());
}

BOOL CCategoryEditDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNameEdit && HIWORD(wParam) == EN_CHANGE)
        UpdateOk();
    return CDialog::OnCommand(wParam, lParam);
}

void CCategoryEditDlg::OnOK()
{
    if (!tree || !node)
        return;
    CString typed;
    GetDlgItemText(kNameEdit, typed);
    typed = Trimmed(typed);
    if (typed.IsEmpty())
        return;
    const CString caption = browse_text::LoadText(kTextCaption);
    if (!ValidateFileNameDefault(AfxGetResourceHandle(), /*owner=*/nullptr, typed.GetString()))
    {
        MessageBoxW(m_hWnd, browse_text::LoadText(CCategoryCreateDlg::kTextInvalidName).GetString(),
                    caption.GetString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (typed == startName)
    {
        CDialog::OnOK();
        return;
    }
    {
        std::lock_guard<std::mutex> held(tree->GetLock());
        CCategoryTree::CCategoryTreeNode* parent = node->Parent() == tree->GetRootNode() ? nullptr : node->Parent();
        if (tree->FindChild(parent, typed))
        {
            MessageBoxW(m_hWnd, browse_text::LoadText(CCategoryCreateDlg::kTextNameTaken).GetString(),
                        caption.GetString(), MB_OK | MB_ICONINFORMATION);
            SetDlgItemText(kNameEdit, startName.GetString());
            return;
        }
        if (!tree->RenameNode(node, typed))
            return;
    }
    name = typed;
    CDialog::OnOK();
}

CCategoriesAddFolderDlg::CCategoriesAddFolderDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CCategoriesAddFolderDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CheckRadioButton(kFilesOnlyRadio, kGroupLast, kFolderTreeRadio);
    choice = kChoiceFolderTree;
    return TRUE;
}

void CCategoriesAddFolderDlg::OnOK()
{
    switch (GetCheckedRadioButton(kFilesOnlyRadio, kGroupLast))
    {
    case kFilesOnlyRadio: choice = kChoiceFilesOnly; break;
    case kOneCategoryRadio: choice = kChoiceOneCategory; break;
    default: choice = kChoiceFolderTree; break;
    }
    CDialog::OnOK();
}
