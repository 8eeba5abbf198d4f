#pragma once
// The HTTP client. Only the header request of an item's status read so far; the client
// comes with the network work, until then no pooled client exists.
class Coi;

struct HttpClient {
  // Stores size, time and marks of the URL in the item; nonzero after a reported failure.
  int readHead(const char *url, Coi *item, const char *purpose);
};
