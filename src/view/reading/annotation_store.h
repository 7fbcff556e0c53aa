#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The annotation store of the open book (the hidden memo `zstext`): records of ".." + name,
// line break, the text, line break, "....", line break. Line breaks are CR LF, as the memo
// holds them and as the link resolver reads a record (two characters after the name). Emptied when
// a book is opened, never written to disk.
namespace qk::view {

namespace notetext {
inline constexpr const char* kAdd = "添加注释";
inline constexpr const char* kEmpty = "注释标题和内容都不能为空!";
inline constexpr const char* kNameLabel = "注释名";
inline constexpr const char* kTextLabel = "内 容";
inline constexpr const char* kAddButton = "添加";
inline constexpr const char* kClose = "关闭";
inline constexpr const char* kHelp = "帮助";
} // namespace notetext

// Annotated words carry kAnnotationColour (view/links/link_table.h), RGB(2, 3, 253).
inline constexpr std::size_t kAnnotationNameMax = 50;
inline constexpr const char* kAnnotationBreak = "\r\n";

class AnnotationStore {
public:
    // The name proposed for a selection: trimmed, empty when longer than 50 characters.
    static std::string nameFromSelection(std::string_view selectionGbk);

    // "添加": false (nothing changes) when name or text is empty. With `replace` (the text
    // view is editable) an existing record of the same name is removed first.
    bool add(std::string_view name, std::string_view text, bool replace);
    // The text shown for `name` (the link's key).
    std::optional<std::string> lookup(std::string_view name) const;

    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

} // namespace qk::view
