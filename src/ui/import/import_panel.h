#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QRadioButton>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "catalog/catalog_book.h"
#include "import/importer.h"

// The batch import panel ("Panel33", "批量导入文件"): placement, "不对网页文件进行链接处理", the
// file import, the folder import with its type check boxes, and the run of an import behind the
// progress panel. The catalog side (saving the catalog, showing the selected entry) is the
// owner's, told through `onFinished`.
namespace qk::ui {

class ImportProgressPanel;

class ImportPanel : public QFrame {
public:
    struct Hooks {
        std::function<catalog::CatalogBook*()> book;         // the open book (nullptr: none)
        std::function<catalog::CatalogNode*()> currentEntry; // the selected entry
        std::function<import::ImportSettings()> settings;    // folders, creator, settings 43
        std::function<void(const import::ImportOutcome&)> onFinished;
        // The book's "saveinifile.ini", where the dialogs' start places are remembered.
        std::function<std::filesystem::path()> placesFile;
    };

    ImportPanel(Hooks hooks, ImportProgressPanel* progress, QWidget* workArea,
                QWidget* parent = nullptr);

    // 1 "同级目录", 2 "子目录", 3 "前插目录".
    catalog::AddMode placement() const;
    std::string typeList() const;
    QCheckBox* typeBox(const char* control) const;

    // `Button27Click` after the file dialog, and `Button28Click` after the folder dialog.
    // `inOrder`: the files as given (the drop window's queue), else in sorted path order.
    import::ImportOutcome importFiles(const QStringList& files, bool inOrder = false);
    import::ImportOutcome importFolder(const QString& folder);

    // Whether an import is running (the other views test it, like the old import queue).
    bool running() const { return running_; }

private:
    void chooseFiles();
    void chooseFolder();
    import::ImportOutcome run(bool folderImport, const std::function<import::ImportOutcome(
                                                     import::Importer&, catalog::CatalogNode*)>&
                                                     fn);

    Hooks hooks_;
    ImportProgressPanel* progress_;
    QWidget* workArea_;
    QRadioButton* after_;
    QRadioButton* child_;
    QRadioButton* before_;
    QCheckBox* noLinks_;
    std::map<std::string, QCheckBox*> types_;
    bool running_ = false;
};

} // namespace qk::ui
