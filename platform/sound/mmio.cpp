// The RIFF reader behind mmioOpen and friends, over the platform's file handles.
#include "platform/sound/mmsystem.h"

#include "platform/base/files.h"

#include <new>

namespace {

// An open file behind an HMMIO. The size is taken once at opening, and position is kept here
// rather than in the file handle; the functions below keep it from exceeding size.
struct MmioFile {
  HANDLE file;
  DWORD size;
  DWORD position;
};

MmioFile* FileOf(HMMIO handle) { return reinterpret_cast<MmioFile*>(handle); }

// Reads exactly count bytes at offset; false when the file is shorter or the read fails.
bool ReadAt(MmioFile* file, DWORD offset, void* buffer, DWORD count) {
  // Compares by subtraction because offset + count could wrap round in 32 bits.
  if (offset > file->size || count > file->size - offset) return false;
  if (SetFilePointer(file->file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return false;
  }
  DWORD got = 0;
  return ReadFile(file->file, buffer, count, &got, nullptr) && got == count;
}

// Chunks start at even distances: 5 bytes of data take up 6, while 4 stay 4.
DWORD Padded(DWORD size) { return size + (size & 1); }

}  // namespace

HMMIO mmioOpen(LPSTR name, LPMMIOINFO info, DWORD flags) {
  // Records the reason, if the caller passed an info block, and gives the null handle to return.
  auto fail = [info](UINT error) -> HMMIO {
    if (info) info->wErrorRet = error;
    return nullptr;
  };
  // MMIO_READ is zero, so once MMIO_ALLOCBUF is masked out no other bit may be left.
  if (!name || (flags & ~static_cast<DWORD>(MMIO_ALLOCBUF)) != MMIO_READ) return fail(MMSYSERR_INVALFLAG);
  HANDLE handle = CreateFile(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(MMIOERR_FILENOTFOUND);
  DWORD size = GetFileSize(handle, nullptr);
  // An unreadable size and a failed allocation both end up as null, so the handle is closed in one
  // place.
  MmioFile* file = size == INVALID_FILE_SIZE ? nullptr : new (std::nothrow) MmioFile{handle, size, 0};
  if (!file) {
    CloseHandle(handle);
    return fail(MMIOERR_CANNOTOPEN);
  }
  if (info) info->wErrorRet = MMSYSERR_NOERROR;
  return reinterpret_cast<HMMIO>(file);
}

MMRESULT mmioClose(HMMIO handle, UINT) {
  MmioFile* file = FileOf(handle);
  if (!file) return MMSYSERR_INVALHANDLE;
  CloseHandle(file->file);
  delete file;
  return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO handle, HPSTR buffer, LONG count) {
  MmioFile* file = FileOf(handle);
  if (!file || count < 0 || (count > 0 && !buffer)) return -1;
  DWORD available = file->size - file->position;
  // Clips to what is left: at position 90 of 100, a request for 20 reads 10, and at the end it
  // reads 0. The position moves only after a successful read.
  DWORD wanted = static_cast<DWORD>(count) < available ? static_cast<DWORD>(count) : available;
  if (wanted && !ReadAt(file, file->position, buffer, wanted)) return -1;
  file->position += wanted;
  return static_cast<LONG>(wanted);
}

LONG mmioSeek(HMMIO handle, LONG offset, int origin) {
  MmioFile* file = FileOf(handle);
  if (!file) return -1;
  // 64-bit arithmetic, so that adding a negative or large offset cannot wrap; an unknown origin
  // becomes -1 and is refused.
  long long base = origin == 0 ? 0 : origin == 1 ? file->position : origin == 2 ? file->size : -1;
  if (base < 0) return -1;
  long long target = base + offset;
  // The end of the file itself is a valid position.
  if (target < 0 || target > file->size) return -1;
  file->position = static_cast<DWORD>(target);
  return static_cast<LONG>(target);
}

// Walks the chunk headers from the current position. Neither chunk nor the position is changed
// unless a match is found, so a failed search can be repeated with the same criteria.
MMRESULT mmioDescend(HMMIO handle, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
  MmioFile* file = FileOf(handle);
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  DWORD end = file->size;
  if (parent) {
    if (parent->dwDataOffset > file->size || parent->cksize > file->size - parent->dwDataOffset) {
      return MMIOERR_INVALIDFILE;
    }
    // The data offset of a RIFF or LIST parent lies at its form type, which cksize includes:
    // offset 8 and size 36 end at 44.
    end = parent->dwDataOffset + parent->cksize;
  }
  FOURCC wantedId = 0;
  if (flags & MMIO_FINDRIFF) wantedId = FOURCC_RIFF;
  else if (flags & MMIO_FINDLIST) wantedId = FOURCC_LIST;
  else if (flags & MMIO_FINDCHUNK) wantedId = chunk->ckid;
  bool byType = (flags & (MMIO_FINDRIFF | MMIO_FINDLIST)) != 0;

  DWORD at = file->position;
  for (;;) {
    // The first test guards the subtraction: skipping an odd last chunk that has no pad byte puts
    // at one past end.
    if (at > end || end - at < 8) return MMIOERR_CHUNKNOTFOUND;
    DWORD header[2];
    if (!ReadAt(file, at, header, sizeof header)) return MMIOERR_CANNOTREAD;
    MMCKINFO found{header[0], header[1], 0, at + 8, 0};
    // Checked for skipped chunks too, so one damaged size ends the search.
    if (found.cksize > end - found.dwDataOffset) return MMIOERR_INVALIDFILE;
    bool isForm = found.ckid == FOURCC_RIFF || found.ckid == FOURCC_LIST;
    if (isForm) {
      if (found.cksize < 4) return MMIOERR_INVALIDFILE;
      if (!ReadAt(file, found.dwDataOffset, &found.fccType, 4)) return MMIOERR_CANNOTREAD;
    }
    bool match = wantedId == 0 || (found.ckid == wantedId && (!byType || found.fccType == chunk->fccType));
    if (match) {
      *chunk = found;
      file->position = found.dwDataOffset + (isForm ? 4 : 0);
      return MMSYSERR_NOERROR;
    }
    // A chunk at 12 with 5 bytes of data has them at 20, and the next header is at 26.
    at = found.dwDataOffset + Padded(found.cksize);   // the next chunk follows the pad byte
  }
}

// Works from the chunk's recorded offset and size, so it does not matter how much of the data was
// read.
MMRESULT mmioAscend(HMMIO handle, LPMMCKINFO chunk, UINT) {
  MmioFile* file = FileOf(handle);
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  if (chunk->dwDataOffset > file->size || chunk->cksize > file->size - chunk->dwDataOffset) {
    return MMIOERR_CANNOTSEEK;
  }
  DWORD next = chunk->dwDataOffset + Padded(chunk->cksize);
  // Stops at the file's end when the final pad byte is absent: data at 20 of size 5 in a 25-byte
  // file gives 25, not 26.
  file->position = next < file->size ? next : file->size;
  return MMSYSERR_NOERROR;
}
