// CSettingNameDlg (template 21503): asks for a name (a preset's, a rename
// template's) in edit 21504. OK stays disabled while the name, trimmed of
// spaces, is empty; on OK a check callback may refuse the trimmed name (and
// shows its own message), keeping the dialog open. The description in
// static 21615 shows only with its flag; without it the label and the edit
// move up by half the description's height, leaving no gap.
//
//     CSettingNameDlg ask({.title = title, .check = refuseTaken, .userData = &names, .parent = this});
//     ask.SetName(u"Trip");
//     if (ask.DoModal() == IDOK) use(ask.GetName());
//
// User-interface thread.
#pragma once

#include "Platform/mfc/Dialog.h"

#include <string>

class CSettingNameDlg;
// Non-zero accepts the name.
using SettingNameCheck = int (*)(const std::u16string& name, CSettingNameDlg* dialog, void* userData);

struct SettingNameOptions
{
    std::u16string title;
    SettingNameCheck check = nullptr;
    void* userData = nullptr;
    CWnd* parent = nullptr;
};

class CSettingNameDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 21503;
    static constexpr int kName = 21504;
    static constexpr int kDescription = 21615;

    explicit CSettingNameDlg(SettingNameOptions options);

    void SetName(const std::u16string& proposed) { name = proposed; }
    const std::u16string& GetName() const { return name; }
    void SetDescription(const std::u16string& text) { description = text; }
    void SetShowDescription(int show) { showDescription = show; }
    int GetShowDescription() const { return showDescription; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CheckName();
    std::u16string ReadName() const;

    std::u16string name;
    std::u16string title;
    SettingNameCheck check;
    void* userData;
    std::u16string description;
    int showDescription = 0;
};

// Trimmed of leading and trailing spaces.
std::u16string TrimSpaces(const std::u16string& text);
