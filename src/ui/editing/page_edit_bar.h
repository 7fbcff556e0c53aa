#pragma once

#include <QWidget>
#include <array>

class QCheckBox;
class QHBoxLayout;
class QToolButton;

namespace qk::ui {

// The page tool bar `Panel6` above the page view: 32 pixels high, 58 while the page is in
// design mode, when its lower half, the sub-bar `Panel39` with the editing commands, shows.
// Only widgets; PageEditArea gives them their work.
class PageEditBar : public QWidget {
    Q_OBJECT
public:
    explicit PageEditBar(QWidget* parent = nullptr);

    QToolButton* designButton() const { return design_; }           // ColorButton23
    QToolButton* sourceButton() const { return source_; }           // ColorButton1
    QToolButton* fontButton() const { return font_; }               // ColorButton2
    QToolButton* newButton() const { return new_; }                 // ColorButton6
    QToolButton* convertButton() const { return convert_; }         // ColorButton12
    QToolButton* outsideButton() const { return outside_; }         // ColorButton24
    QToolButton* textButton() const { return text_; }               // ColorButton22
    QToolButton* noUnderlineButton() const { return noUnderline_; } // ColorButton26
    QToolButton* commandButton(int i) const { return commands_[static_cast<std::size_t>(i)]; }
    QCheckBox* keepLinksBox() const { return keepLinks_; } // CheckBox9
    QWidget* subBar() const { return subBar_; }            // Panel39
    // Adds a button made elsewhere (the page link editor's "目录链接") after the font button.
    void addButton(QToolButton* button);

    // The bar as design mode on or off has it.
    void setDesignMode(bool on);
    bool designModeShown() const { return designOn_; }

private:
    QToolButton* design_ = nullptr;
    QToolButton* source_ = nullptr;
    QToolButton* font_ = nullptr;
    QToolButton* new_ = nullptr;
    QToolButton* convert_ = nullptr;
    QToolButton* outside_ = nullptr;
    QToolButton* text_ = nullptr;
    QToolButton* noUnderline_ = nullptr;
    std::array<QToolButton*, 6> commands_{};
    QCheckBox* keepLinks_ = nullptr;
    QWidget* subBar_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QToolButton* linkButton_ = nullptr;
    bool designOn_ = false;
};

} // namespace qk::ui
