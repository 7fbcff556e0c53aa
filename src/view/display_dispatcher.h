#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "catalog/entry_record.h"
#include "shell/status.h"
#include "view/content_kind.h"
#include "view/launch_table.h"
#include "view/page/page_template.h"
#include "view/page/reading_scripts.h"
#include "view/view_interfaces.h"

// The display dispatcher (`navidata`, `showdata`, `naviblank` and the page view's load
// report): picks the view for an entry's content kind, runs the page pipeline on pages shown
// to readers, and keeps the navigation state between a navigation and its load report.
namespace qk::view {

// The user's four levels in force (Part of the login's rights; full rights when authoring).
struct UserLevels {
    int read = 255;
    int edit = 255;
    int copy = 255;
    int print = 255;
};

struct DisplayOptions {
    bool readerMode = false;
    bool browseOnly = false;
    int bookNoCopy = 0;     // book-wide no-copy setting; 2 protects every entry
    int pictureFitMode = 0; // 0 none, 1 fit larger, 5 fit height, 6 fit width
    bool hideZoomButtons = false;
    bool hideFontZoomButtons = false; // "28.文本格式显示字体缩放图标"
    int transitionMode = 0;           // 0 none, 1 pictures, 2 pages, 3 both
    int transitionNumber = 50;
    ReadingScriptOptions scripts; // interval and auto-scroll (copy flags are filled per entry)
    bool fixedBackground = false; // "86.背景水印效果(背景固定)"
    std::filesystem::path backgroundPicture; // the book's background picture
    TemplateSetup pageTemplate;
    std::filesystem::path tempContentFolder; // temp data folder + book id
    std::filesystem::path tempDataFolder;
    std::filesystem::path programTempFolder;
    std::string versionText = "2.4.3";
    std::string displayNameGbk;
    std::string downloadSite;    // CEB and GD messages
    bool offlineReading = false; // online book read without a downloaded copy
};

// The content store's answer for an entry: its working file (empty when there is none) and
// the content header fields the display reads.
struct EntryContent {
    std::filesystem::path file;
    std::int32_t headerField4 = 0; // -1: apply the reading format
    std::uint8_t headerByte14 = 0; // 4: shown in the PDF view
    std::uint8_t headerByte78 = 0; // set: no copy guards on text pages
};

class ContentSource {
public:
    virtual ~ContentSource() = default;
    // `getwebdatafile` (mode 10): unpacks (downloads) the entry's content.
    virtual EntryContent getwebdatafile(int index) = 0;
};

struct DisplayViews {
    PageView& page;
    TextView& text;
    PictureView& picture;
    MessagePanel& message;
    Launcher& launcher;
    DisplayHost& host;
};

// Browser state codes carried from a navigation to its load report.
namespace browser_state {
inline constexpr int Idle = 0;
inline constexpr int Loaded = 1;
inline constexpr int CloseAfterLoad = 11;
inline constexpr int WordToText = 13;
inline constexpr int AllWordToText = 15;
inline constexpr int Redisplay = 20;
inline constexpr int BlankForEmpty = 30;
inline constexpr int IgnoreNextLoad = 44;
inline constexpr int TakeBackFirst = 50;
inline constexpr int TakeBackLast = 53;
inline constexpr int TemporaryPage = 60;
} // namespace browser_state

class DisplayDispatcher {
public:
    DisplayDispatcher(DisplayViews views, ContentSource& content, DisplayOptions settings);

    void setSettings(DisplayOptions s) { settings_ = std::move(s); }
    const DisplayOptions& settings() const { return settings_; }
    void setUserLevels(UserLevels l) { user_ = l; }
    // Viewer-present flags (set from the desktop's associations, or "确认已安装").
    void setViewerPresent(Viewer v, bool present);
    bool viewerPresent(Viewer v) const;
    // `Button35Click`: marks the viewers the shown message names; the caller re-displays.
    void confirmInstalled(const std::string& panelTextGbk);
    // Converts office documents to PDF for display (LibreOffice); unset: viewer message.
    void setDocumentConverter(
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path&, int)> f) {
        toPdf_ = std::move(f);
    }
    void setDjvuConverter(
        std::function<Status(const std::filesystem::path&, const std::filesystem::path&)> f) {
        djvuToPdf_ = std::move(f);
    }

    // `navidata`: shows entry `index` whose catalog record is `record` (bytes 159 and 161 are
    // recomputed from the user's levels). Returns false when nothing was shown.
    bool navidata(catalog::EntryRecord& record, int index, const std::string& entryNameGbk,
                  bool catalogEmpty = false);
    // `showdata`: shows a content file of a kind.
    void showdata(const std::filesystem::path& file, int kind, const EntryContent& header);
    // `naviblank`: modes 0, 3, 5, 6, 7, 20.
    void naviblank(int mode);
    // The page view's load report.
    void onPageLoaded(const std::string& address);
    // Post-load timer (`Timer9`): `imageCount` images in the loaded page, the first `w` x `h`.
    void afterLoad(int imageCount, int firstImageWidth, int firstImageHeight, int viewW, int viewH);
    // Runs a launch the user confirmed.
    void runPendingLaunch();

    // State, read by the UI and the tests.
    int currentIndex() const { return current_; }
    const catalog::EntryRecord& snapshot() const { return snapshot_; }
    const std::filesystem::path& displayedFile() const { return displayed_; }
    const std::filesystem::path& contentFile() const { return contentFile_; }
    const std::filesystem::path& shownPage() const { return shownPage_; }
    int navigationMode() const { return navMode_; }
    int browserState() const { return state_; }
    void setBrowserState(int s) { state_ = s; }
    void setTemporaryPage(std::filesystem::path p) { temporaryPage_ = std::move(p); }
    int picturePageCounter() const { return picturePages_; }
    bool modified() const { return modified_; }
    bool copyProtected() const;
    bool templatePresent() const;
    bool postLoadArmed() const { return postLoadArmed_; }
    const LaunchTable& launchTable() const { return launches_; }

private:
    void enableclick();
    void removeShownPages();
    void saveInPlaceEdits(bool readerModeSkipsHtml);
    void showLaunch(const std::filesystem::path& file, bool confirmed);
    void applyPageScripts(int kind);
    void repairBackground();
    std::string entryBaseName() const;

    DisplayViews v_;
    ContentSource& content_;
    DisplayOptions settings_;
    UserLevels user_;
    std::array<bool, kViewerCount> viewers_{};
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&, int)> toPdf_;
    std::function<Status(const std::filesystem::path&, const std::filesystem::path&)> djvuToPdf_;

    int current_ = -1;
    std::string currentName_;
    bool catalogEmpty_ = false;
    catalog::EntryRecord snapshot_;
    std::filesystem::path contentFile_;
    std::filesystem::path displayed_;
    std::filesystem::path previousDisplayed_;
    std::filesystem::path shownPage_;
    std::filesystem::path temporaryPage_;
    std::filesystem::path pendingLaunch_;
    int navMode_ = 0;
    int state_ = 0;
    int picturePages_ = 0;
    bool modified_ = false;
    bool postLoadArmed_ = false;
    LaunchTable launches_;
};

} // namespace qk::view
