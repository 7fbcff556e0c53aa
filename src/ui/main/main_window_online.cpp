// The main window's side of the server: the login at start-up, reading a linked book, the
// upload question at closing and the logout at the end.
#include "ui/main/main_window.h"

namespace qk::ui {

void MainWindow::takeForwardedCommandLine(const CommandLine& commandLine) {
    bringToFront();
    // Opening the linked book or going to the start entry comes with the online reading work;
    // the running copy keeps its own book.
    (void)commandLine;
}

bool MainWindow::openLinkedBook() {
    // Opening an online book comes with the download work. Until then the start goes on.
    return false;
}

void MainWindow::showLoginWindow() {
    // Comes with login and user rights.
}

bool MainWindow::askUploadPendingChanges() {
    // Comes with the upload work ("修改的内容还没有上传，是否上传？").
    return false;
}

void MainWindow::closeStartingSplash() {
    // The "starting" splash comes with opening an online book.
}

void MainWindow::linkclosewz() {
    // Web-page associations changed during the run come with the external viewers work.
}

} // namespace qk::ui
