/*
 * Builds a tool bar above the PDF view inside its panel and keeps it in step with the document.
 * Each button is a QAction found by object name. The page buttons and the spin box move the view's
 * page navigator, zoom goes through a custom zoom factor, and save copy duplicates the document's
 * source file. The bar starts hidden. documentChanged shows it once the document is ready and
 * pdfCopyingAllowed agrees, and pageChanged mirrors the navigator's zero-based page into the
 * one-based spin box.
 */
#include "ui/content/pdf_tool_bar.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/display_settings.h"
#include "ui/app/notices.h"
#include "ui/content/content_area.h"
#include "ui/content/web_page_view.h"
#include "ui/session/book_session.h"

namespace qk::ui {

namespace {

// Byte 0 of the display settings record: "25.PDF文件不显示工具栏".
constexpr std::size_t kPdfToolBarByte = 0;
// Each zoom in multiplies the factor by this and each zoom out divides by it: from 1.0, two
// zoom-ins give 1.5625.
constexpr double kZoomStep = 1.25;

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

bool pdfCopyingAllowed(ContentArea& content, const std::filesystem::path& bookFolder) {
    // A protected book or entry, or no book folder, rules copying out before the settings file is
    // read.
    if (content.dispatcher().copyProtected() || bookFolder.empty()) return false;
    const DisplaySettings s = readsoftinis(displaySettingsFile(bookFolder));
    // A settings record too short to hold byte 0 counts as not ticked; any non-zero value counts
    // as ticked.
    return s.bytes.size() > kPdfToolBarByte && s.bytes[kPdfToolBarByte] != 0;
}

PdfToolBar::PdfToolBar(WindowParts parts, std::function<void()> print)
    : QObject(parts.window), parts_(std::move(parts)), print_(std::move(print)) {
    WebPageView* view = parts_.content->pageView();
    QWidget* panel = view->pdfPanel();
    bar_ = new QToolBar(panel);
    bar_->setObjectName(QStringLiteral("PdfTools"));
    bar_->setFocusPolicy(Qt::NoFocus);
    // Adds a titled action with an object name, so action() can find it, and wires its trigger to
    // `slot`.
    auto add = [this](const char* text, const char* name, auto slot) {
        QAction* a = bar_->addAction(u(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QPdfView* pdf = view->pdfView();
    add("上一页", "PdfPrevious", [pdf] {
        QPdfPageNavigator* nav = pdf->pageNavigator();
        // On page 0 nothing happens; the jump keeps the current zoom.
        if (nav->currentPage() > 0) nav->jump(nav->currentPage() - 1, {}, nav->currentZoom());
    });
    add("下一页", "PdfNext", [pdf] {
        QPdfPageNavigator* nav = pdf->pageNavigator();
        // Without a document the last page is 0, so the button does nothing.
        const int last = pdf->document() ? pdf->document()->pageCount() - 1 : 0;
        if (nav->currentPage() < last) nav->jump(nav->currentPage() + 1, {}, nav->currentZoom());
    });
    page_ = new QSpinBox(bar_);
    page_->setObjectName(QStringLiteral("PdfPage"));
    // The range stays 1..1 until a ready document lets documentChanged widen it.
    page_->setRange(1, 1);
    bar_->addWidget(page_);
    pages_ = new QLabel(bar_);
    pages_->setObjectName(QStringLiteral("PdfPages"));
    bar_->addWidget(pages_);
    connect(page_, &QSpinBox::editingFinished, this, [this, pdf] {
        // The spin box is one-based and the navigator zero-based: 5 in the box jumps to page 4.
        // The page already shown is not jumped to again.
        const int target = page_->value() - 1;
        if (target != pdf->pageNavigator()->currentPage())
            pdf->pageNavigator()->jump(target, {}, pdf->pageNavigator()->currentZoom());
    });
    bar_->addSeparator();
    add("放大", "PdfZoomIn", [this] { zoomBy(kZoomStep); });
    add("缩小", "PdfZoomOut", [this] { zoomBy(1 / kZoomStep); });
    add("适合宽度", "PdfFit", [pdf] { pdf->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
    bar_->addSeparator();
    add("打印", "PdfPrint", [this] {
        if (print_) print_();
    });
    add("另存副本", "PdfSaveCopy", [this] { saveCopyClick(); });
    // The bar goes on top of the panel only when the panel has a vertical layout; otherwise it
    // stays a child of the panel outside any layout.
    if (auto* layout = qobject_cast<QVBoxLayout*>(panel->layout())) layout->insertWidget(0, bar_);
    bar_->hide();

    connect(view->pdfDocument(), &QPdfDocument::statusChanged, this, &PdfToolBar::documentChanged);
    connect(pdf->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
            &PdfToolBar::pageChanged);
}

// Searches the bar's actions linearly by object name and returns null when none matches.
QAction* PdfToolBar::action(const QString& name) const {
    for (QAction* a : bar_->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void PdfToolBar::documentChanged() {
    QPdfDocument* doc = parts_.content->pageView()->pdfDocument();
    if (doc->status() != QPdfDocument::Status::Ready) {
        // While loading, the bar keeps its state; an error or an unloaded document hides it.
        if (doc->status() != QPdfDocument::Status::Loading) bar_->hide();
        return;
    }
    // A document reporting zero pages still gives the range 1..1.
    const int count = std::max(1, doc->pageCount());
    page_->setRange(1, count);
    pages_->setText(QStringLiteral(" / %1 ").arg(count));
    pageChanged(parts_.content->pageView()->pdfView()->pageNavigator()->currentPage());
    // The rule is asked again for each ready document, so a bar shown for one entry hides for a
    // protected one.
    bar_->setVisible(pdfCopyingAllowed(*parts_.content, parts_.session->folder()));
}

void PdfToolBar::pageChanged(int page) {
    page_->setValue(page + 1);
}

void PdfToolBar::zoomBy(double factor) {
    QPdfView* pdf = parts_.content->pageView()->pdfView();
    // Outside the custom mode, the navigator's current zoom is the starting factor.
    const double now = pdf->zoomMode() == QPdfView::ZoomMode::Custom
                           ? pdf->zoomFactor()
                           : pdf->pageNavigator()->currentZoom();
    pdf->setZoomMode(QPdfView::ZoomMode::Custom);
    // A non-positive start counts as 1.0, and the result stays within 0.1..10: from 9.0, a zoom in
    // gives 11.25, clamped to 10.
    pdf->setZoomFactor(std::clamp((now > 0 ? now : 1.0) * factor, 0.1, 10.0));
}

bool PdfToolBar::saveCopyTo(const QString& file) const {
    // The rule is checked again: the tool bar may be reached while another entry loads.
    if (!pdfCopyingAllowed(*parts_.content, parts_.session->folder())) return false;
    const QString source =
        parts_.content->pageView()->pdfDocument()->property("sourceFile").toString();
    if (source.isEmpty() || !QFile::exists(source)) return false;
    // An existing file is removed first because QFile::copy does not overwrite.
    QFile::remove(file);
    return QFile::copy(source, file);
}

void PdfToolBar::saveCopyClick() {
    const QString file = QFileDialog::getSaveFileName(parts_.window, u("另存副本"), QString(),
                                                      QStringLiteral("PDF (*.pdf)"));
    // A cancelled dialog returns an empty name and saves nothing.
    if (file.isEmpty()) return;
    // Any failure gives the same message, whether it comes from the rule, a missing source or the
    // copy.
    if (!saveCopyTo(file)) parts_.notices->mymessage(u("不能保存到") + file);
}

} // namespace qk::ui
