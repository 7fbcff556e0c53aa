/*
 * Builds the two-row page tool bar. The top row holds seven command buttons and a stretch. The
 * sub-bar below holds six editing-command buttons, named SpeedButton100 to SpeedButton105, plus
 * the no-underline button and the keep-links box. setDesignMode is the one place that shows the
 * sub-bar, swaps and bolds the design button's caption, enables the font and link buttons and
 * fixes the height; the constructor ends by calling it with false.
 */
#include "ui/editing/page_edit_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/editing/editing_texts.h"

namespace qk::ui {

namespace {

// Fixed heights in pixels: one row alone, or both rows while design mode shows.
constexpr int kBarHeight = 32;
constexpr int kDesignBarHeight = 58;

QToolButton* button(QWidget* parent, const char* name, const char* text,
                    const char* hint = nullptr) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    // Without a hint, the caption serves as the tooltip.
    b->setToolTip(QString::fromUtf8(hint ? hint : text));
    b->setAutoRaise(true);
    return b;
}

} // namespace

PageEditBar::PageEditBar(QWidget* parent) : QWidget(parent) {
    namespace t = editing_texts;
    setObjectName(QStringLiteral("Panel6"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(0);
    auto* top = new QWidget(this);
    row_ = new QHBoxLayout(top);
    row_->setContentsMargins(0, 0, 0, 0);
    design_ = button(top, "ColorButton23", t::kEditPage);
    source_ = button(top, "ColorButton1", t::kSource);
    font_ = button(top, "ColorButton2", t::kFont);
    new_ = button(top, "ColorButton6", t::kNew);
    convert_ = button(top, "ColorButton12", t::kConvert);
    outside_ = button(top, "ColorButton24", t::kOutsideEditor);
    text_ = button(top, "ColorButton22", t::kTxt, t::kTxtHint);
    // These two open their menu as soon as they are pressed instead of first acting as a button.
    new_->setPopupMode(QToolButton::InstantPopup);
    convert_->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {design_, source_, font_, new_, convert_, outside_, text_})
        row_->addWidget(b);
    row_->addStretch(1);
    column->addWidget(top);

    subBar_ = new QWidget(this);
    subBar_->setObjectName(QStringLiteral("Panel39"));
    auto* sub = new QHBoxLayout(subBar_);
    sub->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        // For i from 0 to 5 the names run from SpeedButton100 to SpeedButton105.
        const QByteArray name = "SpeedButton" + QByteArray::number(100 + i);
        commands_[static_cast<std::size_t>(i)] =
            button(subBar_, name.constData(), t::kCommandCaptions[i]);
        sub->addWidget(commands_[static_cast<std::size_t>(i)]);
    }
    noUnderline_ = button(subBar_, "ColorButton26", t::kNoUnderline);
    sub->addWidget(noUnderline_);
    keepLinks_ = new QCheckBox(QString::fromUtf8(t::kKeepLinks), subBar_);
    keepLinks_->setObjectName(QStringLiteral("CheckBox9"));
    keepLinks_->setToolTip(QString::fromUtf8(t::kKeepLinksHint));
    sub->addWidget(keepLinks_);
    sub->addStretch(1);
    column->addWidget(subBar_);
    setDesignMode(false);
}

// Reparents the button into the top row, places it right after the font button, and starts it
// enabled only if design mode is on. Only one link button is remembered; a later call replaces it
// in setDesignMode's enabling.
void PageEditBar::addButton(QToolButton* b) {
    b->setParent(font_->parentWidget());
    row_->insertWidget(row_->indexOf(font_) + 1, b);
    linkButton_ = b;
    b->setEnabled(designOn_);
}

void PageEditBar::setDesignMode(bool on) {
    namespace t = editing_texts;
    designOn_ = on;
    design_->setText(QString::fromUtf8(on ? t::kBrowsePage : t::kEditPage));
    QFont f = design_->font();
    // The caption is bold while browsing and plain during design mode.
    f.setBold(!on);
    design_->setFont(f);
    subBar_->setVisible(on);
    font_->setEnabled(on);
    if (linkButton_) linkButton_->setEnabled(on);
    setFixedHeight(on ? kDesignBarHeight : kBarHeight);
}

} // namespace qk::ui
