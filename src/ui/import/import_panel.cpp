/*
 * Builds the batch import frame: three radio buttons choose where new entries go, a check box
 * turns off link processing for web pages, one button imports chosen files and another imports a
 * chosen folder limited to the ticked file types, whose check boxes come from import::kTypeChoices
 * and are kept by control name. Both choosers hide the panel, load and store the dialogs' start
 * places in the file given by the placesFile hook, and pass the choice to importFiles or
 * importFolder. Those wrap one importer call in run, which takes book, settings and selection from
 * the hooks, shows the progress panel over a disabled work area and reports the outcome through
 * onFinished.
 */
#include "ui/import/import_panel.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "import/import_places.h"
#include "import/type_list.h"
#include "ui/app/message_box.h"
#include "ui/import/import_progress_panel.h"

namespace qk::ui {
namespace fs = std::filesystem;

ImportPanel::ImportPanel(Hooks hooks, ImportProgressPanel* progress, QWidget* workArea,
                         QWidget* parent)
    : QFrame(parent), hooks_(std::move(hooks)), progress_(progress), workArea_(workArea) {
    setObjectName("Panel33");
    // It stands in front of the work area, so it paints its own background.
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("导入为当前目录的"), this);
    heading->setObjectName("Label28");
    layout->addWidget(heading);
    auto* places = new QHBoxLayout;
    after_ = new QRadioButton(QStringLiteral("同级目录"), this);
    after_->setObjectName("RadioButton9");
    child_ = new QRadioButton(QStringLiteral("子目录"), this);
    child_->setObjectName("RadioButton10");
    before_ = new QRadioButton(QStringLiteral("前插目录"), this);
    before_->setObjectName("RadioButton18");
    // "同级目录" starts checked, and placement falls back to after anyway when neither other button is
    // checked.
    after_->setChecked(true);
    for (QRadioButton* b : {after_, child_, before_})
        places->addWidget(b);
    layout->addLayout(places);
    noLinks_ = new QCheckBox(QStringLiteral("不对网页文件进行链接处理"), this);
    noLinks_->setObjectName("CheckBox44");
    layout->addWidget(noLinks_);
    auto* importFilesButton = new QPushButton(QStringLiteral("批量导入文档"), this);
    importFilesButton->setObjectName("Button27");
    layout->addWidget(importFilesButton);

    auto* group = new QGroupBox(QStringLiteral("导入文件夹－设置导入的文件类型"), this);
    group->setObjectName("GroupBox2");
    auto* grid = new QGridLayout(group);
    int i = 0;
    // Two boxes per grid row: the fifth choice (i = 4) lands in row 2, column 0.
    for (const import::TypeChoice& c : import::kTypeChoices) {
        auto* box = new QCheckBox(QString::fromUtf8(c.caption.data(), c.caption.size()), group);
        box->setObjectName(QString::fromUtf8(c.control.data(), c.control.size()));
        // Keyed by the control name that typeBox looks up and typeList returns.
        types_[std::string(c.control)] = box;
        grid->addWidget(box, i / 2, i % 2);
        ++i;
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* importFolderButton = new QPushButton(QStringLiteral("导入文件夹"), this);
    importFolderButton->setObjectName("Button28");
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName("Button30");
    buttons->addWidget(importFolderButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(importFilesButton, &QPushButton::clicked, this, [this] { chooseFiles(); });
    connect(importFolderButton, &QPushButton::clicked, this, [this] { chooseFolder(); });
    // Closing only hides the panel; the ticked boxes and placement stay for the next showing.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

// Child is tested first, then before, so after is what remains.
catalog::AddMode ImportPanel::placement() const {
    if (child_->isChecked()) return catalog::AddMode::child;
    if (before_->isChecked()) return catalog::AddMode::before;
    return catalog::AddMode::after;
}

std::string ImportPanel::typeList() const {
    std::vector<std::string> ticked;
    // std::map iteration yields the ticked controls in ascending control-name order, not in grid
    // order.
    for (const auto& [control, box] : types_)
        if (box->isChecked()) ticked.push_back(control);
    return import::buildTypeList(ticked);
}

QCheckBox* ImportPanel::typeBox(const char* control) const {
    auto it = types_.find(control);
    // Null for a control name that is not among the type choices.
    return it == types_.end() ? nullptr : it->second;
}

namespace {

// "caption|*.a;*.b|caption|..." as the file dialog of this toolkit wants it:
// "caption (*.a *.b);;...".
QString dialogFilter(const std::string& pairs) {
    const QStringList parts = QString::fromStdString(pairs).split('|');
    QStringList filters;
    // Parts are taken two by two and a trailing unpaired part is dropped:
    // "Text|*.txt;*.md|Web|*.htm" gives "Text (*.txt *.md);;Web (*.htm)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters.join(";;");
}

} // namespace

void ImportPanel::chooseFiles() {
    // The panel is hidden before the dialog and is not shown again afterwards, even when the
    // dialog is cancelled.
    hide();
    const fs::path ini = hooks_.placesFile ? hooks_.placesFile() : fs::path();
    // The remembered first file is the dialog's start place.
    const QString start = QString::fromStdString(import::loadImportPlaces(ini).firstFile.string());
    const QStringList files =
        QFileDialog::getOpenFileNames(parentWidget(), QString::fromUtf8(import::kFileDialogTitle),
                                      start, dialogFilter(import::fileDialogFilter()));
    if (files.isEmpty()) return;
    // Only the first chosen file is remembered, and only when the book has a places file.
    if (!ini.empty()) import::rememberImportFile(ini, files.front().toStdString());
    importFiles(files);
}

void ImportPanel::chooseFolder() {
    // Checked before hiding, so with no type ticked the panel stays up and no dialog opens.
    if (typeList().empty()) {
        showMessageBox(this, QApplication::applicationDisplayName(),
                       QString::fromUtf8(import::kNoTypeChosen));
        return;
    }
    hide();
    const fs::path ini = hooks_.placesFile ? hooks_.placesFile() : fs::path();
    const QString folder = QFileDialog::getExistingDirectory(
        parentWidget(), QStringLiteral("导入文件夹"),
        QString::fromStdString(import::loadImportPlaces(ini).folder.string()));
    if (folder.isEmpty()) return;
    if (!ini.empty()) import::rememberImportFolder(ini, folder.toStdString());
    importFolder(folder);
}

import::ImportOutcome ImportPanel::importFiles(const QStringList& files, bool inOrder) {
    std::vector<fs::path> paths;
    for (const QString& f : files)
        paths.emplace_back(f.toStdString());
    // The placement is read once, before run, so it cannot change while the import is going.
    const catalog::AddMode mode = placement();
    // The lambda captures paths and mode by reference; that holds because run calls it before
    // returning.
    return run(false, [&](import::Importer& im, catalog::CatalogNode* current) {
        return inOrder ? im.importQueue(paths, mode, current)
                       : im.importFiles(paths, mode, current);
    });
}

import::ImportOutcome ImportPanel::importFolder(const QString& folder) {
    // The type list is taken once at the start; boxes ticked during the run do not affect it.
    const std::string types = typeList();
    // The folder import adds after the current entry, whatever the placement says.
    return run(true, [&](import::Importer& im, catalog::CatalogNode* current) {
        return im.importFolder(fs::path(folder.toStdString()), catalog::AddMode::after, current,
                               types);
    });
}

import::ImportOutcome ImportPanel::run(
    bool folderImport,
    const std::function<import::ImportOutcome(import::Importer&, catalog::CatalogNode*)>& fn) {
    import::ImportOutcome out;
    catalog::CatalogBook* book = hooks_.book ? hooks_.book() : nullptr;
    // With no book, or with a run already going, an empty outcome is returned and onFinished is
    // not called.
    if (!book || running_) return out;
    // Set before anything that can spin the event loop: processEvents in the progress callback can
    // deliver another click that reaches run again, and the flag turns it away.
    running_ = true;
    import::ImportSettings settings = hooks_.settings();
    // The check box overrides the noLinkProcessing value that the settings hook gave.
    settings.noLinkProcessing = noLinks_->isChecked();
    import::Importer importer(*book, settings);
    // The cancel flag is cleared for every run, so a "取消" from an earlier run does not stop this
    // one.
    progress_->resetCancel();
    progress_->setCancelShown(folderImport);
    progress_->setCaption(folderImport ? QString::fromUtf8(import::kWorkingCaption)
                                       : QStringLiteral("文件："));
    progress_->show();
    progress_->raise();
    if (workArea_) workArea_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The importer gets a pointer to the progress panel's atomic flag, which the cancel button
    // sets.
    importer.setCancelFlag(progress_->cancelFlag());
    // The callback captures book and this by reference and is used only while fn runs below.
    importer.setProgress([&](const import::ImportProgress& p) {
        if (!p.file.empty()) {
            const std::string text =
                p.folderImport
                    ? import::folderCaption(p.current ? book->tree.indexOf(p.current) : 0, p.file)
                    : import::fileCaption(p.file);
            progress_->setCaption(QString::fromStdString(text));
        }
        // The window stays responsive between entries; "取消" is read here.
        QApplication::processEvents(QEventLoop::AllEvents);
    });
    // The selected node is read after the progress panel is up; it is null when the hook is
    // missing.
    out = fn(importer, hooks_.currentEntry ? hooks_.currentEntry() : nullptr);
    importer.finish();
    // The override cursor pushed once above is popped once here, and the work area is enabled
    // again after the importer has finished.
    QApplication::restoreOverrideCursor();
    if (workArea_) workArea_->setEnabled(true);
    progress_->hide();
    // Cleared before the message box and onFinished, so code reached from them sees no running
    // import.
    running_ = false;
    // A full catalog is told in a box before onFinished runs, so the owner's save follows the
    // message.
    if (out.catalogFull)
        showMessageBox(this, QApplication::applicationDisplayName(),
                       QString::fromStdString(out.message));
    if (hooks_.onFinished) hooks_.onFinished(out);
    return out;
}

} // namespace qk::ui
