#include "core/output_buffer.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

#include "core/console.h"
#include "core/host_callbacks.h"
#include "core/output_files.h"
#include "core/printers.h"

static const size_t kBufferSize = 1 << 20;
static const int kFormatLimit = 4096;

static OutputBuffer gStdoutBuffer(stdout);
static int gStdoutDepth = 0;

// A reader that has gone ends the run quietly, as it would end a program that writes to it on
// Unix; any other failure says why. A half-written output file goes as on Ctrl-C.
static void endRun(bool readerGone, const char *reason) {
  if (!readerGone) printError("cannot write to standard output: %s\n", reason);
  removeOutputFile();
  ExitProcess(1);
}

OutputBuffer::OutputBuffer(FILE *target)
    : stream(target), data(nullptr), used(0), size(0), translate(false), failed(false) {}

OutputBuffer::~OutputBuffer() {
  flush();
  free(data);
}

bool OutputBuffer::reserve() {
  if (data) return true;
  data = static_cast<char *>(malloc(kBufferSize));
  size = data ? kBufferSize : 0;
  return data != nullptr;
}

// Standard output goes through its handle: the runtime would cut it into small writes again.
void OutputBuffer::writeOut() {
  size_t length = used;
  used = 0;
  if (failed || !length) return;
  if (stream != stdout) {
    failed = fwrite(data, 1, length, stream) != length;
    return;
  }
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  if (handle == INVALID_HANDLE_VALUE || !handle) return;
  for (size_t done = 0; done < length;) {
    DWORD chunk = length - done < 0x40000000 ? static_cast<DWORD>(length - done) : 0x40000000, written = 0;
    if (!WriteFile(handle, data + done, chunk, &written, nullptr) || !written) {
      failed = true;
      DWORD error = GetLastError();
      char reason[512];
      systemErrorText(error, reason, sizeof reason);
      bool readerGone = error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
      // The browser has no standard output worth ending for.
      if (!gHostMessageCallback) endRun(readerGone, reason);
      return;
    }
    done += written;
  }
}

void OutputBuffer::write(const char *bytes, size_t length) {
  if (!stream) return;
  if (!reserve()) {
    // Without room of its own the stream's own buffer has to do.
    if (!failed && fwrite(bytes, 1, length, stream) != length) failed = true;
    return;
  }
  while (length > 0) {
    // A line feed and the CR before it go into the buffer together.
    if (size - used < 2) writeOut();
    size_t room = size - used - 1, take = length < room ? length : room;
    const char *lineFeed = translate ? static_cast<const char *>(memchr(bytes, '\n', take)) : nullptr;
    if (lineFeed) take = lineFeed - bytes;
    memcpy(data + used, bytes, take);
    used += take;
    bytes += take;
    length -= take;
    if (lineFeed) {
      data[used++] = '\r';
      data[used++] = '\n';
      bytes++;
      length--;
    }
  }
}

void OutputBuffer::printf(const char *format, ...) {
  char text[kFormatLimit + 1];
  va_list args;
  va_start(args, format);
  int length = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (length > 0) write(text, length < kFormatLimit ? static_cast<size_t>(length) : kFormatLimit);
}

int OutputBuffer::flush() {
  writeOut();
  return failed ? 9 : 0;
}

StdoutBuffering::StdoutBuffering() : engaged(!gConsoleAvailable) {
  if (!engaged || gStdoutDepth++) return;
  fflush(stdout);
  // The runtime's line ends are kept: its mode is read once the runtime is done with the stream.
  int fd = _fileno(stdout);
  int mode = _setmode(fd, _O_BINARY);
  if (mode != -1) _setmode(fd, mode);
  gStdoutBuffer.translate = mode != -1 && (mode & _O_TEXT);
}

StdoutBuffering::~StdoutBuffering() {
  if (engaged && --gStdoutDepth == 0) gStdoutBuffer.flush();
}

OutputBuffer *stdoutBuffer() { return gStdoutDepth ? &gStdoutBuffer : nullptr; }

void writeStdout(const char *bytes, size_t length) {
  if (gStdoutDepth)
    gStdoutBuffer.write(bytes, length);
  else
    fwrite(bytes, 1, length, stdout);
}

void flushStdout() {
  if (gStdoutDepth) gStdoutBuffer.flush();
  fflush(stdout);
}

void endRunIfOutputFailed() {
  if (gHostMessageCallback || !ferror(stdout)) return;
  // The runtime keeps no reason of its own: a pipe that cannot be written has lost its reader.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
  endRun(errno == EPIPE || GetFileType(handle) == FILE_TYPE_PIPE, strerror(errno));
}
