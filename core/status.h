#pragma once
// Status codes every library and application operation answers with.
enum StatusCode {
  kOk = 0,        // success; a walk goes on
  kSkipped = 1,   // nothing done: not found, skipped, empty
  kSoftError = 5, // a soft error of a single operation
  kReported = 9,  // a failure that has already been reported
  kStop = 19      // the default stop code: Escape or a limit
};
