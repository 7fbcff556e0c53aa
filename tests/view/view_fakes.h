/*
 * Recording fakes of the display interfaces. Each override stores its argument in a public vector
 * or field, or bumps a counter, and each getter returns a public field the test sets beforehand. A
 * test can therefore drive the display logic and then read what it asked the page, text and
 * picture views, the message panel, the launcher and the host to do. The vectors keep calls in the
 * order made, which is the only ordering the fakes record. Nothing here changes one fake from
 * another.
 */
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "view/display_dispatcher.h"
#include "view/view_interfaces.h"

// Recording fakes of the view interfaces for the display logic tests.
namespace qk::view {

struct FakePageView : PageView {
    std::vector<std::string> navigations;
    std::vector<std::filesystem::path> pdfs;
    // Starts at about:blank, and navigate only records the address without changing it, so a test
    // must set this field itself to simulate a finished load.
    std::string address = "about:blank";
    bool busy = false;
    int saves = 0;
    bool design = false;
    std::vector<std::string> scripts;
    std::vector<std::string> ran;
    PageGuard guard;
    bool visible = false;
    int fronts = 0;
    double zoom = 1;
    void navigate(const std::string& a) override { navigations.push_back(a); }
    void showPdf(const std::filesystem::path& p) override { pdfs.push_back(p); }
    std::string currentAddress() const override { return address; }
    bool isBusy() const override { return busy; }
    void saveDocument() override { ++saves; }
    bool designMode() const override { return design; }
    void setDesignMode(bool on) override { design = on; }
    void setPageScripts(const std::vector<std::string>& s) override { scripts = s; }
    void setGuard(const PageGuard& g) override { guard = g; }
    void runScript(const std::string& s) override { ran.push_back(s); }
    void setZoomFactor(double f) override { zoom = f; }
    void bringToFront() override { ++fronts; }
    void setVisible(bool v) override { visible = v; }
};

struct FakeTextView : TextView {
    std::vector<std::filesystem::path> loaded;
    // Holds the plain flag of the most recent loadFile only.
    bool lastPlain = false;
    std::string text;
    bool readOnly = false;
    bool wrap = false;
    int readingFormats = 0;
    int titleFormats = 0;
    bool visible = false;
    int clears = 0;
    // Always reports success and leaves text unchanged, so tests set text separately.
    bool loadFile(const std::filesystem::path& f, bool plain) override {
        loaded.push_back(f);
        lastPlain = plain;
        return true;
    }
    void clear() override {
        ++clears;
        text.clear();
    }
    void setText(const std::string& t) override { text = t; }
    std::string plainText() const override { return text; }
    void setReadOnly(bool r) override { readOnly = r; }
    bool isReadOnly() const override { return readOnly; }
    void setWordWrap(bool on) override { wrap = on; }
    void applyReadingFormat() override { ++readingFormats; }
    // The line argument is dropped; only the number of calls is kept.
    void formatTitleLine(int) override { ++titleFormats; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
};

struct FakePictureView : PictureView {
    std::vector<std::filesystem::path> loaded;
    // The image size defaults to 100 by 100 and the view to 800 by 600; tests can change them
    // before calling logic that reads these getters.
    int w = 100, h = 100, vw = 800, vh = 600;
    // Holds the name of the last fit call ("whole", "height" or "width") and stays empty until one
    // is made.
    std::string lastFit;
    bool visible = false;
    bool load(const std::filesystem::path& f) override {
        loaded.push_back(f);
        return true;
    }
    void fitWhole() override { lastFit = "whole"; }
    void fitHeight() override { lastFit = "height"; }
    void fitWidth() override { lastFit = "width"; }
    // zoomBy records nothing.
    void zoomBy(double) override {}
    int imageWidth() const override { return w; }
    int imageHeight() const override { return h; }
    int viewWidth() const override { return vw; }
    int viewHeight() const override { return vh; }
    void show() override { visible = true; }
    void hide() override { visible = false; }
};

struct FakeMessagePanel : MessagePanel {
    std::string shown;
    bool visible = false;
    // Showing a message also marks the panel visible, and hide leaves the shown text in place.
    void showMessage(const std::string& t) override {
        shown = t;
        visible = true;
    }
    void hide() override { visible = false; }
};

struct FakeLauncher : Launcher {
    std::vector<std::filesystem::path> opened;
    // Handles given out by open. activate succeeds only for these, so handles from run, which
    // share the same counter, are never active.
    std::set<std::uint64_t> alive;
    std::uint64_t next = 1;
    // When set, open returns nullopt before it records the path or uses up a handle number.
    bool failOpen = false;
    std::vector<std::vector<std::string>> runs;
    std::vector<std::filesystem::path> played;
    std::vector<std::pair<int, std::filesystem::path>> viewerWindows;
    // The second path argument is ignored.
    std::optional<std::uint64_t> open(const std::filesystem::path& f,
                                      const std::filesystem::path&) override {
        if (failOpen) return std::nullopt;
        opened.push_back(f);
        alive.insert(next);
        return next++;
    }
    bool activate(std::uint64_t h) override { return alive.count(h) > 0; }
    std::optional<std::uint64_t> run(const std::vector<std::string>& argv) override {
        runs.push_back(argv);
        return next++;
    }
    void play(const std::filesystem::path& p) override { played.push_back(p); }
    void openViewerWindow(int kind, const std::filesystem::path& f) override {
        viewerWindows.emplace_back(kind, f);
    }
};

struct FakeHost : DisplayHost {
    std::vector<std::string> messages;
    bool pictureButtons = false;
    bool fontZoomButtons = false;
    int catalogEnables = 0;
    bool confirmEdit = false;
    std::vector<std::filesystem::path> confirmations;
    int closes = 0, redisplays = 0, clipboardClears = 0;
    void messageBox(const std::string& t) override { messages.push_back(t); }
    void setPictureButtonsVisible(bool v) override { pictureButtons = v; }
    void setFontZoomButtonsVisible(bool v) override { fontZoomButtons = v; }
    void enableCatalog() override { ++catalogEnables; }
    void setConfirmEditEnabled(bool e) override { confirmEdit = e; }
    void confirmProgramRun(const std::filesystem::path& p) override { confirmations.push_back(p); }
    void closeMainWindow() override { ++closes; }
    void redisplaySelected() override { ++redisplays; }
    void clearClipboard() override { ++clipboardClears; }
    std::vector<int> loadedStates;
    void stateLoaded(int state, const std::string&) override { loadedStates.push_back(state); }
};

struct FakeContent : ContentSource {
    // Content keyed by index. A missing index yields a default EntryContent, and every request,
    // including a miss, is logged in asked.
    std::map<int, EntryContent> files;
    std::vector<int> asked;
    EntryContent getwebdatafile(int index) override {
        asked.push_back(index);
        auto it = files.find(index);
        return it == files.end() ? EntryContent{} : it->second;
    }
};

} // namespace qk::view
