// IE_PlugIn: an image encoder plug-in (entries IEP_...).
//
// Unusable, unloadable or faulted: -12; entry not exported: -4. The encode
// and metadata wrappers call the W entry when it is exported, else the narrow
// one with UTF-8 copies of the record's strings.
#pragma once

#include "Common/plugins/InfoRecord.h"
#include "Common/plugins/PlugIn.h"

#include <vector>

#define IEP_UNUSABLE (-12)
#define IEP_MISSING (-4)

struct IEP_PlugInInfoHost
{
    IEP_PlugInInfo info;                  // formats points into formatList
    std::vector<IEP_FormatInfoS> formatList;
};

class IE_PlugIn : public PlugIn
{
public:
    enum Entry
    {
        Init, Free, GetPlugInInfoEntry, ShowPlugInDialogEntry, GetErrorEntry, GetDefaultEncodeParamsEntry,
        ShowEncodeParamsDialogEntry, GetValidPixelFormatsEntry, ImageEncodeA, ImageEncodeW, ImageEncodeStartA,
        ImageEncodeStartW, ImageEncodePageA, ImageEncodePageW, ImageEncodeFinishEntry, SetMetadataListA,
        SetMetadataListW, GetSupportedMetadataEntry, HelpEntry, ErrorHandler, SetEncodingInfoEntry, SetAudio,
        SetColorProfile, SetMetadata, JPEGTransA, JPEGTransW, EntryCount
    };
    static const char* const names[EntryCount];

    IE_PlugIn();
    ~IE_PlugIn() override;

    bool HasRequiredEntries() const override;
    void FreeInfo() override;
    bool HasInfo() const override { return info != nullptr; }
    const IEP_PlugInInfoHost* Info() const { return info.get(); }

    int32_t GetPlugInInfo(const IEP_PlugInInfo** out, bool duringLoad);
    int32_t GetError(int32_t code, char* buffer, int32_t size);
    int32_t GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer);
    // Asks for the size, then for the block; null (and size 0) when the
    // encoder has no parameters or either call fails. Free with delete[].
    BYTE* GetDefaultEncodeParamsBlock(uint32_t formatId, uint32_t* size);
    int32_t ShowEncodeParamsDialog(uint32_t formatId, HWND owner, void* params);
    int32_t GetValidPixelFormats(uint32_t formatId, const void* params, int32_t* count, int32_t* formats);
    // Records carry UTF-16 strings.
    int32_t ImageEncode(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                        const IEP_ImageRecord* image, const IEP_ProgressRecord* progress);
    int32_t ImageEncodeStart(uint32_t value, const IEP_FileRecord* file, const IEP_TwoValues* values,
                             LPX_HANDLE* session);
    int32_t ImageEncodePage(LPX_HANDLE session, int32_t page, const void* params, const IEP_ImageRecord* image,
                            const IEP_ProgressRecord* progress);
    int32_t ImageEncodeFinish(LPX_HANDLE session, intptr_t value);
    int32_t SetMetadataList(LPCWSTR path, intptr_t value, MD_MetadataList* list, const IEP_ProgressRecord* progress);
    int32_t GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds);
    bool SupportsMetadataKind(uint32_t formatId, const MD_GUID& kind);
    int32_t SetEncodingInfo(void* value);
    // The lossless JPEG transform of the file into `target` (code as in
    // IEP_JPEGTransProc); the entry's answer (nonzero: done), IEP_MISSING when
    // the plug-in offers none. `error` takes 1000 bytes (may be null).
    int32_t JpegTransform(LPCWSTR source, LPCWSTR target, int32_t code, IEP_ProgressProc progress, void* context,
                          char* error);

protected:
    int32_t FetchInfo() override;
    std::string InfoName() const override;
    int InfoIconIndex() const override { return info ? info->info.iconIndex : 0; }
    bool FormatShortNames(std::vector<std::string>& names) const override;
    bool WriteInfoChunks(ChunkWriter& out) const override;
    bool ReadInfoChunks(ChunkReader& in) override;

private:
    template <class Proc, class Call> int32_t InvokeWide(int wideIndex, int narrowIndex, Call&& call);

    void* entryTable[EntryCount];
    InfoRecord<IEP_PlugInInfoHost> info;
};
