/*
 * Builds the folder import's type list and tests file names against it. kTypeChoices is the one
 * table behind both builders: buildTypeList picks rows by ticked check box, and typeListFromWords
 * picks them by command-line word or else normalises the word as an extension. typeListTakes then
 * does a case-insensitive substring search of the list. fileDialogFilter does not use the table.
 */
#include "import/type_list.h"

#include "shell/gbk.h"

namespace qk::import {

// Some adds texts put "*" before each extension and some do not; the substring test of
// typeListTakes ignores it, and widenedExtension strips it.
const std::vector<TypeChoice> kTypeChoices = {
    {"CheckBox50", "CEB文件(*.ceb)", ".ceb"},
    {"CheckBox47", "DJVU文件(*.djvu)", ".djvu"},
    {"CheckBox18", "网页文件(*.htm)", ".html"},
    {"CheckBox19", "文本文件(*.txt)", ".txt"},
    {"CheckBox20", "Word文档(*.doc;*.docx)", ".doc;.docx"},
    {"CheckBox21", "Excel文档(*.xls;xlsx)", ".xls;.xlsx"},
    {"CheckBox22", "幻灯片(*.ppt;*.pptx;*.pps)", "*.ppt;*.pptx;*.pps"},
    {"CheckBox23", "RTF文件(*.rtf)", ".rtf"},
    {"CheckBox24", "单一网页文件(*.mht)", ".mht"},
    {"CheckBox27", "动画文件(*.swf)", ".swf"},
    {"CheckBox28", "PDF文档(*.pdf)", ".pdf"},
    {"CheckBox32", "CHM文件(*.chm)", ".chm"},
    {"CheckBox25", "CAD文件(*.dwg;*.dxf;*.dwt)", "*.dwg;*.dwt;*.dxf"},
    {"CheckBox29", "PhotoShop文件(*.psd)", ".psd"},
    {"CheckBox30", "3DMAX文件(*.max)", ".max"},
    {"CheckBox33", "WPS文件(*.wps)", ".wps"},
    {"CheckBox34", "visio 绘图(*.vsd)", ".vsd"},
    {"CheckBox52", "书生文件(*.gd)", ".gd"},
    {"CheckBox26", "图像文件(jpg;gif;bmp;tif;ico;png)",
     "*.jpg;*.jpeg;*.gif;*.bmp;*.png;*.tif;*.ico"},
    {"CheckBox31", "可执行文件(*.EXE)", "*.exe"},
};

namespace {

// The desktop program's check boxes take ".htm" through ".html": a word that begins a longer
// extension of a check box's text becomes that extension, so "htm" takes ".html" files too.
std::string widenedExtension(const std::string& ext) {
    // The first item in table order that starts with ext and is strictly longer wins: ".do"
    // reaches CheckBox20's ".doc;.docx" and returns ".doc". ".txt" only equals an item, so it
    // comes back unchanged.
    for (const TypeChoice& c : kTypeChoices) {
        std::string_view adds = c.adds;
        std::size_t pos = 0;
        while (pos < adds.size()) {
            std::size_t end = adds.find(';', pos);
            if (end == std::string_view::npos) end = adds.size();
            std::string_view item = adds.substr(pos, end - pos);
            pos = end + 1;
            if (!item.empty() && item[0] == '*') item.remove_prefix(1);
            if (item.size() > ext.size() && item.substr(0, ext.size()) == ext)
                return std::string(item);
        }
    }
    return ext;
}

} // namespace

// The loop runs over the table, not the ticked names, so the result follows table order and a name
// ticked twice adds its text once. Texts are joined with no separator: ticking CheckBox50 and
// CheckBox47 gives ".ceb.djvu".
std::string buildTypeList(const std::vector<std::string>& tickedControls) {
    std::string list;
    for (const TypeChoice& c : kTypeChoices)
        for (const std::string& t : tickedControls)
            if (t == c.control) {
                list += c.adds;
                break;
            }
    return list;
}

// Splits on comma, semicolon and space. The loop runs while pos <= size, so the word after the
// last separator is read too, and empty pieces are skipped. For "htm,txt,.jpg" the result is
// ".html;.txt;.jpg;".
std::string typeListFromWords(std::string_view words, std::vector<std::string>* unknown) {
    std::string list;
    std::size_t pos = 0;
    while (pos <= words.size()) {
        std::size_t end = words.find_first_of(",; ", pos);
        if (end == std::string_view::npos) end = words.size();
        std::string w(words.substr(pos, end - pos));
        pos = end + 1;
        if (w.empty()) continue;
        bool control = false;
        for (const TypeChoice& c : kTypeChoices)
            if (w == c.control) {
                list += c.adds;
                control = true;
            }
        if (control) continue;
        // "*.jpg" and "jpg" both become ".jpg". Only ASCII letters and digits may follow the dot,
        // so ".", ".*" or ".tar.gz" go to unknown in this dotted form.
        if (w.rfind("*.", 0) == 0) w.erase(0, 1);
        if (w[0] != '.') w = "." + w;
        bool plain = w.size() > 1;
        for (std::size_t i = 1; i < w.size(); ++i) {
            char ch = w[i];
            plain &=
                (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        }
        if (!plain) {
            if (unknown) unknown->push_back(w);
            continue;
        }
        // Lower-casing comes before widening because every table item is lower case.
        list += widenedExtension(gbk::lower(w)) + ";";
    }
    return list;
}

bool typeListTakes(std::string_view typeList, std::string_view fileName) {
    // Only the last path component counts, with either slash as separator, so a dot in a folder
    // name such as "v1.2/readme" is not taken for an extension.
    std::size_t slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName = fileName.substr(slash + 1);
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext = gbk::lower(fileName.substr(dot));
    // "." alone is no extension either (a name that ends in a dot).
    if (ext.size() < 2) return false;
    return gbk::lower(typeList).find(ext) != std::string::npos;
}

// Captions and patterns alternate, separated by "|"; the first pair gathers every pattern.
std::string fileDialogFilter() {
    return "所有文件|*.jpg;*.jpeg;*.gif;*.ico;*.swf;*.png;*.tif;*.bmp;*.doc;*.xls;*.ppt;*.pps;*."
           "htm;"
           "*html;*.mht;*.TXT;*.RTF;*.dwg;*.dwt;*.dxf;*.psd;*.wps;*.max;*.vsd;*.ceb;*.djvu;*.gd;"
           "*.pdf;*.chm;*.exe"
           "|图片及动画(*.jpg;*.gif;*.ico;*.swf;*.png;*.tif;*.bmp)|*.jpg;*.jpeg;*.gif;*.ico;*.swf;"
           "*.png;*.tif;*.bmp"
           "|Word文档;Excel文档;幻灯片文件(*.doc;*.docx;*.xls;*.ppt;*.xlsx;*.pptx;*.pps)|*.docx;"
           "*.doc;*.xls;*.ppt;*.pps;*.xlsx;*.pptx"
           "|网页文件(*.htm;*.html)|*.htm;*html"
           "|单一网页文件(*.mht)|*.mht"
           "|文本文件(*.txt)|*.TXT|RTF文件(*.rtf)|*.RTF"
           "|CAD文件(*.DWG;*.dwt;*.dxf)|*.dwg;*.dwt;*.dxf"
           "|PhotoShop文件(*.psd)|*.psd"
           "|WPS文件(*.wps)|*.wps"
           "|3DMAX文件(*.max)|*.max"
           "|visio 绘图(*.vsd)|*.vsd"
           "|CEB 文件(*.ceb)|*.ceb"
           "|DJVU 文件(*.djvu)|*.djvu"
           "|书生文件(*.gd)|*.gd"
           "|PDF文档(*.pdf)|*.pdf"
           "|可执行文件(*.EXE)|*.exe";
}

} // namespace qk::import
