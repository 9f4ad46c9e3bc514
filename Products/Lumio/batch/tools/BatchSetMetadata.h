// The batch set-metadata tool (CBatchSetMetadata): catalog fields, EXIF and
// IPTC fields and catalog categories written into many files at once.
//
//     CBatchSetMetadata tool(host, &changed, &added, &removed, &categoriesMade, helpFile, /*withIptc=*/TRUE);
//     tool.Run(u"Software\\Vor Systems\\Lumio\\120", u"", &files, nullptr); // the wizard
//     // or, without the wizard:
//     tool.Initialize(productKey);
//     tool.SetFiles(&files);
//     tool.FindItem(u"BatchSetMetadataIptcCaption")->SetText(u"Harbour ###");
//     tool.Process(nullptr, callback, context); // 0, 1, 2 or 4
//
// Every settable field is an item whose text is a template evaluated once
// per file: runs of "#" become the file's sequence number (start number plus
// the file's index), "*" the field's current value, "<Group:Field>" the
// file's values; a text of "*" alone leaves the field alone (every text
// item's default). Dates and choices either hold a value of their own or
// take it, file by file, from another field (a field reference). Every read
// and write of an item on one file goes through a CFileContext, which holds
// the write rules: only-empty, nothing written for an equal value, embedded
// EXIF and IPTC values collected and written into the file once at the end
// of its pass, catalog values into the catalog record, categories by name.
//
// The settings live under the product key's sub-key "BatchSetMetadata":
// "Version", "LastUsed", "Templates\<name>", "RecentlyUsed" and "StoredText".
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataExchange;
class CDataManager;
class COptions;
class CSettingsKey;
class CWnd;
class MetadataField;
class MetadataValue;
struct CMetaLookupItemRec;

namespace batchsetmetadata
{
// The metadata groups the items write.
enum MetadataGroupCode : int
{
    kGroupCatalog = 2,
    kGroupExif = 4,
    kGroupIptc = 21,
};
// The tab pages' template numbers (an item's page).
enum TabPage : int
{
    kPageAdvanced = 4615,
    kPageCatalog = 4616,
    kPageExif = 4617,
    kPageIptcMain = 4619,
    kPageIptcOther = 4620,
    kPageIptc = 4621,
    kPageIptcKeywords = 4634,
    kPageIptcCredit = 4635,
};
// What Process answers.
enum ProcessResult : int
{
    kProcessDone = 0,
    kProcessReadOnlyDeclined = 1,
    kProcessStopped = 2,
    kProcessProblems = 4,
};
// Tags the items name by number.
enum ItemTag : int
{
    kTagRating = 21,
    kTagCategories = 23,
    kTagIptcUrgency = 354,
    kTagIptcCategory = 355,
    kTagIptcObjectCycle = 363,
};
constexpr int kRecentMax = 10;          // recently used values kept per item
constexpr int kStoredMax = 20;          // stored texts per item
constexpr UINT kRecentFirstCommand = 4000;
constexpr UINT kStoredFirstCommand = 4010;
constexpr int kMenuTextMax = 30;        // a recent value's menu text: 30 characters and "..."
constexpr UINT kFieldMenuFirstCommand = 4030;
constexpr UINT kFieldMenuLastCommand = 4429;
constexpr UINT kKnownValueFirstCommand = 4430;
constexpr int kKnownValueMax = 400;     // known values past the 400th are listed but do nothing
constexpr UINT kCommandTypedValue = 32772; // a field reference back to a typed value
constexpr UINT kCommandProperties = 32769; // placeholders from the property picker
constexpr UINT kCommandStoredTexts = 32768; // the stored-text editor
inline constexpr const WCHAR* kToolKey = u"BatchSetMetadata";
inline constexpr const WCHAR* kLastUsed = u"LastUsed";
inline constexpr const WCHAR* kTemplates = u"Templates";
inline constexpr const WCHAR* kRecentlyUsed = u"RecentlyUsed";
inline constexpr const WCHAR* kStoredText = u"StoredText";
inline constexpr const WCHAR* kVersion = u"Version";
inline constexpr const WCHAR* kVersionText = u"1.0";
inline constexpr const WCHAR* kOnlyEmpty = u"BatchSetMetadataOnlyEmpty";
inline constexpr const WCHAR* kAutoClose = u"BatchSetMetadataAutoClose";
inline constexpr const WCHAR* kSaveAsDefault = u"BatchSetMetadataSaveAsDefault";
inline constexpr const WCHAR* kStartAtNumbers = u"BatchSetMetadataStartAtNumbers";
inline constexpr const WCHAR* kLastTab = u"LastTab";

// The controls the items exchange with (an editor and its reference
// label occupy one place; exactly one of them shows).
void ShowEditorValue(HWND dialog, int editorId, int labelId);
void ShowEditorReference(HWND dialog, int editorId, int labelId, const CString& fieldName);
// The reference label's text while it shows, else empty.
CString ReferenceLabelText(HWND dialog, int labelId);
} // namespace batchsetmetadata

class CBatchSetMetadata : public CBatchOperation
{
public:
    class CFileContext;
    class CSequenceHandler;

    // ---- items ----
    class CItem
    {
    public:
        CItem(int group, MetadataField* field, int dialogId, int controlId, const WCHAR* name, CDataManager* data);
        virtual ~CItem() = default;
        // Evaluates the item for one file and writes it; truncated is set
        // when a text had to be cut to the field's length.
        virtual bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) = 0;
        virtual void Load(const CSettingsKey& key) = 0;
        virtual void Save(CSettingsKey& key) = 0;
        virtual void Reset() = 0;
        // Between the item and its controls when dialogId is the item's page.
        virtual bool Exchange(int dialogId, CDataExchange* dx) = 0;
        // What Apply would write, or why it would not.
        virtual void GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence) = 0;
        virtual void UpdateTextLists(CSettingsKey& recent, CSettingsKey& stored, bool cancelled);
        // The group's name, " : " and the field's name.
        virtual void GetDisplayName(CString& out) const;
        virtual bool OwnsControl(int controlId) const { return controlId == m_controlId; }
        // The item's pop-up menu at the point; true when the value changed.
        virtual bool OnPopupButton(CWnd* dialog, POINT screenPoint);
        virtual int GetMaxLength() const { return -1; }

        int GetGroup() const { return m_group; }
        int GetTag() const;
        MetadataField* GetField() const { return m_field; }
        int GetDialogId() const { return m_dialogId; }
        int GetControlId() const { return m_controlId; }
        const CString& GetName() const { return m_name; }

        // One entry of a recent or stored list.
        struct CPopUpMenuItem
        {
            UINT commandId = 0;
            CString text;
            CString menuText; // at most 30 characters and "..."
        };

    protected:
        int m_group;
        MetadataField* m_field;
        int m_dialogId;
        int m_controlId;
        CString m_name;
        CDataManager* m_dataManager;
    };

    // The stored texts of a text item, as the stored-text editor sees them.
    class ITextList
    {
    public:
        virtual ~ITextList() = default;
        virtual int GetMaxCount() const { return batchsetmetadata::kStoredMax; }
        virtual void GetTexts(std::vector<CString>& out) const = 0;
        virtual bool AddText(const CString& text) = 0;
        virtual void RemoveText(const CString& text) = 0;
    };

    class CStringItem : public CItem, public ITextList
    {
    public:
        CStringItem(const CSettingsKey& recent, const CSettingsKey& stored, int group, MetadataField* field,
                    int dialogId, int controlId, const WCHAR* name, const WCHAR* defaultText, CDataManager* data,
                    int maxLength);
        bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) override;
        void Load(const CSettingsKey& key) override;
        void Save(CSettingsKey& key) override;
        void Reset() override { m_value = m_defaultValue; }
        bool Exchange(int dialogId, CDataExchange* dx) override;
        void GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence) override;
        void UpdateTextLists(CSettingsKey& recent, CSettingsKey& stored, bool cancelled) override;
        bool OnPopupButton(CWnd* dialog, POINT screenPoint) override;
        int GetMaxLength() const override { return m_maxLength; }
        // ITextList
        void GetTexts(std::vector<CString>& out) const override;
        bool AddText(const CString& text) override;
        void RemoveText(const CString& text) override;
        // The recent list, newest first (a value not "*" is added).
        void AddRecent(const CString& text);
        const std::list<CPopUpMenuItem>& GetRecentList() const { return m_recentList; }
        const std::list<CPopUpMenuItem>& GetStoredList() const { return m_storedList; }

        const CString& GetText() const { return m_value; }
        void SetText(const CString& text) { m_value = text; }

    protected:
        // The template after "#" runs, "*" and placeholders.
        CString Evaluate(CFileContext& file, CSequenceHandler& sequence) const;
        virtual bool FillRecentMenu(HMENU menu);
        virtual bool FillStoredTextMenu(HMENU menu);
        virtual void AdjustMenu(HMENU menu);
        virtual bool OnMenuCommand(UINT command, HWND edit);
        int m_maxLength;
        CString m_value;
        CString m_defaultValue;
        std::list<CPopUpMenuItem> m_recentList;
        std::list<CPopUpMenuItem> m_storedList;
    };

    class CNumericStringItem : public CStringItem
    {
    public:
        CNumericStringItem(const CSettingsKey& recent, const CSettingsKey& stored, int group, MetadataField* field,
                           int dialogId, int controlId, int referenceLabelId, const WCHAR* name,
                           const WCHAR* defaultText, CDataManager* data);
        bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) override;
        void Load(const CSettingsKey& key) override;
        void Save(CSettingsKey& key) override;
        void Reset() override;
        bool Exchange(int dialogId, CDataExchange* dx) override;
        void GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence) override;
        bool OwnsControl(int controlId) const override;
        bool OnPopupButton(CWnd* dialog, POINT screenPoint) override;
        int GetFieldValue() const { return m_fieldValue; }
        void SetFieldValue(int tag) { m_fieldValue = tag; }

    private:
        int m_referenceLabelId;
        int m_fieldValue = -1;
    };

    class CMultiValueStringItem : public CStringItem
    {
    public:
        CMultiValueStringItem(const CSettingsKey& recent, const CSettingsKey& stored, int group, MetadataField* field,
                              int dialogId, int controlId, const WCHAR* name, const WCHAR* defaultText,
                              CDataManager* data);
        bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) override;
        void GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence) override;
        // The pieces between separators, in order, each once, joined by ", ".
        virtual void NormalizeList(CString& out, const CString& text, const CString& separators) const;

    protected:
        void AdjustMenu(HMENU menu) override;
        bool OnMenuCommand(UINT command, HWND edit) override;
        std::vector<CString> m_knownValues; // while its menu is open
    };

    class CCategoryItem : public CMultiValueStringItem
    {
    public:
        using CMultiValueStringItem::CMultiValueStringItem;
        bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) override;

    protected:
        void AdjustMenu(HMENU menu) override;
        bool OnMenuCommand(UINT, HWND) override { return false; }
    };

    class CDateItem : public CItem
    {
    public:
        CDateItem(int group, MetadataField* field, int dialogId, int controlId, int referenceLabelId,
                  const WCHAR* name, const FILETIME& defaultValue, CDataManager* data);
        bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) override;
        void Load(const CSettingsKey& key) override;
        void Save(CSettingsKey& key) override;
        void Reset() override;
        bool Exchange(int dialogId, CDataExchange* dx) override;
        void GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence) override;
        bool OwnsControl(int controlId) const override
        {
            return controlId == m_controlId || controlId == m_referenceLabelId;
        }
        bool OnPopupButton(CWnd* dialog, POINT screenPoint) override;
        void Set(bool enabled, const FILETIME& value) { m_enabled = enabled ? 1 : 0, m_value = value; }
        int GetFieldValue() const { return m_fieldValue; }
        void SetFieldValue(int tag) { m_fieldValue = tag; }

    private:
        // The date Apply writes; false when the reference cannot be read or
        // nothing is to be written (`write` false).
        bool DateFor(CFileContext& file, FILETIME& date, bool& write) const;
        int m_referenceLabelId;
        int m_enabled = 0;
        int m_fieldValue = -1;
        FILETIME m_value{};
        FILETIME m_defaultValue{};
    };

    class CComboItem : public CItem
    {
    public:
        CComboItem(int group, MetadataField* field, int dialogId, int controlId, int referenceLabelId,
                   const WCHAR* name, int defaultIndex, CDataManager* data);
        bool Apply(CFileContext& file, CSequenceHandler& sequence, bool& truncated) override;
        void Load(const CSettingsKey& key) override;
        void Save(CSettingsKey& key) override;
        void Reset() override;
        bool Exchange(int dialogId, CDataExchange* dx) override;
        void GetPreview(CString& out, CFileContext& file, CSequenceHandler& sequence) override;
        bool OwnsControl(int controlId) const override
        {
            return controlId == m_controlId || controlId == m_referenceLabelId;
        }
        bool OnPopupButton(CWnd* dialog, POINT screenPoint) override;
        // Entry count N of a choice field by tag (-1 for any other tag).
        static int EntryCount(int tag);
        int GetValue() const { return m_value; }
        void SetValue(int index) { m_value = index; }
        int GetFieldValue() const { return m_fieldValue; }
        void SetFieldValue(int tag) { m_fieldValue = tag; }

    private:
        // The index a reference gives (ok false when it gives none).
        int ReferencedIndex(CFileContext& file, bool& ok) const;
        bool ReadOwnList(std::vector<CMetaLookupItemRec>& out) const;
        int m_value;
        int m_defaultValue;
        int m_referenceLabelId;
        int m_fieldValue = -1;
    };

    // ---- sequence numbers ----
    class CSequenceHandler
    {
    public:
        explicit CSequenceHandler(int value) : m_value(value) {}
        virtual ~CSequenceHandler() = default;
        // Every run of "#" becomes Format(run length); "\#" a literal "#".
        virtual bool Process(CString& text);
        virtual CString Format(int width) = 0;

    protected:
        int m_value;
    };
    class CNumberSequenceHandler : public CSequenceHandler
    {
    public:
        using CSequenceHandler::CSequenceHandler;
        CString Format(int width) override; // "%0*d"
    };

    // ---- the write rules of one item on one file ----
    class CFileContext
    {
    public:
        // changedTags and categoriesCreated are null for the preview.
        CFileContext(const DirEntryRefCountPtr& entry, int onlyEmpty, COptions* options,
                     std::vector<int>* changedTags, int* categoriesCreated);
        bool ReadValue(const MetadataField* field, MetadataValue& value);
        // Whether the preview leaves the field alone, and why.
        bool CheckSkip(int group, int tag, CString& text);
        bool SetText(int group, int tag, const CString& text);
        bool SetNumber(int group, int tag, int value);
        bool SetDate(int group, int tag, const FILETIME& value);
        bool SetList(int group, int tag, const std::vector<CMetaLookupItemRec>& values);
        bool SetMultiValue(int group, int tag, const CString& text, bool split);
        // "*" (read once) and "<Group:Field>" placeholders, in place.
        bool ExpandText(int tag, CString& text);
        bool AssignCategories(const std::vector<CString>& names);
        const DirEntryRefCountPtr& GetEntry() const { return m_entry; }
        CDataManager* GetDataManager() const;
        // Whether the group's values live in the file (EXIF and IPTC).
        static bool IsEmbedded(int group);
        // The entry keeps no catalog rating or categories.
        bool IsOutsideCatalog() const;

    private:
        bool WriteTail(int group, int tag, const MetadataValue& value);
        DirEntryRefCountPtr m_entry;
        int m_onlyEmpty;
        COptions* m_options;
        std::vector<int>* m_changedTags;
        int* m_categoriesCreated;
    };

    // ---- field-reference menus ----
    class CFieldMenuMap
    {
    public:
        void Init(UINT firstId) { m_lastId = firstId - 1; }
        UINT Add(int tag)
        {
            m_map[++m_lastId] = tag;
            return m_lastId;
        }
        int Lookup(UINT command) const
        {
            const auto found = m_map.find(command);
            return found == m_map.end() ? -1 : found->second;
        }

    private:
        UINT m_lastId = 0;
        std::map<UINT, int> m_map;
    };

    CBatchSetMetadata(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                      int* categoriesCreated, LPCWSTR helpFile, BOOL withIptc);
    ~CBatchSetMetadata() override;

    // The wizard (BatchSetMetadataWizard.h), modal; the sheet's result.
    INT_PTR Run(const std::u16string& productKey, const std::u16string& unused, CDirRefTable* files, CWnd* parent);

    // ---- settings (under the product key's "BatchSetMetadata") ----
    void Initialize(const std::u16string& productKey);
    void CreateItems();
    void LoadSettings(const std::u16string& subKey);
    void SaveSettings(const std::u16string& subKey, bool optionsOnly);
    void LoadLastUsed() { LoadSettings(batchsetmetadata::kLastUsed); }
    void SaveLastUsed(bool optionsOnly, bool cancelled);
    void GetTemplateNames(std::vector<CString>& out) const;
    bool TemplateExists(const CString& name) const;
    bool SaveTemplate(const CString& name, bool overwrite);
    bool LoadTemplate(const CString& name);
    bool DeleteTemplate(const CString& name);
    void ResetToDefaults();
    std::u16string ToolKeyPath() const;

    // ---- the pages' operations ----
    void ExchangeItems(int pageId, CDataExchange* dx);
    void FillItemCombo(HWND combo) const;
    void SelectItemForControl(HWND combo, int controlId) const;
    CItem* FindItemForControl(int controlId) const;
    bool OnPopupButton(int controlId, CWnd* dialog, POINT screenPoint);
    // One cell of the preview list: column 0 the row's file name, any
    // other the selected item's value for that file.
    CString GetPreviewText(int row, int column, const CItem* item);

    // ---- the run ----
    // Callback (context, text, step flag): 0 stops.
    using ProgressCallback = int (*)(void* context, const CString& text, int step);
    int Process(HWND parent, ProgressCallback callback, void* context);

    // The items in list order (the reverse of their creation).
    const std::list<std::unique_ptr<CItem>>& GetItems() const { return m_items; }
    CItem* FindItem(const WCHAR* name) const;
    BOOL WithIptc() const { return m_withIptc; }
    // The options the texts' date placeholders are formatted by (the host's by default).
    void SetOptions(COptions* options) { m_options = options; }

    int m_onlyEmpty = 0;
    int m_autoClose = 0;
    int m_saveAsDefault = 0;
    int m_startNumber = 1;
    CString m_storedVersion;

private:
    COptions* Options() const;
    std::u16string m_productKey;
    std::list<std::unique_ptr<CItem>> m_items;
    int* m_categoriesCreated;
    BOOL m_withIptc;
    COptions* m_options = nullptr;
    FILETIME m_createdAt{};
};

// The stored-text editor over an item's texts (BatchSetMetadataWizard.cpp).
void OpenStoredTextEditor(CBatchSetMetadata::ITextList& list, CWnd* parent);
