#include "Products/Lumio/batch/rawexport/BatchRawProcessingOptions.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/WindowState.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/ShellRoutines.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "DialogSupport.h"
#include "Platform/icm/Icm.h"
#include "Platform/win32/WideString.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/DevelopToneGroups.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unistd.h>

using namespace rawexport;
using rawexport::detail::Text;

namespace
{
constexpr const WCHAR* kOptionsHelpFile = u"Lumio.chm";
constexpr const WCHAR* kFolderHistoryValue = u"ConvertHistDstFolders";
constexpr const WCHAR* kEncoderParamsName = u"BatchConvertEncoderParams";
constexpr const char* kJpegShortName = "jpg";
constexpr UINT kChangeTimer = 1, kChangeDelayMs = 100;
constexpr int kLeastPixels = 3, kMostPixels = 20000;
constexpr double kInchesPerCentimetre = 0.393700787, kInchesPerMillimetre = 0.0393700787;
constexpr int kFormatColumnWidth = 100, kDescriptionColumnWidth = 300;
constexpr uint32_t kHasParamsDialogFlag = 0x1; // the format record's flags: parameters can be edited
constexpr uint32_t kSaveParamsFlag = 0x1;      // the block's second word: keep the block for the format
constexpr int kPresetX = 185, kPresetY = 18;   // the preset strip's place, in dialog units
constexpr int kSizes = 3;
// The resolution entries, in the order the combo lists them.
constexpr UINT kResolutionTexts[] = {4152, 4151, 4150, 4149, 4148};
// The unit entries: text and unit, in the order the combo lists them.
struct UnitEntry
{
    UINT text;
    int unit;
};
constexpr UnitEntry kUnitEntries[] = {{kTextPixels, ProcessingOptions::kPixels},
                                      {kTextInches, ProcessingOptions::kInches},
                                      {kTextMillimetres, ProcessingOptions::kMillimetres},
                                      {kTextCentimetres, ProcessingOptions::kCentimetres}};
// The policy entries: text and policy.
struct PolicyEntry
{
    UINT text;
    int policy;
};
constexpr PolicyEntry kPolicyEntries[] = {{kTextPolicyNewName, ProcessingOptions::kNewName},
                                          {kTextPolicySkip, ProcessingOptions::kSkip}};

std::u16string Narrow(const char* text, size_t capacity)
{
    return win32::Utf8ToUtf16(std::string(text, ::strnlen(text, capacity)));
}

std::u16string FileNameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string WindowText(HWND window)
{
    const int length = ::GetWindowTextLengthW(window);
    std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
    const int read = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(size_t(std::max(read, 0)));
    return text;
}

std::u16string FolderOf(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return u"";
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    const std::u16string full = path.GetText() ? path.GetText() : u"";
    const size_t slash = full.find_last_of(u'/');
    if (slash == std::u16string::npos)
        return u"";
    return slash == 0 ? u"/" : full.substr(0, slash);
}

// The usable encoders' format records in the plug-in manager's order, each
// format once.
std::vector<std::pair<IE_PlugIn*, IEP_FormatInfoS>> EncoderFormats()
{
    std::vector<std::pair<IE_PlugIn*, IEP_FormatInfoS>> out;
    EncoderTable encoders;
    GetPlugInManager().GetEncoderPlugIns(encoders, /*all=*/false);
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        IE_PlugIn* encoder = encoders.GetAt(i);
        const IEP_PlugInInfoHost* info = encoder && (encoder->flags.load() & PIF_USABLE) ? encoder->Info() : nullptr;
        if (!info)
            continue;
        for (const IEP_FormatInfoS& format : info->formatList)
            if (std::none_of(out.begin(), out.end(), [&](const auto& f) { return f.second.formatId == format.formatId; }))
                out.emplace_back(encoder, format);
    }
    return out;
}

void AddComboText(HWND combo, const WCHAR* text)
{
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

int ComboSelection(HWND dialog, int id) { return int(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

std::u16string ComboItemText(HWND combo, int index)
{
    const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return u"";
    std::u16string text(size_t(length) + 1, u'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

// The ids of a size's controls that follow its on and full-size boxes.
std::vector<int> SizeControls(int k)
{
    return {kWidthSlider + 2 * k, kHeightSlider + 2 * k, kWidthSpin + k,       kHeightSpin + k,
            kWidthEdit + k,       kHeightEdit + k,       kUnitCombo + k,       kUnitLabel + k};
}

int RoundUp(double v) { return int(std::ceil(v - 1e-9)); }
int RoundDown(double v) { return int(std::floor(v + 1e-9)); }
} // namespace

// ---- the rules -------------------------------------------------------------------------------------

SizeRange rawexport::ExportWidthRange(int width, int height)
{
    const double r = width > 0 && height > 0 ? double(width) / height : 1.0;
    return {kLeastPixels * std::max(1.0, r), kMostPixels * std::min(1.0, r)};
}

SizeRange rawexport::ExportHeightRange(int width, int height)
{
    const double r = width > 0 && height > 0 ? double(width) / height : 1.0;
    return {kLeastPixels * std::max(1.0, 1.0 / r), kMostPixels * std::min(1.0, 1.0 / r)};
}

double rawexport::ExportUnitFactor(int unit, int dpi)
{
    switch (unit)
    {
    case ProcessingOptions::kInches: return dpi;
    case ProcessingOptions::kCentimetres: return dpi * kInchesPerCentimetre;
    case ProcessingOptions::kMillimetres: return dpi * kInchesPerMillimetre;
    default: return 1.0;
    }
}

bool rawexport::IsExportPrefixAllowed(const std::u16string& prefix)
{
    return prefix.find_first_of(u"\\/:*?\"<>|") == std::u16string::npos;
}

// ---- the presets -----------------------------------------------------------------------------------

BOOL CBRPOptionsPresetControlsDialog::LoadPresets(const WCHAR* keyPath)
{
    ClearPresets();
    key = keyPath ? keyPath : u"";
    HKEY handle = nullptr;
    if (key.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    {
        EnablePresets(FALSE);
        return FALSE;
    }
    for (DWORD index = 0;; ++index)
    {
        WCHAR name[kPresetNameLength + 2] = {};
        DWORD nameLength = kPresetNameLength + 1, type = 0, size = 0;
        if (RegEnumValueW(handle, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(size + sizeof(WCHAR), 0);
        DWORD read = size;
        if (size && RegQueryValueExW(handle, name, nullptr, &type, data.data(), &read) != ERROR_SUCCESS)
            continue;
        std::u16string text(reinterpret_cast<const WCHAR*>(data.data()), read / sizeof(WCHAR));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        AddDefault(name, unsigned(text.size() * sizeof(WCHAR)), text.data());
    }
    RegCloseKey(handle);
    EnablePresets(GetCount() > 0);
    if (GetCount() > 0)
        GetList().SetCurSel(0);
    return TRUE;
}

BOOL CBRPOptionsPresetControlsDialog::SavePresets()
{
    if (key.empty())
        return FALSE;
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return FALSE;
    for (int i = 0; i < GetCount(); ++i)
        if (const CPreset* entry = GetEntry(i))
        {
            const WCHAR* text = entry->GetParameters().GetText() ? entry->GetParameters().GetText() : u"";
            const DWORD bytes = DWORD((std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR));
            RegSetValueExW(handle, entry->GetName().GetText() ? entry->GetName().GetText() : u"", 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(text), bytes);
        }
    RegCloseKey(handle);
    return TRUE;
}

void CBRPOptionsPresetControlsDialog::FetchPageParameters(CPreset* entry)
{
    if (owner && entry)
        entry->SetParameters(owner->SaveToXML());
}

void CBRPOptionsPresetControlsDialog::ApplyToPage(const CPreset* entry)
{
    if (owner && entry)
        owner->LoadFromXML(entry->GetParameters());
}

// ---- the dialog ------------------------------------------------------------------------------------

CBatchRawProcessingOptions::CBatchRawProcessingOptions(const BatchRawProcessingOptionsSetup& setup)
    : CDialog(kOptionsTemplate, setup.parent), s(setup)
{
    askUser = [this](const std::u16string& text, UINT style) {
        return ::MessageBoxW(m_hWnd, text.c_str(), static_cast<const WCHAR*>(Text(kTextFormatColumn)), style);
    };
    presets.SetOwner(this);
    presets.askUser = [this](const std::u16string& text, const std::u16string&, UINT style) {
        return askUser ? askUser(text, style) : IDCANCEL;
    };
}

CBatchRawProcessingOptions::~CBatchRawProcessingOptions()
{
    if (m_hWnd)
        DestroyWindow();
}

void CBatchRawProcessingOptions::SetImageSize(int width, int height)
{
    imageWidth = width;
    imageHeight = height;
}

void CBatchRawProcessingOptions::SetForcedProfile(const std::u16string& path, bool embed)
{
    forcedProfile = !path.empty();
    forcedPath = path;
    forcedEmbed = embed;
}

void CBatchRawProcessingOptions::SetTitle(bool on, const std::u16string& text)
{
    titleSet = on && !text.empty();
    title = text;
}

std::vector<ProcessingOptions>* CBatchRawProcessingOptions::GetDefaultOutputs(const DirEntryRefCountPtr& first)
{
    ProcessingOptions jpeg;
    jpeg.Enabled = 1;
    for (const auto& [encoder, format] : EncoderFormats())
        if (_wcsicmp(Narrow(format.shortName, sizeof format.shortName).c_str(), u"jpg") == 0)
        {
            jpeg.FormatID = format.formatId;
            break;
        }
    jpeg.OutputFolder = first.IsNull() ? GetMyPicturesPath() : FolderOf(first);
    result = std::make_unique<std::vector<ProcessingOptions>>(1, jpeg);
    return result.get();
}

std::vector<ProcessingOptions>* CBatchRawProcessingOptions::GetEnabledOutputs()
{
    auto out = std::make_unique<std::vector<ProcessingOptions>>();
    for (const ProcessingOptions& row : rows)
        if (row.Enabled == 1)
            out->push_back(row);
    result = out->empty() ? nullptr : std::move(out);
    return result.get();
}

CWideString CBatchRawProcessingOptions::SaveToXML() const
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(kPresetCommand);
    auto id = [](const WCHAR* format, int i, int j = -1) {
        return j < 0 ? win32::Format(format, i) : win32::Format(format, i, j);
    };
    for (int i = 0; i < int(rows.size()); ++i)
    {
        const ProcessingOptions& row = rows[size_t(i)];
        for (int j = 0; j < kSizes; ++j)
        {
            doc.SetFloat(id(u"%dHeight%d", i, j).c_str(), row.Height[j]);
            doc.SetFloat(id(u"%dWidth%d", i, j).c_str(), row.Width[j]);
            doc.SetInt(id(u"%dEnabled%d", i, j).c_str(), row.SizeEnabled[j]);
            doc.SetInt(id(u"%dFullSize%d", i, j).c_str(), row.FullSize[j]);
            doc.SetInt(id(u"%dDPI%d", i, j).c_str(), row.DPI[j]);
            doc.SetInt(id(u"%dUnits%d", i, j).c_str(), row.Units[j]);
        }
        doc.SetInt(id(u"%dEnabled", i).c_str(), row.Enabled);
        doc.SetInt(id(u"%dEmbeddedICC", i).c_str(), row.EmbeddedICC);
        doc.SetInt(id(u"%dFormatID", i).c_str(), int(row.FormatID));
        doc.SetInt(id(u"%dOverWrite", i).c_str(), row.OverWrite);
        doc.SetString(id(u"%dICCProfile", i).c_str(), row.ICCProfile.c_str());
        doc.SetString(id(u"%dPrefix", i).c_str(), row.Prefix.c_str());
    }
    CWideString text;
    const_cast<CEITCCXMLParser&>(doc).GetXML(text, nullptr);
    return text;
}

void CBatchRawProcessingOptions::LoadFromXML(const CWideString& text)
{
    CEITCCXMLParser doc;
    if (!text.GetText() || !doc.Parse(text.GetText()))
        return;
    auto id = [](const WCHAR* format, int i, int j = -1) {
        return j < 0 ? win32::Format(format, i) : win32::Format(format, i, j);
    };
    int firstTicked = -1;
    for (int row = 0; row < int(rows.size()); ++row)
    {
        for (int k = 0;; ++k)
        {
            int formatId = 0;
            if (!doc.GetInt(id(u"%dFormatID", k).c_str(), &formatId))
                break;
            if (uint32_t(formatId) != rows[size_t(row)].FormatID)
                continue;
            ProcessingOptions record;
            record.FormatID = uint32_t(formatId);
            doc.GetInt(id(u"%dEnabled", k).c_str(), &record.Enabled);
            doc.GetInt(id(u"%dEmbeddedICC", k).c_str(), &record.EmbeddedICC);
            doc.GetInt(id(u"%dOverWrite", k).c_str(), &record.OverWrite);
            WCHAR buffer[kPresetTextLimit + 1] = {};
            if (doc.GetString(id(u"%dICCProfile", k).c_str(), buffer, kPresetTextLimit + 1))
                record.ICCProfile = buffer;
            buffer[0] = 0;
            if (doc.GetString(id(u"%dPrefix", k).c_str(), buffer, kPresetTextLimit + 1))
                record.Prefix = buffer;
            for (int j = 0; j < kSizes; ++j)
            {
                double value = 0;
                if (doc.GetFloat(id(u"%dHeight%d", k, j).c_str(), &value))
                    record.Height[j] = float(value);
                if (doc.GetFloat(id(u"%dWidth%d", k, j).c_str(), &value))
                    record.Width[j] = float(value);
                doc.GetInt(id(u"%dEnabled%d", k, j).c_str(), &record.SizeEnabled[j]);
                doc.GetInt(id(u"%dFullSize%d", k, j).c_str(), &record.FullSize[j]);
                doc.GetInt(id(u"%dDPI%d", k, j).c_str(), &record.DPI[j]);
                doc.GetInt(id(u"%dUnits%d", k, j).c_str(), &record.Units[j]);
            }
            record.OutputFolder = defaultFolder;
            rows[size_t(row)] = record;
            SetRowTick(row, record.Enabled != 0);
            if (record.Enabled && firstTicked < 0)
                firstTicked = row;
            break;
        }
    }
    if (firstTicked >= 0)
        current = firstTicked;
    if (m_hWnd)
        ShowRow(current);
}

BOOL CBatchRawProcessingOptions::OnInitDialog()
{
    CDialog::OnInitDialog();
    filling = true;
    ::SendDlgItemMessageW(m_hWnd, kPrefixEdit, EM_LIMITTEXT, kPrefixLimit, 0);
    if (titleSet)
        ::SetWindowTextW(m_hWnd, title.c_str());
    if (presets.Create(kPresetStripTemplate, this))
    {
        RECT place{kPresetX, kPresetY, 0, 0};
        MapDialogRect(&place);
        ::SetWindowPos(presets.m_hWnd, nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        presets.SetSchemeColors(0);
        presets.ShowWindow(SW_SHOW);
    }
    HWND policy = ::GetDlgItem(m_hWnd, kPolicyCombo);
    for (const PolicyEntry& entry : kPolicyEntries)
        AddComboText(policy, Text(entry.text));
    ::SendMessageW(policy, CB_SETCURSEL, 0, 0);
    FillFolders();
    FillProfiles();
    for (int k = 0; k < kSizes; ++k)
    {
        HWND resolution = ::GetDlgItem(m_hWnd, kResolutionCombo + k), unit = ::GetDlgItem(m_hWnd, kUnitCombo + k);
        for (UINT text : kResolutionTexts)
            AddComboText(resolution, Text(text));
        ::SendMessageW(resolution, CB_SETCURSEL, 0, 0);
        for (const UnitEntry& entry : kUnitEntries)
            AddComboText(unit, Text(entry.text));
        ::SendMessageW(unit, CB_SETCURSEL, 0, 0);
    }
    FillFormats();
    filling = false;
    presets.LoadPresets(Text(kTextPresetKey));
    bool applied = false;
    const std::u16string lastUsed(static_cast<const WCHAR*>(Text(kTextLastUsedPreset)));
    for (int i = 0; i < presets.GetCount(); ++i)
        if (const CPreset* entry = presets.GetEntry(i);
            entry && entry->GetName().GetText() && lastUsed == entry->GetName().GetText())
        {
            presets.ChooseEntry(i);
            applied = true;
            break;
        }
    if (!applied)
        ShowRow(current);
    if (forcedProfile && forcedEmbed)
    {
        ::CheckDlgButton(m_hWnd, kEmbedProfileBox, BST_CHECKED);
        ::EnableWindow(::GetDlgItem(m_hWnd, kProfileCombo), TRUE);
        for (ProcessingOptions& row : rows)
            row.EmbeddedICC = 1, row.ICCProfile = forcedPath;
    }
    UpdateCaptions();
    UpdateEnabling();
    return TRUE;
}

void CBatchRawProcessingOptions::FillFolders()
{
    HWND combo = ::GetDlgItem(m_hWnd, kFolderCombo);
    const std::u16string pictures = GetMyPicturesPath();
    if (defaultFolder.empty())
        defaultFolder = pictures;
    AddComboText(combo, pictures.c_str());
    FillComboFromRegistryList(combo, s.productKey.c_str(), kFolderHistoryValue);
    const std::u16string first = s.files && s.files->GetCount() > 0 ? FolderOf(s.files->GetAt(0)) : u"";
    if (!first.empty())
    {
        if (::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(first.c_str())) == CB_ERR)
            ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(first.c_str()));
        defaultFolder = first;
    }
    ::SendMessageW(combo, CB_SETCURSEL,
                   WPARAM(::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1),
                                         reinterpret_cast<LPARAM>(defaultFolder.c_str()))),
                   0);
}

void CBatchRawProcessingOptions::FillProfiles()
{
    WCHAR directory[MAX_PATH] = {};
    DWORD size = sizeof directory;
    profiles.clear();
    if (GetColorDirectoryW(nullptr, directory, &size))
        profiles = CDevelopAdvancedColorGroup::CollectMonitorProfiles(directory);
    std::sort(profiles.begin(), profiles.end(),
              [](const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    HWND combo = ::GetDlgItem(m_hWnd, kProfileCombo);
    if (forcedProfile)
    {
        profiles.assign(1, forcedPath);
        AddComboText(combo, FileNameOf(forcedPath).c_str());
        ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
        defaultProfile = 0;
    }
    else
    {
        int adobe = -1, lastSrgb = -1;
        for (int i = 0; i < int(profiles.size()); ++i)
        {
            const std::u16string name = FileNameOf(profiles[size_t(i)]);
            AddComboText(combo, name.c_str());
            if (name.rfind(u"sRGB", 0) == 0)
                lastSrgb = i;
            if (adobe < 0 && name.rfind(u"Adobe RGB", 0) == 0)
                adobe = i;
        }
        defaultProfile = lastSrgb < 0 ? (profiles.empty() ? -1 : 0) : adobe >= 0 ? adobe : lastSrgb;
        if (lastSrgb >= 0)
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(defaultProfile), 0);
    }
    ::EnableWindow(combo, FALSE);
}

ProcessingOptions CBatchRawProcessingOptions::NewRow(uint32_t formatId) const
{
    ProcessingOptions row;
    for (int k = 0; k < kSizes; ++k)
    {
        row.Width[k] = float(imageWidth);
        row.Height[k] = float(imageHeight);
        row.Units[k] = ProcessingOptions::kPixels;
        row.DPI[k] = kDefaultResolution;
    }
    row.ICCProfile = defaultProfile >= 0 ? profiles[size_t(defaultProfile)] : u"";
    row.OutputFolder = defaultFolder;
    row.FormatID = formatId;
    return row;
}

void CBatchRawProcessingOptions::FillFormats()
{
    HWND list = ::GetDlgItem(m_hWnd, kFormatList);
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    const CString format = Text(kTextFormatColumn), description = Text(kTextDescriptionColumn);
    column.pszText = const_cast<LPWSTR>(static_cast<const WCHAR*>(format));
    column.cx = kFormatColumnWidth;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<LPWSTR>(static_cast<const WCHAR*>(description));
    column.cx = kDescriptionColumnWidth;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    rows.clear();
    jpegRow = -1;
    for (const auto& [encoder, record] : EncoderFormats())
    {
        const std::u16string shortName = Narrow(record.shortName, sizeof record.shortName);
        const std::u16string text = Narrow(record.description, sizeof record.description);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(rows.size());
        item.pszText = const_cast<LPWSTR>(shortName.c_str());
        item.lParam = LPARAM(record.formatId);
        const int at = int(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        if (at < 0)
            continue;
        LVITEMW sub{};
        sub.iSubItem = 1;
        sub.pszText = const_cast<LPWSTR>(text.c_str());
        ::SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(at), reinterpret_cast<LPARAM>(&sub));
        rows.push_back(NewRow(record.formatId));
        if (jpegRow < 0 && _wcsicmp(shortName.c_str(), u"jpg") == 0)
            jpegRow = int(rows.size()) - 1;
    }
    current = jpegRow >= 0 ? jpegRow : 0;
    if (jpegRow >= 0)
    {
        rows[size_t(jpegRow)].Enabled = 1;
        SetRowTick(jpegRow, true);
    }
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageW(list, LVM_SETITEMSTATE, WPARAM(current), reinterpret_cast<LPARAM>(&state));
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
    ::SendMessageW(list, LVM_ENSUREVISIBLE, WPARAM(current), FALSE);
}

bool CBatchRawProcessingOptions::RowTicked(int row) const
{
    const UINT state =
        UINT(::SendDlgItemMessageW(m_hWnd, kFormatList, LVM_GETITEMSTATE, WPARAM(row), LVIS_STATEIMAGEMASK));
    return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

void CBatchRawProcessingOptions::SetRowTick(int row, bool on)
{
    if (!m_hWnd)
        return;
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
    const bool was = filling;
    filling = true;
    ::SendDlgItemMessageW(m_hWnd, kFormatList, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
    filling = was;
}

std::u16string CBatchRawProcessingOptions::ExtensionOf(uint32_t formatId) const
{
    for (const auto& [encoder, format] : EncoderFormats())
        if (format.formatId == formatId)
            return Narrow(format.extension, sizeof format.extension);
    return u"";
}

std::u16string CBatchRawProcessingOptions::SelectedProfile() const
{
    const int at = ComboSelection(m_hWnd, kProfileCombo);
    if (at >= 0 && at < int(profiles.size()))
        return profiles[size_t(at)];
    return defaultProfile >= 0 ? profiles[size_t(defaultProfile)] : u"";
}

void CBatchRawProcessingOptions::ShowRow(int row)
{
    if (row < 0 || row >= int(rows.size()))
        return;
    const bool was = filling;
    filling = true;
    current = row;
    const ProcessingOptions& r = rows[size_t(row)];
    ::CheckDlgButton(m_hWnd, kEmbedProfileBox, r.EmbeddedICC ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, kProfileCombo), r.EmbeddedICC ? TRUE : FALSE);
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendDlgItemMessageW(m_hWnd, kFormatList, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
    for (int k = 0; k < kSizes; ++k)
    {
        HWND resolution = ::GetDlgItem(m_hWnd, kResolutionCombo + k);
        int pick = 0;
        for (int i = 0; i < int(std::size(kResolutionTexts)); ++i)
        {
            int dpi = 0;
            const std::u16string text = ComboItemText(resolution, i);
            if (swscanf_s(text.c_str(), u"%d", &dpi) == 1 && dpi == r.DPI[k])
                pick = i;
        }
        ::SendMessageW(resolution, CB_SETCURSEL, WPARAM(pick), 0);
        int unit = 0;
        for (int i = 0; i < int(std::size(kUnitEntries)); ++i)
            if (kUnitEntries[i].unit == r.Units[k])
                unit = i;
        ::SendDlgItemMessageW(m_hWnd, kUnitCombo + k, CB_SETCURSEL, WPARAM(unit), 0);
        ::CheckDlgButton(m_hWnd, kSizeOnBox + k, r.SizeEnabled[k] ? BST_CHECKED : BST_UNCHECKED);
        ::CheckDlgButton(m_hWnd, kFullSizeBox + k, r.FullSize[k] ? BST_CHECKED : BST_UNCHECKED);
        ShowSize(k);
    }
    ::SetDlgItemTextW(m_hWnd, kPrefixEdit, r.Prefix.c_str());
    int policy = 0;
    for (int i = 0; i < int(std::size(kPolicyEntries)); ++i)
        if (kPolicyEntries[i].policy == r.OverWrite)
            policy = i;
    ::SendDlgItemMessageW(m_hWnd, kPolicyCombo, CB_SETCURSEL, WPARAM(policy), 0);
    HWND folders = ::GetDlgItem(m_hWnd, kFolderCombo);
    LRESULT folder = ::SendMessageW(folders, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(r.OutputFolder.c_str()));
    if (folder == CB_ERR && !r.OutputFolder.empty())
        folder = ::SendMessageW(folders, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(r.OutputFolder.c_str()));
    ::SendMessageW(folders, CB_SETCURSEL, WPARAM(folder), 0);
    int profile = defaultProfile;
    for (int i = 0; i < int(profiles.size()); ++i)
        if (FileNameOf(profiles[size_t(i)]) == FileNameOf(r.ICCProfile))
            profile = i;
    ::SendDlgItemMessageW(m_hWnd, kProfileCombo, CB_SETCURSEL, WPARAM(profile), 0);
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(r.FormatID, &index);
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    const bool editable = info && index >= 0 && index < int(info->formatList.size()) &&
                          (info->formatList[size_t(index)].value & kHasParamsDialogFlag);
    ::EnableWindow(::GetDlgItem(m_hWnd, kEncoderParamsButton), editable ? TRUE : FALSE);
    UpdateCaptions();
    UpdateEnabling();
    filling = was;
}

// The sliders hold pixels; the edits show them in the size's unit.
void CBatchRawProcessingOptions::UpdateRanges(int k)
{
    const ProcessingOptions& r = rows[size_t(current)];
    const SizeRange widths = ExportWidthRange(imageWidth, imageHeight), heights = ExportHeightRange(imageWidth, imageHeight);
    ::SendDlgItemMessageW(m_hWnd, kWidthSlider + 2 * k, TBM_SETRANGEMIN, FALSE, RoundUp(widths.least));
    ::SendDlgItemMessageW(m_hWnd, kWidthSlider + 2 * k, TBM_SETRANGEMAX, TRUE, RoundDown(widths.largest));
    ::SendDlgItemMessageW(m_hWnd, kHeightSlider + 2 * k, TBM_SETRANGEMIN, FALSE, RoundUp(heights.least));
    ::SendDlgItemMessageW(m_hWnd, kHeightSlider + 2 * k, TBM_SETRANGEMAX, TRUE, RoundDown(heights.largest));
    (void)r;
}

void CBatchRawProcessingOptions::ShowSize(int k)
{
    if (current < 0 || current >= int(rows.size()))
        return;
    UpdateRanges(k);
    const ProcessingOptions& r = rows[size_t(current)];
    const double f = ExportUnitFactor(r.Units[k], r.DPI[k]);
    ::SendDlgItemMessageW(m_hWnd, kWidthSlider + 2 * k, TBM_SETPOS, TRUE, LPARAM(std::lround(r.Width[k])));
    ::SendDlgItemMessageW(m_hWnd, kHeightSlider + 2 * k, TBM_SETPOS, TRUE, LPARAM(std::lround(r.Height[k])));
    ::SetDlgItemTextW(m_hWnd, kWidthEdit + k, win32::Format(u"%5.2f", r.Width[k] / f).c_str());
    ::SetDlgItemTextW(m_hWnd, kHeightEdit + k, win32::Format(u"%5.2f", r.Height[k] / f).c_str());
}

void CBatchRawProcessingOptions::UpdateCaptions()
{
    if (current < 0 || current >= int(rows.size()))
        return;
    const std::u16string extension = ExtensionOf(rows[size_t(current)].FormatID);
    for (int k = 0; k < kSizes; ++k)
        ::SetDlgItemTextW(m_hWnd, kSizeCaption + k,
                          win32::Format(static_cast<const WCHAR*>(Text(kTextSizeCaption)), k + 1, extension.c_str()).c_str());
}

void CBatchRawProcessingOptions::UpdateEnabling()
{
    if (current < 0 || current >= int(rows.size()))
        return;
    const ProcessingOptions& r = rows[size_t(current)];
    for (int k = 0; k < kSizes; ++k)
    {
        const bool free = r.SizeEnabled[k] && !r.FullSize[k];
        for (int id : SizeControls(k))
            ::EnableWindow(::GetDlgItem(m_hWnd, id), free ? TRUE : FALSE);
        const bool resolution = free && r.Units[k] != ProcessingOptions::kPixels;
        ::EnableWindow(::GetDlgItem(m_hWnd, kResolutionCombo + k), resolution ? TRUE : FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kResolutionLabel + k), resolution ? TRUE : FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, kFullSizeBox + k), r.SizeEnabled[k] ? TRUE : FALSE);
    }
    bool any = false;
    for (int i = 0; i < int(rows.size()); ++i)
        if (RowTicked(i))
        {
            const ProcessingOptions& row = rows[size_t(i)];
            any = any || row.SizeEnabled[0] || row.SizeEnabled[1] || row.SizeEnabled[2];
        }
    ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), any ? TRUE : FALSE);
}

void CBatchRawProcessingOptions::SelectRow(int row)
{
    if (row < 0 || row >= int(rows.size()))
        return;
    SetRowTick(row, true);
    rows[size_t(row)].Enabled = 1;
    TakeFolderText();
    ShowRow(row);
}

void CBatchRawProcessingOptions::TakeFolderText()
{
    const std::u16string text = WindowText(::GetDlgItem(m_hWnd, kFolderCombo));
    for (ProcessingOptions& row : rows)
        row.OutputFolder = text;
}

void CBatchRawProcessingOptions::TakePrefix()
{
    const std::u16string text = WindowText(::GetDlgItem(m_hWnd, kPrefixEdit));
    if (IsExportPrefixAllowed(text))
    {
        for (ProcessingOptions& row : rows)
            row.Prefix = text;
        return;
    }
    Ask(kTextBadPrefix, MB_OK | MB_ICONWARNING);
    const bool was = filling;
    filling = true;
    ::SetDlgItemTextW(m_hWnd, kPrefixEdit, rows[size_t(current)].Prefix.c_str());
    filling = was;
    ::SetFocus(::GetDlgItem(m_hWnd, kPrefixEdit));
}

void CBatchRawProcessingOptions::TakeSlider(int k, bool height)
{
    ProcessingOptions& r = rows[size_t(current)];
    const double ratio = imageWidth > 0 && imageHeight > 0 ? double(imageWidth) / imageHeight : 1.0;
    const int value = int(::SendDlgItemMessageW(m_hWnd, (height ? kHeightSlider : kWidthSlider) + 2 * k, TBM_GETPOS, 0, 0));
    if (height)
        r.Height[k] = float(value), r.Width[k] = float(value * ratio);
    else
        r.Width[k] = float(value), r.Height[k] = float(value / ratio);
    const bool was = filling;
    filling = true;
    ShowSize(k);
    filling = was;
}

void CBatchRawProcessingOptions::TakeEdit(int k, bool height)
{
    ProcessingOptions& r = rows[size_t(current)];
    const double f = ExportUnitFactor(r.Units[k], r.DPI[k]);
    const SizeRange range = height ? ExportHeightRange(imageWidth, imageHeight) : ExportWidthRange(imageWidth, imageHeight);
    double value = 0;
    const std::u16string text = WindowText(::GetDlgItem(m_hWnd, (height ? kHeightEdit : kWidthEdit) + k));
    if (swscanf_s(text.c_str(), u"%lf", &value) != 1)
        value = (height ? r.Height[k] : r.Width[k]) / f;
    const double pixels = std::clamp(value * f, range.least, range.largest);
    const double ratio = imageWidth > 0 && imageHeight > 0 ? double(imageWidth) / imageHeight : 1.0;
    if (height)
        r.Height[k] = float(pixels), r.Width[k] = float(pixels * ratio);
    else
        r.Width[k] = float(pixels), r.Height[k] = float(pixels / ratio);
    const bool was = filling;
    filling = true;
    ShowSize(k);
    filling = was;
}

void CBatchRawProcessingOptions::StepSpin(int k, bool height, int delta)
{
    const ProcessingOptions& r = rows[size_t(current)];
    const double step = r.Units[k] == ProcessingOptions::kInches        ? 0.25
                        : r.Units[k] == ProcessingOptions::kCentimetres ? 0.5
                                                                        : 1.0;
    const double f = ExportUnitFactor(r.Units[k], r.DPI[k]);
    const double shown = (height ? r.Height[k] : r.Width[k]) / f;
    const bool was = filling;
    filling = true;
    ::SetDlgItemTextW(m_hWnd, (height ? kHeightEdit : kWidthEdit) + k, win32::Format(u"%5.2f", shown - delta * step).c_str());
    filling = was;
    TakeEdit(k, height);
}

int CBatchRawProcessingOptions::Ask(UINT text, UINT style)
{
    return askUser ? askUser(std::u16string(static_cast<const WCHAR*>(Text(text))), style) : IDCANCEL;
}

bool CBatchRawProcessingOptions::CheckFolder(std::u16string folder)
{
    if (folder.empty())
    {
        Ask(kTextNoOutputFolder, MB_OK | MB_ICONWARNING);
        return false;
    }
    if (folder.front() != u'/')
    {
        WCHAR here[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, here);
        folder = std::u16string(here) + u"/" + folder;
    }
    if (::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        if (Ask(kTextCreateOutputFolder, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
            return false;
        if (!CreateDirectoryPath(folder.c_str(), nullptr) && ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
            return false;
    }
    WCHAR probe[MAX_PATH * 4] = {};
    if (!::GetTempFileNameW(folder.c_str(), u"vor", 0, probe))
    {
        Ask(kTextOutputFolderNotWritable, MB_OK | MB_ICONWARNING);
        return false;
    }
    ::DeleteFileW(probe);
    return true;
}

void CBatchRawProcessingOptions::OnEncoderParams()
{
    ProcessingOptions& r = rows[size_t(current)];
    if (!r.EncoderParams)
        r.EncoderParams.reset(LoadEncoderParams(s.productKey.c_str(), kEncoderParamsName, r.FormatID, HKEY_CURRENT_USER));
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(r.FormatID, &index);
    if (!encoder || !r.EncoderParams)
        return;
    encoder->ShowEncodeParamsDialog(r.FormatID, m_hWnd, r.EncoderParams.get());
    uint32_t words[2] = {};
    std::memcpy(words, r.EncoderParams.get(), sizeof words);
    if (words[1] & kSaveParamsFlag)
        SaveEncoderParams(s.productKey.c_str(), kEncoderParamsName, r.FormatID, r.EncoderParams.get(), HKEY_CURRENT_USER);
}

void CBatchRawProcessingOptions::OnBrowse()
{
    WCHAR path[MAX_PATH] = {};
    wcscpy_s(path, MAX_PATH, rows[size_t(current)].OutputFolder.c_str());
    if (!win::BrowseForFolderPathW(m_hWnd, Text(kTextChooseFolder), 0, path))
        return;
    HWND combo = ::GetDlgItem(m_hWnd, kFolderCombo);
    LRESULT at = ::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(path));
    if (at == CB_ERR)
        at = ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(path));
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(at), 0);
    for (ProcessingOptions& row : rows)
        row.OutputFolder = path;
}

void CBatchRawProcessingOptions::OnReset()
{
    for (int i = 0; i < int(rows.size()); ++i)
    {
        ProcessingOptions& row = rows[size_t(i)];
        const uint32_t format = row.FormatID;
        std::shared_ptr<BYTE[]> params = row.EncoderParams;
        row = ProcessingOptions();
        row.FormatID = format;
        row.EncoderParams = params;
        for (int k = 0; k < kSizes; ++k)
        {
            row.Width[k] = float(imageWidth), row.Height[k] = float(imageHeight);
            row.DPI[k] = kDefaultResolution;
            row.SizeEnabled[k] = 0, row.FullSize[k] = 0;
        }
        row.OutputFolder = defaultFolder;
        SetRowTick(i, false);
    }
    if (jpegRow >= 0)
    {
        ProcessingOptions& jpeg = rows[size_t(jpegRow)];
        jpeg.SizeEnabled[0] = 1, jpeg.FullSize[0] = 1, jpeg.Enabled = 1;
        SetRowTick(jpegRow, true);
    }
    ShowRow(current);
}

void CBatchRawProcessingOptions::Changed()
{
    ::SetTimer(m_hWnd, kChangeTimer, kChangeDelayMs, nullptr);
    UpdateEnabling();
}

BOOL CBatchRawProcessingOptions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (filling || current < 0 || current >= int(rows.size()))
        return CDialog::OnCommand(wParam, lParam);
    ProcessingOptions& r = rows[size_t(current)];
    auto changed = [&] {
        Changed();
        return TRUE;
    };
    if (id >= kSizeOnBox && id < kSizeOnBox + kSizes && code == BN_CLICKED)
    {
        r.SizeEnabled[id - kSizeOnBox] = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
        return changed();
    }
    if (id >= kFullSizeBox && id < kFullSizeBox + kSizes && code == BN_CLICKED)
    {
        r.FullSize[id - kFullSizeBox] = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
        return changed();
    }
    if (id >= kUnitCombo && id < kUnitCombo + kSizes && code == CBN_SELCHANGE)
    {
        const int k = id - kUnitCombo, at = ComboSelection(m_hWnd, id);
        if (at >= 0 && at < int(std::size(kUnitEntries)))
            r.Units[k] = kUnitEntries[at].unit;
        filling = true;
        ShowSize(k);
        filling = false;
        return changed();
    }
    if (id >= kResolutionCombo && id < kResolutionCombo + kSizes && code == CBN_SELCHANGE)
    {
        const int k = id - kResolutionCombo;
        int dpi = 0;
        const std::u16string text = ComboItemText(::GetDlgItem(m_hWnd, id), ComboSelection(m_hWnd, id));
        if (swscanf_s(text.c_str(), u"%d", &dpi) == 1 && dpi > 0)
            r.DPI[k] = dpi;
        filling = true;
        ShowSize(k);
        filling = false;
        return changed();
    }
    if (((id >= kWidthEdit && id < kWidthEdit + kSizes) || (id >= kHeightEdit && id < kHeightEdit + kSizes)) &&
        code == EN_KILLFOCUS)
    {
        const bool height = id >= kHeightEdit;
        TakeEdit(id - (height ? kHeightEdit : kWidthEdit), height);
        return changed();
    }
    switch (id)
    {
    case kPrefixEdit:
        if (code == EN_CHANGE)
        {
            TakePrefix();
            return changed();
        }
        break;
    case kPolicyCombo:
        if (code == CBN_SELCHANGE)
        {
            const int at = ComboSelection(m_hWnd, id);
            if (at >= 0 && at < int(std::size(kPolicyEntries)))
                for (ProcessingOptions& row : rows)
                    row.OverWrite = kPolicyEntries[at].policy;
            return changed();
        }
        break;
    case kFolderCombo:
        if (code == CBN_KILLFOCUS || code == CBN_SELCHANGE)
        {
            HWND combo = ::GetDlgItem(m_hWnd, id);
            std::u16string text = code == CBN_SELCHANGE ? ComboItemText(combo, ComboSelection(m_hWnd, id)) : WindowText(combo);
            if (CheckFolder(text))
            {
                if (::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str())) == CB_ERR)
                    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
            else
            {
                text = defaultFolder;
                ::SendMessageW(combo, CB_SETCURSEL,
                               WPARAM(::SendMessageW(combo, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                     reinterpret_cast<LPARAM>(text.c_str()))),
                               0);
            }
            for (ProcessingOptions& row : rows)
                row.OutputFolder = text;
            return changed();
        }
        break;
    case kEmbedProfileBox:
        if (code == BN_CLICKED)
        {
            const bool on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
            ::EnableWindow(::GetDlgItem(m_hWnd, kProfileCombo), on ? TRUE : FALSE);
            const std::u16string profile = SelectedProfile();
            for (ProcessingOptions& row : rows)
                row.EmbeddedICC = on, row.ICCProfile = profile;
            return changed();
        }
        break;
    case kProfileCombo:
        if (code == CBN_SELCHANGE)
        {
            const std::u16string profile = SelectedProfile();
            for (ProcessingOptions& row : rows)
                row.ICCProfile = profile;
            return changed();
        }
        break;
    case kEncoderParamsButton:
        if (code == BN_CLICKED)
        {
            OnEncoderParams();
            return TRUE;
        }
        break;
    case kBrowseButton:
        if (code == BN_CLICKED)
        {
            OnBrowse();
            return changed();
        }
        break;
    case kResetButton:
        if (code == BN_CLICKED)
        {
            OnReset();
            return changed();
        }
        break;
    case kOptionsHelpButton:
        if (code == BN_CLICKED)
        {
            ::HtmlHelpW(m_hWnd, kOptionsHelpFile, HH_HELP_CONTEXT, kOptionsHelpContext);
            return TRUE;
        }
        break;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CBatchRawProcessingOptions::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || filling)
        return CDialog::OnNotify(wParam, lParam, pResult);
    if (header->code == UDN_DELTAPOS && current >= 0 && current < int(rows.size()))
    {
        const int id = int(header->idFrom);
        const auto* updown = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (id >= kWidthSpin && id < kWidthSpin + kSizes)
            StepSpin(id - kWidthSpin, /*height=*/false, -updown->iDelta);
        else if (id >= kHeightSpin && id < kHeightSpin + kSizes)
            StepSpin(id - kHeightSpin, /*height=*/true, -updown->iDelta);
        *pResult = 1; // the edit carries the value, not the spin's position
        Changed();
        return TRUE;
    }
    if (header->idFrom == UINT_PTR(kFormatList) && header->code == LVN_ITEMCHANGED)
    {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (change->iItem >= 0 && change->iItem < int(rows.size()))
        {
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                !(change->uOldState & LVIS_SELECTED))
                SelectRow(change->iItem);
            else if ((change->uNewState ^ change->uOldState) & LVIS_STATEIMAGEMASK)
                rows[size_t(change->iItem)].Enabled = RowTicked(change->iItem);
            Changed();
        }
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CBatchRawProcessingOptions::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && !filling && current >= 0 && current < int(rows.size()))
    {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        for (int k = 0; k < kSizes; ++k)
            if (id == kWidthSlider + 2 * k || id == kHeightSlider + 2 * k)
            {
                TakeSlider(k, id == kHeightSlider + 2 * k);
                Changed();
                return 0;
            }
    }
    if (message == WM_DESTROY)
    {
        ::KillTimer(m_hWnd, kChangeTimer);
        if (presets.m_hWnd)
            presets.SavePresets();
    }
    if (message == WM_TIMER && wParam == kChangeTimer)
    {
        ::KillTimer(m_hWnd, kChangeTimer);
        if (presets.GetSelection() < 0)
            presets.ValidateSelection();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CBatchRawProcessingOptions::OnOK()
{
    TakeFolderText();
    for (int i = 0; i < int(rows.size()); ++i)
        rows[size_t(i)].Enabled = RowTicked(i) ? 1 : 0;
    for (const ProcessingOptions& row : rows)
        if (row.Enabled && !CheckFolder(row.OutputFolder))
            return;
    presets.StoreLastUsedPreset();
    CDialog::OnOK();
}
