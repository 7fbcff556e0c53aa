#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "ui/main/window_parts.h"
#include "view/editing/outside_edit.h"

class QAction;
class QColor;
class QFont;
class QPlainTextEdit;

namespace qk::catalog {
class CatalogNode;
}

namespace qk::ui {

class PageCommands;
class PageEditBar;

// Page editing in the window: the page tool bar `Panel6` over the page view, design mode
// (`WebBrowser1edit`), the source view `htmlbj`, the confirm of edited pages, rich text shown
// as a page and sources, the font and the six editing commands, link underlines, the outside
// editors (LibreOffice for Office entries, the "htmoutedit" program or the desktop's for
// pages) with their take-back when the window becomes active again, and the switch between
// the text view and the page view.
class PageEditArea : public QObject {
    Q_OBJECT
public:
    PageEditArea(WindowParts parts, PageCommands* pageCommands);

    PageEditBar* bar() const { return bar_; }
    // `SpeedButton18` (the window's switch between the views) and `SpeedButton95` ("HTM",
    // the text view's way back to the page view); both run SpeedButton18Click.
    QAction* switchAction() const { return switch_; }
    QAction* htmAction() const { return htm_; }
    QPlainTextEdit* sourceView() const { return source_; }
    bool sourceModified() const { return sourceModified_; }
    const view::editing::OutsideEdit& outsideEdit() const { return outside_; }

    // The commands (the buttons call these; tests may too).
    void ColorButton23Click();
    void ColorButton1Click();
    void ColorButton2Click();
    void ColorButton26Click();
    void ColorButton24Click();
    void SpeedButton18Click();
    void setwebhtmlfont(const QString& command);
    // The font dialog's choice as the three editing commands.
    void applyFont(const QFont& font, const QColor& colour);
    // "on" or anything else.
    void WebBrowser1edit(bool on);
    // `Appactivate`: takes back what was saved outside since it was handed out.
    void Appactivate();
    // The program that opens Office copies (LibreOffice); tests point it elsewhere.
    void setOfficeProgram(std::filesystem::path program) { office_ = std::move(program); }

signals:
    // The search text of a confirmed page was written (tests wait for it).
    void pageConfirmed(int index);
    // A take-back stored the entry.
    void takenBack(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    catalog::CatalogNode* currentNode() const;
    bool catalogEmpty() const;
    bool say(const char* text); // a message box; false
    std::filesystem::path displayedFile() const;
    std::string address() const;
    bool pageViewInFront() const;
    bool sourceVisible() const;
    void hideSource();
    bool writeSource();
    std::optional<bool> confirmPage();
    void afterConfirm(int index, bool redisplay);
    void onLoaded();
    void enterDesignModeOnLoad();
    void followReadOnly(bool readOnly);
    std::filesystem::path resourceFolderOf(const std::filesystem::path& page) const;
    bool startDetached(const QString& program, const QStringList& args);

    WindowParts parts_;
    PageEditBar* bar_ = nullptr;
    QPlainTextEdit* source_ = nullptr;
    bool sourceModified_ = false;
    bool sourceUtf8_ = false;
    bool loadingSource_ = false;
    bool confirming_ = false;
    int loadState_ = 0; // the browser state when the shown page started loading
    view::editing::OutsideEdit outside_;
    QAction* switch_ = nullptr;
    QAction* htm_ = nullptr;
    std::filesystem::path office_;
};

} // namespace qk::ui
