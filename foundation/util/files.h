// File helpers: searches, erase, rename and move, folders, attributes, whole
// text files and log trimming.
//
// Names of existing files are looked up without regard to case (peers spell
// them as they like); files we create keep the spelling we give. Whole-file
// writes never leave a half-written file behind: they go to a temporary file
// that is renamed over the target.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dk6 {

// State of a FindFirstName .. CloseFileSearch walk.
struct TFileSearch {
  std::vector<std::string> names;
  size_t next = 0;
};

// Names (as stored) of the files that match the mask (folder + name mask);
// hidden files and folders excluded. An empty name ends the search.
std::string FindFirstName(std::string_view mask, TFileSearch& search);
std::string FindNextName(TFileSearch& search);
void CloseFileSearch(TFileSearch& search);

// 0 when the file was erased or did not exist; else the errno.
int EraseOneFile(std::string_view file);

// A name without "*" and "?": erased; true unless the error is other than
// "not found". A mask: every matching file of its folder is erased; true when
// at least one erase succeeded.
bool EraseFiles(std::string_view file_or_mask);

// Erases every file ListFiles gives for the folder and mask (read-only ones
// too). The first failure raises
// "EraseFilesEx failed.  Path=<folder/> File=<name> Error=<errno>".
void EraseFilesEx(std::string_view folder, std::string_view mask);

// The files of the folder matching the mask, sorted: with the sort key "NAME"
// (any case) by upper-cased name, each entry the name as stored; with any
// other key by age, each entry "yyyymmddhhmmss;" + name (local last-write
// time), oldest first.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask, std::string_view sort_key);

// Renames (or moves) a file; never replaces an existing target.
bool RenameFileOK(std::string_view old_name, std::string_view new_name);

// As RenameFileOK; raises "Unable to rename <old> to <new>" on failure.
void RenameOrRaise(std::string_view old_name, std::string_view new_name);

// Renames every <old>.* of the folder to <new>.<EXT> (EXT = GetExt3 of each
// name; no "." when it is empty). Raises
// "RenameFiles: No files that have name of <old>" when there is none.
void RenameFiles(std::string_view folder, std::string_view old_base, std::string_view new_base);

// Moves the file, replacing an existing target, copying across file systems
// when needed; true on success.
bool MoveFileReplace(std::string_view source, std::string_view target);

// True when the right-trimmed name is empty or the folder exists; otherwise
// creates it with its missing parents and tells whether it exists afterwards.
bool ForceDir(std::string_view folder);

// Creates a missing folder with its parents; raises
// "Unable to create directory: <folder>" when that fails.
void ForceDirOrRaise(std::string_view folder);

bool IsReadOnlyFile(std::string_view file);
bool ClearReadOnly(std::string_view file);

// Size in bytes; 0 when the file does not exist or cannot be read.
int64_t FileSizeByName(std::string_view file);

// Rewrite the file with one line ("MM/DD/YYYY hh:mm:ss" of now, or the
// text) ended by CR LF; every error is ignored.
void WriteTimeStampFile(std::string_view file);
void WriteTextFile(std::string_view file, std::string_view text);

// Replaces the file with the text exactly as given, atomically. Raises
// (std::system_error) when the file cannot be written; the old file is then
// left as it was.
void SaveTextFileSafe(std::string_view file, std::string_view text);

// Readers of text files (LF, CR LF or CR line ends), at most 100,000 lines;
// empty when the file does not exist. Other read errors raise
// std::system_error.
std::string ReadTextFileJoined(std::string_view file);  // lines without ends
std::string ReadTextFileLines(std::string_view file);   // each line + CR LF
std::string ReadFirstLine(std::string_view file);

// When the file is larger than the limit, keeps its last limit div 2 bytes
// (replacing the file atomically). Every error is ignored.
void TrimLogFile(std::string_view file, int64_t limit);

}  // namespace dk6
