#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts of a help project: the project file "hhp.hhp", the contents "hhc.hhc", the index
// "hhk.hhk" and the home page "index.htm". Texts are GBK, lines joined with CR LF.
namespace qk::exports {

struct ChmWindowBounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool maximized = true;
};

// The dialog's choices (defaults as the dialog presets them).
struct ChmOptions {
    bool homePage = false;      // "生成首页目录链接"
    bool favourites = true;     // "显示收藏夹"
    bool search = true;         // "显示搜索"
    bool advancedSearch = true; // "显示高级搜索(可只搜索目录等)"
    bool hideToolbar = false;   // "不显示工具栏"
    bool index = true;          // "显示索引"
    int navigationWidth = 200;  // "目录框大小"
    ChmWindowBounds window;     // the main window's bounds
    bool fullTextSearch = true; // off for the compile that retries without the search index
};

// Window property flags: 0x40120, + 0x400 search, 0x1000 favourites, 0x20000 advanced search,
// 0x8000 no toolbar.
std::uint32_t chmWindowFlags(const ChmOptions& options);

// The "[WINDOWS]" line.
std::string chmWindowDefinition(const ChmOptions& options, std::string_view titleGbk,
                                std::string_view defaultTopic);

// Builds the four texts entry by entry (`createchminifile` with `createchmfile`'s items).
// `folder` is the F of every path in the project: "" for paths relative to the project.
class ChmProject {
public:
    ChmProject(ChmOptions options, std::string titleGbk, std::string folder,
               std::string compiledFile);

    // One exported entry at catalog `level`: its contents and index item, its home page link
    // and its "[FILES]" line. The first page added is the default topic without a home page.
    void addEntry(int level, std::string_view cleanedNameGbk, std::string_view page);

    std::string defaultTopic() const;
    std::string projectText() const;  // hhp.hhp
    std::string contentsText() const; // hhc.hhc
    std::string indexText() const;    // hhk.hhk
    std::string homePageText() const; // index.htm
    const ChmOptions& options() const { return options_; }
    std::size_t entries() const { return files_.size(); }

private:
    ChmOptions options_;
    std::string title_, folder_, compiled_;
    std::string firstPage_;
    int previousLevel_ = 0;
    std::vector<std::string> contents_; // the nested items
    std::vector<std::string> index_;
    std::vector<std::string> links_; // home page lines
    std::vector<std::string> files_;
};

// Lines joined with CR LF, each line ended by one (as the list saver writes them).
std::string joinCrLf(const std::vector<std::string>& lines);

} // namespace qk::exports
