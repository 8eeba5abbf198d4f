#pragma once
// The version search (code 29): the "$version:" record of a file, as a tab-separated line or
// as its number alone.
class Coi;

// 0 printed, 1 no record, 9 no content or no number in number-only mode, -1 an unreadable record.
int findVersion(Coi *item);
