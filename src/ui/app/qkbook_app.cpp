#include "ui/app/qkbook_app.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

#include "catalog/book_folder.h"
#include "shell/command_line.h"
#include "shell/folders.h"
#include "ui/app/program_texts.h"
#include "ui/app/single_instance.h"
#include "ui/app/termination_signals.h"
#include "ui/app/window_picture.h"
#include "ui/bookexe/updater_run.h"
#include "ui/content/content_area.h"
#include "ui/drop/drop_window.h"
#include "ui/export/print_area.h"
#include "ui/login/login_window.h"
#include "ui/main/main_window.h"

namespace qk::ui {

namespace {

constexpr int kScreenshotDelayMs = 400;
// The local book of the home folder, for work without a login and without --book.
constexpr const char* kLocalUser = "local";
constexpr const char* kLocalBookId = "book";
constexpr int kPrintWaitTicks = 300; // 30 s for the entry's display
constexpr int kPrintSettleMs = 300;

std::vector<std::string> toStdArgs(const QStringList& arguments) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& a : arguments)
        out.push_back(a.toStdString());
    return out;
}

// The updater variant is a copy of the program whose file name says so.
bool isUpdaterVariant(const std::filesystem::path& programFile) {
    return programFile.filename().string().find("qkpusoft") != std::string::npos;
}

} // namespace

QkbookApp::QkbookApp(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

QkbookApp::~QkbookApp() {
    // The windows go before the objects they signal to.
    updater_.reset();
    main_.reset();
    drop_.reset();
}

QkbookApp::Options QkbookApp::parseOptions(const QStringList& applicationArguments,
                                           std::filesystem::path programFile) {
    Options options;
    options.programFile = std::move(programFile);
    options.login = true;
    for (qsizetype i = 1; i < applicationArguments.size(); ++i) {
        const QString& a = applicationArguments[i];
        if (a == QLatin1String("--screenshot") && i + 1 < applicationArguments.size()) {
            options.screenshotFile = applicationArguments[++i];
            continue;
        }
        if (a == QLatin1String("--local")) {
            options.login = false;
            continue;
        }
        if (a == QLatin1String("--book") && i + 1 < applicationArguments.size()) {
            options.bookFolder = applicationArguments[++i];
            continue;
        }
        if (a == QLatin1String("--print") && i + 1 < applicationArguments.size()) {
            bool ok = false;
            const int index = applicationArguments[++i].toInt(&ok);
            options.printIndex = ok && index >= 0 ? index : -1;
            continue;
        }
        if (a == QLatin1String("--pdf") && i + 1 < applicationArguments.size()) {
            options.printPdf = applicationArguments[++i];
            continue;
        }
        options.arguments << a;
    }
    return options;
}

QkbookApp::Start QkbookApp::start() {
    // 1.-2. One copy per user: a later start hands its command line over and ends.
    std::filesystem::path temp;
    if (Status s = makePrivateTempFolder(temp); !s) {
        std::fprintf(stderr, "qkbook: %s\n", s.message().c_str());
        exitCode_ = 1;
        return Start::Failed;
    }
    const QString socketName = QString::fromStdString(
        (temp /
         SingleInstance::socketBaseName(isUpdaterVariant(options_.programFile)).toStdString())
            .string());
    if (isUpdaterVariant(options_.programFile)) {
        // The downloaded new version: it takes the old one's place once that has ended.
        updater_ = std::make_unique<UpdaterRun>(
            options_.programFile,
            QString::fromStdString(
                (temp / SingleInstance::socketBaseName(false).toStdString()).string()));
        connect(updater_.get(), &UpdaterRun::finished, this, [this](int code) {
            exitCode_ = code;
            emit finished(code);
        });
        updater_->start();
        return Start::Running;
    }
    instance_ = std::make_unique<SingleInstance>(socketName);
    // A print job is no copy a user works with: it neither hands over nor takes over.
    const bool printJob = options_.printIndex >= 0;
    if (printJob) options_.login = false;
    switch (printJob ? SingleInstance::Role::Primary : instance_->claim(options_.arguments)) {
    case SingleInstance::Role::HandedOver:
        return Start::HandedOver;
    case SingleInstance::Role::Failed:
        // Still usable as a single copy; only the hand-over of later starts is lost.
        std::fprintf(stderr, "qkbook: %s\n", instance_->errorString().toLocal8Bit().constData());
        break;
    case SingleInstance::Role::Primary:
        break;
    }

    // 3.
    QGuiApplication::setApplicationDisplayName(texts::applicationTitle());

    // 4. Drop window and main window; the help-file window comes with its first use.
    drop_ = std::make_unique<DropWindow>();
    main_ = std::make_unique<MainWindow>(drop_.get());
    drop_->setMainWindow(main_.get());
    connect(drop_.get(), &DropWindow::programEnded, this, [this](int code) {
        exitCode_ = code;
        emit finished(code);
    });
    connect(instance_.get(), &SingleInstance::commandLineReceived, main_.get(),
            [this](const QStringList& arguments) {
                main_->takeForwardedCommandLine(parseArgs(toStdArgs(arguments)));
            });
    termination_ = std::make_unique<TerminationSignals>();
    connect(termination_.get(), &TerminationSignals::received, this, [this](int) {
        // Nobody is there to answer questions: what was edited is saved, then the program ends
        // through the drop window's cleanup.
        if (drop_ && !drop_->ended()) {
            main_->saveBeforeEnd();
            drop_->close();
        }
    });

    MainWindow::StartOptions startOptions;
    startOptions.programFile = options_.programFile;
    startOptions.commandLine = parseArgs(toStdArgs(options_.arguments));
    main_->setLoginAtStart(options_.login);
    const StartupResult result = main_->formCreate(startOptions);

    // 5.
    if (result != StartupResult::Ready) {
        drop_->setExitCode(1);
        main_->requestClose();
        return Start::Running;
    }
    // With the login window up, the main window shows once somebody has logged in.
    if (!main_->loginPending()) main_->show();
    if (!options_.bookFolder.isEmpty() || !options_.login) openLocalBook();
    if (!options_.screenshotFile.isEmpty())
        QTimer::singleShot(kScreenshotDelayMs, this, &QkbookApp::takeScreenshot);
    if (printJob) QTimer::singleShot(0, this, &QkbookApp::runPrintJob);
    return Start::Running;
}

void QkbookApp::openLocalBook() {
    // Working locally: the book given with --book, else the local book of the home folder.
    // A folder without a book is where "新建" starts one.
    std::filesystem::path folder(options_.bookFolder.toStdString());
    if (options_.bookFolder.isEmpty()) {
        const BookFoldersResult made =
            createdatapath(main_->folders(), kLocalBookId, kLocalUser, BookPurpose::Local, false);
        if (!made.status) return;
        folder = made.folders.working;
    }
    if (catalog::BookFolder(folder).hasCatalog())
        main_->openBookFolder(folder);
    else
        main_->bookArea()->setNewBookFolder(folder);
}

void QkbookApp::runPrintJob() {
    MainWindow* w = main_.get();
    const catalog::CatalogBook* book = w->book();
    if (!book || options_.printPdf.isEmpty()) {
        endPrintJob(2, QStringLiteral("no book or no PDF file given"));
        return;
    }
    if (static_cast<std::size_t>(options_.printIndex) >= book->tree.size()) {
        endPrintJob(2, QStringLiteral("no entry %1").arg(options_.printIndex));
        return;
    }
    // Refusals are the job's answer, not boxes nobody would close.
    w->printArea()->setRefusalSink([this](const QString& text) { endPrintJob(3, text); });
    ContentArea* content = w->contentArea();
    const int before = content->displaysFinished();
    if (content->currentIndex() == options_.printIndex)
        content->showEntry(options_.printIndex); // shown again: its display ends as a new one
    else
        content->treeChange(options_.printIndex);
    auto waited = std::make_shared<int>(0);
    auto poll = std::make_shared<QTimer>();
    poll->setInterval(100);
    connect(poll.get(), &QTimer::timeout, this, [this, content, before, waited, poll] {
        // The display is over once it says so (pages: after their load report), and the
        // engine gets a moment to lay the page out.
        if (content->displaysFinished() <= before && ++*waited < kPrintWaitTicks) return;
        poll->stop();
        QTimer::singleShot(kPrintSettleMs, this, [this] {
            if (printDone_) return;
            main_->printArea()->printToPdf(options_.printPdf, [this](bool ok, const QString& why) {
                if (printDone_) return;
                if (ok)
                    endPrintJob(0, {});
                else
                    endPrintJob(1, why.isEmpty() ? QStringLiteral("nothing was printed") : why);
            });
        });
    });
    poll->start();
}

void QkbookApp::endPrintJob(int code, const QString& why) {
    if (printDone_) return;
    printDone_ = true;
    if (!why.isEmpty()) std::fprintf(stderr, "qkbook: %s\n", why.toLocal8Bit().constData());
    drop_->setExitCode(code);
    main_->requestClose();
}

void QkbookApp::takeScreenshot() {
    if (!main_) return;
    // The window the user sees: the login window while nobody has logged in; a reader's login
    // stands over the main window.
    const QPixmap picture = main_->loginPending()
                                ? framedPicture(main_->loginWindow())
                                : windowPicture(main_.get(), main_->readerLoginWindow());
    if (!picture.save(options_.screenshotFile)) {
        std::fprintf(stderr, "qkbook: cannot write %s\n",
                     options_.screenshotFile.toLocal8Bit().constData());
        drop_->setExitCode(1);
    }
    main_->requestClose();
}

} // namespace qk::ui
