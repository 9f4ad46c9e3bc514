// The rotate operation's settings (CBatchPlusRotate, the "Rotate" element):
// one of five choices (none, a half turn, a quarter turn either way, a
// custom angle), the angle in degrees, the background colour of the corners
// a free turn uncovers, and whether the turned picture is cropped. Its
// reader is in BatchPlusRotateImpl.h.
//
//     CBatchPlusRotate rotate;
//     rotate.SetOptionWord(u"right 90"); // true: option 4, case ignored
//     rotate.SetBackgroundRed(300);      // held to 255
//
// No lock: the batch filter reads it on the engine's worker thread.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <memory>

class CBatchPlusRotate : public CBatchPlusOperation
{
public:
    // m_nOption, the rotation choice.
    enum Option
    {
        kNoRotation = 1,  // "No rotation": the picture is copied
        kHalfTurn = 2,    // "180"
        kLeft90 = 3,      // "Left 90"
        kRight90 = 4,     // "Right 90"
        kCustomAngle = 5, // "Custom angle"
    };
    static constexpr int kDefaultBackground = 255;
    static constexpr double kDefaultAngle = 0.0;
    static constexpr int kDefaultOption = kNoRotation;
    static constexpr int kDefaultAutomaticCropping = 1;

    CBatchPlusRotate();
    CBatchPlusRotate(const CBatchPlusRotate& other);
    CBatchPlusRotate& operator=(const CBatchPlusRotate& other);
    ~CBatchPlusRotate() override = default;
    void Dump() const override;
    CString GetXMLString(int indent) const override;
    // Every field's default; the activated flag and the debug info stay.
    void SetDefaults() override;

    // Nothing for no source; otherwise the base's part and every field.
    void Copy(const CBatchPlusRotate* source);
    std::unique_ptr<CBatchPlusRotate> Clone() const;

    // Below 0 stored as 0, 256 and above as 255.
    void SetBackgroundRed(int value) { m_nBackgroundRed = Clamped(value); }
    void SetBackgroundGreen(int value) { m_nBackgroundGreen = Clamped(value); }
    void SetBackgroundBlue(int value) { m_nBackgroundBlue = Clamped(value); }
    int GetBackgroundRed() const { return m_nBackgroundRed; }
    int GetBackgroundGreen() const { return m_nBackgroundGreen; }
    int GetBackgroundBlue() const { return m_nBackgroundBlue; }
    // The word's number (case ignored); an unknown word gives option 1 and false.
    bool SetOptionWord(const CString& word);
    void SetOption(int option) { m_nOption = option; }
    int GetOption() const { return m_nOption; }
    void SetAngle(double angle) { m_dAngle = angle; }
    double GetAngle() const { return m_dAngle; }
    void SetAutomaticCropping(int cropping) { m_bAutomaticCropping = cropping; }
    int GetAutomaticCropping() const { return m_bAutomaticCropping; }

private:
    static int Clamped(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

    int m_nBackgroundRed = kDefaultBackground;
    int m_nBackgroundGreen = kDefaultBackground;
    int m_nBackgroundBlue = kDefaultBackground;
    double m_dAngle = kDefaultAngle;
    int m_nOption = kDefaultOption;
    int m_bAutomaticCropping = kDefaultAutomaticCropping;
};
