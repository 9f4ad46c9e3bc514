// The output options' reader (BatchOutputOptionImpl.h).
#include "Products/Lumio/batch/settings/BatchOutputOptionImpl.h"

#include "ElementText.h"

#include <cstring>
#include <vector>

namespace
{
// The value of one digit, 0 to 15, in either letter case, or -1 for another character: both 'c'
// and 'C' give 12.
int HexDigit(WCHAR c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

// Pulls the values from the element by path, matching what CBatchOutputOption::GetXMLString
// writes. Words go through setters that translate them; plain switches and numbers may go straight
// into the member.
void CBatchOutputOptionImpl::Read(CBatchOutputOption* target, const xercesc_3_2::DOMNode* element)
{
    if (!Begin(target, element, kKeyPrefix))
        return;
    using O = CBatchOutputOption;
    ReadName(u".DestinationFolder.Option@name", target, &O::SetDestinationOptionWord);
    ReadDecodedName(u".DestinationFolder.SpecificFolder@name", target, &O::SetSpecificFolder);
    ReadBoolInto(u".DestinationFolder.CreateSubFolder@value", target->m_bCreateSubFolder);
    ReadDecodedName(u".DestinationFolder.CreateSubFolder@name", target, &O::SetSubFolderName);
    ReadName(u".FileNames.Option@name", target, &O::SetFileNameOptionWord);
    ReadDecodedName(u".FileNames.Template@name", target, &O::SetTemplate);
    ReadBoolInto(u".FileNames.Template@numbers", target->m_bNumbers);
    ReadIntInto(u".FileNames.Template@start", target->m_nStartNumber);
    ReadName(u".ImageFileFormat.PixelFormat@name", target, &O::SetPixelFormatWord);
    ReadName(u".ImageFileFormat.Format@format", target, &O::SetFormatWord);
    ReadHexBlock(u".ImageFileFormat.Format@settings", target);
    ReadInt(u".Metadata@value", target, &O::SetMetadata);
    ReadBool(u".Other@PreserveModifiedDate", target, &O::SetPreserveModifiedDate);
    ReadBool(u".Other@CopyDatabaseInfo", target, &O::SetCopyDatabaseInfo);
    ReadName(u".Other@OutputExistOption", target, &O::SetOutputExistOptionWord);
    End();
}

// For names that were quoted on writing. When ReadText finds nothing the target keeps its value. A
// name the setter refuses is recorded in the target's debug info with its key, and reading goes
// on.
void CBatchOutputOptionImpl::ReadDecodedName(const WCHAR* suffix, CBatchOutputOption* target,
                                             bool (CBatchOutputOption::*setter)(const CString&))
{
    CString key, text;
    if (!ReadText(suffix, key, text))
        return;
    const CString plain = DecodedAttributeText(text);
    if (!(target->*setter)(plain))
        target->AddDebugInfo(u"unknown name : " + key + u" = " + plain);
}

void CBatchOutputOptionImpl::ReadHexBlock(const WCHAR* suffix, CBatchOutputOption* target)
{
    CString key, text;
    // "0" is what GetXMLString writes when there are no settings; the target's block is then left
    // as it is.
    if (!ReadText(suffix, key, text) || text == u"0")
        return;
    // Byte i from the digits 2i and 2i + 1, read up to the first that is no
    // hexadecimal digit; an odd last digit is ignored.
    std::vector<BYTE> block(static_cast<size_t>(text.GetLength() / 2));
    for (size_t i = 0; i < block.size(); ++i)
    {
        int value = 0;
        for (int j = 0; j < 2; ++j)
        {
            // Stopping ends this byte, not the whole block: "4G12" gives the bytes 4 and 18, and a
            // pair such as "G4" gives 0.
            const int digit = HexDigit(text[static_cast<int>(2 * i) + j]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        block[i] = static_cast<BYTE>(value);
    }
    // Its size prefix must be whole and say no more than was read: nothing
    // past the decoded bytes is copied.
    DWORD size = 0;
    if (block.size() >= sizeof size)
        std::memcpy(&size, block.data(), sizeof size);
    // "0800000001020304" decodes to eight bytes with the prefix 8 and is taken. With the prefix 9
    // it would be refused. A prefix of 6 passes, and the last two bytes are dropped.
    if (block.size() < sizeof size || size < sizeof size || size > block.size())
    {
        target->AddDebugInfo(u"invalid value : " + key + u" = " + text);
        return;
    }
    // The setter makes its own copy, so the local buffer may go out of scope.
    target->SetEncoderSettings(block.data());
}
