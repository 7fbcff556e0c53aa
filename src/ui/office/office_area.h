#pragma once

#include <QObject>
#include <filesystem>
#include <memory>

#include "office/office_entries.h"
#include "ui/main/window_parts.h"

class QAction;
class QMenu;

namespace qk::ui {

class Asker;
class PageCommands;
class PageEditBar;

// The "新建" (`PopupMenu5`) and "转换" (`PopupMenu7`) menus of the page tool bar: new Word and
// Excel entries from blank templates, Word entries to pages or text, all Word entries to pages,
// the page shown to text. LibreOffice does the Office work, off the UI thread behind a progress
// panel with "取消"; the book is changed on the UI thread through the office library, as `qkb
// convert` and `qkb new-doc` change it.
class OfficeArea : public QObject {
    Q_OBJECT
public:
    OfficeArea(WindowParts parts, PageEditBar* bar, PageCommands* pageCommands);
    ~OfficeArea() override;

    QMenu* newMenu() const { return newMenu_; }
    QMenu* convertMenu() const { return convertMenu_; }
    QAction* action(const char* objectName) const;
    void setAsker(Asker* asker) { asker_ = asker; }

    void Word1Click();
    void EE1Click();
    void N84Click(); // "当前word->文本格式"
    void N85Click(); // "当前word->网页格式"
    void word5Click();
    void N87Click(); // "当前网页->文本格式"

signals:
    // A conversion or a new document changed the book (tests wait for it).
    void bookChanged(int index);

private:
    void newDocument(bool excel);
    bool checkWordShown(catalog::CatalogNode*& node);
    office::OfficePlaces places() const;
    std::filesystem::path scratch() const;
    // `wordtotxt2` and its text twin for one entry; false after a message or a cancel.
    bool convertShown(catalog::CatalogNode* node, const std::filesystem::path& document,
                      office::Target target, const QString& label);
    bool message(const char* gbkOrUtf8, bool gbk = false);

    WindowParts parts_;
    QMenu* newMenu_ = nullptr;
    QMenu* convertMenu_ = nullptr;
    std::unique_ptr<Asker> boxAsker_;
    Asker* asker_ = nullptr;
    // Running numbers, never reset while the program runs.
    int wordNumber_ = 0;
    int excelNumber_ = 0;
};

} // namespace qk::ui
