#pragma once

// The catalog commands' own texts (UTF-8 here; names that reach the tree are converted to GBK).
namespace qk::catalog::msg {

inline constexpr const char* kCatalogFull = "已达到最大目录数，50000 不能再添加目录了";
inline constexpr const char* kNoEntries = "请先新建目录!";
inline constexpr const char* kUnnamed = "未命名";
inline constexpr const char* kNamePrefix = "目录";

inline constexpr const char* kCategorySet = "设置成功!在添加到分类目录中将可选择该目录";
inline constexpr const char* kCategoryCleared = "取消成功!";
inline constexpr const char* kNoCategories = "还没有分类目录，请在目录框点右键进行选择";

// Questions the UI asks (OK/Cancel) before the recycle-bin commands.
inline constexpr const char* kAskBinDelete = "是否要删除选中的节点??并同步删除对应目录数据";
inline constexpr const char* kAskBinEmpty = "是否要清空回收站??并同步删除对应内容数据";
// Progress while emptying: this + " " + running number.
inline constexpr const char* kBinDeleting = "正在删除数据,目录数";

inline constexpr const char* kCountTotal = "目录总数：";
inline constexpr const char* kCountChildren = "当前目录的子目录数：";
inline constexpr const char* kCountBefore = "当前目录前面的目录数：";

} // namespace qk::catalog::msg
