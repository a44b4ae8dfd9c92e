/*
 * Decodes a whole MPEG stream from memory through libmpg123 into 16-bit samples at the stream's
 * own rate and channel count. The library pulls its input through ReadMem and SeekMem, which share
 * one cursor over the caller's bytes.
 */
#include "mpegaudio/mpeg_reference.h"

#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace {

struct Memory {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// Returns 0 once the data is used up, which mpg123 takes as the end of the stream.
ssize_t ReadMem(void* handle, void* buf, size_t n) {
  Memory* m = static_cast<Memory*>(handle);
  size_t left = m->data->size() - m->pos;
  if (n > left) n = left;
  std::memcpy(buf, m->data->data() + m->pos, n);
  m->pos += n;
  return static_cast<ssize_t>(n);
}

off_t SeekMem(void* handle, off_t offset, int whence) {
  Memory* m = static_cast<Memory*>(handle);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(m->pos) : off_t(m->data->size());
  off_t to = base + offset;
  // The end itself is a valid target; a refused seek leaves the cursor where it was.
  if (to < 0 || to > off_t(m->data->size())) return -1;
  m->pos = size_t(to);
  return to;
}

}  // namespace

ReferencePcm DecodeWithReference(const std::vector<uint8_t>& data) {
  ReferencePcm out;
  static bool initialised = false;
  if (!initialised) {
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    initialised = true;
  }
  int err = 0;
  mpg123_handle* mh = mpg123_new("generic", &err);
  if (!mh) return out;
  mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0.0);
  mpg123_param(mh, MPG123_RESYNC_LIMIT, -1, 0.0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  // The format table was cleared first, so 16-bit output is all that remains, as the int16_t cast
  // below needs.
  for (size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  Memory mem{&data, 0};
  mpg123_replace_reader_handle(mh, ReadMem, SeekMem, nullptr);
  if (mpg123_open_handle(mh, &mem) != MPG123_OK) {
    mpg123_delete(mh);
    return out;
  }
  std::vector<unsigned char> buf(1 << 16);
  for (;;) {
    size_t done = 0;
    int r = mpg123_read(mh, buf.data(), buf.size(), &done);
    if (r == MPG123_NEW_FORMAT) {
      long rate = 0;
      int ch = 0, enc = 0;
      mpg123_getformat(mh, &rate, &ch, &enc);
      out.rate = int(rate);
      out.channels = ch;
    }
    const int16_t* s = reinterpret_cast<const int16_t*>(buf.data());
    out.samples.insert(out.samples.end(), s, s + done / 2);
    // Tested after the copy, since the last read can deliver samples together with this code. An
    // error leaves ok false but keeps the samples so far.
    if (r == MPG123_DONE) { out.ok = true; break; }
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  return out;
}
