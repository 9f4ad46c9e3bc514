// The slide of the Direct3D presenter: its settings, its picture decoded
// fitted to the screen with the show's effect, its audio annotation and
// the audio clip of its group.
//
// Threads: the picture is made on the window thread and on the
// presenter's timer threads; the slide's lock keeps one decode at a time.
// Everything else runs on the window thread.
#pragma once

#include "Products/Lumio/slideshow/player/SlideShowItem.h"

#include "Common/imaging/DIB.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class Image;

namespace media
{
class FilterGraph;
}

// Where a preview's slide takes its picture from instead of a file: it
// lends an Image and takes it back.
class CSlidePictureSource
{
public:
    virtual ~CSlidePictureSource() = default;
    virtual Image* CreateImage() = 0;
    virtual void ReleaseImage(Image* image) = 0;
};

class CD3DSlideShowItem : public CSlideShowItem
{
public:
    // A slide over a file; the second argument has no effect (callers pass 1).
    CD3DSlideShowItem(std::u16string path, int unused);
    // A slide over a picture source (not owned), with no path.
    CD3DSlideShowItem(CSlidePictureSource* source, int unused);
    ~CD3DSlideShowItem() override;

    void SetHeader(std::u16string text, int useBackground, COLORREF background, int alignment) override;
    void SetHeaderFont(const LOGFONTW& font, COLORREF textColour) override;
    void SetFooter(std::u16string text, int useBackground, COLORREF background, int alignment) override;
    void SetFooterFont(const LOGFONTW& font, COLORREF textColour) override;
    void SetCaption(std::u16string text, int useBackground, COLORREF background, int alignment) override;
    void SetCaptionFont(const LOGFONTW& font, COLORREF textColour) override;
    int SetBackgroundColor(COLORREF colour) override;
    int SetTransition(int index) override;
    int SetTransitions(const std::vector<unsigned>& indices, int start) override;
    void SetTransitionTime(unsigned ms) override { m_transitionTime = ms; }
    void SetDelay(unsigned ms) override { m_delay = ms; }
    void SetRealPath(std::u16string path) override { m_realPath = std::move(path); }
    void SetDevelopSettings(std::u16string text) override { m_developSettings = std::move(text); }
    void SetDecodeHint(int hint) override { m_decodeHint = hint; }
    unsigned GetTransitionTime() override { return m_transitionTime; }
    unsigned GetDelay() override { return m_delay; }
    void SetPage(int page) override { m_page = page; }
    void SetIsPicture(int picture) override { m_isPicture = picture; }
    void SetGamma(double gamma) override { m_gamma = gamma; }
    std::u16string GetPath() override { return m_path; }
    int IsPicture() override { return m_isPicture; }
    int HasHeaderText() override { return !m_headerText.empty(); }
    int HasCaptionText() override { return !m_captionText.empty(); }
    COLORREF GetBackgroundColor() override { return m_backgroundColor; }
    int NextTransition() override;
    int CurrentTransition() override;
    std::u16string GetAudioFile() override;
    void RemoveFile() override;
    void SetGroupAudio(std::u16string path, int temporary) override;
    std::u16string GetGroupAudio() override { return m_groupAudioPath; }
    int HasGroupAudio() override { return !m_groupAudioPath.empty(); }
    int OpenGroupAudio() override;
    int PlayGroupAudio() override;
    int StopGroupAudio() override;
    int PauseGroupAudio() override;
    void SetGroupAudioVolume(unsigned volume) override;
    void SetIndex(int index) override { m_index = index; }
    int GetIndex() override { return m_index; }
    void SetPrevious(int index) override { m_previous = index; }
    int GetPrevious() override { return m_previous; }
    void SetNext(int index) override { m_next = index; }
    int GetNext() override { return m_next; }
    void SetGroupHead(int index) override { m_groupHead = index; }
    int GetGroupHead() override { return m_groupHead; }
    int IsGroupHead() override { return m_groupHead == m_index; }
    int IsGroupTail() override { return m_next == m_index; }
    int IsInGroup() override { return m_groupHead != -1; }

    // The caption styles and texts (not virtual).
    CTextProperties GetHeaderProperties() const { return m_header.Properties(); }
    CTextProperties GetFooterProperties() const { return m_footer.Properties(); }
    CTextProperties GetCaptionProperties() const { return m_caption.Properties(); }
    std::u16string GetHeaderText() const { return m_headerText; }
    std::u16string GetFooterText() const { return m_footerText; }
    std::u16string GetCaptionText() const { return m_captionText; }
    // The picture fitted to the rectangle with the effect (24-bit), empty
    // for a video or a picture that does not decode.
    CDIBPtr GetPicture(const RECT& target, int effect);
    // The decode mode the last GetPicture asked for (tests).
    int LastDecodeMode() const { return m_lastDecodeMode; }
    // The transition position (-1: none chosen yet).
    int TransitionPosition() const { return m_transitionPosition; }
    const media::FilterGraph* GroupAudioGraph() const { return m_groupAudio.get(); }

protected:
    // The seed of a random transition pick (moving on, or only asking):
    // the performance counter here.
    virtual unsigned TransitionSeed(bool next) const;

private:
    struct Style
    {
        int drawBackground = 0;
        COLORREF fontColor = 0;
        COLORREF backgroundColor = 0;
        int alignment = 0;
        LOGFONTW font{};
        CTextProperties Properties() const;
    };

    void Initialise();
    Image* TakeImage();
    void GiveBack(Image* image);
    // A random position of the transitions (seeded from the performance counter).
    int RandomPosition(bool next) const;

    std::u16string m_path;
    std::u16string m_realPath;
    std::u16string m_developSettings;
    int m_decodeHint = 0;
    std::u16string m_annotationPath;
    int m_temporaryFiles = 1;
    std::u16string m_headerText, m_footerText, m_captionText;
    unsigned m_delay = 0;
    unsigned m_transitionTime = 0;
    int m_isPicture = 1;
    COLORREF m_backgroundColor = 0;
    int m_page = 0;
    int m_transitionPosition = -1;
    Style m_header, m_footer, m_caption;
    double m_gamma = 1.0;
    std::vector<unsigned> m_transitions;
    std::u16string m_groupAudioPath;
    std::unique_ptr<media::FilterGraph> m_groupAudio;
    int m_index = -1, m_previous = -1, m_next = -1, m_groupHead = -1;
    std::recursive_mutex m_lock;
    Image* m_image = nullptr;
    CSlidePictureSource* m_source = nullptr;
    int m_lastDecodeMode = -1;
};
