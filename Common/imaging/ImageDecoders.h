// How an Image finds the decoder plug-in for its bytes.
//
// The lookup is a seam: the program installs the plug-in manager's lookup;
// DecoderListLookup serves a fixed list of decoder plug-ins (tests, tools).
#pragma once

#include "Common/plugins/PlugInInterface.h"

#include <vector>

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

// The lookup every Image uses (null: no decoder is found, result -6). The
// lookup must outlive the images that use it.
void SetImageDecoderLookup(ImageDecoderLookup* lookup);
ImageDecoderLookup* GetImageDecoderLookup();
