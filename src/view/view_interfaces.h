#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "view/page/reading_scripts.h"

// The views of the content area as the display logic sees them. ui/ implements them with Qt
// widgets (QWebEngineView, QTextEdit, QGraphicsView, QPdfView); tests use fakes. Texts are GBK,
// scripts UTF-8, paths are file-system paths. No method throws.
namespace qk::view {

// `WebBrowser1` on `Panel5`.
class PageView {
public:
    virtual ~PageView() = default;
    // Navigates to a local page (or any address); "about:blank" for the blank page. The view
    // reports the finished load back through DisplayDispatcher::onPageLoaded.
    virtual void navigate(const std::string& address) = 0;
    // Shows a PDF (entries of kind 4, converted DjVu and office documents).
    virtual void showPdf(const std::filesystem::path& pdf) = 0;
    virtual std::string currentAddress() const = 0;
    virtual bool isBusy() const = 0;
    // The save command for in-place edits (design-mode pages).
    virtual void saveDocument() = 0;
    virtual bool designMode() const = 0;
    virtual void setDesignMode(bool on) = 0;
    // Scripts injected into every page loaded from now on (guard, auto-scroll, transition).
    virtual void setPageScripts(const std::vector<std::string>& utf8Scripts) = 0;
    // What the engine must refuse: context menu, selection, copy, printing.
    virtual void setGuard(const PageGuard& guard) = 0;
    // Runs a script in the loaded page (background repair, picture size, zoom).
    virtual void runScript(const std::string& utf8Script) = 0;
    virtual void setZoomFactor(double factor) = 0;
    virtual void bringToFront() = 0;
    virtual void setVisible(bool visible) = 0;
};

// `RichEdit1` on `Panel19`.
class TextView {
public:
    virtual ~TextView() = default;
    // Rich text (RTF) or plain text (GBK bytes) from a file; false when it cannot be read.
    virtual bool loadFile(const std::filesystem::path& file, bool plainText) = 0;
    virtual void clear() = 0;
    virtual void setText(const std::string& gbkText) = 0; // plain text, replacing the content
    virtual std::string plainText() const = 0;            // GBK, CR LF line breaks
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool isReadOnly() const = 0;
    virtual void setWordWrap(bool on) = 0;
    virtual void applyReadingFormat() = 0;           // `rich1ini1`
    virtual void formatTitleLine(int threshold) = 0; // `txtbtset`
    virtual void show() = 0;                         // `txtpanelshow`
    virtual void hide() = 0;
};

// `picview` on `Panelpic`.
class PictureView {
public:
    virtual ~PictureView() = default;
    virtual bool load(const std::filesystem::path& file) = 0;
    virtual void fitWhole() = 0;
    virtual void fitHeight() = 0;
    virtual void fitWidth() = 0;
    virtual void zoomBy(double factor) = 0;
    virtual int imageWidth() const = 0;
    virtual int imageHeight() const = 0;
    virtual int viewWidth() const = 0;
    virtual int viewHeight() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// `Panel7` with the button "确认已安装".
class MessagePanel {
public:
    virtual ~MessagePanel() = default;
    virtual void showMessage(const std::string& gbkText) = 0;
    virtual void hide() = 0;
};

// Outside programs: the desktop's opener (xdg-open), argument lists, never a shell.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Opens a file with its associated program; a handle (> 0) for the started program, or
    // nullopt when it could not be started.
    virtual std::optional<std::uint64_t> open(const std::filesystem::path& file,
                                              const std::filesystem::path& workingFolder) = 0;
    // Brings the program's window back; false when it is gone.
    virtual bool activate(std::uint64_t handle) = 0;
    // Runs a program with arguments (after the user confirmed it).
    virtual std::optional<std::uint64_t> run(const std::vector<std::string>& argv) = 0;
    // The built-in player.
    virtual void play(const std::filesystem::path& media) = 0;
    // Separate viewer windows (Visio, CAD, Photoshop kinds).
    virtual void openViewerWindow(int kind, const std::filesystem::path& file) = 0;
};

// Everything else the display touches on the main window.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    virtual void messageBox(const std::string& gbkText) = 0;
    virtual void setPictureButtonsVisible(bool visible) = 0; // `btshow`
    virtual void setFontZoomButtonsVisible(bool visible) = 0;
    virtual void enableCatalog() = 0;                     // part of `enableclick`
    virtual void setConfirmEditEnabled(bool enabled) = 0; // "确认修改"
    // A program that came with a book is about to run: ask, then call
    // DisplayDispatcher::runPendingLaunch() when the user agrees.
    virtual void confirmProgramRun(const std::filesystem::path& program) = 0;
    virtual void closeMainWindow() = 0;   // browser state 11
    virtual void redisplaySelected() = 0; // browser state 20
    // Load reports that belong to other work: 13 and 15 (Word documents to text), 51-53
    // (taking back an outside edit).
    virtual void stateLoaded(int browserState, const std::string& address) = 0;
    virtual void clearClipboard() = 0; // after `htmlnocopy`
};

} // namespace qk::view
