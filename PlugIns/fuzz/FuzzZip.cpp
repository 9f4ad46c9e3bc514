// libFuzzer target of the zip archive plug-in: the input is an archive file.
#include "PlugIns/fuzz/ZipSequence.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

extern "C" {
// These declarations take plain void pointers where the sequence uses typed ones; with C linkage
// only the names have to match at link time. The lambdas below do the conversions.
int32_t AMP_OpenArchive(const AMP_OpenRecord*, LPX_HANDLE*);
int32_t AMP_CloseArchive(LPX_HANDLE, void*);
int32_t AMP_GetArchiveInfo(void*, void**);
int32_t AMP_FileDecode(LPX_HANDLE, void*, void*);
int32_t AMP_FileDecodeStart(LPX_HANDLE, void*, void*, void*);
int32_t AMP_FileDecodeStep(LPX_HANDLE, void*);
int32_t AMP_FileDecodeStop(LPX_HANDLE);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The run's scratch folder, removed when the fuzzer ends.
    struct Scratch
    {
        std::string path;
        Scratch()
        {
            // A writable array, because mkdtemp replaces the X characters in place.
            char folder[] = "/tmp/lumio-zipfuzz-XXXXXX";
            path = ::mkdtemp(folder) ? folder : "";
        }
        ~Scratch()
        {
            // The error_code overload reports a failed removal here instead of throwing out of a
            // destructor.
            std::error_code ignored;
            if (!path.empty())
                std::filesystem::remove_all(path, ignored);
        }
    };
    // Static, so the folder is made on the first input and reused by later ones.
    static const Scratch folder;
    const std::string& scratch = folder.path;
    const std::string zip = scratch + "/input.zip";
    // The temporary stream closes at the end of this statement, so the archive is on disk before
    // RunSequence gets its path. Opening it truncates the previous input.
    std::ofstream(zip, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    zipfuzz::Entries e;
    e.open = AMP_OpenArchive;
    e.close = [](LPX_HANDLE h) { return AMP_CloseArchive(h, nullptr); };
    e.info = [](LPX_HANDLE h, AMP_ArchiveInfo* i) { return AMP_GetArchiveInfo(h, reinterpret_cast<void**>(i)); };
    e.decode = [](LPX_HANDLE h, AMP_FileInfo* m, const AMP_DecodeRequest* r) {
        // The cast only drops const to fit the declaration above.
        return AMP_FileDecode(h, m, const_cast<AMP_DecodeRequest*>(r));
    };
    e.start = [](LPX_HANDLE h, LPX_HANDLE* d, AMP_FileInfo* m, const AMP_DecodeRequest* r) {
        return AMP_FileDecodeStart(h, d, m, const_cast<AMP_DecodeRequest*>(r));
    };
    e.step = [](LPX_HANDLE d, AMP_StepState* s) { return AMP_FileDecodeStep(d, s); };
    e.stop = AMP_FileDecodeStop;
    zipfuzz::RunSequence(e, zip, scratch);
    return 0;
}
