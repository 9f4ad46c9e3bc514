// COfflineKeywordPickerDialog: the keyword picker of the offline property
// list's "..." buttons (fields 22 and 358), on the pictures about to be
// imported instead of files. The assigned list shows the keywords the
// edited CImportFileMetadata objects hold (those only some of them hold
// marked partial; a name the field's lookup list does not know joins it),
// the available list the rest of the lookup list. OK gives every object
// exactly the assigned keywords; a keyword whose item has left the lookup
// list meanwhile is left out rather than written as an empty one.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/properties/MultiValuePicker.h"

#include <vector>

class CImportFileMetadata;
class MetadataValue;

struct OfflineKeywordPickerOptions
{
    std::vector<CImportFileMetadata*> objects;
    int group = 0;
    int field = 0;
    CWnd* parent = nullptr;
    CMultiValueOwner* owner = nullptr; // the list's row of the field
    IBrowser* host = nullptr;
};

class COfflineKeywordPickerDialog : public CMultiValuePickerDialog
{
public:
    static constexpr UINT IDS_TITLE = 17080;

    explicit COfflineKeywordPickerDialog(OfflineKeywordPickerOptions options);
    // The value OK writes for the assigned ids (known items only, in order).
    static bool BuildValue(CMultiValueOwner& owner, int field, const std::vector<INT64>& assigned, IBrowser* host,
                           MetadataValue& out);

protected:
    void FillLists() override;
    void OnOK() override;

private:
    std::vector<CImportFileMetadata*> objects;
    int field;
    CMultiValueOwner* owner;
    IBrowser* host;
};
