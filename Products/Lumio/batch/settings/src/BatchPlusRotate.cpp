// The rotate settings (BatchPlusRotate.h).
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

// Holds the rotation settings of a batch step: an option, an angle, a background colour and a
// cropping flag. The option is kept as a number, and the word table filled in the constructor
// turns it into text for GetXMLString and Dump, and back into a number in SetOptionWord. Copy is
// the one place where the fields are transferred; the copy constructor, the assignment and Clone
// go through it.
CBatchPlusRotate::CBatchPlusRotate()
{
    SetDefaults();
    AddWord(u"No rotation", kNoRotation);
    AddWord(u"180", kHalfTurn);
    AddWord(u"Left 90", kLeft90);
    AddWord(u"Right 90", kRight90);
    AddWord(u"Custom angle", kCustomAngle);
}

CBatchPlusRotate::CBatchPlusRotate(const CBatchPlusRotate& other) : CBatchPlusOperation() { Copy(&other); }

CBatchPlusRotate& CBatchPlusRotate::operator=(const CBatchPlusRotate& other)
{
    if (this != &other)
        Copy(&other);
    return *this;
}

// A null source leaves the object as it is. A new field must be added here, or copies, assignments
// and clones would lose it.
void CBatchPlusRotate::Copy(const CBatchPlusRotate* source)
{
    if (!source)
        return;
    CBatchPlusOperation::Copy(source);
    m_nBackgroundRed = source->m_nBackgroundRed;
    m_nBackgroundGreen = source->m_nBackgroundGreen;
    m_nBackgroundBlue = source->m_nBackgroundBlue;
    m_dAngle = source->m_dAngle;
    m_nOption = source->m_nOption;
    m_bAutomaticCropping = source->m_bAutomaticCropping;
}

// The default constructor adds the words first, then Copy overwrites the default values.
std::unique_ptr<CBatchPlusRotate> CBatchPlusRotate::Clone() const
{
    auto copy = std::make_unique<CBatchPlusRotate>();
    copy->Copy(this);
    return copy;
}

// m_bActivated is not reset here.
void CBatchPlusRotate::SetDefaults()
{
    m_nBackgroundRed = kDefaultBackground;
    m_nBackgroundGreen = kDefaultBackground;
    m_nBackgroundBlue = kDefaultBackground;
    m_dAngle = kDefaultAngle;
    m_nOption = kDefaultOption;
    m_bAutomaticCropping = kDefaultAutomaticCropping;
}

// An unknown word still changes the option: it falls back to kNoRotation and the result is false.
// The angle stays as it was either way.
bool CBatchPlusRotate::SetOptionWord(const CString& word)
{
    const int number = GetNumberOfWord(word);
    if (number > 0)
    {
        m_nOption = number;
        return true;
    }
    m_nOption = kNoRotation;
    return false;
}

// With an indent of 4, Rotate starts at 4 and its child BackgroundColor at 8. The names must match
// the keys in CBatchPlusRotateImpl::Read, or written values are not found again.
CString CBatchPlusRotate::GetXMLString(int indent) const
{
    return ElementLine(indent, u"Rotate",
                       {{u"Activated", BoolToText(m_bActivated)},
                        {u"Angle", DoubleToText(m_dAngle)},
                        {u"AutomaticCropping", BoolToText(m_bAutomaticCropping)},
                        {u"Option", GetWordOfNumber(m_nOption)}},
                       kOpenEnd) +
           ElementLine(indent + 4, u"BackgroundColor",
                       {{u"red", IntToText(m_nBackgroundRed)},
                        {u"green", IntToText(m_nBackgroundGreen)},
                        {u"blue", IntToText(m_nBackgroundBlue)}},
                       kEmptyEnd) +
           ClosingLine(indent, u"Rotate");
}

void CBatchPlusRotate::Dump() const
{
    DebugLine(CString(u"[BatchPlusRotate 90] ") + kDumpRule);
    DebugLine(u"Batch PlusRotate :");
    DebugValue(u"    activated           = ", BoolToText(m_bActivated));
    DebugValue(u"    angle               = ", DoubleToText(m_dAngle));
    DebugValue(u"    option              = ", GetWordOfNumber(m_nOption));
    DebugValue(u"    background red      = ", IntToText(m_nBackgroundRed));
    DebugValue(u"    background green    = ", IntToText(m_nBackgroundGreen));
    DebugValue(u"    background blue     = ", IntToText(m_nBackgroundBlue));
    DebugValue(u"    automatic cropping  = ", BoolToText(m_bAutomaticCropping));
    DebugValue(u"    debug info          = ", m_strDebugInfo);
}
