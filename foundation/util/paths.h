// Path helpers over text.
//
// Paths inside the program use "/"; peers send Windows paths, so every helper
// also takes "\" as a separator, and "X:" as a drive prefix (only a letter
// and a colon at the start count; elsewhere ":" is an ordinary character).
// Extension helpers look at the file-name part only, because folders may
// contain dots, and they never upper-case the folder part.
#pragma once

#include <string>
#include <string_view>

namespace dk6 {

// True for "/" and "\".
bool IsPathSeparator(char c);

// The text after the last separator (or drive prefix); the whole text when
// it has neither.
std::string GetPathFileName(std::string_view path);

// Of the right-trimmed path: the text before the last separator; "/" when
// that separator is the leading one of an absolute path; the drive prefix
// ("C:") when there is no separator; else empty.
std::string GetPathFolder(std::string_view path);

// As GetPathFolder, on the trimmed path.
std::string GetFolderPart(std::string_view path);

// The right-trimmed name with its file-name part upper-cased; when that part
// holds no ".", "." and the upper-cased extension are appended.
std::string AddDefaultExt(std::string_view name, std::string_view extension);

// The path with the file-name part cut before its first ".".
std::string StripExtension(std::string_view name);

// At most 3 characters after the first "." of the file-name part,
// upper-cased; empty when that part has no ".".
std::string GetExt3(std::string_view name);

// The right-trimmed path with "/" appended when it does not end in a
// separator; an empty text stays empty.
std::string AddBackslash(std::string_view path);

// As AddBackslash, on the trimmed path.
std::string AppendBackslash(std::string_view path);

// The right-trimmed path without one trailing separator.
std::string StripBackslash(std::string_view path);

// The trimmed path without one trailing separator.
std::string RemoveTrailingBackslash(std::string_view path);

// The path with every "\" turned into "/", as the file system needs it.
std::string NativePath(std::string_view path);

// folder + "/" + name (no doubled separator; the name alone when the folder
// is empty).
std::string PathJoin(std::string_view folder, std::string_view name);

}  // namespace dk6
