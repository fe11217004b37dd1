#pragma once
// CFontDlg (dialog 3141 "Font && Size"): a reusable font-and-size property
// page whose owner is told when it is applied.
//
// Its members, filled by the owner before the sheet runs and read back
// after: the face and size of the text, bold, italic and underline as
// three-state values (0 off, 1 on, 2 mixed: the check box shows it
// indeterminate), the position (0 normal, 1 superscript, 2 subscript, -1
// none chosen) and the default face and size of the view.
//
// A size must lie in 1..255: saving any other number (or text that is no
// number) shows kFontSizeRangeMessage and keeps the page open; an empty
// size box saves 0, which means "leave the size as it is".

#include <functional>

#include <cstdint>

#include "platform/ui/property_page.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

inline constexpr const char* kFontSizeRangeMessage = "Please enter an integer between 1 and 255.";

class CFontDlg : public CPropertyPage {
public:
    enum : int {
        IDD = 3141,
        IDC_FACE = 2272,
        IDC_SIZE = 2277,
        IDC_BOLD = 2269,
        IDC_ITALIC = 2270,
        IDC_UNDERLINE = 2278,
        IDC_NORMAL = 2273,
        IDC_SUPERSCRIPT = 2274,
        IDC_SUBSCRIPT = 2275,
        IDC_DEFAULT_FACE = 2271,
        IDC_DEFAULT_SIZE = 2276,
    };
    using ApplyCallback = std::function<void(CFontDlg& page, std::uintptr_t data)>;

    CFontDlg(ApplyCallback callback = {}, std::uintptr_t dataWord = 0);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange& dx) override;
    BOOL OnApply() override;

    CString m_strFaceName;
    int m_nSize = 0;
    int m_nBold = 0;
    int m_nItalic = 0;
    int m_nUnderline = 0;
    int m_nPosition = -1;
    CString m_strDefaultFaceName;
    int m_nDefaultSize = 0;

private:
    void ExchangeSize(CDataExchange& dx, int id, int& value);
    void ExchangeCheck(CDataExchange& dx, int id, int& value);

    ApplyCallback m_callback;
    std::uintptr_t m_data;
    QComboBox* m_face;
    QComboBox* m_size;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QCheckBox* m_underline;
    QRadioButton* m_position[3];
    QButtonGroup* m_positionGroup;
    QComboBox* m_defaultFace;
    QComboBox* m_defaultSize;
};
