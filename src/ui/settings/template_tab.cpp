/*
 * Builds the "网页模板" tab and keeps one pending page, chosen_, between the file dialog and OK.
 * Choosing a page only records it and previews it. The copy into the book happens in apply, which
 * the constructor registers as an apply step, so it runs after the settings are stored and before
 * the records are saved. Clearing and "全部目录调用模板" act on the book at once instead of waiting for
 * OK. showState rebuilds the label and the preview from chosen_ first, then from the book's
 * current template file.
 */
#include "ui/settings/template_tab.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "import/page_template.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/settings_files.h"
#include "ui/settings/settings_dialog.h"

namespace qk::ui {
namespace {

QString pathText(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace

TemplateTab::TemplateTab(SettingsDialog& dialog, std::function<bool()> useEverywhere)
    : QObject(&dialog), dialog_(dialog), useEverywhere_(std::move(useEverywhere)) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TemplateTab"));
    auto* v = new QVBoxLayout(page);
    auto* buttons = new QHBoxLayout;
    auto* import = new QPushButton(QStringLiteral("导入模板"));
    import->setObjectName(QStringLiteral("Button20"));
    auto* clear = new QPushButton(QStringLiteral("清除模板"));
    clear->setObjectName(QStringLiteral("Button21"));
    auto* all = new QPushButton(QStringLiteral("全部目录调用模板"));
    all->setObjectName(QStringLiteral("Button22"));
    buttons->addWidget(import);
    buttons->addWidget(clear);
    buttons->addWidget(all);
    buttons->addStretch();
    v->addLayout(buttons);
    state_ = new QLabel;
    state_->setObjectName(QStringLiteral("TemplateState"));
    state_->setWordWrap(true);
    v->addWidget(state_);
    preview_ = new QWebEngineView;
    preview_->setObjectName(QStringLiteral("TemplatePreview"));
    preview_->setMinimumHeight(260);
    v->addWidget(preview_, 1);
    dialog.addTab(page, QStringLiteral("网页模板"));

    connect(import, &QPushButton::clicked, this, [this] {
        // The last page picked is remembered in the book's save ini under section "webmb", key
        // "mb1", stored as GBK, so it is converted on the way in and on the way out.
        const std::filesystem::path remember =
            settingsfiles::saveinifile(dialog_.context().bookFolder);
        const QString last =
            QString::fromStdString(gbk::toUtf8(readinifile(remember, "webmb", "mb1")));
        // A remembered path that no longer exists is dropped, so the dialog opens at its default
        // place.
        const QString file = QFileDialog::getOpenFileName(
            &dialog_, QStringLiteral("选择网页模板"), QFileInfo::exists(last) ? last : QString(),
            QStringLiteral("网页模板(*.htm *.html)"));
        // Cancelling leaves both the remembered path and the pending choice unchanged.
        if (file.isEmpty()) return;
        writeinifile(remember, "webmb", "mb1", gbk::fromUtf8(file.toStdString()));
        choose(file);
    });
    connect(clear, &QPushButton::clicked, this, &TemplateTab::clear);
    connect(all, &QPushButton::clicked, this, &TemplateTab::useEverywhere);
    dialog.addApplyStep([this] { return apply(); });
    showState();
}

void TemplateTab::choose(const QString& page) {
    chosen_ = page;
    showState();
}

void TemplateTab::clear() {
    // A pending choice is dropped as well, so a later OK imports nothing; removing the book's
    // template takes effect before OK.
    chosen_.clear();
    import::clearPageTemplate(dialog_.context().bookFolder);
    showState();
}

bool TemplateTab::useEverywhere() {
    // A missing callback, or one that refuses because the book cannot be changed, leaves the label
    // as it is.
    if (!useEverywhere_ || !useEverywhere_()) return false;
    // The note is appended to the current label; the next showState rewrites the label and drops
    // it.
    state_->setText(state_->text() + QStringLiteral("  (全部目录调用模板)"));
    return true;
}

void TemplateTab::showState() {
    const std::filesystem::path current = import::pageTemplateFile(dialog_.context().bookFolder);
    // A pending choice wins over the installed template. After "导入模板" the new page is shown even
    // though the book keeps the old one until OK.
    const QString shown = !chosen_.isEmpty()                 ? chosen_
                          : std::filesystem::exists(current) ? pathText(current)
                                                             : QString();
    state_->setText(shown.isEmpty() ? QStringLiteral("没有网页模板")
                                    : QStringLiteral("模板: ") + shown);
    // With nothing to show, the view is blanked instead of loading an empty URL.
    if (shown.isEmpty())
        preview_->setHtml(QString());
    else
        preview_->load(QUrl::fromLocalFile(shown));
}

bool TemplateTab::apply() {
    // Nothing chosen: OK goes on without touching the book's template.
    if (chosen_.isEmpty()) return true;
    const Status st = import::importPageTemplate(dialog_.context().bookFolder,
                                                 std::filesystem::path(chosen_.toStdString()));
    // Returning false stops OK and keeps chosen_, so a second OK tries the same page again.
    if (!st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    // Cleared after a successful import, so a later OK does not import the page twice.
    chosen_.clear();
    return true;
}

} // namespace qk::ui
