#pragma once
// Passwords in the settings files. They are stored encrypted (AES-256-GCM) with a random key kept
// in a file readable by the player only ("password.key" in the config folder), written as base64
// behind the prefix PROTECTED_PASSWORD_PREFIX. Values without the prefix are the older shifted
// form and are decoded with UnscrambleAccountText.
#include <optional>
#include <string>

inline constexpr const char* PROTECTED_PASSWORD_PREFIX = "{KVP1}";

// The protected text of a password; nullopt when no key can be made or stored (the caller then
// stores nothing rather than the plain text).
std::optional<std::string> ProtectPassword(const std::string& plain);
// The plain password of a stored value: decrypted when it has the prefix, else unscrambled.
// nullopt when a protected value cannot be decrypted (wrong or missing key, damaged text).
std::optional<std::string> UnprotectPassword(const std::string& stored);
bool IsProtectedPassword(const std::string& stored);

// The older form, in place on 8-bit text (the length does not change).
void ScrambleAccountText(char* text);
void UnscrambleAccountText(char* text);
