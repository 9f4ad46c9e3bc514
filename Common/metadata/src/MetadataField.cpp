#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataTexts.h"

#include "Common/foundation/TextConvert.h"

#include <string>

namespace
{
constexpr int kDefaultTextLimit = 80;

INT64 Join(DWORD low, DWORD high)
{
    return static_cast<INT64>((static_cast<ULONGLONG>(high) << 32) | low);
}
} // namespace

MetadataField::MetadataField(int tag, DWORD usageFlags, int order, int editorKind, int readOnly,
                             int rightAligned, UINT nameId, int showWhenEmpty, DWORD columnMaskLow,
                             DWORD columnMaskHigh, DWORD sourceCode)
    : tag(tag), usageFlags(usageFlags), order(order), readOnly(readOnly), editorKind(editorKind),
      rightAligned(rightAligned), displayName(nameId ? LoadMetadataString(nullptr, nameId) : CWideString()),
      showWhenEmpty(showWhenEmpty),
      columnMask((static_cast<ULONGLONG>(columnMaskHigh) << 32) | columnMaskLow), sourceCode(sourceCode)
{
}

void MetadataField::SetDataType(int type)
{
    dataType = type;
    if (type == MetadataDateTime)
        editorKind = EditorDateTime;
    else if (type == MetadataString || type == MetadataMemo)
        textLimit = kDefaultTextLimit;
}

void MetadataField::SetQueryId(DWORD low, DWORD high)
{
    queryId = Join(low, high);
}

void MetadataField::SetLookupId(DWORD low, DWORD high)
{
    lookupId = Join(low, high);
    if (IsLookupListType(dataType) && !lookupList)
        lookupList = std::make_unique<CLookupList>();
}

int MetadataField::GetTag(int* out) const
{
    if (out)
        *out = tag;
    return tag;
}

bool MetadataField::FindLookupValue(const CMetaLookupItemRec** out, const WCHAR* text) const
{
    *out = nullptr;
    if (!IsListType() || !lookupList)
        return false;
    *out = lookupList->FindValue(text);
    return *out != nullptr;
}

bool MetadataField::FindLookupKey(const CMetaLookupItemRec** out, const WCHAR* text) const
{
    *out = nullptr;
    if (!IsListType() || !lookupList)
        return false;
    std::string key;
    if (text && *text && WideToUtf8(text, key) == 0)
        return false;
    *out = lookupList->FindKey(key);
    return *out != nullptr;
}

bool MetadataField::FindLookupItem(const CMetaLookupItemRec** out, DWORD idLow, DWORD idHigh) const
{
    *out = nullptr;
    if (!IsListType() || !lookupList)
        return false;
    *out = lookupList->Find(Join(idLow, idHigh));
    return *out != nullptr;
}

bool MetadataField::AddLookupItem(const CMetaLookupItemRec& item)
{
    if ((dataType != MetadataMultiLookupList && dataType != MetadataMultiStringList) || !lookupList ||
        item.itemId == 0)
        return false;
    return lookupList->Add(item);
}
