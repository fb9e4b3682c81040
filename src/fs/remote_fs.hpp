#pragma once
// Telling network and remote file systems from local ones.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brisklane::fs {

// True for the kernel file-system magic numbers of network file systems
// (NFS, SMB/CIFS/SMB2, 9P, AFS, Ceph, Coda, NCP, Lustre).
bool is_network_fs_magic(std::int64_t magic);

// True for a network file-system type as /proc/self/mountinfo names it:
// "nfs4", "cifs", "fuse.sshfs", "fuse.rclone", ...
bool is_network_fs_type(std::string_view type);

// The file-system type of the mount whose device is major:minor, from the
// text of /proc/self/mountinfo; none when no line matches.
std::optional<std::string> mountinfo_fs_type(std::string_view mountinfo, unsigned major,
                                             unsigned minor);

// The real check behind is_local_path: statfs, and for FUSE the mount's type.
// False when the entry cannot be queried.
bool is_on_remote_file_system(const std::filesystem::path& entry);

}  // namespace brisklane::fs
