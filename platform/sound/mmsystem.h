// Windows multimedia basics: wave formats and the RIFF file functions (mmioOpen, mmioDescend, ...).
// The RIFF reader checks every chunk size against its parent and the file, so a damaged file makes a
// call fail instead of reading outside it.
#pragma once

#include "platform/base/windef.h"

typedef UINT MMRESULT;
typedef DWORD FOURCC;
typedef char* HPSTR;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NOMEM 7
#define MMSYSERR_NOTSUPPORTED 8
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11

#define mmioFOURCC(a, b, c, d) \
  ((FOURCC)(BYTE)(a) | ((FOURCC)(BYTE)(b) << 8) | ((FOURCC)(BYTE)(c) << 16) | ((FOURCC)(BYTE)(d) << 24))
#define FOURCC_RIFF mmioFOURCC('R', 'I', 'F', 'F')
#define FOURCC_LIST mmioFOURCC('L', 'I', 'S', 'T')

// Wave format tags the game meets.
#define WAVE_FORMAT_PCM 1
#define WAVE_FORMAT_IEEE_FLOAT 3
#define WAVE_FORMAT_ALAW 6
#define WAVE_FORMAT_MULAW 7
#define WAVE_FORMAT_IMA_ADPCM 0x11

#pragma pack(push, 1)
// 18 bytes, as stored in a fmt chunk; a PCM fmt chunk may stop before cbSize (16 bytes).
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;           // bytes of format-specific data that follow
};
struct IMAADPCMWAVEFORMAT {
  WAVEFORMATEX wfx;
  WORD wSamplesPerBlock;
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

// RIFF file I/O.
DECLARE_HANDLE(HMMIO);

#define MMIO_READ 0x00000000
#define MMIO_WRITE 0x00000001
#define MMIO_READWRITE 0x00000002
#define MMIO_ALLOCBUF 0x00010000
#define MMIO_FINDCHUNK 0x0010
#define MMIO_FINDRIFF 0x0020
#define MMIO_FINDLIST 0x0040

#define MMIOERR_BASE 256
#define MMIOERR_FILENOTFOUND (MMIOERR_BASE + 1)
#define MMIOERR_CANNOTOPEN (MMIOERR_BASE + 3)
#define MMIOERR_CANNOTREAD (MMIOERR_BASE + 5)
#define MMIOERR_CANNOTSEEK (MMIOERR_BASE + 7)
#define MMIOERR_CHUNKNOTFOUND (MMIOERR_BASE + 9)
#define MMIOERR_INVALIDFILE (MMIOERR_BASE + 32)

// Differs from Windows: only wErrorRet is used (it receives the reason mmioOpen failed).
struct MMIOINFO {
  DWORD dwFlags;
  UINT wErrorRet;
};
typedef MMIOINFO* LPMMIOINFO;

struct MMCKINFO {
  FOURCC ckid;
  DWORD cksize;          // bytes of data, without the 8-byte header and the pad byte
  FOURCC fccType;        // form type of a RIFF or LIST chunk
  DWORD dwDataOffset;    // file offset of the data (of the form type, for RIFF and LIST)
  DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

// Opens an existing file for reading (only MMIO_READ, with or without MMIO_ALLOCBUF); null on failure.
HMMIO mmioOpen(LPSTR name, LPMMIOINFO info, DWORD flags);
MMRESULT mmioClose(HMMIO file, UINT flags);
// Bytes read (fewer at the end of the file), or -1.
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// The new position, or -1. origin: SEEK_SET 0, SEEK_CUR 1, SEEK_END 2.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Without a flag: enters the chunk at the current position. MMIO_FINDRIFF / MMIO_FINDLIST look for that
// chunk with chunk->fccType, MMIO_FINDCHUNK for chunk->ckid, from the current position to the end of
// parent (or of the file). Odd-sized chunks are followed by a pad byte. A chunk whose size reaches past
// its parent or the file fails with MMIOERR_INVALIDFILE. On success the position is at the data (after
// the form type for RIFF and LIST).
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
// Moves past the end of the chunk and its pad byte.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
