// Files: whole-file reads, atomic writes, safe names and containment checks. Any thread; none of
// these touch shared state.
#pragma once

#include "platform/foundation/Result.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace portico::fnd {

// The whole file; errors carry errno in code (domain "file").
Result<std::string> readFile(const std::string& path);

// Writes to a temporary file in the same folder, syncs it and renames it over path, so readers see
// either the old or the new content, never a part. The file ends up with the given mode.
Status writeFileAtomically(const std::string& path, std::string_view bytes, mode_t mode = 0600);

// A name from outside reduced to a safe base name: the part after the last "/" or "\\", refused
// (std::nullopt) when that is empty, starts with "." (so also "." and ".."), holds a NUL or is longer
// than 255 bytes.
std::optional<std::string> safeBaseName(std::string_view name);

// True when path, with every symbolic link resolved, is folder itself or lies inside it. A path that
// does not exist yet is judged by its resolved parent folder. False when folder does not exist.
bool isPathInside(const std::string& folder, const std::string& path);

// Creates the folder and its missing parents (new ones get mode); ok when it already is a folder.
Status ensureDirectory(const std::string& path, mode_t mode = 0700);

// folder + "/" + name, without doubling the separator.
std::string joinPath(std::string_view folder, std::string_view name);

bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);

} // namespace portico::fnd
