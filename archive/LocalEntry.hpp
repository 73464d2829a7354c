// One way for files of this system to become entries, whichever front end adds them.
#pragma once

#include <string>

#include "archive/ZipFile.hpp"

namespace corvane {

enum TLinkPolicy { lpFollow, lpStore };

// The item for the file, folder or link at FileName under EntryName: made on Unix (host 3) with
// its type and permission bits (never set-id or sticky ones); the name as UTF-8 with bit 11, or,
// when it holds stray bytes (a name that is not valid UTF-8 on disk, FromNativePath), as those
// bytes without bit 11; the modification time as MS-DOS time and in an extended timestamp. An
// EntryName ending in "/" makes a folder entry, stored without data. A symbolic link is followed
// unless Links is lpStore, which stores it as a link entry holding its target. What cannot be
// looked at now gets no mode or time here, and its opening reports it when it is added. Deflated
// unless Compression says otherwise, as TZipFile::Add does.
TAddItem LocalFileItem(const std::u16string& FileName, const std::u16string& EntryName,
                       TZipCompression Compression = 8, TLinkPolicy Links = lpFollow);

}  // namespace corvane
