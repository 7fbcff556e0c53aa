#pragma once

#include <string>
#include <string_view>

// Building request addresses from stored names. Entry ids hold "{" and "}", server kit names
// start with "#", and GBK names carry high bytes: each must reach the server as one literal
// path segment, never as a fragment or query.
namespace qk::online::url {

// Percent-encodes everything but RFC 3986 unreserved characters and the sub-delimiters that
// are literal inside a path segment. "/" is encoded too: a segment is one name.
std::string encodePathSegment(std::string_view segment);

// Encodes each "/"-separated segment of a relative or absolute path and keeps the separators.
std::string encodePath(std::string_view path);

// Encodes a query value (everything but unreserved characters).
std::string encodeQueryValue(std::string_view value);

// Decodes %XX escapes (used for names in listings and tests).
std::string decode(std::string_view text);

// "http://" in front unless the address already starts with "http" (http:// or https://).
std::string withHttpScheme(std::string_view address);

// Joins a folder address (with or without trailing "/") and a relative path, encoding the
// path's segments. The folder address is taken as it stands.
std::string join(std::string_view folderAddress, std::string_view relativePath);

// A form of the address fit for messages and logs: user info and the values of password-like
// query keys ("psdw", "password", "pass", "pwd", "userps") are replaced by "***".
std::string redact(std::string_view address);

} // namespace qk::online::url
