#pragma once

#include <filesystem>
#include <string>

#include "shell/status.h"

namespace qk::catalog {
struct CatalogBook;
class CatalogNode;
class EntryRecord;
} // namespace qk::catalog

// Entry reading passwords on the catalog: the protection test, setting a password from the
// password panel, and checking a reader's answer. The block lives in the record (bytes 98..129,
// see entry_record.h); the document attributes are never touched.
namespace qk::store {

namespace pwtext {
inline constexpr const char* kSetCommand = "设置目录密码";
inline constexpr const char* kNoCatalog = "请先新建目录!";
inline constexpr const char* kMismatch = "两次输入的密码不一致!";
inline constexpr const char* kWrong = "密码错误";
inline constexpr const char* kChanged = "密码修改成功!";
inline constexpr const char* kSavedIn = "密码保存在";
inline constexpr const char* kBackupHint = "请备份该文件后，删除该文件!";
inline constexpr const char* kInherit = "子目录设置使用相同的密码";
inline constexpr const char* kSaveToFile = "设置的密码保存到文件";
inline constexpr const char* kListFile = "mm.txt";
} // namespace pwtext

// Deferred message codes of the outcomes (Part of the message table).
inline constexpr int kWrongPasswordMessage = 255;
inline constexpr int kPasswordChangedMessage = 14;

// `showmlmm`: the entry whose password protects `node`: itself when it has one, else (with its
// inherit byte set) the nearest ancestor that has one; nullptr when it is not protected.
const catalog::CatalogNode* protectingEntry(const catalog::CatalogNode& node);
inline bool showmlmm(const catalog::CatalogNode& node) {
    return protectingEntry(node) != nullptr;
}

// True when `passwordGbk` opens `node` (an unprotected entry always opens).
bool passwordOpens(const catalog::CatalogNode& node, std::string_view passwordGbk);

struct PasswordChange {
    std::string oldPassword; // GBK
    std::string newPassword;
    std::string confirmation;
    bool inherit = false;           // "子目录设置使用相同的密码"
    bool saveToFile = false;        // "设置的密码保存到文件"
    std::filesystem::path listFile; // "mm.txt" in the book folder
};

struct PasswordChangeResult {
    enum class Kind { mismatch, wrongOld, changed } kind = Kind::changed;
    // The text to show (UTF-8): the mismatch text, the list-file message or the changed text.
    std::string message;
    int deferredCode = 0; // 255 wrong password, 14 changed; 0 when `message` is shown at once
    bool ok() const { return kind == Kind::changed; }
};

// "确定" of the password panel for `node` (an empty new password removes the protection).
PasswordChangeResult setEntryPassword(catalog::CatalogBook& book, catalog::CatalogNode& node,
                                      const PasswordChange& change);

} // namespace qk::store
