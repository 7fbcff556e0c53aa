#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/change/asker.h"

// Change tracking at the user's side: when the current entry's edits go back into its data
// file, and the questions asked before they would be lost (switching entries, "确认修改",
// closing). The views are reached through ChangeSubject; questions through Asker.
namespace qk::ui {

// What the tracker needs from the content area.
class ChangeSubject {
public:
    virtual ~ChangeSubject() = default;
    virtual bool hasCurrentEntry() const = 0;
    virtual std::string currentEntryName() const = 0; // GBK
    virtual int currentKind() const = 0;
    // A page is shown in the page view in design mode, the page panel is visible, the editor
    // is not read-only and the working file exists.
    virtual bool designPageShown() const = 0;
    virtual std::optional<std::uintmax_t> workingFileLength() const = 0;
    // The browser writes the page it holds to the working file; false on failure.
    virtual bool savePageToWorkingFile() = 0;
    virtual void dropWorkingFile() = 0;
    // `ColorButton3Click` and `savedata`; false when nothing was saved.
    virtual bool takeBackWorkingFile() = 0;
    virtual bool savedata() = 0;
};

class EntryChangeTracker {
public:
    EntryChangeTracker(ChangeSubject& subject, Asker& asker) : subject_(subject), asker_(&asker) {}

    void setAsker(Asker& asker) { asker_ = &asker; }
    void setSaveWithoutAsking(bool on) { saveWithoutAsking_ = on; }
    bool saveWithoutAsking() const { return saveWithoutAsking_; }

    // The entry content modified flag. Edits count only where changes are tracked: rich and
    // plain text in an editor that is not read-only.
    bool modified() const { return modified_; }
    void noteEdited(int kind, bool readOnly);
    void clear() { modified_ = false; }

    // `contentchange`: a design-mode page whose saved length changed is taken back (or asked
    // about). Clears the modified flag of pages afterwards.
    void contentchange();

    // `TreeChange` steps 2-4 for the entry being left. True: go on and show the new entry.
    // False: stay (Cancel, or the save failed) and select the entry being left again.
    bool leaveCurrentEntry();

    // Closing the main window: flush, then ask Yes/No/Cancel; only Yes (or the setting)
    // saves; No and Cancel both go on closing.
    void askAtClose();

    // The question's text for the current entry.
    QString question(const char* ending) const;

private:
    ChangeSubject& subject_;
    Asker* asker_;
    bool saveWithoutAsking_ = false;
    bool modified_ = false;
};

// Whether edits of a kind are tracked (rich text 0 and plain text 30, not read-only).
bool tracksEdits(int kind, bool readOnly);

} // namespace qk::ui
