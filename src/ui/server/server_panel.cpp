/*
 * The server settings panel: fields for web address, FTP and HTTP paths, FTP user, password, port,
 * space limit and passive mode, plus a log of confirmation steps. N38Click fills the fields from
 * the session's record and shows the panel; Button38Click confirms the settings on a worker thread
 * through online::confirmServer, with a PanelObserver queuing each step back to the log and
 * keeping any fetched book settings for the finish handler. Button32Click lists root folders in
 * the background and a double-click copies one into the FTP path. While busy_ is set the buttons
 * and fields are disabled and most handlers return at once. required_ makes closing without a
 * working configuration ask the program to close.
 */
#include "ui/server/server_panel.h"
#include "ui/widgets/line_edit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>
#include <vector>

#include "online/config_file.h"
#include "online/curl_transport.h"
#include "online/remote_folders.h"
#include "ui/app/gbk_text.h"
#include "ui/login/background_task.h"
#include "ui/login/login_asker.h"
#include "ui/login/online_session.h"

namespace qk::ui {

namespace {

// Plain-text label, so captions are never parsed as rich text.
QLabel* text(QWidget* parent, const QString& t) {
    auto* l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Relays the procedure's steps from the worker thread to the panel, and keeps what must be
// done on the UI thread once it has ended.
class PanelObserver : public online::ConfirmObserver {
public:
    // The panel is held through a QPointer, so steps arriving after it is destroyed are dropped.
    explicit PanelObserver(QPointer<QObject> panel, std::function<void(int, QString)> show)
        : panel_(std::move(panel)), show_(std::move(show)) {}
    void step(int number, std::string_view what) override {
        // The text is copied into a QString on the worker thread before queuing, because the
        // string_view need not outlive this call.
        QString w = QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size()));
        if (!panel_) return;
        // Queued to the panel's thread, so show runs on the UI thread from its event loop, never
        // on the worker.
        QMetaObject::invokeMethod(
            panel_.data(), [show = show_, number, w] { show(number, w); }, Qt::QueuedConnection);
    }
    void applyBookSettings(const std::filesystem::path& bookStart,
                           const std::filesystem::path& bookSettings) override {
        // Called from the worker; the mutex guards the paths against fetched reading them on the
        // UI thread.
        std::lock_guard lock(mutex_);
        bookStart_ = bookStart;
        bookSettings_ = bookSettings;
        fetched_ = true;
    }
    // Returns false, with empty paths, when applyBookSettings was never called during the run.
    bool fetched(std::filesystem::path& start, std::filesystem::path& settings) {
        std::lock_guard lock(mutex_);
        start = bookStart_;
        settings = bookSettings_;
        return fetched_;
    }

private:
    QPointer<QObject> panel_;
    std::function<void(int, QString)> show_;
    std::mutex mutex_;
    std::filesystem::path bookStart_, bookSettings_;
    bool fetched_ = false;
};

// The job keeps the observer alive until the finish handler, which reads the fetched book settings
// from it.
struct ConfirmJob {
    online::ConfirmResult result;
    std::shared_ptr<PanelObserver> observer;
};

struct RootsJob {
    Status status = Status::error("");
    std::vector<std::string> folders;
    // -1 means no folder to preselect; the handler checks this before setting the current row.
    int selected = -1;
};

} // namespace

ServerPanel::ServerPanel(OnlineSession& session, LoginAsker* asker, QWidget* parent)
    : QWidget(parent), session_(session), asker_(asker) {
    // A separate FTP connection used for testing, owned by the panel; the working connection
    // belongs to the session.
    test_ = online::makeCurlFtpConnection();
    // Returns the chosen file, or an empty string when the dialog is cancelled; true asks for a
    // file to save, false for one to open.
    chooseFile_ = [this](bool save) {
        const QString filter = QStringLiteral("文件(*.pz)");
        return save ? QFileDialog::getSaveFileName(this, QStringLiteral("导出配置文件"), QString(),
                                                   filter)
                    : QFileDialog::getOpenFileName(this, QStringLiteral("导入配置文件"), QString(),
                                                   filter);
    };
    buildPanel();
}

ServerPanel::~ServerPanel() {
    // A running procedure must not outlive the connections it uses.
    test_->control().cancel();
    // The session's working connection may be absent, so it is cancelled only when it exists.
    if (session_.work) session_.work->control().cancel();
}

void ServerPanel::buildPanel() {
    setObjectName(QStringLiteral("Panel17"));
    setWindowTitle(QStringLiteral("服务器设置"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    address_ = namedLineEdit(this, "Edit38", 64);
    ftpPath_ = namedLineEdit(this, "Edit39", 128);
    httpPath_ = namedLineEdit(this, "Edit40", 128);
    user_ = namedLineEdit(this, "Edit41", 32);
    password_ = namedLineEdit(this, "Edit42", 16, true);
    port_ = namedLineEdit(this, "Edit43", 5);
    space_ = namedLineEdit(this, "Edit44", 10);
    // row++ sits on the last widget of each grid row, so a label and its field share a row: the
    // address is on row 0, the FTP path and its button on row 1.
    int row = 0;
    grid->addWidget(text(this, QStringLiteral("网址")), row, 0);
    grid->addWidget(address_, row++, 1, 1, 2);
    grid->addWidget(text(this, QStringLiteral("ftp路径")), row, 0);
    grid->addWidget(ftpPath_, row, 1);
    auto* getRoots = new QPushButton(QStringLiteral("获取web路径"), this);
    getRoots->setObjectName(QStringLiteral("Button32"));
    grid->addWidget(getRoots, row++, 2);
    grid->addWidget(text(this, QStringLiteral("http路径")), row, 0);
    grid->addWidget(httpPath_, row++, 1, 1, 2);
    grid->addWidget(text(this, QStringLiteral("ftp用户名")), row, 0);
    grid->addWidget(user_, row++, 1, 1, 2);
    grid->addWidget(text(this, QStringLiteral("ftp密码")), row, 0);
    grid->addWidget(password_, row, 1);
    grid->addWidget(text(this, QStringLiteral("不修改密码则空")), row++, 2);
    grid->addWidget(text(this, QStringLiteral("ftp端口")), row, 0);
    grid->addWidget(port_, row++, 1, 1, 2);
    grid->addWidget(text(this, QStringLiteral("服务器空间")), row, 0);
    grid->addWidget(space_, row, 1);
    grid->addWidget(text(this, QStringLiteral("M")), row++, 2);
    grid->addWidget(text(this, QStringLiteral("0-表示不限空间大小，建议不要设置为0")), row++, 0, 1,
                    3);
    passive_ = new QCheckBox(QStringLiteral("Passive模式"), this);
    passive_->setObjectName(QStringLiteral("CheckBox41"));
    grid->addWidget(passive_, row++, 0, 1, 3);
    outer->addLayout(grid);

    roots_ = new QListWidget(this);
    roots_->setObjectName(QStringLiteral("ListBox3"));
    roots_->setToolTip(QStringLiteral("双击选择"));
    roots_->setMaximumHeight(90);
    // The folder list stays hidden until Button32Click fills it.
    roots_->hide();
    outer->addWidget(roots_);

    auto* note = text(this, QStringLiteral("说明：配置的数据只保存在本机，且有进行加密\n"
                                           "要发给其它人使用，进行导出及导入操作"));
    note->setWordWrap(true);
    outer->addWidget(note);

    steps_ = new QPlainTextEdit(this);
    steps_->setObjectName(QStringLiteral("StepLog"));
    steps_->setReadOnly(true);
    steps_->setMaximumHeight(110);
    outer->addWidget(steps_);

    auto* buttons = new QHBoxLayout;
    auto add = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // Auto-default is turned off for each button; every button goes into buttons_ so setBusy
        // can disable them together.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        buttons_ << b;
        return b;
    };
    buttons->addStretch(1);
    auto* ok = add("Button38", QStringLiteral("确定"));
    auto* exp = add("Button48", QStringLiteral("导出"));
    auto* imp = add("Button52", QStringLiteral("导入"));
    auto* shut = add("Button47", QStringLiteral("关闭"));
    // The root-folder button is added too, so it is disabled while busy although it sits in the
    // grid.
    buttons_ << getRoots;
    outer->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &ServerPanel::Button38Click);
    connect(exp, &QPushButton::clicked, this, &ServerPanel::Button48Click);
    connect(imp, &QPushButton::clicked, this, &ServerPanel::Button52Click);
    connect(shut, &QPushButton::clicked, this, &ServerPanel::Button47Click);
    connect(getRoots, &QPushButton::clicked, this, &ServerPanel::Button32Click);
    connect(passive_, &QCheckBox::clicked, this, &ServerPanel::CheckBox41Click);
    connect(roots_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListBox3DblClick(roots_->row(item)); });
}

std::filesystem::path ServerPanel::configFile() const {
    std::filesystem::path file;
    // An empty path means no config file location could be found; callers test for empty.
    if (!online::configFilePath(session_.state.settingsFolder, session_.state.userId, file))
        return {};
    return file;
}

QString ServerPanel::stepLog() const {
    return steps_->toPlainText();
}

// Every field is converted to GBK as typed; an empty password field means the stored password is
// kept, as the label beside it says.
online::ServerForm ServerPanel::form() const {
    online::ServerForm f;
    f.webAddress = toGbk(address_->text());
    f.ftpPath = toGbk(ftpPath_->text());
    f.httpPath = toGbk(httpPath_->text());
    f.ftpUser = toGbk(user_->text());
    f.ftpPassword = toGbk(password_->text());
    f.port = toGbk(port_->text());
    f.space = toGbk(space_->text());
    return f;
}

void ServerPanel::N38Click(bool required) {
    // required records whether closing without a configuration must end the program.
    required_ = required;
    passive_->setChecked(online::ispassive(session_.state.homeFolder));
    const online::ServerConfig& r = session_.state.record;
    address_->setText(fromGbk(r.webAddress));
    // Defaults fill an empty record: FTP path "wwwroot/book", HTTP path "book", and a space limit
    // of 50 when no web address is stored yet.
    ftpPath_->setText(r.ftpPath.empty() ? QStringLiteral("wwwroot/book") : fromGbk(r.ftpPath));
    httpPath_->setText(r.httpPath.empty() ? QStringLiteral("book") : fromGbk(r.httpPath));
    user_->setText(fromGbk(r.ftpUser));
    // The password is never shown back; the field always starts empty.
    password_->clear();
    port_->setText(QString::number(r.ftpPort));
    space_->setText(r.webAddress.empty() ? QStringLiteral("50") : QString::number(r.spaceLimitMb));
    roots_->hide();
    steps_->clear();
    show();
    raise();
}

void ServerPanel::setBusy(bool busy) {
    // All buttons and fields are enabled or disabled together, and busyChanged lets other code
    // follow.
    busy_ = busy;
    for (QPushButton* b : buttons_)
        b->setEnabled(!busy);
    for (QWidget* w : std::initializer_list<QWidget*>{address_, ftpPath_, httpPath_, user_,
                                                      password_, port_, space_, passive_, roots_})
        w->setEnabled(!busy);
    emit busyChanged(busy);
}

void ServerPanel::appendStep(int number, const QString& what) {
    steps_->appendPlainText(QString::number(number) + QStringLiteral("  ") + what);
}

void ServerPanel::Button38Click() {
    // Needs both the working FTP and the HTTP connections; without them it returns silently.
    if (busy_ || !session_.work || !session_.http) return;
    steps_->clear();
    online::ConfirmInput in;
    in.form = form();
    in.book = book_;
    in.book.userid = session_.state.userId;
    in.book.keys = session_.state.keys;
    // The book id falls back to the session's when book_ has none.
    if (in.book.bookid.empty()) in.book.bookid = session_.state.bookId;
    const std::filesystem::path config = configFile();

    // The step callback checks the QPointer so log lines are skipped once the panel is gone.
    QPointer<ServerPanel> self(this);
    auto observer =
        std::make_shared<PanelObserver>(QPointer<QObject>(this), [self](int n, QString w) {
            if (self) self->appendStep(n, w);
        });
    // The worker captures raw pointers to the state and connections; the destructor's cancel calls
    // are what stop a running job.
    online::ServerState* state = &session_.state;
    online::FtpConnection* test = test_.get();
    online::FtpConnection* work = session_.work.get();
    online::HttpClient* http = session_.http.get();
    // Clears any earlier cancel on both connections so it does not stop this run at once.
    test->control().clearCancel();
    work->control().clearCancel();
    setBusy(true);
    runInBackground<ConfirmJob>(
        this,
        [in, state, test, work, http, config, observer]() {
            ConfirmJob job;
            job.observer = observer;
            job.result =
                online::confirmServer(in, *state, *test, *work, *http, config, observer.get());
            return job;
        },
        [this](ConfirmJob& job) {
            // Runs on the UI thread; busy ends and the values the procedure settled on are written
            // back to the fields whatever the outcome.
            setBusy(false);
            const online::ConfirmResult& r = job.result;
            address_->setText(fromGbk(r.shown.webAddress));
            ftpPath_->setText(fromGbk(r.shown.ftpPath));
            httpPath_->setText(fromGbk(r.shown.httpPath));
            port_->setText(fromGbk(r.shown.port));
            switch (r.outcome) {
            case online::ConfirmResult::Outcome::failed:
                asker_->inform(QString::fromStdString(r.message));
                // On failure the panel stays open, with focus moved to the web address when the
                // result asks for it.
                if (r.focusWebAddress) address_->setFocus();
                return;
            case online::ConfirmResult::Outcome::closedUnchanged:
                // An unchanged configuration closes the panel with no message.
                required_ = false;
                hide();
                return;
            case online::ConfirmResult::Outcome::confirmed:
                break;
            }
            asker_->inform(QString::fromStdString(r.message));
            std::filesystem::path start, settings;
            // Book settings are passed on only when the procedure fetched them during this run.
            if (job.observer && job.observer->fetched(start, settings))
                emit bookSettingsFetched(QString::fromStdString(start.string()),
                                         QString::fromStdString(settings.string()));
            required_ = false;
            emit confirmed();
            // serverChanged is emitted only when the FTP path changed; confirmed is emitted on
            // every confirmation.
            if (r.ftpPathChanged) emit serverChanged();
            hide();
        });
}

void ServerPanel::Button32Click() {
    if (busy_ || !session_.work) return;
    const online::ServerForm f = form();
    // A copy of the record is captured so the worker never reads the session's record while the UI
    // thread may change it.
    const online::ServerConfig record = session_.state.record;
    online::FtpConnection* work = session_.work.get();
    work->control().clearCancel();
    setBusy(true);
    runInBackground<RootsJob>(
        this,
        [f, record, work]() {
            RootsJob job;
            job.status = online::listRootFolders(*work, f, record, job.folders, job.selected);
            return job;
        },
        [this](RootsJob& job) {
            setBusy(false);
            // On failure the folder list is left as it was and stays hidden if it was hidden.
            if (!job.status) {
                asker_->inform(QString::fromStdString(job.status.message()));
                return;
            }
            roots_->clear();
            for (const std::string& name : job.folders)
                roots_->addItem(fromGbk(name));
            if (job.selected >= 0) roots_->setCurrentRow(job.selected);
            roots_->show();
        });
}

void ServerPanel::ListBox3DblClick(int row) {
    // An out-of-range row gives no item and the call returns.
    QListWidgetItem* item = roots_->item(row);
    if (!item) return;
    // A trailing slash is appended, so picking "wwwroot" sets the FTP path to "wwwroot/".
    ftpPath_->setText(item->text() + QStringLiteral("/"));
    roots_->hide();
}

void ServerPanel::CheckBox41Click(bool checked) {
    // Applies the mode to the test connection and, when the session has one, to the working
    // connection, passing the home folder along.
    Status st = session_.work
                    ? online::setPassiveMode(session_.state.homeFolder, checked,
                                             {test_.get(), session_.work.get()})
                    : online::setPassiveMode(session_.state.homeFolder, checked, {test_.get()});
    if (!st) asker_->inform(QString::fromStdString(st.message()));
}

void ServerPanel::Button47Click() {
    // Ignored while a procedure runs.
    if (busy_) return;
    hide();
    // When configuration is required, closing informs the user and asks the program to close.
    if (required_) {
        asker_->inform(QStringLiteral("需要配置后，才可使用!"));
        emit closeProgramRequested();
    }
}

void ServerPanel::Button48Click() {
    if (busy_) return;
    const QString target = chooseFile_ ? chooseFile_(true) : QString();
    if (target.isEmpty()) return;
    std::filesystem::path file = target.toStdString();
    // path += appends to the whole name, so "conf" becomes "conf.pz" and "a.txt" becomes
    // "a.txt.pz".
    if (file.extension() != ".pz") file += ".pz";
    if (Status st = online::exportConfigFile(configFile(), file); !st)
        asker_->inform(QString::fromStdString(st.message()));
}

void ServerPanel::Button52Click() {
    if (busy_ || !session_.work) return;
    const QString source = chooseFile_ ? chooseFile_(false) : QString();
    // A cancelled dialog skips the import and goes straight to the check below.
    if (!source.isEmpty()) {
        const std::filesystem::path config = configFile();
        Status st = config.empty() ? Status::error("需要导入配置文件后，才可使用!")
                                   : online::importConfigFile(source.toStdString(), config,
                                                              session_.state, *session_.work);
        // A failed import is reported, then the check below runs.
        if (!st) {
            asker_->inform(QString::fromStdString(st.message()));
        } else {
            // A successful import clears required, hides the panel and emits both confirmed and
            // serverChanged.
            required_ = false;
            hide();
            emit confirmed();
            emit serverChanged();
            return;
        }
    }
    std::error_code ec;
    const std::filesystem::path config = configFile();
    // When configuration is required and no config file exists, the user is informed and the
    // program is asked to close.
    if (required_ && (config.empty() || !std::filesystem::exists(config, ec))) {
        asker_->inform(QStringLiteral("需要导入配置文件后，才可使用!"));
        emit closeProgramRequested();
    }
}

} // namespace qk::ui
