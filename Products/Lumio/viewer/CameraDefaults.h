// The develop page's starting values from the camera settings a file
// records: two tone adjustments, a sharpness adjustment and a white-balance
// class (GetCameraDefaults), and the camera's own default develop settings
// named by its decoder ("DefaultRPP", DefaultDevelopSettings).
//
//     CameraDefaults defaults;
//     GetCameraDefaults(viewer::EntryFields(entry), &defaults);
//
// A camera setting is read as the text of a metadata field (the catalog's
// field numbers); the named texts are the metadata library's value names
// (35225 ... 35570), compared whole and with case.
//
// Plain functions on the caller's thread.
#pragma once

#include "Common/items/DirEntry.h"

#include <cstdint>
#include <functional>
#include <string>

// The answer the develop page is given, in its order.
struct CameraDefaults
{
    double first = 0.0;     // -0.4 .. 0.4
    double second = 0.0;    // -0.6 .. 0.6
    double sharpness = 0.0; // 0 .. 0.7
    double reserved = 0.0;  // always 0
    int32_t whiteBalanceClass = 0; // 1 .. 9
};

namespace viewer
{
// A field's text: true when the file has the field and its text is not empty.
using CameraFieldSource = std::function<bool(int field, std::u16string& text)>;

// The entry's fields (the known value, else read from the file), formatted
// as text; no field for an empty entry.
CameraFieldSource EntryFields(const DirEntryRefCountPtr& entry);

// Metadata fields the answer is taken from.
inline constexpr int kFieldCameraModel = 55;
inline constexpr int kFirstAdjustmentSteps = 188;  // -4 .. 4 steps of 0.25 x 0.4
inline constexpr int kSecondAdjustmentSteps = 189; // -4 .. 4 steps of 0.25 x 0.6
inline constexpr int kSharpnessSteps = 190;        // in the camera model's class

double CameraFirstAdjustment(const CameraFieldSource& fields);
double CameraSecondAdjustment(const CameraFieldSource& fields);
double CameraSharpness(const CameraFieldSource& fields);
// 0 .. 24; 0 without a white-balance text.
int CameraWhiteBalanceCode(const CameraFieldSource& fields);
// The develop page's class (1 .. 9) of a white-balance code.
int WhiteBalanceClassOfCode(int code);
} // namespace viewer

// Fills the answer from the fields: 1, or 0 without an answer record.
int GetCameraDefaults(const viewer::CameraFieldSource& fields, CameraDefaults* out);

// The camera's default develop settings for the file at `path`: its decoder's
// own metadata names them (<string id="DefaultRPP">name</string>); the text
// of that file in the raw decoder's "RAW Defaults" folder (`pluginFolder`),
// empty without a name or a readable file. Only a plain file name is opened:
// the name comes from the picture, which cannot point anywhere else.
std::u16string DefaultDevelopSettings(const std::u16string& path, const std::string& pluginFolder);
// The opened picture's own metadata text of its current page as the
// settings name is looked up in: "DefaultRPP"'s value, empty when none.
std::u16string DefaultDevelopSettingsName(const std::u16string& ownMetadataText);
