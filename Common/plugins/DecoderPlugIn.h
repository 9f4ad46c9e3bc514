// ID_PlugIn: an image decoder plug-in (entries IDP_...).
//
// Unusable, unloadable or faulted: -14; entry not exported: -4; a quarantined
// file: -7 from OpenImage without loading the decoder; a fault inside the
// open call: -12. Wrappers whose first argument is an image handle hand the
// handle to the fault reaction, so the quarantine can ask about its file.
#pragma once

#include "Common/plugins/InfoRecord.h"
#include "Common/plugins/PlugIn.h"

#include <vector>

#define IDP_UNUSABLE (-14)
#define IDP_MISSING (-4)
#define IDP_QUARANTINED (-7)
#define IDP_OPEN_FAULTED (-12)

// The host's copy of a decoder format: the plug-in's record with fresh copies
// of its strings, and the metadata kinds the decoder reports for it.
struct IDP_FormatInfoHost
{
    IDP_FormatInfoS format;   // extensions and label point into the copies below
    MD_GUID* metadataKinds;
    int32_t metadataKindCount;
};

// The host's copy of the information record.
struct IDP_PlugInInfoHost
{
    IDP_PlugInInfo info;      // formats is null; see formatList
    std::vector<IDP_FormatInfoHost> formatList;
    std::vector<std::vector<char>> strings; // the copied extension lists and labels
    std::vector<std::vector<MD_GUID>> kinds;
};

class ID_PlugIn : public PlugIn
{
public:
    enum Entry
    {
        Init, Free, GetPlugInInfoEntry, ShowPlugInDialogEntry, GetErrorEntry, OpenImageA, OpenImageW, CloseImageEntry,
        GetImageInfoEntry, GetPageInfoEntry, IsAutoRotatedEntry, GetRAWRotateInfoEntry, PageDecodeEntry,
        PageDecodeStartEntry, PageDecodeStepEntry, PageDecodeStopEntry, GetMetadata, FreeMetadata, GetEmbeddeddata,
        FreeEmbeddeddata, GetAudio, GetColorProfileA, GetColorProfileW, GetMetadataListEntry, HelpEntry,
        CreateViewEntry, PreTranslateMessageEntry, ErrorHandler, GetSupportedMetadataEntry, PageDecodeIntoEntry,
        EntryCount
    };
    static const char* const names[EntryCount];

    ID_PlugIn();
    ~ID_PlugIn() override;

    bool HasRequiredEntries() const override;
    void FreeInfo() override;
    bool HasInfo() const override { return info != nullptr; }
    const IDP_PlugInInfoHost* Info() const { return info.get(); }

    // With duringLoad the usability test and the lazy load are skipped.
    int32_t GetPlugInInfo(const IDP_PlugInInfo** out, bool duringLoad);
    int32_t GetError(int32_t code, char* buffer, int32_t size);
    // The source's name in `source` is UTF-16; the narrow entry gets a UTF-8 copy.
    int32_t OpenImage(const IDP_OpenRecord* source, LPX_HANDLE* image);
    int32_t CloseImage(LPX_HANDLE image);
    int32_t GetImageInfo(LPX_HANDLE image, IDP_ImageInfo* out);
    int32_t GetPageInfo(LPX_HANDLE image, int32_t page, IDP_PageInfo* out);
    int32_t IsAutoRotated(LPX_HANDLE image);
    int32_t GetRAWRotateInfo(LPX_HANDLE image, int32_t* a, int32_t* b);
    int32_t PageDecode(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result);
    // Whether the optional decode into the host's memory is there, and the
    // call (IDP_MISSING without it).
    bool CanDecodeInto() const { return entryTable[PageDecodeIntoEntry] != nullptr; }
    int32_t PageDecodeInto(LPX_HANDLE image, const DecodeRequest* request, const IDP_PixelTarget* target,
                           DecodeResult* result);
    int32_t PageDecodeStart(LPX_HANDLE image, const DecodeRequest* request, DecodeStartInfo* start);
    int32_t PageDecodeStep(LPX_HANDLE image, DecodeBand* band);
    int32_t PageDecodeStop(LPX_HANDLE image);
    // The record's path is UTF-16; the narrow entry gets a UTF-8 copy.
    int32_t GetColorProfile(LPX_HANDLE image, const IDP_ColorProfileRecord* record);
    int32_t GetMetadataList(LPX_HANDLE image, int32_t page, MD_MetadataList* list);
    int32_t CreateView(IDP_ViewCreation* creation);
    int32_t PreTranslateMessage(HWND view, void* message);
    int32_t GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds);

protected:
    int32_t FetchInfo() override;
    std::string InfoName() const override;
    int InfoIconIndex() const override { return info ? info->info.iconIndex : 0; }
    bool FormatShortNames(std::vector<std::string>& names) const override;
    bool WriteInfoChunks(ChunkWriter& out) const override;
    bool ReadInfoChunks(ChunkReader& in) override;

private:
    void* entryTable[EntryCount];
    InfoRecord<IDP_PlugInInfoHost> info;
};
