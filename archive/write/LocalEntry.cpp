/*
 * Builds the batch-add item for one path on disk. The entry name decides whether it is a folder,
 * and the file status supplies the date, permissions and link kind. A link carries its target as
 * data, a plain file its path to be read later, and a folder neither.
 */
#include "archive/LocalEntry.hpp"

#include "archive/format/ExtraFields.hpp"
#include "archive/format/ZipFormat.hpp"
#include "platform/FileStatus.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

// Info-ZIP's unzip reads the names of an entry made on MS-DOS as code page 437 even where bit 11
// marks them as UTF-8.
constexpr uint16_t MadeByUnix = MadeBy(HostUnix, VersionDefault);

uint32_t UnixTypeOf(TFileKind Kind, bool Folder) {
  if (Folder) return UnixDirectory;
  return Kind == fkLink ? UnixSymbolicLink : UnixRegularFile;
}

void SetName(TZipHeader& Header, const std::u16string& EntryName) {
  if (HoldsStrayBytes(EntryName)) {
    Header.FileName = MakeRawByteString(EntryName, CP_UNIX_BYTES);
  } else {
    Header.Flag |= FlagUTF8;
    Header.FileName = MakeRawByteString(EntryName, CP_UTF8);
  }
  // The cast can wrap for a very long name, which is why TEntrySteps::Begin tests the size of the
  // bytes and not this field.
  Header.FileNameLength = static_cast<uint16_t>(Header.FileName.Bytes.size());
}

}  // namespace

TAddItem LocalFileItem(const std::u16string& FileName, const std::u16string& EntryName,
                       TZipCompression Compression, TLinkPolicy Links) {
  const bool Folder = EntryName.ends_with(u'/');
  TFileStatus Status = FileStatusOf(FileName, Links == lpFollow);
  TAddItem Item;
  TZipHeader& Header = Item.Header;
  Header.MadeByVersion = MadeByUnix;
  Header.CompressionMethod = Folder ? MethodStored : Compression;
  SetName(Header, EntryName);
  if (!Folder) Item.FileName = FileName;
  // The target path becomes the entry's content, and the file name is cleared so that the item
  // names no file to read.
  if (Status.Kind == fkLink) {
    const std::string Target = ToNativePath(LinkTarget(FileName));
    Item.Data.assign(Target.begin(), Target.end());
    Item.FileName.clear();
  }
  // A folder need not exist on disk: it gets the current time here and mode 0755 below.
  if (Status.Kind == fkMissing) {
    if (Folder)
      Status.Modified = FileTimeOfLocal(Now());
    else
      return Item;  // its opening says why; its date comes from the file then
  }
  Item.DateFromFile = false;
  Header.ModifiedDateTime = DateTimeToFileDate(LocalTimeOf(Status.Modified));
  Header.ExtraField = ExtendedTimeField(Status.Modified);
  Header.ExtraFieldLength = static_cast<uint16_t>(Header.ExtraField.size());
  const uint32_t Permissions = Status.Kind == fkMissing ? 0755 : Status.Mode & UnixPermissions;
  // The Unix mode goes above the DOS attributes: a regular file with permissions 0644 gives
  // 0100644, shifted, with no DOS bits.
  Header.ExternalAttributes = (UnixTypeOf(Status.Kind, Folder) | Permissions) << UnixModeShift |
                              (Folder ? DosDirectory : 0);
  return Item;
}

}  // namespace corvane
