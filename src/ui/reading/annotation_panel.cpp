/*
 * A tool window for adding annotations to words of a text view, with a name box, a text box and
 * three buttons. Z2Click fills the name from the view's selection and brings the panel forward;
 * ColorButton13Click stores the name and text, then colours the selected word in the annotation
 * colour. annotationAt reads that colour back at a position to find the annotated run and look up
 * its text in the store. Both clicks put the clipboard's text back as it was before they ran.
 */
#include "ui/reading/annotation_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/app/gbk_text.h"
#include "view/links/link_table.h"

namespace qk::ui {

namespace {
// The constant holds red in its low byte, green in the next, blue in the third: 0x0000FF gives
// pure red.
QColor annotationColour() {
    const std::uint32_t v = view::kAnnotationColour;
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}
} // namespace

AnnotationPanel::AnnotationPanel(QWidget* parent, QTextEdit* textView)
    : QWidget(parent), textView_(textView) {
    setObjectName(QStringLiteral("Panel8"));
    setWindowFlag(Qt::Tool);
    setWindowTitle(tr8(view::notetext::kAdd));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr8(view::notetext::kNameLabel), this));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("Edit4"));
    layout->addWidget(name_);
    layout->addWidget(new QLabel(tr8(view::notetext::kTextLabel), this));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(text_, 1);
    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(tr8(view::notetext::kAddButton), this);
    add->setObjectName(QStringLiteral("ColorButton13"));
    connect(add, &QPushButton::clicked, this, [this] { ColorButton13Click(); });
    auto* close = new QPushButton(tr8(view::notetext::kClose), this);
    close->setObjectName(QStringLiteral("ColorButton14"));
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    auto* help = new QPushButton(tr8(view::notetext::kHelp), this);
    help->setObjectName(QStringLiteral("ColorButton16"));
    connect(help, &QPushButton::clicked, this, &AnnotationPanel::helpRequested);
    row->addWidget(add);
    row->addWidget(close);
    row->addWidget(help);
    layout->addLayout(row);
    resize(360, 260);
    hide();
}

// The clipboard text is saved here and set back at the end, so it is the same after the panel
// opens.
void AnnotationPanel::Z2Click() {
    const QString clip = QApplication::clipboard()->text();
    const std::string sel =
        textView_ ? toGbk(textView_->textCursor().selectedText()) : std::string();
    name_->setText(fromGbk(view::AnnotationStore::nameFromSelection(sel)));
    text_->clear();
    show();
    raise();
    // With no name from the selection the cursor goes to the name box, otherwise straight to the
    // text box.
    if (name_->text().isEmpty())
        name_->setFocus();
    else
        text_->setFocus();
    QApplication::clipboard()->setText(clip);
}

bool AnnotationPanel::ColorButton13Click() {
    const QString clip = QApplication::clipboard()->text();
    const std::string name = toGbk(name_->text());
    // Line breaks become CR LF before the GBK conversion, so the store gets Windows line ends.
    const std::string text =
        toGbk(text_->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    const bool editable = textView_ && !textView_->isReadOnly();
    // A refused add (the empty-field case) leaves the view unchanged and the clipboard untouched.
    if (!store_.add(name, text, editable)) {
        emit message(tr8(view::notetext::kEmpty));
        name_->setFocus();
        return false;
    }
    if (textView_ && textView_->isVisible()) {
        QTextCursor c = textView_->textCursor();
        // The word is coloured only if the selection, trimmed, still equals the name; marking the
        // document modified lets the change be saved.
        if (c.hasSelection() && toGbk(c.selectedText().trimmed()) == name) {
            QTextCharFormat f;
            f.setForeground(annotationColour());
            c.mergeCharFormat(f);
            textView_->document()->setModified(true);
        }
    }
    QApplication::clipboard()->setText(clip);
    emit annotationAdded();
    return true;
}

// The character right after the position decides quickly; then the block's fragments are searched
// for the coloured one holding the position, and its trimmed text is the store's key.
std::optional<std::string> AnnotationPanel::annotationAt(int position) const {
    if (!textView_) return std::nullopt;
    QTextCursor c(textView_->document());
    c.setPosition(position);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (c.charFormat().foreground().color() != annotationColour()) return std::nullopt;
    // The coloured run around the position is the annotation's name.
    const QTextBlock block = c.block();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (position >= frag.position() && position < frag.position() + frag.length() &&
            frag.charFormat().foreground().color() == annotationColour())
            return store_.lookup(toGbk(frag.text().trimmed()));
    }
    return std::nullopt;
}

} // namespace qk::ui
