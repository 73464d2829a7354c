// What the file system says of a path: its kind, mode and modification time, and a link's target.
#pragma once

#include <cstdint>
#include <string>

#include "platform/FileTimes.hpp"

namespace corvane {

enum TFileKind { fkMissing, fkFile, fkFolder, fkLink, fkOther };

struct TFileStatus {
  TFileKind Kind = fkMissing;
  uint32_t Mode = 0;  // type and permission bits as the system keeps them
  TFileTime Modified;
};

// With FollowLinks, a link is taken for what it points to (fkMissing when it points nowhere);
// without it, a link is fkLink. fkMissing also when the path cannot be looked at.
TFileStatus FileStatusOf(const std::u16string& Path, bool FollowLinks);
// The target a symbolic link holds, as it holds it. EInOutError when Path is no link.
std::u16string LinkTarget(const std::u16string& Path);

}  // namespace corvane
