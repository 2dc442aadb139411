#pragma once

// File-name rules of the file-system layer, for one path component of UTF-8
// text. Lengths are bytes. Three rule sets: Windows names (what the local file
// system enforces, so that names stay valid wherever the files travel),
// generic names and portable names.

#include <string>
#include <string_view>

namespace Halvorn::FS {

// The 13 characters < > \ / : * ? | " tab LF CR.
const std::string& invalidFileNameChars();
bool isValidFileName(std::string_view name);
// Cut to at most 255 bytes (at a character boundary), "" → r, "." → r,
// ".." → rr, a trailing "." or " " replaced, a bare device name gets r
// appended, then every invalid character replaced by r. The result does not
// always pass isValidFileName (inner control characters stay).
std::string makeValidFileName(std::string_view name, int replacement);

// The 7 characters / : * ? tab LF CR.
const std::string& genericInvalidFileNameChars();
bool isValidGenericFileName(std::string_view name);
std::string makeValidGenericFileName(std::string_view name, int replacement);

// Letters, digits, "._-" only, not starting with "." or "-", and valid under
// both other rule sets.
bool isPortableFileName(std::string_view name);
std::string makePortableFileName(std::string_view name);

// con, nul, prn, aux, com1-9, lpt1-9 in any letter case, whole text only.
bool isReservedDeviceName(std::string_view text);

// The last component up to its last "."; "." and ".." are their own stems;
// a path that is only a root has an empty stem.
std::string fileStem(std::string_view path);

inline constexpr size_t kMaxFileNameBytes = 255;

} // namespace Halvorn::FS
