/*
 * Defines the fixed table of every setting the two settings dialogs edit, and the lookups over it.
 * Small constexpr helpers build each SettingDef: soft and book place a value at a byte offset of
 * the display or start record; ini, picture, aboutPicture and versionInfo point at an INI file,
 * section and key; pictureFile, icon and button name a file under the book folder. text, clamped,
 * mirrored, choice and secret then adjust fields of an already built definition. The transition
 * functions map between the dialog's effect list index and the number the record stores.
 */
#include "appearance/settings_table.h"

#include <array>

namespace qk::appearance {
namespace {

using S = SettingStore;
using K = SettingKind;

// These are the allowed numbers of the Choice settings, in the order of their labels: skins 0 to 5
// plus 20 for the custom skin, and picture modes 0, 1, 5 and 6. choice() keeps only a span over
// these arrays. They have static storage, so the spans stay valid as long as the table does.
constexpr int kSkins[] = {0, 1, 2, 3, 4, 5, 20};
constexpr int kTransitionModes[] = {0, 1, 2, 3};
constexpr int kGradientModes[] = {0, 1, 2};
constexpr int kPictureModes[] = {0, 1, 5, 6};
constexpr int kPlacements[] = {0, 1};

// Starts from the four fields every entry has and fills in the byte offset. The software flag
// defaults to true; book() passes false so the entry belongs to the book dialog.
constexpr SettingDef rec(const char* key, const char* caption, S store, K kind, std::size_t off,
                         bool software = true) {
    SettingDef d{key, caption, store, kind};
    d.offset = off;
    d.software = software;
    return d;
}
// The offset is taken as given; the number inside the key text is never read, so the two agree
// only as written in the table.
constexpr SettingDef soft(const char* key, const char* caption, K kind, std::size_t off) {
    return rec(key, caption, S::Display, kind, off);
}
constexpr SettingDef book(const char* key, const char* caption, K kind, std::size_t off) {
    return rec(key, caption, S::Start, kind, off, false);
}
// width is the most record bytes the text may take. Each text in the table ends before the next
// field: for example, 296 + 50 = 346 is before 348, and the book name's 443 + 128 = 571 is before
// 572. shownWhenEmpty goes into defaultText.
constexpr SettingDef text(SettingDef d, std::size_t width, const char* shownWhenEmpty = "") {
    d.width = width;
    d.defaultText = shownWhenEmpty;
    return d;
}
// clamped() writes the same defaultText field as text(), so if both were applied the later call
// would win; no entry in the table uses both. The margin entries pass "20" or "10" here, and the
// store's set() applies the clamp.
constexpr SettingDef clamped(SettingDef d, Clamp c, const char* shownWhenZero = "") {
    d.clamp = c;
    d.defaultText = shownWhenZero;
    return d;
}
// Records a second store and offset for the same value. In the table, the display entries at 727,
// 1002, 1003 and 1004 point at start offsets 278, 309, 340 and 344.
constexpr SettingDef mirrored(SettingDef d, S store, std::size_t off) {
    d.mirrorStore = store;
    d.mirrorOffset = off;
    return d;
}
// The span is not copied, so it must view storage that outlives the table, as the arrays above do.
constexpr SettingDef choice(SettingDef d, std::span<const int> choices) {
    d.choices = choices;
    return d;
}
// key is the lookup name; file, section and iniKey say where the value lives; def is kept in
// defaultText. INI entries belong to the book dialog unless software is passed as true.
constexpr SettingDef ini(const char* key, const char* caption, const char* file,
                         const char* section, const char* iniKey, const char* def = "",
                         bool software = false) {
    SettingDef d{key, caption, S::Ini, K::IniText};
    d.iniFile = file;
    d.section = section;
    d.iniKey = iniKey;
    d.defaultText = def;
    d.software = software;
    return d;
}
// All pictures of the software dialog live in section "pic" of db/setinifile.ini, and base is kept
// in pictureBase. The banner base "windowtb" and the page background base "qkbkimage" are the two
// that pictureExtension treats specially.
constexpr SettingDef picture(const char* key, const char* caption, const char* iniKey,
                             const char* base) {
    SettingDef d = ini(key, caption, "db/setinifile.ini", "pic", iniKey, "", true);
    d.kind = K::IniPicture;
    d.pictureBase = base;
    return d;
}
// limit is stored as width, the longest text allowed: 40 for most fields, 10 for ProductVersion
// and 20 for OriginalFilename.
constexpr SettingDef versionInfo(const char* key, const char* caption, const char* iniKey,
                                 std::size_t limit) {
    SettingDef d{key, caption, S::VersionInfo, K::IniText};
    d.iniFile = "qksoftinfo.ini";
    d.section = "softinfo";
    d.iniKey = iniKey;
    d.width = limit;
    d.software = false;
    return d;
}
// The relative file path serves as both the lookup key and iniFile; for example,
// "db/mlfiles/12.bmp".
constexpr SettingDef pictureFile(const char* file, const char* caption, K kind) {
    SettingDef d{file, caption, S::File, kind};
    d.iniFile = file;
    return d;
}
constexpr SettingDef icon(const char* file, const char* caption) {
    return pictureFile(file, caption, K::CatalogIcon);
}
// The button entries in the table follow toolButtonPictures() in the same order, with the same 27
// file names.
constexpr SettingDef button(const char* file, const char* caption) {
    return pictureFile(file, caption, K::ButtonPicture);
}
// About-box pictures sit in section "wspic" of db/upset/inipzs and belong to the book dialog,
// because ini() defaults software to false.
constexpr SettingDef aboutPicture(const char* key, const char* caption, const char* iniKey) {
    SettingDef d = ini(key, caption, "db/upset/inipzs", "wspic", iniKey);
    d.kind = K::AboutPicture;
    return d;
}
// Used once in the table, for the initial login password key.
constexpr SettingDef secret(SettingDef d) {
    d.secret = true;
    return d;
}

// std::array deduces its element type and count from this list, and settingTable returns the
// entries in this order. The key of each record entry repeats its store and byte offset; for
// example, "display:348" is the Int32 at byte 348. The colours at 8 to 36 are 4 bytes apart, and
// the RgbBytes at 1044 and 1047 take 3 bytes each before the choice at 1050. INI, file and version
// entries use file[section]key or the file path as their key.
const std::array kTable{
    // Software settings: the display settings record.
    soft("display:0", "25.PDF文件不显示工具栏", K::Flag, 0),
    soft("display:3", "28.文本格式显示字体缩放图标", K::Flag, 3),
    soft("display:8", "7.主窗体颜色", K::Color, 8),
    soft("display:12", "1.文档背景色", K::Color, 12),
    soft("display:16", "3.目录背景色", K::Color, 16),
    soft("display:20", "6.菜单背景色", K::Color, 20),
    soft("display:24", "9.选中菜单时背景色", K::Color, 24),
    soft("display:28", "4.菜单字体色", K::Color, 28),
    soft("display:32", "5.选中菜单时字体色", K::Color, 32),
    soft("display:36", "8.主窗体按钮颜色", K::Color, 36),
    text(soft("display:296", "2.默认文本文档字体", K::Text, 296), 50),
    soft("display:348", "2.默认文本文档字体 大小", K::Int32, 348),
    soft("display:352", "2.默认文本文档字体 颜色", K::Color, 352),
    soft("display:356", "2.默认文本文档字体 样式(粗1,斜2,下划线4,删除线8)", K::Byte, 356),
    text(soft("display:384", "11.悬浮窗文字", K::Text, 384), 30),
    [] {
        // A lambda is used because no helper sets pictureBase on a record entry. The 255-byte text
        // at 415 covers bytes 415 to 669, which ends before the next field at 671.
        SettingDef d = text(soft("display:415", "12.悬浮窗图片", K::RecordPicture, 415), 255);
        d.pictureBase = "cfcimage";
        return d;
    }(),
    text(soft("display:671", "10.默认目录字体", K::Text, 671), 22),
    soft("display:696", "10.默认目录字体 大小", K::Int32, 696),
    soft("display:700", "10.默认目录字体 颜色", K::Color, 700),
    soft("display:715", "41.文档内容改变时不弹出提示框,直接保存", K::Flag, 715),
    soft("display:716",
         "42.文本格式存成纯文本(该格式保存文件会缩小一半以上，然而不支持文档格式设置)", K::Flag,
         716),
    soft("display:725", "45.新建目录为空白(默认为当前文本内容)", K::Flag, 725),
    soft("display:726", "44.导入文本文档取第一行为标题(默认取文件名为标题)", K::Flag, 726),
    choice(
        mirrored(soft("display:727", "主窗体标头图片位置(0图标栏右边,1图标栏上方)", K::Choice, 727),
                 S::Start, 278),
        kPlacements),
    soft("display:738", "47.悬浮窗中的新建目录粘贴为网页格式(网页格式可以粘贴图片，默认为文本格式)",
         K::InverseFlag, 738),
    soft("display:739", "43.导入的网页取文件名为目录名(不选取网页的title为目录名)", K::Flag, 739),
    soft("display:740", "15.显示图标栏提示文字", K::Flag, 740),
    soft("display:744", "17.当前目录显示出各级目录", K::Flag, 744),
    soft("display:745", "48.未阅读的目录自动收起", K::Flag, 745),
    mirrored(soft("display:1002", "宽度自动拉伸", K::Flag, 1002), S::Start, 309),
    choice(
        mirrored(soft("display:1003", "网页效果(0无,1对图片进行效果显示,2对网页进行效果显示,3两者)",
                      K::Choice, 1003),
                 S::Start, 340),
        kTransitionModes),
    clamped(mirrored(soft("display:1004", "网页效果 效果编号", K::Int32, 1004), S::Start, 344),
            Clamp::Transition),
    soft("display:1010", "SWF高度", K::Byte, 1010),
    soft("display:1024", "19.未安装阅读器时不显示确认安装", K::Flag, 1024),
    choice(soft("display:1040", "80.启动时默认皮肤(0无,1-5,20自定义皮肤)", K::Choice, 1040),
           kSkins),
    soft("display:1041", "87.图标栏背景色彩过度", K::Flag, 1041),
    soft("display:1043", "86.背景水印效果(背景固定)", K::Flag, 1043),
    soft("display:1044", "起点色", K::RgbBytes, 1044),
    soft("display:1047", "终点色", K::RgbBytes, 1047),
    choice(soft("display:1050", "渐变1/渐变2", K::Choice, 1050), kGradientModes),
    soft("display:1051", "46.word文档不显示工具栏", K::Flag, 1051),
    soft("display:1066", "16.搜索列表显示(默认树形)", K::Flag, 1066),
    clamped(soft("display:1072", "SWF宽度", K::Int32, 1072), Clamp::KeepOnError),
    soft("display:1099", "20.不显示当前目录栏", K::Flag, 1099),
    soft("display:1115", "24.不显示图标栏", K::Flag, 1115),
    soft("display:1116", "29.不在搜索选择项里显示文档属性", K::Flag, 1116),
    // Kept settings of hidden tabs and controls.
    soft("display:1052", "100.翻页图片宽度", K::Int32, 1052),
    soft("display:1056", "101.翻页图片高度", K::Int32, 1056),
    clamped(soft("display:1060", "103.自动翻页初始间隔时间", K::Int32, 1060), Clamp::PageTurnTime),
    soft("display:1101", "102.翻页图片不进行缩放", K::Flag, 1101),
    soft("display:1105", "104.不显示窗体边框", K::Flag, 1105),
    clamped(soft("display:1109", "110.文本上边距", K::Byte, 1109), Clamp::Margin, "20"),
    clamped(soft("display:1110", "111.文本下边距", K::Byte, 1110), Clamp::Margin),
    clamped(soft("display:1107", "112.文本左边距", K::Byte, 1107), Clamp::Margin, "20"),
    clamped(soft("display:1108", "113.文本右边距", K::Byte, 1108), Clamp::Margin, "10"),
    clamped(soft("display:1114", "114.左页调整量", K::Byte, 1114), Clamp::Margin),
    clamped(soft("display:1111", "114.右页调整量", K::Byte, 1111), Clamp::Margin),
    clamped(soft("display:1112", "115、显示目录名的下边距", K::Byte, 1112), Clamp::Margin, "20"),
    soft("display:1113", "130.文本背景图片缩放适应界面", K::Flag, 1113),
    soft("display:1076", "27.不进行菜单色处理(VISTA系统下设置，提高速度)", K::Flag, 1076),
    soft("display:1026", "50.启动时视频默认在主窗体播放", K::Flag, 1026),
    soft("display:1102", "58.浏览模式时word仍可编辑", K::Flag, 1102),
    soft("display:1068", "22.浏览模式时在目录上方显示目录搜索框", K::Flag, 1068),
    soft("display:1067", "21.不显示启用汉字拼音首字母搜索", K::Flag, 1067),
    soft("display:717", "不显示目录", K::Flag, 717),
    soft("display:718", "不显示搜索", K::Flag, 718),
    soft("display:719", "不显示书签", K::Flag, 719),
    soft("display:720", "不显示索引", K::Flag, 720),
    choice(soft("display:721", "目录框(0切换形式显示目录框,1按钮形式显示目录框)", K::Choice, 721),
           kPlacements),
    // Software settings: INI keys.
    ini("db/setinifile.ini[htmoutedit]editsoft", "57.网页外部编辑器(默认调用Frontpage)",
        "db/setinifile.ini", "htmoutedit", "editsoft", "", true),
    picture("db/setinifile.ini[pic]tbbkpic", "82.图标栏背景图片", "tbbkpic", "softtblimg"),
    picture("db/setinifile.ini[pic]softbkpic", "81.主窗体背景图片", "softbkpic", "softbkimg"),
    picture("db/setinifile.ini[pic]btimg", "83.主窗体标头图片", "btimg", "windowtb"),
    ini("db/setinifile.ini[pic]btimgweb", "83.主窗体标头图片 链接网址", "db/setinifile.ini", "pic",
        "btimgweb", "", true),
    picture("db/setinifile.ini[pic]webbkpic", "85.网页背景图片", "webbkpic", "qkbkimage"),
    picture("db/setinifile.ini[pic]treepic", "84.目录背景图片", "treepic", "softmlimg"),
    picture("db/setinifile.ini[pic]loginbt", "登录界面标头图片(320*50)", "loginbt", "loginbt"),
    // Book settings: the start settings record.
    book("start:26", "30、不显示目录框", K::Flag, 26),
    book("start:27", "31、不显示图标栏", K::Flag, 27),
    book("start:228", "41.网页双击自滚动", K::InverseFlag, 228),
    clamped(book("start:229", "滚动速度(范围1-200)", K::Byte, 229), Clamp::ScrollSpeed),
    choice(book("start:349", "33.图片显示设置(0正常显示,1全部可视,5适合高度,6适合宽度)", K::Choice,
                349),
           kPictureModes),
    book("start:380", "不显示图片操作图标", K::Flag, 380),
    book("start:417", "42.E书创建桌面快捷方式", K::Flag, 417),
    clamped(book("start:428", "43.首页图标链接到第…个目录", K::Int32, 428), Clamp::HomeEntry),
    text(book(kBookNameSetting, "20.书  名", K::Text, 443), 128, kDefaultBookNameUtf8),
    text(book("start:572", "21.文件版本", K::Text, 572), 10, kDefaultBookVersion),
    book("start:627", "26.不显示登录框直接登录", K::ElevenFlag, 627),
    book("start:630", "27.在更多选项里不显示阅读计数", K::Flag, 630),
    book("start:631", "28.需要积分的目录进行提示", K::Flag, 631),
    book("start:633", "45.可进行离线阅读", K::Flag, 633),
    book("start:634", "29.隐藏没有阅读权限的目录", K::Flag, 634),
    book("start:635", "46.不启动空格及回车快捷翻页", K::Flag, 635),
    book("start:636", "47、目录数据实时更新(默认要重启动软件后更新)", K::Flag, 636),
    // Kept settings of the hidden cover tabs.
    book("start:96", "启动封面 可点击时间(秒)", K::Int32, 96),
    book("start:100", "启动封面 自动关闭时间(秒)", K::Int32, 100),
    book("start:248", "启动封面 宽度", K::Int32, 248),
    book("start:252", "启动封面 高度", K::Int32, 252),
    book("start:312", "结尾画面 宽度", K::Int32, 312),
    book("start:316", "结尾画面 高度", K::Int32, 316),
    book("start:320", "结尾画面 时间(秒)", K::Int32, 320),
    book("start:176", "3.启动时音乐或视频开", K::Flag, 176),
    book("start:243", "5.打开文书时目录隐藏", K::Flag, 243),
    book("start:244", "4.播放背景音乐时显示进度条", K::Flag, 244),
    book("start:348", "25.启动时全屏显示", K::Flag, 348),
    book("start:391", "12.显示电子书评论", K::Flag, 391),
    book("start:420", "5.到有/无音乐目录音乐自动开/关", K::Flag, 420),
    book("start:421", "6.音乐不进行循环播放", K::Flag, 421),
    book("start:424", "3.浏览内容为空时不显示", K::Flag, 424),
    // Book settings: INI keys.
    ini("db/txtinifile.ini[txt]bttxt", "22.主窗口标题栏文字", "db/txtinifile.ini", "txt", "bttxt"),
    ini("db/txtinifile.ini[txt]tstxt", "23.文书提示信息", "db/txtinifile.ini", "txt", "tstxt"),
    ini("db/txtinifile.ini[txt]loginname", "24.初始登录用户名", "db/txtinifile.ini", "txt",
        "loginname"),
    secret(ini("db/txtinifile.ini[txt]loginpass", "25.初始登录密码", "db/txtinifile.ini", "txt",
               "loginpass")),
    ini("db/txtinifile.ini[adset]readtime", "启动…分钟后显示广告", "db/txtinifile.ini", "adset",
        "readtime", "1"),
    ini("db/txtinifile.ini[adset]nexttime", "间隔…分钟后显示广告", "db/txtinifile.ini", "adset",
        "nexttime", "60"),
    ini("db/txtinifile.ini[adset]readjb", "阅读级别数小等于…显示广告", "db/txtinifile.ini", "adset",
        "readjb", "0"),
    ini("db/txtinifile.ini[adset]closetime", "广告窗显示…秒后自动关闭", "db/txtinifile.ini",
        "adset", "closetime", "5"),
    ini("db/txtinifile.ini[adset]adwidth", "广告窗口宽度", "db/txtinifile.ini", "adset", "adwidth",
        "300"),
    ini("db/txtinifile.ini[adset]adheight", "广告窗口高度", "db/txtinifile.ini", "adset",
        "adheight", "200"),
    ini("db/txtinifile.ini[adset]adweb", "广告网址", "db/txtinifile.ini", "adset", "adweb"),
    ini("db/txtinifile.ini[adset]readmlnum", "readmlnum", "db/txtinifile.ini", "adset", "readmlnum",
        "99999"),
    ini("db/txtinifile.ini[adset]showpf", "showpf", "db/txtinifile.ini", "adset", "showpf", "0"),
    ini("db/upset/inipzs[wsabout]bookname", "书名:", "db/upset/inipzs", "wsabout", "bookname"),
    ini("db/upset/inipzs[wsabout]markname", "作者:", "db/upset/inipzs", "wsabout", "markname"),
    ini("db/upset/inipzs[wsabout]telqq", "联系:", "db/upset/inipzs", "wsabout", "telqq"),
    ini("db/upset/inipzs[wsabout]web", "主站：", "db/upset/inipzs", "wsabout", "web"),
    ini("db/upset/inipzs[wsabout]copyright", "版权：", "db/upset/inipzs", "wsabout", "copyright"),
    aboutPicture("db/upset/inipzs[wspic]aboutpic1", "背景图片(450*80)", "aboutpic1"),
    aboutPicture("db/upset/inipzs[wspic]aboutpic2", "标志(32*32)", "aboutpic2"),
    [] {
        // Built by hand because no helper sets the UserSkin store. Section "pf" key "pffile" of
        // inipz.ini is the same key that customSkinChoice reads.
        SettingDef d{"inipz.ini[pf]pffile", "自定义皮肤", S::UserSkin, K::IniText};
        d.iniFile = "inipz.ini";
        d.section = "pf";
        d.iniKey = "pffile";
        return d;
    }(),
    // Software settings: the book's own catalog icons and the tool-button pictures.
    icon("db/mlfiles/11.bmp", "71.自定义目录图标 1"),
    icon("db/mlfiles/12.bmp", "71.自定义目录图标 2"),
    icon("db/mlfiles/13.bmp", "71.自定义目录图标 3"),
    icon("db/mlfiles/14.bmp", "71.自定义目录图标 4"),
    icon("db/mlfiles/15.bmp", "71.自定义目录图标 5"),
    icon("db/mlfiles/16.bmp", "71.自定义目录图标 6"),
    icon("db/mlfiles/17.bmp", "71.自定义目录图标 7"),
    icon("db/mlfiles/18.bmp", "71.自定义目录图标 8"),
    icon("db/mlfiles/19.bmp", "71.自定义目录图标 9"),
    icon("db/mlfiles/20.bmp", "71.自定义目录图标 10"),
    button("db/btpic/n30.bmp", "图标栏按钮图片 显示"),
    button("db/btpic/on1.bmp", "图标栏按钮图片 隐藏"),
    button("db/btpic/on2.bmp", "图标栏按钮图片 新建"),
    button("db/btpic/on4.bmp", "图标栏按钮图片 保存并上传数据"),
    button("db/btpic/on7.bmp", "图标栏按钮图片 后退"),
    button("db/btpic/on8.bmp", "图标栏按钮图片 前进"),
    button("db/btpic/n47.bmp", "图标栏按钮图片 下页"),
    button("db/btpic/n46.bmp", "图标栏按钮图片 上页"),
    button("db/btpic/n60.bmp", "图标栏按钮图片 首目录"),
    button("db/btpic/n16.bmp", "图标栏按钮图片 查找"),
    button("db/btpic/n65.bmp", "图标栏按钮图片 打印"),
    button("db/btpic/n18.bmp", "图标栏按钮图片 文本编辑框和网页格式编辑框切换"),
    button("db/btpic/n78.bmp", "图标栏按钮图片 关于"),
    button("db/btpic/n20.bmp", "图标栏按钮图片 电子书库"),
    button("db/btpic/n66.bmp", "图标栏按钮图片 音乐、视频开"),
    button("db/btpic/n67.bmp", "图标栏按钮图片 音乐、视频关"),
    button("db/btpic/n21.bmp", "图标栏按钮图片 读书笔记"),
    button("db/btpic/n17.bmp", "图标栏按钮图片 帮助"),
    button("db/btpic/n49.bmp", "图标栏按钮图片 更多选项设置"),
    button("db/btpic/n79.bmp", "图标栏按钮图片 评论"),
    button("db/btpic/n55.bmp", "图标栏按钮图片 全屏显示"),
    button("db/btpic/n56.bmp", "图标栏按钮图片 恢复视窗"),
    button("db/btpic/n57.bmp", "图标栏按钮图片 放大图片"),
    button("db/btpic/n58.bmp", "图标栏按钮图片 缩小图片"),
    button("db/btpic/n59.bmp", "图标栏按钮图片 图片全部可视"),
    button("db/btpic/n91.bmp", "图标栏按钮图片 适合高度"),
    button("db/btpic/n92.bmp", "图标栏按钮图片 适合宽度"),
    // Book settings: the version information of book programs (tab "E书信息").
    versionInfo("qksoftinfo.ini[softinfo]FileDescription", "说明", "FileDescription", 40),
    versionInfo("qksoftinfo.ini[softinfo]LegalCopyright", "版权信息", "LegalCopyright", 40),
    versionInfo("qksoftinfo.ini[softinfo]Comments", "备注", "Comments", 40),
    versionInfo("qksoftinfo.ini[softinfo]ProductVersion", "产品版本", "ProductVersion", 10),
    versionInfo("qksoftinfo.ini[softinfo]ProductName", "产品名称", "ProductName", 40),
    versionInfo("qksoftinfo.ini[softinfo]CompanyName", "公司名称", "CompanyName", 40),
    versionInfo("qksoftinfo.ini[softinfo]InternalName", "内部名称", "InternalName", 40),
    versionInfo("qksoftinfo.ini[softinfo]LegalTrademarks", "合法商标", "LegalTrademarks", 40),
    versionInfo("qksoftinfo.ini[softinfo]OriginalFilename", "源文件名", "OriginalFilename", 20),
};

// The dialog labels of the transition effects, in list order. The last label is the random effect,
// which transitionStoredNumber maps to kTransitionRandom instead of to a position.
constexpr const char* kTransitionCaptionsUtf8[kTransitionCaptions] = {
    "0-四周方形往中间",  "1-中间往方形四周",  "2-四周圆形往中间",  "3-中间圆形往四周",
    "4-下到上",          "5－上至下",         "6-左边往右边",      "7-右边往左边",
    "8－左边间隔往右边", "9－上边间隔往下边", "10－方格显示",      "11-模糊到清晰",
    "12-两边往中间",     "13-中间往两边",     "14-上下往中间",     "15-中间往上下",
    "16-右上角到左下角", "17-右下角到左上角", "18-右上角到左下角", "19-左下角到右上角",
    "20-线条方式渐显",   "随机效果",
};

} // namespace

std::span<const SettingDef> settingTable() {
    return kTable;
}

const SettingDef* findSetting(std::string_view key) {
    // A linear search where the first match wins; a key not in the table gives nullptr.
    for (const SettingDef& d : kTable)
        if (key == d.key) return &d;
    return nullptr;
}

int transitionStoredNumber(int captionIndex) {
    if (captionIndex < 0 || captionIndex >= kTransitionCaptions) return -1;
    if (captionIndex == kTransitionCaptions - 1) return kTransitionRandom;
    // Stored numbers skip 11: indexes 0 to 10 store their own value, and later indexes store one
    // more, so index 11 stores 12 and index 12 stores 13.
    return captionIndex <= 10 ? captionIndex : captionIndex + 1;
}

int transitionCaptionIndex(int storedNumber) {
    // Inverts transitionStoredNumber by trying each index in turn; a stored number that no index
    // maps to gives -1.
    for (int i = 0; i < kTransitionCaptions; ++i)
        if (transitionStoredNumber(i) == storedNumber) return i;
    return -1;
}

const char* transitionCaption(int captionIndex) {
    // An out-of-range index gives an empty string, never null. The label texts are UTF-8.
    if (captionIndex < 0 || captionIndex >= kTransitionCaptions) return "";
    return kTransitionCaptionsUtf8[captionIndex];
}

} // namespace qk::appearance
