// The Audio Compression Manager's stream conversion: IEEE float, A-law, mu-law and IMA ADPCM WAVE data
// to 16-bit PCM with the same channels and sample rate. Any other pair of formats fails to open.
#pragma once

#include "platform/sound/mmsystem.h"

DECLARE_HANDLE(HACMSTREAM);
DECLARE_HANDLE(HACMDRIVER);
typedef HACMSTREAM* LPHACMSTREAM;
struct WAVEFILTER;
typedef WAVEFILTER* LPWAVEFILTER;

#define ACMERR_BASE 512
#define ACMERR_NOTPOSSIBLE (ACMERR_BASE + 0)
#define ACMERR_UNPREPARED (ACMERR_BASE + 3)

#define ACM_STREAMOPENF_QUERY 0x00000001
#define ACM_STREAMOPENF_NONREALTIME 0x00000004
#define ACM_STREAMSIZEF_SOURCE 0x00000000
#define ACM_STREAMSIZEF_DESTINATION 0x00000001
#define ACMSTREAMHEADER_STATUSF_DONE 0x00010000
#define ACMSTREAMHEADER_STATUSF_PREPARED 0x00020000

// Differs from Windows: pointers are 64 bits here, so cbStruct is sizeof(ACMSTREAMHEADER), not 84.
struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  LPBYTE pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  LPBYTE pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD dwReservedDriver[10];
};
typedef ACMSTREAMHEADER* LPACMSTREAMHEADER;

// The source format must be readable for 18 + cbSize bytes (IMA ADPCM keeps its samples per block there).
// Only ACM_STREAMOPENF_NONREALTIME (and QUERY) are taken; no driver, filter or callback.
MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPWAVEFORMATEX source, LPWAVEFORMATEX destination,
                       LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// ACM_STREAMSIZEF_SOURCE: the destination bytes that input bytes of source give (whole blocks only).
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
// Converts the whole source blocks that fit the destination; sets the two ...LengthUsed fields.
MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
