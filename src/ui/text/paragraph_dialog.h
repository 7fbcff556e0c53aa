#pragma once

#include <QDialog>

#include "view/paragraph_dialog.h"

class QComboBox;
class QLineEdit;

namespace qk::ui {

// What the dialog hands back: the five fields and the line spacing value.
struct ParagraphChoice {
    view::ParagraphFields fields;
    double lineSpacing = 0; // 0 "最小值", 1 "单倍行距", 2 "2倍行距", or custom
};

// The paragraph dialog `TForm3` ("间距设置"). Fields take digits only (two at most); the
// custom line spacing takes three characters with a decimal point. It closes when it loses
// the focus.
class ParagraphDialog : public QDialog {
    Q_OBJECT
public:
    explicit ParagraphDialog(QWidget* parent = nullptr);

    void setChoice(const ParagraphChoice& c);
    // Empty fields count as 0; false (and a message) when the custom value is no number.
    bool choice(ParagraphChoice& out) const;

    QLineEdit* field(int i) const { return fields_[i]; } // F, L, R, B, A
    QComboBox* spacingBox() const { return spacing_; }
    QLineEdit* spacingValue() const { return value_; }

signals:
    void applyRequested(const qk::ui::ParagraphChoice& c);      // "确定"
    void setDefaultRequested(const qk::ui::ParagraphChoice& c); // "设成默认值"

protected:
    void changeEvent(QEvent* event) override;

private:
    void submit(bool asDefault);
    QLineEdit* fields_[5] = {};
    QComboBox* spacing_ = nullptr;
    QLineEdit* value_ = nullptr;
};

} // namespace qk::ui
