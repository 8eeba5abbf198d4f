#pragma once
// Reading a snapfile back: its entries go to the line sink in the writer's own form, a
// header line that begins with ":file:" followed by the name line, whichever of the header
// forms the snapfile uses.
class Coi;

// Its entries to the line sink; 0 when done or unreadable (warned), else the sink's result.
int readSnapFile(Coi *item);
