/*
 * Builds a dialog of five two-digit paragraph fields and a line-spacing choice, and converts it to
 * and from a ParagraphChoice. setChoice fills the widgets and choice reads them back. Both buttons
 * go through submit, which validates once and then emits applyRequested and closes, or emits
 * setDefaultRequested and stays open. Losing activation closes the dialog unless a modal box, such
 * as submit's own warning, is showing.
 */
#include "ui/text/paragraph_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "ui/app/gbk_text.h"
#include "ui/text/text_tool_texts.h"

namespace qk::ui {
namespace {

// Index of the line spacing choice for a value: the three fixed ones, else custom.
int spacingIndex(double v) {
    // Exact comparisons: only 0, 1 and 2 pick the fixed entries, so 1.5 or 2.0001 lands on custom
    // (index 3) and keeps its number in the value edit.
    if (v == 0) return 0;
    if (v == 1) return 1;
    if (v == 2) return 2;
    return 3;
}

} // namespace

ParagraphDialog::ParagraphDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Form3");
    setWindowTitle(tr8(texttools::kParagraphCaption));
    auto* grid = new QGridLayout(this);
    const char* labels[5] = {texttools::kFirstLine, texttools::kLeft, texttools::kRight,
                             texttools::kBefore, texttools::kAfter};
    const char* names[5] = {"EditFirstLine", "EditLeft", "EditRight", "EditBefore", "EditAfter"};
    // Digits only: the keys the original let through were digits, backspace and arrows.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("\\d{0,2}"), this);
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(tr8(labels[i]), this), i, 0);
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(names[i]);
        fields_[i]->setMaxLength(2);
        fields_[i]->setValidator(digits);
        grid->addWidget(fields_[i], i, 1);
    }
    grid->addWidget(new QLabel(tr8(texttools::kIndentNote), this), 5, 0, 1, 2);

    grid->addWidget(new QLabel(tr8(texttools::kLineSpacing), this), 6, 0);
    spacing_ = new QComboBox(this);
    spacing_->setObjectName("ComboBoxSpacing");
    spacing_->addItems({tr8(texttools::kSpacingMinimum), tr8(texttools::kSpacingSingle),
                        tr8(texttools::kSpacingDouble), tr8(texttools::kSpacingCustom)});
    grid->addWidget(spacing_, 6, 1);
    grid->addWidget(new QLabel(tr8(texttools::kSpacingValue), this), 7, 0);
    value_ = new QLineEdit(this);
    value_->setObjectName("EditSpacingValue");
    value_->setMaxLength(3);
    value_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]{0,3}"), this));
    grid->addWidget(value_, 7, 1);
    // A fixed entry writes its own index as the shown value (0, 1 or 2) and locks the edit. Custom
    // leaves the last text in place for editing.
    connect(spacing_, &QComboBox::currentIndexChanged, this, [this](int i) {
        value_->setEnabled(i == 3);
        if (i < 3) value_->setText(QString::number(i));
    });

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr8(texttools::kOk), this);
    ok->setObjectName("ButtonOk");
    ok->setDefault(true);
    auto* asDefault = new QPushButton(tr8(texttools::kSetDefault), this);
    asDefault->setObjectName("ButtonSetDefault");
    buttons->addWidget(ok);
    buttons->addWidget(asDefault);
    grid->addLayout(buttons, 8, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { submit(false); });
    connect(asDefault, &QPushButton::clicked, this, [this] { submit(true); });
    // A default choice has line spacing 0, so the dialog opens on the first spacing entry with the
    // value edit disabled.
    setChoice({});
}

void ParagraphDialog::setChoice(const ParagraphChoice& c) {
    const int v[5] = {c.fields.firstLine, c.fields.left, c.fields.right, c.fields.before,
                      c.fields.after};
    for (int i = 0; i < 5; ++i)
        fields_[i]->setText(QString::number(v[i]));
    const int idx = spacingIndex(c.lineSpacing);
    spacing_->setCurrentIndex(idx);
    // setCurrentIndex emits nothing when the index is unchanged, so the enabled state and text are
    // set here as well. A custom 1.5 shows "1.5"; a fixed 2 shows "2".
    value_->setEnabled(idx == 3);
    value_->setText(QString::number(c.lineSpacing));
}

bool ParagraphDialog::choice(ParagraphChoice& out) const {
    auto num = [&](int i) { return view::paragraphFieldValue(fields_[i]->text().toStdString()); };
    out.fields = {num(0), num(1), num(2), num(3), num(4)};
    const int idx = spacing_->currentIndex();
    // For the fixed entries the value edit is ignored and the index itself is the spacing, e.g.
    // index 2 gives 2.0 whatever the edit holds.
    if (idx < 3) {
        out.lineSpacing = idx;
        return true;
    }
    const QString text = value_->text().trimmed();
    // Empty custom text is accepted as 0, the same spacing as the first entry.
    if (text.isEmpty()) {
        out.lineSpacing = 0;
        return true;
    }
    bool ok = false;
    out.lineSpacing = text.toDouble(&ok);
    return ok;
}

void ParagraphDialog::submit(bool asDefault) {
    ParagraphChoice c;
    // On a bad custom value nothing is emitted and the dialog stays open for correction.
    if (!choice(c)) {
        QMessageBox::warning(
            this, windowTitle(),
            QStringLiteral("'%1' is not a valid floating point value").arg(value_->text()));
        return;
    }
    if (asDefault) {
        emit setDefaultRequested(c);
        return;
    }
    emit applyRequested(c);
    close();
}

// The activeModalWidget check keeps submit's warning box from closing the dialog behind it when
// the box takes activation.
void ParagraphDialog::changeEvent(QEvent* event) {
    // The dialog is a quick tool window: clicking elsewhere dismisses it.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
        !QApplication::activeModalWidget())
        close();
    QDialog::changeEvent(event);
}

} // namespace qk::ui
