/*
 * Builds a small book on disk for content-area tests. The constructor makes a working folder and
 * temp folders under a temporary directory. Each add call puts a new top-level node with a fresh
 * record into the catalog tree, writes or fakes its data file through the store save functions,
 * and returns the node's absolute index. contentBook hands the content area the book together with
 * that folder layout. The free helpers write PNG and PDF files at test time, convert RTF to .docx
 * through an office program, and wait for displays to finish.
 */
#include "content_book_fixture.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <chrono>

#include "shell/file_util.h"
#include "shell/gbk.h"
#include "shell/run_program.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "ui/content/viewer_detection.h"
#include "ui_test_support.h"

namespace contenttest {

namespace fs = std::filesystem;
using namespace qk;

// Working and temp folders live under the temporary directory, and both temp subfolders exist
// before any area opens the book.
TestBook::TestBook() {
    working_ = dir_.path() / "book";
    temp_ = dir_.path() / "tmp";
    fs::create_directories(working_);
    fs::create_directories(temp_ / "webtmpdata");
    fs::create_directories(temp_ / "webqktmp1");
}

ui::ContentBook TestBook::contentBook() const {
    ui::ContentBook b;
    // contentBook is const but ContentBook holds a non-const pointer, so the area can still change
    // the book through it.
    b.book = const_cast<catalog::CatalogBook*>(&book_);
    b.folders.working = working_;
    b.folders.tempData = temp_ / "webtmpdata";
    // The book id is also the folder name under tempData that tests delete to force reading from
    // the data file.
    b.folders.bookIdGbk = "testbook";
    b.programTemp = temp_;
    return b;
}

catalog::CatalogNode* TestBook::addNode(const std::string& name) {
    catalog::NewEntryOptions o;
    o.creator = "author";
    // entriesBefore is the tree size before the insertion, so the third entry gets 2.
    o.entriesBefore = book_.tree.size();
    o.richTextActive = true;
    return book_.tree.insert(nullptr, catalog::Attach::Add, gbk::fromUtf8(name),
                             catalog::EntryRecord::makeNew(o));
}

fs::path TestBook::dataFile(int index) const {
    // The optional path is dereferenced without a check, so the record must yield a data file
    // path.
    return *store::dataFilePath(working_,
                                book_.tree.nodeAt(static_cast<std::size_t>(index))->record());
}

catalog::EntryRecord& TestBook::record(int index) {
    return book_.tree.nodeAt(static_cast<std::size_t>(index))->record();
}

namespace {
int saveText(TestBook& b, catalog::CatalogNode* n, const std::string& text, bool plain,
             const fs::path& scratch) {
    store::CurrentEntry cur{store::EntryHeader::fresh(n->record()), 0};
    store::ChangeFlags flags;
    store::SaveContext ctx{*store::dataFilePath(b.working(), n->record()), b.book().keys, 0};
    // The text goes into the entry's data file; plain selects plain-text storage instead of RTF.
    auto out = store::savedata(n->record(), cur, flags, text, plain, scratch, ctx);
    // A failed save throws, so a broken fixture stops the test instead of leaving an entry without
    // data.
    if (!out.ok()) throw std::runtime_error("savedata: " + out.status.message());
    return static_cast<int>(b.book().tree.indexOf(n));
}
} // namespace

int TestBook::addRichText(const std::string& name, const std::string& rtf) {
    return saveText(*this, addNode(name), rtf, false, dir_.path() / "scratch");
}

int TestBook::addPlainText(const std::string& name, const std::string& textGbk) {
    return saveText(*this, addNode(name), textGbk, true, dir_.path() / "scratch");
}

int TestBook::addFile(const std::string& name, const fs::path& file, int kind) {
    catalog::CatalogNode* n = addNode(name);
    store::CurrentEntry cur{store::EntryHeader::fresh(n->record()), 0};
    store::ChangeFlags flags;
    store::SaveContext ctx{dataFile(static_cast<int>(book_.tree.indexOf(n))), book_.keys, 0};
    fs::path resources = file;
    // A folder beside the file with the same stem plus ".files" (page.htm with page.files, say) is
    // passed in as its resources; otherwise an empty path is passed.
    resources.replace_extension(".files");
    auto out = store::saveMainFile(n->record(), cur, flags, file,
                                   fs::is_directory(resources) ? resources : fs::path(),
                                   static_cast<std::uint8_t>(kind), ctx);
    if (!out.ok()) throw std::runtime_error("saveMainFile: " + out.status.message());
    return static_cast<int>(book_.tree.indexOf(n));
}

int TestBook::addPageWithPicture(const std::string& name, int w, int h) {
    // Each page gets its own folder named by the current entry count, so the third entry uses
    // src/2 and pages never share files.
    const fs::path folder = dir_.path() / "src" / std::to_string(book_.tree.size());
    fs::create_directories(folder / "page.files");
    writePng(folder / "page.files" / "pic.png", w, h);
    // The HTML declares gb2312 and is therefore written as GBK bytes to match.
    const std::string html = gbk::fromUtf8(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
        "<title>页</title></head><body><p id=\"t\">网页正文</p>"
        "<img src=\"page.files/pic.png\"></body></html>");
    fileutil::writeFileAtomic(folder / "page.htm", html);
    // addFile finds page.files beside page.htm and saves the picture together with the page.
    return addFile(name, folder / "page.htm", 10);
}

int TestBook::addMissingData(const std::string& name) {
    catalog::CatalogNode* n = addNode(name);
    // The record claims 1000 bytes of content, but no data file is written.
    n->record().setContentKind(0);
    n->record().setDataLength(1000);
    return static_cast<int>(book_.tree.indexOf(n));
}

int TestBook::addCorruptData(const std::string& name) {
    catalog::CatalogNode* n = addNode(name);
    n->record().setContentKind(0);
    n->record().setDataLength(1000);
    const int index = static_cast<int>(book_.tree.indexOf(n));
    fs::create_directories(dataFile(index).parent_path());
    // 700 filler bytes, fewer than the 1000 claimed, stand where the data file should be; its
    // folder is created first.
    fileutil::writeFileAtomic(dataFile(index), std::string(700, '\x5a'));
    return index;
}

int TestBook::addKind(const std::string& name, int kind) {
    catalog::CatalogNode* n = addNode(name);
    n->record().setContentKind(static_cast<std::uint8_t>(kind));
    // The content length is 1000 but no file exists; addEmpty below differs only in a length of 0.
    n->record().setDataLength(1000);
    return static_cast<int>(book_.tree.indexOf(n));
}

int TestBook::addEmpty(const std::string& name, int kind) {
    catalog::CatalogNode* n = addNode(name);
    n->record().setContentKind(static_cast<std::uint8_t>(kind));
    n->record().setDataLength(0);
    return static_cast<int>(book_.tree.indexOf(n));
}

fs::path writePng(const fs::path& file, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(40, 120, 200));
    QPainter p(&img);
    // A block of half the size is drawn in the middle: on a 40 by 30 image it is 20 by 15 at (10,
    // 7).
    p.fillRect(w / 4, h / 4, w / 2, h / 2, QColor(250, 200, 30));
    p.end();
    img.save(QString::fromStdString(file.string()), "PNG");
    return file;
}

fs::path writePdf(const fs::path& file, const QString& text) {
    QPdfWriter writer(QString::fromStdString(file.string()));
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter p(&writer);
    QFont f = p.font();
    f.setPointSize(24);
    p.setFont(f);
    // The text is centred in the top third of an A5 page at 24 points.
    p.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter, text);
    p.end();
    return file;
}

fs::path makeDocx(const fs::path& folder, const std::string& rtf) {
    const fs::path office = ui::officeProgram();
    // When no office program is found, no docx can be made, and this is reported as an empty path.
    if (office.empty()) return {};
    fs::create_directories(folder);
    const fs::path source = folder / "doc.rtf";
    fileutil::writeFileAtomic(source, rtf);
    // A user profile inside the given folder keeps the headless run apart from any other profile.
    const std::string profile = "file://" + (folder / "lo-profile").string();
    auto r = process::run({office.string(), "-env:UserInstallation=" + profile, "--headless",
                           "--norestore", "--convert-to", "docx:MS Word 2007 XML", "--outdir",
                           folder.string(), source.string()},
                          std::chrono::seconds(180));
    const fs::path docx = folder / "doc.docx";
    // Any failure, whether a non-zero exit or a missing output file, gives an empty path.
    return r.exitCode == 0 && fs::is_regular_file(docx) ? docx : fs::path();
}

bool waitForDisplays(const ui::ContentArea& area, int count, int timeoutMs) {
    // The condition is displaysFinished() >= count, so displays beyond count also satisfy it.
    return uitest::waitUntil([&] { return area.displaysFinished() >= count; }, timeoutMs);
}

} // namespace contenttest
