#include "ui/change/entry_change_tracker.h"

#include "store/change_flags.h"
#include "view/content_kind.h"
#include "ui/app/gbk_text.h"
#include "ui/change/change_texts.h"

namespace qk::ui {

bool tracksEdits(int kind, bool readOnly) {
    // Plain text is tracked like rich text: its edits would otherwise be lost on a switch.
    const int asTracked = kind == view::kind::PlainText ? 0 : kind;
    return store::tracksContentChanges(static_cast<std::uint8_t>(asTracked), readOnly);
}

void EntryChangeTracker::noteEdited(int kind, bool readOnly) {
    if (tracksEdits(kind, readOnly)) modified_ = true;
}

QString EntryChangeTracker::question(const char* ending) const {
    return change_texts::modifiedQuestion(fromGbk(subject_.currentEntryName()), ending);
}

void EntryChangeTracker::contentchange() {
    if (!subject_.hasCurrentEntry() || !subject_.designPageShown()) return;
    if (subject_.currentKind() == view::kind::Html) {
        const auto before = subject_.workingFileLength();
        if (!subject_.savePageToWorkingFile()) return;
        const auto after = subject_.workingFileLength();
        if (before != after) {
            if (saveWithoutAsking_ ||
                asker_->ask(question(change_texts::kAskSavePage), false) == Answer::Yes)
                subject_.takeBackWorkingFile();
            else
                subject_.dropWorkingFile();
        }
    }
    // Pages carry no editor flag of their own; text entries keep theirs for the question.
    const int kind = subject_.currentKind();
    if (kind != view::kind::RichText && kind != view::kind::PlainText) modified_ = false;
}

bool EntryChangeTracker::leaveCurrentEntry() {
    contentchange();
    if (!modified_ || !subject_.hasCurrentEntry()) return true;
    Answer a =
        saveWithoutAsking_ ? Answer::Yes : asker_->ask(question(change_texts::kAskSave), true);
    switch (a) {
    case Answer::Cancel:
        return false;
    case Answer::No:
        modified_ = false;
        return true;
    case Answer::Yes:
        // A save that failed keeps the user on the entry with the text still there.
        if (!subject_.savedata()) return false;
        modified_ = false;
        return true;
    }
    return true;
}

void EntryChangeTracker::askAtClose() {
    contentchange();
    if (!modified_ || !subject_.hasCurrentEntry()) return;
    if (saveWithoutAsking_ || asker_->ask(question(change_texts::kAskSave), true) == Answer::Yes)
        subject_.savedata();
    modified_ = false;
}

} // namespace qk::ui
