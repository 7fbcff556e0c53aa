/*
 * Binds formatting commands to one QTextEdit. The constructor creates one named QAction per
 * command and connects it to a slot that changes the character or block format through the
 * editor's cursor. blockFormatOf and currentParagraph convert paragraph values between points and
 * the document's pixels in opposite directions. The paragraph dialog is made on first use and
 * reports back through applyParagraph and setParagraphDefaults. defaults_ is set from outside and
 * feeds tidyText, applyDefaultFormat and writeTextPage, while browseOnly_ and kind_ decide what
 * the font and zoom commands may do.
 */
#include "ui/text/text_format_tools.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>

#include "shell/gbk.h"
#include "ui/app/gbk_text.h"
#include "ui/app/message_box.h"
#include "ui/text/format_painter.h"
#include "ui/text/text_tool_texts.h"
#include "view/page/entry_pages.h"
#include "view/text_tidy.h"

namespace qk::ui {
namespace {

// The hourglass for the length of a long command.
class WaitCursor {
public:
    // The override cursor is pushed on construction and popped on destruction, so it is restored
    // on every return path of the scope. Copying is deleted so that one push is never popped
    // twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The line spacing value as the paragraph's line height: 0 keeps single lines, any other
// value is that many lines.
void setLineSpacing(QTextBlockFormat& f, double value) {
    // A value of 1.5 becomes a proportional height of 150; 0 or a negative value falls back to
    // single spacing.
    if (value > 0)
        f.setLineHeight(value * 100.0, QTextBlockFormat::ProportionalHeight);
    else
        f.setLineHeight(0, QTextBlockFormat::SingleHeight);
}

QTextBlockFormat blockFormatOf(const view::ParagraphValues& v, double lineSpacing) {
    QTextBlockFormat f;
    // The first line starts at the start indent, the others `offset` further.
    f.setLeftMargin(pointsToPixels(v.startIndent + v.offset));
    // With startIndent 20 and offset 10, the left margin is pointsToPixels(30) = 40 px and the
    // text indent is -13.33 px. The first line then starts at 26.67 px (20 points) and later lines
    // at 40 px (30 points).
    f.setTextIndent(pointsToPixels(-v.offset));
    f.setRightMargin(pointsToPixels(v.rightIndent));
    f.setTopMargin(pointsToPixels(v.spaceBefore));
    f.setBottomMargin(pointsToPixels(v.spaceAfter));
    setLineSpacing(f, lineSpacing);
    return f;
}

// Runs `fn` on every block that the cursor's selection touches.
template <typename Fn> void forEachSelectedBlock(const QTextCursor& c, Fn fn) {
    QTextDocument* doc = c.document();
    // Without a selection, start and end are both the caret's position, so only the caret's block
    // is visited. The loop breaks after the last block, and isValid ends it at the document's end.
    QTextBlock block = doc->findBlock(c.selectionStart());
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    for (; block.isValid(); block = block.next()) {
        fn(block);
        if (block == last) break;
    }
}

} // namespace

double pointsToPixels(double points) {
    // Multiplies by 4/3: 15 points are 20 pixels.
    return points * 20.0 / 15.0;
}
int pixelsToPoints(double pixels) {
    // Rounds to the nearest whole point, so 40 px give 30 and 13.33 px give 10; fractions of a
    // point are lost on the way back.
    return static_cast<int>(std::lround(pixels * 15.0 / 20.0));
}

TextFormatTools::TextFormatTools(QTextEdit* edit, QObject* parent) : QObject(parent), edit_(edit) {
    auto* bold = addAction("SpeedButton9", texttools::kBold);
    bold->setShortcut(QKeySequence::Bold);
    connect(bold, &QAction::triggered, this, &TextFormatTools::toggleBold);
    auto* italic = addAction("SpeedButton10", texttools::kItalic);
    italic->setShortcut(QKeySequence::Italic);
    connect(italic, &QAction::triggered, this, &TextFormatTools::toggleItalic);
    auto* underline = addAction("SpeedButton11", texttools::kUnderline);
    underline->setShortcut(QKeySequence::Underline);
    connect(underline, &QAction::triggered, this, &TextFormatTools::toggleUnderline);
    connect(addAction("SpeedButton12", texttools::kAlignLeft), &QAction::triggered, this,
            [this] { setAlignment(Qt::AlignLeft); });
    connect(addAction("SpeedButton13", texttools::kAlignCenter), &QAction::triggered, this,
            [this] { setAlignment(Qt::AlignHCenter); });
    connect(addAction("SpeedButton14", texttools::kAlignRight), &QAction::triggered, this,
            [this] { setAlignment(Qt::AlignRight); });
    connect(addAction("SpeedButton48", texttools::kFont), &QAction::triggered, this,
            &TextFormatTools::chooseFont);
    connect(addAction("SpeedButton50", texttools::kParagraph), &QAction::triggered, this,
            &TextFormatTools::showParagraphDialog);
    painter_ = std::make_unique<FormatPainter>(
        edit_, addAction("SpeedButton94", texttools::kFormatPainter));
    connect(addAction("SBfontb", texttools::kZoomIn), &QAction::triggered, this,
            [this] { zoom(1); });
    connect(addAction("SBfontm", texttools::kZoomOut), &QAction::triggered, this,
            [this] { zoom(-1); });
    connect(addAction("N131", texttools::kCurrentToPage), &QAction::triggered, this,
            &TextFormatTools::convertCurrentToPage);
    connect(addAction("N132", texttools::kAllToPage), &QAction::triggered, this, [this] {
        // Nothing is emitted unless the answer is Yes, and the converting itself is left to
        // whoever listens to convertAllToPages.
        if (askQuestion(edit_, QString(), tr8(texttools::kAllToPageQuestion),
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            emit convertAllToPages();
    });
    connect(addAction("datazl", texttools::kTidy), &QAction::triggered, this,
            &TextFormatTools::tidyText);
}

TextFormatTools::~TextFormatTools() = default;

QAction* TextFormatTools::addAction(const char* name, const char* caption) {
    auto* a = new QAction(tr8(caption), this);
    a->setObjectName(name);
    actions_.insert(a->objectName(), a);
    return a;
}

bool TextFormatTools::editable() const {
    return !edit_->isReadOnly() && !edit_->isHidden();
}

void TextFormatTools::toggleBold() {
    if (!editable()) return;
    QTextCharFormat f;
    // The toggle follows the format at the caret: any weight of Bold or heavier turns to Normal,
    // anything lighter turns to Bold.
    f.setFontWeight(edit_->textCursor().charFormat().fontWeight() >= QFont::Bold ? QFont::Normal
                                                                                 : QFont::Bold);
    edit_->textCursor().mergeCharFormat(f);
}

void TextFormatTools::toggleItalic() {
    if (!editable()) return;
    QTextCharFormat f;
    f.setFontItalic(!edit_->textCursor().charFormat().fontItalic());
    edit_->textCursor().mergeCharFormat(f);
}

void TextFormatTools::toggleUnderline() {
    if (!editable()) return;
    QTextCharFormat f;
    f.setFontUnderline(!edit_->textCursor().charFormat().fontUnderline());
    edit_->textCursor().mergeCharFormat(f);
}

void TextFormatTools::setAlignment(Qt::Alignment a) {
    if (!editable()) return;
    QTextBlockFormat f;
    f.setAlignment(a);
    edit_->textCursor().mergeBlockFormat(f);
}

void TextFormatTools::applyFont(const QFont& font, const std::optional<QColor>& color) {
    QTextCharFormat f;
    f.setFontFamilies(font.families().isEmpty() ? QStringList{font.family()} : font.families());
    // QFont reports -1 for a font sized in pixels, so the size is set only when it is given in
    // points.
    if (font.pointSizeF() > 0) f.setFontPointSize(font.pointSizeF());
    f.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(font.italic());
    f.setFontUnderline(font.underline());
    f.setFontStrikeOut(font.strikeOut());
    if (color) f.setForeground(*color);
    edit_->textCursor().mergeCharFormat(f);
    QTextCharFormat painted = f;
    // Without a chosen colour, the painter takes the colour now at the cursor, so its format is
    // complete.
    if (!color) painted.setForeground(edit_->textCursor().charFormat().foreground());
    painter_->setFormat(painted);
}

void TextFormatTools::chooseFont() {
    // A read-only editor still gets this command in browse-only mode; a hidden editor never does.
    if (edit_->isHidden() || (edit_->isReadOnly() && !browseOnly_)) return;
    const QTextCursor saved = edit_->textCursor();
    // A reader without a selection changes the whole text.
    const bool wholeText = browseOnly_ && !saved.hasSelection();
    // The whole text is selected only for the dialogs, and the saved cursor is put back at the end
    // whether OK or Cancel was chosen.
    if (wholeText) edit_->selectAll();
    const QTextCharFormat at = edit_->textCursor().charFormat();
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, at.font(), edit_, tr8(texttools::kFont));
    if (ok) {
        std::optional<QColor> color;
        if (!browseOnly_) {
            // Only authors are asked for a colour. A cancelled colour dialog returns an invalid
            // colour, which leaves the text's colour as it is.
            const QColor c = QColorDialog::getColor(at.foreground().color(), edit_);
            if (c.isValid()) color = c;
        }
        applyFont(font, color);
    }
    if (wholeText) edit_->setTextCursor(saved);
}

ParagraphChoice TextFormatTools::currentParagraph() const {
    const QTextBlockFormat f = edit_->textCursor().blockFormat();
    // Reverses blockFormatOf: a left margin of 40 px and a text indent of -13.33 px give first =
    // -10, startIndent 30 - 10 = 20 and offset 10.
    const int first = pixelsToPoints(f.textIndent());
    view::ParagraphValues v;
    v.startIndent = pixelsToPoints(f.leftMargin()) + first;
    v.offset = -first;
    v.rightIndent = pixelsToPoints(f.rightMargin());
    v.spaceBefore = pixelsToPoints(f.topMargin());
    v.spaceAfter = pixelsToPoints(f.bottomMargin());
    ParagraphChoice c;
    c.fields = view::paragraphFieldsOf(v);
    // A proportional height of 150 reads back as 1.5; any other height type shows the default
    // format's spacing.
    c.lineSpacing = f.lineHeightType() == QTextBlockFormat::ProportionalHeight
                        ? f.lineHeight() / 100.0
                        : defaults_.lineSpacing;
    return c;
}

void TextFormatTools::applyParagraph(const ParagraphChoice& c) {
    if (!editable()) return;
    const QTextBlockFormat f = blockFormatOf(view::paragraphValuesOf(c.fields), c.lineSpacing);
    QTextCursor cursor = edit_->textCursor();
    // One edit block, so a single undo reverts the change to every paragraph.
    cursor.beginEditBlock();
    forEachSelectedBlock(cursor, [&](const QTextBlock& block) {
        QTextCursor bc(block);
        bc.mergeBlockFormat(f);
    });
    cursor.endEditBlock();
}

void TextFormatTools::setParagraphDefaults(const ParagraphChoice& c) {
    // Only defaults_ changes here; writing the settings record is up to whoever receives
    // defaultFormatChanged.
    defaults_.paragraph = view::paragraphValuesOf(c.fields);
    defaults_.lineSpacing = c.lineSpacing;
    emit defaultFormatChanged(defaults_);
}

ParagraphDialog* TextFormatTools::paragraphDialog() {
    // QPointer turns null when the dialog is destroyed, so a new dialog is made and connected
    // again. Otherwise the same dialog and its connections are reused.
    if (!dialog_) {
        dialog_ = new ParagraphDialog(edit_);
        connect(dialog_, &ParagraphDialog::applyRequested, this, &TextFormatTools::applyParagraph);
        connect(dialog_, &ParagraphDialog::setDefaultRequested, this,
                &TextFormatTools::setParagraphDefaults);
    }
    return dialog_;
}

void TextFormatTools::showParagraphDialog() {
    if (!editable()) return;
    ParagraphDialog* d = paragraphDialog();
    // The dialog opens non-modally, filled from the caret's paragraph, and its buttons reach this
    // object through the connections made in paragraphDialog.
    d->setChoice(currentParagraph());
    d->show();
    d->activateWindow();
}

void TextFormatTools::zoom(int steps) {
    // Zooms only while the content kind last passed to setContentKind is 0, which is also its
    // initial value. Focus moves to the editor first.
    if (kind_ != 0 || edit_->isHidden()) return;
    edit_->setFocus();
    if (steps > 0)
        edit_->zoomIn(steps);
    else
        edit_->zoomOut(-steps);
}

std::string TextFormatTools::plainTextGbk() const {
    QString text = edit_->toPlainText();
    // Line ends become CR LF before the UTF-8 text is converted to GBK.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return gbk::fromUtf8(text.toStdString());
}

void TextFormatTools::tidyText() {
    if (!editable()) return;
    WaitCursor wait;
    // The GBK text is tidied by datazl and converted back to UTF-8, then CR LF is turned back into
    // the document's LF line breaks.
    QString tidy = QString::fromStdString(gbk::toUtf8(view::datazl(plainTextGbk())));
    tidy.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Through a cursor, so that the change can be undone and marks the entry modified.
    QTextCursor c(edit_->document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.insertText(tidy);
    c.endEditBlock();
    // The inserted text is plain, so the default format is then put over the whole document.
    applyDefaultFormat();
}

void TextFormatTools::applyDefaultFormat() {
    applyTextFormat(edit_, defaults_);
}

void applyTextFormat(QTextEdit* edit, const TextFormatDefaults& format) {
    QTextCharFormat cf;
    // An empty font name or a size of 0 leaves those properties as they are; colour, weight,
    // italic and underline are always set.
    if (!format.fontName.isEmpty()) cf.setFontFamilies({format.fontName});
    if (format.pointSize > 0) cf.setFontPointSize(format.pointSize);
    cf.setForeground(format.color);
    cf.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    cf.setFontItalic(format.italic);
    cf.setFontUnderline(format.underline);
    QTextCursor c(edit->document());
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    c.mergeCharFormat(cf);
    // With paragraphSet false, the blocks keep their own margins and spacing.
    if (format.paragraphSet)
        c.mergeBlockFormat(blockFormatOf(format.paragraph, format.lineSpacing));
    c.endEditBlock();
}

Status TextFormatTools::writeTextPage(const std::filesystem::path& page,
                                      std::string_view titleGbk) const {
    // Only line spacing, space before, space after and offset of the default format go to the
    // page; start and right indents are not passed.
    view::ParagraphFormat fmt;
    fmt.lineSpacing = defaults_.lineSpacing;
    fmt.spaceBefore = defaults_.paragraph.spaceBefore;
    fmt.spaceAfter = defaults_.paragraph.spaceAfter;
    fmt.offset = defaults_.paragraph.offset;
    return view::textToPage(plainTextGbk(), page, fmt, titleGbk);
}

} // namespace qk::ui
