// The fields dialog: the metadata handler's groups and fields as a tree.
#include "Products/Lumio/viewer/PropertyPickerDialog.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/windows/TreeView.h"

#include <algorithm>
#include <iterator>

namespace property_picker_dialog
{
// The group the tree starts from, and the fields a caption cannot show
// (pictures, tables, the catalog's own keys).
constexpr int kRootGroup = 0;
constexpr int kNeverOffered[] = {16, 23, 25, 29, 30, 32, 33, 34, 35, 36, 37, 38};
// This tag is offered only while the feature named by the next constant is available; the tags in
// the list above are left out regardless.
constexpr int kEditingOnlyTag = 28;
constexpr int kEditingFeature = 3;
} // namespace property_picker_dialog

CMultiplePropertyPickerDialog::CMultiplePropertyPickerDialog(CDataManager* data, CWnd* parent)
    : CDialog(IDD, parent), dataManager(data)
{
}

CMultiplePropertyPickerDialog::~CMultiplePropertyPickerDialog() = default;

// The tree control is subclassed and attached before it is filled, since BuildTree works through
// `tree`. Without a data manager or its handler the tree stays empty.
BOOL CMultiplePropertyPickerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    tree.SubclassWindow(::GetDlgItem(m_hWnd, kTree));
    tree.Attach(this);
    handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    if (handler)
        BuildTree(property_picker_dialog::kRootGroup, nullptr);
    return TRUE;
}

// Adds a group with its fields, then calls itself for each child group. The root group makes no
// item of its own, so its fields and child groups stand at the top level. An index out of range
// adds nothing.
void CMultiplePropertyPickerDialog::BuildTree(int group, HTREEITEM parent)
{
    using namespace property_picker_dialog;
    const CMetadataHandler::TagGroup* all = nullptr;
    int count = 0;
    if (!handler->GetGroups(&all, &count) || group < 0 || group >= count)
        return;
    const CMetadataHandler::TagGroup& g = all[group];
    HTREEITEM groupItem = parent;
    if (group != kRootGroup)
    {
        // A group with neither fields nor child groups would be an item that opens to nothing.
        if (g.tags.empty() && g.children.empty())
            return;
        // A group shows no box: only its fields are picked.
        groupItem = tree.InsertItem(g.name.GetText() ? g.name.GetText() : u"", /*nImage=*/-1,
                                    /*nSelectedImage=*/-1, parent ? parent : TVI_ROOT);
    }
    for (int tag : g.tags)
    {
        if (std::find(std::begin(kNeverOffered), std::end(kNeverOffered), tag) != std::end(kNeverOffered) ||
            (tag == kEditingOnlyTag && !IsFeatureAvailable(kEditingFeature)))
            continue;
        MetadataField* field = handler->GetTagField(tag);
        if (!field)
            continue;
        const CWideString& name = field->GetDisplayName();
        HTREEITEM item = tree.InsertItem(name.GetText() ? name.GetText() : u"", /*nImage=*/-1,
                                         /*nSelectedImage=*/-1, groupItem ? groupItem : TVI_ROOT);
        if (!item)
            continue;
        // The tree item keeps a bare pointer to the Field. Each Field is allocated on its own, so
        // its address holds when the vector grows, and `fields` must outlive the use of the items.
        fields.push_back(std::make_unique<Field>(Field{group, tag}));
        tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(fields.back().get()));
        tree.SetStateImage(item, CMultiplePropertyPickerDialogTree::kUnpicked);
    }
    for (int child : g.children)
        BuildTree(child, groupItem);
}

// Only field items carry item data; a group's is 0, and that is what bars it from being picked.
BOOL CMultiplePropertyPickerDialog::CanPickItem(HTREEITEM item) { return item && tree.GetItemData(item) != 0; }

// Walks the items in the tree's order and returns the first with the tag, so a tag present in two
// groups gives the earlier one; null when there is none.
HTREEITEM CMultiplePropertyPickerDialog::FindField(int tag)
{
    for (HTREEITEM item = tree.GetNextItem(nullptr); item; item = tree.GetNextItem(item))
        if (const auto* field = reinterpret_cast<const Field*>(tree.GetItemData(item)); field && field->tag == tag)
            return item;
    return nullptr;
}

void CMultiplePropertyPickerDialog::OnOK()
{
    // The two lists run in parallel: groups[i] belongs to tags[i]. Emptying both first keeps an
    // earlier result from mixing in.
    groups.clear();
    tags.clear();
    std::vector<HTREEITEM> picked;
    tree.GetPickedItems(picked);
    for (HTREEITEM item : picked)
        if (const auto* field = reinterpret_cast<const Field*>(tree.GetItemData(item)))
        {
            groups.push_back(field->group);
            tags.push_back(field->tag);
        }
    // The base class closes the dialog, so the picks are read from the tree before it.
    CDialog::OnOK();
}
