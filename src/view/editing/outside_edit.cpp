/*
 * Tracks the documents handed to an outside program and reports which one was saved since, by
 * comparing last-write time text against the time recorded at hand-out. Every hand-out overwrites
 * the one recorded time, so only the latest hand-out is measured. appactivate checks the Office
 * copies before the page and clears whatever the winner outranks.
 */
#include "view/editing/outside_edit.h"

#include <system_error>

#include "catalog/content_kinds.h"
#include "view/editing/page_editing.h"

namespace qk::view::editing {

namespace fs = std::filesystem;

OutsideEdit::OutsideEdit(TimeOf timeOf) : timeOf_(std::move(timeOf)) {
    // Without a supplied clock, the file's modification time text is used; a missing file gives an
    // empty string.
    if (!timeOf_) timeOf_ = [](const fs::path& f) { return fileTimeText(f); };
}

void OutsideEdit::handOutCopy(int kind, const fs::path& copy) {
    if (kind == catalog::kind::Word || kind == catalog::kind::Docx)
        word_ = copy;
    else if (kind == catalog::kind::Excel || kind == catalog::kind::Xlsx)
        excel_ = copy;
    else
        powerPoint_ = copy;
    recorded_ = timeOf_(copy);
}

void OutsideEdit::handOutPage(const fs::path& page) {
    page_ = page;
    recorded_ = timeOf_(page);
}

OutsideEdit::TakeBack OutsideEdit::appactivate() {
    TakeBack out;
    std::error_code ec;
    // The first existing copy decides the Office time.
    std::string now = recorded_;
    for (const fs::path* p : {&word_, &excel_, &powerPoint_})
        if (!p->empty() && fs::exists(*p, ec)) {
            now = timeOf_(*p);
            break;
        }
    const bool anyCopy = !word_.empty() || !excel_.empty() || !powerPoint_.empty();
    // Word wins over Excel and Excel over PowerPoint. The winner stays set, so a later save in the
    // outside program is taken back again, and the page hand-out is dropped.
    if (anyCopy && now != recorded_) {
        if (!word_.empty()) {
            out = {kTakeBackWord, word_};
            excel_.clear();
            powerPoint_.clear();
        } else if (!excel_.empty()) {
            out = {kTakeBackExcel, excel_};
            powerPoint_.clear();
        } else {
            out = {kTakeBackPowerPoint, powerPoint_};
        }
        recorded_ = now;
        page_.clear();
        return out;
    }
    if (!page_.empty() && fs::exists(page_, ec)) {
        const std::string t = timeOf_(page_);
        if (t != recorded_) {
            out = {kTakeBackPage, page_};
            recorded_ = t;
            word_.clear();
            excel_.clear();
        }
    }
    return out;
}

void OutsideEdit::clear() {
    word_.clear();
    excel_.clear();
    powerPoint_.clear();
    page_.clear();
    recorded_.clear();
}

} // namespace qk::view::editing
