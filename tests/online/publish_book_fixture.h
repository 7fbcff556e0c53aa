/*
 * Builds an author's book in a folder through the real content store and catalog code, so
 * publishing tests work on genuine data files. addFile and addText each save an entry's main
 * content, append its bytes to mainBytes and insert a node into the catalog tree. resave replaces
 * the content at a given index. save writes the catalog with a backup folder beside it, and
 * publishBook fills a PublishBook that points back at this book, so the AuthorBook must outlive
 * it.
 */
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_book.h"
#include "catalog/catalog_file.h"
#include "online/upload/publisher.h"
#include "shell/delphi_time.h"
#include "store/change_flags.h"
#include "store/data_file.h"
#include "store/entry_save.h"
#include "temp_env.h"
#include "view/content_kind.h"

// An author's book built through the content store, for the publishing tests.
namespace qktest {

struct AuthorBook {
    std::filesystem::path folder;
    qk::catalog::CatalogBook book;
    // What each entry holds, as the author saved it: the main file's bytes.
    std::vector<std::string> mainBytes;

    // Creates the book folder if needed and stamps the catalog with the current time before any
    // entry is added.
    explicit AuthorBook(std::filesystem::path f, qk::pack::Keys keys) : folder(std::move(f)) {
        std::filesystem::create_directories(folder);
        book.keys = keys;
        book.catalogTime = qk::dtime::now();
    }

    qk::catalog::EntryRecord newRecord() {
        qk::catalog::NewEntryOptions opt;
        opt.creator = "author";
        // The current tree size is passed as the count of entries before this one.
        opt.entriesBefore = book.tree.size();
        opt.imageIndex = 2;
        return qk::catalog::EntryRecord::makeNew(opt);
    }

    qk::store::SaveContext ctx(const qk::catalog::EntryRecord& rec) {
        qk::store::SaveContext c;
        // The entry's data file path is derived from the book folder and the new record.
        c.dataFile = *qk::store::dataFilePath(folder, rec);
        c.keys = book.keys;
        return c;
    }

    // A file entry (page, picture, document); `resources` is the page's ".files" folder.
    qk::catalog::CatalogNode* addFile(const std::string& name, const std::filesystem::path& file,
                                      const std::filesystem::path& resources = {},
                                      std::uint8_t readLevel = 0, std::uint8_t entryLevel = 0,
                                      std::uint8_t points = 0) {
        qk::catalog::EntryRecord rec = newRecord();
        // The content kind is chosen from the file's name and stored in the record before saving,
        // since the store is passed the same kind.
        auto kind = static_cast<std::uint8_t>(qk::view::getistxt(file.filename().string()));
        rec.setContentKind(kind);
        rec.setReadLevel(readLevel);
        rec.setEntryLevel(entryLevel);
        rec.setPoints(points);
        qk::store::CurrentEntry current;
        current.header = qk::store::EntryHeader::fresh(rec);
        qk::store::ChangeFlags flags;
        auto out = qk::store::saveMainFile(rec, current, flags, file, resources, kind, ctx(rec));
        // A failed save returns null before anything is recorded, so mainBytes and the tree stay
        // in step.
        if (!out.ok()) return nullptr;
        mainBytes.push_back(readBytes(file));
        auto* node = book.tree.insert(nullptr, qk::catalog::Attach::Add, name, rec);
        book.markChanged();
        return node;
    }

    // A rich-text entry saved from the editor's RTF text.
    qk::catalog::CatalogNode* addText(const std::string& name, const std::string& rtf,
                                      const std::filesystem::path& scratch) {
        qk::catalog::EntryRecord rec = newRecord();
        // Kind 0 is the rich-text kind; the RTF string itself becomes the entry's main bytes.
        rec.setContentKind(0);
        qk::store::CurrentEntry current;
        current.header = qk::store::EntryHeader::fresh(rec);
        qk::store::ChangeFlags flags;
        // savedata needs the scratch folder to exist before it is called.
        std::filesystem::create_directories(scratch);
        auto out = qk::store::savedata(rec, current, flags, rtf, false, scratch, ctx(rec));
        if (!out.ok()) return nullptr;
        mainBytes.push_back(rtf);
        auto* node = book.tree.insert(nullptr, qk::catalog::Attach::Add, name, rec);
        book.markChanged();
        return node;
    }

    // Saves the entry's content again from `file` (the author edits it).
    bool resave(std::size_t index, const std::filesystem::path& file) {
        // The same index is used for the tree node and for mainBytes; this matches only while
        // entries are added in order through addFile and addText.
        auto* node = book.tree.nodeAt(index);
        qk::catalog::EntryRecord& rec = node->record();
        qk::store::CurrentEntry current;
        current.header = qk::store::EntryHeader::fresh(rec);
        // The record's last save time is carried into the current state before saving again.
        current.saveTime = rec.saveTime();
        qk::store::ChangeFlags flags;
        auto out =
            qk::store::saveMainFile(rec, current, flags, file, {}, rec.contentKind(), ctx(rec));
        if (!out.ok()) return false;
        // mainBytes is updated only after a successful save.
        mainBytes[index] = readBytes(file);
        book.markChanged();
        return true;
    }

    qk::Status save() {
        qk::catalog::CatalogLocation where;
        where.workingFolder = folder;
        where.backupFolder = folder.string() + "bak";
        return qk::catalog::savemldata(book, where, 0);
    }

    qk::online::PublishBook publishBook(const std::filesystem::path& home,
                                        const std::filesystem::path& temp) {
        qk::online::PublishBook pb;
        pb.book = &book;
        pb.working = folder;
        pb.backup = folder.string() + "bak";
        // The settings folder is the working folder itself, so publishing writes its settings
        // files next to the book's data.
        pb.settingsFolder = folder;
        pb.tempData = temp;
        pb.home = home;
        pb.params.userid = "author";
        pb.params.bookid = "author";
        pb.params.bookname = "book";
        return pb;
    }
};

} // namespace qktest
