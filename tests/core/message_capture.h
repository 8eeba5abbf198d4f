#pragma once
// Collects the library's messages through the host callback for the lifetime of the object.
#include "core/host_callbacks.h"

#include <string>
#include <vector>

struct MessageCapture {
  struct Message {
    int kind;
    std::string text;
  };
  static std::vector<Message> &messages() {
    static std::vector<Message> list;
    return list;
  }
  static int collect(int kind, const char *text) {
    messages().push_back({kind, text});
    return 0;
  }

  HostMessageCallback saved;
  MessageCapture() : saved(gHostMessageCallback) {
    messages().clear();
    gHostMessageCallback = collect;
  }
  ~MessageCapture() { gHostMessageCallback = saved; }

  size_t count() const { return messages().size(); }
  // The text of the only message so far, or a note of how many there were.
  std::string only() const {
    return count() == 1 ? messages()[0].text : "<" + std::to_string(count()) + " messages>";
  }
};
