/*
 * Reads and writes the "!=!"-delimited parameter text. findValue locates a marker and the value
 * after it, and both getparams overloads and getparamInt build on it. parseDecimal is the strict
 * number reader that getparamInt uses. ParamWriter collects pairs, checks each one, and joins them
 * with markers on output.
 */
#include "online/param_text.h"

#include <charconv>

namespace qk::online {

std::string paramMarker(std::string_view key) {
    std::string m;
    m.reserve(key.size() + 2 * kParamMark.size());
    m.append(kParamMark).append(key).append(kParamMark);
    return m;
}

namespace {

// npos when the marker is absent, else the value's extent.
bool findValue(std::string_view marker, std::string_view text, std::string_view& value) {
    // An empty marker would match at position 0 of every text, so it is treated as absent.
    if (marker.empty()) return false;
    std::size_t at = text.find(marker);
    if (at == std::string_view::npos) return false;
    std::size_t start = at + marker.size();
    // The value ends at the next "!=!" after the marker. Without one it runs to the end of the
    // text, so a text with no closing marker still yields its last value.
    std::size_t end = text.find(kParamMark, start);
    value =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    return true;
}

} // namespace

std::string getparams(std::string_view marker, std::string_view text) {
    return getparams(marker, text, {});
}

std::string getparams(std::string_view marker, std::string_view text, std::string_view fallback) {
    std::string_view value;
    if (!findValue(marker, text, value)) return std::string(fallback);
    return std::string(value);
}

bool parseDecimal(std::string_view text, long long& out) {
    // Sign, then digits only: the plain decimal conversion of the readers.
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // An empty text and a lone "+" or "-" both fail here.
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    long long v = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // from_chars only sees digits at this point, so a failure here means the number is out of
    // range for long long.
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    // The sign is applied after the digits are converted: "-42" parses 42 and gives -42.
    out = text[0] == '-' ? -v : v;
    return true;
}

long long getparamInt(std::string_view key, std::string_view text, long long fallback) {
    std::string_view value;
    if (!findValue(paramMarker(key), text, value)) return fallback;
    long long v = 0;
    // A marker that is present but holds no number, such as "!=!n!=!abc!=!", gives the fallback
    // and not 0.
    return parseDecimal(value, v) ? v : fallback;
}

Status ParamWriter::add(std::string_view key, std::string_view value) {
    if (key.empty() || key.find(kParamMark) != std::string_view::npos)
        return Status::error("parameter key is empty or contains \"!=!\"");
    // The value must not form a marker, not even together with the markers around it
    // ("=!x" after "!=!", "x!=" before "!=!").
    std::string framed = paramMarker(value);
    // Framing the value shows "!=!" that only appears together with the markers around it. Value
    // "=!x" frames as "!=!=!x!=!", and the first mark after position 1 is at 2 instead of 6, so it
    // is refused.
    if (framed.find(kParamMark, 1) != kParamMark.size() + value.size())
        return Status::error("value of parameter \"" + std::string(key) +
                             "\" contains \"!=!\" and cannot be written");
    items_.emplace_back(key, value);
    return {};
}

std::string ParamWriter::text() const {
    std::string out;
    // Pairs {a,1},{b,2} give "!=!a!=!1!=!b!=!2!=!", and an empty writer gives just "!=!".
    for (const auto& [k, v] : items_)
        out.append(paramMarker(k)).append(v);
    out.append(kParamMark);
    return out;
}

} // namespace qk::online
