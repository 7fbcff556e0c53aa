/*
 * Decides how the selected catalog entry is shown and cleans up the temporary files that showing
 * leaves behind. navidata checks the user's levels against the record and snapshots it. It then
 * shows an empty or missing-viewer state, or fetches the content and hands it to showdata, which
 * routes it to the text view, the picture view, a launched program, a viewer window or the page
 * view, possibly through PDF conversion or the template. naviblank drives the page view's
 * navigation, and onPageLoaded and afterLoad react to each load through state_ and navMode_.
 * enableclick re-enables the catalog and deletes the previously displayed temporary file;
 * snapshot_, displayed_ and previousDisplayed_ are the state these steps share.
 */
#include "view/display_dispatcher.h"

#include "view/content_kind.h"

#include <system_error>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/safe_path.h"
#include "view/djvu_convert.h"
#include "view/gbk_literal.h"
#include "view/page/page_background.h"
#include "view/page/page_builders.h"
#include "view/page/page_text.h"
#include "view/page/page_transitions.h"
#include "view/picture_sizing.h"

namespace qk::view {

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& s, const char* needle) {
    return s.find(needle) != std::string::npos;
}

// A lexical prefix test on normalised paths; the trailing '/' keeps "/tmp/ab" from counting as
// inside "/tmp/a". Links are not resolved, and an empty path on either side gives false.
bool inFolder(const fs::path& file, const fs::path& folder) {
    if (folder.empty() || file.empty()) return false;
    auto f = file.lexically_normal().string();
    auto d = folder.lexically_normal().string();
    if (!d.empty() && d.back() != '/') d += '/';
    return f.rfind(d, 0) == 0;
}

bool isOneOf(int k, std::initializer_list<int> ks) {
    for (int x : ks)
        if (k == x) return true;
    return false;
}

// Kinds hosted in place that the page view cannot show itself: converted to PDF.
bool isOfficeKind(int k) {
    // These kinds are converted only while toPdf_ is set.
    return isOneOf(k, {2, 3, 7, 17, 25, 26, 28, 42, 43, 47});
}

} // namespace

DisplayDispatcher::DisplayDispatcher(DisplayViews views, ContentSource& content,
                                     DisplayOptions settings)
    : v_(views), content_(content), settings_(std::move(settings)) {
    // The DjVu converter is held as a replaceable function; this is its default.
    djvuToPdf_ = [](const fs::path& djvu, const fs::path& pdf) {
        return convertDjvuToPdf(djvu, pdf);
    };
}

void DisplayDispatcher::setViewerPresent(Viewer v, bool present) {
    viewers_[static_cast<std::size_t>(v)] = present;
}

bool DisplayDispatcher::viewerPresent(Viewer v) const {
    // None counts as present, so kinds that need no viewer never take the missing-viewer path.
    return v == Viewer::None || viewers_[static_cast<std::size_t>(v)];
}

void DisplayDispatcher::confirmInstalled(const std::string& panelText) {
    std::uint32_t bits = viewersConfirmedBy(panelText);
    // A confirmation only sets flags; it never clears a viewer already marked present.
    for (int i = 0; i < kViewerCount; ++i)
        if (bits & (1u << i)) viewers_[static_cast<std::size_t>(i)] = true;
}

bool DisplayDispatcher::copyProtected() const {
    // Protected when the book forbids copying (bookNoCopy 2) or when navidata found the entry's
    // copy level above the user's.
    return settings_.bookNoCopy == 2 || snapshot_.copyForbidden() == 1;
}

bool DisplayDispatcher::templatePresent() const {
    std::error_code ec;
    return !settings_.pageTemplate.templatePath.empty() &&
           fs::is_regular_file(settings_.pageTemplate.templatePath, ec);
}

std::string DisplayDispatcher::entryBaseName() const {
    return snapshot_.entryId();
}

void DisplayDispatcher::saveInPlaceEdits(bool readerModeSkipsHtml) {
    // Judged by substring of the lower-cased current address, so ".docx" and ".xlsx" also match.
    // Document addresses always save; a page address saves only in design mode, and not in reader
    // mode when readerModeSkipsHtml is set.
    std::string addr = gbk::lower(v_.page.currentAddress());
    if (contains(addr, ".xls") || contains(addr, ".doc") || contains(addr, ".ppt") ||
        contains(addr, ".pps")) {
        v_.page.saveDocument();
    } else if (contains(addr, ".htm") && !(readerModeSkipsHtml && settings_.readerMode)) {
        if (v_.page.designMode()) v_.page.saveDocument(); // `WebBrowser1hsave`
    }
}

bool DisplayDispatcher::navidata(catalog::EntryRecord& record, int index,
                                 const std::string& entryName, bool catalogEmpty) {
    // Recorded before any return, so later loads see whether the catalog is empty.
    catalogEmpty_ = catalogEmpty;
    if (catalogEmpty) return false;
    // An entry above the user's read level is not shown, and current_ keeps the previous entry.
    if (record.readLevel() > user_.read) return false;
    current_ = index;
    currentName_ = entryName;

    // Read-only when the edit level is above the user's; writable only for a user with some edit
    // right outside browse-only; otherwise the setting stays as it was.
    if (record.editLevel() > user_.edit)
        v_.text.setReadOnly(true);
    else if (user_.edit > 0 && !settings_.browseOnly)
        v_.text.setReadOnly(false);

    // The copy and print flags are written into the caller's record before it is snapshotted, so
    // both copies carry them.
    record.setCopyForbidden(record.copyLevel() > user_.copy ? 1 : 0);
    record.setPrintForbidden(record.printLevel() > user_.print ? 1 : 0);
    snapshot_ = record;

    const int kind = record.contentKind();
    // For these kinds, the page now in the view has its in-place edits saved first; pages are
    // skipped in reader mode.
    if (isOneOf(kind, {1, 2, 3, 4, 7, 10, 11, 12, 13, 14, 15, 16, 17, 25})) saveInPlaceEdits(true);

    // Empty content: browse-only books stop after clearing. Otherwise rich text shows the empty
    // editor and other kinds get a blank page copy through naviblank(3).
    if (hasNoContent(record.dataLength(), kind)) {
        v_.host.setPictureButtonsVisible(false);
        v_.message.hide();
        v_.text.clear();
        if (settings_.browseOnly) return true;
        if (kind == view::kind::RichText) {
            v_.page.setVisible(false);
            v_.text.show();
        } else {
            naviblank(3);
            v_.text.hide();
            v_.page.setVisible(true);
        }
        modified_ = false;
        return true;
    }

    Viewer viewer = viewerOf(kind);
    bool convertible = isOfficeKind(kind) && toPdf_;
    // A missing viewer shows its message on a blank page, unless the kind can be converted to PDF
    // or is itself a PDF.
    if (viewer != Viewer::None && !viewerPresent(viewer) && !convertible &&
        kind != view::kind::Pdf) {
        v_.page.setVisible(true);
        v_.page.bringToFront();
        v_.text.hide();
        displayed_.clear();
        naviblank(0);
        v_.message.showMessage(missingViewerMessage(kind, settings_.downloadSite));
        // These kinds re-enable the catalog at once; for the others it happens when the
        // about:blank load reaches onPageLoaded with navMode_ 0.
        if (isOneOf(kind, {4, 20, 21, 22, 23, 24})) enableclick();
        return true;
    }

    // An empty file means no local content for the entry.
    EntryContent c = content_.getwebdatafile(index);
    if (!c.file.empty()) {
        try {
            showdata(c.file, kind, c);
        } catch (const std::exception&) {
            // The display stays as far as it got; the catalog stays usable.
            enableclick();
        }
        return true;
    }
    // No content file: offline reading shows the no-offline-data text, rich text an empty editor,
    // and other kinds just raise the page view as it stands.
    if (settings_.readerMode && settings_.offlineReading) {
        v_.page.setVisible(false);
        v_.text.setText(G("没有离线数据，连接网络下载数据后，可进行阅读!"));
        v_.text.show();
    } else if (kind == view::kind::RichText) {
        v_.page.setVisible(false);
        v_.text.clear();
        v_.text.show();
    } else {
        v_.text.hide();
        v_.page.setVisible(true);
        v_.page.bringToFront();
    }
    modified_ = false;
    return true;
}

void DisplayDispatcher::applyPageScripts(int kind) {
    PageGuard guard;
    guard.noCopy = copyProtected();
    guard.noPrint = snapshot_.printForbidden() == 1;
    guard.selectionToo = settings_.scripts.catalogTabActive;
    v_.page.setGuard(guard);
    std::vector<std::string> scripts;
    // The guard script is added only when copying or printing is blocked for this entry.
    if (guard.noCopy || guard.noPrint) scripts.push_back(engineGuardScript(guard));
    // Reader-mode scripts: auto-scroll unless switched off, and a transition when
    // transitionApplies for this kind and mode.
    if (settings_.readerMode && !settings_.scripts.autoScrollOff)
        scripts.push_back(engineScrollScript(scrollInterval(settings_.scripts.storedInterval)));
    if (settings_.readerMode && transitionApplies(kind, settings_.transitionMode))
        scripts.push_back(engineTransitionScript(settings_.transitionNumber));
    v_.page.setPageScripts(scripts);
}

void DisplayDispatcher::showdata(const fs::path& file, int kind, const EntryContent& header) {
    // Kept so removeShownPages can delete the content file and its resources later.
    contentFile_ = file;
    v_.host.setFontZoomButtonsVisible(kind == view::kind::RichText &&
                                      !settings_.hideFontZoomButtons);

    ReadingScriptOptions scriptOptions = settings_.scripts;
    // The page scripts built below carry this entry's copy protection.
    scriptOptions.copyProtected = copyProtected();

    switch (viewTargetOf(kind)) {
    case ViewTarget::TextView: {
        v_.host.setPictureButtonsVisible(false);
        v_.text.loadFile(file, kind == view::kind::PlainText);
        v_.text.show();
        if (!settings_.browseOnly) {
            std::string addr = gbk::lower(v_.page.currentAddress());
            // Leaving a page or slide for text: IgnoreNextLoad makes onPageLoaded drop the coming
            // about:blank load, edits are saved, and the previously displayed file is made
            // writable and removed.
            if (contains(addr, ".htm") || contains(addr, ".ppt")) {
                state_ = browser_state::IgnoreNextLoad;
                saveInPlaceEdits(false);
                if (!displayed_.empty()) {
                    std::error_code ec;
                    fs::permissions(displayed_, fs::perms::owner_write, fs::perm_options::add, ec);
                    fileutil::removeQuietly(displayed_);
                }
                v_.page.navigate("about:blank");
            }
        }
        v_.text.setWordWrap(snapshot_.wordWrap() != 0);
        if (header.headerField4 == -1) v_.text.applyReadingFormat();
        if (v_.text.isReadOnly()) v_.text.formatTitleLine(80);
        enableclick();
        modified_ = false;
        // In reader mode the unpacked text file is deleted once the view has loaded it.
        if (settings_.readerMode) fileutil::removeQuietly(file);
        // Browse-only entries that use the template are shown as a page: the text is merged into
        // txthtml<current_>.htm in the temp content folder (txthtml12.htm for entry 12) and the
        // text view is hidden. Blank text, or no template output, stays in the text view.
        if (settings_.browseOnly && snapshot_.useTemplate() == 1) {
            std::string text = v_.text.plainText();
            if (!gbk::trim(text).empty()) {
                fs::path page =
                    settings_.tempContentFolder / ("txthtml" + std::to_string(current_) + ".htm");
                TemplateResult r = htmlcmodel(page, text, currentName_, settings_.pageTemplate);
                std::error_code ec;
                if (!r.output.empty() && fs::exists(r.output, ec)) {
                    v_.text.hide();
                    v_.text.clear();
                    // Only transition modes 2 and 3 add the transition to this page.
                    if (settings_.transitionMode == 2 || settings_.transitionMode == 3)
                        htmlxgshow(r.output, 10, settings_.transitionNumber);
                    // htmlgdcopy is skipped when the content header's byte 78 is set.
                    if (!header.headerByte78) {
                        auto appended =
                            htmlgdcopy(r.output, false, v_.text.isReadOnly(), scriptOptions);
                        if (appended.clearClipboard) v_.host.clearClipboard();
                    }
                    applyPageScripts(kind::Html);
                    v_.page.setVisible(true);
                    shownPage_ = r.output;
                    displayed_ = r.displayed;
                    naviblank(7);
                }
            }
        }
        return;
    }
    case ViewTarget::Launch:
        showLaunch(file, false);
        return;
    case ViewTarget::NewerVersion:
        enableclick();
        v_.host.messageBox(newerVersionMessage(settings_.versionText, settings_.displayNameGbk));
        return;
    case ViewTarget::VisioWindow:
    case ViewTarget::CadWindow:
    case ViewTarget::PhotoshopWindow:
        v_.launcher.openViewerWindow(kind, file);
        v_.host.setPictureButtonsVisible(false);
        enableclick();
        return;
    case ViewTarget::PictureView:
        // pictureAsPage 0 uses the picture view. Fit mode 1 shrinks only a picture larger than the
        // view, so an 800x600 image in a 1024x768 view stays as it is; mode 5 fits the height, 6
        // the width, and any other mode leaves the natural size.
        if (snapshot_.pictureAsPage() == 0) {
            v_.page.setVisible(true);
            v_.page.bringToFront();
            v_.text.hide();
            v_.picture.load(file);
            v_.picture.show();
            const int w = v_.picture.imageWidth(), h = v_.picture.imageHeight();
            if (settings_.pictureFitMode == 1 &&
                (w > v_.picture.viewWidth() || h > v_.picture.viewHeight()))
                v_.picture.fitWhole();
            else if (settings_.pictureFitMode == 5)
                v_.picture.fitHeight();
            else if (settings_.pictureFitMode == 6)
                v_.picture.fitWidth();
            v_.host.setPictureButtonsVisible(!settings_.hideZoomButtons);
            enableclick();
            modified_ = false;
            return;
        }
        // A picture shown as a page falls through to the page path below.
        break;
    case ViewTarget::PageView:
        break;
    }

    // Everything else goes through the page view.
    v_.picture.hide();
    fs::path page = file;
    // A picture shown as a page is wrapped in a generated findhtmtmp<n>.htm; n counts up with each
    // wrap, so every wrap writes a new file.
    if (snapshot_.pictureAsPage() == 1 && isOneOf(kind, {11, 12, 14, 15, 16, 27})) {
        ++picturePages_;
        page =
            settings_.tempContentFolder / ("findhtmtmp" + std::to_string(picturePages_) + ".htm");
        writeText(page, picturePageText(safepath::toGbk(file)));
        displayed_ = page;
        contentFile_ = page;
    } else {
        // Paths keep their case here: the file system is case-sensitive.
        displayed_ = file;
    }

    // Set when the page view is to show a PDF instead of a page.
    std::optional<fs::path> pdf;
    // DjVu is converted to djvutmp.pdf beside the content file; a failed or absent converter shows
    // the status message and stops.
    if (kind == view::kind::Djvu) {
        fs::path out = file.parent_path() / "djvutmp.pdf";
        Status s = djvuToPdf_ ? djvuToPdf_(file, out) : Status::error("no DjVu converter");
        if (!s) {
            v_.message.showMessage(gbk::fromUtf8(s.message()));
            enableclick();
            return;
        }
        pdf = out;
    } else if (kind == view::kind::Pdf || header.headerByte14 == 4) {
        pdf = file;
    } else if (isOfficeKind(kind) && toPdf_) {
        pdf = toPdf_(file, kind);
        if (!pdf) {
            v_.message.showMessage(missingViewerMessage(kind, settings_.downloadSite));
            enableclick();
            return;
        }
    }

    if (!pdf) {
        // Reader-mode HTML with the template flag and a template file present is rebuilt through
        // htmlcmodel; an empty output keeps the original page.
        if (settings_.readerMode && snapshot_.useTemplate() == 1 && templatePresent() &&
            kind == view::kind::Html) {
            TemplateResult r = htmlcmodel(page, "", currentName_, settings_.pageTemplate);
            if (!r.output.empty()) {
                page = r.output;
                contentFile_ = r.output;
                displayed_ = r.displayed;
            }
        }
        if (settings_.readerMode) {
            if (transitionApplies(kind, settings_.transitionMode))
                htmlxgshow(page, 10, settings_.transitionNumber);
            auto appended = htmlgdcopy(page, false, v_.text.isReadOnly(), scriptOptions);
            if (appended.clearClipboard) v_.host.clearClipboard();
        }
    }
    applyPageScripts(kind);
    v_.text.hide();
    shownPage_ = page;
    // A PDF is shown directly and re-enables the catalog; a page goes through naviblank(7).
    if (pdf) {
        v_.page.setVisible(true);
        v_.page.showPdf(*pdf);
        enableclick();
    } else {
        v_.page.setVisible(true);
        v_.page.bringToFront();
        naviblank(7);
    }
    modified_ = false;
}

void DisplayDispatcher::showLaunch(const fs::path& file, bool confirmed) {
    auto outcome = launches_.launch(file, settings_.programTempFolder, settings_.readerMode,
                                    confirmed, v_.launcher);
    // NeedsConfirmation keeps the file until the host's answer calls runPendingLaunch.
    switch (outcome) {
    case LaunchTable::Outcome::NeedsConfirmation:
        pendingLaunch_ = file;
        v_.host.confirmProgramRun(file);
        break;
    case LaunchTable::Outcome::Failed:
        v_.host.messageBox(launchFailedMessage());
        break;
    default:
        break;
    }
}

void DisplayDispatcher::runPendingLaunch() {
    if (pendingLaunch_.empty()) return;
    // Taken and cleared before the relaunch, so a second confirmation without a new request does
    // nothing.
    fs::path file = std::move(pendingLaunch_);
    pendingLaunch_.clear();
    showLaunch(file, true);
}

// Mode 0 forgets the displayed file, mode 20 loads the temporary page and returns, 6 acts as 1, 7
// acts as 1 but may go straight to the displayed file, and 3 builds a blank page copy.
void DisplayDispatcher::naviblank(int mode) {
    v_.page.bringToFront();
    if (mode == 0) displayed_.clear();
    if (mode == 20) {
        state_ = browser_state::TemporaryPage;
        postLoadArmed_ = true;
        v_.page.navigate(temporaryPage_.string());
        return;
    }
    // Modes 5, 6 and 7 and the TakeBackFirst state skip saving in-place edits.
    if (!(mode == 5 || mode == 6 || mode == 7) && state_ != browser_state::TakeBackFirst)
        saveInPlaceEdits(false);
    int m = mode == 6 ? 1 : mode;
    const int kind = snapshot_.contentKind();
    std::string target = "about:blank";
    // Kind 10 with displayed_ set loads it directly; other kinds load about:blank first and
    // onPageLoaded follows with displayed_.
    if (m == 7 && isOneOf(kind, {10, 11, 12, 14, 15, 16}) && !displayed_.empty())
        target = displayed_.string();
    if (m == 7) m = 1;
    navMode_ = m;

    // Mode 3 creates htmblank.htm once and copies it to <entryId>.htm inside the temp content
    // folder, falling back to htmblank1.htm when the id is empty or resolveInside refuses the
    // name. Copy errors go into ec.
    if (m == 3) {
        navMode_ = 1;
        fs::path blank = settings_.tempContentFolder / "htmblank.htm";
        std::error_code ec;
        if (!fs::exists(blank, ec)) createhtml(blank, SimplePage{});
        std::string base = entryBaseName();
        auto copy = safepath::resolveInside(settings_.tempContentFolder, base + ".htm");
        if (!copy || base.empty()) copy = settings_.tempContentFolder / "htmblank1.htm";
        fs::copy_file(blank, *copy, fs::copy_options::overwrite_existing, ec);
        state_ = browser_state::BlankForEmpty;
        displayed_ = *copy;
        target = copy->string();
        v_.page.setVisible(true);
    }

    // Browse-only, copy-protected HTML without linked files is wrapped in a frame page
    // kj<current_>.htm in the temp data folder, unless it is the template's htmlmodel1.htm output.
    // The book background is written into the target itself first.
    if (settings_.browseOnly && !catalogEmpty_ && kind == view::kind::Html &&
        snapshot_.filesLinked() == 0 && copyProtected() && target != "about:blank") {
        bool templated =
            snapshot_.useTemplate() && templatePresent() &&
            displayed_ == settings_.pageTemplate.templatePath.parent_path() / "htmlmodel1.htm";
        if (!templated) {
            fs::path frame = settings_.tempDataFolder / ("kj" + std::to_string(current_) + ".htm");
            writeText(frame, framePageText(safepath::toGbk(fs::path(target))));
            if (!settings_.backgroundPicture.empty())
                sethtmlbak(fs::path(target), settings_.backgroundPicture, true,
                           settings_.fixedBackground);
            target = frame.string();
        }
    }
    postLoadArmed_ = true;
    v_.page.navigate(target);
}

void DisplayDispatcher::onPageLoaded(const std::string& address) {
    const bool blank = address.empty() || address == "about:blank";
    // IgnoreNextLoad swallows exactly one load and resets the state.
    if (state_ == browser_state::IgnoreNextLoad) {
        state_ = 0;
        return;
    }
    // Close and redisplay states end here; the state values listed next are reported to the host,
    // then handled like any other load.
    switch (state_) {
    case browser_state::CloseAfterLoad:
        v_.host.closeMainWindow();
        return;
    case browser_state::Redisplay:
        v_.host.redisplaySelected();
        return;
    case browser_state::WordToText:
    case browser_state::AllWordToText:
    case 51:
    case 52:
    case browser_state::TakeBackLast:
        v_.host.stateLoaded(state_, address);
        break;
    case browser_state::TemporaryPage:
        state_ = 0;
        // The temporary page is deleted only when it lies inside the program's temp folder.
        if (inFolder(temporaryPage_, settings_.programTempFolder))
            fileutil::removeQuietly(temporaryPage_);
        return;
    default:
        break;
    }
    if (navMode_ == 0 && blank) enableclick();
    if (!catalogEmpty_ && blank && (navMode_ == 0 || v_.text.isReadOnly()))
        v_.page.setDesignMode(false);
    if ((navMode_ == 0 || navMode_ == 1) && snapshot_.linkKind() != 0) v_.page.bringToFront();
    // States from TakeBackFirst to 60 survive blank loads; every other state is reset by one.
    const bool takingBack = state_ >= browser_state::TakeBackFirst && state_ <= 60;
    if (blank && !takingBack) state_ = 0;
    // Second step of mode 1: after about:blank, load displayed_ and switch to mode 0, so that load
    // comes back here in mode 0.
    if (navMode_ == 1 && blank) {
        navMode_ = 0;
        v_.host.setConfirmEditEnabled(true);
        if (!displayed_.empty()) v_.page.navigate(displayed_.string());
        return;
    }
    // A finished load that is not blank arms afterLoad.
    if (!blank && !v_.page.isBusy()) {
        if (!takingBack) state_ = browser_state::Loaded;
        postLoadArmed_ = true;
    }
}

void DisplayDispatcher::afterLoad(int imageCount, int w, int h, int viewW, int viewH) {
    // Runs once per arming; further calls before another load do nothing.
    if (!postLoadArmed_) return;
    postLoadArmed_ = false;
    const int kind = snapshot_.contentKind();
    // `savebkimage`: before a reader's working copy is removed below.
    if (kind == view::kind::Html) repairBackground();
    // A reader's working copy in the program temp folder is removed after loading, except PDF and
    // Flash files that are not copy-protected.
    if (settings_.readerMode && snapshot_.filesLinked() == 0 &&
        inFolder(displayed_, settings_.programTempFolder)) {
        bool guarded = kind == view::kind::Pdf || kind == view::kind::Flash;
        if (!guarded || copyProtected()) fileutil::removeQuietly(displayed_);
    }
    // Zoom buttons and sizing apply only to a page with exactly one image; fit mode 1 asks
    // changepicsize for mode 3, and modes 5 and 6 pass their own number.
    bool one = imageCount == 1;
    v_.host.setPictureButtonsVisible(one && !settings_.hideZoomButtons);
    if (one) {
        std::optional<PictureSize> size;
        if (settings_.pictureFitMode == 1)
            size = changepicsize(3, 10, w, h, viewW, viewH);
        else if (settings_.pictureFitMode == 5 || settings_.pictureFitMode == 6)
            size = changepicsize(settings_.pictureFitMode, 0, w, h, viewW, viewH);
        if (size) v_.page.runScript(pictureSizeScript(*size));
    }
    if (settings_.browseOnly) removeShownPages();
    if (!catalogEmpty_) enableclick();
}

void DisplayDispatcher::repairBackground() {
    // A background the page names but its folder lacks (a template's picture, say) becomes the
    // book's background picture; the loaded document changes, the file does not.
    std::error_code ec;
    // Nothing to repair without an existing background picture or a displayed file.
    if (settings_.backgroundPicture.empty() ||
        !fs::is_regular_file(settings_.backgroundPicture, ec) || displayed_.empty())
        return;
    auto text = readText(displayed_);
    if (!text) return;
    const BackgroundRepair r =
        savebkimageDecision(bodyBackgroundValue(*text), displayed_.parent_path(),
                            settings_.backgroundPicture, false, settings_.fixedBackground);
    const std::string script = backgroundRepairScript(r);
    if (!script.empty()) v_.page.runScript(script);
}

void DisplayDispatcher::removeShownPages() {
    // Browse-only books keep nothing readable on disk once a page is on screen.
    std::string ext = gbk::lower(displayed_.extension().string());
    // Acts only on .htm or .html pages inside the temp data folder.
    if (!inFolder(displayed_, settings_.tempDataFolder) || (ext != ".htm" && ext != ".html"))
        return;
    fileutil::removeQuietly(displayed_);
    // The templated text page from showdata goes too.
    fileutil::removeQuietly(settings_.tempContentFolder /
                            ("txthtml" + std::to_string(current_) + ".htm"));
    // Copy protection also removes the content file and its resource folder, so a.htm takes
    // a.files with it.
    if (copyProtected() && !contentFile_.empty()) {
        fileutil::removeQuietly(contentFile_);
        std::error_code ec;
        fs::path resources = contentFile_;
        resources.replace_extension(".files");
        fs::remove_all(resources, ec);
    }
}

void DisplayDispatcher::enableclick() {
    v_.host.enableCatalog();
    // The same file as last time leaves nothing to delete.
    if (displayed_ == previousDisplayed_) return;
    const fs::path prev = previousDisplayed_;
    previousDisplayed_ = displayed_;
    if (prev.empty()) return;
    std::string name = gbk::lower(prev.filename().string());
    // Files whose name contains "_ytmpf.htm" are removed wherever they lie.
    if (name.find("_ytmpf.htm") != std::string::npos) {
        fileutil::removeQuietly(prev);
        return;
    }
    // Other files are removed only inside the temp data folder and for entries with link kind 0;
    // .chm, .pdf, .swf and .djvu files are kept.
    if (!inFolder(prev, settings_.tempDataFolder) || snapshot_.linkKind() != 0) return;
    std::string ext = gbk::lower(prev.extension().string());
    if (ext == ".chm" || ext == ".pdf" || ext == ".swf" || ext == ".djvu") return;
    fileutil::removeQuietly(prev);
    if (copyProtected() && (ext == ".htm" || ext == ".html")) {
        std::error_code ec;
        fs::path resources = prev;
        resources.replace_extension(".files");
        fs::remove_all(resources, ec);
    }
}

} // namespace qk::view
