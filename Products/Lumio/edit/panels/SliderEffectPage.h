// The small pieces of the slider effect page (the edit panel that hosts
// most effects): the busy message it shows on the picture while a slow
// effect renders, its slider groups' names, the record of its button
// groups and the page's class information.
//
//     {
//         CBusyMessage busy(kEffectBusyMessage, view, text, 1); // the note is shown
//         ... render ...
//     }                                                        // and fades out
#pragma once

#include "Products/Lumio/edit/panels/ControlWrappers.h"
#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Platform/windows/Window.h"

#include <string>
#include <vector>

// The message identifier, text and mode of the busy note of a rendering effect.
inline constexpr int kEffectBusyMessage = 27493;
inline constexpr UINT kEffectBusyText = 26169;
inline constexpr int kEffectBusyMode = 1;

// Shows its message on construction; its release fades that message out
// unless another has taken its place.
class CBusyMessage
{
public:
    CBusyMessage(int messageId, HWND owner, const std::u16string& text, int mode);
    ~CBusyMessage();
    CBusyMessage(const CBusyMessage&) = delete;
    CBusyMessage& operator=(const CBusyMessage&) = delete;

    int GetMessageId() const { return messageId_; }

private:
    int messageId_;
};

// A group of the page's sliders: a display name and the sliders' indices.
class CSliderGroup
{
public:
    void SetName(std::u16string text) { name_ = std::move(text); }
    std::u16string GetName() const { return name_; }
    std::vector<int> sliders;

private:
    std::u16string name_;
};

// One of the page's three button groups.
struct CSliderButtonGroup
{
    CSliderButtonGroup() = default;

    int value1 = 0, value2 = 0, value3 = 0, value4 = 0;
    int value5; // set by the page
    int value6 = 0;
    std::u16string text1, text2, text3, text4;
    CButtonGroupWrapper wrapper;
};

class CSliderTabFilterPage : public CTabFilterPage
{
    DECLARE_DYNAMIC(CSliderTabFilterPage)

public:
    CSliderButtonGroup buttonGroups[3];
};
