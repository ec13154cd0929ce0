// The RIFF reader: finding chunks, pad bytes, nested lists and sizes that do not fit.
#include "platform/sound/mmsystem.h"

#include "tests/sound/sound_files.h"

#include <gtest/gtest.h>

namespace {

// Writes small RIFF files into a temporary folder and reads them back through the mmio calls,
// checking positions, sizes and error codes. The tests build the bytes, open them with the
// fixture's helper, then descend into the RIFF form first and pass its chunk record as the parent
// of later searches. A search starts at the current file position, so the order of reads, ascends
// and seeks decides what it can find.
class MmioTest : public testing::Test {
 protected:
  // The name goes through GetBuffer because mmioOpen takes a writable string. The caller checks
  // the handle and closes it.
  HMMIO Open(const std::vector<uint8_t>& bytes) {
    m_folder.Write("f.wav", bytes);
    CString name = m_folder.Name("f.wav");
    HMMIO file = mmioOpen(name.GetBuffer(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    name.ReleaseBuffer();
    return file;
  }
  TempFolder m_folder;
};

TEST_F(MmioTest, FindsChunksInsideTheForm) {
  HMMIO file = Open(Riff("WAVE", {{"junk", {1, 2, 3}},
                                  {"LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 1, 0, 0, 0, 'x', 0}},
                                  {"fmt ", {9, 8, 7, 6}},
                                  {"data", {5, 5, 5}}}));
  ASSERT_NE(file, nullptr);
  MMCKINFO riff{};
  riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  ASSERT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
  EXPECT_EQ(riff.ckid, FOURCC_RIFF);
  // The data starts after the 4-byte id and 4-byte size, so the form type counts as part of it.
  EXPECT_EQ(riff.dwDataOffset, 8u);

  MMCKINFO list{};
  list.fccType = mmioFOURCC('I', 'N', 'F', 'O');
  ASSERT_EQ(mmioDescend(file, &list, &riff, MMIO_FINDLIST), MMSYSERR_NOERROR);
  EXPECT_EQ(list.dwDataOffset, 12u + 12 + 8);   // after "junk" and its pad byte
  MMCKINFO inside{};
  // With no search flag the next chunk is taken, whatever its id.
  ASSERT_EQ(mmioDescend(file, &inside, &list, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(inside.ckid, mmioFOURCC('I', 'N', 'A', 'M'));
  EXPECT_EQ(inside.cksize, 1u);
  // Ascend from the inner chunk first, then from the list; this leaves the position at "fmt ",
  // past the list's data.
  ASSERT_EQ(mmioAscend(file, &inside, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(mmioAscend(file, &list, 0), MMSYSERR_NOERROR);

  MMCKINFO chunk{};
  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(chunk.cksize, 3u);
  char data[8] = {};
  EXPECT_EQ(mmioRead(file, data, 3), 3);
  EXPECT_EQ(data[2], 5);
  EXPECT_EQ(mmioRead(file, data, 8), 1);   // the pad byte, then the end of the file
  EXPECT_EQ(mmioRead(file, data, 8), 0);

  // "fmt " lies before "data": a search from here does not find it, one from the start does.
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  EXPECT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
  // Offset 12 is the first chunk: 8 bytes of RIFF header and 4 of form type come before it.
  ASSERT_EQ(mmioSeek(file, 12, 0), 12);
  ASSERT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
  EXPECT_EQ(chunk.cksize, 4u);
  EXPECT_EQ(mmioClose(file, 0), MMSYSERR_NOERROR);
}

TEST_F(MmioTest, SizesThatDoNotFitFail) {
  // A header cut short, or a form of another type, counts as not found. A complete header whose
  // size cannot be right is an invalid file: 2 bytes cannot hold a 4-byte form type. An oversized
  // "junk" must end the search with that error too, although a valid "data" follows it.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    FOURCC form;
    MMRESULT riffResult;
    MMRESULT chunkResult;   // finding "data" after a successful RIFF
  } cases[] = {
      {"RIFF larger than the file", Riff("WAVE", {{"data", {1, 2}}}, true, 100), mmioFOURCC('W', 'A', 'V', 'E'),
       MMIOERR_INVALIDFILE, 0},
      {"chunk larger than the form", Riff("WAVE", {{"data", {1, 2}, 50}}), mmioFOURCC('W', 'A', 'V', 'E'),
       MMSYSERR_NOERROR, MMIOERR_INVALIDFILE},
      {"chunk larger than the form before the one looked for",
       Riff("WAVE", {{"junk", {1, 2}, 0x7FFFFFFF}, {"data", {1, 2}}}), mmioFOURCC('W', 'A', 'V', 'E'),
       MMSYSERR_NOERROR, MMIOERR_INVALIDFILE},
      {"header cut short", {'R', 'I', 'F', 'F', 4, 0}, mmioFOURCC('W', 'A', 'V', 'E'), MMIOERR_CHUNKNOTFOUND, 0},
      {"RIFF without a form type", {'R', 'I', 'F', 'F', 2, 0, 0, 0, 'W', 'A'}, mmioFOURCC('W', 'A', 'V', 'E'),
       MMIOERR_INVALIDFILE, 0},
      {"another form", Riff("AVI ", {{"data", {1, 2}}}), mmioFOURCC('W', 'A', 'V', 'E'), MMIOERR_CHUNKNOTFOUND, 0},
      {"empty file", {}, mmioFOURCC('W', 'A', 'V', 'E'), MMIOERR_CHUNKNOTFOUND, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HMMIO file = Open(c.bytes);
    // Even empty or broken files open; their faults show only on descending.
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    riff.fccType = c.form;
    EXPECT_EQ(mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF), c.riffResult);
    // Without a form there is no parent to search in, so chunkResult is not used in those rows.
    if (c.riffResult == MMSYSERR_NOERROR) {
      MMCKINFO chunk{};
      chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
      EXPECT_EQ(mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK), c.chunkResult);
    }
    mmioClose(file, 0);
  }
}

TEST_F(MmioTest, OpeningFails) {
  MMIOINFO info{};
  CString missing = m_folder.Name("missing.wav");
  EXPECT_EQ(mmioOpen(missing.GetBuffer(), &info, MMIO_READ), nullptr);
  missing.ReleaseBuffer();
  // mmioOpen returns just a null handle, so the reason is passed back in the info structure.
  EXPECT_EQ(info.wErrorRet, static_cast<UINT>(MMIOERR_FILENOTFOUND));
  // The file exists this time, so the refusal comes from the write mode.
  m_folder.Write("f.wav", {1});
  CString name = m_folder.Name("f.wav");
  EXPECT_EQ(mmioOpen(name.GetBuffer(), &info, MMIO_WRITE), nullptr);   // reading only
  name.ReleaseBuffer();
  EXPECT_EQ(mmioClose(nullptr, 0), static_cast<MMRESULT>(MMSYSERR_INVALHANDLE));
}

}  // namespace
