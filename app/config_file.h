#pragma once
// The parsed configuration: what the configuration text sets beyond the setting table.
#include <cstdint>

struct ConfigFile {
  // Text-store switches: the address index is built, built by a general sort (else by
  // insertion), and line lookups halve (else scan). An index inconsistency clears the first.
  uint8_t textAddressIndex;
  uint8_t textIndexBySort;
  uint8_t textHalvingSearch;

  ConfigFile();
};

extern ConfigFile gConfigFile;
