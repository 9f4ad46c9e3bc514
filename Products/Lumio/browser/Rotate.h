// Turning pictures on disk: CRotate::RotateFile rewrites one file turned by
// an angle, losslessly through an encoder plug-in's "JPEGTransW" or
// "JPEGTrans" entry for a JPEG turned by quarter turns (partial edge blocks
// trimmed), else by decoding, turning and encoding every page again.
//
// The new file is always made beside the old one under a temporary name and
// completed there (its EXIF orientation, pixel size, software and date
// repaired in it); only then does one rename put it in the old file's place
// (ReplaceFileWithBackup, which keeps the mode, hence read-only, and the
// creation time). Any failure leaves the original as it was and no
// temporary file behind.
//
//     CRotate::RotateFile(entry, 90, /*freeAngleOption=*/0, /*allowLossless=*/TRUE, nullptr, nullptr,
//                         /*keepHighBitDepth=*/TRUE, /*saveOriginal=*/FALSE);
//
// User-interface thread; nothing is kept between calls.
#pragma once

#include "Common/imaging/ImageFileWriter.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <string>

// The lossless transforms, numbered as the JPEG transform entries take them.
enum class JpegTransform : int
{
    None = 0,
    MirrorLeftRight = 1,
    MirrorTopBottom = 2,
    Transpose = 3,
    Transverse = 4,
    Rotate90 = 5,
    Rotate180 = 6,
    Rotate270 = 7,
};

// 0 -> None, 90 -> Rotate90, 180 -> Rotate180, 270 -> Rotate270; any other
// angle -> None.
JpegTransform JpegTransformOfAngle(unsigned angle);
// The transform that turns a picture with EXIF orientation 1-8 upright (1
// and any other value: None).
JpegTransform JpegTransformOfOrientation(int orientation);
// `first`, then `then`, as one transform.
JpegTransform ComposeJpegTransforms(JpegTransform first, JpegTransform then);

class Image;
// The lossless transform by the first encoder plug-in that offers one: 1
// done, 0 the plug-in refused (its text in errorText, when given), -1 no
// plug-in offers it.
int TransformJpegLosslessly(const std::u16string& source, const std::u16string& target, JpegTransform code,
                            ImageWriteProgress progress, void* context, std::string* errorText);
// A picture given one of the eight transforms (mirrors by IP_TransformDIB,
// quarter turns by IP_RotateDIB); empty when a step fails.
CDIBPtr TransformPicture(const CDIBPtr& picture, JpegTransform code, ImageWriteProgress progress, void* context);
// The EXIF block of a file the lossless transform wrote: the source's
// table with orientation 1, the new size (from the file's frame header),
// the software (text 1535) and the local time; false when it cannot be written.
bool RepairTransformedExif(Image& source, const std::u16string& target);

class CRotate
{
public:
    virtual ~CRotate() = default;

    // 1 when the file was turned and replaced, 0 otherwise (the file then
    // unchanged). An angle that is not a multiple of 90 runs the free-angle
    // filter (freeAngleOption goes to its parameters); progress may be null
    // (a zero answer stops). With saveOriginal the originals controller keeps
    // the file as it was before it is replaced.
    static int RotateFile(DirEntryRefCountPtr entry, unsigned angle, int freeAngleOption, BOOL allowLossless,
                          ImageWriteProgress progress, void* progressContext, BOOL keepHighBitDepth,
                          BOOL saveOriginal);

    // Turns a picture upright from its EXIF orientation: a JPEG by the
    // lossless transform the orientation names; another picture decoded,
    // given that transform unless its decoder already shows it upright
    // (decodedUpright), and encoded again. Orientation 1 afterwards. 1 when
    // the file was replaced.
    static int TransformFile(DirEntryRefCountPtr entry, JpegTransform transform, BOOL decodedUpright,
                             BOOL saveOriginal);
};

// What the import turns an imported file with: angle 0 turns it upright by
// its EXIF orientation (a JPEG by the lossless transform the orientation
// names, another picture decoded upright and encoded again; orientation 1
// afterwards), 90 and 270 turn it by quarter turns (RotateFile with 0, 1,
// 0, 0, 1, 0). 1 when the file was replaced.
int RotateImportedFile(const DirEntryRefCountPtr& entry, unsigned angle, int orientation);

// Automatic exposure of one picture in place, after the user agreed that
// the original is replaced (Yes to "This is going to replace your
// original.  Are you sure?"): every page decoded, given automatic levels
// (no shadows, half a percent of the highlights clipped) and written back
// through the same working file and one rename as RotateFile (read-only and
// the creation time kept; a failure leaves the original). The EXIF
// orientation becomes 1 where the decoder showed the picture upright. 1
// when the file was replaced; 0 when the user declined or anything failed.
int AutoExposeFile(DirEntryRefCountPtr entry, ImageWriteProgress progress, void* progressContext, HWND owner);
