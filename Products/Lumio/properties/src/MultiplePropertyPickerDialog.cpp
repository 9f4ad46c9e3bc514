#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"

#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTexts.h"
#include "PickerSupport.h"


namespace
{
using FieldNode = MetadataFieldTree::MetadataFieldTreeNode;
constexpr METADATA_GROUP kFieldTreeRoot = 0;

CString NameOf(const CWideString& text) { return CString(text.GetText() ? text.GetText() : u""); }

// Fills a field tree from the data manager's handler with the usage mask.
std::unique_ptr<MetadataFieldTree> MakeFieldTree(CDataManager* dataManager, DWORD mask)
{
    auto fieldTree = std::make_unique<MetadataFieldTree>();
    if (CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr)
        handler->AddFieldTree(*fieldTree, mask, kFieldTreeRoot, nullptr);
    return fieldTree;
}

void SetTexts(CDialog& dialog, UINT title, UINT label, UINT labelId, UINT callerTitle)
{
    dialog.SetWindowText(property_pickers::LoadText(callerTitle ? callerTitle : title));
    dialog.SetDlgItemText(int(labelId), property_pickers::LoadText(label));
}
} // namespace

// ---- CMultiplePropertyPickerDialog -----------------------------------------------------------------

CMultiplePropertyPickerDialog::CMultiplePropertyPickerDialog(CDataManager* data, CWnd* parent,
                                                             const PropertyPickerOptions& how)
    : CDialog(IDD, parent), dataManager(data), options(how), fieldTree(std::make_unique<MetadataFieldTree>())
{
}

CMultiplePropertyPickerDialog::~CMultiplePropertyPickerDialog() = default;

void CMultiplePropertyPickerDialog::SetPreCheckedTags(const BYTE* flags, int count)
{
    preChecked = flags;
    preCheckedCount = flags ? count : 0;
}

BOOL CMultiplePropertyPickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts(*this, kTitleText, kLabelText, kLabel, options.titleId);
    fieldTree = MakeFieldTree(dataManager, options.usageMask);
    tree.SubclassWindow(::GetDlgItem(m_hWnd, kTree));
    tree.AttachController(this);
    // The group names are the metadata library's texts, so the skipped
    // group's name is read there too.
    if (options.skipGroup)
        skippedName = NameOf(LoadMetadataString(nullptr, kSkippedGroupName));
    // OK waits for a tick, unless the callers' ticks came first.
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    if (fieldTree->GetRoot())
        Fill(fieldTree->GetRoot(), nullptr);
    return TRUE;
}

void CMultiplePropertyPickerDialog::Fill(void* at, HTREEITEM parent)
{
    auto* node = static_cast<FieldNode*>(at);
    HTREEITEM groupItem = parent;
    if (MetadataFieldTable* table = node->GetTable())
    {
        CWideString name;
        table->GetGroupName(name);
        const CString groupName = NameOf(name);
        if (options.skipGroup && !skippedName.IsEmpty() && groupName == skippedName)
            return;
        groupItem = property_pickers::InsertSorted(tree, parent, groupName, reinterpret_cast<LPARAM>(table), /*ticks=*/false);
        for (int c = 0; c < table->GetCount(); ++c)
        {
            MetadataField* field = table->GetAt(c);
            if (!field || !property_pickers::IsOfferedTag(field->GetTag(), /*alsoSkip23=*/false))
                continue;
            HTREEITEM leaf = property_pickers::InsertSorted(tree, groupItem, NameOf(field->GetDisplayName()), LPARAM(c), /*ticks=*/true);
            const int tag = field->GetTag();
            if (leaf && preChecked && tag >= 0 && tag < preCheckedCount && preChecked[tag])
                tree.SetCheck(leaf, TRUE);
        }
    }
    for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        Fill(child, groupItem);
}

void CMultiplePropertyPickerDialog::OnOK()
{
    groups.clear();
    tags.clear();
    std::vector<HTREEITEM> ticked;
    CollectCheckedItems(tree, ticked);
    for (HTREEITEM item : ticked)
    {
        HTREEITEM parent = tree.GetParentItem(item);
        if (!parent)
            continue;
        const auto* table = reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(parent));
        const int index = int(tree.GetItemData(item));
        MetadataField* field = table ? table->GetAt(index) : nullptr;
        if (!field)
            continue;
        groups.push_back(table->GetGroupId());
        tags.push_back(field->GetTag());
    }
    CDialog::OnOK();
}

void CMultiplePropertyPickerDialog::OnCheckedCountChanged(BOOL anyChecked)
{
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), anyChecked);
}

BOOL CMultiplePropertyPickerDialog::CanCheckItem(HTREEITEM item) { return item && !tree.GetChildItem(item); }

// ---- CSinglePropertyPickerDialog -------------------------------------------------------------------

CSinglePropertyPickerDialog::CSinglePropertyPickerDialog(CDataManager* data, CWnd* parent,
                                                         const PropertyPickerOptions& how)
    : CDialog(IDD, parent), dataManager(data), options(how), fieldTree(std::make_unique<MetadataFieldTree>())
{
}

CSinglePropertyPickerDialog::~CSinglePropertyPickerDialog() = default;

BOOL CSinglePropertyPickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetTexts(*this, kTitleText, kLabelText, kLabel, options.titleId);
    fieldTree = MakeFieldTree(dataManager, options.usageMask);
    tree.SubclassWindow(::GetDlgItem(m_hWnd, kTree));
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
    if (fieldTree->GetRoot())
        Fill(fieldTree->GetRoot(), nullptr);
    return TRUE;
}

void CSinglePropertyPickerDialog::Fill(void* at, HTREEITEM parent)
{
    auto* node = static_cast<FieldNode*>(at);
    HTREEITEM groupItem = parent;
    if (MetadataFieldTable* table = node->GetTable())
    {
        CWideString name;
        table->GetGroupName(name);
        groupItem = property_pickers::InsertSorted(tree, parent, NameOf(name), reinterpret_cast<LPARAM>(table), /*ticks=*/false);
        groupItems.insert(groupItem);
        for (int c = 0; c < table->GetCount(); ++c)
            if (MetadataField* field = table->GetAt(c); field && property_pickers::IsOfferedTag(field->GetTag(), /*alsoSkip23=*/true))
                property_pickers::InsertSorted(tree, groupItem, NameOf(field->GetDisplayName()), reinterpret_cast<LPARAM>(field),
                             /*ticks=*/false);
    }
    for (CTree::Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
        Fill(child, groupItem);
}

bool CSinglePropertyPickerDialog::CaretIsProperty() const
{
    HTREEITEM caret = tree.GetSelectedItem();
    return caret && !tree.GetChildItem(caret);
}

void CSinglePropertyPickerDialog::TakeResult()
{
    HTREEITEM caret = tree.GetSelectedItem();
    HTREEITEM parent = caret ? tree.GetParentItem(caret) : nullptr;
    // A group without properties has no field to give.
    if (!parent || tree.GetChildItem(caret) || groupItems.count(caret))
        return;
    const auto* table = reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(parent));
    const auto* field = reinterpret_cast<const MetadataField*>(tree.GetItemData(caret));
    if (!table || !field)
        return;
    resultGroup = table->GetGroupId();
    resultTag = field->GetTag();
}

void CSinglePropertyPickerDialog::OnOK()
{
    TakeResult();
    CDialog::OnOK();
}

LRESULT CSinglePropertyPickerDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == UINT_PTR(kTree))
        {
            if (header->code == TVN_SELCHANGEDW)
                ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), CaretIsProperty());
            else if (header->code == NM_DBLCLK && CaretIsProperty())
            {
                // The tree has opened or closed the item already; a property ends the choice.
                TakeResult();
                EndDialog(IDOK);
                return 0;
            }
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
