#pragma once

#include <QWidget>
#include <filesystem>
#include <string>

#include "ui/text/text_format_tools.h"
#include "view/view_interfaces.h"

class QTextEdit;

namespace qk::ui {

// Title-line settings of read-only texts (`txtbtset`); no font name means no title format.
struct TitleLineSettings {
    QString fontName;
    int pointSize = 0;
    QColor color = Qt::black;
    bool bold = true;
    bool italic = false;
    bool centre = true;
    int maxLength = 0; // below 2: the caller's threshold
};

// The text view: `RichEdit1` (a QTextEdit) on `Panel19`. Rich text goes through the RTF
// model, plain text (kind 30) is GBK with CR LF line ends.
class RichTextView : public QWidget, public view::TextView {
    Q_OBJECT
public:
    explicit RichTextView(QWidget* parent = nullptr);

    QTextEdit* editor() const { return edit_; }
    void setTitleSettings(TitleLineSettings s) { title_ = std::move(s); }
    // The book's reading format (`rich1ini1`).
    void setReadingFormat(TextFormatDefaults f) { reading_ = std::move(f); }
    const TextFormatDefaults& readingFormat() const { return reading_; }

    // The editor's text as it is stored: RTF, or GBK plain text.
    std::string richText() const;

    // view::TextView
    bool loadFile(const std::filesystem::path& file, bool plainText) override;
    void clear() override;
    void setText(const std::string& gbkText) override;
    std::string plainText() const override;
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const override;
    void setWordWrap(bool on) override;
    void applyReadingFormat() override;
    void formatTitleLine(int threshold) override;
    void show() override;
    void hide() override;

signals:
    // The user changed the text (not emitted while a file loads).
    void edited();
    void shown();
    void hidden();

private:
    QTextEdit* edit_ = nullptr;
    TitleLineSettings title_;
    TextFormatDefaults reading_;
    bool loading_ = false;
};

} // namespace qk::ui
