#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Keys and variants of the packed image. The keyed variant mixes two per-book key bytes into
// its trailer and head scramble; the local variant mixes in only its random salt.
namespace qk::pack {

struct Keys {
    int pack = 0;   // the book's pack key ("dajm")
    int unpack = 0; // the book's unpack key ("readdajm")
    friend bool operator==(const Keys&, const Keys&) = default;
};

// The one place for the built-in key values. Callers that read settings ("dajm"/"readdajm",
// the program-package pair) use these as the settings' defaults.
inline constexpr int kDefaultPackKey = 0;    // a missing "dajm" value
inline constexpr int kDefaultUnpackKey = 93; // a missing or unreadable "readdajm" value
inline constexpr Keys kDefaultBookKeys{kDefaultPackKey, kDefaultUnpackKey};
// Packages that ship with the program (server scripts, update packages, tools).
inline constexpr Keys kProgramPackageKeys{173, 61};

enum class Variant { keyed, local };

// Which variant a reader or writer uses; keys are ignored by the local variant.
struct Scheme {
    Variant variant = Variant::keyed;
    Keys keys = kDefaultBookKeys;

    Scheme() = default;
    // A key pair alone means the keyed variant.
    Scheme(Keys k) : variant(Variant::keyed), keys(k) {} // NOLINT(google-explicit-constructor)
    static Scheme keyed(Keys k) { return Scheme(k); }
    static Scheme local() {
        Scheme s;
        s.variant = Variant::local;
        s.keys = {};
        return s;
    }
};

// Parses "P,U" (two decimal integers); nullopt on anything else.
std::optional<Keys> parseKeys(std::string_view text);
// "P,U" text of a key pair.
std::string formatKeys(const Keys& keys);

// The program-package pair as a setting: section "pack", key "packagekeys" of the program
// settings file ("inifile.ini"), default kProgramPackageKeys; an unreadable value gives the
// default.
inline constexpr const char* kPackageKeysSection = "pack";
inline constexpr const char* kPackageKeysKey = "packagekeys";
Keys programPackageKeys(const std::filesystem::path& programSettingsFile);

} // namespace qk::pack
