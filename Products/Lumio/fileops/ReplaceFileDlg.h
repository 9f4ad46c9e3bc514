// ReplaceFileDlg: the question a copy or move asks when the target folder
// holds a file of the item's name (templates 220 without previews, 221 with
// them). Both files side by side (folder, name, size and date, and for
// pictures type, size, depth and pages), one summary line of how they differ
// (size: 1154 larger / 1144 smaller, both size labels green; date: 1155 the
// file there older / 1145 newer, both red; pictures: 1156 another kind, 1143
// the one there larger / 1153 smaller in pixels, the picture labels cyan; none:
// 1146 for pictures, 1147 for other files), and for template 221 the two
// pictures in a pair of image views that zoom together (√2 a step, 0.01 to
// 100, fitted again with 3765; none, fitted or full size by "MoveCopyShowImages",
// scrolled in unison by "MoveCopyScrollUnison"). The user replaces (3745),
// skips (3746), cancels (2), keeps both under a new name (3749: the name
// typed, refused when empty 1142, with one of \/:*?"<>| 1119 or taken 1137;
// with apply to all a numbered free name) or deletes either file (3747 the
// new one, 3748 the one there; gone, the question ends as Skip).
//
//     int command = RunReplaceFileDialog(question); // 2, 3745, 3746 or 3749
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/Dialog.h"

#include <memory>
#include <string>

class CDataManager;
class COptions;
class Image;
class MCImageView;

// What the progress window hands the question.
struct ReplaceFileQuestion
{
    HINSTANCE resources = nullptr;
    HWND owner = nullptr;
    DirEntryRefCountPtr source;
    // 261 units: the target folder; after Rename the new path (folder and name).
    WCHAR* targetFolder = nullptr;
    // The name proposed for the item (at least 261 units).
    WCHAR* targetName = nullptr;
    // Out: the apply-to-all box.
    BOOL* applyToAll = nullptr;
    CDataManager* dataManager = nullptr;
    COptions* options = nullptr;
    // The file there, when the caller has its entry (else found by path).
    DirEntryRefCountPtr existing;
};

class ReplaceFileDlg : public CDialog
{
public:
    static constexpr UINT kTemplateNoPreviews = 220;
    static constexpr UINT kTemplatePreviews = 221;
    // Ending commands.
    static constexpr int kCancel = 2;
    static constexpr int kReplace = 3745;
    static constexpr int kSkip = 3746;
    static constexpr int kRename = 3749;
    // Controls.
    static constexpr int kDeleteSource = 3747;
    static constexpr int kDeleteExisting = 3748;
    static constexpr int kNewNameDefault = 3750;
    static constexpr int kNewName = 3751;
    static constexpr int kExistingName = 3752;
    static constexpr int kSourceName = 3753;
    static constexpr int kExistingFolder = 3754;
    static constexpr int kExistingSizeDate = 3755;
    static constexpr int kSourceFolder = 3756;
    static constexpr int kSourceSizeDate = 3757;
    static constexpr int kApplyToAll = 3758;
    static constexpr int kSummary = 3759;
    static constexpr int kProposedName = 3760;
    static constexpr int kExistingInfo = 3761;
    static constexpr int kExistingPreview = 3762;
    static constexpr int kZoomOut = 3763;
    static constexpr int kZoomIn = 3764;
    static constexpr int kFit = 3765;
    static constexpr int kPreviewMenu = 3766;
    static constexpr int kSourcePreview = 3767;
    static constexpr int kSourceInfo = 3768;
    static constexpr int kMenuNoPreviews = 3769;
    static constexpr int kMenuFitted = 3770;
    static constexpr int kMenuFullSize = 3771;
    static constexpr int kMenuScrollUnison = 3772;
    static constexpr int kHelp = 9;
    static constexpr int kNameLimit = 80;
    // Texts.
    static constexpr UINT kTextRenameCaption = 1109;
    static constexpr UINT kTextBadCharacters = 1119;
    static constexpr UINT kTextNameTaken = 1137;
    static constexpr UINT kTextMenuFullSize = 1138;
    static constexpr UINT kTextMenuNone = 1139;
    static constexpr UINT kTextMenuUnison = 1140;
    static constexpr UINT kTextMenuFitted = 1141;
    static constexpr UINT kTextNoName = 1142;
    static constexpr UINT kTextExistingLarger = 1143;
    static constexpr UINT kTextSourceSmaller = 1144;
    static constexpr UINT kTextExistingNewer = 1145;
    static constexpr UINT kTextSamePictures = 1146;
    static constexpr UINT kTextSameFiles = 1147;
    static constexpr UINT kTextSizeAndDate = 1152;
    static constexpr UINT kTextSourceLarger = 1154;
    static constexpr UINT kTextSourceBigger = 1153; // more pixels
    static constexpr UINT kTextExistingOlder = 1155;
    static constexpr UINT kTextOtherKind = 1156;
    static constexpr UINT kTextSizeOnly = 1157;
    // Label colours (COLORREF).
    static constexpr COLORREF kSizeColour = 0x00FF00;
    static constexpr COLORREF kDateColour = 0x0000FF;
    static constexpr COLORREF kPictureColour = 0xFFFF00;
    static constexpr COLORREF kNoColour = 0xFFFFFFFF;
    static constexpr double kZoomStep = 1.4142135623730951;
    static constexpr double kMostZoom = 100.0;
    static constexpr double kLeastZoom = 0.01;
    // "MoveCopyShowImages".
    enum ShowImages : int
    {
        kShowNone = 0,
        kShowFitted = 1,
        kShowFullSize = 2,
    };

    ReplaceFileDlg(const ReplaceFileQuestion& question, UINT templateId, std::unique_ptr<Image> existingImage,
                   std::unique_ptr<Image> sourceImage);
    ~ReplaceFileDlg() override;

    // The summary line and the labels' colours (kNoColour: the scheme's): the
    // size-and-date labels (green for another size, red for another date) and
    // the picture labels.
    const std::u16string& GetSummary() const { return summary; }
    COLORREF GetSizeColour() const { return sizeColour; }
    COLORREF GetPictureColour() const { return pictureColour; }
    UINT GetTemplateId() const { return templateId; }
    BOOL GetApplyToAll() const { return applyToAll; }
    double GetZoom() const;
    // The two previews (template 221, null otherwise).
    MCImageView* GetExistingView() const { return existingView; }
    MCImageView* GetSourceView() const { return sourceView; }
    // The window of the existing file's preview (null without previews).
    HWND GetExistingPreviewWindow() const;
    // Whether a preview is still being decoded.
    bool IsRendering() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Rename: whether the dialog stays open.
    virtual BOOL OnRename(int command);
    virtual void OnDeleteFile(int which);
    virtual void SplitSourcePath(const std::u16string& path, std::u16string& folder, std::u16string& name);
    virtual void SplitExistingPath(const std::u16string& path, std::u16string& folder, std::u16string& name);
    virtual BOOL CanDeleteSource();

private:
    void Compare();
    void LoadPreviews(bool render);
    void Zoom(double factor);
    void UpdateZoomButtons();
    void ShowPreviewMenu();
    int ShowImagesSetting() const;
    std::u16string LoadText(UINT id) const;

    ReplaceFileQuestion question;
    UINT templateId;
    std::u16string sourcePath;
    std::u16string existingPath;
    DirEntryRefCountPtr existingEntry;
    std::unique_ptr<Image> existingImage;
    std::unique_ptr<Image> sourceImage;
    MCImageView* existingView = nullptr; // owned: DeleteThis
    MCImageView* sourceView = nullptr;
    BOOL applyToAll = FALSE;
    std::u16string summary;
    COLORREF sizeColour = kNoColour; // both size-and-date labels
    COLORREF pictureColour = kNoColour;
};

// Runs the question modally over its owner: the ending command (2, 3745,
// 3746 or 3749), the apply-to-all box in *question.applyToAll.
int RunReplaceFileDialog(const ReplaceFileQuestion& question);
