#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/status.h"
#include "ui/text/paragraph_dialog.h"
#include "view/page/html_text.h"
#include "view/paragraph_dialog.h"

class QAction;
class QTextEdit;

namespace qk::ui {

class FormatPainter;

// A text format set (`rich1ini` for new text, `rich1ini1` for reading): font, colour and the
// paragraph values in points.
struct TextFormatDefaults {
    QString fontName;
    double pointSize = 0; // 0: keep the editor's
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    view::ParagraphValues paragraph;
    double lineSpacing = 0;
    bool paragraphSet = true; // false: the paragraphs keep their own values
};

// Puts the format over the whole text of `edit` (`rich1ini`, `rich1ini1`).
void applyTextFormat(QTextEdit* edit, const TextFormatDefaults& format);

// The text view's editing commands, bound to any QTextEdit (`RichEdit1`). Each command is a
// QAction named after the button or menu item that runs it (`SpeedButton9` "粗体", ...),
// so toolbars, menus and the language file find them. Commands are ignored while the
// editor is read-only or hidden, except the font and the zoom, which readers use too.
class TextFormatTools : public QObject {
    Q_OBJECT
public:
    explicit TextFormatTools(QTextEdit* edit, QObject* parent = nullptr);
    ~TextFormatTools() override;

    QTextEdit* editor() const { return edit_; }
    // By objectName: SpeedButton9..14, SpeedButton48, SpeedButton50, SpeedButton94,
    // SBfontb, SBfontm, N131, N132, datazl.
    QAction* action(const QString& objectName) const { return actions_.value(objectName); }
    QList<QAction*> actions() const { return actions_.values(); }
    FormatPainter& painter() const { return *painter_; }

    void setBrowseOnly(bool on) { browseOnly_ = on; }
    void setContentKind(int kind) { kind_ = kind; }
    void setDefaultFormat(const TextFormatDefaults& f) { defaults_ = f; }
    const TextFormatDefaults& defaultFormat() const { return defaults_; }

    // `SpeedButton9Click`..`SpeedButton11Click`: toggle a style bit of the selection.
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    // `SpeedButton12Click`..`SpeedButton14Click`.
    void setAlignment(Qt::Alignment a);
    // What "字体" does on OK: font (and colour, when given) to the selection, and the same
    // into the format painter.
    void applyFont(const QFont& font, const std::optional<QColor>& color);
    // The paragraph dialog's values of the caret's paragraph (F, L, R, B, A; the line
    // spacing of the default format unless the paragraph has its own).
    ParagraphChoice currentParagraph() const;
    // "确定" of `TForm3`: every paragraph the selection touches.
    void applyParagraph(const ParagraphChoice& c);
    // "设成默认值": the values become the default format and the reading format's spacing.
    void setParagraphDefaults(const ParagraphChoice& c);
    // "放大字体" / "缩小字体": one zoom step (rich-text entries only).
    void zoom(int steps);
    // `datazl`: tidies the whole text, reloads it and applies the default format.
    void tidyText();
    // `rich1ini` over the whole text.
    void applyDefaultFormat();
    // `N131Click` core: the editor's text as a page file.
    Status writeTextPage(const std::filesystem::path& page, std::string_view titleGbk) const;
    // The editor's text as stored plain text: GBK, CR LF line ends.
    std::string plainTextGbk() const;

    ParagraphDialog* paragraphDialog();

signals:
    // "设成默认值": the caller stores the settings record.
    void defaultFormatChanged(const qk::ui::TextFormatDefaults& f);
    // "当前文本文档->网页格式" / "所有文本文档->网页格式" (after Yes): the content area
    // converts the entries (it owns saving them).
    void convertCurrentToPage();
    void convertAllToPages();

private:
    bool editable() const;
    void chooseFont(); // `SpeedButton48Click`
    void showParagraphDialog();
    QAction* addAction(const char* name, const char* caption);
    QTextEdit* edit_;
    QHash<QString, QAction*> actions_;
    std::unique_ptr<FormatPainter> painter_;
    QPointer<ParagraphDialog> dialog_;
    TextFormatDefaults defaults_;
    bool browseOnly_ = false;
    int kind_ = 0;
};

// Points to the document's pixel lengths (96 dpi, the rich-text converter's scale), and back.
double pointsToPixels(double points);
int pixelsToPoints(double pixels);

} // namespace qk::ui
