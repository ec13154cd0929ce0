// Win32 files over POSIX descriptors; atomic replacement for files created with CREATE_ALWAYS.
#include "platform/base/files.h"

#include "platform/base/codepage.h"
#include "platform/base/kernel.h"
#include "platform/base/kernel_object.h"
#include "platform/base/resource.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// Lock and set are function statics built on first use, so a kernel object made during another
// file's static initialisation finds them ready.
std::mutex& ObjectsLock() {
  static std::mutex lock;
  return lock;
}

// The objects currently alive: the KernelObject constructor adds each one and the destructor
// removes it. Touch the set only while holding ObjectsLock.
std::unordered_set<KernelObject*>& Objects() {
  static std::unordered_set<KernelObject*> objects;
  return objects;
}

// Maps errno to a Win32 code; the fallback is the caller's general error for its kind of
// operation.
DWORD ErrorOf(int error, DWORD fallback) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return fallback;
  }
}

// "save/a.dat" gives "save", "a.dat" gives "." and "/a.dat" gives "/".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An open file in one of two modes. A plain file works on its target directly. A replacing one
// collects its data in a temporary file and leaves the target alone until Close commits; deleting
// it without a commit drops the new data and keeps the old file.
class FileObject : public KernelObject {
 public:
  int fd = -1;
  bool replacing = false;      // written to an unnamed file that CloseHandle renames over target
  bool failed = false;         // a write of a replacing file failed: the old file stays
  std::string target;
  std::string namedTemp;       // the temporary name when the folder cannot hold unnamed files

  // Cleans up whatever Close left behind. A successful Close has reset fd and namedTemp, so only
  // an uncommitted file still has something to close or unlink.
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
    if (!namedTemp.empty()) ::unlink(namedTemp.c_str());
  }

  BOOL Close() override {
    if (!replacing) {
      int rc = ::close(fd);
      // Reset even when close reports an error: Linux has released the descriptor by then, and a
      // second close could hit a number already reused.
      fd = -1;
      return rc == 0 ? TRUE : FALSE;
    }
    BOOL ok = !failed && Commit();
    // CloseHandle clears the last error before calling here. If it is still clear, an earlier
    // write failed and Commit never ran, so a general write fault is reported; an error set by
    // Commit is kept.
    if (!ok && GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
    return ok;
  }

 private:
  bool Commit() {
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (::fsync(fd) != 0) return Fail();
    std::string temp = namedTemp;
    if (temp.empty()) {
      // Give the unnamed file a name beside the target, then move it over the target.
      temp = FolderOf(target) + "/." + NameOf(target) + ".new";
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      // Linking through /proc gives the O_TMPFILE descriptor a name. linkat refuses an existing
      // name, so it cannot replace the target itself; that takes the rename below.
      if (::linkat(AT_FDCWD, link, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EEXIST) return Fail();
        ::unlink(temp.c_str());   // left by a process that died between naming and renaming
        if (::linkat(AT_FDCWD, link, AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) != 0) return Fail();
      }
      // Recorded so that the destructor removes the name if the rename fails.
      namedTemp = temp;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) return Fail();
    // The temporary name no longer exists after the rename, so the destructor must not unlink it.
    namedTemp.clear();
    // Syncing the folder makes the rename itself durable. Its result is not counted, as the new
    // file is already in place.
    int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
    ::close(fd);
    fd = -1;
    return true;
  }

  bool Fail() {
    // Reads errno, so call this directly after the failing system call.
    SetLastError(ErrorOf(errno, ERROR_WRITE_FAULT));
    return false;
  }
};

// Null for an unknown or closed handle and for kernel objects that are not files.
FileObject* FileOf(HANDLE handle) { return dynamic_cast<FileObject*>(KernelObjectOf(handle)); }

HANDLE Fail(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// An unnamed file in the target's folder, or failing that a named one that CloseHandle renames.
int OpenReplacement(FileObject& file) {
  std::string folder = FolderOf(file.target);
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // These errors mean that the file system or kernel has no unnamed files, and lead to the named
  // fallback. Others, such as a missing folder, go back as -1 with errno intact for the caller.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  static std::atomic<unsigned> counter{0};
  char suffix[48];
  // The pid separates processes and the counter separates calls within one. For "save/a.dat",
  // process 812 starts with "save/.a.dat.812.0.tmp".
  std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", static_cast<int>(::getpid()), counter++);
  file.namedTemp = folder + "/." + NameOf(file.target) + suffix;
  fd = ::open(file.namedTemp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  // Without a file there is nothing to remove, and the destructor would otherwise unlink a name
  // that this object did not create.
  if (fd < 0) file.namedTemp.clear();
  return fd;
}

}  // namespace

KernelObject::KernelObject() {
  std::lock_guard<std::mutex> guard(ObjectsLock());
  Objects().insert(this);
}

KernelObject::~KernelObject() {
  std::lock_guard<std::mutex> guard(ObjectsLock());
  Objects().erase(this);
}

KernelObject* KernelObjectOf(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
  std::lock_guard<std::mutex> guard(ObjectsLock());
  // The pointer is only looked up, not followed, so a stale handle is harmless to ask about. The
  // cast from an untyped handle needs KernelObject to sit at the start of the derived object.
  auto* object = static_cast<KernelObject*>(handle);
  return Objects().count(object) ? object : nullptr;
}

std::optional<std::string> SystemPath(LPCSTR name) {
  if (!name) return std::nullopt;
  std::string_view text(name);
  // "\\?\" only switches off Win32's own name parsing; the rest is an ordinary name.
  if (text.substr(0, 4) == "\\\\?\\") text.remove_prefix(4);
  // Conversion comes before the slashes are changed, because in Shift_JIS a 0x5C byte may be the
  // second half of a character.
  auto utf8 = Cp932ToUtf8(text);
  if (!utf8) return std::nullopt;
  for (char& ch : *utf8) {
    if (ch == '\\') ch = '/';   // in UTF-8 a 0x5C byte is always the backslash itself
  }
  return utf8;
}

// Share mode, security attributes, flags and template are ignored; only name, access and
// disposition have an effect.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
  auto path = SystemPath(name);
  if (!path || path->empty()) return Fail(ERROR_FILE_NOT_FOUND);
  return CreateSystemFile(*path, access, disposition);
}

HANDLE CreateSystemFile(const std::string& path, DWORD access, DWORD disposition) {
  if (path.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  bool read = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
  bool write = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
  // Access with neither right, such as 0, opens for reading.
  if (!read && !write) read = true;

  auto file = std::make_unique<FileObject>();
  file->target = path;
  struct stat info;
  bool exists = ::stat(path.c_str(), &info) == 0;
  // Refused here because open would accept a folder for reading.
  if (exists && S_ISDIR(info.st_mode)) return Fail(ERROR_ACCESS_DENIED);

  // Only write-only CREATE_ALWAYS replaces atomically: others see the old file until CloseHandle.
  // With read access as well, the target is truncated in place below.
  if (disposition == CREATE_ALWAYS && write && !read) {
    file->replacing = true;
    file->fd = OpenReplacement(*file);
  } else {
    int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
    switch (disposition) {
      case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
      case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
      case OPEN_EXISTING: break;
      case OPEN_ALWAYS: flags |= O_CREAT; break;
      case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
      default: return Fail(ERROR_INVALID_PARAMETER);
    }
    file->fd = ::open(path.c_str(), flags, 0666);
  }
  if (file->fd < 0) return Fail(ErrorOf(errno, ERROR_ACCESS_DENIED));
  SetLastError(ERROR_SUCCESS);
  // The handle now owns the object, and CloseHandle deletes it.
  return file.release();
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED) {
  if (read) *read = 0;
  FileObject* file = FileOf(handle);
  if (!file || file->fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  // read may deliver less than asked, so the loop runs until the buffer is full or the file ends.
  // With 40 bytes left, a request for 100 succeeds with 40 and the next one succeeds with 0.
  while (total < size) {
    ssize_t got = ::read(file->fd, static_cast<char*>(buffer) + total, size - total);
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastError(ErrorOf(errno, ERROR_READ_FAULT));
      return FALSE;
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  FileObject* file = FileOf(handle);
  if (!file || file->fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD total = 0;
  while (total < size) {
    ssize_t put = ::write(file->fd, static_cast<const char*>(buffer) + total, size - total);
    if (put < 0) {
      if (errno == EINTR) continue;
      // Stays set even if later writes succeed, so a replacing file with a gap is never committed.
      file->failed = true;
      SetLastError(ErrorOf(errno, ERROR_WRITE_FAULT));
      return FALSE;
    }
    total += static_cast<DWORD>(put);
  }
  if (written) *written = total;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LPLONG distanceHigh, DWORD method) {
  FileObject* file = FileOf(handle);
  if (!file || file->fd < 0 || method > FILE_END) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high half the two form one signed 64-bit offset; the low half goes through uint32_t so
  // that its sign does not spill into the high one. High 1 and low 0 give 4294967296. Without it
  // the distance itself is signed: -10 from FILE_END is ten bytes before the end.
  int64_t offset = distanceHigh ? (static_cast<int64_t>(*distanceHigh) << 32) | static_cast<uint32_t>(distance) : distance;
  // Indexed by method, which the check against FILE_END above keeps within the table.
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t position = ::lseek(file->fd, offset, whence[method]);
  if (position < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  FileObject* file = FileOf(handle);
  struct stat info;
  // Measures the open descriptor, so a replacing file reports the new data written so far, not the
  // old target.
  if (!file || file->fd < 0 || ::fstat(file->fd, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(info.st_size) >> 32);
  return static_cast<DWORD>(info.st_size);
}

BOOL FlushFileBuffers(HANDLE handle) {
  FileObject* file = FileOf(handle);
  return file && file->fd >= 0 && ::fsync(file->fd) == 0;
}

BOOL CloseHandle(HANDLE handle) {
  KernelObject* object = KernelObjectOf(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // FileObject::Close relies on this to see whether an error has been set since.
  SetLastError(ERROR_SUCCESS);
  BOOL ok = object->Close();
  // Deleted whatever Close answered, so the handle is gone even after a failure. For a replacing
  // file FALSE means that the old target is still in place.
  delete object;
  return ok;
}

DWORD GetFileAttributes(LPCSTR name) {
  auto path = SystemPath(name);
  struct stat info;
  if (!path || path->empty() || ::stat(path->c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if (::access(path->c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

BOOL DeleteFile(LPCSTR name) {
  auto path = SystemPath(name);
  struct stat info;
  // lstat looks at a symbolic link itself, so a link whose target is missing can still be deleted.
  if (!path || path->empty() || ::lstat(path->c_str(), &info) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (S_ISDIR(info.st_mode) || ::unlink(path->c_str()) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  if (module != nullptr && module != AfxGetInstanceHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char link[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", link, sizeof link - 1);
  if (length <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // readlink writes no terminator, so the length it returned bounds the name.
  auto name = Utf8ToCp932(std::string_view(link, static_cast<size_t>(length)));
  if (!name) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  for (char& ch : *name) {
    if (ch == '/') ch = '\\';   // '/' is never a trail byte in Shift_JIS
  }
  if (size == 0) return 0;
  // size includes the terminator: a 10-byte name needs 11. With size 8 the buffer gets 7 bytes and
  // a NUL, and the answer is 8.
  if (name->size() >= size) {
    std::memcpy(buffer, name->data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, name->c_str(), name->size() + 1);
  return static_cast<DWORD>(name->size());
}

BOOL CFile::Open(LPCSTR name, UINT flags) {
  Close();
  DWORD access = (flags & modeReadWrite) ? GENERIC_READ | GENERIC_WRITE : (flags & modeWrite) ? GENERIC_WRITE : GENERIC_READ;
  // modeCreate with modeWrite alone becomes the atomic replacement, so the old file stays until
  // Close. Adding modeNoTruncate opens the existing file in place and keeps its content.
  DWORD disposition = (flags & modeCreate) ? ((flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS) : OPEN_EXISTING;
  HANDLE handle = CreateFile(name, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FALSE;
  m_hFile = handle;
  return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
  DWORD got = 0;
  // 0 stands for an error as well as for the end of the file.
  if (!m_hFile || !ReadFile(m_hFile, buffer, count, &got, nullptr)) return 0;
  return got;
}

BOOL CFile::Write(const void* buffer, UINT count) {
  DWORD put = 0;
  return m_hFile && WriteFile(m_hFile, buffer, count, &put, nullptr) && put == count;
}

LONG CFile::Seek(LONG offset, UINT from) {
  if (!m_hFile) return -1;
  // from is passed on unchanged as the Win32 method, so values above FILE_END fail.
  DWORD position = SetFilePointer(m_hFile, offset, nullptr, from);
  return position == INVALID_SET_FILE_POINTER ? -1 : static_cast<LONG>(position);
}

DWORD CFile::GetLength() const { return m_hFile ? GetFileSize(m_hFile, nullptr) : 0; }

BOOL CFile::Close() {
  if (!m_hFile) return TRUE;
  BOOL ok = CloseHandle(m_hFile);
  // Cleared even after a failure, since CloseHandle has deleted the object. The first answer is
  // the one to check, as a replacement is committed there; a repeated Close just answers TRUE.
  m_hFile = nullptr;
  return ok;
}
