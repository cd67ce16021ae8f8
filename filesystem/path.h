// Path texts: absolute-path tests, splitting into components, normalising
// "." and ".." and doubled separators, joining a base with a name, the parts
// of a path, and the tests and searches that ask the file system.
//
// The functions without a style work on Windows paths (backslash or slash
// as separators, drive roots "C:\", network roots "\\server\share"). The
// ones that ask the file system (GetFullPath, the attribute tests and
// FindFiles) work with the POSIX paths of this platform.
#pragma once

#include <string>
#include <vector>

#include "zbase/returnstrings.h"
#include "zdatatype/binary.h"

namespace ZFileSystem
{
typedef int PathStyle;
// Separators backslash and slash, joined with a backslash.
const PathStyle PATH_STYLE_WINDOWS = 0;
// Separator slash, absolute when the text begins with a slash.
const PathStyle PATH_STYLE_POSIX = 1;
// Any other style splits nothing and joins with no separator.

bool IsAbsolutePath(const wchar_t* ipcPath);
bool IsAbsolutePath(const wchar_t* ipcPath, PathStyle iStyle);
bool StartsWithSeparator(const wchar_t* ipcPath);
// The drive root or network root of an absolute Windows path.
std::wstring GetPathRoot(const wchar_t* ipcPath);

// A leading separator gives an empty first component, a doubled separator
// an empty component, a trailing separator nothing.
std::vector<std::wstring> SplitPath(const wchar_t* ipcPath);
std::vector<std::wstring> SplitPath(const wchar_t* ipcPath, PathStyle iStyle);

// Removes ".", empty components past the root, and ".." with the component
// before it; ".." cannot climb above the root of an absolute path.
void NormalizePathParts(std::vector<std::wstring>& irParts, bool iAbsolute);
void NormalizePathParts(std::vector<std::wstring>& irParts, bool iAbsolute, PathStyle iStyle);

ZBase::ReturnWString ConcatenatePath(const std::vector<std::wstring>& irParts);
ZBase::ReturnWString ConcatenatePath(const std::vector<std::wstring>& irParts, PathStyle iStyle);

// The name's components after the base's, normalised.
ZBase::ReturnWString AppendPath(const wchar_t* ipcBase, const wchar_t* ipcName);
ZBase::ReturnWString AppendPath(const wchar_t* ipcBase, const wchar_t* ipcName, PathStyle iStyle);

// As AppendPath, but an absolute name replaces the base, and a Windows name
// that starts with a separator keeps only the base's root.
ZBase::ReturnWString JoinPath(const wchar_t* ipcBase, const wchar_t* ipcName);
ZBase::ReturnWString JoinPath(const wchar_t* ipcBase, const wchar_t* ipcName, PathStyle iStyle);

// An absolute POSIX path unchanged, any other joined to the current directory.
ZBase::ReturnWString GetFullPath(const wchar_t* ipcPath);

// The separator of these is the last slash, or the last backslash when the
// text has no slash.
ZBase::ReturnWString GetDirectoryPart(const wchar_t* ipcPath);
ZBase::ReturnWString GetNamePart(const wchar_t* ipcPath);
ZBase::ReturnWString GetExtension(const wchar_t* ipcPath);
ZBase::ReturnWString GetNameWithoutExtension(const wchar_t* ipcPath);
// Up to and including the separator before the last component; empty for
// three characters or fewer.
ZBase::ReturnWString GetParentDirectory(const wchar_t* ipcPath);
// "/srv/share/f" becomes "\\srv\share\f"; other paths stay as they are.
ZBase::ReturnWString ToUncPath(const wchar_t* ipcPath);

// False for paths that cannot be read.
bool Exists(const wchar_t* ipcPath);
bool IsDirectory(const wchar_t* ipcPath);
bool IsFile(const wchar_t* ipcPath);
// The path exists and has a write permission bit (the file's own
// read-only state, whoever asks).
bool IsWritable(const wchar_t* ipcPath);

// The entries that match the pattern's last component ("*" and "?"
// wildcards) in the pattern's directory, "." and ".." left out, each joined
// to the directory. A pattern that matches nothing gives an empty
// collection; a directory that cannot be searched throws "Unable to find
// file". The caller owns the result.
ZDataType::StringCollection* FindFiles(const wchar_t* ipcPattern);
}  // namespace ZFileSystem
