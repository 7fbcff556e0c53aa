#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

namespace qk::ui {

class DropWindow;
class MainWindow;
class SingleInstance;
class TerminationSignals;
class UpdaterRun;

// The desktop program's entry: the single-instance test, the three long-lived windows and the
// way the program ends.
class QkbookApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::filesystem::path programFile;
        QStringList arguments;  // after the program, without Qt's and our own options
        QString screenshotFile; // grab the main window into this file after start, then end
        QString bookFolder;     // open this book folder after start
        // Start at the login window. The program's command line asks for it unless "--local"
        // is given; without it the author works on local books with full rights.
        bool login = false;
        // A print job: the entry at this index of the book is printed into `printPdf` through
        // the window's print command, and the program ends (-1: no print job).
        int printIndex = -1;
        QString printPdf;
    };
    enum class Start {
        Running,    // run the event loop; `finished` tells when to stop
        HandedOver, // another copy runs and took the command line; end now with 0
        Failed,     // nothing could start; end now with exitCode()
    };

    explicit QkbookApp(Options options, QObject* parent = nullptr);
    ~QkbookApp() override;

    Start start();
    int exitCode() const { return exitCode_; }

    MainWindow* mainWindow() const { return main_.get(); }
    DropWindow* dropWindow() const { return drop_.get(); }
    SingleInstance* instance() const { return instance_.get(); }

    // The program's own options (removed from `arguments`): "--screenshot FILE", "--book DIR",
    // "--local", "--print INDEX --pdf FILE".
    static Options parseOptions(const QStringList& applicationArguments,
                                std::filesystem::path programFile);

signals:
    // The drop window closed and cleaned up; the event loop may stop.
    void finished(int exitCode);

private:
    void openLocalBook();
    void takeScreenshot();
    void runPrintJob();
    void endPrintJob(int code, const QString& why);

    Options options_;
    int exitCode_ = 0;
    bool printDone_ = false;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<TerminationSignals> termination_;
    std::unique_ptr<UpdaterRun> updater_;
    // Destroyed in reverse order: the main window before the drop window it points to.
    std::unique_ptr<DropWindow> drop_;
    std::unique_ptr<MainWindow> main_;
};

} // namespace qk::ui
