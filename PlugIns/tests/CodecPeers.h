// Shared pieces of the metadata, encoder and fuzz tests of the standard
// plug-in: the plug-in loaded through the host's code, and the peer tools.
#pragma once

#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "PlugIns/fuzz/DecoderSequence.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/RegistryTestSupport.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace codectest
{
constexpr uint32_t kJpegId = 0x47504Au;
constexpr uint32_t kPngId = 0x474E50u;
constexpr uint32_t kTiffId = 0x46464954u;
constexpr uint32_t kGifId = 0x464947u;
constexpr uint32_t kWebpId = 0x50424557u;
constexpr uint32_t kBmpId = 0x504D42u;

inline std::vector<uint8_t> ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline int Shell(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/true); }

// The standard output of a command (its errors dropped).
inline std::string Output(const std::string& command) { return lumiotest::PeerOutput(command); }

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool Exists(const std::string& file)
{
    return ::access(file.c_str(), F_OK) == 0;
}

// Opens a file through a decoder as the host does; null on failure, the
// decoder's answer through `result`.
inline LPX_HANDLE OpenWith(ID_PlugIn& decoder, const std::string& file, int32_t* result = nullptr)
{
    std::u16string name = win32::Utf8ToUtf16(file);
    IDP_OpenRecord source{};
    source.name = name.c_str();
    LPX_HANDLE h = nullptr;
    const int32_t r = decoder.OpenImage(&source, &h);
    if (result)
        *result = r;
    return r == 0 ? h : nullptr;
}

// The fuzz sequence's entries bound to a decoder's host wrappers.
inline fuzzseq::Entries EntriesOf(ID_PlugIn& decoder)
{
    fuzzseq::Entries e;
    e.open = [&decoder](const IDP_OpenRecord* r, LPX_HANDLE* h) { return decoder.OpenImage(r, h); };
    e.close = [&decoder](LPX_HANDLE h) { return decoder.CloseImage(h); };
    e.imageInfo = [&decoder](LPX_HANDLE h, IDP_ImageInfo* i) { return decoder.GetImageInfo(h, i); };
    e.pageInfo = [&decoder](LPX_HANDLE h, int32_t p, IDP_PageInfo* i) { return decoder.GetPageInfo(h, p, i); };
    e.decode = [&decoder](LPX_HANDLE h, const DecodeRequest* q, DecodeResult* r) {
        return decoder.PageDecode(h, q, r);
    };
    e.start = [&decoder](LPX_HANDLE h, const DecodeRequest* q, DecodeStartInfo* s) {
        return decoder.PageDecodeStart(h, q, s);
    };
    e.step = [&decoder](LPX_HANDLE h, DecodeBand* b) { return decoder.PageDecodeStep(h, b); };
    e.stop = [&decoder](LPX_HANDLE h) { return decoder.PageDecodeStop(h); };
    e.metadata = [&decoder](LPX_HANDLE h, int32_t page) {
        CMetadataList* list = new CMetadataList();
        const int32_t r = decoder.GetMetadataList(h, page, list);
        list->Release();
        return r;
    };
    return e;
}

// The plug-in file, loaded as a decoder and as an encoder, with a scratch
// folder and a registry of its own.
class AStandardPlugIn : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        work = dir + "/work";
        ASSERT_EQ(Shell("mkdir -p " + Quote(work)), 0);
        std::u16string w = win32::Utf8ToUtf16(LUMIO_VORSTD_FILE);
        std::copy(w.begin(), w.end(), decoder.path);
        std::copy(w.begin(), w.end(), encoder.path);
        ASSERT_EQ(decoder.Load(), PLUGIN_LOADED);
    }

    // The same file as an encoder.
    void LoadEncoder() { ASSERT_EQ(encoder.Load(), PLUGIN_LOADED); }

    LPX_HANDLE Open(const std::string& file, int32_t* result = nullptr) { return OpenWith(decoder, file, result); }

    // The list of a page, with the host's list object.
    CMetadataList* ListOf(const std::string& file, int32_t page = 0, int32_t* result = nullptr)
    {
        LPX_HANDLE h = Open(file, result);
        if (!h)
            return nullptr;
        CMetadataList* list = new CMetadataList();
        const int32_t r = decoder.GetMetadataList(h, page, list);
        if (result)
            *result = r;
        decoder.CloseImage(h);
        return list;
    }

    std::string File(const std::string& name) const { return work + "/" + name; }

    ID_PlugIn decoder;
    IE_PlugIn encoder;
    std::string work;
};
} // namespace codectest
