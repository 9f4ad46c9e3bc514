// How an Image finds the decoder plug-in for its bytes.
//
// By default the process's plug-in manager is asked (PlugInManagerLookup
// over GetPlugInManager()); DecoderListLookup serves a fixed list of decoder
// plug-ins (tools, tests).
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <vector>

class CPlugInManager;
class ID_PlugIn;

class ImageDecoderLookup
{
public:
    virtual ~ImageDecoderLookup() = default;
    // Offers the request to the candidates, each once, until one opens it
    // (answers 0): the remembered decoder first, then the decoders whose
    // formats list the name's extension, then (without a name) every other
    // one. Returns the decoder with its handle in *handle, or null.
    virtual ID_PlugIn* OpenWithDecoder(const IDP_OpenRecord& request, ID_PlugIn* remembered, LPX_HANDLE* handle,
                                       bool hasName) = 0;
    // True when the plug-in describes itself as a RAW decoder.
    virtual bool IsRawDecoder(ID_PlugIn* decoder);
};

// A list of decoder plug-ins owned by the caller, in the order to try them.
class DecoderListLookup : public ImageDecoderLookup
{
public:
    explicit DecoderListLookup(std::vector<ID_PlugIn*> decoders) : decoders(std::move(decoders)) {}
    ID_PlugIn* OpenWithDecoder(const IDP_OpenRecord& request, ID_PlugIn* remembered, LPX_HANDLE* handle,
                               bool hasName) override;

private:
    std::vector<ID_PlugIn*> decoders;
};

// A plug-in manager's decoders, in the manager's order (the plug-in that
// opened the image before first; a name with "tif" in its extension asks
// the RAW decoder first).
class PlugInManagerLookup : public ImageDecoderLookup
{
public:
    explicit PlugInManagerLookup(CPlugInManager& manager) : manager(manager) {}
    ID_PlugIn* OpenWithDecoder(const IDP_OpenRecord& request, ID_PlugIn* remembered, LPX_HANDLE* handle,
                               bool hasName) override;

private:
    CPlugInManager& manager;
};

// The lookup every Image uses; null restores the default, the process's
// plug-in manager. The lookup must outlive the images that use it.
void SetImageDecoderLookup(ImageDecoderLookup* lookup);
ImageDecoderLookup* GetImageDecoderLookup();
