/*
 * Wraps a QTextEdit that moves entry text files, rich or plain, into the RTF model and back.
 * loadFile reads the bytes, builds an rtf::Document and converts it into the editor's document,
 * while plainText and richText convert the editor's document back. loading_ is raised around every
 * change the code makes, so only user changes emit edited. Callers set the reading format and
 * title-line settings, which are applied on request.
 */
#include "ui/content/text_view.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/text_encoding.h"
#include "ui/app/gbk_text.h"
#include "ui/text/rich_text_document.h"
#include "view/picture_sizing.h"
#include "view/rtf/plain_text.h"
#include "view/rtf/rtf_reader.h"
#include "view/rtf/rtf_writer.h"

namespace qk::ui {

namespace {

// Entry texts are limited to 3 MiB when saved; a larger file is not a text this view shows.
constexpr std::uintmax_t kMaxTextFile = 64u * 1024 * 1024;

// Refuses a file whose size cannot be read or is above the limit, before reading anything.
bool readAll(const std::filesystem::path& file, std::string& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxTextFile) return false;
    return fileutil::readFile(file, out);
}

} // namespace

RichTextView::RichTextView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Panel19"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QTextEdit(this);
    edit_->setObjectName(QStringLiteral("RichEdit1"));
    edit_->setAcceptRichText(true);
    layout->addWidget(edit_);
    connect(edit_->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!loading_) emit edited();
    });
}

bool RichTextView::loadFile(const std::filesystem::path& file, bool plain) {
    std::string data;
    const bool ok = readAll(file, data);
    rtf::Document doc;
    if (ok) {
        if (!plain && rtf::looksLikeRtf(data)) {
            // Text that looks like RTF but does not parse is shown as plain text, as it stands.
            if (!rtf::readRtf(data, doc)) doc = rtf::documentFromPlainText(data);
        } else {
            // Plain files, and any file when `plain` is set, pass through textenc::plainTextAsGbk
            // first.
            doc = rtf::documentFromPlainText(textenc::plainTextAsGbk(data));
        }
    }
    // On a failed read the editor is still replaced with an empty document, and false is returned.
    loading_ = true;
    edit_->setUpdatesEnabled(false);
    toTextDocument(doc, *edit_->document());
    // A freshly loaded text counts as unmodified.
    edit_->document()->setModified(false);
    edit_->moveCursor(QTextCursor::Start);
    edit_->setUpdatesEnabled(true);
    loading_ = false;
    return ok;
}

void RichTextView::clear() {
    loading_ = true;
    edit_->clear();
    edit_->document()->setModified(false);
    loading_ = false;
}

void RichTextView::setText(const std::string& gbkText) {
    loading_ = true;
    edit_->setPlainText(fromGbk(gbkText));
    edit_->document()->setModified(false);
    loading_ = false;
}

std::string RichTextView::plainText() const {
    return rtf::documentToPlainText(fromTextDocument(*edit_->document()));
}

std::string RichTextView::richText() const {
    return rtf::writeRtf(fromTextDocument(*edit_->document()));
}

void RichTextView::setReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
}

bool RichTextView::isReadOnly() const {
    return edit_->isReadOnly();
}

void RichTextView::setWordWrap(bool on) {
    edit_->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void RichTextView::applyReadingFormat() {
    // Nothing set: the text keeps its own format.
    if (reading_.fontName.isEmpty() && reading_.pointSize <= 0 && !reading_.paragraphSet) return;
    // A reading format is not an edit of the entry.
    const bool wasLoading = loading_;
    loading_ = true;
    applyTextFormat(edit_, reading_);
    loading_ = wasLoading;
}

void RichTextView::formatTitleLine(int threshold) {
    // A title needs both a font name and a positive size.
    if (title_.fontName.isEmpty() || title_.pointSize <= 0) return;
    const std::string text = plainText();
    auto line = view::titleLine(text, title_.maxLength, threshold);
    if (!line) return;
    // Positions count characters with each CR LF as one, like the editor's own positions.
    QTextCursor c(edit_->document());
    // The anchor is set first, then the end with KeepAnchor, which selects the whole title line
    // for the merge.
    c.setPosition(static_cast<int>(line->start));
    c.setPosition(static_cast<int>(line->start + line->length), QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontFamilies({title_.fontName});
    f.setFontPointSize(title_.pointSize);
    f.setForeground(title_.color);
    f.setFontWeight(title_.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(title_.italic);
    loading_ = true;
    c.mergeCharFormat(f);
    // Centring applies to the block that holds the selection.
    if (title_.centre) {
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        c.mergeBlockFormat(b);
    }
    c.clearSelection();
    edit_->document()->setModified(false);
    loading_ = false;
}

// The content area's stack decides what is visible; these only say what the dispatcher wants.
void RichTextView::show() {
    emit shown();
}

void RichTextView::hide() {
    emit hidden();
}

} // namespace qk::ui
