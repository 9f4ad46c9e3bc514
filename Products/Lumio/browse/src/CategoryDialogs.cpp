/*
 * Runs three modal dialogs: one adds a category to the tree, one renames a category, and one asks
 * how an added folder maps to categories. The first two copy the starting name in the constructor,
 * fill the controls in OnInitDialog, keep OK disabled while the name is blank, and do the work in
 * OnOK. A return from OnOK without the base call keeps the dialog open. They share the tree with
 * other code, so names are checked and changed under the tree's lock.
 */
#include "Products/Lumio/browse/CategoryDialogs.h"

#include "Common/catalog/Category.h"
#include "Common/foundation/AppWindowRoutines.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/browse/CategoryTreeCombo.h"
#include "ProgramText.h"

#include <mutex>

namespace
{
// The caption of the dialogs' messages.
constexpr UINT kTextCaption = 1109;

// Works on its by-value copy, so the caller's text keeps its blanks unless the result is assigned
// back.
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
    // The hidden root counts as no parent: from here on a null parentNode means the top level, and
    // OnInitDialog picks the radio button by it.
    if (tree && parentNode == tree->GetRootNode())
        this->parentNode = nullptr;
    name = defaultName;
    if (!tree)
        return;
    std::lock_guard<std::mutex> held(tree->GetLock());
    // The proposal is already free among the siblings: with "New" taken, a default name "New"
    // becomes "New (2)".
    tree->MakeUniqueName(this->parentNode, name);
    // A subcategory takes the icon of its root.
    if (int rootIcon = 0; this->parentNode && tree->GetRootIcon(this->parentNode, rootIcon))
        icon = rootIcon;
}

CCategoryCreateDlg::~CCategoryCreateDlg() = default;

void CCategoryCreateDlg::MakeParentChooser()
{
    HWND text = ::GetDlgItem(m_hWnd, kParentText);
    if (!tree || !text)
        return;
    // Over the parent's name, 100 pixels taller for its list.
    RECT r{};
    ::GetWindowRect(text, &r);
    // GetWindowRect gives screen coordinates, but a child window is placed in client coordinates,
    // so both corners are converted.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(m_hWnd, &corners[0]);
    ::ScreenToClient(m_hWnd, &corners[1]);
    ::ShowWindow(text, SW_HIDE);
    chooser = std::make_unique<CCategoryTreeCombo>();
    const RECT place{corners[0].x, corners[0].y, corners[1].x, corners[1].y + 100};
    if (!chooser->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL,
                         place, this, kParentChooser))
    {
        // With no chooser, ChosenParent and EnableParentChoice fall back to the fixed parent, so
        // the text is shown again.
        chooser.reset();
        ::ShowWindow(text, SW_SHOW);
        return;
    }
    ::SendMessageW(chooser->GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // Index 0 stays selected when no parent was given or its ID is not in the list; an ID of 0
    // skips the search altogether.
    int selected = 0;
    {
        // The lock covers only the reading of tree nodes; the list has its own items afterwards.
        std::lock_guard<std::mutex> held(tree->GetLock());
        chooser->Fill(*tree);
        // The parent given, else the first category.
        const INT64 given = parentNode && parentNode->GetCategory() ? parentNode->GetCategory()->GetID() : 0;
        for (int i = 0; given && i < chooser->GetCount(); ++i)
            if (const CCategoryTreeCombo::Item* item = chooser->GetItem(i); item && item->id == given)
                selected = i;
    }
    chooser->UpdateHorizontalExtent();
    chooser->SetCurSel(selected);
    // In the tab order right after the subcategory button.
    ::SetWindowPos(chooser->GetSafeHwnd(), ::GetDlgItem(m_hWnd, kSubcategoryRadio), 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The list yields a category ID, not a node, so the node is looked up when needed. No selection,
// or an ID no longer in the tree, gives the parent passed to the constructor. This takes no lock
// itself; OnOK calls it with the lock held.
CCategoryTree::CCategoryTreeNode* CCategoryCreateDlg::ChosenParent() const
{
    if (!chooser || !tree)
        return parentNode;
    const INT64 id = chooser->GetSelectedId();
    CCategoryTree::CCategoryTreeNode* found = id ? tree->FindChildById(tree->GetRootNode(), id, TRUE) : nullptr;
    return found ? found : parentNode;
}

// Parent and icon exclude each other: only a new root gets an icon of its own, while a subcategory
// shows that of its root.
void CCategoryCreateDlg::EnableParentChoice(bool subcategory)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, kParentText), subcategory);
    ::EnableWindow(::GetDlgItem(m_hWnd, kIconCombo), !subcategory);
    if (chooser)
        chooser->EnableWindow(subcategory);
}

BOOL CCategoryCreateDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The chooser must exist before the enabling below, which tests its item count and sets its
    // state.
    if (showChooser)
        MakeParentChooser();
    if (parentNode && parentNode->GetCategory())
        SetDlgItemText(kParentText, parentNode->GetCategory()->GetName().GetString());
    // With the chooser a subcategory may go below any category.
    ::EnableWindow(::GetDlgItem(m_hWnd, kSubcategoryRadio), parentNode != nullptr || (chooser && chooser->GetCount() > 0));
    // OnCommand reacts only to clicks, so the state that fits the first radio choice is set here
    // by hand.
    EnableParentChoice(parentNode != nullptr);
    CheckRadioButton(kNewRootRadio, kSubcategoryRadio, parentNode ? kSubcategoryRadio : kNewRootRadio);
    ::SendMessageW(::GetDlgItem(m_hWnd, kNameEdit), EM_LIMITTEXT, kNameLimit, 0);
    SetDlgItemText(kNameEdit, name.GetString());
    ::SendMessageW(::GetDlgItem(m_hWnd, kNameEdit), EM_SETSEL, 0, -1);
    UpdateOk();
    // TRUE leaves it to the dialog manager to set the initial focus.
    return TRUE;
}

bool CCategoryCreateDlg::NewRootChosen() const { return IsDlgButtonChecked(kNewRootRadio) == BST_CHECKED; }

// Null stands for the top level, as FindChild, MakeUniqueName and AddCategory all take it.
CCategoryTree::CCategoryTreeNode* CCategoryCreateDlg::UniqueBelow() const
{
    return NewRootChosen() ? nullptr : ChosenParent();
}

// Uses the same trimming as OnOK, so a name of blanks only leaves OK disabled.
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
        EnableParentChoice(id == kSubcategoryRadio);
    }
    // The base class sees every command, also those handled above, since it dispatches OK and
    // Cancel.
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
    // Held from the search for a sibling through AddCategory, so no other holder of the lock can
    // add the same name in between.
    std::lock_guard<std::mutex> held(tree->GetLock());
    CCategoryTree::CCategoryTreeNode* below = UniqueBelow();
    if (tree->FindChild(below, typed))
    {
        // A name a sibling has: the default name made unique is proposed.
        CString proposal = defaultName;
        // Starts from the default name, not the typed one: with "New" as default and "Pets" typed
        // but taken, the proposal is "New" or, if that is taken too, "New (2)".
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
    // Only a root passes an icon. A null result means the category was not added, and the dialog
    // stays open.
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
    // A root category is a direct child of the hidden root; only such a category may change its
    // icon in this dialog.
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
    // An unchanged name must leave here, because FindChild below would find the node itself and
    // report the name as taken.
    if (typed == startName)
    {
        CDialog::OnOK();
        return;
    }
    {
        // The inner block releases the lock before the dialog closes; check and rename share one
        // hold of it.
        std::lock_guard<std::mutex> held(tree->GetLock());
        CCategoryTree::CCategoryTreeNode* parent = node->Parent() == tree->GetRootNode() ? nullptr : node->Parent();
        if (tree->FindChild(parent, typed))
        {
            MessageBoxW(m_hWnd, browse_text::LoadText(CCategoryCreateDlg::kTextNameTaken).GetString(),
                        caption.GetString(), MB_OK | MB_ICONINFORMATION);
            SetDlgItemText(kNameEdit, startName.GetString());
            return;
        }
        // Zero means the rename did not happen, so the dialog stays open and `name` keeps its old
        // value.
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
    // Matches the button checked above, so the choice is valid even before OK is pressed.
    choice = kChoiceFolderTree;
    return TRUE;
}

void CCategoriesAddFolderDlg::OnOK()
{
    // No checked button yields 0, which falls to the default, the folder tree.
    switch (GetCheckedRadioButton(kFilesOnlyRadio, kGroupLast))
    {
    case kFilesOnlyRadio: choice = kChoiceFilesOnly; break;
    case kOneCategoryRadio: choice = kChoiceOneCategory; break;
    default: choice = kChoiceFolderTree; break;
    }
    CDialog::OnOK();
}
