/*
 * Turns a result code into an English sentence for the host, with no state.
 */
#include "StdMetadata.h"

namespace vorstd
{
// The texts are string literals, so the caller must not free them.
const char* EncoderErrorText(int32_t code)
{
    switch (code)
    {
    case kNoProfile: return "The picture has no embedded colour profile.";
    case kCannotWrite: return "The file cannot be created or written.";
    case kBadPixels: return "The picture's pixel format or header cannot be written in this format.";
    case kMetadataTooBig: return "A metadata block is larger than the format can carry.";
    case kEncoderFailed: return "The picture could not be encoded.";
    case kNotWritable: return "Metadata cannot be written into files of this format.";
    case kOnePage: return "This format holds one page only.";
    case kStopped: return "The operation was stopped.";
    case kBadFile: return "The existing file is damaged or not of its format.";
    // Null tells the caller to supply a text itself, as IEP_GetError does for two codes.
    default: return nullptr;
    }
}
} // namespace vorstd
