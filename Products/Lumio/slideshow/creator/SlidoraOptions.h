// The slide-show creator's memory: the show settings of the project being
// made (timing, music, captions, headers, footers, output size, the SWF
// movie's settings) and a few remembered preferences (the recent project
// files, the last audio folder, whether to save the project), kept under the
// program's key as "Slidora..." values from one wizard run to the next.
//
//     CSlidoraOptions options;           // loaded at once
//     options.AddRecentFile(u"/home/me/Shows/Summer.slidora");
//     options.SetDelay(5);
//     options.Save();                    // only when a build starts; never on Cancel
//
// Destroying the object writes nothing. User-interface thread only.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Types.h"
#include "Platform/windows/Gdi.h"

#include <cstdint>
#include <string>

// The SWF movie's settings, stored as they lie in memory (36 bytes,
// little-endian, fields at fixed offsets).
#pragma pack(push, 1)
struct SlidoraFlashEx
{
    int32_t transitionTime = 2; // seconds of every transition
    int32_t delayTime = 2;      // seconds every picture stays
    int32_t fps = 30;           // 12 to 60
    uint8_t stretch = 0;
    uint8_t repeat = 1;
    uint8_t showButtons = 0;
    uint8_t generateHtml = 1;
    uint8_t manualAdvance = 0;
    uint8_t saveProject = 1; // save the project file with an SWF output (byte 17)
    uint8_t reserved[2] = {};
    int32_t width = 400;
    int32_t height = 400;
    int32_t direction = 0; // the picture order choice, 0 to 2
    uint8_t backgroundBlue = 0, backgroundGreen = 0, backgroundRed = 0, backgroundReserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(SlidoraFlashEx) == 36, "the stored record is 36 bytes");

// The output screen sizes by index (5: no fixed size).
enum SlidoraOutputSize : int
{
    kOutput640x480 = 0,
    kOutput800x600 = 1,
    kOutput1024x768 = 2,
    kOutput1280x1024 = 3,
    kOutput1600x1200 = 4,
    kOutputAnySize = 5,
};

// What a project makes, and how the wizard starts.
enum SlidoraProjectType : int
{
    kProjectStandAlone = 0,
    kProjectScreenSaver = 1,
    kProjectSwf = 2,
};

class CSlidoraOptions
{
public:
    // The program's key by default.
    explicit CSlidoraOptions(std::u16string keyPath = std::u16string());
    ~CSlidoraOptions();
    CSlidoraOptions(const CSlidoraOptions&) = delete;
    CSlidoraOptions& operator=(const CSlidoraOptions&) = delete;

    virtual void Load();
    virtual void Save();

    // The show settings back to their defaults; Warn, SaveProject, the
    // recent files and audio folder, the SWF settings and the key stay.
    void ResetToDefaults();
    // The path first among the recent files: another spelling of it (any
    // letter case) goes, and at most 10 stay.
    static constexpr int kMaxRecentFiles = 10;
    void AddRecentFile(const std::u16string& path);
    const StringTable& GetRecentFiles() const { return recentFiles; }
    std::u16string GetRecentAudioFolder() const { return recentAudioFolder; }
    // At most 260 characters are kept.
    void SetRecentAudioFolder(const std::u16string& path);
    // Empties `out` and appends a copy of every music file.
    void CopyAudioFilesTo(StringTable& out) const;
    void SetAudioFiles(const StringTable& files);
    SlidoraFlashEx* GetFlashEx() { return &flashEx; }

    int GetWarn() const { return warn; }
    void SetWarn(int v) { warn = v; }
    int GetSaveProject() const { return saveProject; }
    void SetSaveProject(int v) { saveProject = v; }
    COLORREF GetBGColor() const { return bgColor; }
    void SetBGColor(COLORREF v) { bgColor = v; }
    int GetDelay() const { return delay; }
    void SetDelay(int v) { delay = v; }
    int GetAutoAdvance() const { return autoAdvance; }
    void SetAutoAdvance(int v) { autoAdvance = v; }
    int GetPlayExif() const { return playExif; }
    void SetPlayExif(int v) { playExif = v; }
    int GetStretchImages() const { return stretchImages; }
    void SetStretchImages(int v) { stretchImages = v; }
    int GetStretchVideo() const { return stretchVideo; }
    void SetStretchVideo(int v) { stretchVideo = v; }
    int GetCacheSize() const { return cacheSize; }
    void SetCacheSize(int v) { cacheSize = v; }
    int GetAutoHide() const { return autoHide; }
    void SetAutoHide(int v) { autoHide = v; }
    int GetDirection() const { return direction; }
    void SetDirection(int v) { direction = v; }
    int GetRepeat() const { return repeat; }
    void SetRepeat(int v) { repeat = v; }
    int GetAudioMode() const { return audioMode; }
    void SetAudioMode(int v) { audioMode = v; }
    int GetOutputSize() const { return outputSize; }
    void SetOutputSize(int v) { outputSize = v; }
    std::u16string GetOutputFolder() const { return outputFolder; }
    void SetOutputFolder(std::u16string v) { outputFolder = std::move(v); }
    std::u16string GetProjectFolder() const { return projectFolder; }
    void SetProjectFolder(std::u16string v) { projectFolder = std::move(v); }
    int GetProjectType() const { return projectType; }
    void SetProjectType(int v) { projectType = v; }
    int GetProjectAction() const { return projectAction; }
    void SetProjectAction(int v) { projectAction = v; }

    // A caption line: the header, the footer, the pictures' own captions.
    struct Line
    {
        int use = 0; // (captions: always shown; not stored)
        int align = 1;
        std::u16string text;
        int useBackground = 1;
        COLORREF background = 0;
        COLORREF fontColour = 0xFFFFFF;
        LOGFONTW font{};
    };
    int GetUseHeader() const { return header.use; }
    void SetUseHeader(int v) { header.use = v; }
    int GetHeaderAlign() const { return header.align; }
    void SetHeaderAlign(int v) { header.align = v; }
    std::u16string GetHeaderText() const { return header.text; }
    void SetHeaderText(std::u16string v) { header.text = std::move(v); }
    int GetUseHeaderBG() const { return header.useBackground; }
    void SetUseHeaderBG(int v) { header.useBackground = v; }
    COLORREF GetHeaderBGColor() const { return header.background; }
    void SetHeaderBGColor(COLORREF v) { header.background = v; }
    COLORREF GetHeaderFontColor() const { return header.fontColour; }
    void SetHeaderFontColor(COLORREF v) { header.fontColour = v; }
    void GetHeaderFont(LOGFONTW& out) const { out = header.font; }
    void SetHeaderFont(const LOGFONTW& v) { header.font = v; }
    int GetUseFooter() const { return footer.use; }
    void SetUseFooter(int v) { footer.use = v; }
    int GetFooterAlign() const { return footer.align; }
    void SetFooterAlign(int v) { footer.align = v; }
    std::u16string GetFooterText() const { return footer.text; }
    void SetFooterText(std::u16string v) { footer.text = std::move(v); }
    int GetUseFooterBG() const { return footer.useBackground; }
    void SetUseFooterBG(int v) { footer.useBackground = v; }
    COLORREF GetFooterBGColor() const { return footer.background; }
    void SetFooterBGColor(COLORREF v) { footer.background = v; }
    COLORREF GetFooterFontColor() const { return footer.fontColour; }
    void SetFooterFontColor(COLORREF v) { footer.fontColour = v; }
    void GetFooterFont(LOGFONTW& out) const { out = footer.font; }
    void SetFooterFont(const LOGFONTW& v) { footer.font = v; }
    int GetCaptionAlign() const { return caption.align; }
    void SetCaptionAlign(int v) { caption.align = v; }
    std::u16string GetCaptionText() const { return caption.text; }
    void SetCaptionText(std::u16string v) { caption.text = std::move(v); }
    int GetUseCaptionBG() const { return caption.useBackground; }
    void SetUseCaptionBG(int v) { caption.useBackground = v; }
    COLORREF GetCaptionBGColor() const { return caption.background; }
    void SetCaptionBGColor(COLORREF v) { caption.background = v; }
    COLORREF GetCaptionFontColor() const { return caption.fontColour; }
    void SetCaptionFontColor(COLORREF v) { caption.fontColour = v; }
    void GetCaptionFont(LOGFONTW& out) const { out = caption.font; }
    void SetCaptionFont(const LOGFONTW& v) { caption.font = v; }

    static constexpr int kAudioFolderChars = 261; // with its terminator

private:
    int warn = 0;
    int saveProject = 1;
    COLORREF bgColor = 0;
    int delay = 3;
    int autoAdvance = 1;
    int playExif = 0;
    int stretchImages = 0;
    int stretchVideo = 0;
    int cacheSize = 5;
    int autoHide = 1;
    int direction = 0;
    int repeat = 1;
    StringTable audioFiles;
    int audioMode = 0;
    int outputSize = kOutputAnySize;
    std::u16string outputFolder;
    std::u16string projectFolder;
    int projectType = kProjectStandAlone;
    int projectAction = 0;
    Line header, footer, caption;
    StringTable recentFiles{64};
    std::u16string recentAudioFolder;
    SlidoraFlashEx flashEx;
    HKEY rootKey = HKEY_CURRENT_USER;
    std::u16string keyPath;
};
