#pragma once
// The pool of HTTP and FTP clients, and the guard that closes the connection of one request.
#include <cstdint>

#include "net/tcp_layer.h"

// Closes the connection in the slot when the request that made it returns.
struct ConAutoClose {
  int32_t placeLine;
  TcpCore *core;
  TcpCon **slot;

  ConAutoClose(int32_t place, TcpCore *owner, TcpCon **connection) : placeLine(place), core(owner), slot(connection) {}
  ~ConAutoClose();
  ConAutoClose(const ConAutoClose &) = delete;
  ConAutoClose &operator=(const ConAutoClose &) = delete;
};
