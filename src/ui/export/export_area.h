#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "export/export_book.h"
#include "export/site/site_export.h"
#include "ui/main/window_parts.h"

class QAction;

namespace qk::ui {

class ChmWindow;

// Taking the book out of the program: "生成chm文件" (`chm1Click`, the help-file window),
// "导出目录式网站" (`N171Click`), "导出EPUB电子书", and in the catalog's context menu
// "导出当前目录文档内容" (`outputfile`) and "导出当前目录及子目录内容" (`N189Click`). In reader
// mode only the single entry's document remains, for entries the reader may read for free.
class ExportArea : public QObject {
    Q_OBJECT
public:
    explicit ExportArea(WindowParts parts);
    ~ExportArea() override;

    void chm1Click();
    void N171Click();
    void epubClick();
    void outputfile();
    void N189Click();

    // The same without dialogs: the chosen place is given. Each says its outcome.
    bool exportSiteTo(const std::filesystem::path& folder);
    bool exportEpubTo(const std::filesystem::path& file);
    bool exportEntryTo(std::size_t index, const std::filesystem::path& file);
    bool exportBranchTo(std::size_t index, const std::filesystem::path& folder);

    ChmWindow* chmWindow() const { return chm_.get(); }
    // Opens results (site, folders, help files); unset: the desktop's viewer.
    void setUrlOpener(std::function<void(const QUrl&)> open) { open_ = std::move(open); }
    // The kit the site export copies (unset: the data folder's "qkdxweb").
    void setSiteKit(std::filesystem::path kit) { kit_ = std::move(kit); }
    // Commands follow the mode: the whole-book exports are an author's.
    void update();

signals:
    void exported(bool ok);

private:
    std::optional<exports::ExportBook> book() const;
    exports::ExportReport report();
    void busy(bool on);
    void open(const std::filesystem::path& file);
    std::filesystem::path siteKit() const;

    WindowParts parts_;
    std::unique_ptr<ChmWindow> chm_;
    std::function<void(const QUrl&)> open_;
    std::filesystem::path kit_;
    QAction* chm1_ = nullptr;
    QAction* site_ = nullptr;
    QAction* epub_ = nullptr;
    QAction* entry_ = nullptr;
    QAction* branch_ = nullptr;
};

} // namespace qk::ui
