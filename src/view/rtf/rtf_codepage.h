#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

// Code pages at the RTF border: \'xx bytes are in the code page of the current font's
// character set (or the document's \ansicpg); the writer emits GBK bytes for charset 134.
namespace qk::rtf {

// Windows code page of an RTF \fcharset value; `ansiCodepage` for the default set (1)
// and for values this table does not know.
int codepageForCharset(int charset, int ansiCodepage);

// Appends one code point as UTF-8 (invalid values become U+FFFD).
void appendUtf8(std::string& out, char32_t cp);

// Reads one UTF-8 character at `pos` and advances it; a broken sequence yields U+FFFD
// and advances one byte, so any byte string can be walked.
char32_t nextUtf8(std::string_view s, std::size_t& pos);

// Turns code-page bytes into UTF-8. Keeps one converter per code page for the life of the
// object, so a reader that switches fonts often does not reopen them.
class CodepageDecoder {
public:
    CodepageDecoder();
    ~CodepageDecoder();
    CodepageDecoder(const CodepageDecoder&) = delete;
    CodepageDecoder& operator=(const CodepageDecoder&) = delete;

    // Undecodable bytes become '?'.
    void decodeAppend(int codepage, std::string_view bytes, std::string& out);

private:
    struct Converter;
    std::map<int, std::unique_ptr<Converter>> converters_;
};

// Strict UTF-8 -> GBK for single characters (no transliteration).
class GbkEncoder {
public:
    GbkEncoder();
    ~GbkEncoder();
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;

    // Appends the GBK bytes of `cp` and returns true, or returns false when GBK lacks it.
    bool encode(char32_t cp, std::string& out);

private:
    void* cd_;
};

} // namespace qk::rtf
