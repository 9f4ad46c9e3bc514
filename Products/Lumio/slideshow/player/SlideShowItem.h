// One slide of a show: a page of a picture or a video, with its timing,
// transitions, captions, background, audio annotation and audio group.
//
// A caller makes the slide class of its presenter (CD3DSlideShowItem for
// the Direct3D one), fills it and hands it over with AddItem; the presenter
// owns it from then on. Every operation has a default body here.
#pragma once

#include "Products/Lumio/slideshow/player/TextProperties.h"

#include <string>
#include <vector>

class CSlideShowItem
{
public:
    CSlideShowItem() = default;
    virtual ~CSlideShowItem() = default;
    CSlideShowItem(const CSlideShowItem&) = delete;
    CSlideShowItem& operator=(const CSlideShowItem&) = delete;

    virtual void SetHeader(std::u16string /*text*/, int /*useBackground*/, COLORREF /*background*/, int /*alignment*/) {}
    virtual void SetHeaderFont(const LOGFONTW& /*font*/, COLORREF /*textColour*/) {}
    virtual void SetFooter(std::u16string /*text*/, int /*useBackground*/, COLORREF /*background*/, int /*alignment*/) {}
    virtual void SetFooterFont(const LOGFONTW& /*font*/, COLORREF /*textColour*/) {}
    virtual void SetCaption(std::u16string /*text*/, int /*useBackground*/, COLORREF /*background*/, int /*alignment*/) {}
    virtual void SetCaptionFont(const LOGFONTW& /*font*/, COLORREF /*textColour*/) {}
    virtual int SetBackgroundColor(COLORREF /*colour*/) { return 0; }
    virtual int SetTransition(int /*index*/) { return 1; }
    // The slide uses these transitions in turn; a start outside the array: none chosen yet.
    virtual int SetTransitions(const std::vector<unsigned>& /*indices*/, int /*start*/) { return 1; }
    virtual void SetTransitionTime(unsigned /*ms*/) {}
    virtual void SetDelay(unsigned /*ms*/) {}
    virtual void SetRealPath(std::u16string /*path*/) {}
    virtual void SetDevelopSettings(std::u16string /*text*/) {}
    virtual void SetDecodeHint(int /*hint*/) {}
    virtual unsigned GetTransitionTime() { return 0; }
    virtual unsigned GetDelay() { return 0; }
    virtual void SetPage(int /*page*/) {}
    virtual void SetIsPicture(int /*picture*/) {}
    virtual void SetGamma(double /*gamma*/) {}
    virtual std::u16string GetPath() { return {}; }
    virtual int IsPicture() { return 1; }
    virtual int HasHeaderText() { return 1; }
    virtual int HasCaptionText() { return 1; }
    virtual COLORREF GetBackgroundColor() { return 0; }
    // The transition of the next change (-1: none).
    virtual int NextTransition() { return 0; }
    // The transition in use without moving on; -1 when the slide has none.
    virtual int CurrentTransition() { return 0; }
    virtual std::u16string GetAudioFile() { return {}; }
    virtual void RemoveFile() {}
    virtual void SetGroupAudio(std::u16string /*path*/, int /*temporary*/) {}
    virtual std::u16string GetGroupAudio() { return {}; }
    virtual int HasGroupAudio() { return 1; }
    virtual int OpenGroupAudio() { return 1; }
    virtual int PlayGroupAudio() { return 1; }
    virtual int StopGroupAudio() { return 1; }
    virtual int PauseGroupAudio() { return 1; }
    virtual void SetGroupAudioVolume(unsigned /*volume*/) {}
    virtual void SetIndex(int /*index*/) {}
    virtual int GetIndex() { return 0; }
    virtual void SetPrevious(int /*index*/) {}
    virtual int GetPrevious() { return 0; }
    virtual void SetNext(int /*index*/) {}
    virtual int GetNext() { return 0; }
    virtual void SetGroupHead(int /*index*/) {}
    virtual int GetGroupHead() { return 0; }
    virtual int IsGroupHead() { return 0; }
    virtual int IsGroupTail() { return 0; }
    virtual int IsInGroup() { return 0; }
};
