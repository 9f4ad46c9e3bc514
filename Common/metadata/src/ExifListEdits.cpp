#include "Common/metadata/ExifListEdits.h"

#include "Common/plugins/MetadataList.h"

void SetExifShort(ExifMetadata& exif, uint16_t tag, uint16_t value)
{
    ExifMetadataItem* item = exif.Find(tag);
    if (!item)
    {
        item = new ExifMetadataItem(tag, ExifShort);
        exif.Add(item);
        exif.Sort();
    }
    item->SetShort(value);
}

MD_MetadataList* MetadataListWithExif(MD_MetadataList* page, ExifMetadata& exif)
{
    auto* list = new CMetadataList();
    if (MD_ExifEntry* chain = exif.ToItemList())
    {
        // The list takes a reference of its own; ours goes.
        auto* item = new CExifMetadataItem(chain);
        list->Add(item);
        item->vtbl->Release(item);
    }
    if (page)
        MergeMetadataLists(list, page);
    return list;
}
