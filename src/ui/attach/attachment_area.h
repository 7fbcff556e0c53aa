#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "ui/main/window_parts.h"
#include "ui/session/book_session.h"

class QAction;
class QDockWidget;
class QTreeWidget;
class QPushButton;

namespace qk::ui {

// The attachment panel under the content ("显示附件框(&S)"): the current entry's attachments
// with name, type and size; "导入附件", "附件另存为", "删除" (or Delete) and a double click to
// open. The panel is a bottom dock, so its edge is the splitter above it. A reader sees the
// attachments of a published entry, fetched when the panel shows them.
class AttachmentArea : public QObject, public EntryObserver {
    Q_OBJECT
public:
    explicit AttachmentArea(WindowParts parts);
    ~AttachmentArea() override;

    QDockWidget* panel() const { return dock_; }
    QTreeWidget* list() const { return list_; }
    QAction* showAction() const { return show_; }

    // Tests and scripts choose files without the dialogs.
    void setFileChooser(std::function<std::vector<std::filesystem::path>()> open,
                        std::function<std::filesystem::path(const QString& proposed)> save) {
        chooseOpen_ = std::move(open);
        chooseSave_ = std::move(save);
    }
    // Where opened attachments go: the page view (true) or outside.
    void setOpener(std::function<void(const std::filesystem::path&, bool inPageView)> f) {
        opener_ = std::move(f);
    }

    // The commands (`Button21Click`, `Button20Click`, `Button23Click`, the double click).
    void Button21Click();
    void Button20Click();
    void Button23Click();
    void openSelected();
    void refresh();
    // `Appactivate` for attachments: an attachment opened outside and changed there since is
    // offered to be taken back.
    void takeBackOutsideEdit();

    void currentEntryChanged(int previous, int current) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::filesystem::path working() const;
    // The current entry's attachment file: the book's, or a reader's downloaded copy.
    std::optional<std::filesystem::path> attachmentFile();
    int selectedRow() const;
    void say(const QString& text);

    WindowParts parts_;
    // The window deletes the session before its areas.
    QPointer<BookSession> session_;
    QDockWidget* dock_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* delete_ = nullptr;
    QAction* show_ = nullptr;
    std::function<std::vector<std::filesystem::path>()> chooseOpen_;
    std::function<std::filesystem::path(const QString&)> chooseSave_;
    std::function<void(const std::filesystem::path&, bool)> opener_;
    struct OpenedOutside {
        int entry = -1;
        int row = -1;
        std::filesystem::path file;
        std::filesystem::file_time_type time;
    };
    std::optional<OpenedOutside> outside_;
    int readerIndex_ = -1;
    std::filesystem::path readerCopy_;
};

} // namespace qk::ui
