#pragma once

#include <filesystem>
#include <functional>
#include <string>

// The bookkeeping of documents handed to an outside program (`ColorButton24Click`) and taken
// back when the program's window becomes active again (`Appactivate`).
namespace qk::view::editing {

// Browser states of a take-back: the page handed out, or the Word, Excel or PowerPoint copy.
inline constexpr int kTakeBackPage = 50;
inline constexpr int kTakeBackWord = 51;
inline constexpr int kTakeBackExcel = 52;
inline constexpr int kTakeBackPowerPoint = 53;

class OutsideEdit {
public:
    // The last-write time of a file as text; empty when it is missing. Tests give their own.
    using TimeOf = std::function<std::string(const std::filesystem::path&)>;
    explicit OutsideEdit(TimeOf timeOf = {});

    // A document copy handed out (kinds 2, 3, 7): its path and its time now.
    void handOutCopy(int kind, const std::filesystem::path& copy);
    // A page handed to the outside HTML editor.
    void handOutPage(const std::filesystem::path& page);

    struct TakeBack {
        int browserState = 0; // 0: nothing to take back
        std::filesystem::path file;
    };
    // What changed since it was handed out. Only one of the copies stays set after a take-back,
    // and it stays set: each further save in the outside program is taken back again.
    TakeBack appactivate();

    const std::filesystem::path& wordCopy() const { return word_; }
    const std::filesystem::path& excelCopy() const { return excel_; }
    const std::filesystem::path& powerPointCopy() const { return powerPoint_; }
    const std::filesystem::path& page() const { return page_; }
    const std::string& recordedTime() const { return recorded_; }
    void clear();

private:
    TimeOf timeOf_;
    std::filesystem::path word_, excel_, powerPoint_, page_;
    std::string recorded_;
};

} // namespace qk::view::editing
