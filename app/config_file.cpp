#include "app/config_file.h"

#include "core/init_order.h"

TARN_APP_GLOBAL ConfigFile gConfigFile;

ConfigFile::ConfigFile() : textAddressIndex(1), textIndexBySort(1), textHalvingSearch(1) {}
