// The batch wizard's output page (CBatchProcessOption, template 11017):
// where the pictures go (beside their sources, optionally in a sub-folder,
// or in one chosen folder), how they are named (kept, or by a rename
// template with numbering), the format and pixel format they are written in
// with the encoder's parameters, the metadata they keep, the modified date,
// the catalog information and what happens to an existing file; and the
// numbering dialog (CBatchProcessSequenceNumberOptions, template 11026).
//
//     CBatchProcessOption output(&context, &entries, host);
//     sheet.AddPage(&output);
//
// The page reads the run's output options when it becomes active and
// writes them back when it is left either way (forwards only once
// ValidateOutput passes). The three combo histories ("MultiBatchTemplate",
// "MultiBatchOutputFolder", "MultiBatchSubOutputFolder" under the product
// key) change only when the page is left. The rules the page applies are
// free functions here, so they can be checked on their own.
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/PropertySheet.h"

#include <memory>
#include <vector>

class CBatchContext;
class CBatchOutputOption;
class CPlugInManager;
class IBrowser;

namespace batchwizard
{
// The page's controls.
enum OutputControl : int
{
    kBesideSources = 11026,
    kChosenFolder = 11013,
    kSubFolderBox = 10540,
    kSubFolderCombo = 11071,
    kFolderCombo = 11047,
    kBrowseFolder = 3093,
    kKeepNames = 10756,
    kByTemplate = 3564,
    kTemplateCombo = 11048,
    kTemplateMenuButton = 3730,
    kTemplateLabel = 11030,
    kTemplateNote = 3408,
    kExampleName = 3534,
    kFormatCombo = 10430,
    kEncoderParams = 11029,
    kPixelFormatCombo = 3713,
    kMetadataIptc = 3479,  // bit 1
    kMetadataExif = 3488,  // bits 2 and 4
    kMetadataOther = 3496, // bit 8
    kKeepModifiedDate = 3728,
    kCopyCatalogInfo = 3497,
    kExistCombo = 11051,
};
// The template menu's commands (menu 11019).
enum OutputCommand : UINT
{
    kInsertProperties = 11020,
    kInsertOriginalName = 11021,
    kEditNumbering = 11022,
    kInsertNumberMarks = 11023,
};
// The page's texts.
enum OutputText : UINT
{
    kTextFolderEmpty = 21060,
    kTextTemplateEmpty = 21061,
    kTextBadCharacters = 21063,
    kTextFolderRefuses = 21254,
    kTextNoRoot = 850,
    kTextBrowseTitle = 909,
    kTextKeepPixelFormat = 10991,
    kTextExistAsk = 11061, // 11061-11064 for the values 6-9
};
constexpr UINT kOutputTemplate = 11017;
constexpr UINT kNumberingTemplate = 11026;
constexpr UINT kTemplateMenu = 11019;
constexpr UINT kTemplateMenuIcon = 11020;
constexpr int kHistoryEntries = 20;
constexpr int kMaxPixelFormats = 30;
inline constexpr const WCHAR* kTemplateHistory = u"MultiBatchTemplate";
inline constexpr const WCHAR* kFolderHistory = u"MultiBatchOutputFolder";
inline constexpr const WCHAR* kSubFolderHistory = u"MultiBatchSubOutputFolder";
inline constexpr const WCHAR* kEncoderBlockStem = u"BatchProcessEncode";

// What ValidateOutput looks at.
struct OutputValues
{
    int destinationChoice = 0; // 0 beside the sources, 1 the chosen folder
    CString folder;            // the chosen folder's text
    bool subFolderTicked = false;
    CString subFolder;
    int namingChoice = 0; // 0 keep the names, 1 by template
    CString templateText;
};
// Its verdict: message 0 passes; otherwise the text, whether it carries the
// warning icon, and the control to focus (0: none).
struct OutputVerdict
{
    UINT message = 0;
    bool warning = false;
    int focus = 0;
};
// The checks in their order: the chosen folder (empty 21060, a wildcard,
// quote, "<", ">" or "|" 21063, no file can be made in it 21254, no root
// 850), a ticked sub-folder's name (a path separator, ":" or the same
// characters 21063) and an empty template when naming by template (21061).
// A relative folder has no root; an absolute one ("/" included) has.
OutputVerdict ValidateOutputValues(const OutputValues& values);

// One item of a list: its text and value.
struct ListItem
{
    CString text;
    int value = 0;
};
// The pixel-format list of an encoder's valid codes (at most 30 looked at):
// keep (-1) first, then the grey, palette and colour codes it lists, each
// pass in the encoder's order; other codes are left out.
std::vector<ListItem> PixelFormatItems(const int* codes, int count);
// The "#" marks InsertNumberMarks appends for n = entries + start: none for
// 0 or less, else the whole part of log10(n) + 1, plus one.
int NumberMarkCount(int n);
// The metadata bits after the three boxes (EXIF and IPTC: bit 1; sound
// notes: bits 2 and 4; colour profile: bit 8) are stored: a box that is
// enabled sets or clears its bits by its state, a disabled one leaves them.
int StoreMetadataBits(int bits, const bool (&enabled)[3], const bool (&checked)[3]);
// Whether a format's list text lets metadata boxes be offered: lower-cased,
// it holds "jpeg" or "tif".
bool FormatTextOffersMetadata(const CString& text);
} // namespace batchwizard

class CBatchProcessOption : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    CBatchProcessOption(CBatchContext* context, CDirRefTable* entries, IBrowser* host);
    CBatchProcessOption();
    ~CBatchProcessOption() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardNext() override;
    LRESULT OnWizardBack() override;

    // Shows the first failing check's message; false when one failed.
    bool ValidateOutput();
    // The page's controls into the output options.
    void StoreOutputOptions();
    // The example name from the template text (the first entry's name, the
    // format's short name as extension, the numbering settings).
    void UpdateNamePreview(const CString& templateText);

    int m_destinationChoice = 0;
    int m_namingChoice = 0;
    int m_numberStart = 1;
    int m_numberKind = 1; // 1 digits, 0 letters
    DWORD m_formatId = 0;
    int m_pixelFormat = 0;

protected:
    CBatchOutputOption* Output() const;
    void FillFormatList();
    void FillPixelFormatList(DWORD formatId);
    void FillExistList(int selected);
    void OnFormatChanged();
    void UpdateDestinationControls();
    void UpdateSubFolderControls();
    void UpdateNamingControls();
    void ShowTemplateMenu();
    void InsertProperties();
    void InsertOriginalName();
    void EditNumbering();
    void InsertNumberMarks();
    void EditEncoderParams();
    void BrowseOutputFolder();
    void OnTemplateChanged();
    void OnTemplateKillFocus();
    void OnHelp();
    void OnDestinationClicked();
    void OnSubFolderClicked();
    void OnNamingClicked();
    // The template box's text: its selected item, else the typed text.
    CString TemplateText() const;
    // An empty text is skipped; an equal item goes; the text is put on top and selected.
    void PutFirstInList(int combo, const CString& text);
    void LoadEncoderBlock();
    bool Checked(int id) const;
    void Check(int id, bool on);
    void Enable(int id, bool on);
    CString ControlText(int id) const;

    CBatchContext* m_context = nullptr;
    CDirRefTable* m_entries = nullptr;
    IBrowser* m_host = nullptr;
    CString m_productKey;
    std::unique_ptr<BYTE[]> m_encoderParams;
    HICON m_menuIcon = nullptr;
};

// The numbering dialog: decimal digits or letters, and the first value.
class CBatchProcessSequenceNumberOptions : public CDialog
{
    DECLARE_MESSAGE_MAP()
public:
    enum Control : int
    {
        kDigits = 11066,
        kLetters = 11013,
        kValueEdit = 11068,
        kValueSpin = 11175,
    };
    static constexpr int kDigitLimit = 9;
    static constexpr int kLetterLimit = 5;
    static constexpr int kSpinMaximum = 999999999;

    CBatchProcessSequenceNumberOptions(CWnd* parent, int start, int kind);
    BOOL OnInitDialog() override;
    void OnOK() override;
    int GetStart() const { return m_value; }
    int GetKind() const { return m_kind; }

    // The value's text as the mode shows it, and the value of a text.
    static CString FormatValue(int value, int kind);
    static int ReadValue(const CString& text, int kind);

protected:
    void OnDigits();
    void OnLetters();
    void OnEditChanged();
    void OnSpin(NMHDR* header, LRESULT* result);
    void ReadData();
    void WriteData();
    void SetEditMode(int kind);

    int m_value;
    int m_kind;
    bool m_writing = false;
};
