#include "net/http_client.h"

int HttpClient::readHead(const char *, Coi *, const char *) { return 9; }
