/*
 * Decides whether an entry lies on a network file system. is_on_remote_file_system asks statfs
 * first, and the magic number settles it except for FUSE, where one number covers many different
 * file systems. For those, the entry's device is looked up in the mount table and the type found
 * there is checked against a list of names. A query that fails along the way gives false.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "fs/remote_fs.hpp"

namespace brisklane::fs {

namespace {

constexpr std::int64_t kFuseMagic = 0x65735546;

// Reads a small kernel-generated file whole; bounded so a strange /proc
// cannot make us allocate without end.
std::optional<std::string> read_small_file(const char* path) {
  constexpr std::size_t kLimit = 16u << 20;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  std::array<char, 8192> buf{};
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
    // Checked after the append, so the text can pass the limit by up to one buffer; what was read
    // by then is still returned.
    if (text.size() > kLimit) break;
  }
  ::close(fd);
  return text;
}

}  // namespace

bool is_network_fs_magic(std::int64_t magic) {
  // Only the low 32 bits count: where f_type is a signed 32-bit value, 0xFF534D42 arrives
  // sign-extended and would otherwise match no case.
  switch (static_cast<std::uint32_t>(magic)) {
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2/3
    case 0x01021997u:  // 9P
    case 0x5346414Fu:  // AFS
    case 0x6B414653u:  // kAFS
    case 0x00C36400u:  // Ceph
    case 0x73757245u:  // Coda
    case 0x564Cu:      // NCP
    case 0x0BD00BD0u:  // Lustre
      return true;
    default:
      return false;
  }
}

bool is_network_fs_type(std::string_view type) {
  static constexpr std::string_view kKernel[] = {"nfs",    "nfs4",      "cifs", "smb3", "smbfs",
                                                 "9p",     "afs",       "ceph", "coda", "ncpfs",
                                                 "lustre", "glusterfs", "davfs"};
  static constexpr std::string_view kFuse[] = {
      "sshfs",     "rclone",    "s3fs",          "gcsfuse",
      "goofys",    "blobfuse",  "blobfuse2",     "curlftpfs",
      "smbnetfs",  "glusterfs", "ceph-fuse",     "ceph",
      "juicefs",   "davfs",     "davfs2",        "gvfsd-fuse",
      "httpdirfs", "webdavfs",  "mountpoint-s3", "moosefs",
      "mfs",       "lizardfs",  "seaweedfs",     "cephfs",
      "sftpfs",    "ftpfs",     "onedriver",     "google-drive-ocamlfuse",
      "dropbox"};
  for (auto t : kKernel) {
    if (type == t) return true;
  }
  constexpr std::string_view kFusePrefix = "fuse.";
  // Names in kFuse count only behind the prefix: `fuse.sshfs` matches, while plain `sshfs` or a
  // bare `fuse` does not.
  if (type.substr(0, kFusePrefix.size()) != kFusePrefix) return false;
  std::string_view sub = type.substr(kFusePrefix.size());
  for (auto t : kFuse) {
    if (sub == t) return true;
  }
  return false;
}

std::optional<std::string> mountinfo_fs_type(std::string_view mountinfo, unsigned major,
                                             unsigned minor) {
  // Built in the form of the table's third field: major 0 and minor 52 give `0:52`.
  const std::string want = std::to_string(major) + ":" + std::to_string(minor);
  std::size_t pos = 0;
  while (pos < mountinfo.size()) {
    std::size_t end = mountinfo.find('\n', pos);
    if (end == std::string_view::npos) end = mountinfo.size();
    std::string_view line = mountinfo.substr(pos, end - pos);
    pos = end + 1;
    // Fields: id parent major:minor root mountpoint options [optional...] - type source opts
    std::size_t f = 0;
    std::size_t i = 0;
    std::string_view dev;
    // Stops after the third field. In `36 25 0:52 / /mnt rw - fuse.sshfs host:/d rw`, `dev`
    // becomes `0:52`; a line with fewer fields leaves it empty, which matches nothing.
    while (f < 3 && i <= line.size()) {
      std::size_t j = line.find(' ', i);
      if (j == std::string_view::npos) j = line.size();
      if (f == 2) dev = line.substr(i, j - i);
      ++f;
      i = j + 1;
    }
    if (dev != want) continue;
    // The number of optional fields varies, so the type is found from the separator rather than by
    // counting; the line above gives `fuse.sshfs`.
    std::size_t sep = line.find(" - ");
    if (sep == std::string_view::npos) continue;
    std::string_view rest = line.substr(sep + 3);
    std::size_t sp = rest.find(' ');
    return std::string(rest.substr(0, sp));
  }
  return std::nullopt;
}

bool is_on_remote_file_system(const std::filesystem::path& entry) {
  struct statfs sf {};
  if (::statfs(entry.c_str(), &sf) != 0) return false;
  const auto magic = static_cast<std::int64_t>(sf.f_type);
  if (is_network_fs_magic(magic)) return true;
  if (static_cast<std::uint32_t>(magic) != kFuseMagic) return false;
  struct stat st {};
  // statfs does not give the device in major:minor form, so stat supplies the number that ties the
  // entry to its mount line.
  if (::stat(entry.c_str(), &st) != 0) return false;
  auto text = read_small_file("/proc/self/mountinfo");
  if (!text) return false;
  auto type = mountinfo_fs_type(*text, major(st.st_dev), minor(st.st_dev));
  // A device with no line in the table leaves `type` without a value, and the entry then counts as
  // not remote.
  return type && is_network_fs_type(*type);
}

}  // namespace brisklane::fs
