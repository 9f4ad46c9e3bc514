#include "Products/Lumio/edit/panels/SliderEffectPage.h"

#include "Products/Lumio/edit/panels/ScreenMessage.h"

IMPLEMENT_DYNAMIC(CSliderTabFilterPage, CTabFilterPage)

CBusyMessage::CBusyMessage(int messageId, HWND owner, const std::u16string& text, int mode) : messageId_(messageId)
{
    CScreenMessageThingee::Show(messageId, owner, text, mode);
}

CBusyMessage::~CBusyMessage()
{
    CScreenMessageThingee::Dismiss(messageId_, 0, 0);
}
