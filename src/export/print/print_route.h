#pragma once

#include <cstddef>

#include "catalog/catalog_tree.h"

// The print command (`SpeedButton65Click`, `D1Click`, `PriClick`) decided without a view: the
// refusals in their order, then which view prints the current entry.
namespace qk::exports {

namespace printtext {
inline constexpr const char* kEmptyCatalog = "没有目录没有什么可打印，请先建一个目录！";
inline constexpr int kNoRightMessage = 31; // "没有该目录内容的打印权限！"
inline constexpr const char* kNoRight = "没有该目录内容的打印权限！";
inline constexpr const char* kNoPrinter = "请先安装打印机！";
inline constexpr const char* kJobName = "qkprint";
inline constexpr const char* kToPdf = "打印到PDF文件";
inline constexpr const char* kFlipBookTooFew = "再添加些翻页的图片或文本目录，请再导入一些图片";
} // namespace printtext

enum class PrintRoute {
    RefuseEmptyCatalog, // "没有目录没有什么可打印，请先建一个目录！"
    RefuseNoRight,      // message 31
    RefuseNoPrinter,    // "请先安装打印机！"
    Picture,            // the picture view's preview ("qkprint")
    RichText,           // `PriClick`: the text view's document
    Pdf,                // the PDF view
    Page,               // the page view through the web engine
};

struct PrintState {
    bool catalogEmpty = false;
    bool printForbidden = false;  // record byte 159 of the current entry
    bool printerAvailable = true; // a printer, or a PDF file asked for
    int kind = 0;                 // record byte 158
    bool pictureAsPage = false;   // record byte 167
    bool textViewShown = false;   // the rich-text editor is the view in front
    bool pdfViewShown = false;    // the document is shown in the PDF view
};

PrintRoute printRoute(const PrintState& state);

// `N183Click`: entries fit for a flip book (pictures and texts). Fewer than five: say so and
// offer the batch import.
std::size_t flipBookEntries(const catalog::CatalogTree& tree);
inline constexpr std::size_t kFlipBookMinimum = 5;

} // namespace qk::exports
