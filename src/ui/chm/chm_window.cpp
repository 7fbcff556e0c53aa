/*
 * Builds the help-file window and runs one export at a time. setup() presets the navigation width
 * and the last output path from the settings file. Showing the window checks for the compiler. The
 * browse button picks and remembers the output, and the start button calls generate(). generate()
 * copies the book, options, output path and compiler into a background job, and progress and
 * compiler lines come back as queued calls. done() restores the buttons, writes the result
 * messages and opens the output on success. busy_ stops a second run, and a FormShow reset, while
 * a job is running.
 */
#include "ui/chm/chm_window.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

#include "export/chm/chm_export.h"
#include "shell/gbk.h"
#include "shell/ini_file.h"
#include "shell/safe_path.h"
#include "ui/app/gbk_text.h"
#include "ui/login/background_task.h"

namespace qk::ui {

namespace fs = std::filesystem;

namespace {
// Turns the UTF-8 source literals into QString.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// The ini section and key that hold the last chosen output path, stored as GBK.
constexpr const char* kSection = "chm";
constexpr const char* kKey = "chmfile";
} // namespace

ChmWindow::ChmWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Fchm"));
    setWindowTitle(QStringLiteral("n"));
    // Closing this window does not end the application, even if it is the last window left.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    resize(620, 460);

    auto* grid = new QGridLayout(this);
    // Names each control and returns it, so creating, naming and placing fit in one expression.
    // Each cast back is exact because the call receives the widget it just made.
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    grid->addWidget(named(new QLabel(u("要生成CHM的文件名"), this), "Label1"), 0, 0);
    path_ = static_cast<QLineEdit*>(named(new QLineEdit(this), "Edit1"));
    // Read-only: only the save dialog and generate() set the path.
    path_->setReadOnly(true);
    grid->addWidget(path_, 0, 1, 1, 2);
    browse_ = static_cast<QPushButton*>(named(new QPushButton(u("浏览"), this), "Button1"));
    grid->addWidget(browse_, 0, 3);

    home_ = static_cast<QCheckBox*>(named(new QCheckBox(u("生成首页目录链接"), this), "CheckBox1"));
    favourites_ = static_cast<QCheckBox*>(named(new QCheckBox(u("显示收藏夹"), this), "CheckBox2"));
    search_ = static_cast<QCheckBox*>(named(new QCheckBox(u("显示搜索"), this), "CheckBox3"));
    advanced_ = static_cast<QCheckBox*>(
        named(new QCheckBox(u("显示高级搜索(可只搜索目录等)"), this), "CheckBox4"));
    noToolbar_ =
        static_cast<QCheckBox*>(named(new QCheckBox(u("不显示工具栏"), this), "CheckBox5"));
    index_ = static_cast<QCheckBox*>(named(new QCheckBox(u("显示索引"), this), "CheckBox6"));
    // Favourites, search, advanced search and index start checked; the home-page link and
    // no-toolbar options start unchecked.
    favourites_->setChecked(true);
    search_->setChecked(true);
    advanced_->setChecked(true);
    index_->setChecked(true);
    grid->addWidget(home_, 1, 0, 1, 2);
    grid->addWidget(favourites_, 1, 2, 1, 2);
    grid->addWidget(search_, 2, 0, 1, 2);
    grid->addWidget(advanced_, 2, 2, 1, 2);
    grid->addWidget(noToolbar_, 3, 0, 1, 2);
    grid->addWidget(index_, 3, 2, 1, 2);
    grid->addWidget(named(new QLabel(u("目录框大小"), this), "Label2"), 4, 0);
    width_ = static_cast<QSpinBox*>(named(new QSpinBox(this), "SpinEdit1"));
    width_->setRange(50, 2000);
    grid->addWidget(width_, 4, 1);
    start_ = static_cast<QPushButton*>(named(new QPushButton(u("生成chm文件"), this), "Button2"));
    grid->addWidget(start_, 4, 3);
    grid->addWidget(
        named(new QLabel(u("说明：chm格式支持文本、网页、jpg、gif、bmp图片"), this), "Label3"), 5,
        0, 1, 4);
    grid->addWidget(named(new QLabel(u("标题、网页模板等更多设置看使用帮助"), this), "Label4"), 6,
                    0, 1, 4);
    progress_ = static_cast<QLabel*>(named(new QLabel(u("正在生成,请稍候..."), this), "Panel1"));
    progress_->setTextFormat(Qt::PlainText);
    progress_->hide();
    grid->addWidget(progress_, 7, 0, 1, 4);
    messages_ = static_cast<QTextBrowser*>(named(new QTextBrowser(this), "RichEdit1"));
    // Addresses in the messages open outside, in the desktop's browser.
    messages_->setOpenLinks(false);
    connect(messages_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (setup_.open)
            setup_.open(url);
        else
            QDesktopServices::openUrl(url);
    });
    grid->addWidget(messages_, 8, 0, 1, 4);
    log_ = static_cast<QListWidget*>(named(new QListWidget(this), "ListBox1"));
    lines_ = static_cast<QListWidget*>(named(new QListWidget(this), "ListBox2"));
    grid->addWidget(log_, 9, 0, 1, 2);
    grid->addWidget(lines_, 9, 2, 1, 2);

    connect(browse_, &QPushButton::clicked, this, &ChmWindow::Button1Click);
    connect(start_, &QPushButton::clicked, this, &ChmWindow::Button2Click);
    // The compiler is looked up once, at construction; setCompiler can replace it, for example in
    // tests.
    compiler_ = exports::chmCompiler();
}

void ChmWindow::setup(ChmSetup setup) {
    setup_ = std::move(setup);
    // A width of zero or less presets 200. A value outside 50..2000 is clamped by the spin box, so
    // 5000 shows as 2000.
    width_->setValue(setup_.catalogWidth > 0 ? setup_.catalogWidth : 200);
    if (!setup_.settingsFile.empty()) {
        const std::string last = readinifile(setup_.settingsFile, kSection, kKey);
        path_->setText(fromGbk(last));
    }
}

void ChmWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void ChmWindow::FormShow() {
    // While a job runs, a re-show leaves the messages and the start button as they are.
    if (busy_) return;
    messages_->clear();
    // Without a compiler, the start button stays disabled until the next show finds one.
    if (compiler_.empty()) {
        messages_->setPlainText(u(exports::chmtext::kNoCompiler));
        start_->setEnabled(false);
        return;
    }
    start_->setEnabled(true);
}

// Read from the check boxes on each call; the window bounds come from setup().
exports::ChmOptions ChmWindow::options() const {
    exports::ChmOptions o;
    o.homePage = home_->isChecked();
    o.favourites = favourites_->isChecked();
    o.search = search_->isChecked();
    o.advancedSearch = advanced_->isChecked();
    o.hideToolbar = noToolbar_->isChecked();
    o.index = index_->isChecked();
    o.navigationWidth = width_->value();
    o.window = setup_.window;
    return o;
}

void ChmWindow::Button1Click() {
    QString chosen =
        QFileDialog::getSaveFileName(this, u("选择生成的chm的文件夹及输入文件名"), path_->text(),
                                     QStringLiteral("chm文件(CHM) (*.CHM *.chm)"));
    if (chosen.isEmpty()) return;
    // The chosen name passes through chmOutputName before it is shown and remembered, so later
    // runs start from the adjusted name.
    const fs::path out = exports::chmOutputName(fs::path(chosen.toStdString()));
    path_->setText(QString::fromStdString(out.string()));
    // Stored as GBK, matching the way setup() reads it back.
    if (!setup_.settingsFile.empty())
        writeinifile(setup_.settingsFile, kSection, kKey, gbk::fromUtf8(out.string()));
}

void ChmWindow::Button2Click() {
    // With no path, the note is shown and the dialog opens. Cancelling the dialog ends the click
    // without generating.
    if (path_->text().isEmpty()) {
        messages_->setPlainText(u(exports::chmtext::kNoOutput));
        Button1Click();
        if (path_->text().isEmpty()) return;
    }
    generate(fs::path(path_->text().toStdString()));
}

// The progress label shows only the newest line, while lines_ keeps every line.
void ChmWindow::say(const QString& line) {
    progress_->setText(line);
    lines_->addItem(line);
}

void ChmWindow::generate(const fs::path& output) {
    if (busy_) return;
    // A missing book or tree, or an empty tree, ends at once with finished(false) and leaves the
    // window usable.
    if (!setup_.book || !setup_.book->tree || setup_.book->tree->empty()) {
        messages_->setPlainText(u(exports::chmtext::kEmptyCatalog));
        emit finished(false);
        return;
    }
    // busy_ and the disabled buttons prevent a second run until done() resets them.
    busy_ = true;
    start_->setEnabled(false);
    browse_->setEnabled(false);
    progress_->setText(u("正在生成,请稍候..."));
    progress_->show();
    log_->clear();
    lines_->clear();
    path_->setText(QString::fromStdString(output.string()));

    // If the window is destroyed before a queued line arrives, the QPointer is null and the line
    // is dropped.
    QPointer<ChmWindow> self(this);
    // Runs on the worker thread. Each line is queued onto the window's thread; compiler lines go
    // to log_, and other lines go to say() and the progress label.
    auto post = [self](QString line, bool compilerLine) {
        QMetaObject::invokeMethod(
            self,
            [self, line, compilerLine] {
                if (!self) return;
                if (compilerLine)
                    self->log_->addItem(line);
                else
                    self->say(line);
            },
            Qt::QueuedConnection);
    };
    exports::ExportReport report;
    report.progress = [post](const std::string& gbkLine) { post(fromGbk(gbkLine), false); };
    // Failure lines are shown the same way as progress lines.
    report.failure = report.progress;
    // The job gets its own copies of the book, options and paths, so it never reads the window's
    // members.
    const exports::ExportBook book = *setup_.book;
    const exports::ChmOptions opts = options();
    const fs::path compiler = compiler_;
    // The first callable runs off the window's thread; the second hands the finished job to
    // done().
    runInBackground<exports::ChmJob>(
        this,
        [book, opts, output, compiler, report, post] {
            return exports::exportChm(
                book, opts, output, compiler, report,
                [post](const std::string& line) { post(QString::fromStdString(line), true); });
        },
        [this](exports::ChmJob& job) { done(job); });
}

// Stores the job as lastJob() and re-enables start only when a compiler is known.
void ChmWindow::done(exports::ChmJob& job) {
    busy_ = false;
    last_ = job;
    browse_->setEnabled(true);
    start_->setEnabled(!compiler_.empty());
    progress_->hide();
    const bool ok = job.status.ok();
    QString text;
    // Messages come in this order: the frame-template refusal, each failure line, the dropped
    // search, and then either the done text or the compile failure with the status message.
    if (job.frameTemplateRefused) text += u(exports::chmtext::kFrameTemplate) + QLatin1Char('\n');
    for (const std::string& f : job.failuresGbk)
        text += fromGbk(f) + QLatin1Char('\n');
    if (job.searchDropped) text += u(exports::chmtext::kSearchDropped) + QLatin1Char('\n');
    if (ok) {
        text += u(exports::chmtext::kDone);
    } else {
        text += u(exports::chmtext::kCompileFailed) + QLatin1Char('\n') +
                QString::fromStdString(job.status.message());
    }
    messages_->setPlainText(text);
    // A successful output is opened through setup_.open when it is set, and otherwise through the
    // desktop.
    if (ok) {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(job.output.string()));
        if (setup_.open)
            setup_.open(url);
        else
            QDesktopServices::openUrl(url);
    }
    // A clean run closes the window; one with something to say leaves it open.
    if (ok && !job.searchDropped && job.failuresGbk.empty() && !job.frameTemplateRefused) close();
    emit finished(ok);
}

} // namespace qk::ui
