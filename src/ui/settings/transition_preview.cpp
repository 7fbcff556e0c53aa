/*
 * Adds a "效果预览" button and a web view below the form of the "网页效果" tab; when that tab does not
 * exist, the constructor adds nothing. A preview writes a simple page into the book's subfolder of
 * the temp work folder, holding the picture and a transition META tag, and then loads that page.
 * When loading finishes, the page runs the web engine's own script for the same transition number,
 * which is read from the combo box "display:1004". last_ keeps the previous picture, so the same
 * picture is refused twice in a row.
 */
#include "ui/settings/transition_preview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "appearance/settings_table.h"
#include "shell/gbk.h"
#include "ui/settings/settings_dialog.h"
#include "view/page/page_builders.h"
#include "view/page/page_transitions.h"

namespace qk::ui {

TransitionPreview::TransitionPreview(SettingsDialog& dialog) : QObject(&dialog), dialog_(dialog) {
    const int tab = dialog.tabIndex(QStringLiteral("网页效果"));
    QFormLayout* form = tab < 0 ? nullptr : dialog.tabForm(tab);
    if (!form) return;
    auto* button = new QPushButton(QStringLiteral("效果预览"));
    button->setObjectName(QStringLiteral("Button5"));
    form->addRow(QString(), button);
    view_ = new QWebEngineView;
    view_->setObjectName(QStringLiteral("WebBrowser2"));
    view_->setMinimumSize(360, 240);
    form->addRow(view_);
    // Kept in a member so tests can replace it through setPicker.
    pick_ = [this] {
        return QFileDialog::getOpenFileName(
            &dialog_, QStringLiteral("选择图片-两次预览请选不同的图片"), QString(),
            QStringLiteral(
                "All (*.jpg *.gif *.bmp);;JPEG图 (*.jpg);;GIF图 (*.gif);;BMP位图 (*.bmp *.BMP)"));
    };
    connect(button, &QPushButton::clicked, this, &TransitionPreview::ask);
    // Showing the tab clears the preview.
    connect(dialog.tabs(), &QTabWidget::currentChanged, this, [this, tab](int now) {
        if (now == tab) view_->setHtml(QString());
    });
    // The page plays the transition the web engine knows in place of the META tag.
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // A blank page set with setHtml has no local-file URL, and page_ stays empty until a
        // preview has been written, so only a loaded preview page gets the script.
        if (ok && !page_.isEmpty() && view_->url().isLocalFile())
            view_->page()->runJavaScript(
                QString::fromStdString(view::engineTransitionScript(selectedNumber())));
    });
}

int TransitionPreview::selectedNumber() const {
    auto* list = dialog_.findChild<QComboBox*>(QStringLiteral("display:1004"));
    // Without the combo box, kTransitionRandom is used as the number.
    return list ? list->currentData().toInt() : appearance::kTransitionRandom;
}

void TransitionPreview::ask() {
    QString picture = pick_();
    // Asks again until the user picks a different picture or cancels. The first pick is never
    // refused, because last_ starts empty.
    while (!picture.isEmpty() && !last_.isEmpty() && picture == last_) {
        dialog_.message(QStringLiteral("两次预览请选择不同的图片"));
        picture = pick_();
    }
    if (!picture.isEmpty()) preview(picture);
}

bool TransitionPreview::preview(const QString& picture) {
    // The same check also covers callers such as tests that call preview directly instead of going
    // through ask.
    if (!last_.isEmpty() && picture == last_) {
        dialog_.message(QStringLiteral("两次预览请选择不同的图片"));
        return false;
    }
    // Recorded before the page is written, so a failed write still counts as the previous picture.
    last_ = picture;
    const int number = selectedNumber();
    // The book's subfolder of the temp work folder.
    const std::filesystem::path folder =
        dialog_.context().tempWork / dialog_.context().bookFolder.filename();
    // Named by transition number: number 5 gives "htmltmp5.htm", and a later preview with the same
    // number overwrites it.
    const std::filesystem::path page = folder / ("htmltmp" + std::to_string(number) + ".htm");
    view::SimplePage p;
    p.picture = gbk::fromUtf8(picture.toStdString());
    p.trailer = view::transitionMetaText(number, 0);
    if (Status st = view::createhtml(page, p); !st) {
        dialog_.message(QString::fromStdString(st.message()));
        return false;
    }
    page_ = QString::fromStdString(page.string());
    view_->load(QUrl::fromLocalFile(page_));
    return true;
}

} // namespace qk::ui
